// The effects of one car (not of a ghost, which has none): two exhaust flames, the
// sparks under the floor, the water spray in the wet, the tail-light flare with its
// light reflection on the road, and the oil smoke of a leaking car (one of the particle
// manager's two, taken from another car if need be).
#pragma once

#include "core/maths/Matrix44.h"
#include "core/maths/Vector.h"

class car_Shadow;
class cl_Car;
class LodMeshInstance;
class part_ExhaustFlame;
class part_LightFlare;
class part_OilSmoke;
class part_Sparks;
class part_WaterSpray;

class car_Effects {
 public:
  explicit car_Effects(int ghost);
  ~car_Effects();
  car_Effects(const car_Effects&) = delete;
  car_Effects& operator=(const car_Effects&) = delete;

  // Both flames removed and two new ones taken; both offsets (0, 0, 0, 1).
  void RestartExhausts();
  void SetExhaustOffset(int index, const Vec3& offset);
  void SetSparksOffset(const Vec3& offset);
  void SetSparkValue(float height);
  void SetSparks(int on);
  void TriggerExhaust(int on);
  // Places everything at the body matrix; the flare's mode and the reflection's alpha.
  void Update(const Matrix44& matrix, int shown, int zone33);
  // The water spray: active from 5.0 forward speed in the wet, on hard ground, outside
  // a sound zone.
  void SetSpeed(float forwardSpeed);
  void TakeOilSmoke(cl_Car* car);
  void ReturnOilSmoke();
  // Shows or hides the reflection and switches the flare off when hiding.
  void SetShown(int on);
  void SetZone(int zone) { m_Zone = zone; }
  void SetRearHardGround(int hard) { m_RearHardGround = hard; }
  // The light reflection's linked instance (the body).
  void SetReflectionInstance(LodMeshInstance* body);

  int RearHardGround() const { return m_RearHardGround; }
  part_WaterSpray* WaterSpray() const { return m_pWaterSpray; }
  part_Sparks* Sparks() const { return m_pSparks; }
  part_OilSmoke* OilSmoke() const { return m_pOilSmoke; }
  part_LightFlare* Flare() const { return m_pFlare; }
  part_ExhaustFlame* Exhaust(int i) const { return m_pExhaust[i]; }
  car_Shadow* Reflection() const { return m_pReflection; }
  // The oil smoke's owner gives it up (another car took it).
  void LoseOilSmoke() { m_pOilSmoke = nullptr; }

 private:
  Vec4 m_ExhaustOffset[2] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 1.0f}};
  part_ExhaustFlame* m_pExhaust[2] = {};
  int m_RearHardGround = 1;
  int m_Wet = 0;
  float m_Shade = 0.0f;
  part_WaterSpray* m_pWaterSpray = nullptr;
  Vec4 m_SprayOffset{0.0f, 0.0f, 0.85f, 1.0f};
  part_Sparks* m_pSparks = nullptr;
  Vec4 m_SparksOffset{0.0f, 0.0f, -1.25f, 1.0f};
  float m_SparkHeight = 0.0f;
  part_OilSmoke* m_pOilSmoke = nullptr;
  Vec4 m_OilOffset{0.0f, 0.2f, -1.5f, 1.0f};
  part_LightFlare* m_pFlare = nullptr;
  car_Shadow* m_pReflection = nullptr;
  Vec4 m_FlareOffset{0.0f, 0.3f, -1.685f, 1.0f};
  int m_Zone = 0;
  int m_Ghost;
};
