// Writes camera definition files (".cam"), little-endian:
//   u32 header word (0), s32 N, then N records:
//   s32 type (2 or 3), s32 name length L (0 to 19), L bytes of name (no terminator),
//   type 2: x, y, z (floats), s32 value; type 3: x, y, z, then x, y, z (floats).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace camera {

struct CameraRecord {
  std::int32_t type = 2;  // 2: a point with a value; 3: two points
  std::string name;       // at most 19 bytes
  float first[3] = {};    // type 2: the point
  float second[3] = {};   // type 3 only
  std::int32_t value = 0; // type 2 only
};

// The bytes of a file of the records, in order. Throws std::invalid_argument for a
// type other than 2 and 3 or a name longer than 19 bytes.
std::vector<std::uint8_t> CameraFileBytes(const std::vector<CameraRecord>& records);

}  // namespace camera
