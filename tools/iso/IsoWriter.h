// Writes a tree of files as an ISO 9660 disc image (level 2 names, 2048-byte sectors).
//
// Layout, in sector order: the 16-sector system area (zeros); the primary volume
// descriptor (sector 16) and the set terminator (17); the little-endian then the
// big-endian path table; every folder's directory, in path-table order; every file,
// each starting on a sector boundary and contiguous, folder by folder in directory
// order; then a run of zero sectors, so that a read-ahead past the last file stays on
// the disc. Every date in the image is WriteOptions::date, so the same tree always
// gives the same bytes.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tools/iso/IsoTree.h"

namespace iso {

inline constexpr std::uint32_t kSectorSize = 2048;

struct Timestamp {
  int year = 2001;
  int month = 10;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

struct WriteOptions {
  std::string volumeId = "VANTRA_2001";  // d-characters, at most 32
  Timestamp date;
  std::uint32_t paddingSectors = 150;    // zero sectors after the last file (300 KB)
};

// Writes the image. Throws std::invalid_argument for a bad volume id and
// std::runtime_error when the stream fails.
void WriteImage(const Tree& tree, const WriteOptions& options, std::ostream& out);

// The same into memory (tests) and into a file (throws std::runtime_error naming it).
std::vector<std::uint8_t> ImageBytes(const Tree& tree, const WriteOptions& options = {});
void WriteImageFile(const Tree& tree, const WriteOptions& options, const std::string& path);

}  // namespace iso
