/*
 * Draws the sun as a textured disc and, through a companion renderable on its own layer, two
 * rotating additive glow squares, and holds the sun's three directions. Setup derives the
 * directions from a light vector, and BuildFlares must have run before either draw emits sprites.
 * Draw places the disc from the current view and stores the camera's ground-plane heading, which
 * DrawGlow reads to set the glow's blend alpha and rotation. Textures and blend-state packets are
 * made in the constructor and handed back in the destructor.
 */
#include "world/sky/sky_Sun.h"

#include <cmath>
#include <cstring>

#include "core/maths/math_Float.h"
#include "render/queue/gfx_HwCodes.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_DeferredRelease.h"
#include "render/scene/scn_Scene.h"
#include "render/texture/gfx_Texture.h"
#include "render/texture/gfx_TextureCache.h"

namespace {

// The singleton; ForgetMachine drops this pointer without deleting the object.
sky_Sun* s_pSun = nullptr;

constexpr const char* kDiscTexture = "tracks\\textures\\finalsun\\sun1.tga";
constexpr const char* kOuterTexture = "tracks\\textures\\finalsun\\sun3.tga";
constexpr const char* kInnerTexture = "tracks\\textures\\finalsun\\sunglow.tga";
// The glow packets' starting fixed alpha; every glow draw overwrites it with the value from
// GlowFixed.
constexpr u64 kGlowFix = 80;

// A state packet of one alpha register write (a, b, c, d, fix); offset (when asked)
// receives the place of the write's data within the packet.
void* AlphaStatePacket(int a, int b, int c, int d, u64 fix, int* offset) {
  gfx_PacketBuilder* builder = gfx_PacketBuilder::Get();
  builder->Begin(0, 0);
  builder->BeginTag();
  builder->BeginGsRegs(0);
  // The size is read before SetAlpha, so the offset is where the alpha write begins; DrawGlow
  // later copies an 8-byte register value to exactly this place.
  if (offset) *offset = builder->GetSize();
  builder->SetAlpha(a, b, c, d, fix);
  builder->EndGsRegs();
  builder->EndTag();
  builder->End();
  return builder->Detach();
}

// One sprite list (six vertices, two triangles) as a packet of blended triangles.
void* SpritePacket(const float (*corners)[5], float z) {
  gfx_PacketBuilder* builder = gfx_PacketBuilder::Get();
  builder->Begin(0, 0);
  builder->BeginTag();
  builder->BeginBatch2(6, 1);
  for (int i = 0; i < 6; ++i) {
    const float* c = corners[i];
    // Each vertex takes its texture coordinates from the corner's third and fourth floats, a
    // colour of 127 grey with alpha 128, and its position from the first two floats at the shared
    // z.
    builder->AddVertex2(gfx_VertexUvFirst{{c[2], c[3], 0.0f, 0.0f}, 127, 127, 127, 128, c[0], c[1], z});
  }
  builder->EndBatch2();
  builder->EndTag();
  builder->End();
  return builder->Detach();
}

// A zero-length vector is left as it is, and the fourth component is never touched.
void Normalise3(float* v) {
  const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length > 0.0f) {
    const float inverse = 1.0f / length;
    v[0] *= inverse;
    v[1] *= inverse;
    v[2] *= inverse;
  }
}

}  // namespace

sky_Sun* sky_Sun::Get() {
  if (!s_pSun) s_pSun = new sky_Sun;
  return s_pSun;
}

sky_Sun* sky_Sun::GetIfMade() { return s_pSun; }

void sky_Sun::Destroy() {
  delete s_pSun;
  s_pSun = nullptr;
}

// Drops the pointer without freeing, unlike Destroy.
void sky_Sun::ForgetMachine() { s_pSun = nullptr; }

sky_SunGlow::sky_SunGlow(sky_Sun* sun) : scn_Renderable(LAYER_SUNGLOW), m_pSun(sun) {}

// The glow renderable keeps no state of its own and forwards to the sun, so both layers draw from
// the one sun object.
void sky_SunGlow::Draw() { m_pSun->DrawGlow(); }

sky_Sun::sky_Sun()
    : scn_Renderable(LAYER_SUN),
      m_Raised{0.0f, 0.0f, 1.0f, 1.0f},
      m_Light{0.0f, 0.0f, -1.0f, 1.0f},
      m_True{0.0f, 2.0f, 1.0f, 1.0f},
      m_SunMatrix(Matrix44::kIdentity) {
  gfx_TextureCache* cache = gfx_TextureCache::Get();
  m_pDisc = cache->Load(kDiscTexture, -1);
  m_pOuter = cache->Load(kOuterTexture, -1);
  m_pInner = cache->Load(kInnerTexture, -1);
  // The disc: (source - destination) x source alpha + destination.
  m_pDiscState = AlphaStatePacket(0, 1, 0, 1, 0, nullptr);
  // The glow: source x fixed + destination, additive, in two copies.
  u8* glow = static_cast<u8*>(AlphaStatePacket(0, 2, 2, 1, kGlowFix, &m_GlowAlphaOffset));
  // Only the first packet's offset is recorded; both copies come from identical builder calls, so
  // DrawGlow uses the same offset for either.
  m_pGlowState[0] = glow;
  m_pGlowState[1] = static_cast<u8*>(AlphaStatePacket(0, 2, 2, 1, kGlowFix, nullptr));
  // The glow renderable is owned by the sun and deleted in its destructor.
  m_pGlow = new sky_SunGlow(this);
}

