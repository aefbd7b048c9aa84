/*
 * Builds the scene's packets once, in the constructor, and replays them on each Draw. There are
 * four: a texture upload, a register block selecting the texture, and two detached vertex-batch
 * packets, one for the ground and one for the boxes. Batches wraps the shared packet builder so
 * that triangles go out in batches of eight, padding a short last batch, and Box turns one box
 * into five shaded quads. The destructor hands the three built packets to Scene_FreeAfterFrame,
 * while the upload is freed with Mem_Free at once and the texture record is deleted.
 */
#include "tests/render/camera/TestScene.h"

#include <cstring>

#include "core/maths/Matrix44.h"
#include "core/memory/mem_Heap.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/texture/gfx_TextureRecord.h"
#include "render/scene/scn_DeferredRelease.h"
#include "render/scene/scn_Scene.h"
#include "tests/render/RenderTestUtil.h"

namespace {

// Where render_test::GreyTextureUpload puts the texture and its palette.
constexpr int kTextureBlock = 8004;
constexpr int kPaletteBlock = 8000;
// Each batch is opened for 24 vertices, three per triangle: Triangle opens one on the first of
// eight triangles and closes it on the eighth.
constexpr int kTrianglesPerBatch = 8;


struct Colour {
  s32 r, g, b;
};

// Triangles collected into batches of a packet; positions in world units, written in
// the model data's convention (negated). A last part batch is filled with copies of
// its last triangle (drawn again at the same depth, they change nothing).
class Batches {
 public:
  // The packet and its tag are begun here and only closed in Finish, so each Batches makes one
  // packet; the builder is shared, so TestScene finishes the ground before it starts the boxes.
  explicit Batches(gfx_PacketBuilder* b) : m_B(b) {
    m_B->Begin(0, 0);
    m_B->BeginTag();
  }
  void Triangle(const float (&p)[3][3], Colour c) {
    if (m_Open == 0) m_B->BeginBatch2(3 * kTrianglesPerBatch, 0);
    for (const auto& v : p) m_B->AddVertex2({{0, 0, 0, 0}, c.r, c.g, c.b, 128, -v[0], -v[1], -v[2]});
    // The last triangle and its colour are kept so that Finish can repeat them to fill a part
    // batch.
    std::memcpy(m_Last, p, sizeof m_Last);
    m_LastColour = c;
    if (++m_Open == kTrianglesPerBatch) {
      m_B->EndBatch2();
      m_Open = 0;
    }
  }
  // The quad is split along the diagonal p0-p2 into (p0, p1, p2) and (p0, p2, p3), both keeping
  // the quad's corner order.
  void Quad(const float (&p)[4][3], Colour c) {
    Triangle({{p[0][0], p[0][1], p[0][2]}, {p[1][0], p[1][1], p[1][2]}, {p[2][0], p[2][1], p[2][2]}}, c);
    Triangle({{p[0][0], p[0][1], p[0][2]}, {p[2][0], p[2][1], p[2][2]}, {p[3][0], p[3][1], p[3][2]}}, c);
  }
  void* Finish() {
    // The ground's 144 quads give 288 triangles, which is 36 full batches, and the boxes give 4 x
    // 5 x 2 = 40 triangles, which is 5 full batches, so neither is padded here. Triangle copies
    // its input into m_Last, so the last triangle is copied out first rather than passed as m_Last
    // itself.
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

// The box is centred on (x, z), w wide in x and d deep in z, and runs from y = 0 up to h. The top
// keeps the full colour, and the sides are scaled with integer division that rounds down; for
// example, red 220 at 80 percent gives 176.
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

// The record describes a 16 x 16 texture with a single level at the blocks the grey upload fills;
// log2 of 16 is 4.
TestScene::TestScene() : scn_Renderable(LAYER_LANDSCAPE) {
  m_pTextureUpload = render_test::GreyTextureUpload();
  m_pTexture = new gfx_TextureRecord{};
  m_pTexture->width = m_pTexture->height = 16;
  m_pTexture->log2Width = m_pTexture->log2Height = 4;
  m_pTexture->levelCount = 1;
  m_pTexture->vramAddress = kTextureBlock;
  m_pTexture->paletteAddress = kPaletteBlock;

  // The selection packet is built and detached before any Batches begins, because all three
  // packets come from this one builder.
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
      // Tiles span -24 to +24 in x and z in steps of 4. The parity of i + k alternates the two
      // greens: tile (0, 0) is dark and tile (0, 1) is light.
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

// The upload and the texture selection are queued before the batches, so the ground and boxes draw
// under the grey texture; the identity transform leaves the world positions as written.
void TestScene::Draw() {
  gfx_RenderQueue::Call(m_pTextureUpload);
  gfx_RenderQueue::Call(m_pTextureSelect);
  gfx_RenderQueue::SetTransform(Matrix44::kIdentity, 0, 1);
  gfx_RenderQueue::CallProgramPacket(m_pGround, 1);
  gfx_RenderQueue::CallProgramPacket(m_pBoxes, 1);
}
