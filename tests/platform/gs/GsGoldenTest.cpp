// Golden frames: small register sequences drawn and read back through the display
// circuits, compared exactly with pictures under golden/. Run with
// VANTRA_UPDATE_GOLDEN=1 to write the pictures afresh (then look at them).
#include "platform/image/Png.h"
#include "tests/platform/gs/GsTestUtil.h"

#include <cstdlib>
#include <string>
#include "tests/support/GoldenImage.h"

namespace {

using namespace gst;

void ExpectGolden(const std::string& name, const Picture& picture) {
  testsupport::ExpectGolden(picture, std::string(VANTRA_GS_GOLDEN_DIR) + "/" + name + ".png");
}

// Shows a 128 x 64 PSMCT32 buffer at page 0 on circuit 1 (4 clocks per pixel).
void Display(u32 fbw = 2, u32 psm = kPsmCt32, u32 width = 128, u32 height = 64) {
  WritePrivileged(kPmode, 1 | 1 << 5 | 0xff << 8);  // circuit 1, fixed alpha 1.0
  WritePrivileged(kDispfb1, 0 | u64{fbw} << 9 | u64{psm} << 15);
  WritePrivileged(kDisplay1, u64{3} << 23 | u64{width * 4 - 1} << 32 | u64{height - 1} << 44);
}

void Vertex(u32 colour, float x, float y, u32 z = 0) {
  Put(kRegRgbaq, Rgbaq(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff, colour >> 24));
  Put(kRegXyz2, Xyz(static_cast<u32>(x * 16), static_cast<u32>(y * 16), z));
}

TEST(GsGolden, ShadedPrimitivesWithDepth) {
  Begin(2);
  Put(kRegTest1, TestBits(false, 0, 0, 0, true, 2));  // GEQUAL
  // A Gouraud strip across the back.
  Put(kRegPrim, Prim(4, true, false, false, false, false));
  Vertex(0x800000ff, 2, 4, 10);
  Vertex(0x8000ff00, 2.5f, 60, 10);
  Vertex(0x80ff0000, 60, 2, 10);
  Vertex(0x80ffffff, 64.75f, 58.25f, 10);
  Vertex(0x8000ffff, 120.5f, 8, 10);
  // A fan in front of it that the depth test lets through only where it is nearer.
  Put(kRegPrim, Prim(5, true, false, false, false, false));
  Vertex(0x80ffff00, 60, 32, 20);
  Vertex(0x80ff00ff, 90, 10, 5);
  Vertex(0x8000ffff, 110.3f, 40.7f, 20);
  Vertex(0x80ffffff, 70, 62, 30);
  Vertex(0x80000000, 40, 45, 5);
  // A blended flat sprite over everything and a line strip and points on top.
  Put(kRegTest1, TestBits(false, 0, 0, 0, true, 1));
  Put(kRegAlpha1, Alpha(0, 1, 0, 1));
  Put(kRegPrim, Prim(6, false, false, false, true, false));
  Vertex(0x40202020, 10, 10);
  Vertex(0x40202020, 40.5f, 30.5f);
  Put(kRegPrim, Prim(2, true, false, false, false, false));
  Vertex(0x80ffffff, 5, 62);
  Vertex(0x800000ff, 30, 50);
  Vertex(0x8000ff00, 35, 20);
  Vertex(0x80ff0000, 126, 63);
  Put(kRegPrim, Prim(0, false, false, false, false, false));
  for (int i = 0; i < 8; ++i) Vertex(0x8000ffff, 100 + 3 * i + 0.4f * i, 50 + 0.3f * i);
  Display();
  ExpectGolden("shaded", ReadPicture(true, 0));
}

TEST(GsGolden, TexturedBlendedFoggedAndRenderedToTexture) {
  Begin(2);
  // A 32 x 32 PSMT8 texture with a 256-entry CSM1 palette at block 3000: rings of
  // indices over a colour ramp.
  for (u32 y = 0; y < 32; ++y)
    for (u32 x = 0; x < 32; ++x) WritePixel(kPsmT8, 2048, 1, x, y, ((x - 16) * (x - 16) + (y - 16) * (y - 16)) & 0xff);
  for (u32 i = 0; i < 256; ++i) {
    const u32 c = 0x80000000u | (i * 3 & 0xff) | (255 - i) << 8 | (i * 7 & 0xff) << 16;
    WritePixel(kPsmCt32, 3000, 1, (i & 7) | ((i & 0x10) >> 1), ((i >> 5) << 1) | ((i >> 3) & 1), c);
  }
  Tex0 t;
  t.tbp = 2048;
  t.tbw = 1;
  t.psm = kPsmT8;
  t.tw = 5;
  t.th = 5;
  t.tfx = 0;
  t.cbp = 3000;
  t.cld = 1;
  Put(kRegTex0_1, t.Value());
  Put(kRegTex1_1, Tex1(0, 0, 1, 1, 0, 0));
  Put(kRegClamp1, Clamp(0, 0));
  // A perspective quad (STQ) as a strip, bilinear, modulated by a Gouraud colour.
  Put(kRegPrim, Prim(4, true, true, false, false, false));
  auto stq = [](float sc, float tc, float q, u32 colour, float x, float y) {
    Put(kRegSt, St(sc * q, tc * q));
    Put(kRegRgbaq, Rgbaq(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff, 0x80, q));
    Put(kRegXyz2, Xyz(static_cast<u32>(x * 16), static_cast<u32>(y * 16)));
  };
  stq(0, 0, 0.25f, 0x808080, 20, 2);
  stq(0, 2, 1.0f, 0x8080ff, 0, 62);
  stq(2, 0, 0.25f, 0xff8080, 50, 2);
  stq(2, 2, 1.0f, 0x80ff80, 70, 62);
  // Render to texture: a small picture in an off-screen target at page 192, then
  // sampled as a PSMCT32 texture through a blended, fogged sprite.
  Put(kRegFrame1, Frame(192, 2, kPsmCt32));
  Put(kRegPrim, Prim(3, true, false, false, false, false));
  Vertex(0x80ff0000, 0, 0);
  Vertex(0x8000ff00, 128, 0);
  Vertex(0x800000ff, 0, 32);
  Vertex(0x80ffffff, 128, 32);
  Vertex(0x800000ff, 0, 32);
  Vertex(0x8000ff00, 128, 0);
  Put(kRegFrame1, Frame(0, 2, kPsmCt32));
  Tex0 target;
  target.tbp = 6144;
  target.tbw = 2;
  target.tw = 7;
  target.th = 5;
  target.tfx = 0;
  Put(kRegTex0_1, target.Value());
  Put(kRegAlpha1, Alpha(0, 1, 2, 1, 0x60));
  Put(kRegFogcol, 0x203040);
  Put(kRegPrim, Prim(6, false, true, true, true, true));
  Put(kRegRgbaq, Rgbaq(0x80, 0x80, 0x80, 0x80));
  Put(kRegUv, Uv(8, 0));
  Put(kRegXyzf2, Xyz(60 * 16, 20 * 16) | u64{0xc0} << 56);
  Put(kRegUv, Uv(128 * 16 + 8, 32 * 16));
  Put(kRegXyzf2, Xyz(124 * 16, 60 * 16) | u64{0xc0} << 56);
  Display();
  ExpectGolden("textured", ReadPicture(true, 0));
}

TEST(GsGolden, TrilinearPlaneAtAGrazingAngle) {
  Begin(2);
  // A 64 x 64 PSMT8 checkerboard with five levels, each level a different palette
  // half so that the level changes show; the plane recedes to the top.
  const u32 base[6] = {1024, 1024 + 16, 1024 + 20, 1024 + 21, 1024 + 22, 1024 + 23};
  for (u32 level = 0; level < 6; ++level) {
    const u32 size = 64 >> level;
    for (u32 y = 0; y < size; ++y)
      for (u32 x = 0; x < size; ++x) WritePixel(kPsmT8, base[level], 1, x, y, (((x >> 2) ^ (y >> 2)) & 1) + 2 * level);
  }
  const u32 levelColour[6] = {0xff2020, 0x20ff20, 0x2020ff, 0xffff20, 0x20ffff, 0xff20ff};
  for (u32 i = 0; i < 12; ++i) {
    const u32 c = (i & 1) ? levelColour[i / 2] : (levelColour[i / 2] >> 1 & 0x7f7f7f);
    WritePixel(kPsmCt32, 3000, 1, (i & 7) | ((i & 0x10) >> 1), ((i >> 5) << 1) | ((i >> 3) & 1), 0x80000000u | c);
  }
  Tex0 t;
  t.tbp = base[0];
  t.tbw = 1;
  t.psm = kPsmT8;
  t.tw = 6;
  t.th = 6;
  t.tfx = 0;
  t.cbp = 3000;
  t.cld = 1;
  Put(kRegTex0_1, t.Value());
  Put(kRegMiptbp1_1, base[1] | u64{1} << 14 | u64{base[2]} << 20 | u64{1} << 34 | u64{base[3]} << 40 | u64{1} << 54);
  Put(kRegMiptbp2_1, base[4] | u64{1} << 14 | u64{base[5]} << 20 | u64{1} << 34);
  Put(kRegTex1_1, Tex1(0, 5, 1, 5, 0, -8));
  Put(kRegPrim, Prim(4, false, true, false, false, false));
  auto stq = [](float sc, float tc, float q, float x, float y) {
    Put(kRegSt, St(sc * q, tc * q));
    Put(kRegRgbaq, Rgbaq(0x80, 0x80, 0x80, 0x80, q));
    Put(kRegXyz2, Xyz(static_cast<u32>((x + 1024) * 16), static_cast<u32>((y + 1024) * 16)));
  };
  Put(kRegXyoffset1, u64{1024 * 16} | u64{1024 * 16} << 32);  // the plane starts left of the screen
  stq(-4, 16, 1.0f / 48, 40, 0);
  stq(-1, 0, 1.0f, -60, 64);
  stq(5, 16, 1.0f / 48, 88, 0);
  stq(2, 0, 1.0f, 188, 64);
  Display();
  ExpectGolden("mipmapped_plane", ReadPicture(true, 0));
}

TEST(GsDisplay, FieldPicturesAndTheMergeOverTheBackground) {
  Begin(2, kPsmCt24);
  Put(kRegPrim, Prim(6, false, false, false, false, false));
  for (u32 y = 0; y < 8; ++y) {
    Put(kRegRgbaq, Rgbaq(y * 30, 0, 0, 0));
    Sprite(0, y, 4, y + 1);
  }
  Display(2, kPsmCt24, 4, 8);
  const Picture frame = ReadPicture(true, 0);
  ASSERT_EQ(frame.width, 4);
  ASSERT_EQ(frame.height, 8);
  EXPECT_EQ(frame.rgba[3 * 4], 0xff00005au);  // 24-bit buffer shown opaque
  const Picture odd = ReadPicture(false, 1);
  ASSERT_EQ(odd.height, 4);
  for (int j = 0; j < 4; ++j) EXPECT_EQ(odd.rgba[j * 4], frame.rgba[(2 * j + 1) * 4]);
  // Circuit 1 at half strength over the background colour.
  WritePrivileged(kBgcolor, 0x0000ff);
  WritePrivileged(kPmode, 1 | 1 << 5 | 1 << 7 | 0x80 << 8);
  EXPECT_EQ(ReadPicture(true, 0).rgba[7 * 4], 0xff0000e8u);  // red (210 * 128 + 255 * 127) / 255
  WritePrivileged(kPmode, 0);
  EXPECT_EQ(ReadPicture(true, 0).rgba[0], 0xff000000u);
}

}  // namespace
