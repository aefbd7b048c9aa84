/*
 * Builds the particle effects by handing each part_System a fixed Preset of emission values
 * through Apply, then, every frame, steers colours, sizes and attractors from the effect's speed
 * or age before Gate passes the on flag to the system and updates it. Ages advance only while the
 * system is unpaused and either emitting or finished. The flash flare and light flare draw no
 * particles: each owns a packet holding one sprite vertex pair, which it rewrites in place through
 * an uncached address. Light flares also share one lens quad, built by the first flare and
 * released after the frame by the last one destroyed.
 */
#include "world/particles/part_Effects.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/maths/math_Float.h"
#include "platform/mem/ConsoleMemory.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_DeferredRelease.h"
#include "render/scene/scn_Scene.h"

namespace {

// One frame's step in seconds; AdvanceAge and the flash flare add it once per update, so the age
// limits below are in seconds at this rate.
constexpr float kFrame = 0.016666668f;

// Every value Apply hands to a part_System. The colour rows and size triples go start, variance,
// end, which is how SetColour and the oil smoke's SetSize fill the same calls.
struct Preset {
  u32 rate;
  float life, lifeVariance;
  float colours[3][4];
  float size[3];
  float gravity[3];
  Vec4 direction;
  float speed, speedVariance;
  float cone;
  int mode;
  float maxDistance;
};

// Ends on an identity transform with flag 1, so any effect that needs a place must call
// SetTransform after this, as the oil smoke constructor does.
void Apply(part_System& s, const Preset& p) {
  s.Create(p.rate, p.life, p.lifeVariance);
  s.SetColours(p.colours[0], p.colours[1], p.colours[2]);
  s.SetSize(p.size[0], p.size[1], p.size[2]);
  s.SetGravity(p.gravity[0], p.gravity[1], p.gravity[2]);
  s.SetGravityDirection(p.direction);
  s.SetSpeed(p.speed, p.speedVariance);
  s.SetConeAngle(p.cone);
  s.SetMode(p.mode);
  s.SetMaxViewDistance(p.maxDistance);
  s.SetTransform(Matrix44::kIdentity, 1);
}

constexpr Vec4 kDown{0.0f, -1.0f, 0.0f, 1.0f};

// matrix x point (translation included).
Vec4 Place(const Matrix44& m, const Vec4& offset) {
  // The w of the offset is forced to 1 so the matrix's translation row is applied, making the
  // result a world point.
  return Matrix44::TransformByValue(m, Vec4{offset.x, offset.y, offset.z, 1.0f});
}

// Keeps the three rotation rows and replaces row 3, the translation, with t (w set to 1).
Matrix44 WithTranslation(const Matrix44& m, const Vec4& t) {
  Matrix44 out = m;
  Matrix44::SetRow(out, 3, Vec4{t.x, t.y, t.z, 1.0f});
  return out;
}

// The alias bit is ORed into the base address before the byte offset is added, so the result
// points at the same bytes through the uncached alias.
u32* Uncached(void* packet, int offset) {
  return reinterpret_cast<u32*>((reinterpret_cast<std::uintptr_t>(packet) | host::kUncachedAlias) +
                                static_cast<std::uintptr_t>(offset));
}

// A packet of one sprite vertex pair; *vertex receives the pair's place (uncached).
void* OneSpritePacket(u32** vertex) {
  gfx_PacketBuilder* builder = gfx_PacketBuilder::Get();
  builder->Begin(0, 1);
  builder->BeginTag();
  builder->BeginBatch3(1);
  builder->AddVertexPair(Vec4{0.0f, 0.0f, 0.0f, 0.0f}, Vec4{0.0f, 0.0f, 0.0f, 0.0f});
  // Read right after the pair is added, before EndBatch3, so the offset is where that pair lies;
  // WriteSprite later overwrites it there.
  const int offset = builder->GetPositionOffset();
  builder->EndBatch3();
  builder->EndTag();
  builder->End();
  void* packet = builder->Detach();
  *vertex = Uncached(packet, offset);
  return packet;
}

// Layout of the pair: four floats x, y, z, size in the first 16 bytes, then red, green, blue and
// alpha as u32 words. part_Flare::Size reads word 3 back.
void WriteSprite(u32* vertex, const Vec4& position, float size, u32 r, u32 g, u32 b, u32 a) {
  const float q[4] = {position.x, position.y, position.z, size};
  std::memcpy(vertex, q, 16);
  vertex[4] = r;
  vertex[5] = g;
  vertex[6] = b;
  vertex[7] = a;
}

// The lens quad every light flare draws; counted by the flares that use it.
void* s_pLensMesh = nullptr;
// Number of live light flares; the lens mesh is released only when this reaches 0.
int s_LensUsers = 0;

void* BuildLensMesh() {
  // Each row is x, y, u, v. The quad is 0.15 across, and the position is written negated, like the
  // sprites.
  static constexpr float kCorners[4][4] = {
      {-0.075f, 0.075f, 0.0f, 1.0f}, {0.075f, 0.075f, 1.0f, 1.0f}, {-0.075f, -0.075f, 0.0f, 0.0f}, {0.075f, -0.075f, 1.0f, 0.0f}};
  gfx_PacketBuilder* builder = gfx_PacketBuilder::Get();
  builder->Begin(0, 0);
  builder->BeginTag();
  builder->BeginBatch2(4, 1);
  for (const float* c : kCorners)
    builder->AddVertex2(gfx_VertexUvFirst{{c[2], c[3], 0.0f, 0.0f}, 128, 128, 128, 128, -c[0], -c[1], 0.0f});
  builder->EndBatch2();
  builder->EndTag();
  builder->End();
  return builder->Detach();
}

}  // namespace

