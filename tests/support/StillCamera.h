// The race camera of the overlay pictures (the scene drawn into a full 512 x 512 view),
// and a still backdrop (sky, grass, a grey road with its centre line)
// for the overlays to lie on.
#pragma once

#include "render/camera/cam_SceneCamera.h"
#include "render/draw/gfx_Draw.h"
#include "render/scene/scn_Renderable.h"

namespace testsupport {

struct StillCamera : cam_SceneCamera {
  StillCamera() : cam_SceneCamera("still") {}
};

struct RoadBackdrop : scn_Renderable {
  RoadBackdrop() : scn_Renderable(0) {}
  void Draw() override {
    gfx_Draw* d = gfx_Draw::Get();
    d->FillRect(0xFF4A78B0, 0.0f, 0.0f, 512.0f, 200.0f);
    d->FillRect(0xFF2E6B2A, 0.0f, 200.0f, 512.0f, 312.0f);
    d->FillRect(0xFF5A5A5A, 160.0f, 200.0f, 192.0f, 312.0f);
    d->FillRect(0xFFE0E0E0, 252.0f, 220.0f, 8.0f, 292.0f);
  }
};

}  // namespace testsupport
