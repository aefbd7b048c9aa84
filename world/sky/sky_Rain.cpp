/*
 * Rain is drawn by writing vertices straight into prebuilt packets. Each sky_RainDrops builds its
 * packet once, keeps two copies and records where each block's colour and position words lie. Each
 * frame sky_Rain::Draw advances the fall offset and measures the camera's motion since the last
 * draw. It then gives both sets their fall start and end in the camera's frame, their seed and
 * that motion, and draws them under a transform one unit ahead of the camera. Each set rewrites
 * its current buffer from its cached places, submits it and flips to the other buffer.
 */
#include "world/sky/sky_Rain.h"

#include <cmath>
#include <cstring>

#include "core/maths/Matrix44.h"
#include "core/maths/crt_Random.h"
#include "render/camera/cam_Camera.h"
#include "render/camera/cam_Manager.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_DeferredRelease.h"
#include "render/scene/scn_Scene.h"
#include "render/texture/gfx_Texture.h"
#include "render/texture/gfx_TextureCache.h"

namespace {

sky_Rain* s_pRain = nullptr;

constexpr const char* kRainTexture = "tracks\\textures\\rain.tga";
constexpr float kTailSpread[3] = {0.00075f, 0.00075f, 0.00175f};
// The director's camera: its streaks never stretch with its motion.
constexpr const char* kDirectorCamera = "vantra_director";

// The fixed-point value keeps only its low 8 bits. For a head at z = 76.25: clamp((76.25 - 1.25) /
// 150) = 0.5, x 38.25 = 19.125, (1 + 19.125) x 16 = 322, stored as 66.
u8 AlphaByte(float alpha) { return static_cast<u8>(static_cast<int>((1.0f + alpha) * 16.0f) & 0xff); }

float Clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

void PutVertex(u8* colour, u8* position, u8 alpha, float x, float y, float z) {
  const u8 c[4] = {128, 128, 128, alpha};
  std::memcpy(colour, c, 4);
  const float p[3] = {x, y, z};
  std::memcpy(position, p, sizeof p);
}

}  // namespace

// ---- Drop sets ---------------------------------------------------------------------------

sky_RainDrops::sky_RainDrops(int dropCount) : m_Count(dropCount) {
  const int blocks = dropCount / kDropsPerBlock;
  // Allocates at least one entry, so a count too small for a whole block still gets a valid array.
  m_pColourOffsets = new int[static_cast<std::size_t>(blocks > 0 ? blocks : 1)];
  m_pPositionOffsets = new int[static_cast<std::size_t>(blocks > 0 ? blocks : 1)];
  m_pPlaces = new float[static_cast<std::size_t>(dropCount > 0 ? dropCount : 1)][3];
  // Head, tail and tail corner of each drop, with their texture coordinates.
  const float uv[3][2] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {0.5f, 0.0f}};
  gfx_PacketBuilder* builder = gfx_PacketBuilder::Get();
  builder->Begin(0, 0);
  builder->BeginTag();
  for (int block = 0; block < blocks; ++block) {
    builder->BeginBatch2(3 * kDropsPerBlock, 1);
    for (int i = 0; i < 3 * kDropsPerBlock; ++i) {
      const float* t = uv[i % 3];
      // Vertices start grey at alpha 0; Draw overwrites alpha and position every frame.
      const int position = builder->AddVertex2(gfx_VertexUvFirst{{t[0], t[1], 0.0f, 0.0f}, 128, 128, 128, 0, 0.0f, 0.0f, 0.0f});
      // Only the first vertex's offsets are kept; Draw finds the rest of the block by stride from
      // them.
      if (i == 0) {
        m_pColourOffsets[block] = builder->GetColourOffset();
        m_pPositionOffsets[block] = position;
      }
    }
    builder->EndBatch2();
  }
  builder->EndTag();
  builder->End();
  // The built packet is copied into two buffers before the builder is reset, so each buffer holds
  // its own copy.
  const gfx_PacketBuilder::Packet built = builder->GetPacketSync();
  for (u8*& buffer : m_pBuffers) {
    buffer = new u8[static_cast<std::size_t>(built.size)];
    std::memcpy(buffer, built.address, static_cast<std::size_t>(built.size));
  }
  builder->Reset();
}

