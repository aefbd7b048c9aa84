/*
 * Turns pictures into 8-bit palettised textures and writes them as the game's dump, mip, palette
 * and embedded files. Quantise (libimagequant) or Exact builds the palette and level 0, and
 * QuantiseWithLevels adds box-filtered smaller levels mapped to that palette by nearest colour.
 * AppendLevel writes one level: a four-word header, a palette copy unless packed, then the pixels,
 * with PackLevel reordering packed ones through emulated GS memory. DumpBytes, MipFileBytes and
 * EmbeddedBytes wrap levels into file layouts, and AddDump, AddMipFiles and AddDemoTextures put
 * them in the disc tree or the pack.
 */
#include "tools/texture/TextureWriter.h"

#include <libimagequant.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>

#include "platform/gs/GsMemory.h"

namespace texture {

namespace {

// These are the storage-mode arguments given to the GS memory helpers for 32-bit colour and 8-bit
// index pixels.
constexpr int kPsmCt32 = 0x00, kPsmT8 = 0x13;

// Writes the low 16 bits, little-endian.
void Put16(std::vector<std::uint8_t>& out, int v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Swaps bits 3 and 4 of the index: 8 becomes 16, 16 becomes 8, 9 becomes 17, and 0-7 and 24-31
// keep their place. The swap is its own inverse.
int ClutPosition(int index) { return (index & ~0x18) | (index & 0x08) << 1 | (index & 0x10) >> 1; }

// Each side must be 1 to 1024, with exactly width * height indices.
void CheckLevel(const Level& l) {
  if (l.width < 1 || l.height < 1 || l.width > 1024 || l.height > 1024 ||
      l.indices.size() != static_cast<std::size_t>(l.width) * static_cast<std::size_t>(l.height)) {
    throw std::invalid_argument("texture level of a bad size");
  }
}

// The header is four 16-bit words: width, height, the constant 8, and the packed flag. An unpacked
// 32 x 32 level therefore takes 8 + 1024 + 1024 = 2056 bytes. A packed level has no palette and
// the same number of pixel bytes, since (w/2)(h/2) words of 4 bytes is w * h.
void AppendLevel(std::vector<std::uint8_t>& out, const Level& l, const Palette& palette) {
  CheckLevel(l);
  Put16(out, l.width);
  Put16(out, l.height);
  Put16(out, 8);
  Put16(out, l.packed ? 1 : 0);
  if (!l.packed) {
    const std::vector<std::uint8_t> p = PaletteBytes(palette);
    out.insert(out.end(), p.begin(), p.end());
  }
  const std::vector<std::uint8_t> pixels = l.packed ? PackLevel(l) : l.indices;
  out.insert(out.end(), pixels.begin(), pixels.end());
}

std::uint32_t Channel(std::uint32_t c, int k) { return (c >> (8 * k)) & 0xff; }

// The distance is squared over all four channels, alpha included. Only a strictly smaller distance
// replaces the best, so ties keep the lower index. With count 256, the zero entries past
// libimagequant's palette count are candidates too.
std::uint8_t Nearest(const Palette& palette, int count, std::uint32_t c) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < count; ++i) {
    long d = 0;
    for (int k = 0; k < 4; ++k) {
      const long e = static_cast<long>(Channel(c, k)) - static_cast<long>(Channel(palette[static_cast<std::size_t>(i)], k));
      d += e * e;
    }
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return static_cast<std::uint8_t>(best);
}

// Each side halves but never drops below 1, and source coordinates are clamped. A 1-wide picture
// therefore counts each source pixel twice, while an odd side's last column or row is not sampled.
host::image::Image Halve(const host::image::Image& in) {
  host::image::Image out;
  out.width = in.width > 1 ? in.width / 2 : 1;
  out.height = in.height > 1 ? in.height / 2 : 1;
  out.rgba.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      std::uint32_t sum[4] = {0, 0, 0, 0};
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          const int sx = std::min(2 * x + dx, in.width - 1), sy = std::min(2 * y + dy, in.height - 1);
          const std::uint32_t c = in.rgba[static_cast<std::size_t>(sy) * static_cast<std::size_t>(in.width) +
                                          static_cast<std::size_t>(sx)];
          for (int k = 0; k < 4; ++k) sum[k] += Channel(c, k);
        }
      }
      std::uint32_t c = 0;
      // This is a rounded mean per channel: 10, 11, 11 and 11 sum to 43, and (43 + 2) / 4 = 11.
      for (int k = 0; k < 4; ++k) c |= ((sum[k] + 2) / 4) << (8 * k);
      out.rgba[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) + static_cast<std::size_t>(x)] = c;
    }
  }
  return out;
}

