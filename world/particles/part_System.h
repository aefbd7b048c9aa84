// The particle engine under every particle effect of the race (tyre smoke, dust and
// grass clouds, gravel and water spray, sparks, exhaust flames, oil smoke, the start
// lights' fountain).
//
// A system owns a fixed pool of particles sized once by Create for the longest life at
// its steady rate, emits new particles into dead slots from an emitter that its effect
// moves every frame, moves them under a gravity-like push (and, in mode 1, a pull of
// constant strength towards an attracting point), and moves each particle's colour,
// size and gravity factor linearly over its life. Every particle keeps its sprite
// vertex (two quadwords) inside one render packet built by Create: Update writes the
// vertices in place through the memory alias the graphics hardware reads, so drawing a
// whole system is one call of that packet with the sprite program (kind 4, variant 1).
//
// Vertex pair: quadword 0 = -(position + draw offset) and twice the size in w;
// quadword 1 = the colour times (128, 128, 128, 255) as integers, clamped to 0..128
// (alpha 0..255). A hidden particle's pair is all zero.
//
// All randomness comes from the particle random source (VU0's random register), which
// the particle manager restarts every frame from its seed.
#pragma once

#include "core/maths/Matrix44.h"
#include "core/maths/Vector.h"
#include "platform/ee/eetypes.h"

// The particle random source: values in [1, 2).
void part_SeedRandom(float seed);
float part_RandomGet();
float part_RandomNext();

struct alignas(16) part_Particle {
  Vec4 emitter;   // emitter position at emission
  Vec4 position;  // world, or relative to the draw offset
  Vec4 velocity;  // displacement per step
  float colour[4];
  float colourStep[4];
  float age, reserved, life, ageStep;
  float shape[4];  // size, size step, gravity factor, gravity factor step
  u32* vertex;     // the particle's two quadwords in the packet (uncached alias)
};

class part_System {
 public:
  static constexpr int kBatchParticles = 15;
  static constexpr float kStepTime = 0.01666666f;

  part_System() = default;
  // Frees the pool; the packet goes to the scene's deferred release.
  ~part_System();
  part_System(const part_System&) = delete;
  part_System& operator=(const part_System&) = delete;

  // Sizes the pool (rate x (life + |variance|), rounded up), builds the packet, seeds
  // the random source with 46.0 and sets the defaults. Once per system.
  void Create(u32 rate, float life, float lifeVariance);

  void SetActive(int flag);
  void SetMode(int mode) { m_Mode = mode; }
  void SetTransform(const Matrix44& matrix, int useTranslation);
  void SetColours(const float* start, const float* variance, const float* end);
  void SetSize(float start, float variance, float end);
  void SetGravity(float start, float variance, float end);
  void SetGravityDirection(const Vec4& direction);
  void SetSpeed(float speed, float variance);
  void SetConeAngle(float degrees);
  void SetAttractor(const Vec4& point, float strength);
  void SetDrawOffset(const Vec4& point);
  void SetSpawnExtent(const Vec4& extent);
  // Held to the life the pool was sized for.
  void SetLife(float life);
  void SetMaxViewDistance(float distance) { m_MaxViewDistance = distance; }
  void SetPaused(int flag) { m_Paused = flag; }
  int IsPaused() const { return m_Paused; }

  // The scaled distance from the current view's eye to the emitter; the maximum view
  // distance + 5 when the emitter lies behind the view or there is no view.
  float ViewDistance() const;
  // 1 when in view and near enough; otherwise emission off and 0.
  int CheckVisible();
  void Update();
  // One call of the packet while some particle was written or emitted last step.
  void Draw() const;
  // Every particle dead at once.
  void Reset();

  int Count() const { return m_Count; }
  const part_Particle& Particle(int i) const { return m_pParticles[i]; }
  int AliveCount() const { return m_AliveCount; }
  int IsEmitting() const { return m_Emitting; }
  int IsFinished() const { return m_Finished; }
  int Mode() const { return m_Mode; }
  u32 ToEmit() const { return m_ToEmit; }
  float Fraction() const { return m_Fraction; }
  float Life() const { return m_Life; }
  float MaxViewDistance() const { return m_MaxViewDistance; }
  const Vec4& Position() const { return m_Position; }
  const Vec4& DrawOffset() const { return m_DrawOffset; }
  const Vec4& Attractor() const { return m_Attractor; }
  const Vec4& AttractorWorld() const { return m_AttractorWorld; }
  const float* ColourStart() const { return m_ColourStart; }
  const float* ColourEnd() const { return m_ColourEnd; }
  float SizeStart() const { return m_SizeStart; }
  float SizeVariance() const { return m_SizeVariance; }
  float SizeEnd() const { return m_SizeEnd; }
  const float* RandomScratch() const { return m_Random; }
  const void* Packet() const { return m_pPacket; }

 private:
  using Action = void (part_System::*)(part_Particle& p);

  void Emit(part_Particle& p);
  void WriteVertex(part_Particle& p);
  static void Hide(part_Particle& p);
  void MovePlain(part_Particle& p);
  void MoveAttracted(part_Particle& p);
  void FloorTest(part_Particle& p) const;
  // The rows of the action table: paused, or aged and moved (attracted or plain), a
  // dead particle emitted again while particles are to be emitted.
  void ActPaused(part_Particle& p);
  template <bool kAttracted, bool kEmit>
  void ActAge(part_Particle& p);

  // Emitter.
  Vec4 m_Previous{0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 m_Position{0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 m_AccelerationStep{};
  float m_Floor = 0.0f;
  // Attractor: local point and strength; world point and scaled strength.
  Vec4 m_Attractor{0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 m_AttractorWorld{};
  float m_ColourStart[4] = {};
  float m_ColourVariance[4] = {};
  float m_ColourEnd[4] = {};
  float m_SizeStart = 0.0f, m_SizeVariance = 0.0f, m_SizeEnd = 0.0f;
  float m_GravityStart = 0.0f, m_GravityVariance = 0.0f, m_GravityEnd = 0.0f;
  float m_Speed = 0.0f, m_SpeedVariance = 0.0f;
  float m_StepTime = kStepTime;
  float m_Life = 0.0f, m_LifeVariance = 0.0f, m_MaxLife = 0.0f;
  float m_Cone = 0.0f;
  u32 m_Rate = 0;
  float m_Fraction = 0.0f;
  u32 m_ToEmit = 0;
  s32 m_AliveCount = 0;
  float m_MaxViewDistance = 40.0f;
  s32 m_Mode = 0;
  s32 m_Emitting = 0;
  s32 m_Finished = 1;
  s32 m_Paused = 0;
  float m_ColourScale[4] = {128.0f, 128.0f, 128.0f, 255.0f};
  float m_Random[8] = {};
  Vec4 m_DrawOffset{};
  Vec4 m_SpawnExtent{};
  Vec4 m_GravityDirection{0.0f, -9.8f, 0.0f, 1.0f};
  // Pool.
  s32 m_Count = 0;
  part_Particle* m_pParticles = nullptr;
  void* m_pPacket = nullptr;
  Action m_Action = nullptr;
};
