// Disc images for test machines that start the I/O processor's modules (the pad and
// wheel managers do, when they are first made): the disc must hold the replacement
// image and the platform modules, as the game's own disc does.
#pragma once

#include <string>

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

}  // namespace testsupport
