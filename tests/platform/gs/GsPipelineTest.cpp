// The pixel pipeline (blending, tests, fog, masks) and texturing (formats, CLUTs,
// filters, wrap modes, mipmaps, render to texture).
#include "platform/gs/GsState.h"
#include "tests/platform/gs/GsTestUtil.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace gst;

struct PixelCase {
  const char* name;
  u32 fpsm = kPsmCt32;
  u32 zpsm = kPsmZ32;
  u64 alpha = 0;
  bool abe = false, pabe = false, colclamp = true, fba = false, zmsk = false;
  u64 test = TestBits(false, 0, 0, 0, true, 1);
  u32 fbmsk = 0;
  int fog = -1;  // F of the vertex, -1: fog off
  u32 fogcol = 0;
  u32 src = 0, srcZ = 0, dst = 0, dstZ = 0;
  u32 wantColour = 0, wantZ = 0;
};

TEST(GsPipeline, BlendTestAndOutputModes) {
  const PixelCase cases[] = {
      {.name = "(Cs-Cd)*As+Cd", .alpha = 0x44, .abe = true, .src = 0x40006496, .dst = 0xffc86400,
       .wantColour = 0x4064644b},
      {.name = "Cs*As+Cd clamped", .alpha = 0x48, .abe = true, .src = 0x80326496, .dst = 0x00fac864,
       .wantColour = 0x80fffffa},
      {.name = "Cs*As+Cd wrapped", .alpha = 0x48, .abe = true, .colclamp = false, .src = 0x80326496,
       .dst = 0x00fac864, .wantColour = 0x802c2cfa},
      {.name = "(Cs-Cd)*FIX+Cd", .alpha = Alpha(0, 1, 2, 1, 0x20), .abe = true, .src = 0x108000ff,
       .dst = 0x0080ff00, .wantColour = 0x1080bf3f},
      {.name = "Cs*FIX+Cd", .alpha = Alpha(0, 2, 2, 1, 24), .abe = true, .src = 0x00646464, .dst = 0x001e140a,
       .wantColour = 0x0030261c},
      {.name = "blend off", .alpha = 0x44, .src = 0x11223344, .dst = 0xffffffff, .wantColour = 0x11223344},
      {.name = "24-bit frame reads Ad 1.0 and keeps its top byte", .fpsm = kPsmCt24, .alpha = Alpha(0, 2, 1, 2),
       .abe = true, .src = 0x10203040, .dst = 0x5a000000, .wantColour = 0x5a203040},
      {.name = "PABE skips As < 0x80", .alpha = 0x48, .abe = true, .pabe = true, .src = 0x7f101010,
       .dst = 0x00202020, .wantColour = 0x7f101010},
      {.name = "PABE blends As >= 0x80", .alpha = 0x48, .abe = true, .pabe = true, .src = 0x80101010,
       .dst = 0x00202020, .wantColour = 0x80303030},
      {.name = "FBA", .fba = true, .src = 0x10010203, .wantColour = 0x90010203},
      {.name = "FBMSK keeps masked bits", .fbmsk = 0xff00ff00, .src = 0x11223344, .dst = 0xaabbccdd,
       .wantColour = 0xaa22cc44},
      {.name = "fog", .fog = 0x40, .fogcol = 0x0000ff, .src = 0x80808080, .wantColour = 0x802020de},
      // Alpha test and its fail modes (the depth test ALWAYS passes unless stated).
      {.name = "NEVER + frame only: colour, no depth", .test = TestBits(true, 0, 0, 1, true, 1), .src = 0x80112233,
       .srcZ = 50, .dstZ = 7, .wantColour = 0x80112233, .wantZ = 7},
      {.name = "GEQUAL 126 pass", .test = TestBits(true, 5, 126, 1, true, 1), .src = 0x7e112233, .srcZ = 50,
       .wantColour = 0x7e112233, .wantZ = 50},
      {.name = "GEQUAL 126 fail, frame only", .test = TestBits(true, 5, 126, 1, true, 1), .src = 0x7d112233,
       .srcZ = 50, .wantColour = 0x7d112233, .wantZ = 0},
      {.name = "LESS fail, keep", .test = TestBits(true, 2, 0x10, 0, true, 1), .src = 0x20112233, .srcZ = 50,
       .dst = 0x01010101, .dstZ = 3, .wantColour = 0x01010101, .wantZ = 3},
      {.name = "fail, depth only", .test = TestBits(true, 4, 0x10, 2, true, 1), .src = 0x20112233, .srcZ = 50,
       .dst = 0x01010101, .wantColour = 0x01010101, .wantZ = 50},
      {.name = "fail, RGB only", .test = TestBits(true, 7, 0x20, 3, true, 1), .src = 0x20112233, .srcZ = 50,
       .dst = 0xee010101, .wantColour = 0xee112233, .wantZ = 0},
      {.name = "NEVER fail with GREATER depth: tints only what lies behind", .test = TestBits(true, 0, 0, 1, true, 3),
       .src = 0x80112233, .srcZ = 5, .dst = 0x01010101, .dstZ = 9, .wantColour = 0x01010101, .wantZ = 9},
      // Depth test methods (larger Z is nearer).
      {.name = "GREATER equal fails", .test = TestBits(false, 0, 0, 0, true, 3), .src = 0x80ffffff, .srcZ = 9,
       .dstZ = 9, .wantColour = 0, .wantZ = 9},
      {.name = "GREATER nearer passes", .test = TestBits(false, 0, 0, 0, true, 3), .src = 0x80ffffff, .srcZ = 10,
       .dstZ = 9, .wantColour = 0x80ffffff, .wantZ = 10},
      {.name = "GEQUAL equal passes", .test = TestBits(false, 0, 0, 0, true, 2), .src = 0x80ffffff, .srcZ = 9,
       .dstZ = 9, .wantColour = 0x80ffffff, .wantZ = 9},
      {.name = "depth NEVER", .test = TestBits(false, 0, 0, 0, true, 0), .src = 0x80ffffff, .srcZ = 9, .dstZ = 3,
       .wantColour = 0, .wantZ = 3},
      {.name = "ZMSK", .zmsk = true, .src = 0x80ffffff, .srcZ = 9, .dstZ = 3, .wantColour = 0x80ffffff,
       .wantZ = 3},
      {.name = "Z24 clamps and keeps the top byte", .zpsm = kPsmZ24, .src = 0x80ffffff, .srcZ = 0x12345678,
       .dstZ = 0xab000000, .wantColour = 0x80ffffff, .wantZ = 0xabffffff},
      // Destination alpha test.
      {.name = "DATE 0 blocks alpha bit set", .test = TestBits(false, 0, 0, 0, true, 1, true, false),
       .src = 0x80ffffff, .dst = 0x80000000, .wantColour = 0x80000000},
      {.name = "DATE 1 passes alpha bit set", .test = TestBits(false, 0, 0, 0, true, 1, true, true),
       .src = 0x80ffffff, .dst = 0x80000000, .wantColour = 0x80ffffff},
      {.name = "DATE on a 24-bit frame draws nothing", .fpsm = kPsmCt24,
       .test = TestBits(false, 0, 0, 0, true, 1, true, false), .src = 0x80ffffff, .dst = 0, .wantColour = 0},
  };
  for (const PixelCase& c : cases) {
    Begin(1, c.fpsm, 256, c.zpsm);
    WritePixel(kPsmCt32, 0, 1, 0, 0, c.dst);
    WritePixel(kPsmZ32, 256 * 32, 1, 0, 0, c.dstZ);
    Put(kRegFrame1, Frame(0, 1, c.fpsm, c.fbmsk));
    Put(kRegZbuf1, Zbuf(256, c.zpsm, c.zmsk));
    Put(kRegAlpha1, c.alpha);
    Put(kRegPabe, c.pabe);
    Put(kRegColclamp, c.colclamp);
    Put(kRegFba1, c.fba);
    Put(kRegTest1, c.test);
    Put(kRegFogcol, c.fogcol);
    Put(kRegPrim, Prim(6, false, false, c.fog >= 0, c.abe, false));
    Put(kRegRgbaq, Rgbaq(c.src & 0xff, (c.src >> 8) & 0xff, (c.src >> 16) & 0xff, c.src >> 24));
    if (c.fog >= 0) {
      Put(kRegXyzf2, Xyz(0, 0, c.srcZ) | u64(c.fog) << 56);
      Put(kRegXyzf2, Xyz(16, 16, c.srcZ) | u64(c.fog) << 56);
    } else {
      Sprite(0, 0, 1, 1, c.srcZ);
    }
    EXPECT_EQ(ReadPixel(kPsmCt32, 0, 1, 0, 0), c.wantColour) << c.name;
    EXPECT_EQ(ReadPixel(kPsmZ32, 256 * 32, 1, 0, 0), c.wantZ) << c.name;
  }
}

