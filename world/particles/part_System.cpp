/*
 * Runs a fixed pool of particles whose sprite vertices live inside one render packet. Create sizes
 * the pool, builds the packet with zeroed vertex pairs and points each particle at its own pair
 * through the uncached alias. The setters fill the emitter, colour, size, gravity and attractor
 * parameters, and SetTransform turns gravity and the attractor into per-step world values. Each
 * Update picks one action from a table by pause state, mode and whether particles are due, then
 * ages and moves every live particle, rewrites or zeroes its pair, and refills dead slots through
 * Emit. Draw submits the packet only when some particle counted as alive.
 */
#include "world/particles/part_System.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/maths/math_Float.h"
#include "platform/mem/ConsoleMemory.h"
#include "platform/vu/Vu.h"
#include "render/queue/gfx_PacketBuilder.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_DeferredRelease.h"

void part_SeedRandom(float seed) { host::vu::RandomInit(seed); }
float part_RandomGet() { return host::vu::RandomGet(); }
float part_RandomNext() { return host::vu::RandomNext(); }

namespace {

// Turns factors given in units of g into accelerations, so a direction of (0, -1, 0) becomes (0,
// -9.8, 0).
constexpr float kGravityScale = 9.8f;
constexpr float kDegreesToRadians = 0.01745328f;
constexpr float kTwoPi = 6.2831855f;
// These clamps match m_ColourScale, so a colour channel of 1.0 lands exactly on its limit.
constexpr float kColourUpper = 128.0f;
constexpr float kAlphaUpper = 255.0f;

// Four fractions in [0, 1): the current value, then three advances.
void DrawGroup(float* out) {
  // Subtracting 1 maps the source's [1, 2) range onto [0, 1). Without it, every variance term
  // would be offset by a whole unit.
  out[0] = part_RandomGet() - 1.0f;
  for (int i = 1; i < 4; ++i) out[i] = part_RandomNext() - 1.0f;
}

}  // namespace

part_System::~part_System() {
  delete[] m_pParticles;
  m_pParticles = nullptr;
  // A frame in flight may still read the packet.
  if (m_pPacket != nullptr) Scene_FreeAfterFrame(m_pPacket);
  m_pPacket = nullptr;
}

void part_System::Create(u32 rate, float life, float lifeVariance) {
  m_Rate = rate;
  m_Life = life;
  m_MaxLife = life;
  m_LifeVariance = lifeVariance;
  // Enough slots for every particle alive at once at the steady rate. For example, rate 60 with
  // life 1.5 and variance -0.5 gives ceil(60 x 2.0) = 120.
  m_Count = static_cast<s32>(std::ceil(static_cast<float>(rate) * (life + std::fabs(lifeVariance))));
  if (m_Count < 0) m_Count = 0;
  // At least one element is allocated even for a zero count, so m_pParticles is non-null after
  // Create. The memset zeroes every field before the vertex pointers are assigned below.
  m_pParticles = new part_Particle[static_cast<std::size_t>(m_Count > 0 ? m_Count : 1)];
  std::memset(static_cast<void*>(m_pParticles), 0, sizeof(part_Particle) * static_cast<std::size_t>(m_Count > 0 ? m_Count : 1));

  // The packet: batches of at most 15 vertex pairs, written through the uncached alias.
  gfx_PacketBuilder* builder = gfx_PacketBuilder::Get();
  builder->Begin(0, 1);
  builder->BeginTag();
  // Byte offsets are collected while the builder still owns the packet. They become pointers only
  // after Detach gives the packet's final address.
  int* offsets = new int[static_cast<std::size_t>(m_Count > 0 ? m_Count : 1)];
  const Vec4 zero{0.0f, 0.0f, 0.0f, 0.0f};
  // A count of 40 gives batches of 15, 15 and 10.
  for (int first = 0; first < m_Count; first += kBatchParticles) {
    const int n = m_Count - first < kBatchParticles ? m_Count - first : kBatchParticles;
    builder->BeginBatch3(n);
    for (int k = 0; k < n; ++k) {
      builder->AddVertexPair(zero, zero);
      if (k == 0) {
        // After the batch's first pair, the offsets of all n particles are filled at once,
        // stepping 32 bytes (two quadwords) per particle from that pair's position offset.
        for (int j = 0; j < n; ++j) offsets[first + j] = builder->GetPositionOffset() + 32 * j;
      }
    }
    builder->EndBatch3();
  }
  builder->EndTag();
  builder->End();
  m_pPacket = builder->Detach();
  // OR-ing the address with the alias sends each later vertex write in Update through the uncached
  // mapping of the packet.
  const std::uintptr_t uncached = (reinterpret_cast<std::uintptr_t>(m_pPacket) | host::kUncachedAlias);
  for (int i = 0; i < m_Count; ++i) m_pParticles[i].vertex = reinterpret_cast<u32*>(uncached + static_cast<std::uintptr_t>(offsets[i]));
  delete[] offsets;

  // The seed goes to the one global random source, not to this system alone.
  part_SeedRandom(46.0f);
  m_StepTime = kStepTime;
  m_MaxViewDistance = 40.0f;
  m_GravityDirection = Vec4{0.0f, -kGravityScale, 0.0f, 1.0f};
  m_Mode = 0;
  m_Emitting = 0;
  // A new system stays finished, and so is skipped by Update, until SetActive(1) or Reset clears
  // m_Finished.
  m_Finished = 1;
  m_Paused = 0;
}

