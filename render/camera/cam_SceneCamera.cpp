/*
 * Creates its view on construction and destroys it on destruction. Activate only sets the 512 x
 * 512 viewport, and Render makes the view current, clears it and draws the scene into it.
 */
#include "render/camera/cam_SceneCamera.h"

#include "render/device/Renderer.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"

cam_SceneCamera::cam_SceneCamera(const char* name) : cam_Camera(name) { m_pView = gfx_View_Create(); }

cam_SceneCamera::~cam_SceneCamera() { gfx_View_Destroy(&m_pView); }

void cam_SceneCamera::SetUpViewport() { m_pView->SetViewport(0, 0, 512, 512); }

void cam_SceneCamera::Activate() { SetUpViewport(); }

void cam_SceneCamera::Render() {
  gfx_RenderQueue::SetView(m_pView);
  Renderer_ClearView(m_pView);
  scn_Scene::Get()->Draw(m_pView);
}
