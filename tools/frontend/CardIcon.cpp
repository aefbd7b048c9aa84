#include "tools/frontend/CardIcon.h"

#include <cstdlib>
#include <cstring>

#include "tools/iso/IsoTree.h"

namespace fedata {

namespace {

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Put16(std::vector<std::uint8_t>& out, std::int32_t v) {
  const auto u = static_cast<std::uint16_t>(v);
  out.push_back(static_cast<std::uint8_t>(u));
  out.push_back(static_cast<std::uint8_t>(u >> 8));
}

void PutFloat(std::vector<std::uint8_t>& out, float f) {
  std::uint32_t u;
  static_assert(sizeof u == sizeof f);
  std::memcpy(&u, &f, 4);
  Put32(out, u);
}

}  // namespace

std::vector<std::uint8_t> CardIconBytes() {
  std::vector<std::uint8_t> out;
  // Header: magic, one animation shape, texture kind (uncompressed), a reserved float
  // (1.0) and the vertex count.
  Put32(out, 0x00010000);
  Put32(out, 1);
  Put32(out, 0x07);
  PutFloat(out, 1.0f);
  Put32(out, 6);
  // Two triangles of a square facing the viewer; 12.4 fixed point positions.
  static const int kCorners[6][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, -1}, {1, 1}, {-1, 1}};
  for (const auto& c : kCorners) {
    Put16(out, c[0] * 4096);
    Put16(out, c[1] * -4096);
    Put16(out, 0);
    Put16(out, 0);
  }
  for (int i = 0; i < 6; ++i) {  // normals toward the viewer
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, -4096);
    Put16(out, 0);
  }
  for (const auto& c : kCorners) {  // texture positions, then a white colour
    Put16(out, c[0] < 0 ? 0 : 4096);
    Put16(out, c[1] < 0 ? 0 : 4096);
    Put32(out, 0x80808080u);
  }
  // Animation: header (tag, frame length, speed, offset, frame count), one frame of
  // shape 0 with one key.
  Put32(out, 0x01);
  Put32(out, 1);
  PutFloat(out, 1.0f);
  Put32(out, 0);
  Put32(out, 1);
  Put32(out, 0);
  Put32(out, 1);
  Put32(out, 0);
  Put32(out, 0);
  PutFloat(out, 0.0f);
  PutFloat(out, 1.0f);
  // Texture: 128 x 128, 5:5:5 colour, a "V" in white on a gradient.
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      const int centre = 64, half = (128 - y) / 3;
      const bool letter = y > 16 && y < 112 && (std::abs(x - (centre - half)) < 6 || std::abs(x - (centre + half)) < 6);
      const int r = letter ? 31 : 31 - x / 5, g = letter ? 31 : 4, b = letter ? 31 : x / 5;
      Put16(out, r | (g << 5) | (b << 10) | 0x8000);
    }
  }
  return out;
}

void AddCardIcon(iso::Tree& tree) { tree.AddFile("ICONS\\VANTRA.ICO", CardIconBytes()); }

}  // namespace fedata
