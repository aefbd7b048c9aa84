// A car and a client as the race cameras see them, made in code: the car's matrix,
// motion, hints and clock are plain fields the tests set.
#pragma once

#include "core/maths/Matrix44.h"
#include "hud/hud_ViewedCar.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/crv_CurveSet.h"
#include "tv/camera/cam_RaceClient.h"

// Every view query returns a plain field the test sets directly; the defaults describe a shown,
// non-ghost car over the track, with the intro over, team 1, sound id 7 and no aid (kind -1).
struct TestCar : hud_ViewedCar {
  Matrix44 matrix = Matrix44::kIdentity;
  Vec4 velocity{0.0f, 0.0f, 0.0f, 0.0f};
  float speed = 0.0f, acceleration = 0.0f, now = 0.0f;
  int state = 0, overTrack = 1, aidKind = -1, aidSide = 0, flag6 = 0, soundId = 7, inCar = 0, ghost = 0, shown = 1,
      team = 1, introOver = 1;
  hud_CarView* view = nullptr;

  // Writes only row 3, the translation, so it can be called before or after Face without undoing
  // the orientation.
  void Place(float x, float y, float z) {
    matrix.m[3][0] = x;
    matrix.m[3][1] = y;
    matrix.m[3][2] = z;
  }
  // Forward axis along (fx, 0, fz), up world up.
  void Face(float fx, float fz) {
    // Row 2 is forward, row 1 world up, row 0 the side (fz, 0, -fx); for example, Face(1, 0) gives
    // forward +x and side -z. Nothing normalises, so (fx, fz) should already be a unit vector.
    matrix.m[2][0] = fx, matrix.m[2][1] = 0.0f, matrix.m[2][2] = fz;
    matrix.m[1][0] = 0.0f, matrix.m[1][1] = 1.0f, matrix.m[1][2] = 0.0f;
    matrix.m[0][0] = fz, matrix.m[0][1] = 0.0f, matrix.m[0][2] = -fx;
  }

  const Matrix44& ViewMatrix() const override { return matrix; }
  Vec4 ViewVelocity() const override { return velocity; }
  float ViewSpeed() const override { return speed; }
  float ViewForwardAcceleration() const override { return acceleration; }
  int ViewStateWord() const override { return state; }
  // Returns the flag without writing to point.
  int ViewOverTrack(Vec4& point) const override { return overTrack; }
  int ViewAidKind() const override { return aidKind; }
  int ViewAidSide() const override { return aidSide; }
  int ViewFlag6() const override { return flag6; }
  int ViewSoundId() const override { return soundId; }
  int ViewInCar() const override { return inCar; }
  void SetInCar(int value) override { inCar = value; }
  int ViewGhost() const override { return ghost; }
  int ViewShown() const override { return shown; }
  int ViewTeamNumber() const override { return team; }
  void SetCarView(hud_CarView* v) override { view = v; }
  hud_CarView* CarView() const override { return view; }
  float ViewClientTime() const override { return now; }
  int ViewIntroOver() const override { return introOver; }
};

// The position set and track description are always null here, so the cameras take their no-track
// paths; curves, racing line and cars are filled in by each test.
struct TestClient : cam_RaceClient {
  int viewOverride = 0, paused = 0;
  crv_CurveSet curves;
  const crv_Curve* racingLine = nullptr;
  hud_ViewedCar* controlled = nullptr;
  hud_ViewedCar* entity = nullptr;

  void SetViewOverride(int on) override { viewOverride = on; }
  int ViewOverride() const override { return viewOverride; }
  const crv_CurveSet* CameraCurves() const override { return &curves; }
  const crv_Curve* CameraRacingLine() const override { return racingLine; }
  const trk_GridPositions* CameraPositionSet() const override { return nullptr; }
  const info_Track* CameraTrack() const override { return nullptr; }
  // Only index 3 yields a car, and only for player 0 below; all other indexes and players get
  // null.
  hud_ViewedCar* CameraEntityCar(int index) const override { return index == 3 ? entity : nullptr; }
  hud_ViewedCar* CameraControlledCar(int player) const override { return player == 0 ? controlled : nullptr; }
  int CameraClockPaused() const override { return paused; }

  // A curve of count points along x, spacing apart, at height y; closed when asked.
  crv_Curve* AddLine(const char* name, int count, float spacing, bool closed = false) {
    // Point i is (spacing * i, 0, 0, 1); for example, 20 points at spacing 2 run from x = 0 to x =
    // 38. The closed flag is not used.
    crv_Curve* c = new crv_Curve(name);
    for (int i = 0; i < count; ++i) c->Points().push_back(Vec4{spacing * static_cast<float>(i), 0.0f, 0.0f, 1.0f});
    (void)closed;
    curves.Add(c);
    return c;
  }
};
