/*
 * Serialises camera records into the .cam layout: a zero header word, the count, then each
 * record's type, name length, name bytes, first point and either its value (type 2) or its second
 * point (type 3). Records are checked as they are written, so a throw leaves the caller with no
 * partial output.
 */
#include "tools/camera/CameraFileWriter.h"

#include <cstring>
#include <stdexcept>

namespace camera {

namespace {

constexpr std::size_t kMaxNameBytes = 19;

void PutWord(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // Lowest byte first, by shifting, so the file is little-endian whatever the host's order.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void PutFloat(std::vector<std::uint8_t>& out, float f) {
  std::uint32_t v;
  // memcpy copies the float's bit pattern into a word without breaking aliasing rules.
  std::memcpy(&v, &f, 4);
  PutWord(out, v);
}

}  // namespace

std::vector<std::uint8_t> CameraFileBytes(const std::vector<CameraRecord>& records) {
  std::vector<std::uint8_t> out;
  PutWord(out, 0);
  PutWord(out, static_cast<std::uint32_t>(records.size()));
  for (const CameraRecord& r : records) {
    // The checks run before any of the record's bytes are pushed; on a throw the local buffer is
    // simply dropped.
    if (r.type != 2 && r.type != 3)
      throw std::invalid_argument("camera \"" + r.name + "\": type " + std::to_string(r.type) + " is not 2 or 3");
    if (r.name.size() > kMaxNameBytes)
      throw std::invalid_argument("camera name \"" + r.name + "\" is longer than 19 bytes");
    PutWord(out, static_cast<std::uint32_t>(r.type));
    PutWord(out, static_cast<std::uint32_t>(r.name.size()));
    out.insert(out.end(), r.name.begin(), r.name.end());
    for (float f : r.first) PutFloat(out, f);
    if (r.type == 2) {
      PutWord(out, static_cast<std::uint32_t>(r.value));
    } else {
      for (float f : r.second) PutFloat(out, f);
    }
  }
  return out;
}

}  // namespace camera