// Sprites of one rectangle kicked one after another may be drawn together later, but
// nothing sees that: a register write between them, a transfer's data arriving after
// them, a read of memory or of the saved state each find them drawn, in order.
TEST(GsPipeline, SpritesDrawnTogetherAreDrawnBeforeAnythingSeesMemory) {
  const auto inMemory = [] { return ReadPixel(host::gs::detail::Mem(), kPsmCt32, 0, 1, 2, 3); };
  struct Case {
    const char* name;
    bool transferOpen;  // a transfer of pixel (2, 3) opened before the sprites
    std::function<u32()> after;
    u32 want;
  };
  const Case cases[] = {
      {"a register write", false, [&] { Put(kRegFinish, 0); return inMemory(); }, 0x80332211},
      {"the transfer's data", true, [] { WriteHwreg(0x0000000012345678); return Pixel(2, 3); }, 0x12345678},
      {"a read of a pixel", false, [] { return Pixel(2, 3); }, 0x80332211},
      {"a read of local memory", false, [] { return ReadPixel(LocalMemory(), kPsmCt32, 0, 1, 2, 3); }, 0x80332211},
      {"the saved state", false,
       [] {
         const std::vector<std::uint8_t> saved = SaveState();
         Reset();
         std::string error;
         EXPECT_TRUE(LoadState(saved.data(), saved.size(), &error)) << error;
         return Pixel(2, 3);
       },
       0x80332211},
  };
  for (const Case& c : cases) {
    Begin();
    if (c.transferOpen) {
      Put(kRegBitbltbuf, u64{0} << 32 | u64{1} << 48 | u64{kPsmCt32} << 56);
      Put(kRegTrxpos, u64{2} << 32 | u64{3} << 48);
      Put(kRegTrxreg, 1 | u64{1} << 32);
      Put(kRegTrxdir, 0);
    }
    // The depth-fog tint: depth GREATER, the alpha test failing and writing the frame only.
    Put(kRegScissor1, Scissor(0, 63, 0, 63));  // the frame's pages only
    Put(kRegTest1, TestBits(true, 0, 0, 1, true, 3));
    Put(kRegAlpha1, Alpha(0, 1, 0, 1));
    Put(kRegPrim, Prim(6, false, false, false, true, false));
    Put(kRegRgbaq, Rgbaq(0x11, 0x22, 0x33, 0x80));
    Sprite(0, 0, 8, 8, 5);
    Sprite(0, 0, 8, 8, 9);
    EXPECT_EQ(c.after(), c.want) << c.name;
  }
}

