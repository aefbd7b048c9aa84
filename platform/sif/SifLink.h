// The SIF link on the host: its timing, its reset at boot and reboot, the record of
// what went over it (for tests), and its faults for tests. The console-facing calls are
// in platform/sif/sifrpc.h, sifdma.h, iopheap.h (main processor) and sifcmd.h (I/O
// processor).
//
// Each direction of the link carries one transfer at a time, in the order they were
// sent: to the I/O processor the calls' requests and the main processor's transfers,
// back the answers. A transfer takes kPacketNs plus kByteNs per byte of machine time and
// completes through a timed event on the receiving processor.
#pragma once

#include <cstdint>
#include <string>

namespace host::sif {

inline constexpr std::uint64_t kPacketNs = 10'000;  // a packet's header and set-up
inline constexpr std::uint64_t kByteNs = 50;        // about 20 MB/s

// A fresh link: nothing initialised on the main processor, no service registered, no
// request queued, no call in flight. At boot (boot true) also the channels' timing,
// the transfers in flight, the record and the injected faults; a reboot of the I/O
// processor (boot false) keeps those. Requests, answers and binds in flight from before
// are dropped when they arrive.
void ResetLink(bool boot);

// True once the main processor's remote calls are initialised (sceSifInitRpc).
bool RpcInitialised();

// Books a transfer of bytes on the link towards the I/O processor (or back towards the
// main processor) behind those already booked; -> the machine time it completes.
std::uint64_t BookToIop(std::uint32_t bytes);
std::uint64_t BookToEe(std::uint32_t bytes);

// The record of the link: one line per request the main processor made (initialising,
// binds, calls, reboots, module loads), kept from StartLog until TakeLog. Off at boot.
void StartLog();
std::string TakeLog();
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Tests: the next count binds fail with -SIF_RPCE_SENDP (the request could not be
// sent). Holds until used up or until the next boot.
void InjectBindErrors(int count);

}  // namespace host::sif
