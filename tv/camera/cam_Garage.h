// The garage camera, "Garage": current while the garage screen is up; it draws only the
// overlay layers.
#pragma once

#include "tv/camera/cam_RaceCamera.h"

class cam_Garage : public cam_RaceCamera {
 public:
  // owner: the garage screen that makes it (kept for the screen's own use).
  explicit cam_Garage(void* owner);
  ~cam_Garage() override;
  void SetUpViewport() override;
  void Activate() override { SetUpViewport(); }
  void Render() override;
  void Deactivate() override {}

 private:
  void* m_pOwner;

 public:
  void* Owner() const { return m_pOwner; }
};
