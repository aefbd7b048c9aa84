// The effects of one wheel: tyre smoke, dust and grass clouds, the gravel spray (only
// for the car driven from this client), the hub sparks of a wheel that has come off, and
// a track-mark strip of the effect object manager. Placed each record by the car.
#pragma once

#include "core/maths/Matrix44.h"

class fx_MarkStrip;
class part_GravelSpray;
class part_GroundCloud;
class part_Sparks;
class part_TyreSmoke;
class whl_Wheel;

class car_WheelEffects {
 public:
  car_WheelEffects(whl_Wheel* wheel, int bigEffects);
  // Gives its effects back: the strip, sparks, gravel spray, grass, dust and smoke.
  ~car_WheelEffects();
  car_WheelEffects(const car_WheelEffects&) = delete;
  car_WheelEffects& operator=(const car_WheelEffects&) = delete;

  // Smoke, dust and grass take the matrix; the sparks too, at their default offset.
  void SetTransform(const Matrix44& matrix);

  whl_Wheel* m_pWheel;
  part_TyreSmoke* m_pSmoke = nullptr;
  part_GroundCloud* m_pDust = nullptr;
  part_GroundCloud* m_pGrass = nullptr;
  part_GravelSpray* m_pGravel = nullptr;
  part_Sparks* m_pSparks = nullptr;
  fx_MarkStrip* m_pStrip = nullptr;
  int m_Running = 0;
};