// A 4 x 4 CT32 texture at block 1024 whose texel (x, y) is 0x80 << 24 | y * 4 + x,
// with x in the red channel scaled for visibility.
u32 Texel(u32 x, u32 y) { return 0x80000000u | (y * 60) << 8 | x * 60; }

void UploadTexture4x4() {
  std::vector<u32> t(16);
  for (u32 y = 0; y < 4; ++y)
    for (u32 x = 0; x < 4; ++x) t[y * 4 + x] = Texel(x, y);
  Upload32(1024, 1, 4, 4, t);
}

// Draws a one-pixel UV sprite at (0, 0) that samples (u, v) in 1/16 texel.
u32 SampleAt(u32 u16, u32 v16, u32 colour = 0x80808080) {
  Put(kRegPrim, Prim(6, false, true, false, false, true));
  Put(kRegRgbaq, Rgbaq(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff, colour >> 24));
  Put(kRegUv, Uv(u16, v16));
  Put(kRegXyz2, Xyz(0, 0));
  Put(kRegUv, Uv(u16 + 16, v16 + 16));
  Put(kRegXyz2, Xyz(16, 16));
  return Pixel(0, 0);
}

u32 Mix(u32 a, u32 b) {  // channel-wise average, as bilinear weights 8/16 give
  u32 out = 0;
  for (int sh = 0; sh < 32; sh += 8) out |= ((((a >> sh) & 0xff) + ((b >> sh) & 0xff)) / 2) << sh;
  return out;
}