sky_Sun::~sky_Sun() {
  gfx_TextureCache* cache = gfx_TextureCache::Get();
  for (gfx_Texture** t : {&m_pDisc, &m_pOuter, &m_pInner})
    if (*t) cache->ReleaseRef(t);
  ClearFlares();
  Scene_FreeAfterFrame(m_pDiscState);
  Scene_FreeAfterFrame(m_pGlowState[0]);
  Scene_FreeAfterFrame(m_pGlowState[1]);
  delete m_pGlow;
}

void sky_Sun::BuildFlares() {
  // Any earlier packets are handed to the deferred release first, so a rebuild replaces them
  // instead of keeping both.
  ClearFlares();
  // The disc's square at z = -1, then each corner three times as far out; the outer
  // glow 2.5 times that at z = 0, the inner glow 0.75 of the outer at z = 1.
  const float base[6][4] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}, {-1, 1, 0, 1}, {-1, -1, 0, 0}};
  float disc[6][5], outer[6][5], inner[6][5];
  for (int i = 0; i < 6; ++i) {
    // For the corner (1, -1) this gives the disc (390, -390), the outer glow (975, -975) and the
    // inner glow (731.25, -731.25).
    const float x = base[i][0] * kDiscHalfSize * 3.0f, y = base[i][1] * kDiscHalfSize * 3.0f;
    const float u = base[i][2], v = base[i][3];
    const float d[5] = {x, y, u, v, 0.0f};
    const float o[5] = {x * 2.5f, y * 2.5f, u, v, 0.0f};
    const float n[5] = {o[0] * 0.75f, o[1] * 0.75f, u, v, 0.0f};
    std::memcpy(disc[i], d, sizeof d);
    std::memcpy(outer[i], o, sizeof o);
    std::memcpy(inner[i], n, sizeof n);
  }
  m_pSprites[0] = SpritePacket(disc, -1.0f);
  m_pSprites[1] = SpritePacket(outer, 0.0f);
  m_pSprites[2] = SpritePacket(inner, 1.0f);
}

void sky_Sun::ClearFlares() {
  for (void*& packet : m_pSprites) {
    Scene_FreeAfterFrame(packet);
    packet = nullptr;
  }
  // Resets the glow copy so that the next glow draw patches copy 0.
  m_GlowCopy = 0;
}

void sky_Sun::Draw() {
  gfx_View* view = gfx_RenderQueue::GetCurrentView();
  // Recorded for DrawGlow, which draws nothing unless this draw found a view.
  m_HaveView = view != nullptr;
  if (view) {
    // Place: 0.95 of the far distance along the true direction; x and z are used.
    const float distance = 0.95f * view->GetFar();
    m_Position[0] = distance * m_True[0];
    m_Position[1] = distance * m_True[1];
    m_Position[2] = distance * m_True[2];
    m_Position[3] = 1.0f;
    m_SunMatrix = view->GetMatrix();
    m_SunMatrix.m[3][0] += m_Position[0];
    m_SunMatrix.m[3][1] += 400.0f;
    m_SunMatrix.m[3][2] += m_Position[2];
    // Until BuildFlares has run there are no sprites, and the disc is skipped.
    if (m_pSprites[0]) {
      gfx_RenderQueue::SetTransform(m_SunMatrix, 0, 1);
      if (m_pDisc) gfx_RenderQueue::SetTexture(m_pDisc);
      gfx_RenderQueue::Call(m_pDiscState);
      gfx_RenderQueue::Call(m_pSprites[0]);
    }
    const Matrix44& camera = view->GetMatrix();
    // The camera's third row with its y dropped and then normalised gives the heading in the
    // ground plane that DrawGlow reads.
    m_Forward[0] = camera.m[2][0];
    m_Forward[1] = 0.0f;
    m_Forward[2] = camera.m[2][2];
    m_Forward[3] = 1.0f;
    Normalise3(m_Forward);
  }
  // Queued on every path, whether or not there was a view.
  gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(2));
}

