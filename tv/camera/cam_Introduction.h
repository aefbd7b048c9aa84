// The introduction camera, "introduction": a flight along the track's racing line at 64
// curve points a second, 1.5 units above it, starting 16 points past the point nearest
// the track's first camera position (the racing line's point 0 when the track has
// none). It counts laps as it passes that point and can be skipped with any button: an
// input sink swallows pad input while the camera exists; a press on the first frame or
// on the frame right after a press is consumed without skipping.
#pragma once

#include "core/maths/Quaternion.h"
#include "core/maths/Vector.h"
#include "hud/gui/hud_InputSink.h"
#include "tv/camera/cam_RaceCamera.h"

class cam_RaceClient;
class crv_Curve;

class cam_Introduction : public cam_RaceCamera {
 public:
  explicit cam_Introduction(cam_RaceClient* client);
  ~cam_Introduction() override;
  void SetUpViewport() override;
  void Activate() override { SetUpViewport(); }
  void Render() override;
  void Deactivate() override {}

  // The flight and the skip latch of one frame at game time now (Render's steps before
  // drawing); 0 when there is no racing line to fly along.
  int Advance(float now);

  int Laps() const { return m_Laps; }
  int SkipRequested() const { return m_SkipRequested; }
  float Parameter() const { return m_Parameter; }
  float StartParameter() const { return m_StartParameter; }
  const Vec4& Eye() const { return m_Eye; }
  hud_InputSink& InputSink() { return m_Sink; }

 private:
  int Fly(float now);

  cam_RaceClient* m_pClient;
  hud_InputSink m_Sink;
  float m_StartTime;
  const crv_Curve* m_pCurve = nullptr;
  Vec4 m_Lift{0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 m_Eye{0.0f, 0.0f, 0.0f, 1.0f};
  Quaternion m_Orientation{1.0f, 0.0f, 0.0f, 0.0f};
  float m_Parameter = 0.0f;
  float m_StartParameter = 0.0f;
  float m_PreviousParameter = 0.0f;
  float m_LastTime = 0.0f;
  int m_PressLatch = 0;
  int m_FirstFrame = 1;
  int m_SkipRequested = 0;
  int m_Laps = 0;
};