TEST(GsTexture, FiltersWrapModesAndTextureFunctions) {
  struct Case {
    const char* name;
    u64 tex1, clamp;
    u32 tfx, tcc, u16, v16, colour, want;
  };
  const u64 nearest = Tex1(1, 0, 0, 0, 0, 0), bilinear = Tex1(1, 0, 1, 1, 0, 0);
  const Case cases[] = {
      {"nearest", nearest, Clamp(0, 0), 1, 1, 16 + 12, 32 + 4, 0, Texel(1, 2)},
      {"bilinear at a texel centre", bilinear, Clamp(0, 0), 1, 1, 24, 40, 0, Texel(1, 2)},
      {"bilinear between two texels", bilinear, Clamp(0, 0), 1, 1, 32, 40, 0, Mix(Texel(1, 2), Texel(2, 2))},
      {"bilinear repeats across the edge", bilinear, Clamp(0, 0), 1, 1, 0, 8, 0, Mix(Texel(3, 0), Texel(0, 0))},
      {"bilinear clamps at the edge", bilinear, Clamp(1, 1), 1, 1, 0, 8, 0, Texel(0, 0)},
      {"repeat", nearest, Clamp(0, 0), 1, 1, 16 * 5 + 8, 16 * 6, 0, Texel(1, 2)},
      {"clamp", nearest, Clamp(1, 1), 1, 1, 16 * 6, 16 * 9, 0, Texel(3, 3)},
      {"repeat u, clamp v", nearest, Clamp(0, 1), 1, 1, 16 * 6, 16 * 9, 0, Texel(2, 3)},
      {"region clamp", nearest, Clamp(2, 2, 1, 2, 1, 2), 1, 1, 0, 16 * 3, 0, Texel(1, 2)},
      {"region repeat", nearest, Clamp(3, 3, 1, 2, 0, 1), 1, 1, 16 * 5, 16 * 2, 0, Texel(3, 1)},
      {"modulate by 1.0", nearest, Clamp(0, 0), 0, 1, 16 * 1, 16 * 2, 0x80808080, Texel(1, 2)},
      {"modulate by 0.5", nearest, Clamp(0, 0), 0, 1, 16 * 3, 16 * 1, 0x40404040, 0x40001e5a},
      {"modulate, RGB only: vertex alpha", nearest, Clamp(0, 0), 0, 0, 16 * 3, 16 * 1, 0x33808080, 0x33003cb4},
      {"highlight adds vertex alpha", nearest, Clamp(0, 0), 2, 1, 16 * 3, 16 * 1, 0x10808080, 0x90104cc4},
      {"highlight 2 keeps texture alpha", nearest, Clamp(0, 0), 3, 1, 16 * 3, 16 * 1, 0x10808080, 0x80104cc4},
  };
  for (const Case& c : cases) {
    Begin();
    UploadTexture4x4();
    Tex0 t;
    t.tbp = 1024;
    t.tw = 2;
    t.th = 2;
    t.tfx = c.tfx;
    t.tcc = c.tcc;
    Put(kRegTex0_1, t.Value());
    Put(kRegTex1_1, c.tex1);
    Put(kRegClamp1, c.clamp);
    EXPECT_EQ(SampleAt(c.u16, c.v16, c.colour), c.want) << c.name;
  }
}

TEST(GsTexture, TexelFormatsExpandThroughTexa) {
  struct Case {
    const char* name;
    u32 psm, stored;
    u64 texa;
    u32 want;
  };
  const Case cases[] = {
      {"24-bit takes TA0", kPsmCt24, 0x00102030, 0x40, 0x40102030},
      {"24-bit black with AEM is transparent", kPsmCt24, 0, 0x40 | 1 << 15, 0},
      {"16-bit with A set takes TA1", kPsmCt16, 0x8000 | 31 | 1 << 5, 0x40 | u64{0x7f} << 32, 0x7f0008f8},
      {"16-bit with A clear takes TA0", kPsmCt16s, 0x001f, 0x40 | u64{0x7f} << 32, 0x400000f8},
  };
  for (const Case& c : cases) {
    Begin();
    WritePixel(c.psm, 1024, 1, 0, 0, c.stored);
    Put(kRegTexa, c.texa);
    Tex0 t;
    t.tbp = 1024;
    t.psm = c.psm;
    Put(kRegTex0_1, t.Value());
    EXPECT_EQ(SampleAt(8, 8), c.want) << c.name;
  }
}

