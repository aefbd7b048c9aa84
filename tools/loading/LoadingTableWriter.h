// Writes loading-time tables, the files the loading screen reads to know how many bytes
// each named loading phase reads (little-endian):
//   u32 count, then count records of 32 bytes: the phase name, NUL-terminated and
//   NUL-padded to 28 bytes, and the s32 bytes the phase reads.
//
// Also the demo disc's table "resource\loading.bin".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/iso/IsoTree.h"

namespace loading {

struct Phase {
  std::string name;   // at most 27 characters
  std::int32_t bytes;
};

// The bytes of a table of the phases, in order. Throws std::invalid_argument for an
// empty name or one longer than 27 characters.
std::vector<std::uint8_t> LoadingTableBytes(const std::vector<Phase>& phases);

// The demo disc's phases.
const std::vector<Phase>& DemoPhases();

// Adds "resource\loading.bin" with the demo phases.
void AddLoadingTable(iso::Tree& tree);

}  // namespace loading