// ---- Common ----------------------------------------------------------------------------

float part_Effect::AdvanceAge() {
  // A paused system freezes the age. So does one that is neither emitting nor finished.
  if (!m_System.IsPaused() && (m_System.IsEmitting() || m_System.IsFinished())) m_Age += kFrame;
  return m_Age;
}

void part_Effect::Gate() {
  // The on flag reaches the system only when CheckVisible returns 1; otherwise its activity is
  // left as it was. Update runs either way.
  if (m_System.CheckVisible() == 1) m_System.SetActive(m_On);
  m_System.Update();
}

// ---- Bubbles ---------------------------------------------------------------------------

part_Bubbles::part_Bubbles(int preset) : scn_SceneObject(LAYER_PARTICLES) {
  static constexpr Preset kBubbles{100, 1.0f, 0.05f,
                                   {{0.9f, 0.9f, 0.9f, 0.25f}, {0.0f, 0.0f, 0.1f, 0.05f}, {0.9f, 0.9f, 0.9f, 0.1f}},
                                   {0.3f, 0.05f, 1.1f}, {-0.5f, 0.05f, 1.0f}, kDown, 0.8f, 0.05f, 179.0f, 0, 100.0f};
  // Preset 1 is the only one there is; any other value takes it too.
  (void)preset;
  Apply(m_System, kBubbles);
}

void part_Bubbles::SetActive(int flag) {
  m_On = flag;
  m_System.SetActive(flag);
}

// ---- Gravel spray ----------------------------------------------------------------------

part_GravelSpray::part_GravelSpray() : scn_SceneObject(LAYER_PARTICLES) {
  static constexpr Preset kGravel{25, 0.45f, 0.075f,
                                  {{1.0f, 1.0f, 1.0f, 0.7f}, {0.0f, -0.2f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}},
                                  {0.033f, 0.025f, 0.00274f}, {-0.1f, 0.0f, 1.0f}, kDown, 2.5f, 0.15f, 150.18f, 1, 15.0f};
  Apply(m_System, kGravel);
  // Particles spawn across this extent, 0.265 wide in x and 0.05 in z, rather than from one point.
  m_System.SetSpawnExtent(Vec4{0.265f, 0.0f, 0.05f, 1.0f});
}