// An 8-bit texture whose pixel x is index x (16 x 1), palette at block 2000.
void UploadIndexRow(u32 psm) {
  for (u32 x = 0; x < 16; ++x) WritePixel(psm, 1024, 1, x, 0, x * 16 + 1);
}
u32 PaletteColour(u32 i, u32 salt = 0) { return 0x80000000u | (i + salt) << 16 | i; }

// The colours PaletteColour(i, salt) as a CSM1 32-bit palette at block 2000: entry i
// stored at (i & 7 | (i & 0x10) >> 1, (i >> 5) * 2 | (i >> 3) & 1) of a 16 x 16 image.
void WritePalette(u32 salt = 0) {
  for (u32 i = 0; i < 256; ++i)
    WritePixel(kPsmCt32, 2000, 1, (i & 7) | ((i & 0x10) >> 1), ((i >> 5) << 1) | ((i >> 3) & 1),
               PaletteColour(i, salt));
}

TEST(GsTexture, ClutOrdersFormatsAndLoadControl) {
  Begin();
  UploadIndexRow(kPsmT8);
  WritePalette();
  EXPECT_EQ(ReadPixel(kPsmCt32, 2000, 1, 8, 0), PaletteColour(16));  // row 0: entries 0-7, then 16-23
  Tex0 t;
  t.tbp = 1024;
  t.psm = kPsmT8;
  t.tw = 4;
  t.cbp = 2000;
  t.cld = 1;
  Put(kRegTex0_1, t.Value());
  for (u32 x = 0; x < 16; ++x) EXPECT_EQ(SampleAt(16 * x + 8, 8), PaletteColour(x * 16 + 1)) << "index " << x * 16 + 1;

  // CLD 4 loads only when CBP differs from the last CLD 2/4 load; CLD 0 never loads.
  t.cld = 4;
  Put(kRegTex0_1, t.Value());  // CBP 2000 differs from the initial state: loads
  WritePalette(3);
  Put(kRegTex0_1, t.Value());
  EXPECT_EQ(SampleAt(16 * 2 + 8, 8), PaletteColour(33)) << "CLD 4 with the same CBP keeps the buffer";
  t.cld = 0;
  Put(kRegTex0_1, t.Value());
  EXPECT_EQ(SampleAt(16 * 2 + 8, 8), PaletteColour(33)) << "CLD 0";
  t.cld = 2;
  Put(kRegTex0_1, t.Value());
  EXPECT_EQ(SampleAt(16 * 2 + 8, 8), PaletteColour(33, 3)) << "CLD 2 always loads";

  // PSMT8H indices in the top bytes of a 24-bit buffer, CSM2 palette of 16-bit entries in a row.
  Begin();
  for (u32 x = 0; x < 16; ++x) WritePixel(kPsmCt32, 1024, 1, x, 0, 0x00abcdef | (x * 16 + 1) << 24);
  for (u32 i = 0; i < 256; ++i) WritePixel(kPsmCt16, 3000, 4, 64 + i, 5, 0x8000 | (i & 31));
  Put(kRegTexclut, 4 | 4 << 6 | 5 << 12);  // CBW 4, COU 64 / 16, COV 5
  Put(kRegTexa, u64{0x55} << 32);
  t = Tex0{};
  t.tbp = 1024;
  t.psm = kPsmT8h;
  t.tw = 4;
  t.cbp = 3000;
  t.cpsm = kPsmCt16;
  t.csm = 1;
  t.cld = 1;
  Put(kRegTex0_1, t.Value());
  EXPECT_EQ(SampleAt(16 * 3 + 8, 8), 0x55000000u | ((49 & 31) << 3)) << "CSM2, 16-bit entries";

  // 4-bit texture, 32-bit CLUT of 8 x 2 entries, CSA selects the second group of 16.
  Begin();
  for (u32 x = 0; x < 16; ++x) WritePixel(kPsmT4, 1024, 1, x, 0, x);
  for (u32 i = 0; i < 16; ++i) WritePixel(kPsmCt32, 2000, 1, i & 7, i >> 3, PaletteColour(i, 100));
  t = Tex0{};
  t.tbp = 1024;
  t.psm = kPsmT4;
  t.tw = 4;
  t.cbp = 2000;
  t.csa = 1;
  t.cld = 1;
  Put(kRegTex0_1, t.Value());
  EXPECT_EQ(SampleAt(16 * 9 + 8, 8), PaletteColour(9, 100)) << "4-bit, CSA 1";
}

