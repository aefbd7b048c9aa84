// The fuzz targets' seed corpora: for each target, files of the demo disc that its
// reader reads, and for the formats the demo disc does not carry, files made by the
// same writers; each in the form the target takes its input (some targets read a
// leading or trailing byte of their own). `mkdisc --fuzz-corpus DIR` writes them to
// DIR/TARGET/FILE; fuzz/corpus/ holds them beside hand-made cases, and a test checks
// that they still match what the writers make.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/iso/IsoTree.h"

namespace mkdisc {

struct FuzzSeed {
  std::string target;  // "fuzz_loading_table"
  std::string file;    // "loading.bin"
  std::vector<std::uint8_t> bytes;
};

// The seeds, taken from the demo disc's tree (BuildDemoDisc). Throws
// std::runtime_error naming a disc file that is missing.
std::vector<FuzzSeed> FuzzSeeds(const iso::Tree& disc);

// Writes every seed to dir/target/file, making the folders. Throws std::runtime_error
// naming a file that cannot be written.
void WriteFuzzCorpus(const iso::Tree& disc, const std::string& dir);

}  // namespace mkdisc
