/*
 * Generates the wheel resources added to the ISO tree: a names file of rim styles, a wheel model
 * of tyre and rim meshes built in code, and drawn textures for treads, rims, a glow and shadow
 * blobs. Tread and Rim build the triangles for each level of detail. LitTrianglePacket packs each
 * mesh into a RET-ended DMA packet of triangle batches, and WheelModelBytesOf joins the packets
 * behind 16-byte size headers. AddWheelFiles is the entry point, and the style textures' paths are
 * built from WheelStyleNames by index, so the names file and the textures stay in step.
 */
#include "tools/model/WheelFiles.h"

#include <cmath>
#include <cstring>

#include "platform/image/Png.h"
#include "tools/iso/IsoTree.h"
#include "tools/texture/TextureWriter.h"

namespace model {

namespace {

// The hardware codes the packet builder writes (DMA RET tag, VIF codes, GIF tag).
constexpr std::uint32_t kVifStcycl14 = 0x01000104;
constexpr std::uint32_t kVifMscnt = 0x17000000;
constexpr std::uint32_t kVifStmask = 0x20000000;
constexpr std::uint32_t kMaskTexCoord = 0x90909090;
constexpr std::uint32_t kMaskPosition = 0x40404040;
constexpr std::uint32_t kPrimTriangles = 0x1b;  // triangles, Gouraud, textured
constexpr int kTrianglesPerBatch = 4;

// Puts the count in bits 16-23 and the address in the low 10 bits, with bit 15 always set; a count
// above 255 or an address above 1023 is cut to its low bits.
std::uint32_t UnpackV4_32(std::uint32_t num, std::uint32_t address) {
  return 0x6c000000 | (num & 0xff) << 16 | 0x8000u | (address & 0x3ff);
}

// Lays out a GIF tag's low 64 bits: NLOOP in bits 0-14, EOP (bit 15) and PRE (bit 46) always set,
// PRIM from bit 47 and NREG from bit 60; each argument is masked, so an NREG of 16 would become 0.
std::uint64_t GifTag(std::uint32_t nloop, std::uint32_t prim, std::uint32_t nreg) {
  return std::uint64_t{nloop & 0x7fff} | std::uint64_t{1} << 15 | std::uint64_t{1} << 46 |
         std::uint64_t{prim & 0x7ff} << 47 | std::uint64_t{nreg & 15} << 60;
}

// Copies the float's bit pattern, so the packet carries single-precision values unchanged.
std::uint32_t Bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// A word stream with the builder's padding rule.
struct Words {
  std::vector<std::uint32_t> w;
  void Put(std::uint32_t x) { w.push_back(x); }
  // Zero words until the cursor sits n words before a quadword boundary.
  void PadTo(int n) {
    while ((w.size() + static_cast<std::size_t>(n)) % 4 != 0) w.push_back(0);
  }
  // Writes a 128-bit value as four words, low word first.
  void Quad(std::uint64_t lo, std::uint64_t hi) {
    Put(static_cast<std::uint32_t>(lo));
    Put(static_cast<std::uint32_t>(lo >> 32));
    Put(static_cast<std::uint32_t>(hi));
    Put(static_cast<std::uint32_t>(hi >> 32));
  }
};

// Red goes in the low byte and alpha in the top byte, so the little-endian bytes run R, G, B, A.
constexpr std::uint32_t Rgba(int r, int g, int b, int a) {
  return static_cast<std::uint32_t>(r) | static_cast<std::uint32_t>(g) << 8 | static_cast<std::uint32_t>(b) << 16 |
         static_cast<std::uint32_t>(a) << 24;
}

// A tread: dark rubber with grooves across (u runs round the tyre); dirt and grass tint
// it; wet treads have deep grooves.
host::image::Image TreadPicture(std::uint32_t rubber, std::uint32_t groove, int grooves) {
  // With grooves 2, rows 0-1 are groove at x 0-7 and 16-23, and rows 16-17 at x 8-15 and 24-31:
  // each band of 32 / grooves rows opens with a two-row groove in alternate 8-texel columns,
  // staggered from band to band. Every call here passes a grooves value that divides 32 (2, 4 or
  // 8).
  host::image::Image p{32, 32, {}};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) p.rgba.push_back((y * grooves / 32 + x / 8) % 2 == 0 && (y % (32 / grooves)) < 2 ? groove : rubber);
  return p;
}

// A rim face: a disc of n spokes (blurred: the spokes smeared into a grey ring);
// outside the rim the texture is clear.
host::image::Image RimPicture(int spokes, int blur, std::uint32_t metal, std::uint32_t dark) {
  host::image::Image p{64, 64, {}};
  const float pi = 3.14159265f;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // dx and dy run about -1 to 1 from the image's centre, so r is 1 at the middle of each edge
      // and the disc r < 0.98 nearly fills the square.
      const float dx = (static_cast<float>(x) - 31.5f) / 32.0f, dy = (static_cast<float>(y) - 31.5f) / 32.0f;
      const float r = std::sqrt(dx * dx + dy * dy);
      // Texels outside the disc stay 0, transparent black.
      std::uint32_t c = Rgba(0, 0, 0, 0);
      if (r < 0.98f) {
        const float a = std::atan2(dy, dx);
        // |sin(a * spokes / 2)| falls to zero spokes times round the circle, once per spoke. A
        // texel is spoke where the value is below the threshold, which widens from 0.35 to 0.85 as
        // blur rises.
        const float s = std::fabs(std::sin(a * static_cast<float>(spokes) * 0.5f));
        const bool spoke = s < (blur == 0 ? 0.35f : blur == 1 ? 0.6f : 0.85f);
        // The hub (r < 0.18) and the outer ring (r > 0.85) are always metal; blur 2 then flattens
        // the whole band between them to one grey.
        c = r < 0.18f || r > 0.85f || spoke ? metal : dark;
        if (blur == 2 && r >= 0.18f && r <= 0.85f) c = Rgba(90, 90, 96, 255);
      }
      p.rgba.push_back(c);
    }
  }
  (void)pi;
  return p;
}