// A PSMT8H texture in the top bytes of a buffer that other primitives draw into: a
// 32-bit frame that writes them changes its texels, a 24-bit one does not.
TEST(GsTexture, TexturesInTopBytesFollowTheDrawsThatWriteThem) {
  Begin();
  Put(kRegScissor1, Scissor(0, 63, 0, 31));  // each frame below one page
  for (u32 x = 0; x < 16; ++x) WritePixel(kPsmCt32, 1024, 1, x, 0, 0x00abcdef | (x * 16 + 1) << 24);
  WritePalette();
  Tex0 t;
  t.tbp = 1024;
  t.psm = kPsmT8h;
  t.tw = 4;
  t.cbp = 2000;
  t.cld = 1;
  Put(kRegTex0_1, t.Value());
  EXPECT_EQ(SampleAt(16 * 3 + 8, 8), PaletteColour(49));

  // Sprites into the texture's page (block 1024: page 32) with alpha 7, then back to
  // the frame at page 0 to sample it.
  auto drawInto = [](u32 psm) {
    Put(kRegFrame1, Frame(32, 1, psm));
    Put(kRegPrim, Prim(6, false, false, false, false, false));
    Put(kRegRgbaq, Rgbaq(1, 2, 3, 7));
    Sprite(0, 0, 16, 1);
    Put(kRegFrame1, Frame(0, 1, kPsmCt32));
  };
  drawInto(kPsmCt24);
  EXPECT_EQ(SampleAt(16 * 3 + 8, 8), PaletteColour(49)) << "a 24-bit frame keeps the top bytes";
  drawInto(kPsmCt32);
  EXPECT_EQ(SampleAt(16 * 3 + 8, 8), PaletteColour(7)) << "a 32-bit frame writes them";
}

// Whole 32-bit CLUTs loaded again, from places whose bytes may or may not have changed
// and over a buffer that a partial load has changed meanwhile: each load gives the
// colours memory holds at that moment.
TEST(GsTexture, PalettesTakingTurnsGiveTheColoursMemoryHoldsAtEachLoad) {
  Begin();
  UploadIndexRow(kPsmT8);
  auto palette = [](u32 cbp, u32 salt) {
    for (u32 i = 0; i < 256; ++i)
      WritePixel(kPsmCt32, cbp, 1, (i & 7) | ((i & 0x10) >> 1), ((i >> 5) << 1) | ((i >> 3) & 1),
                 PaletteColour(i, salt));
  };
  palette(2000, 1);
  palette(2100, 2);
  auto load = [](u32 psm, u32 cbp, u32 csa = 0) {
    Tex0 t;
    t.tbp = 1024;
    t.psm = psm;
    t.tw = 4;
    t.cbp = cbp;
    t.csa = csa;
    t.cld = 1;
    Put(kRegTex0_1, t.Value());
  };
  // Texel x holds index 16 x + 1.
  auto expectPalette = [](u32 salt, const char* what) {
    for (u32 x = 0; x < 16; ++x)
      EXPECT_EQ(SampleAt(16 * x + 8, 8), PaletteColour(16 * x + 1, salt)) << what << ", texel " << x;
  };
  load(kPsmT8, 2000);
  expectPalette(1, "first palette");
  load(kPsmT8, 2100);
  expectPalette(2, "second palette");
  load(kPsmT8, 2000);
  expectPalette(1, "first palette again");
  load(kPsmT8, 2100);
  expectPalette(2, "second palette again");

  // One entry of the first palette changed in memory.
  WritePixel(kPsmCt32, 2000, 1, (33 & 7) | ((33 & 0x10) >> 1), ((33 >> 5) << 1) | ((33 >> 3) & 1), 0x80123456);
  load(kPsmT8, 2000);
  EXPECT_EQ(SampleAt(16 * 2 + 8, 8), 0x80123456u) << "changed entry";
  EXPECT_EQ(SampleAt(16 * 3 + 8, 8), PaletteColour(49, 1)) << "unchanged entry";

  // 16 entries over slots 16-31 from a 4-bit load, then the whole second palette again.
  for (u32 i = 0; i < 16; ++i) WritePixel(kPsmCt32, 2200, 1, i & 7, i >> 3, PaletteColour(i, 100));
  load(kPsmT4, 2200, 1);
  load(kPsmT8, 2100);
  expectPalette(2, "second palette over a partial load");
}