void part_GravelSpray::SetColour(const Vec4& c) {
  const float start[4] = {c.x, c.y, c.z, 0.7f};
  const float none[4] = {};
  const float end[4] = {c.x, c.y, c.z, 1.0f};
  m_System.SetColours(start, none, end);
}

void part_GravelSpray::SetTransform(const Matrix44& matrix) {
  // The spray sits 0.33 behind the direction of travel: speed 10 gives z -0.33, speed -10 gives
  // +0.33. The draw offset takes the world point, while the system gets the rotation alone, its
  // translation zeroed.
  const Vec4 offset{0.0f, -0.2f, m_Speed >= 0.0f ? -0.33f : 0.33f, 1.0f};
  m_System.SetDrawOffset(Place(matrix, offset));
  m_System.SetTransform(WithTranslation(matrix, Vec4{0.0f, 0.0f, 0.0f, 1.0f}), 1);
}

void part_GravelSpray::SetActive(int flag) {
  m_On = flag;
  m_System.SetActive(flag);
}

void part_GravelSpray::Update() {
  // Once the system is finished, the attractor is no longer moved. While it runs, it is set 25
  // behind the direction of travel, by the same sign rule as SetTransform.
  if (!m_System.IsFinished()) m_System.SetAttractor(Vec4{0.0f, 0.0f, m_Speed >= 0.0f ? -25.0f : 25.0f, 1.0f}, 25.0f);
  Gate();
}

// ---- Ground cloud ----------------------------------------------------------------------

part_GroundCloud::part_GroundCloud(int kind, int big) : scn_SceneObject(LAYER_PARTICLES), m_Kind(kind) {
  // big picks the rate (15 or 12) and life (2.5 or 1.75); kind picks the start and end sizes (0.35
  // and 2.5, else 0.65 and 4.0) and the view distance (40, else 100).
  Preset p{big ? 15u : 12u, big ? 2.5f : 1.75f, 0.15f,
           {{1.0f, 1.0f, 1.0f, 0.35f}, {0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.0f}},
           {kind ? 0.35f : 0.65f, 0.2f, kind ? 2.5f : 4.0f}, {0.0f, 0.0f, 0.2f}, kDown, 0.45f, 0.01f, 130.0f, 1,
           kind ? 40.0f : 100.0f};
  Apply(m_System, p);
}

void part_GroundCloud::SetColour(const Vec4& c) {
  // The start alpha is a fifth of the given one, and the end alpha is 0, so the cloud always fades
  // out.
  const float start[4] = {c.x, c.y, c.z, c.w * 0.2f};
  const float none[4] = {};
  const float end[4] = {c.x, c.y, c.z, 0.0f};
  m_System.SetColours(start, none, end);
}

void part_GroundCloud::SetActive(int flag) {
  m_On = flag;
  m_System.SetActive(flag);
  // The on flag is passed to SetMode as well, so switching off also changes the emission mode.
  m_System.SetMode(flag);
}

void part_GroundCloud::Update() {
  if (!m_System.IsFinished()) {
    // Worked example: speed 40 gives b = 1.0. With kind nonzero, c = 1.625; with kind 0, c = 2.25.
    // The second value is 8.5 either way. Reversing only flips z from -5 to 5.
    const float b = std::fabs(m_Speed) * 0.025f;
    const float c = m_Kind ? b * 0.625f + 1.0f : b * 1.25f + 1.0f;
    m_System.SetAttractor(Vec4{0.0f, c, m_Speed >= 0.0f ? -5.0f : 5.0f, 1.0f}, b + 7.5f);
  }
  Gate();
}

// ---- Exhaust flame ---------------------------------------------------------------------

