/*
 * Builds the byte images of the time attack's result-code data file and its memory-card save, each
 * as little-endian words appended to a growing vector. ResultCodeFileBytes derives all its tables
 * from one generator state that carries on from table to table, so the same count and seed always
 * give the same bytes. AddResultCodeFile puts the default file on the disc tree. SaveBytes lays
 * the entries out as fixed-size records, and SampleSaveBytes fills them with test values before
 * handing them to SaveBytes.
 */
#include "tools/timeattack/TimeAttackFiles.h"

#include <algorithm>
#include <numeric>

namespace timeattack {

namespace {

// Least significant byte first: 0x01020304 is written as 04 03 02 01.
void PutWord(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutName(std::vector<std::uint8_t>& out, const std::string& name) {
  std::uint8_t field[20] = {};
  // At most 19 bytes are copied, so the 20-byte field always ends in at least one zero byte;
  // longer names are cut.
  std::copy_n(name.begin(), std::min<std::size_t>(name.size(), 19), field);
  out.insert(out.end(), field, field + 20);
}

}  // namespace

// The header is 12 bytes, followed by count × 23 table bytes, so the default 16 tables make 380
// bytes.
std::vector<std::uint8_t> ResultCodeFileBytes(int count, std::uint32_t seed) {
  std::vector<std::uint8_t> out;
  PutWord(out, 0x44434154u);  // "TACD"
  PutWord(out, static_cast<std::uint32_t>(count));
  PutWord(out, kCodeBits);
  std::uint32_t state = seed;
  for (int t = 0; t < count; ++t) {
    std::uint8_t table[kCodeBits];
    std::iota(table, table + kCodeBits, std::uint8_t{0});
    // An in-place Fisher–Yates shuffle: place i swaps with a place from 0 to i, so each table is a
    // permutation of 0..22. The state is not reset between tables, so table t depends on every
    // draw before it.
    for (int i = kCodeBits - 1; i > 0; --i) {
      // A 32-bit linear congruential step, taken modulo 2^32 by unsigned wraparound; the index
      // uses only bits 8 and up of the state.
      state = state * 1664525u + 1013904223u;
      std::swap(table[i], table[(state >> 8) % static_cast<std::uint32_t>(i + 1)]);
    }
    out.insert(out.end(), table, table + kCodeBits);
  }
  return out;
}

void AddResultCodeFile(iso::Tree& tree) { tree.AddFile(kCodeFilePath, ResultCodeFileBytes()); }

std::vector<std::uint8_t> SaveBytes(const std::array<SaveEntry, kSaveEntries>& entries,
                                    const std::array<std::int32_t, 4>& settings) {
  std::vector<std::uint8_t> out;
  out.reserve(kSaveBytes);
  // Each place takes 20 + 20 + 12 + 12 = 64 bytes and each entry 5 × 64 + 4 = 324 bytes, so 18
  // entries plus the 16 settings bytes come to 5848, kSaveBytes.
  for (const SaveEntry& entry : entries) {
    for (const SavePlace& place : entry.places) {
      PutName(out, place.name);
      PutName(out, place.second);
      PutWord(out, static_cast<std::uint32_t>(place.time));
      PutWord(out, static_cast<std::uint32_t>(place.split1));
      PutWord(out, static_cast<std::uint32_t>(place.split2));
      out.insert(out.end(), 12, 0);
    }
    PutWord(out, static_cast<std::uint32_t>(entry.lapCounter));
  }
  for (std::int32_t word : settings) PutWord(out, static_cast<std::uint32_t>(word));
  return out;
}

std::vector<std::uint8_t> SampleSaveBytes() {
  // Entries 0 to 16 are filled, and the last keeps its defaults of empty names and times of -1.
  // For example, entry 2, place 3 gets time 62300 and splits 20766 and 41533, by integer division.
  std::array<SaveEntry, kSaveEntries> entries;
  for (int e = 0; e + 1 < kSaveEntries; ++e)
    for (int p = 0; p < 5; ++p) {
      const std::int32_t time = 60000 + e * 1000 + p * 100;
      entries[e].places[p] = {"Driver " + std::to_string(p + 1), "Team " + std::to_string(e), time, time / 3,
                              2 * time / 3};
    }
  return SaveBytes(entries, {1, 1, 1, 1});
}

}  // namespace timeattack