// Frees libimagequant's objects (its functions carry attributes a template argument
// drops, so unique_ptr takes this in their place).
struct LiqFree {
  void operator()(liq_attr* p) const { liq_attr_destroy(p); }
  void operator()(liq_image* p) const { liq_image_destroy(p); }
  void operator()(liq_result* p) const { liq_result_destroy(p); }
};

}  // namespace

// Returns one level at the picture's size, with palette entries past libimagequant's count left at
// zero.
Texture Quantise(const host::image::Image& rgba) {
  if (rgba.width < 1 || rgba.height < 1 ||
      rgba.rgba.size() != static_cast<std::size_t>(rgba.width) * static_cast<std::size_t>(rgba.height)) {
    throw std::invalid_argument("picture of a bad size");
  }
  std::unique_ptr<liq_attr, LiqFree> attr(liq_attr_create());
  liq_set_max_colors(attr.get(), 256);
  std::unique_ptr<liq_image, LiqFree> image(
      liq_image_create_rgba(attr.get(), rgba.rgba.data(), rgba.width, rgba.height, 0));
  liq_result* raw = nullptr;
  // The raw result is only wrapped after a successful quantise; a null image also ends here.
  if (!image || liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK) throw std::runtime_error("quantising failed");
  std::unique_ptr<liq_result, LiqFree> result(raw);
  // Dithering is set on the result before the remap, the step it affects.
  liq_set_dithering_level(result.get(), 0.0f);
  Texture t;
  Level level;
  level.width = rgba.width;
  level.height = rgba.height;
  level.indices.resize(rgba.rgba.size());
  if (liq_write_remapped_image(result.get(), image.get(), level.indices.data(), level.indices.size()) != LIQ_OK)
    throw std::runtime_error("remapping failed");
  const liq_palette* palette = liq_get_palette(result.get());
  for (unsigned i = 0; i < palette->count && i < 256; ++i) {
    const liq_color& c = palette->entries[i];
    t.palette[i] = static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
                   static_cast<std::uint32_t>(c.b) << 16 | static_cast<std::uint32_t>(c.a) << 24;
  }
  t.levels.push_back(std::move(level));
  return t;
}

Texture Exact(const host::image::Image& picture, int levels) {
  Texture t;
  // The palette is ordered by each colour's first appearance in row order. The 257th distinct
  // colour throws before it would overflow the 8-bit index.
  std::map<std::uint32_t, std::uint8_t> index;
  for (std::uint32_t c : picture.rgba) {
    if (index.count(c)) continue;
    if (index.size() == 256) throw std::invalid_argument("a drawn texture of more than 256 colours");
    const std::uint8_t i = static_cast<std::uint8_t>(index.size());
    index[c] = i;
    t.palette[i] = c;
  }
  for (int l = 0; l < levels; ++l) {
    Level level;
    // Level l takes pixel (x << l, y << l) of the original, which is every other pixel of the
    // level before. A 64-wide picture at level 2 is 16 wide and samples x = 0, 4, 8 and so on. A
    // side that shifts to 0 gives an empty level, which CheckLevel rejects when it is written.
    level.width = picture.width >> l;
    level.height = picture.height >> l;
    for (int y = 0; y < level.height; ++y)
      for (int x = 0; x < level.width; ++x)
        level.indices.push_back(index[picture.rgba[static_cast<std::size_t>((y << l) * picture.width + (x << l))]]);
    t.levels.push_back(std::move(level));
  }
  return t;
}

Texture QuantiseWithLevels(const host::image::Image& rgba, int levels) {
  Texture t = Quantise(rgba);
  // Each further level halves the previous halved picture, so the box filters compound, and its
  // colours are matched against level 0's palette.
  host::image::Image picture = rgba;
  for (int i = 1; i < levels; ++i) {
    picture = Halve(picture);
    Level level;
    level.width = picture.width;
    level.height = picture.height;
    for (std::uint32_t c : picture.rgba) level.indices.push_back(Nearest(t.palette, 256, c));
    t.levels.push_back(std::move(level));
  }
  return t;
}

Texture FromPng(const std::string& path, int levels) {
  host::image::Image image;
  std::string error;
  if (!host::image::ReadPng(path, &image, &error)) throw std::runtime_error(error);
  return QuantiseWithLevels(image, levels);
}