part_ExhaustFlame::part_ExhaustFlame() : scn_SceneObject(LAYER_COCKPIT) {
  static constexpr Preset kFlame{75, 0.075f, 0.005f,
                                 {{0.8f, 0.8f, 0.8f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.5f}},
                                 {0.0274f, 0.005f, 0.069f}, {0.75f, 0.0f, 1.0f}, Vec4{0.0f, -1.0f, -1.61224f, 1.0f},
                                 2.75f, 0.05f, 26.18f, 0, 30.0f};
  Apply(m_System, kFlame);
  // Goes through SetActive, so the age is reset if m_On was still 0.
  SetActive(1);
}

void part_ExhaustFlame::SetTransform(const Matrix44& matrix, const Vec4& offset) {
  m_System.SetDrawOffset(Place(matrix, offset));
  m_System.SetTransform(matrix, 0);
}

void part_ExhaustFlame::SetActive(int flag) {
  // The age restarts only on an off-to-on change, so calling SetActive(1) again while on does not
  // lengthen the burst.
  if (flag && !m_On) m_Age = 0.0f;
  m_System.SetActive(flag);
  m_On = flag;
}

void part_ExhaustFlame::Reset() {
  m_System.Reset();
  m_Age = 0.0f;
  m_On = 0;
}

void part_ExhaustFlame::Update() {
  // Each burst stops itself after 0.075 s, during the fifth update (5 x 0.0167 = 0.083). A
  // finished system then skips Gate entirely.
  if (AdvanceAge() > 0.075f) {
    m_On = 0;
    m_System.SetActive(0);
  }
  if (m_System.IsFinished()) return;
  Gate();
}

// ---- Sparks ----------------------------------------------------------------------------

part_Sparks::part_Sparks() : scn_SceneObject(LAYER_PARTICLES) {
  static constexpr Preset kSparks{60, 0.125f, 0.035f,
                                  {{1.0f, 1.0f, 1.0f, 0.8f}, {0.01f, 0.0f, 0.0f, 0.1f}, {1.0f, 0.8f, 0.9f, 1.0f}},
                                  {0.016f, 0.00135f, 0.000537f}, {0.125f, 0.05f, 0.8f}, Vec4{0.0f, -0.6f, -1.75f, 1.0f},
                                  3.0f, 0.15f, 110.0f, 0, 15.0f};
  Apply(m_System, kSparks);
}

void part_Sparks::SetTransform(const Matrix44& matrix, const Vec4& offset, float height) {
  Vec4 point = Place(matrix, offset);
  // The point's height is replaced by the height passed in, and the emitter matrix and draw offset
  // both take that corrected point.
  point.y = height;
  m_Emitter = WithTranslation(matrix, point);
  m_System.SetDrawOffset(point);
  m_System.SetTransform(m_Emitter, 0);
}

void part_Sparks::SetActive(int flag) {
  // Only an off-to-on change starts the system. Turning off just clears m_On; the system stays
  // active until Update's age cut or Gate passes the flag on.
  if (flag && !m_On) {
    m_Age = 0.0f;
    m_System.SetActive(flag);
  }
  m_On = flag;
}

void part_Sparks::Reset() {
  m_System.Reset();
  m_Age = 0.0f;
  m_On = 0;
}

void part_Sparks::Update() {
  // The cut comes after 0.15 s. Because of the short-circuit, AdvanceAge is not called once the
  // system has finished, so the age stops there.
  if (!m_System.IsFinished() && AdvanceAge() > 0.15f) {
    m_On = 0;
    m_System.SetActive(0);
  }
  Gate();
}

// ---- Oil smoke -------------------------------------------------------------------------

