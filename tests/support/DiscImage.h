// Disc images for test machines that start the I/O processor's modules (the pad and
// wheel managers do, when they are first made): the disc must hold the replacement
// image and the platform modules, as the game's own disc does.
#pragma once

#include <functional>
#include <string>

#include "platform/host/Host.h"
#include "tools/iso/IsoTree.h"

namespace testsupport {

// Writes the files of disc (none when null), with the I/O processor's software added
// unless the disc has it already, as a disc image file at path.
void WriteDiscWithModules(const iso::Tree* disc, const std::string& path);

// The demo disc image that CTest makes once with mkdisc (the GameExecutable.MakeDemoDisc
// fixture, which a test program's cases name with FIXTURES_REQUIRED demo_disc), or ""
// when the test runs outside CTest: tests of the whole demo disc read it instead of
// building the disc again.
std::string MadeDemoDisc();

// Runs body on a fresh machine with options and the files of disc (as WriteDiscWithModules
// writes them, to a temporary image named after tag and this process) in the drive, and
// inputScript, when not empty, as its input script (a temporary file beside it); both
// files are removed after the run. With graphics set the display is booted before body.
host::RunResult RunMachineWithDisc(const std::string& tag, const iso::Tree* disc, host::MachineOptions options,
                                   const std::function<int()>& body, bool graphics = true,
                                   const std::string& inputScript = "");

// The input script of a run with a pad plugged into port 0 from its start.
inline constexpr const char* kPadInPortZero = "0 pad 0 attach 7\n";

}  // namespace testsupport
