// Helpers shared by the computer driver's implementation files (not part of its
// interface): the server and race it drives in, small vector arithmetic on the ground
// plane, and the car's four computer controls written one at a time.
#pragma once

#include "core/maths/math_Float.h"
#include "core/maths/Vector.h"
#include "server/physics/vantrasv_CarDynamics.h"

class crv_Curve;
class info_Track;
class race_GrandPrix;
class ai_StateMarkers;

namespace ai {

inline constexpr float kMphPerMs = 2.23694f;
inline constexpr int kKindRace = 7;

// The record's car's server, else the running race server; null outside a session.
vantrasv_Server* ServerOf(const vantrasv_CarDynamics* car);
float Clock(const vantrasv_CarDynamics* car);
const race_GrandPrix* GrandPrix(const vantrasv_CarDynamics* car);
// The session kind and game type (0 without a race description).
int SessionKind(const vantrasv_CarDynamics* car);
int GameType(const vantrasv_CarDynamics* car);
const info_Track* TrackInfo(const vantrasv_CarDynamics* car);
// The track's street-circuit mark.
bool Monaco(const vantrasv_CarDynamics* car);
const crv_Curve* RacingLine(const vantrasv_CarDynamics* car);
const crv_Curve* PitLane(const vantrasv_CarDynamics* car);
// A named curve of the loaded track, or null.
const crv_Curve* NamedPath(const vantrasv_CarDynamics* car, const char* name);
const ai_StateMarkers* Markers(const vantrasv_CarDynamics* car);
int SessionOver(const vantrasv_CarDynamics* car);

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Abs(float v) { return v < 0.0f ? -v : v; }
inline Vec4 Flat(const Vec4& v) { return {v.x, 0.0f, v.z, 0.0f}; }
inline Vec4 Sub(const Vec4& a, const Vec4& b) { return {a.x - b.x, 0.0f, a.z - b.z, 0.0f}; }
inline Vec4 Add(const Vec4& a, const Vec4& b) { return {a.x + b.x, 0.0f, a.z + b.z, 0.0f}; }
inline Vec4 Scale(const Vec4& v, float s) { return {v.x * s, 0.0f, v.z * s, 0.0f}; }
inline float DotXZ(const Vec4& a, const Vec4& b) { return a.x * b.x + a.z * b.z; }
inline float LengthXZ(const Vec4& v) { return Float_Sqrt(v.x * v.x + v.z * v.z); }
// i taken round a curve of n points.
inline int Wrap(int i, int n) {
  if (n <= 0) return 0;
  i %= n;
  return i < 0 ? i + n : i;
}

inline void SetThrottle(vantrasv_CarDynamics* car, float v) {
  car->SetComputerControls(car->ComputerSteering(), v, car->ComputerBrake(), car->ComputerClutch());
}
inline void SetBrake(vantrasv_CarDynamics* car, float v) {
  car->SetComputerControls(car->ComputerSteering(), car->ComputerThrottle(), v, car->ComputerClutch());
}
inline void SetSteering(vantrasv_CarDynamics* car, float v) {
  car->SetComputerControls(v, car->ComputerThrottle(), car->ComputerBrake(), car->ComputerClutch());
}

}  // namespace ai