part_OilSmoke::part_OilSmoke() : scn_SceneObject(LAYER_PARTICLES) {
  static constexpr Preset kOil{20, 6.0f, 0.0f,
                               {{0.5f, 0.5f, 0.5125f, 1.0f}, {0.02f, 0.02f, 0.02f, 0.05f}, {0.5f, 0.5f, 0.5125f, 0.0f}},
                               {1.0f, 0.01f, 3.0f}, {-0.075f, 0.1f, 0.05f}, kDown, 1.4f, 0.05f, 160.0f, 0, 60.0f};
  Apply(m_System, kOil);
  // Replaces Apply's identity with one lifted 0.25 in y.
  m_System.SetTransform(WithTranslation(Matrix44::kIdentity, Vec4{0.0f, 0.25f, 0.0f, 1.0f}), 1);
  static constexpr float kStart[4] = {0.5f, 0.5f, 0.5125f, 1.0f};
  static constexpr float kEnd[4] = {0.3f, 0.3f, 0.3125f, 0.6f};
  static constexpr float kVariance[4] = {0.02f, 0.02f, 0.02f, 0.05f};
  for (int c = 0; c < 4; ++c) {
    m_Curve.colourStart[c] = kStart[c];
    m_Curve.colourEnd[c] = kEnd[c];
    m_Curve.colourVariance[c] = kVariance[c];
  }
  // Both lives are capped at the system's own life: Life() 4 gives lifeStart 4 and lifeEnd 3.
  m_Curve.lifeStart = 6.0f < m_System.Life() ? 6.0f : m_System.Life();
  m_Curve.lifeEnd = 3.0f < m_System.Life() ? 3.0f : m_System.Life();
  m_Curve.sizeStartStart = 1.0f;
  m_Curve.sizeStartEnd = 0.6f;
  m_Curve.sizeEndStart = 3.0f;
  m_Curve.sizeEndEnd = 2.0f;
  m_Curve.sizeVariance = 0.01f;
  // The values move from their start to their end figures over this many seconds. SetCurves
  // divides by it, so it must not be 0.
  m_Curve.duration = 30.0f;
  SetCurves();
}

void part_OilSmoke::SetCurves() {
  part_SmokeCurve& c = m_Curve;
  // Rates are per second. Example: red goes from 0.5 to 0.3 over 30 s, a rate of about -0.0067.
  // SetCurves must run again after any start, end or duration changes.
  for (int i = 0; i < 4; ++i) c.colourRate[i] = (c.colourEnd[i] - c.colourStart[i]) / c.duration;
  c.lifeRate = (c.lifeEnd - c.lifeStart) / c.duration;
  c.sizeStartRate = (c.sizeStartEnd - c.sizeStartStart) / c.duration;
  c.sizeEndRate = (c.sizeEndEnd - c.sizeEndStart) / c.duration;
}

void part_OilSmoke::SetTransform(const Matrix44& matrix, const Vec4& offset) {
  m_Emitter = WithTranslation(matrix, Place(matrix, offset));
  m_System.SetTransform(m_Emitter, 1);
}

void part_OilSmoke::Restart() {
  m_Age = 0.0f;
  m_On = 1;
  m_System.SetActive(1);
}

void part_OilSmoke::Stop() {
  m_On = 0;
  m_System.SetActive(0);
  m_System.Reset();
  m_Age = 0.0f;
}

void part_OilSmoke::Reset() {
  m_System.Reset();
  m_Age = 0.0f;
}