sky_RainDrops::~sky_RainDrops() {
  for (u8*& buffer : m_pBuffers) {
    // Freed after the frame, because a buffer submitted this frame may still be read.
    Scene_FreeAfterFrame(buffer);
    buffer = nullptr;
  }
  delete[] m_pColourOffsets;
  delete[] m_pPositionOffsets;
  delete[] m_pPlaces;
}

u8 sky_RainDrops::HeadAlpha(float z) { return AlphaByte(Clamp01((z - 1.25f) / 150.0f) * 38.25f); }

u8 sky_RainDrops::TailAlpha(float z) { return AlphaByte(Clamp01((z + 1.25f) / 150.0f) * 89.25f); }

const float (*sky_RainDrops::Places())[3] {
  // mend: the places were drawn again into a new heap block at every draw of every set;
  // they depend on the seed alone, so they are drawn once per seed and kept.
  if (!m_PlacesMade || m_PlacesSeed != m_Seed) {
    // Places depend only on the seed, so they are drawn again only when the seed changes.
    sky_Rain::DropPlaces(m_Seed, m_pPlaces, m_Count);
    m_PlacesSeed = m_Seed;
    m_PlacesMade = 1;
  }
  return m_pPlaces;
}

void sky_RainDrops::Draw() {
  const float (*places)[3] = Places();
  u8* buffer = m_pBuffers[m_Buffer];
  for (int d = 0; d < m_Count; ++d) {
    const int block = d / kDropsPerBlock, k = d % kDropsPerBlock;
    // Each drop has 3 vertices: 3 x 4 colour bytes = 12 and 3 x 12 position bytes = 36.
    u8* colour = buffer + m_pColourOffsets[block] + 12 * k;
    u8* position = buffer + m_pPositionOffsets[block] + 36 * k;
    const float* p = places[d];
    float head[3], tail[3], corner[3];
    for (int c = 0; c < 3; ++c) {
      head[c] = p[c] - m_FallStart[c];
      // The camera motion is subtracted from the tail only, so a moving camera lengthens the
      // streak behind the head.
      tail[c] = p[c] - m_FallEnd[c] - m_Motion[c];
      corner[c] = tail[c] + kTailSpread[c];
    }
    const u8 headAlpha = HeadAlpha(head[2]);
    const u8 tailAlpha = TailAlpha(tail[2]);
    PutVertex(colour, position, headAlpha, -head[0], -head[1], -head[2]);
    PutVertex(colour + 4, position + 12, tailAlpha, -tail[0], -tail[1], -tail[2]);
    PutVertex(colour + 8, position + 24, tailAlpha, -corner[0], -corner[1], -corner[2]);
  }
  gfx_RenderQueue::Call(buffer);
  // The next frame writes the buffer that was not just submitted.
  m_Buffer ^= 1;
}

// ---- The rain ----------------------------------------------------------------------------

sky_Rain* sky_Rain::Get() {
  if (!s_pRain) s_pRain = new sky_Rain;
  return s_pRain;
}

void sky_Rain::Destroy() {
  delete s_pRain;
  s_pRain = nullptr;
}

void sky_Rain::ForgetMachine() { s_pRain = nullptr; }

sky_Rain::sky_Rain() : scn_Renderable(LAYER_RAIN) {
  m_pTexture = gfx_TextureCache::Get()->Load(kRainTexture, -1);
  m_pSets[0] = new sky_RainDrops(kDropsPerSet);
  m_pSets[1] = new sky_RainDrops(kDropsPerSet);
  const float d[3] = {0.05f, 0.7f, 0.1f};
  // The length is sqrt(0.0025 + 0.49 + 0.01) = sqrt(0.5025), about 0.709.
  const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  for (int i = 0; i < 3; ++i) m_Direction[i] = d[i] / length;
  m_Direction[3] = 1.0f;
}

