// The particle effects the particle manager hands out: each keeps what its owner sets
// each frame (placement, on or off, strength, colour, mode). Their emitters are not
// built yet: the effects hold their state and draw nothing.
#pragma once

#include "core/maths/Matrix44.h"

class part_Effect {
 public:
  virtual ~part_Effect() = default;
  // Placed at the matrix, moved by the offset in the matrix's axes.
  void SetTransform(const Matrix44& matrix, const Vec4& offset);
  void SetActive(int on) { m_Active = on; }
  void SetColour(const Vec4& colour) { m_Colour = colour; }
  void SetStrength(float strength) { m_Strength = strength; }
  void SetKind(int kind) { m_Kind = kind; }
  int Active() const { return m_Active; }
  const Vec4& Colour() const { return m_Colour; }
  float Strength() const { return m_Strength; }
  int Kind() const { return m_Kind; }
  const Vec4& Position() const { return m_Position; }

 private:
  int m_Active = 0;
  int m_Kind = 0;
  float m_Strength = 0.0f;
  Vec4 m_Colour{1.0f, 1.0f, 1.0f, 1.0f};
  Vec4 m_Position{0.0f, 0.0f, 0.0f, 1.0f};
};

class part_TyreSmoke : public part_Effect {};
class part_GroundCloud : public part_Effect {};
class part_GravelSpray : public part_Effect {};
class part_ExhaustFlame : public part_Effect {};

class part_Sparks : public part_Effect {
 public:
  void SetHeight(float height) { m_Height = height; }
  float Height() const { return m_Height; }

 private:
  float m_Height = 0.0f;
};

class part_WaterSpray : public part_Effect {
 public:
  void SetSpeed(float speed) { m_Speed = speed; }
  float Speed() const { return m_Speed; }

 private:
  float m_Speed = 0.0f;
};

// The tail-light flare: mode 0 off, 1 and 2 on. Its colour's alpha lights the road.
class part_LightFlare : public part_Effect {
 public:
  void SetMode(int mode) { m_Mode = mode; }
  int Mode() const { return m_Mode; }
  int Alpha() const { return m_Alpha; }

 private:
  int m_Mode = 0;
  int m_Alpha = 128;
};

// One of the two oil-smoke effects; its owner word names the car that has it.
class part_OilSmoke : public part_Effect {
 public:
  void* m_pOwner = nullptr;
};
