// A still camera: a full-screen view of its own (512 x 512) that it clears and draws
// the whole scene into, for pictures whose content lies in the scene's layers (the HUD,
// overlays, captions) rather than in a view of the world.
#pragma once

#include "render/camera/cam_Camera.h"

class cam_SceneCamera : public cam_Camera {
 public:
  explicit cam_SceneCamera(const char* name);
  ~cam_SceneCamera() override;
  void SetUpViewport() override;
  void Activate() override;
  void Render() override;
  void Deactivate() override {}
};
