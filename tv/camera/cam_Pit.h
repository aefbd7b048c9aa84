// The pit camera, "pit": watches one car in its pit box from one of three positions the
// track description defines ("pitcam0dist", "pitcam0ang", "pitcam0height",
// "pitcam0targetheight", and the same for 1 and 2): the eye stands at the distance and
// angle from the car's flattened forward axis, the given height up, looking at the given
// height above the car. Nothing is drawn while it has no car. The listener it sends
// takes the view's orientation.
#pragma once

#include "core/maths/Quaternion.h"
#include "tv/camera/cam_RaceCamera.h"

class cam_RaceClient;
struct snd_Listener;

class cam_Pit : public cam_RaceCamera {
 public:
  cam_Pit(cam_RaceClient* client, int entityIndex);
  ~cam_Pit() override;
  void SetUpViewport() override;
  void Activate() override;
  void Render() override;
  void Deactivate() override;
  void PostRender() override;
  int GetShotTextId(int player) override { return 124; }
  hud_ViewedCar* GetTarget(int player) override { return m_pCar; }
  int SetTarget(int player, hud_ViewedCar* car) override;

  void SetCar(hud_ViewedCar* car) { m_pCar = car; }
  void SetPosition(int position) { m_Position = position; }
  int GetPosition() const { return m_Position; }
  int CarIndex() const { return m_CarIndex; }
  // Places the eye and the orientation for the car and position: 0 without a car.
  int PlaceEye();
  const float* Eye() const { return m_Eye; }
  const Quaternion& Orientation() const { return m_Orientation; }
  int ListenerDue() const { return m_ListenerDue; }
  void FillListener(snd_Listener& out) const;

 private:
  hud_ViewedCar* m_pCar;
  cam_RaceClient* m_pClient;
  float m_Eye[3] = {};
  Quaternion m_Orientation{1.0f, 0.0f, 0.0f, 0.0f};
  int m_Position = -1;
  int m_CarIndex;
  int m_ListenerDue = 0;
};
