/*
 * Maps the console's memory at fixed host addresses, so that a console address can be used as a
 * host pointer, and resolves addresses inside it. MapConsoleMemory builds the mappings once: main
 * RAM and its alias both come from one memfd, and the scratchpad is a fixed anonymous mapping.
 * I/O-processor RAM is an anonymous block placed wherever the host chooses. ClearConsoleMemory,
 * EePointer and the other lookups do nothing useful until g_mapped is set. The lookups refuse any
 * range that is not wholly inside one mapped region.
 */
#include "platform/mem/ConsoleMemory.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#if defined(VANTRA_SANITIZE)
#include <sanitizer/asan_interface.h>
#endif

#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000
#endif

namespace host {
namespace {

// File offsets equal console addresses: both RAM views map the file from offset kEeRamBase, so the
// file's first megabyte is sized but never mapped.
constexpr std::uint32_t kRamBytes = kEeRamEnd;  // the memfd holds the whole 32 MB
constexpr std::uint32_t kMappedBytes = kEeRamEnd - kEeRamBase;

bool g_mapped = false;
int g_ramFd = -1;
std::uint8_t* g_iopRam = nullptr;

bool MapAt(std::uintptr_t addr, std::size_t size, int fd, off_t offset, std::string* error) {
  // With a descriptor the mapping is shared, so two mappings of the same file offset are the same
  // pages; without one it is private zeroed memory.
  int flags = MAP_FIXED_NOREPLACE | (fd >= 0 ? MAP_SHARED : (MAP_PRIVATE | MAP_ANONYMOUS));
  void* p = mmap(reinterpret_cast<void*>(addr), size, PROT_READ | PROT_WRITE, flags, fd, offset);
  // A kernel that does not know MAP_FIXED_NOREPLACE takes addr only as a hint, so a mapping placed
  // elsewhere is undone and counts as failure.
  if (p == MAP_FAILED || p != reinterpret_cast<void*>(addr)) {
    if (error) {
      char buf[160];
      std::snprintf(buf, sizeof buf, "cannot map console memory at 0x%08lx (%zu bytes): %s",
                    static_cast<unsigned long>(addr), size,
                    p == MAP_FAILED ? std::strerror(errno) : "placed elsewhere by the host");
      *error = buf;
    }
    if (p != MAP_FAILED) munmap(p, size);
    return false;
  }
  return true;
}

}  // namespace

bool MapConsoleMemory(std::string* error) {
  if (g_mapped) return true;
  g_ramFd = memfd_create("ee-ram", MFD_CLOEXEC);
  if (g_ramFd < 0 || ftruncate(g_ramFd, kRamBytes) != 0) {
    if (error) *error = std::string("cannot create console memory: ") + std::strerror(errno);
    return false;
  }
  // The alias maps the same file offset as RAM, so a write at 0x00100000 is seen at 0x30100000;
  // the scratchpad needs no sharing.
  if (!MapAt(kEeRamBase, kMappedBytes, g_ramFd, kEeRamBase, error)) return false;
  if (!MapAt(kUncachedAlias | kEeRamBase, kMappedBytes, g_ramFd, kEeRamBase, error)) return false;
  if (!MapAt(kScratchpadBase, kScratchpadSize, -1, 0, error)) return false;
  g_iopRam = static_cast<std::uint8_t*>(
      mmap(nullptr, kIopRamSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  if (g_iopRam == MAP_FAILED) {
    g_iopRam = nullptr;
    if (error) *error = std::string("cannot map I/O-processor memory: ") + std::strerror(errno);
    return false;
  }
  g_mapped = true;
  return true;
}

bool ConsoleMemoryMapped() { return g_mapped; }

void ClearConsoleMemory() {
  if (!g_mapped) return;
#if defined(VANTRA_SANITIZE)
  // A previous machine's heap may have poisoned parts of RAM.
  ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<void*>(kEeRamBase), kMappedBytes);
  ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<void*>(kUncachedAlias | kEeRamBase), kMappedBytes);
  ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<void*>(kScratchpadBase), kScratchpadSize);
  ASAN_UNPOISON_MEMORY_REGION(g_iopRam, kIopRamSize);
#endif
  // Punching a hole gives zero pages back cheaply; fall back to a plain clear.
  if (fallocate(g_ramFd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, kRamBytes) != 0)
    std::memset(reinterpret_cast<void*>(kEeRamBase), 0, kMappedBytes);
  // The punched hole zeroes the file, and with it both RAM views at once; the scratchpad and
  // I/O-processor RAM are anonymous and are cleared by hand.
  std::memset(reinterpret_cast<void*>(kScratchpadBase), 0, kScratchpadSize);
  std::memset(g_iopRam, 0, kIopRamSize);
}

void* EePointer(ee_addr addr, std::uint32_t size) {
  if (!g_mapped) return nullptr;
  const std::uint64_t end = std::uint64_t(addr) + size;
  const ee_addr ram = addr & ~kUncachedAlias;
  // The alias bits must be all clear or all set: 0x30100000 resolves through ram 0x00100000, while
  // 0x10100000 is refused.
  const bool inRam = (addr & kUncachedAlias) == 0 || (addr & kUncachedAlias) == kUncachedAlias;
  if (inRam && ram >= kEeRamBase && std::uint64_t(ram) + size <= kEeRamEnd)
    return reinterpret_cast<void*>(std::uintptr_t(addr));
  // The scratchpad is accepted only at its own addresses, with no alias.
  if (addr >= kScratchpadBase && end <= std::uint64_t(kScratchpadBase) + kScratchpadSize)
    return reinterpret_cast<void*>(std::uintptr_t(addr));
  return nullptr;
}

ee_addr EeAddress(const void* p) {
  const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
  // A pointer above 32 bits cannot be a console address; size 0 makes EePointer check only the
  // start.
  if (a >= 0x100000000ull) return 0;
  if (!EePointer(static_cast<ee_addr>(a), 0)) return 0;
  return static_cast<ee_addr>(a);
}

bool IsConsoleMemory(const void* p, std::size_t size) {
  const std::uintptr_t a = reinterpret_cast<std::uintptr_t>(p);
  // Sizes too large for 32 bits are refused before the narrowing cast could wrap them.
  if (a >= 0x100000000ull || size > 0xffffffffu) return false;
  return EePointer(static_cast<ee_addr>(a), static_cast<std::uint32_t>(size)) != nullptr;
}

std::uint8_t* IopRam() { return g_iopRam; }

void* IopPointer(iop_addr addr, std::uint32_t size) {
  // The sum is taken in 64 bits: addr 0x1ffffc with size 4 ends exactly at 0x200000 and is
  // accepted, and no large addr can wrap past the check.
  if (!g_iopRam || std::uint64_t(addr) + size > kIopRamSize) return nullptr;
  return g_iopRam + addr;
}

}  // namespace host