void part_System::SetActive(int flag) {
  m_Emitting = flag;
  // Turning emission off leaves m_Finished alone; Update sets it once no particle is left alive.
  if (flag == 1) m_Finished = 0;
}

void part_System::SetTransform(const Matrix44& m, int useTranslation) {
  m_Position = useTranslation ? Matrix44::GetRow(m, 3) : Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  if (m_Mode != 0) {
    const Vec4 local{m_Attractor.x, m_Attractor.y, m_Attractor.z, 1.0f};
    m_AttractorWorld = Matrix44::TransformByValue(m, local);
    // The strength is multiplied by the step time squared, so MoveAttracted can add it straight to
    // a per-step velocity.
    m_AttractorWorld.w = m_Attractor.w * m_StepTime * m_StepTime;
  }
  const Vec4 d = m_GravityDirection;
  // The gravity direction is multiplied as a row vector by the upper 3x3 of the matrix and scaled
  // to a per-step velocity change. Each particle's gravity factor then multiplies it in MovePlain.
  for (int c = 0; c < 3; ++c) {
    const float v = d.x * m.m[0][c] + d.y * m.m[1][c] + d.z * m.m[2][c];
    (&m_AccelerationStep.x)[c] = v * m_StepTime;
  }
  m_AccelerationStep.w = 1.0f;
  // The floor that ends particles sits half a unit below the emitter and is refreshed with every
  // transform.
  m_Floor = m_Position.y - 0.5f;
}

void part_System::SetColours(const float* start, const float* variance, const float* end) {
  for (int c = 0; c < 4; ++c) {
    m_ColourStart[c] = start[c];
    m_ColourVariance[c] = variance[c];
    m_ColourEnd[c] = end[c];
  }
}

void part_System::SetSize(float start, float variance, float end) {
  m_SizeStart = start;
  m_SizeVariance = variance;
  m_SizeEnd = end;
}

void part_System::SetGravity(float start, float variance, float end) {
  m_GravityStart = start * kGravityScale;
  m_GravityVariance = variance * kGravityScale;
  m_GravityEnd = end * kGravityScale;
}

void part_System::SetGravityDirection(const Vec4& d) {
  m_GravityDirection = Vec4{d.x * kGravityScale, d.y * kGravityScale, d.z * kGravityScale, 1.0f};
}

