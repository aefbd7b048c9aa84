// The time attack's files, written as the game reads them (little-endian):
// - the result code's data file "tracks\textures\tacode.bin": a header word, the table
//   count, the bits a table orders (23), then the tables, each a permutation of the 23
//   bit places (byte i: where bit i goes);
// - the memory-card save "timeattack" (5,848 bytes): 18 entries of five places
//   {char[20] name, char[20] second name, lap time, split 1, split 2, 12 bytes unused}
//   and a lap counter, then four settings words.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/iso/IsoTree.h"

namespace timeattack {

inline constexpr int kCodeTables = 16;
inline constexpr int kCodeBits = 23;
inline constexpr const char* kCodeFilePath = "tracks/textures/tacode.bin";

// count tables, each a shuffle of the bit places by a fixed generator from seed.
std::vector<std::uint8_t> ResultCodeFileBytes(int count = kCodeTables, std::uint32_t seed = 2001);
// Puts the data file on the disc.
void AddResultCodeFile(iso::Tree& tree);

struct SavePlace {
  std::string name;    // cut to 19 characters
  std::string second;  // cut to 19 characters
  std::int32_t time = -1;
  std::int32_t split1 = -1;
  std::int32_t split2 = -1;
};
struct SaveEntry {
  std::array<SavePlace, 5> places;
  std::int32_t lapCounter = 0;
};
inline constexpr int kSaveEntries = 18;
inline constexpr int kSaveBytes = 5848;

// A save of the entries and the settings block.
std::vector<std::uint8_t> SaveBytes(const std::array<SaveEntry, kSaveEntries>& entries,
                                    const std::array<std::int32_t, 4>& settings);
// A save whose every track entry holds five laps of one minute and its index in
// seconds and places, the spare entry empty, every setting 1.
std::vector<std::uint8_t> SampleSaveBytes();

}  // namespace timeattack
