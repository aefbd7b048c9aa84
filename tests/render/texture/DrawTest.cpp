// Immediate drawing (rectangles, sprites, 3-D lines) and simple meshes and light
// lists: the packets they put on the render queue.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "TextureTestMachine.h"
#include "render/draw/gfx_Draw.h"
#include "render/queue/gfx_HwCodes.h"
#include "render/mesh/gfx_LightFile.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/mesh/gfx_SimpleMesh.h"
#include "render/texture/gfx_TextureCache.h"
#include "tools/mesh/MeshWriter.h"

namespace {

// The data of every A+D write to reg in the packet the last queue quadword CALLs.
std::vector<u64> Writes(u32 reg) {
  // The last quadword written to the queue is the call, and its second word holds the packet's
  // address.
  const u32* call = reinterpret_cast<const u32*>(gfx_RenderQueue::GetCursor() - 16);
  const auto* packet = reinterpret_cast<const u8*>(static_cast<std::uintptr_t>(call[1]));
  u32 tag;
  // The low 16 bits of the packet's first word count the quadwords after it. Each of those is a
  // 64-bit data value followed by a 64-bit register number.
  std::memcpy(&tag, packet, 4);
  std::vector<u64> out;
  for (u32 q = 1; q <= (tag & 0xffff); ++q) {
    u64 data, r;
    std::memcpy(&data, packet + 16 * q, 8);
    std::memcpy(&r, packet + 16 * q + 8, 8);
    if (r == reg) out.push_back(data);
  }
  return out;
}

TEST(ImmediateDrawing, RectanglesSpritesAndLines) {
  iso::Tree disc;
  wad::PackWriter pack;  // not mounted: the line texture is on the disc
  texture::AddDemoTextures(disc, pack);
  const host::RunResult r = RunTextureMachine(disc, [] {
    gfx_Draw* draw = gfx_Draw::Get();
    draw->FillRect(0xFF0000FF, 10.7f, 20.2f, 30.5f, 40.0f);
    EXPECT_EQ(Writes(gfx::kGsRgbaq), std::vector<u64>{0x7FFF0000});  // blue, alpha halved
    EXPECT_EQ(Writes(gfx::kGsXyz2), (std::vector<u64>{gfx::ScreenXyz(10, 20), gfx::ScreenXyz(41, 60)}));
    EXPECT_EQ(Writes(gfx::kGsTest_1).front(), 0x30000u);  // depth test ALWAYS first ...
    EXPECT_EQ(Writes(gfx::kGsTest_1).back(), 0x70000u);   // ... GREATER again after
    // Unlike FillRect, the raw-alpha form passes alpha 0xFF through unhalved.
    draw->FillRectRawAlpha(0xFF0000FF, 0, 0, 1, 1);
    EXPECT_EQ(Writes(gfx::kGsRgbaq), std::vector<u64>{0xFFFF0000});

    // Texel for pixel: 16 x 16 either way round, mirrored texels the second time.
    for (const auto& [u0, u1] : {std::pair{0, 15}, std::pair{15, 0}}) {
      // Each blit covers 16 texels, so a blit at (100, 50) ends at (116, 66).
      draw->Blit(u0, u0, u1, u1, 100, 50);
      const std::vector<u64> xy = Writes(gfx::kGsXyz2), uv = Writes(gfx::kGsUv);
      ASSERT_EQ(xy.size(), 2u);
      EXPECT_EQ(xy[1], gfx::ScreenXyz(116, 66));
      // UV is in sixteenths of a texel, so u0 * 16 + 8 is the centre of the first texel. For
      // example, 15 gives 248.
      EXPECT_EQ(uv[0] & 0x3fff, static_cast<u64>(u0 * 16 + 8));
      EXPECT_EQ(Writes(gfx::kGsRgbaq), std::vector<u64>{0xFFFFFFFF});
    }
    draw->Sprite(0, 0, 8, 8, 0, 0, 8, 8);
    // Every channel is halved here, not just alpha.
    EXPECT_EQ(Writes(gfx::kGsRgbaq), std::vector<u64>{0x7F404040});  // 0xFF808080 halved

    const float a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
    draw->Line3D(a, b, 0x80FF0000);
    ASSERT_NE(draw->GetLineTexture(), nullptr);
    draw->Line3D(b, a, 0x80FF0000);
    // The two lines share one line texture: the cache holds one record with one reference.
    ASSERT_EQ(gfx_TextureCache::Get()->Count(), 1);
    EXPECT_EQ(gfx_TextureCache::Get()->RecordAt(0).refCount, 1);  // loaded once
    EXPECT_EQ(gfx_RenderQueue::GetCurrentKind(), 0);
    EXPECT_EQ(draw->Point3D(a, 0xffffffff, 2.0f), 0);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

// The three vertices differ only in x (0, 1, 2); z sets every vertex of the triangle.
mesh::Triangle Tri(float z) {
  mesh::Triangle t;
  for (int i = 0; i < 3; ++i) t.v[static_cast<std::size_t>(i)] = {float(i), 1, z, 255, 128, 0, 255, 0.5f, 0.5f, 0, 1, 0};
  return t;
}

// The first mesh has five triangles, or 15 vertices, split into a batch of 12 and a batch of 3,
// which is four triangles per batch. The bad file's mesh asks for texture 1 while listing only one
// name.
TEST(SimpleMesh, BatchesOfFourTrianglesAndTheLightList) {
  iso::Tree disc;
  texture::AddDump(disc, "props\\tex\\metal", PatternTexture(32, 32, 1));
  mesh::Mesh five{0, {Tri(1), Tri(2), Tri(3), Tri(4), Tri(5)}}, one{0, {Tri(6)}};
  disc.AddFile("props\\gantry.msh", mesh::MeshFileBytes({"metal.tga", "metal.tga"}, {five, one}));
  std::vector<std::uint8_t> badIndex = mesh::MeshFileBytes({"metal.tga"}, {mesh::Mesh{1, {Tri(1)}}});
  disc.AddFile("props\\bad.msh", badIndex);
  disc.AddFile("props\\lamps.lts", mesh::LightFileBytes({{"lamp_red_one", 1, 2, 3, {}}, {"b", 4, 5, 6, {}}}));
  std::vector<std::uint8_t> longName = mesh::LightFileBytes({{std::string(250, 'n'), 0, 0, 0, {}}});
  disc.AddFile("props\\long.lts", longName);
  const host::RunResult r = RunTextureMachine(disc, [] {
    gfx_SimpleMesh m("props\\gantry.msh", "props\\tex");
    ASSERT_EQ(m.Count(), 2);
    ASSERT_NE(m.GetTexture(0).texture, nullptr);
    // Both meshes name the same image, so they share one texture.
    EXPECT_EQ(m.GetTexture(0).texture, m.GetTexture(1).texture);
    // Mesh 0: batches of 12 and 3 vertices, each a triangle-batch GIF tag.
    const auto* p = static_cast<const u32*>(m.GetMesh(0).packet);
    std::vector<u32> counts;
    // The walk covers the tag's quadword count times four words, plus the four words of the tag
    // itself. Each GIF-tag unpack word is followed by the tag, whose low 15 bits are the vertex
    // count.
    for (u32 i = 0; i < (p[0] & 0xffff) * 4 + 4; ++i)
      if (p[i] == 0x6c018000) counts.push_back(p[i + 1] & 0x7fff);
    EXPECT_EQ(counts, (std::vector<u32>{12, 3}));
    // Drawing selects the same texture twice; the queue skips the second select.
    u8* before = gfx_RenderQueue::GetCursor();
    m.Draw(Matrix44::kIdentity, Matrix44::kIdentity, Matrix44::kIdentity);
    EXPECT_GT(gfx_RenderQueue::GetCursor(), before);
    // After drawing, the queue's current kind is 1, where the immediate drawing above left it at
    // 0.
    EXPECT_EQ(gfx_RenderQueue::GetCurrentKind(), 1);

    // A texture index past the name list, or a missing file, leaves the mesh empty instead of
    // failing.
    EXPECT_EQ(gfx_SimpleMesh("props\\bad.msh", "props\\tex").Count(), 0);
    EXPECT_EQ(gfx_SimpleMesh("props\\missing.msh", nullptr).Count(), 0);

    gfx_LightFile lights("props\\lamps.lts");
    ASSERT_EQ(lights.Count(), 2);
    EXPECT_STREQ(lights.Get(0).name, "lamp_red_one");
    float x;
    std::memcpy(&x, &lights.Find("b")->words[0], 4);
    EXPECT_EQ(x, 4.0f);
    // A 250-character light name is refused, and the whole file then loads no lights.
    EXPECT_EQ(gfx_LightFile("props\\long.lts").Count(), 0);
    EXPECT_EQ(gfx_LightFile("props\\none.lts").Count(), 0);
  });
  ASSERT_EQ(r.status, 0) << r.text;
}

}  // namespace
