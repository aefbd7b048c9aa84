/*
 * Builds the front end's data files as byte images in host byte order. TexturePackBytes appends,
 * for each entry, a 512-byte record and then one block per level (a 48-byte header followed by its
 * packet bytes). The stored pointers are offsets into the whole image plus kPackBase, and each
 * entry is padded to 16 bytes. FlagFileBytes writes a 16-byte header (packet count, qwords per
 * packet) followed by equal-sized drawing packets, and FlagPacketVertices reads them back using
 * that same stride. The outline writers emit 17 point lists in binary or text form, and
 * CentreAndScale yields the binary form's points.
 */
#include "tools/frontend/FrontEndDataWriter.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "render/queue/gfx_HwCodes.h"
#include "render/texture/gfx_TextureRecord.h"

namespace fedata {

namespace {

constexpr int kRecordBytes = 512;
constexpr int kLevelHeaderBytes = 48;
constexpr int kSmallHeader = 112;     // tags before a level's pixels
constexpr int kLargeHeader = 272;     // tags before a large level 0's pixels
// A level 0 with at least this many texels takes the 272-byte header instead of the 112-byte one.
constexpr int kLargeTexels = 262144;  // 512 x 512
constexpr int kPaletteBytes = 1024;
constexpr int kTrackCount = 17;

static_assert(sizeof(gfx_TextureRecord) == kRecordBytes, "a pack entry starts with one record");
static_assert(sizeof(gfx_TextureLevel) == kLevelHeaderBytes, "each level block starts with its header");

// Copies the value's raw bytes; the caller must already have sized out so that at plus sizeof
// value fits.
template <typename T>
void Put(Bytes& out, std::size_t at, T value) {
  std::memcpy(out.data() + at, &value, sizeof value);
}

// Appends one 16-byte qword, lo in the first 8 bytes and hi in the last 8.
void PutQword(Bytes& out, std::uint64_t lo, std::uint64_t hi) {
  const std::size_t at = out.size();
  out.resize(at + 16);
  Put(out, at, lo);
  Put(out, at + 8, hi);
}

// Bytes after a level header: the pixel tags, the texels and, for level 0, a palette tag block and
// 1024 palette bytes. Example: a 64x64 level 0 gives 4096+1024+224 = 5344, and a 32x32 level 1
// gives 1024+112 = 1136.
std::int32_t PacketBytes(std::int32_t texels, bool levelZero, bool large) {
  if (!levelZero) return texels + kSmallHeader;
  return texels + kPaletteBytes + (large ? 384 : 224);
}

void AddEntry(Bytes& out, const PackEntry& entry) {
  const texture::Texture& t = entry.texture;
  if (t.levels.empty() || t.levels.size() > 6) throw std::invalid_argument("a pack texture needs 1-6 levels");
  const std::size_t at = out.size();
  out.resize(at + kRecordBytes, 0);
  const std::string name = "fife/textures/" + entry.name;
  // The >= leaves room for the terminating zero, which the copy includes.
  if (name.size() >= sizeof(gfx_TextureRecord::name)) throw std::invalid_argument("a pack texture's name is too long");
  std::memcpy(out.data() + at + offsetof(gfx_TextureRecord, name), name.c_str(), name.size() + 1);
  Put(out, at + offsetof(gfx_TextureRecord, levelCount), static_cast<std::int32_t>(t.levels.size()));
  Put(out, at + offsetof(gfx_TextureRecord, width), static_cast<std::int32_t>(t.levels[0].width));
  Put(out, at + offsetof(gfx_TextureRecord, height), static_cast<std::int32_t>(t.levels[0].height));
  for (std::size_t i = 0; i < t.levels.size(); ++i) {
    const texture::Level& level = t.levels[i];
    const std::int32_t texels = level.width * level.height;
    if (level.indices.size() != static_cast<std::size_t>(texels)) throw std::invalid_argument("a level's indices do not match its size");
    // Only level 0 can take the large header.
    const bool large = i == 0 && texels >= kLargeTexels;
    const std::int32_t bytes = PacketBytes(texels, i == 0, large);
    const std::size_t header = out.size();
    const std::size_t data = header + kLevelHeaderBytes;
    out.resize(data + static_cast<std::size_t>(bytes), 0);
    // The address is the offset from the start of the whole pack image, so entries after the first
    // point past the earlier entries; the copies below subtract kPackBase to get the offset back.
    const std::uint64_t packet = kPackBase + data;
    const std::uint64_t pixels = packet + static_cast<std::uint64_t>(large ? kLargeHeader : kSmallHeader);
    Put(out, header + offsetof(gfx_TextureLevel, width), static_cast<std::int16_t>(level.width));
    Put(out, header + offsetof(gfx_TextureLevel, height), static_cast<std::int16_t>(level.height));
    Put(out, header + offsetof(gfx_TextureLevel, bitsPerPixel), std::int16_t{8});
    Put(out, header + offsetof(gfx_TextureLevel, packed), static_cast<std::int16_t>(level.packed ? 1 : 0));
    Put(out, header + offsetof(gfx_TextureLevel, packetSize), bytes);
    Put(out, header + offsetof(gfx_TextureLevel, packet), packet);
    Put(out, header + offsetof(gfx_TextureLevel, pixels), pixels);
    const std::vector<std::uint8_t> stored = level.packed ? texture::PackLevel(level) : level.indices;
    std::memcpy(out.data() + (pixels - kPackBase), stored.data(), stored.size());
    if (i == 0) {
      // The palette packet follows level 0's texels directly, and its 1024 bytes start a small
      // header further on.
      const std::uint64_t palettePacket = pixels + static_cast<std::uint64_t>(texels);
      Put(out, header + offsetof(gfx_TextureLevel, palettePacket), palettePacket);
      Put(out, header + offsetof(gfx_TextureLevel, paletteData), palettePacket + kSmallHeader);
      const std::vector<std::uint8_t> palette = texture::PaletteBytes(t.palette);
      std::memcpy(out.data() + (palettePacket + kSmallHeader - kPackBase), palette.data(), palette.size());
    }
  }
  // Pads the entry to a multiple of 16 bytes, e.g. 5400 becomes 5408, so the next record starts
  // aligned.
  out.resize((out.size() + 15) & ~std::size_t{15}, 0);
}

std::int32_t Word(const Bytes& b, std::size_t at) {
  std::int32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

}  // namespace

Bytes TexturePackBytes(const std::vector<PackEntry>& entries) {
  Bytes out;
  for (const PackEntry& e : entries) AddEntry(out, e);
  return out;
}

// With 16 columns there are 34 vertices and 104 GIF qwords, so each packet is 105 qwords (1680
// bytes).
Bytes FlagFileBytes(const FlagStrip& s) {
  if (s.packets < 1 || s.columns < 1) throw std::invalid_argument("a flag strip needs packets and columns");
  const int vertices = 2 * (s.columns + 1);
  const int gifQwords = 1 + 1 + 3 * vertices;  // tag, PRIM, then RGBAQ, UV and XYZ2 each
  const int qwords = 1 + gifQwords;            // the DMA tag
  Bytes out(16, 0);
  Put(out, 0, static_cast<std::uint32_t>(s.packets));
  Put(out, 4, static_cast<std::uint32_t>(qwords));
  const double kTwoPi = 6.283185307179586;
  // The ripple stays inside the rectangle: the cloth is drawn in the middle 70 percent
  // of its height and swings by up to 12 percent of it.
  const double amplitude = s.height * 0.12;
  for (int p = 0; p < s.packets; ++p) {
    // The DMA tag counts the qwords after itself; the upper half holds two VIF codes, a NOP and
    // then DIRECT for those same qwords.
    PutQword(out, gfx::DmaTag(gfx::kDmaRet, static_cast<std::uint32_t>(qwords - 1), 0),
             std::uint64_t{gfx::kVifNop} | std::uint64_t{gfx::kVifDirect | static_cast<std::uint32_t>(qwords - 1)} << 32);
    // The GIF tag's count is the A+D qwords after it: PRIM plus three per vertex.
    PutQword(out, gfx::GifTag(static_cast<std::uint32_t>(gifQwords - 1), true, false, 0, 1), gfx::kGifRegsAd);
    // Triangle strip, textured, texel coordinates, blended.
    PutQword(out, 4 | 1 << 4 | 1 << 6 | 1 << 8 | 1 << 3, gfx::kGsPrim);
    for (int c = 0; c <= s.columns; ++c) {
      const double f = static_cast<double>(c) / s.columns;
      // Over all packets the phase turns once; across the strip it spans 1.5 waves, so each packet
      // advances the ripple by one step.
      const double phase = kTwoPi * p / s.packets - f * kTwoPi * 1.5;
      const double lift = amplitude * std::sin(phase);
      // Shade stays between 0x60 and 0x80 as the cosine swings.
      const int shade = 0x70 + static_cast<int>(0x10 * std::cos(phase));
      const double x = s.x + f * s.width;
      for (int edge = 0; edge < 2; ++edge) {
        // The edges sit at 15 and 85 percent of the height, and the lift moves them by at most 12
        // percent, so y stays within 3 to 97 percent.
        const double y = s.y + s.height * 0.15 + edge * (s.height * 0.7) + lift;
        const std::uint32_t colour = static_cast<std::uint32_t>(shade) * 0x010101u | 0x80000000u;
        // Grey with alpha 0x80; the upper word is float 1.0, used as Q.
        PutQword(out, colour | std::uint64_t{0x3f800000} << 32, gfx::kGsRgbaq);
        // Texel coordinates in 12.4 fixed point, masked to 14 bits.
        const std::uint32_t u = static_cast<std::uint32_t>(f * s.textureWidth * 16) & 0x3fff;
        const std::uint32_t v = static_cast<std::uint32_t>(edge * s.textureHeight * 16) & 0x3fff;
        PutQword(out, u | std::uint64_t{v} << 16, gfx::kGsUv);
        // Moves the logical screen into GS window coordinates; y is halved. Example: x 0 and y 100
        // give X 1792*16 = 28672 and Y (1920+50)*16 = 31520.
        const auto X = static_cast<std::uint32_t>(std::lround((1792.0 + x) * 16.0)) & 0xffff;
        const auto Y = static_cast<std::uint32_t>(std::lround((1920.0 + y * 0.5) * 16.0)) & 0xffff;
        PutQword(out, X | std::uint64_t{Y} << 16, gfx::kGsXyz2);
      }
    }
  }
  return out;
}

std::vector<FlagVertex> FlagPacketVertices(const Bytes& file, int packet) {
  const int qwords = Word(file, 4);
  // The packet index must be below the header's packet count; packets follow the 16-byte header at
  // a stride of qwords*16.
  const std::size_t at = 16 + static_cast<std::size_t>(packet) * static_cast<std::size_t>(qwords) * 16;
  std::vector<FlagVertex> out;
  // Starts at 3 to skip the DMA tag, the GIF tag and PRIM; only the XYZ2 qwords yield vertices.
  for (int q = 3; q < qwords; ++q) {
    std::uint64_t data, reg;
    std::memcpy(&data, file.data() + at + 16 * q, 8);
    std::memcpy(&reg, file.data() + at + 16 * q + 8, 8);
    if (reg == gfx::kGsXyz2) out.push_back({static_cast<int>(data & 0xffff), static_cast<int>((data >> 16) & 0xffff)});
  }
  return out;
}

Bytes OutlineBinaryBytes(const std::vector<Outline>& outlines) {
  if (outlines.size() != kTrackCount) throw std::invalid_argument("the outlines are 17 tracks'");
  const std::size_t n = outlines[0].size();
  for (const Outline& o : outlines)
    if (o.size() != n) throw std::invalid_argument("every outline has the same count");
  // 12 bytes per point, rounded up to 16: 10 points take 128 bytes, and 120 points take exactly
  // 1440.
  const std::size_t block = (12 * n + 15) & ~std::size_t{15};
  // An 8-byte header (the count, then a zero word) followed by the 17 blocks.
  Bytes out(8 + kTrackCount * block, 0);
  Put(out, 0, static_cast<std::uint32_t>(n));
  for (std::size_t t = 0; t < outlines.size(); ++t)
    for (std::size_t i = 0; i < n; ++i)
      for (int k = 0; k < 3; ++k) Put(out, 8 + t * block + 12 * i + 4 * static_cast<std::size_t>(k), outlines[t][i][static_cast<std::size_t>(k)]);
  return out;
}

std::string OutlineTextBytes(const std::vector<Outline>& outlines) {
  std::string out;
  char line[128];
  for (const Outline& o : outlines) {
    // Each track is a count line and then one "v x y z" line per point; %.9g keeps enough digits
    // to recover each float.
    out += std::to_string(o.size()) + "\n";
    for (const auto& p : o) {
      std::snprintf(line, sizeof line, "v %.9g %.9g %.9g\n", static_cast<double>(p[0]), static_cast<double>(p[1]),
                    static_cast<double>(p[2]));
      out += line;
    }
  }
  return out;
}

std::vector<Outline> CentreAndScale(const std::vector<Outline>& outlines) {
  std::vector<Outline> out = outlines;
  for (std::size_t t = 0; t < out.size(); ++t) {
    // Track 15 is scaled by 0.2 and every other track by 0.3.
    const float scale = t == 15 ? 0.2f : 0.3f;
    for (int k = 0; k < 3; ++k) {
      float lo = 2147483648.0f, hi = -2147483648.0f;
      for (const auto& p : out[t]) {
        if (p[static_cast<std::size_t>(k)] < lo) lo = p[static_cast<std::size_t>(k)];
        if (p[static_cast<std::size_t>(k)] > hi) hi = p[static_cast<std::size_t>(k)];
      }
      // Each axis is centred on the midpoint of its range. Example: x from 10 to 50 gives centre
      // 30, so 50 becomes 6 at scale 0.3.
      const float centre = lo + (hi - lo) * 0.5f;
      for (auto& p : out[t]) p[static_cast<std::size_t>(k)] = (p[static_cast<std::size_t>(k)] - centre) * scale;
    }
  }
  return out;
}

}  // namespace fedata