// Seven mipmap levels of a 64 x 64 CT32 texture, each a solid colour; levels follow
// each other from block 0x800 on.
const u32 kLevelColour[7] = {0x80000080, 0x80008000, 0x80800000, 0x80008080, 0x80800080, 0x80808000, 0x80404040};

void UploadMipChain() {
  u32 base = 0x800;
  u64 mip1 = 0, mip2 = 0;
  for (u32 level = 0; level <= 6; ++level) {
    const u32 size = 64 >> level;
    std::vector<u32> pixels(size * size, kLevelColour[level]);
    Upload32(base, 1, size, size, pixels);
    if (level >= 1 && level <= 3) mip1 |= (u64{base} | u64{1} << 14) << (20 * (level - 1));
    if (level >= 4) mip2 |= (u64{base} | u64{1} << 14) << (20 * (level - 4));
    if (level == 0) {
      Tex0 t;
      t.tbp = base;
      t.tw = 6;
      t.th = 6;
      Put(kRegTex0_1, t.Value());
    }
    base += 64;
  }
  Put(kRegMiptbp1_1, mip1);
  Put(kRegMiptbp2_1, mip2);
}

int LevelOf(u32 colour) {
  for (int i = 0; i < 7; ++i)
    if (colour == kLevelColour[i]) return i;
  return -1;
}

TEST(GsTexture, MipmappedPlaneAtAGrazingAngleChoosesLevelsByQ) {
  // A ground plane seen at a grazing angle: Q falls from 1 at the bottom row to 1/64
  // at the top, so LOD = log2(1/Q) climbs through every level. Nearest-mip filtering
  // (MMIN 2) with K = 0 picks round(LOD), clamped to MXL.
  for (u32 mxl : {6u, 4u}) {
    Begin();
    UploadMipChain();
    Put(kRegTex1_1, Tex1(0, mxl, 0, 2, 0, 0));
    Put(kRegPrim, Prim(4, false, true, false, false, false));
    const float qTop = 1.0f / 64, qBottom = 1.0f;
    auto vertex = [](u32 x, u32 y, float q) {
      Put(kRegSt, St(0.5f * q, 0.5f * q));
      Put(kRegRgbaq, Rgbaq(0x80, 0x80, 0x80, 0x80, q));
      Put(kRegXyz2, Xyz(x * 16, y * 16));
    };
    vertex(0, 0, qTop);
    vertex(0, 64, qBottom);
    vertex(8, 0, qTop);
    vertex(8, 64, qBottom);
    for (u32 y = 0; y < 64; ++y) {
      const double q = qTop + (qBottom - qTop) * y / 64.0;
      const double lod = std::log2(1.0 / q);
      const int got = LevelOf(Pixel(4, y));
      if (std::abs(lod - std::floor(lod) - 0.5) < 0.1) continue;  // too close to a rounding boundary
      const int want = std::min<int>(static_cast<int>(mxl), static_cast<int>(std::lround(lod)));
      EXPECT_EQ(got, want) << "row " << y << " lod " << lod << " mxl " << mxl;
    }
  }
}