std::vector<std::uint8_t> PackLevel(const Level& level) {
  CheckLevel(level);
  // Even sides let the level be sent as exactly (w/2) x (h/2) 32-bit words.
  if (level.width % 2 != 0 || level.height % 2 != 0) throw std::invalid_argument("a packed level needs even sides");
  // Write the indices as the GS stores 8-bit pixels, then read the same memory back as
  // the 32-bit pixels of the half-size transfer.
  std::vector<std::uint8_t> memory(4u << 20);
  // Buffer widths are in 64-pixel units, rounded up. A 100-wide level gives tbw 2, and its
  // 50-pixel half gives dbw 1.
  const auto tbw = static_cast<std::uint32_t>((level.width + 63) / 64);
  const auto dbw = static_cast<std::uint32_t>((level.width / 2 + 63) / 64);
  for (int y = 0; y < level.height; ++y)
    for (int x = 0; x < level.width; ++x)
      host::gs::WritePixel(memory.data(), kPsmT8, 0, tbw, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                           level.indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(level.width) +
                                         static_cast<std::size_t>(x)]);
  std::vector<std::uint8_t> out;
  out.reserve(level.indices.size());
  // Words are read row by row and written low byte first, giving w * h bytes.
  for (int y = 0; y < level.height / 2; ++y) {
    for (int x = 0; x < level.width / 2; ++x) {
      const std::uint32_t w =
          host::gs::ReadPixel(memory.data(), kPsmCt32, 0, dbw, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
      for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(w >> (8 * k)));
    }
  }
  return out;
}

std::vector<std::uint8_t> PaletteBytes(const Palette& palette) {
  // 256 entries of 4 bytes each, with entry i at slot ClutPosition(i); entry 8 therefore lands at
  // bytes 64 to 67.
  std::vector<std::uint8_t> out(1024);
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t c = palette[static_cast<std::size_t>(i)];
    for (int k = 0; k < 4; ++k) out[static_cast<std::size_t>(4 * ClutPosition(i) + k)] = static_cast<std::uint8_t>(c >> (8 * k));
  }
  return out;
}

std::vector<std::uint8_t> DumpBytes(const Texture& texture) {
  if (texture.levels.empty() || texture.levels.size() > 6) throw std::invalid_argument("a dump holds 1 to 6 levels");
  // The dump starts with the palette, then each level with its own header, plus a palette copy if
  // the level is unpacked.
  std::vector<std::uint8_t> out = PaletteBytes(texture.palette);
  for (const Level& l : texture.levels) AppendLevel(out, l, texture.palette);
  return out;
}

std::vector<std::uint8_t> MipFileBytes(const Texture& texture, int level) {
  if (level < 0 || level >= static_cast<int>(texture.levels.size()) || level >= 6)
    throw std::invalid_argument("no such level");
  std::vector<std::uint8_t> out;
  AppendLevel(out, texture.levels[static_cast<std::size_t>(level)], texture.palette);
  return out;
}

std::vector<std::uint8_t> EmbeddedBytes(const std::string& name, int slot, bool managed, const Texture& texture) {
  if (name.size() > 255) throw std::invalid_argument("an embedded texture's name is longer than 255 characters");
  const std::vector<std::uint8_t> dump = DumpBytes(texture);
  std::vector<std::uint8_t> out;
  const auto word = [&out](std::int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
  };
  // For name "a" and one unpacked 16 x 16 level, the dump is 1024 + 8 + 1024 + 256 = 2312 bytes,
  // and the whole record is 12 + 1 + 4 + 2312 = 2329 bytes.
  word(managed ? 1 : 0);
  word(slot);
  word(static_cast<std::int32_t>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  word(static_cast<std::int32_t>(dump.size()));
  out.insert(out.end(), dump.begin(), dump.end());
  return out;
}

void AddDump(iso::Tree& tree, const std::string& name, const Texture& texture) {
  tree.AddFile(name + ".dmp", DumpBytes(texture));
}

void AddMipFiles(iso::Tree& tree, const std::string& name, const Texture& texture) {
  for (std::size_t i = 0; i < texture.levels.size(); ++i)
    tree.AddFile(name + ".clt" + std::to_string(i), MipFileBytes(texture, static_cast<int>(i)));
  // Packed levels carry no palette copy, so the palette goes into its own ".col" file.
  if (!texture.levels.empty() && texture.levels[0].packed) tree.AddFile(name + ".col", PaletteBytes(texture.palette));
}

Texture Solid(int width, int height, std::uint32_t rgba) {
  Texture t;
  // Every index is 0, so only entry 0 matters; the other entries stay zero.
  t.palette[0] = rgba;
  Level l;
  l.width = width;
  l.height = height;
  l.indices.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  t.levels.push_back(std::move(l));
  return t;
}

void AddDemoTextures(iso::Tree& tree, wad::PackWriter& pack) {
  // 0xffffffff is opaque white, and with R in the low byte, the flag's 0xff00ffff is opaque
  // yellow.
  AddDump(tree, "tracks\\textures\\linewhite", Solid(16, 16, 0xffffffff));
  // The race rules' flag texture, a small square of one colour, goes into the pack:
  // "skins" names are asked of the first source only.
  pack.Add("skins\\textures\\hudflag.dmp", DumpBytes(Solid(16, 16, 0xff00ffff)));
}

}  // namespace texture
