// The I/O processor's software on the disc: the replacement image the processor is
// rebooted with and the platform modules the game loads at start-up. The host runs
// these modules natively; the files on the disc stand for them, so that loading one
// finds it (or, on a disc without it, fails as the console would).
#pragma once

#include <string_view>

#include "tools/iso/IsoTree.h"

namespace mkdisc {

// "iop/ioprp23.img" and the eight modules "iop/<name>.irx".
void AddIopModules(iso::Tree& tree);

// Adds one module's file "iop/<name>.irx" (tests build discs of their own with it).
void AddIopModule(iso::Tree& tree, std::string_view name);

}  // namespace mkdisc
