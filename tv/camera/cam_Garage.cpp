/*
 * Creates its own view with a 0.3 to 20.0 perspective and a 512 by 512 viewport, and draws only
 * the overlay-back through debug layers through it.
 */
#include "tv/camera/cam_Garage.h"

#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"

cam_Garage::cam_Garage(void* owner) : cam_RaceCamera("Garage"), m_pOwner(owner) {
  m_pView = gfx_View_Create();
  m_pView->SetPerspective(0.3f, 20.0f, 0.5f);
}

cam_Garage::~cam_Garage() { gfx_View_Destroy(&m_pView); }

void cam_Garage::SetUpViewport() { m_pView->SetViewport(0, 0, 512, 512); }

void cam_Garage::Render() { cam_DrawThroughView(m_pView, LAYER_OVERLAYBACK, LAYER_DEBUG); }