void part_OilSmoke::Update() {
  const part_SmokeCurve& c = m_Curve;
  const float a = AdvanceAge();
  float colour[4];
  float life, sizeStart, sizeEnd;
  // Linear until the duration, then held at the end values. At 15 s with a full life of 6, life =
  // 6 - 0.1 x 15 = 4.5 and sizeStart = 1 - 0.0133 x 15 = 0.8.
  if (a < c.duration) {
    for (int i = 0; i < 4; ++i) colour[i] = c.colourStart[i] + c.colourRate[i] * a;
    life = c.lifeStart + c.lifeRate * a;
    sizeStart = c.sizeStartStart + c.sizeStartRate * a;
    sizeEnd = c.sizeEndStart + c.sizeEndRate * a;
  } else {
    for (int i = 0; i < 4; ++i) colour[i] = c.colourEnd[i];
    life = c.lifeEnd;
    sizeStart = c.sizeStartEnd;
    sizeEnd = c.sizeEndEnd;
  }
  m_System.SetLife(life);
  m_System.SetSize(sizeStart, c.sizeVariance, sizeEnd);
  // The end colour copies the current colour with alpha 0, so each particle fades to clear as it
  // dies.
  const float end[4] = {colour[0], colour[1], colour[2], 0.0f};
  m_System.SetColours(colour, c.colourVariance, end);
  Gate();
}

// ---- Tyre smoke ------------------------------------------------------------------------

part_TyreSmoke::part_TyreSmoke(int kind, int big) : scn_SceneObject(LAYER_PARTICLES) {
  // rate, life, life variance, size variance, maximum distance by (kind, big).
  struct Row {
    u32 rate;
    float life, lifeVariance, sizeVariance, distance;
  };
  static constexpr Row kRows[2][2] = {{{9, 0.5f, 0.1f, 0.05f, 10.0f}, {20, 1.5f, 0.1f, 0.05f, 20.0f}},
                                      {{10, 1.25f, 0.15f, 0.2f, 25.0f}, {20, 4.0f, 0.15f, 0.2f, 35.0f}}};
  // Rows are chosen by kind and columns by big, and any nonzero value counts as 1. For example,
  // kind 1 with big 0 gives rate 10, life 1.25 and distance 25.
  const Row& r = kRows[kind ? 1 : 0][big ? 1 : 0];
  const Preset p{r.rate, r.life, r.lifeVariance,
                 {{0.9f, 0.9f, 0.95f, 0.3f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.9f, 0.9f, 0.95f, 0.0f}},
                 {0.2f, r.sizeVariance, 3.0f}, {-0.01f, 0.0f, 0.005f}, kDown, 0.8f, 0.01f, 160.0f, 0, r.distance};
  Apply(m_System, p);
  RestartCurve();
}

void part_TyreSmoke::RestartCurve() {
  m_Age = 0.0f;
  // Rates spread the change from m_ColourStart to m_ColourEnd over 3 seconds of age.
  for (int c = 0; c < 4; ++c) m_ColourRate[c] = (m_ColourEnd[c] - m_ColourStart[c]) / 3.0f;
}

void part_TyreSmoke::SetActive(int flag) {
  // The curve restarts only when switching on a system that is not already emitting, so smoke that
  // is still running keeps its colour.
  if (flag == 1 && !m_System.IsEmitting()) RestartCurve();
  m_System.SetActive(flag);
  m_On = flag;
}

void part_TyreSmoke::Reset() {
  m_System.Reset();
  RestartCurve();
}

void part_TyreSmoke::Update() {
  if (m_System.IsFinished()) return;
  const float a = AdvanceAge();
  float start[4], end[4];
  const float none[4] = {};
  // Before m_Duration the start colour moves and the end colour copies it with alpha 0. After
  // that, start and end are both held at m_ColourEnd, alpha included.
  if (a < m_Duration) {
    for (int c = 0; c < 4; ++c) start[c] = m_ColourStart[c] + m_ColourRate[c] * a;
    end[0] = start[0], end[1] = start[1], end[2] = start[2], end[3] = 0.0f;
  } else {
    for (int c = 0; c < 4; ++c) start[c] = end[c] = m_ColourEnd[c];
  }
  m_System.SetColours(start, none, end);
  Gate();
}

// ---- Water spray -----------------------------------------------------------------------

