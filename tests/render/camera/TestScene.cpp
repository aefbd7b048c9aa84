#include "tests/render/camera/TestScene.h"

#include <cstring>

#include "core/Matrix44.h"
#include "core/mem_Heap.h"
#include "render/gfx_PacketBuilder.h"
#include "render/gfx_RenderQueue.h"
#include "render/gfx_TextureRecord.h"
#include "render/scn_DeferredRelease.h"
#include "render/scn_Scene.h"

namespace {

constexpr int kTextureBlock = 8004;
constexpr int kPaletteBlock = 8000;
constexpr int kTrianglesPerBatch = 8;

// A PATH2 packet (RET) uploading a 16 x 16 PSMT8 texture of index 0 and a palette whose
// every entry is mid grey (0x80: the vertex colour unchanged when modulating).
void* TextureUpload() {
  auto* q = static_cast<u64*>(Mem_AllocAligned(93 * 16, 16));
  std::memset(q, 0, 93 * 16);
  int i = 0;
  auto quad = [&q, &i](u64 lo, u64 hi) {
    q[2 * i] = lo;
    q[2 * i + 1] = hi;
    ++i;
  };
  quad(92 | u64{6} << 28, u64{0x50000000 | 92} << 32);  // RET 92; NOP, DIRECT 92
  auto transfer = [&quad](u64 dbp, u64 psm, u64 qwords, bool last) {
    quad(4 | u64{1} << 60, 0xe);                       // A+D, 4 writes
    quad(dbp << 32 | u64{1} << 48 | psm << 56, 0x50);  // BITBLTBUF
    quad(0, 0x51);                                     // TRXPOS
    quad(16 | u64{16} << 32, 0x52);                    // TRXREG 16 x 16
    quad(0, 0x53);                                     // TRXDIR: host to local
    quad(qwords | u64{last} << 15 | u64{2} << 58, 0);  // IMAGE
  };
  transfer(kTextureBlock, 0x13, 16, false);
  i += 16;  // the indices: all 0
  transfer(kPaletteBlock, 0x00, 64, true);
  for (int k = 0; k < 64; ++k) quad(0x8080808080808080ull, 0x8080808080808080ull);
  return q;
}

struct Colour {
  s32 r, g, b;
};

// Triangles collected into batches of a packet; positions in world units, written in
// the model data's convention (negated). A last part batch is filled with copies of
// its last triangle (drawn again at the same depth, they change nothing).
class Batches {
 public:
  explicit Batches(gfx_PacketBuilder* b) : m_B(b) {
    m_B->Begin(0, 0);
    m_B->BeginTag();
  }
  void Triangle(const float (&p)[3][3], Colour c) {
    if (m_Open == 0) m_B->BeginBatch2(3 * kTrianglesPerBatch, 0);
    for (const auto& v : p) m_B->AddVertex2({{0, 0, 0, 0}, c.r, c.g, c.b, 128, -v[0], -v[1], -v[2]});
    std::memcpy(m_Last, p, sizeof m_Last);
    m_LastColour = c;
    if (++m_Open == kTrianglesPerBatch) {
      m_B->EndBatch2();
      m_Open = 0;
    }
  }
  void Quad(const float (&p)[4][3], Colour c) {
    Triangle({{p[0][0], p[0][1], p[0][2]}, {p[1][0], p[1][1], p[1][2]}, {p[2][0], p[2][1], p[2][2]}}, c);
    Triangle({{p[0][0], p[0][1], p[0][2]}, {p[2][0], p[2][1], p[2][2]}, {p[3][0], p[3][1], p[3][2]}}, c);
  }
  void* Finish() {
    while (m_Open != 0) {
      float copy[3][3];
      std::memcpy(copy, m_Last, sizeof copy);
      Triangle(copy, m_LastColour);
    }
    m_B->EndTag();
    m_B->End();
    return m_B->Detach();
  }