TEST(GsTexture, LodFormulaUsesKAndL) {
  // LOD = log2(1/Q) * 2^L + K; LCM 1 uses K alone. At Q = 1/4 with L = 1 and K = -1
  // the level is 2 * 2 - 1 = 3; with LCM 1 and K = 2.5 it is round(2.5) = 3 as well,
  // K = 1.25 gives 1.
  struct Case {
    u32 lcm, l;
    int k16;
    int want;
  };
  const Case cases[] = {{0, 0, 0, 2}, {0, 1, -16, 3}, {1, 0, 40, 3}, {1, 0, 20, 1}, {0, 0, -48, 0}};
  for (const Case& c : cases) {
    Begin();
    UploadMipChain();
    Put(kRegTex1_1, Tex1(c.lcm, 6, 0, 2, c.l, c.k16));
    Put(kRegPrim, Prim(6, false, true, false, false, false));
    Put(kRegRgbaq, Rgbaq(0x80, 0x80, 0x80, 0x80, 0.25f));
    Put(kRegSt, St(0.0f, 0.0f));
    Put(kRegXyz2, Xyz(0, 0));
    Put(kRegSt, St(0.25f, 0.25f));
    Put(kRegXyz2, Xyz(64, 64));
    EXPECT_EQ(LevelOf(Pixel(1, 1)), c.want) << "lcm " << c.lcm << " l " << c.l << " k " << c.k16;
  }
  // Trilinear (MMIN 5) at LOD 1.5 mixes levels 1 and 2 equally.
  Begin();
  UploadMipChain();
  Put(kRegTex1_1, Tex1(1, 6, 0, 5, 0, 24));
  EXPECT_EQ(SampleAt(8 + 16 * 10, 8 + 16 * 10), Mix(kLevelColour[1], kLevelColour[2]));
}

TEST(GsTexture, RenderToTextureAndFrameBuffersAsTextures) {
  // Draw into a 128 x 32 off-screen CT32 target at page 192 (block 6144), then sample
  // it as a PSMCT32 texture onto the 24-bit frame buffer, whose top bytes hold an 8-bit
  // texture that must survive the drawing.
  Begin(2, kPsmCt24, 128, kPsmZ24);
  for (u32 y = 0; y < 64; ++y)
    for (u32 x = 0; x < 64; ++x) WritePixel(kPsmT8h, 0, 1, x, y, (x + y) & 0xff);
  Put(kRegFrame1, Frame(192, 2, kPsmCt32));
  Put(kRegPrim, Prim(6, false, false, false, false, false));
  Put(kRegRgbaq, Rgbaq(255, 0, 0, 0x80));
  Sprite(0, 0, 64, 32);
  Put(kRegRgbaq, Rgbaq(0, 255, 0, 0x80));
  Sprite(64, 0, 128, 32);

  Put(kRegFrame1, Frame(0, 2, kPsmCt24));
  Put(kRegTest1, TestBits(false, 0, 0, 0, true, 1));
  Tex0 t;
  t.tbp = 6144;
  t.tbw = 2;
  t.tw = 7;
  t.th = 5;
  t.tfx = 0;
  Put(kRegTex0_1, t.Value());
  Put(kRegTex1_1, Tex1(1, 0, 0, 0, 0, 0));
  Put(kRegPrim, Prim(6, false, true, false, false, true));
  Put(kRegRgbaq, Rgbaq(0x80, 0x80, 0x80, 0x80));
  Put(kRegUv, Uv(0, 0));
  Put(kRegXyz2, Xyz(0, 0, 0x123456));
  Put(kRegUv, Uv(128 * 16, 32 * 16));
  Put(kRegXyz2, Xyz(128 * 16, 32 * 16, 0x123456));
  EXPECT_EQ(Pixel(10, 10, 2, kPsmCt24), 0x0000ffu);
  EXPECT_EQ(Pixel(100, 10, 2, kPsmCt24), 0x00ff00u);
  EXPECT_EQ(ReadPixel(kPsmZ24, 128 * 32, 2, 10, 10), 0x123456u);
  for (u32 y = 0; y < 64; ++y)
    for (u32 x = 0; x < 64; ++x) ASSERT_EQ(ReadPixel(kPsmT8h, 0, 1, x, y), (x + y) & 0xffu) << x << "," << y;

  // The frame buffer sampled back as a 32-bit texture (the monitor screens).
  Put(kRegFrame1, Frame(192, 2, kPsmCt32));
  t.tbp = 0;
  t.tw = 7;
  Put(kRegTex0_1, t.Value());
  Put(kRegUv, Uv(100 * 16, 10 * 16));
  Put(kRegXyz2, Xyz(0, 0));
  Put(kRegUv, Uv(101 * 16, 11 * 16));
  Put(kRegXyz2, Xyz(16, 16));
  EXPECT_EQ(ReadPixel(kPsmCt32, 6144, 2, 0, 0) & 0xffffff, 0x00ff00u);
}

}  // namespace
