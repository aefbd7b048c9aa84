// The rail camera, "railcam": the pit-lane camera. Its eye glides along a rail (a named
// curve of the track: "pitrail", "pitrail1", "pitrail2"), keeping 2 to about 2.45 units
// from an aim point a short lead ahead of the car it follows, and always looks at that
// point. The lead is drawn afresh (0 to 9.96 in steps of 1/25.6) whenever the camera is
// placed anew: after SetUpViewport, SelectRail or SetTarget. The eye stays within the
// rail's points 1 to count - 1; while the client's clock is paused it keeps its place.
// Activate sets up the viewport and the client's view-override flag, as the pit camera
// does; Deactivate clears the flag.
#pragma once

#include "core/maths/Vector.h"
#include "tv/camera/cam_RaceCamera.h"

class cam_RaceClient;
class crv_Curve;
struct snd_Listener;

class cam_Rail : public cam_RaceCamera {
 public:
  explicit cam_Rail(cam_RaceClient* client);
  ~cam_Rail() override;
  void SetUpViewport() override;
  void Activate() override;
  void Render() override;
  void Deactivate() override;
  void PostRender() override;
  int GetShotTextId(int player) override { return 123; }
  hud_ViewedCar* GetTarget(int player) override { return m_pTarget; }
  // Refuses (0) a ghost car that is not shown.
  int SetTarget(int player, hud_ViewedCar* car) override;

  // Takes the client's curve of that name: 1 when it exists (the rail may become null).
  int SelectRail(const char* name);
  const crv_Curve* Rail() const { return m_pRail; }

  // Render's steps before drawing: the target, a fresh placement when due, the follow
  // step unless paused; 0 when there is no target or rail (the view keeps its matrix).
  int Advance();
  float EyeParameter() const { return m_EyeParameter; }
  float AimParameter() const { return m_AimParameter; }
  float Lead() const { return m_Lead; }
  const Vec4& EyePoint() const { return m_Eye; }
  const Vec4& AimPoint() const { return m_Aim; }
  void FillListener(snd_Listener& out) const;

 private:
  void Follow();

  hud_ViewedCar* m_pTarget = nullptr;
  Vec4 m_Aim{0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 m_Eye{0.0f, 0.0f, 0.0f, 1.0f};
  float m_AimParameter = 0.0f;
  float m_EyeParameter = 0.0f;
  float m_Speed = 0.0f;
  cam_RaceClient* m_pClient;
  const crv_Curve* m_pRail = nullptr;
  int m_Reset = 1;
  float m_Lead = 0.0f;
};
