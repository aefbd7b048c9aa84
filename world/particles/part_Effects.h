// The particle effects of the race. Each particle effect embeds a particle system
// (part_System) with its own preset, an on flag (whether its owner wants it to emit),
// a way of following its emitter and, for some, a curve that moves the system's
// parameters with the effect's age. The scene updates every effect but the water spray
// once a frame (render layer 22; the exhaust flame and the tail-light flare on layer
// 17); the particle manager updates the water sprays, draws everything and owns every
// effect. Two sprite effects have no particles: the flash flare the marshals set off
// in the stands and a car's tail-light flare.
//
// The visibility gate closes every scene-updated particle effect's Update: when the
// system is in view and near enough its emission follows the on flag, otherwise it
// stops; then the system steps (its live particles go on ageing either way).
#pragma once

#include "core/maths/Matrix44.h"
#include "core/maths/Vector.h"
#include "platform/ee/eetypes.h"
#include "render/scene/scn_SceneObject.h"
#include "world/particles/part_System.h"

// What every particle effect has: an age, the system and the on flag.
class part_Effect {
 public:
  part_Effect() = default;
  virtual ~part_Effect() = default;
  part_Effect(const part_Effect&) = delete;
  part_Effect& operator=(const part_Effect&) = delete;

  // The system's Reset (subclasses add their own words).
  virtual void Reset() { m_System.Reset(); }

  part_System& System() { return m_System; }
  const part_System& System() const { return m_System; }
  int On() const { return m_On; }
  float Age() const { return m_Age; }

 protected:
  // Unless the system is paused, and only while it emits or has finished (not while
  // its last particles drain): age + 1/60 s. Returns the age.
  float AdvanceAge();
  // The visibility gate, then one step of the system.
  void Gate();

  float m_Age = 0.0f;
  part_System m_System;
  s32 m_On = 0;
};

// The start lights' fountain (always preset 1).
class part_Bubbles : public part_Effect, public scn_SceneObject {
 public:
  explicit part_Bubbles(int preset);
  void SetTransform(const Matrix44& matrix) { m_System.SetTransform(matrix, 1); }
  void SetActive(int flag);
  void Update() override { Gate(); }
};

class part_GravelSpray : public part_Effect, public scn_SceneObject {
 public:
  part_GravelSpray();
  // Start (r, g, b, 0.7), no variance, end (r, g, b, 1).
  void SetColour(const Vec4& rgb);
  // Stored times 2.2.
  void SetSpeed(float speed) { m_Speed = speed * 2.2f; }
  float Speed() const { return m_Speed; }
  // Emitted from 0.33 behind the wheel centre (ahead of it when reversing), 0.2 down;
  // the particles stay relative to that point.
  void SetTransform(const Matrix44& matrix);
  void SetActive(int flag);
  void Update() override;

 private:
  float m_Speed = 0.0f;
};

// A dust or grass cloud (kind: the smaller cloud; big: the player's car's).
class part_GroundCloud : public part_Effect, public scn_SceneObject {
 public:
  part_GroundCloud(int kind, int big);
  // Start (r, g, b, a x 0.2), no variance, end (r, g, b, 0).
  void SetColour(const Vec4& rgba);
  void SetSpeed(float speed) { m_Speed = speed * 2.2f; }
  float Speed() const { return m_Speed; }
  void SetKind(int kind) { m_Kind = kind; }
  int Kind() const { return m_Kind; }
  void SetTransform(const Matrix44& matrix) { m_System.SetTransform(matrix, 1); }
  // Also the attraction: a cloud is pulled only while it is on.
  void SetActive(int flag);
  void Update() override;

 private:
  s32 m_Kind;
  float m_Speed = 0.0f;
};

// One burst of an exhaust: burns from its construction for 0.075 s of age.
class part_ExhaustFlame : public part_Effect, public scn_SceneObject {
 public:
  part_ExhaustFlame();
  // The particles stay relative to matrix x offset; the push turns with the car.
  void SetTransform(const Matrix44& matrix, const Vec4& offset);
  void SetActive(int flag);
  void Reset() override;
  void Update() override;
};

class part_Sparks : public part_Effect, public scn_SceneObject {
 public:
  part_Sparks();
  // Emitted at matrix x offset with its height replaced; particles relative to it.
  void SetTransform(const Matrix44& matrix, const Vec4& offset, float height);
  // Switching on from off restarts the age: sparks fly for 0.15 s of age.
  void SetActive(int flag);
  void Reset() override;
  void Update() override;
  const Matrix44& Emitter() const { return m_Emitter; }

 private:
  Matrix44 m_Emitter = Matrix44::kIdentity;
};

// The curve of an oil smoke: its parameters move from the start to the end values over
// the duration.
struct part_SmokeCurve {
  float colourStart[4], colourEnd[4], colourRate[4], colourVariance[4];
  float duration;
  float lifeStart, lifeEnd, lifeRate;
  float sizeStartStart, sizeStartEnd, sizeEndStart, sizeEndEnd, sizeStartRate, sizeEndRate;
  float sizeVariance;
};