part_WaterSpray::part_WaterSpray() {
  static constexpr Preset kSpray{12, 1.3f, 0.075f,
                                 {{0.75f, 0.75f, 0.7505f, 0.2f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.75f, 0.75f, 0.7505f, 0.105f}},
                                 {0.7f, 0.2f, 6.0f}, {0.0f, 0.0f, 0.5f}, kDown, 0.45f, 0.01f, 160.0f, 1, 300.0f};
  Apply(m_System, kSpray);
}

void part_WaterSpray::SetSpeed(float speed) {
  // Speeds with an absolute value up to 20 after the 2.2 scale add no size or height. Example:
  // speed 20 gives v = 44 and s = 24, so size adds 0.24 and 1.2, the height is 1.5 and the
  // strength add is 0.9. Update then places the attractor at y 4.0, z -1.5, with strength 1.9.
  const float v = speed * 2.2f;
  m_Speed = v;
  const float s = std::fabs(v) - 20.0f;
  if (s < 0.0f) {
    m_SizeAdd = m_SizeEndAdd = m_AttractorHeight = 0.0f;
    m_StrengthAdd = 1.0f;
  } else {
    m_SizeAdd = s * 0.01f;
    m_SizeEndAdd = s * 0.05f;
    m_AttractorHeight = s * 0.0625f;
    m_StrengthAdd = s * 0.0375f;
  }
}

void part_WaterSpray::SetTransform(const Matrix44& matrix, const Vec4& offset) {
  m_Emitter = WithTranslation(matrix, Place(matrix, offset));
  m_System.SetTransform(m_Emitter, 1);
}

void part_WaterSpray::SetActive(int flag) {
  m_On = flag;
  m_System.SetActive(flag);
}

void part_WaterSpray::Update() {
  if (m_System.IsFinished()) return;
  // Only within 300 does the on flag reach the system; farther away its activity is left as it
  // was. Size and attractor are refreshed either way.
  if (m_ViewDistance <= 300.0f) m_System.SetActive(m_On);
  m_System.SetSize(0.7f + m_SizeAdd, 0.2f, 6.0f + m_SizeEndAdd);
  const float h = m_AttractorHeight;
  m_System.SetAttractor(Vec4{0.0f, h + 2.5f, m_Speed > 0.0f ? -h : h, 1.0f}, m_StrengthAdd + 1.0f);
  m_System.Update();
}

// ---- Flash flare -----------------------------------------------------------------------

part_Flare::part_Flare() : scn_SceneObject(LAYER_PARTICLES) { m_pPacket = OneSpritePacket(&m_pVertex); }

part_Flare::~part_Flare() {
  if (m_pPacket != nullptr) Scene_FreeAfterFrame(m_pPacket);
}

void part_Flare::Start() {
  if (m_Running) return;
  m_Running = 1;
  m_Age = 0.0f;
}

void part_Flare::Stop() {
  m_Age = 0.0f;
  m_Running = 0;
}

// Stored negated; the light flare negates its translation the same way before writing a sprite.
void part_Flare::SetPosition(const Vec4& p) { m_Position = Vec4{-p.x, -p.y, -p.z, 1.0f}; }

float part_Flare::Size() const {
  float size;
  std::memcpy(&size, m_pVertex + 3, 4);
  return size;
}

void part_Flare::Update() {
  if (!m_Running) return;
  // A paused flare keeps its age and size but is still written each update.
  if (!m_Paused) m_Age += kFrame;
  float x = m_Age;
  // The size grows as age x 30 + 0.1875, reaching about 9.19 at 0.3 s. Past that the flare stops
  // running, so Draw no longer calls the packet even though this last write uses x = 1.
  if (x > 0.3f) {
    m_Running = 0;
    x = 1.0f;
  }
  WriteSprite(m_pVertex, m_Position, x * 4.0f * 7.5f + 0.1875f, 128, 128, 128, 239);
}

void part_Flare::Draw() const {
  if (m_Running) gfx_RenderQueue::Call(m_pPacket);
}

// ---- Light flare -----------------------------------------------------------------------