void part_System::SetSpeed(float speed, float variance) {
  m_Speed = speed;
  m_SpeedVariance = variance;
}

void part_System::SetConeAngle(float degrees) { m_Cone = degrees * kDegreesToRadians; }

void part_System::SetAttractor(const Vec4& point, float strength) { m_Attractor = Vec4{point.x, point.y, point.z, strength}; }

void part_System::SetDrawOffset(const Vec4& p) { m_DrawOffset = Vec4{p.x, p.y, p.z, 1.0f}; }

void part_System::SetSpawnExtent(const Vec4& e) { m_SpawnExtent = Vec4{e.x, e.y, e.z, 1.0f}; }

// The pool was sized from m_MaxLife, so longer lives would leave too few dead slots for the rate.
void part_System::SetLife(float life) { m_Life = life < m_MaxLife ? life : m_MaxLife; }

float part_System::ViewDistance() const {
  // Returning 5 beyond the limit makes CheckVisible fail whenever there is no view or the emitter
  // is behind it.
  const float behind = m_MaxViewDistance + 5.0f;
  const gfx_View* view = gfx_RenderQueue::GetCurrentView();
  if (view == nullptr) return behind;
  const Matrix44& camera = view->GetMatrix();
  const Vec4 d{m_Position.x + m_DrawOffset.x - camera.m[3][0], m_Position.y + m_DrawOffset.y - camera.m[3][1],
               m_Position.z + m_DrawOffset.z - camera.m[3][2], 0.0f};
  // A negative dot product with the view matrix's row 2 counts as behind the eye.
  if (d.x * camera.m[2][0] + d.y * camera.m[2][1] + d.z * camera.m[2][2] < 0.0f) return behind;
  return Float_Sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * view->GetScale();
}

int part_System::CheckVisible() {
  if (ViewDistance() < m_MaxViewDistance) return 1;
  // An out-of-range system stops emitting, but its live particles still run out in Update.
  SetActive(0);
  return 0;
}

// ---- One step ----------------------------------------------------------------------------

void part_System::Hide(part_Particle& p) {
  // The eight words are the particle's two quadwords, written straight into the packet through the
  // uncached pointer.
  p.vertex[0] = p.vertex[1] = p.vertex[2] = p.vertex[3] = 0;
  p.vertex[4] = p.vertex[5] = p.vertex[6] = p.vertex[7] = 0;
}

void part_System::WriteVertex(part_Particle& p) {
  const float q[4] = {-(p.position.x + m_DrawOffset.x), -(p.position.y + m_DrawOffset.y), -(p.position.z + m_DrawOffset.z),
                      2.0f * p.shape[0]};
  std::memcpy(p.vertex, q, 16);
  for (int c = 0; c < 4; ++c) {
    // Colour 1.0 scales to 128 (255 for alpha). The clamp holds overshooting fades, so a red of
    // 1.2 gives 153.6, held at 128.
    float v = p.colour[c] * m_ColourScale[c];
    if (v < 0.0f) v = 0.0f;
    const float upper = c == 3 ? kAlphaUpper : kColourUpper;
    if (v > upper) v = upper;
    p.vertex[4 + c] = static_cast<u32>(static_cast<s32>(v));
  }
  // Counting written particles here, and in Emit, is what keeps Update stepping and Draw
  // submitting.
  ++m_AliveCount;
}

// This is a per-step Euler move: position advances by the old velocity, then velocity gains the
// rotated gravity times the current gravity factor. Size and factor step linearly toward their end
// values.
void part_System::MovePlain(part_Particle& p) {
  p.position.x += p.velocity.x;
  p.position.y += p.velocity.y;
  p.position.z += p.velocity.z;
  for (int c = 0; c < 4; ++c) p.colour[c] += p.colourStep[c];
  const float g = p.shape[2];
  p.velocity.x += m_AccelerationStep.x * g;
  p.velocity.y += m_AccelerationStep.y * g;
  p.velocity.z += m_AccelerationStep.z * g;
  p.shape[0] += p.shape[1];
  p.shape[2] += p.shape[3];
}