host::image::Image GlowPicture() {
  host::image::Image p{32, 32, {}};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const int dx = x - 16, dy = y - 16;
      const int d2 = dx * dx + dy * dy;
      // Squared distance from texel (16, 16): within radius 10 it is bright orange, up to about
      // 14.1 (d2 < 200) it is a darker ring, and beyond that it is transparent.
      p.rgba.push_back(d2 < 100 ? Rgba(255, 96, 16, 255) : d2 < 200 ? Rgba(160, 40, 8, 255) : Rgba(0, 0, 0, 0));
    }
  }
  return p;
}

// A soft blob: its alpha falls off towards the edges (the shadow state blends by the
// source alpha).
host::image::Image BlobPicture(std::uint32_t colour, int edge) {
  host::image::Image p{32, 32, {}};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // d is the distance in texels to the nearest edge, 0 on the border.
      const int d = std::min(std::min(x, 31 - x), std::min(y, 31 - y));
      const int a = d >= edge ? 255 : d * 255 / edge;
      // Alpha ramps up over the first edge texels and is cut down to a multiple of 32: with edge
      // 10, d = 5 gives 127 and then 96, and full alpha 255 becomes 224. The colour's own alpha is
      // replaced.
      p.rgba.push_back((colour & 0x00FFFFFFu) | static_cast<std::uint32_t>(a / 32 * 32) << 24);
    }
  }
  return p;
}

