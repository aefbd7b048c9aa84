// The race camera of the overlay pictures: a full 512 x 512 view that clears itself and
// draws the scene, and a still backdrop (sky, grass, a grey road with its centre line)
// for the overlays to lie on.
#pragma once

#include "render/camera/cam_Camera.h"
#include "render/device/Renderer.h"
#include "render/draw/gfx_Draw.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/scene/scn_Renderable.h"
#include "render/scene/scn_Scene.h"
#include "render/queue/gfx_View.h"

namespace testsupport {

struct StillCamera : cam_Camera {
  StillCamera() : cam_Camera("still") { m_pView = gfx_View_Create(); }
  ~StillCamera() override { gfx_View_Destroy(&m_pView); }
  void SetUpViewport() override { m_pView->SetViewport(0, 0, 512, 512); }
  void Activate() override { SetUpViewport(); }
  void Deactivate() override {}
  void Render() override {
    gfx_RenderQueue::SetView(m_pView);
    Renderer_ClearView(m_pView);
    scn_Scene::Get()->Draw(m_pView);
  }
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