sky_Rain::~sky_Rain() {
  if (m_pTexture) gfx_TextureCache::Get()->ReleaseRef(&m_pTexture);
  delete m_pSets[0];
  delete m_pSets[1];
}

void sky_Rain::DropPlaces(u32 seed, float (*places)[3], int count) {
  crt::Generator drops(seed);
  for (int i = 0; i < count; ++i) {
    const float u1 = drops.Unit(), u2 = drops.Unit(), u3 = drops.Unit();
    places[i][0] = 10.0f * u1 - 5.0f;
    places[i][1] = 5.0f * u2;
    places[i][2] = 2.0f * u3 + 1.25f;
  }
}

void sky_Rain::Draw() {
  // The offset advances at every draw, also while no rain falls: the streaks' phase
  // when rain starts depends on how long the rain has been drawn.
  m_FallOffset += m_Speed;
  // The offset restarts at 0 once it passes m_Wrap, so each set cycles through one wrap of the
  // fall.
  if (m_FallOffset > m_Wrap) m_FallOffset = 0.0f;
  if (!m_Falling || !m_Enabled) return;
  gfx_View* view = gfx_RenderQueue::GetCurrentView();
  if (!view) return;
  const Matrix44& c = view->GetMatrix();
  // A world vector in the camera's frame: its dot products with the camera's rows (the
  // inverse rotation).
  const auto toCamera = [&c](const float* v, float* out) {
    for (int r = 0; r < 3; ++r) out[r] = v[0] * c.m[r][0] + v[1] * c.m[r][1] + v[2] * c.m[r][2];
    out[3] = 1.0f;
  };
  const cam_Camera* camera = cam_Manager::Get()->GetCurrent();
  float motion[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  // Motion is kept only when the same camera was current at the last draw and it is not the
  // director's; after a camera switch the motion is zero, so no streak spans the jump.
  if (camera == m_pLastCamera && camera && std::strcmp(camera->GetName(), kDirectorCamera) != 0) {
    const float moved[3] = {c.m[3][0] - m_LastPosition[0], c.m[3][1] - m_LastPosition[1], c.m[3][2] - m_LastPosition[2]};
    toCamera(moved, motion);
  }
  m_pLastCamera = camera;
  for (int i = 0; i < 3; ++i) m_LastPosition[i] = c.m[3][i];
  // Set B trails by one wrap. With an offset of 1.2, set B sits at -1.8.
  const float offsets[2] = {m_FallOffset, m_FallOffset - m_Wrap};
  const u32 seeds[2] = {kSeedA, kSeedB};
  for (int set = 0; set < 2; ++set) {
    float along[3], start[4], end[4];
    for (int i = 0; i < 3; ++i) along[i] = m_Direction[i] * offsets[set] * m_Scale;
    toCamera(along, start);
    // End lies 0.25 further along the fall than start; with a scale of 2 that spans 0.5 units, the
    // streak's length before motion.
    for (int i = 0; i < 3; ++i) along[i] = m_Direction[i] * (offsets[set] + 0.25f) * m_Scale;
    toCamera(along, end);
    m_pSets[set]->SetFall(start, end);
    m_pSets[set]->SetSeed(seeds[set]);
    m_pSets[set]->SetMotion(motion);
  }
  // The streaks hang one unit in front of the camera.
  Matrix44 transform = c;
  // Row 2 of the camera matrix is added to the translation, so the streaks move one unit along
  // that axis.
  for (int i = 0; i < 3; ++i) transform.m[3][i] += c.m[2][i];
  gfx_RenderQueue::SetTransform(transform, 0, 1);
  if (m_pTexture) gfx_RenderQueue::SetTexture(m_pTexture);
  m_pSets[0]->Draw();
  m_pSets[1]->Draw();
}