// The wheel's triangles of one part at one level: a tyre of radius 0.3302 and half
// width w (tread and sidewalls), or the rim face at x = +w.
std::vector<std::array<WheelVertex, 3>> Tread(int sides, float w) {
  std::vector<std::array<WheelVertex, 3>> t;
  const float r = 0.3302f, inner = 0.23f;
  const float step = 6.2831853f / static_cast<float>(sides);
  // Each side makes six triangles: two for the tread quad between angles a0 and a1, and two for
  // each flat sidewall. So 24 sides give 144 triangles, 36 batches of four.
  for (int i = 0; i < sides; ++i) {
    const float a0 = step * static_cast<float>(i), a1 = step * static_cast<float>(i + 1);
    const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    // u runs 0 to 4 round the tyre, so the tread texture repeats four times; v is 0 on the -w edge
    // and 1 on the +w edge.
    const float u0 = static_cast<float>(i) / static_cast<float>(sides) * 4.0f;
    const float u1 = static_cast<float>(i + 1) / static_cast<float>(sides) * 4.0f;
    // Tread normals point radially outward as (0, cos, sin).
    const WheelVertex a{-w, r * c0, r * s0, 0, c0, s0, u0, 0}, b{w, r * c0, r * s0, 0, c0, s0, u0, 1};
    const WheelVertex c{w, r * c1, r * s1, 0, c1, s1, u1, 1}, d{-w, r * c1, r * s1, 0, c1, s1, u1, 0};
    t.push_back({a, b, c});
    t.push_back({a, c, d});
    // The sidewalls between the rim and the tread.
    for (float side : {-1.0f, 1.0f}) {
      const float x = side * w;
      // The sidewalls lie at x = ±w with normal (±1, 0, 0), run from radius r down to inner, and
      // sample only the v strip 0.95-1.
      const WheelVertex p{x, r * c0, r * s0, side, 0, 0, u0, 0.95f}, q{x, r * c1, r * s1, side, 0, 0, u1, 0.95f};
      const WheelVertex m{x, inner * c0, inner * s0, side, 0, 0, u0, 1.0f}, n{x, inner * c1, inner * s1, side, 0, 0, u1, 1.0f};
      t.push_back({p, q, n});
      t.push_back({p, n, m});
    }
  }
  return t;
}