part_LightFlare::part_LightFlare() : scn_SceneObject(LAYER_COCKPIT) {
  m_pPacket = OneSpritePacket(&m_pVertex);
  // The first flare builds the shared lens, and every flare adds itself to the count.
  if (s_pLensMesh == nullptr) s_pLensMesh = BuildLensMesh();
  ++s_LensUsers;
}

part_LightFlare::~part_LightFlare() {
  if (m_pPacket != nullptr) Scene_FreeAfterFrame(m_pPacket);
  // mend: every light flare's destructor released the shared lens mesh, while the
  // other flares went on drawing it; the last flare to go releases it.
  if (s_LensUsers > 0) --s_LensUsers;
  FreeSharedMesh();
}

void part_LightFlare::FreeSharedMesh() {
  // Does nothing while any flare still counts itself or once the mesh is gone, so a second call
  // after release is harmless.
  if (s_LensUsers > 0 || s_pLensMesh == nullptr) return;
  Scene_FreeAfterFrame(s_pLensMesh);
  s_pLensMesh = nullptr;
}

const void* part_LightFlare::SharedMesh() { return s_pLensMesh; }

int part_LightFlare::SharedMeshUsers() { return s_LensUsers; }

// Clears the pointer and count without calling Scene_FreeAfterFrame on the mesh.
void part_LightFlare::ForgetMachine() {
  s_pLensMesh = nullptr;
  s_LensUsers = 0;
}

void part_LightFlare::SetMode(int mode) {
  // Any mode other than 1 or 2 becomes 0. The alpha is reset only when the mode actually changes,
  // to 255 for modes 1 and 2 and 0 for mode 0.
  if (mode != 1 && mode != 2) mode = 0;
  if (mode == m_Mode) return;
  m_Mode = mode;
  m_Alpha = mode != 0 ? 255 : 0;
}

void part_LightFlare::SetTransform(const Matrix44& matrix, const Vec4& offset) {
  const gfx_View* view = gfx_RenderQueue::GetCurrentView();
  if (view != nullptr) {
    const Matrix44& camera = view->GetMatrix();
    // Compares the camera's and the light's translation rows. The distance times the view scale
    // must be under 10000: 500 at scale 10 gives 5000, so the flare shows. With no current view it
    // is hidden.
    const float d[3] = {camera.m[3][0] - matrix.m[3][0], camera.m[3][1] - matrix.m[3][1], camera.m[3][2] - matrix.m[3][2]};
    if (Float_Sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) * view->GetScale() < 10000.0f) {
      m_Matrix = WithTranslation(matrix, Place(matrix, offset));
      m_Hidden = 0;
      return;
    }
  }
  m_Hidden = 1;
}

void part_LightFlare::Update() {
  if (m_Hidden) return;
  // Mode 2 blinks: the alpha drops by 12 each update from 255 down to 3 after 21 steps, then jumps
  // back to 255. Mode 1 holds its alpha.
  if (m_Mode == 2) m_Alpha = m_Alpha < 13 ? 255 : m_Alpha - 12;
  const Vec4 p{-m_Matrix.m[3][0], -m_Matrix.m[3][1], -m_Matrix.m[3][2], 1.0f};
  WriteSprite(m_pVertex, p, 0.5f, 128, 128, 128, static_cast<u32>(m_Alpha));
}

void part_LightFlare::DrawLens() const {
  // The lens needs a nonzero mode. The glow below is called whenever the flare is not hidden, even
  // in mode 0, where its alpha is 0.
  if (m_Mode == 0 || m_Hidden || s_pLensMesh == nullptr) return;
  gfx_RenderQueue::SetTransform(m_Matrix, 0, 1);
  gfx_RenderQueue::Call(s_pLensMesh);
}

void part_LightFlare::DrawGlow() const {
  if (!m_Hidden) gfx_RenderQueue::Call(m_pPacket);
}
