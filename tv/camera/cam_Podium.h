// The podium camera, "podium": pointed by the podium ceremony from a given eye to a given
// target; it sets the client's view-override flag while current.
#pragma once

#include "tv/camera/cam_RaceCamera.h"

class cam_RaceClient;

class cam_Podium : public cam_RaceCamera {
 public:
  explicit cam_Podium(cam_RaceClient* client);
  ~cam_Podium() override;
  void SetUpViewport() override;
  void Activate() override;
  void Render() override;
  void Deactivate() override;
  void SetEyeAndTarget(const float* eye, const float* target);

 private:
  cam_RaceClient* m_pClient;
  float m_Eye[3] = {};
  float m_Target[3] = {};
};