std::vector<std::array<WheelVertex, 3>> Rim(int sides, float w) {
  std::vector<std::array<WheelVertex, 3>> t;
  const float inner = 0.23f;
  const float step = 6.2831853f / static_cast<float>(sides);
  // The face sits 0.002 outside the +w side while its centre sits 0.03 further in, so the fan is a
  // shallow cone; every normal is (1, 0, 0).
  const float x = w + 0.002f;
  const WheelVertex centre{x - 0.03f, 0, 0, 1, 0, 0, 0.5f, 0.5f};
  for (int i = 0; i < sides; ++i) {
    const float a0 = step * static_cast<float>(i), a1 = step * static_cast<float>(i + 1);
    const float c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    // The texture coordinates put the picture's circle of radius 0.5 about (0.5, 0.5) on the ring
    // at radius inner, so the picture's angles follow the fan's.
    const WheelVertex p{x, inner * c0, inner * s0, 1, 0, 0, 0.5f + 0.5f * c0, 0.5f + 0.5f * s0};
    const WheelVertex q{x, inner * c1, inner * s1, 1, 0, 0, 0.5f + 0.5f * c1, 0.5f + 0.5f * s1};
    t.push_back({centre, p, q});
  }
  return t;
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

std::vector<std::uint8_t> LitTrianglePacket(const std::vector<std::array<WheelVertex, 3>>& triangles) {
  Words s;
  s.Put(0);  // the RET tag's two words, written at the end
  s.Put(0);
  // Triangles go in batches of four (12 vertices), and a last partial batch takes the rest: 10
  // triangles give batches of 12, 12 and 6 vertices.
  for (std::size_t first = 0; first < triangles.size(); first += kTrianglesPerBatch) {
    const std::size_t n = std::min<std::size_t>(kTrianglesPerBatch, triangles.size() - first);
    const std::uint32_t count = static_cast<std::uint32_t>(3 * n);
    const std::uint32_t num = (count & 0xff) << 16;
    // PadTo(1) pads so the next word, the VIF code, is the last of its quadword and the data after
    // it starts on a boundary. At the start, the two tag words are followed by one zero, the
    // UNPACK is word 3 and the GIF tag fills words 4-7.
    s.PadTo(1);
    s.Put(UnpackV4_32(1, 0));
    s.Quad(GifTag(count, kPrimTriangles, 3), 0x412 | std::uint64_t{kPrimTriangles & 0xff} << 32);
    s.Put(kVifStcycl14);
    s.PadTo(1);
    s.Put(0x6e00c002 | num);
    // Every vertex gets the same word Rgba(128, 128, 128, 128), and each stream's code carries the
    // batch's vertex count in bits 16-23.
    for (std::uint32_t v = 0; v < count; ++v) s.Put(Rgba(128, 128, 128, 128));
    // The texture-coordinate and position UNPACKs are each preceded by their own STMASK code and
    // mask word.
    s.Put(kVifStmask);
    s.Put(kMaskTexCoord);
    s.Put(0x74008003 | num);
    for (std::size_t t = first; t < first + n; ++t)
      for (const WheelVertex& v : triangles[t]) {
        s.Put(Bits(v.u));
        s.Put(Bits(v.v));
      }
    s.Put(kVifStmask);
    s.Put(kMaskPosition);
    s.Put(0x78008001 | num);
    for (std::size_t t = first; t < first + n; ++t)
      for (const WheelVertex& v : triangles[t]) {
        s.Put(Bits(v.x));
        s.Put(Bits(v.y));
        s.Put(Bits(v.z));
      }
    s.Put(0x78008004 | num);
    for (std::size_t t = first; t < first + n; ++t)
      for (const WheelVertex& v : triangles[t]) {
        s.Put(Bits(v.nx));
        s.Put(Bits(v.ny));
        s.Put(Bits(v.nz));
      }
    s.Put(kVifMscnt);
  }
  // PadTo(0) closes the packet on a quadword boundary, so the word count divides by four.
  s.PadTo(0);
  // qwc counts the quadwords after the tag's own: 40 words give 10 quadwords and a qwc of 9.
  const std::uint32_t qwc = static_cast<std::uint32_t>(s.w.size() / 4 - 1);
  // QWC sits in the low 16 bits and ID 6 in bits 28-30. The tag overwrites the two placeholder
  // words at the front.
  const std::uint64_t tag = std::uint64_t{qwc & 0xffff} | std::uint64_t{6} << 28;  // RET
  s.w[0] = static_cast<std::uint32_t>(tag);
  s.w[1] = static_cast<std::uint32_t>(tag >> 32);
  std::vector<std::uint8_t> out;
  for (std::uint32_t w : s.w) Put32(out, w);
  return out;
}

// The order matters: a style's index picks its spoke count and metal in AddWheelFiles, and its
// line in the names file.
std::array<std::string, kWheelStyles> WheelStyleNames() {
  return {"fivespoke", "sixspoke", "sevenspoke", "eightspoke", "tenspoke", "twelvespoke",
          "disc",      "twinfive", "mesh",       "star",       "classic"};
}

std::string WheelNamesText() {
  std::string text;
  // One name per line, each followed by a newline, in style order.
  for (const std::string& name : WheelStyleNames()) text += name + "\n";
  return text;
}

std::vector<std::uint8_t> WheelModelBytesOf(const std::vector<std::vector<std::uint8_t>>& blocks) {
  std::vector<std::uint8_t> out;
  for (const std::vector<std::uint8_t>& block : blocks) {
    // Each block gets a 16-byte header of its byte size and 12 zero bytes. No block count is
    // written.
    Put32(out, static_cast<std::uint32_t>(block.size()));
    for (int i = 0; i < 12; ++i) out.push_back(0);
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

std::vector<std::uint8_t> WheelModelBytes() {
  std::vector<std::vector<std::uint8_t>> blocks;
  for (int level = 0; level < kWheelLevels; ++level) {
    // Sides drop by two per level with a floor of six: 24, 22, 20 and so on.
    const int sides = std::max(6, 24 - 2 * level);
    // Front tyres have half width 0.15 and rear tyres 0.19. Each level adds six blocks in a fixed
    // order: front tread, rear tread, then the front and rear rim faces twice.
    const float front = 0.15f, rear = 0.19f;
    blocks.push_back(LitTrianglePacket(Tread(sides, front)));
    blocks.push_back(LitTrianglePacket(Tread(sides, rear)));
    blocks.push_back(LitTrianglePacket(Rim(sides, front)));
    blocks.push_back(LitTrianglePacket(Rim(sides, rear)));
    blocks.push_back(LitTrianglePacket(Rim(sides, front)));
    blocks.push_back(LitTrianglePacket(Rim(sides, rear)));
  }
  return WheelModelBytesOf(blocks);
}

void AddWheelFiles(iso::Tree& tree) {
  tree.AddFile(kWheelNamesFile, WheelNamesText());
  tree.AddFile(kWheelModelFile, WheelModelBytes());
  // Every texture is stored with three levels.
  const int levels = 3;
  texture::AddDump(tree, "tyres\\release\\newwheelhotrim", texture::Exact(GlowPicture(), levels));
  const std::uint32_t rubber = Rgba(34, 34, 36, 255), groove = Rgba(12, 12, 12, 255);
  texture::AddDump(tree, "tyres\\release\\newtyretread5", texture::Exact(TreadPicture(rubber, groove, 2), levels));
  texture::AddDump(tree, "tyres\\release\\tyretread5dirtiest", texture::Exact(TreadPicture(Rgba(96, 78, 52, 255), Rgba(70, 56, 36, 255), 2), levels));
  texture::AddDump(tree, "tyres\\release\\tyretread5Grassiest", texture::Exact(TreadPicture(Rgba(60, 96, 40, 255), Rgba(40, 70, 26, 255), 2), levels));
  texture::AddDump(tree, "tyres\\release\\speccytyre64", texture::Exact(TreadPicture(Rgba(80, 80, 84, 255), rubber, 2), levels));
  const std::uint32_t wetGroove = Rgba(60, 60, 200, 255);
  texture::AddDump(tree, "tyres\\release\\wet\\wettyre", texture::Exact(TreadPicture(rubber, wetGroove, 4), levels));
  texture::AddDump(tree, "tyres\\release\\wet\\wettyredirtiest", texture::Exact(TreadPicture(Rgba(96, 78, 52, 255), wetGroove, 4), levels));
  texture::AddDump(tree, "tyres\\release\\wet\\wettyregrassiest", texture::Exact(TreadPicture(Rgba(60, 96, 40, 255), wetGroove, 4), levels));
  texture::AddDump(tree, "tyres\\release\\wet\\wettyreblur", texture::Exact(TreadPicture(rubber, Rgba(40, 40, 110, 255), 8), levels));
  texture::AddDump(tree, "tyres\\release\\wet\\wettyredirtyblur", texture::Exact(TreadPicture(Rgba(96, 78, 52, 255), Rgba(70, 60, 90, 255), 8), levels));
  texture::AddDump(tree, "tyres\\release\\wet\\wettyregrassyblur", texture::Exact(TreadPicture(Rgba(60, 96, 40, 255), Rgba(40, 70, 90, 255), 8), levels));
  texture::AddDump(tree, "tyres\\release\\wet\\speccywettyre64", texture::Exact(TreadPicture(Rgba(80, 80, 120, 255), rubber, 4), levels));
  const std::array<std::string, kWheelStyles> names = WheelStyleNames();
  for (int style = 0; style < kWheelStyles; ++style) {
    // Spoke counts run 5 to 12 for styles 0-7 and wrap to 5, 6 and 7 for styles 8-10; even styles
    // get silver metal, odd ones gold.
    const int spokes = 5 + style % 8;
    const std::uint32_t metal = style % 2 == 0 ? Rgba(200, 200, 210, 255) : Rgba(220, 190, 60, 255);
    const std::uint32_t dark = Rgba(20, 20, 24, 255);
    // No separator comes before the suffix, as in tyres\release\fivespokewheelleft; the three
    // suffixes take blur 0, 1 and 2.
    const std::string stem = "tyres\\release\\" + names[static_cast<std::size_t>(style)];
    texture::AddDump(tree, stem + "wheelleft", texture::Exact(RimPicture(spokes, 0, metal, dark), levels));
    texture::AddDump(tree, stem + "wheelblur", texture::Exact(RimPicture(spokes, 1, metal, dark), levels));
    texture::AddDump(tree, stem + "wheelblurier", texture::Exact(RimPicture(spokes, 2, metal, dark), levels));
  }
  // The black blobs differ only in the width of their alpha ramp (10 and 6 texels); lightreflect
  // is a red blob with a 12-texel ramp.
  texture::AddDump(tree, "cars\\generalshadow", texture::Exact(BlobPicture(Rgba(0, 0, 0, 255), 10), levels));
  texture::AddDump(tree, "cars\\shadow3alphacol", texture::Exact(BlobPicture(Rgba(0, 0, 0, 255), 6), levels));
  texture::AddDump(tree, "cars\\lightreflect", texture::Exact(BlobPicture(Rgba(255, 40, 20, 255), 12), levels));
}

}  // namespace model