 private:
  gfx_PacketBuilder* m_B;
  int m_Open = 0;
  float m_Last[3][3] = {};
  Colour m_LastColour{};
};

void Box(Batches& out, float x, float z, float w, float h, float d, Colour c) {
  const float x0 = x - w / 2, x1 = x + w / 2, z0 = z - d / 2, z1 = z + d / 2;
  auto shade = [&c](int percent) { return Colour{c.r * percent / 100, c.g * percent / 100, c.b * percent / 100}; };
  out.Quad({{x0, h, z0}, {x1, h, z0}, {x1, h, z1}, {x0, h, z1}}, c);                    // top
  out.Quad({{x0, 0, z0}, {x1, 0, z0}, {x1, h, z0}, {x0, h, z0}}, shade(80));            // -z
  out.Quad({{x0, 0, z1}, {x1, 0, z1}, {x1, h, z1}, {x0, h, z1}}, shade(60));            // +z
  out.Quad({{x0, 0, z0}, {x0, 0, z1}, {x0, h, z1}, {x0, h, z0}}, shade(70));            // -x
  out.Quad({{x1, 0, z0}, {x1, 0, z1}, {x1, h, z1}, {x1, h, z0}}, shade(50));            // +x
}

}  // namespace

TestScene::TestScene() : scn_Renderable(LAYER_LANDSCAPE) {
  m_pTextureUpload = TextureUpload();
  m_pTexture = new gfx_TextureRecord{};
  m_pTexture->width = m_pTexture->height = 16;
  m_pTexture->log2Width = m_pTexture->log2Height = 4;
  m_pTexture->levelCount = 1;
  m_pTexture->vramAddress = kTextureBlock;
  m_pTexture->paletteAddress = kPaletteBlock;

  gfx_PacketBuilder* b = gfx_PacketBuilder::Get();
  b->Begin(0, 0);
  b->BeginTag();
  b->BeginGsRegs(0);
  b->SetTexture(m_pTexture, 0, 0);
  b->EndGsRegs();
  b->EndTag();
  b->End();
  m_pTextureSelect = b->Detach();

  Batches ground(b);
  for (int i = 0; i < 12; ++i) {
    for (int k = 0; k < 12; ++k) {
      const float x0 = -24.0f + 4.0f * static_cast<float>(i), z0 = -24.0f + 4.0f * static_cast<float>(k);
      const Colour c = (i + k) % 2 ? Colour{70, 150, 70} : Colour{40, 100, 40};
      ground.Quad({{x0, 0, z0}, {x0 + 4, 0, z0}, {x0 + 4, 0, z0 + 4}, {x0, 0, z0 + 4}}, c);
    }
  }
  m_pGround = ground.Finish();

  Batches boxes(b);
  Box(boxes, 6.0f, 0.0f, 2.0f, 4.0f, 2.0f, {220, 60, 50});
  Box(boxes, -5.0f, 4.0f, 3.0f, 2.0f, 3.0f, {60, 90, 220});
  Box(boxes, 0.0f, -8.0f, 2.0f, 6.0f, 2.0f, {230, 210, 60});
  Box(boxes, -8.0f, -6.0f, 4.0f, 1.0f, 4.0f, {220, 220, 220});
  m_pBoxes = boxes.Finish();
}

TestScene::~TestScene() {
  Scene_FreeAfterFrame(m_pGround);
  Scene_FreeAfterFrame(m_pBoxes);
  Scene_FreeAfterFrame(m_pTextureSelect);
  Mem_Free(m_pTextureUpload);
  delete m_pTexture;
}

void TestScene::Draw() {
  gfx_RenderQueue::Call(m_pTextureUpload);
  gfx_RenderQueue::Call(m_pTextureSelect);
  gfx_RenderQueue::SetTransform(Matrix44::kIdentity, 0, 1);
  gfx_RenderQueue::CallProgramPacket(m_pGround, 1);
  gfx_RenderQueue::CallProgramPacket(m_pBoxes, 1);
}