void part_System::MoveAttracted(part_Particle& p) {
  MovePlain(p);
  const float to[3] = {m_AttractorWorld.x - p.position.x, m_AttractorWorld.y - p.position.y, m_AttractorWorld.z - p.position.z};
  const float length = Float_Sqrt(to[0] * to[0] + to[1] * to[1] + to[2] * to[2]);
  // The pull is a fixed step toward the point whatever the distance. The zero test skips a
  // particle sitting exactly on the point, which would otherwise divide by zero.
  if (length > 0.0f) {
    const float k = m_AttractorWorld.w / length;
    p.velocity.x += to[0] * k;
    p.velocity.y += to[1] * k;
    p.velocity.z += to[2] * k;
  }
}

void part_System::FloorTest(part_Particle& p) const {
  // Setting age to life, rather than hiding now, keeps this step's vertex. The next step's age
  // test then takes the death branch and may re-emit into the slot.
  if (p.position.y + p.shape[0] < m_Floor) p.age = p.life;
}

void part_System::Emit(part_Particle& p) {
  // Eight fractions per emission: r[0] colour, r[1] size, r[2] gravity, r[3] place along the
  // emitter's path, r[4] and r[5] direction, r[6] speed, and r[7] both life and spawn extent.
  DrawGroup(m_Random);
  DrawGroup(m_Random + 4);
  const float* r = m_Random;
  p.emitter = m_Position;
  p.age = 0.0f;
  p.life = m_Life + r[7] * m_LifeVariance;
  // This is the fraction of life per step. The colour, size and gravity steps are spans times this
  // value, so they reach their ends at death; life 0.5 at 1/60 gives 0.0333, or 30 steps.
  p.ageStep = m_StepTime / p.life;
  const float theta = r[5] * m_Cone;
  const float phi = r[4] * kTwoPi;
  const float st = Float_Sin(theta);
  const float speed = (m_Speed + r[6] * m_SpeedVariance) * m_StepTime;
  // The direction lies within the cone around local +y: theta tilts away from the axis by up to
  // m_Cone, and phi turns around it.
  p.velocity = Vec4{st * Float_Cos(phi) * speed, Float_Cos(theta) * speed, st * Float_Sin(phi) * speed, 0.0f};
  for (int c = 0; c < 4; ++c) {
    p.colour[c] = m_ColourStart[c] + m_ColourVariance[c] * r[0];
    p.colourStep[c] = (m_ColourEnd[c] - p.colour[c]) * p.ageStep;
  }
  // Spawns at a random point on the segment from last step's emitter position to this one, so a
  // moving emitter leaves a continuous trail, shifted along the spawn extent.
  p.position = Vec4{m_Previous.x + (m_Position.x - m_Previous.x) * r[3] + m_SpawnExtent.x * r[7],
                    m_Previous.y + (m_Position.y - m_Previous.y) * r[3] + m_SpawnExtent.y * r[7],
                    m_Previous.z + (m_Position.z - m_Previous.z) * r[3] + m_SpawnExtent.z * r[7], 1.0f};
  p.shape[0] = m_SizeStart + r[1] * m_SizeVariance;
  p.shape[1] = (m_SizeEnd - p.shape[0]) * p.ageStep;
  const float g0 = m_GravityStart + r[2] * m_GravityVariance;
  p.shape[2] = g0 * m_StepTime;
  // The step is scaled by step time like the start value, so the factor reaches m_GravityEnd x
  // m_StepTime at death.
  p.shape[3] = (m_GravityEnd - g0) * p.ageStep * m_StepTime;
  // The slot counts as alive now, although its vertex stays hidden until the next step writes it.
  --m_ToEmit;
  ++m_AliveCount;
}