// One of the manager's two oil smokes, lent to a leaking car.
class part_OilSmoke : public part_Effect, public scn_SceneObject {
 public:
  part_OilSmoke();
  // Placed at matrix x offset, world space.
  void SetTransform(const Matrix44& matrix, const Vec4& offset);
  // Age 0, on, emitting (the manager's TakeOilSmoke).
  void Restart();
  // Off, emission off, particles dead, age 0 (the manager's ReturnOilSmoke).
  void Stop();
  void Reset() override;
  void Update() override;
  const part_SmokeCurve& Curve() const { return m_Curve; }

  // The car that holds it: set and cleared by the cars, not read here.
  void* m_pOwner = nullptr;

 private:
  void SetCurves();

  part_SmokeCurve m_Curve{};
  Matrix44 m_Emitter = Matrix44::kIdentity;
};

class part_TyreSmoke : public part_Effect, public scn_SceneObject {
 public:
  part_TyreSmoke(int kind, int big);
  void SetTransform(const Matrix44& matrix) { m_System.SetTransform(matrix, 1); }
  // Switching on a system that does not emit restarts the colour curve.
  void SetActive(int flag);
  void Reset() override;
  void Update() override;

 private:
  void RestartCurve();

  float m_Duration = 3.0f;
  float m_ColourStart[4] = {0.9f, 0.9f, 0.95f, 0.3f};
  float m_ColourEnd[4] = {0.5f, 0.5f, 0.55f, 0.7f};
  float m_ColourRate[4] = {};
};

// Updated by the manager (nearest three emit), not by the scene.
class part_WaterSpray : public part_Effect {
 public:
  part_WaterSpray();
  // v = speed x 2.2; above |v| = 20 the spray grows and rises with the speed.
  void SetSpeed(float speed);
  float Speed() const { return m_Speed; }
  void SetTransform(const Matrix44& matrix, const Vec4& offset);
  // The on flag and the emission (the car switches both).
  void SetActive(int flag);
  void Update();

  float m_ViewDistance = 0.0f;

 private:
  float m_Speed = 0.0f;
  float m_SizeAdd = 0.0f, m_SizeEndAdd = 0.0f, m_AttractorHeight = 0.0f, m_StrengthAdd = 1.0f;
  Matrix44 m_Emitter = Matrix44::kIdentity;
};

// A flash in the stands: a sprite that grows for 0.3 s and vanishes.
class part_Flare : public scn_SceneObject {
 public:
  part_Flare();
  ~part_Flare() override;

  void Start();
  void Stop();
  void SetPosition(const Vec4& point);
  void SetPaused(int flag) { m_Paused = flag; }
  void Update() override;
  void Draw() const;

  int IsRunning() const { return m_Running; }
  float Age() const { return m_Age; }
  // The sprite's size (w of its vertex).
  float Size() const;

 private:
  float m_Age = 0.0f;
  void* m_pPacket = nullptr;
  u32* m_pVertex = nullptr;
  Vec4 m_Position{0.0f, 0.0f, 0.0f, 1.0f};  // negated
  s32 m_Running = 0;
  s32 m_Paused = 0;
};

// A car's tail light: a lens quad drawn at the light (one mesh shared by every light
// flare) and a glow sprite. Mode 0 off, 1 on, 2 flashing.
class part_LightFlare : public scn_SceneObject {
 public:
  part_LightFlare();
  ~part_LightFlare() override;

  // Any mode but 0, 1 and 2 is 0. A change sets the alpha: 255 on, 0 off.
  void SetMode(int mode);
  // Hidden when the light lies 10000 scaled units or more from the current view's eye
  // (or there is no view); otherwise placed at matrix x offset.
  void SetTransform(const Matrix44& matrix, const Vec4& offset);
  void Update() override;
  void DrawLens() const;
  void DrawGlow() const;

  int Mode() const { return m_Mode; }
  int Alpha() const { return m_Alpha; }
  int IsHidden() const { return m_Hidden; }
  const Matrix44& FlareMatrix() const { return m_Matrix; }
  const u32* GlowVertex() const { return m_pVertex; }

  // Releases the shared lens mesh once no light flare uses it (the race assets'
  // unload calls it after the manager has gone).
  static void FreeSharedMesh();
  static const void* SharedMesh();
  static int SharedMeshUsers();
  // host: forgets the previous machine's lens mesh (its memory went with it).
  static void ForgetMachine();

 private:
  void* m_pPacket = nullptr;
  u32* m_pVertex = nullptr;
  s32 m_Hidden = 0;
  s32 m_Mode = 0;
  s32 m_Alpha = 0;
  Matrix44 m_Matrix = Matrix44::kIdentity;
};