void sky_Sun::DrawGlow() {
  if (!m_Hidden && m_Shown && m_HaveView && gfx_RenderQueue::GetCurrentView() && m_pSprites[0]) {
    const float a = GlowAngle(m_Forward);
    const int fixed = GlowFixed(m_Forward);
    m_LastGlowFixed = fixed;
    // The packet for copy m_GlowCopy is patched and the index flips at the end, so two consecutive
    // draws alternate and the copy queued by the previous draw is left unchanged.
    u8* state = m_pGlowState[m_GlowCopy];
    const u64 alpha = gfx::GsAlpha({.a = 0, .b = 2, .c = 2, .d = 1, .fix = static_cast<u32>(fixed)});
    std::memcpy(state + m_GlowAlphaOffset, &alpha, sizeof alpha);
    // Each square turns in its own plane (about the view axis) before the sun matrix
    // places it: the inner by half the heading, the outer by the whole heading back.
    Matrix44 rotation;
    Matrix44 sun = m_SunMatrix;
    // The translation is cleared so the rotation only turns the square; row 3 is copied back from
    // the sun matrix afterwards so the glow stays on the disc.
    sun.m[3][0] = sun.m[3][1] = sun.m[3][2] = 0.0f;
    Matrix44::RotationZ(rotation, a / 2.0f);
    Matrix44 glow = sun;
    Matrix44::PreMultiply(glow, rotation);
    Matrix44::SetRow(glow, 3, Matrix44::GetRow(m_SunMatrix, 3));
    gfx_RenderQueue::SetTransform(glow, 0, 1);
    if (m_pInner) gfx_RenderQueue::SetTexture(m_pInner);
    gfx_RenderQueue::Call(state);
    gfx_RenderQueue::Call(m_pSprites[2]);
    Matrix44::RotationZ(rotation, -a);
    glow = sun;
    Matrix44::PreMultiply(glow, rotation);
    Matrix44::SetRow(glow, 3, Matrix44::GetRow(m_SunMatrix, 3));
    gfx_RenderQueue::SetTransform(glow, 0, 1);
    if (m_pOuter) gfx_RenderQueue::SetTexture(m_pOuter);
    // The outer square is queued without calling the state again, so it reuses the blend just
    // patched for the inner one.
    gfx_RenderQueue::Call(m_pSprites[1]);
    m_GlowCopy ^= 1;
  }
  gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(2));
}

// Example: d = (1, 1, 0, 1) gives T = (0.707, -0.707, 0, 1), U = (1, -2, 0) normalised to (0.447,
// -0.894, 0, 1), and L = (-0.447, 0.894, 0, 1).
void sky_Sun::Setup(const float* d) {
  m_True[0] = d[0];
  m_True[1] = -d[1];
  m_True[2] = d[2];
  m_True[3] = d[3];
  Normalise3(m_True);
  m_Raised[0] = d[0];
  m_Raised[1] = -2.0f * d[1];
  m_Raised[2] = d[2];
  m_Raised[3] = d[3];
  Normalise3(m_Raised);
  m_Light[0] = -m_Raised[0];
  m_Light[1] = -m_Raised[1];
  m_Light[2] = -m_Raised[2];
  m_Light[3] = 1.0f;
}

// out must hold 12 floats; they are written in the order U, T, L, which differs from the order of
// the members.
void sky_Sun::GetState(float* out) const {
  std::memcpy(out, m_Raised, sizeof m_Raised);
  std::memcpy(out + 4, m_True, sizeof m_True);
  std::memcpy(out + 8, m_Light, sizeof m_Light);
}

void sky_Sun::SetState(const float* in) {
  std::memcpy(m_Raised, in, sizeof m_Raised);
  std::memcpy(m_True, in + 4, sizeof m_True);
  std::memcpy(m_Light, in + 8, sizeof m_Light);
}

// Both vectors are flattened onto the ground plane and normalised; dot 1 gives (1 - 0.707) x
// 1.4144 = 0.414, so 41, while dot 0.9 gives 27, and any dot up to 0.707 gives 0.
int sky_Sun::GlowFixed(const float* forward) const {
  float c[3] = {forward[0], 0.0f, forward[2]};
  float s[3] = {m_Raised[0], 0.0f, m_Raised[2]};
  Normalise3(c);
  Normalise3(s);
  const float dot = c[0] * s[0] + c[2] * s[2];
  float k = ((dot > 0.707f ? dot : 0.707f) - 0.707f) * 1.4144272f;
  if (k > 1.0f) k = 1.0f;
  return static_cast<int>(100.0f * k);
}

float sky_Sun::GlowAngle(const float* forward) {
  // The z is clamped to -1..1 before the arc cosine, so the angle always lies between 0 and pi.
  const float z = forward[2] < -1.0f ? -1.0f : forward[2] > 1.0f ? 1.0f : forward[2];
  return Float_Acos(z);
}
