// host: the I/O processor's modules as host code. Each module file on the disc stands
// for a start routine registered under the file's name; sceSifLoadModule
// (platform/modload/sifdev.h) starts it on the I/O processor once the file has been
// read. The platform modules the game loads at start-up (sio2man, mcman, mcserv,
// padman, libsd, sdrdrv, usbd, lgdev) are built in; the game's own modules register
// their entries before the program runs (the sound module registers "sonra.irx").
#pragma once

#include <cstdint>
#include <string>

namespace host {

struct MachineOptions;

// A module's entry, run in the loader's thread on the I/O processor: argv[0] is the
// module's device path, the load's arguments follow. It returns one of:
inline constexpr int kModuleResident = 0;     // stays resident
inline constexpr int kModuleNotResident = 1;  // ends at once; the load still succeeds
inline constexpr int kModuleRemovable = 2;    // stays resident, may be unloaded
using IopModuleEntry = int (*)(int argc, char** argv);

// Registers the host code behind a module file: fileName is the file's name on the
// disc, any case, without directory or version ("sonra.irx"). A later registration of
// the same name replaces the earlier one (also a built-in one). Registrations belong to
// the program and last across machines.
void RegisterIopModule(const char* fileName, IopModuleEntry entry);

// The priority of the I/O processor's loader thread, which runs module entries.
inline constexpr int kModuleLoaderPriority = 8;
// How long a reboot of the I/O processor takes (machine time).
inline constexpr std::uint64_t kIopRebootNs = 100'000'000;

// The start routine's device reset for the link between the processors: a fresh link
// (platform/sif/SifLink.h), no reboot in progress, no module loaded, the sound
// library's remote control unbound. Always succeeds.
bool ResetIopLinkAtBoot(const MachineOptions& options, std::string* error);

}  // namespace host