void part_System::ActPaused(part_Particle& p) {
  // Paused particles keep their state, but their vertex is rewritten and they still count as
  // alive, so Draw keeps submitting.
  if (p.age < p.life)
    WriteVertex(p);
  else
    Hide(p);
}

template <bool kAttracted, bool kEmit>
void part_System::ActAge(part_Particle& p) {
  p.age += m_StepTime;
  if (p.age < p.life) {
    if constexpr (kAttracted)
      MoveAttracted(p);
    else
      MovePlain(p);
    WriteVertex(p);
    FloorTest(p);
  } else {
    Hide(p);
    // Only a slot already dead is refilled, and only while m_ToEmit lasts, so each step's quota is
    // taken in pool order.
    if constexpr (kEmit) {
      if (m_ToEmit > 0) Emit(p);
    }
  }
}

void part_System::Update() {
  // The action of a step by [paused][mode][particles to emit > 0].
  static constexpr Action kActions[2][2][2] = {
      {{&part_System::ActAge<false, false>, &part_System::ActAge<false, true>},
       {&part_System::ActAge<true, false>, &part_System::ActAge<true, true>}},
      {{&part_System::ActPaused, &part_System::ActPaused}, {&part_System::ActPaused, &part_System::ActPaused}}};
  if (!m_Finished) {
    if (m_Emitting) {
      // Fractions carry over between steps. Rate 50 at 1/60 gives 0.833, so the first step emits 0
      // and keeps 0.833; the second reaches 1.667, emits 1 and keeps 0.667.
      const float x = static_cast<float>(m_Rate) * m_StepTime + m_Fraction;
      m_ToEmit = static_cast<u32>(x);
      m_Fraction = x - static_cast<float>(m_ToEmit);
    } else {
      m_ToEmit = 0;
    }
    // With nothing alive and nothing due, the pool is skipped and m_AliveCount stays 0, which Draw
    // and the finish test rely on.
    if (m_AliveCount != 0 || m_ToEmit != 0) {
      m_AliveCount = 0;
      // The action is chosen once per step. m_ToEmit can reach zero mid-loop, which the emitting
      // variants re-check.
      m_Action = kActions[m_Paused ? 1 : 0][m_Mode != 0 ? 1 : 0][m_ToEmit > 0 ? 1 : 0];
      for (int i = 0; i < m_Count; ++i) (this->*m_Action)(m_pParticles[i]);
    }
    // Finishing needs emission off and a step with no live particle, so a paused system with live
    // particles never finishes.
    if (m_Emitting == 0 && m_AliveCount == 0) m_Finished = 1;
  }
  // Recorded even while finished, so the first emission after a restart spreads from the current
  // position.
  m_Previous = m_Position;
}

void part_System::Draw() const {
  if (m_AliveCount != 0 && m_pPacket != nullptr) gfx_RenderQueue::Call(m_pPacket);
}

void part_System::Reset() {
  // Reset leaves the system unfinished but not emitting. The next Update finds nothing alive and
  // marks it finished again, unless SetActive(1) comes first.
  m_Finished = 0;
  m_Emitting = 0;
  m_Fraction = 0.0f;
  m_ToEmit = 0;
  m_AliveCount = 0;
  const Vec4 unit{0.0f, 0.0f, 0.0f, 1.0f};
  for (int i = 0; i < m_Count; ++i) {
    part_Particle& p = m_pParticles[i];
    p.emitter = p.position = p.velocity = unit;
    for (int c = 0; c < 4; ++c) {
      p.colour[c] = c == 3 ? 1.0f : 0.0f;
      p.colourStep[c] = c == 3 ? 1.0f : 0.0f;
      p.shape[c] = 0.0f;
    }
    // Life 0 makes every slot dead on the next stepped Update, where ActAge hides its stale vertex
    // and may emit into it. Meanwhile Draw skips the packet because m_AliveCount is 0.
    p.age = p.reserved = p.life = p.ageStep = 0.0f;
  }
}
