/*
 * Refreshes the view's frustum before making it current, clearing it and drawing the given layer
 * range, so culling uses this frame's matrix.
 */
#include "tv/camera/cam_RaceCamera.h"

#include "render/device/Renderer.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"

void cam_DrawThroughView(gfx_View* view, int first, int last) {
  view->UpdateFrustum();
  gfx_RenderQueue::SetView(view);
  Renderer_ClearView(view);
  gfx_RenderQueue::SelectViewport(0);
  scn_Scene::Get()->DrawLayers(view, first, last);
}
