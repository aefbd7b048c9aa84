// Console memory on the host.
//
// The main processor's 32 MB of RAM is mapped at its console addresses, so that a
// console address is the host pointer: 0x00100000..0x02000000 (the first megabyte
// belongs to the console's kernel and is never handed out), the same pages again at
// address | 0x30000000 (the uncached-accelerated alias the packet builder writes
// through), and the 16 KB scratchpad at 0x70000000. Every hardware-visible address
// (DMA tags, VIF and GIF data, 4-byte pointer fields) is a 32-bit console address.
//
// The I/O processor's 2 MB are a separate block addressed by offset (0..0x1fffff);
// nothing on the main processor addresses it directly.
//
// Addresses from hardware-visible data are resolved only inside mapped console
// memory: EePointer returns null for anything else, and the device model that asked
// reports a fault. Nothing here ever turns an arbitrary number into a host access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

using ee_addr = std::uint32_t;
using iop_addr = std::uint32_t;

inline constexpr ee_addr kEeRamBase = 0x00100000;      // first address the game may use
inline constexpr ee_addr kEeRamEnd = 0x02000000;       // one past the last byte of RAM
inline constexpr ee_addr kUncachedAlias = 0x30000000;  // address | kUncachedAlias: same pages
inline constexpr ee_addr kScratchpadBase = 0x70000000;
inline constexpr std::uint32_t kScratchpadSize = 16 * 1024;
inline constexpr std::uint32_t kIopRamSize = 2 * 1024 * 1024;

// Maps the console memory of this process at its fixed addresses. Called once by the
// start routine and the test harness; later calls do nothing. Returns false with a
// message when the addresses are taken or the host refuses the mapping.
bool MapConsoleMemory(std::string* error);
bool ConsoleMemoryMapped();

// Zeroes all console memory (main RAM, scratchpad and I/O-processor RAM): the state of
// a freshly powered machine.
void ClearConsoleMemory();

// The host pointer of [addr, addr + size) when that range lies wholly inside main RAM,
// its uncached alias or the scratchpad; null otherwise (also when not mapped).
void* EePointer(ee_addr addr, std::uint32_t size);

// The console address of a host pointer into console memory, 0 when p is elsewhere.
ee_addr EeAddress(const void* p);

// True when [p, p + size) lies wholly inside one console memory range.
bool IsConsoleMemory(const void* p, std::size_t size);

// The I/O processor's RAM.
std::uint8_t* IopRam();
// The host pointer of [addr, addr + size) inside I/O-processor RAM, null otherwise.
void* IopPointer(iop_addr addr, std::uint32_t size);

}  // namespace host
