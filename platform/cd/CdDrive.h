// The disc drive on the host: the mounted image, the drive's timing, the real-time
// clock, and what tests use to make the drive misbehave. The console-facing calls are
// in platform/cd/libcdvd.h (main processor), platform/cd/cdvdman.h and
// platform/cd/ioman.h (I/O processor).
//
// One drive serves both processors. It carries out one sector read at a time: a read
// of the main processor is refused while another is in flight; a file read of the I/O
// processor waits its turn. Each read takes a fixed time of machine time (a command,
// a seek when it does not start where the last one ended, and a time per sector) and
// completes through a timed event, so a thread that waits for it blocks in the kernel
// and the others run meanwhile. Streaming fills its ring bank by bank in the same way.
//
// host: names resolve only inside the image; nothing here ever opens a host file other
// than the image itself.
// host: a file search answers at once from the image's index, where the console's drive
// reads the directory from the disc; it still misses while the disc is not ready.
// host: each processor's library keeps a stream of its own (ring, position, state),
// where the console's drive has one: the movie player streams from the main processor
// while the sound module's stream stays set up on the I/O processor, and neither may
// fill the other's ring. The drive reads both, apart from the one-at-a-time reads.
// host: the real-time clock holds local time (in real time the host's), so converting
// it to local time leaves it as it is.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/cd/IsoImage.h"

namespace host {
struct MachineOptions;
}

namespace host::cd {

// Timing of the drive (machine time).
inline constexpr std::uint64_t kCommandNs = 200'000;   // a command reaching the drive
inline constexpr std::uint64_t kSeekNs = 20'000'000;   // moving to a sector that does not follow the last read
inline constexpr std::uint64_t kSectorNs = 370'000;    // one 2048-byte sector (about 5.5 MB/s)

// Boot: a fresh drive (nothing in flight, no stream, no fault) with the image at path.
// False with one message naming the file and what is wrong; the drive then has no disc.
// The start routine and the test harness call it at every boot that has a disc image.
bool MountImage(const std::string& path, std::string* error);
// A fresh drive with no disc (at a boot without an image, and after a run).
void ResetDrive();
// The drive's entry in the start routine's list of device resets: a fresh drive, the
// clock's start (options.startDate) and the image options.disc ("" = no disc).
bool ResetAtBoot(const MachineOptions& options, std::string* error);

// The mounted image, or null.
const IsoImage* Image();

// The drive's file search as the module loader and the CD libraries use it: the
// console path ("\IOP\SIO2MAN.IRX;1"; any case, "/" or "\") is looked up in the image.
// False when there is no disc or the file is not there (or a test made it missing).
bool SearchFile(std::string_view path, DiscFile* file);
// Whether the disc has a folder at path (IsoImage::HasFolder); false without a disc.
bool FolderExists(std::string_view path);

// Faults for tests. Each holds until used up or until the next boot.
// The next count reads of the main processor (sceCdRead) are refused.
void InjectRefusedReads(int count);
// The next count sector reads of either processor (reads, file reads, stream banks)
// fail with the drive error code (48: a read error); nothing is transferred.
void InjectReadErrors(int count, int code = 48);
// The disc is not ready for the next ns of machine time (as while it spins up): the
// ready test says so, searches miss, and reads start only once it is ready.
void InjectNotReady(std::uint64_t ns);
// The file at path is missing for its next count searches (-1: for good).
void InjectMissingFile(std::string_view path, int count = -1);

// The real-time clock. In virtual time it starts at a fixed date and runs with machine
// time, so that runs repeat exactly; in real time it reads the host's local time.
// A clock start is "YYYY-MM-DD HH:MM:SS" (or with "T" between date and time), a date
// of the calendar between 1900 and 2099. ParseClockStart is the one rule for it (the
// host's --date option checks with it too): the seconds since 1970-01-01 00:00:00, or
// false with a message.
inline constexpr const char* kDefaultClockStart = "2001-10-01 12:00:00";
bool ParseClockStart(const std::string& text, std::int64_t* seconds, std::string* error);
// Sets the virtual-time start; empty gives kDefaultClockStart. False with a message for
// a bad date.
bool SetClockStart(const std::string& text, std::string* error);

}  // namespace host::cd
