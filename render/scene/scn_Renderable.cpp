/*
 * Ties a renderable's lifetime and layer to the scene's draw lists; the first construction also
 * creates the scene through Get.
 */
#include "render/scene/scn_Renderable.h"

#include "render/scene/scn_Scene.h"

scn_Renderable::scn_Renderable(s32 layer) : m_Layer(layer) { scn_Scene::Get()->AddRenderable(this); }

scn_Renderable::~scn_Renderable() { scn_Scene::Get()->RemoveRenderable(this); }

void scn_Renderable::SetLayer(s32 layer) {
  if (!scn_ValidLayer(layer)) {
    scn_Scene::ReportBadLayer("scn_Renderable::SetLayer", layer);
    return;
  }
  // This removal happens before m_Layer changes, because RemoveRenderable finds the list by the
  // stored layer.
  scn_Scene::Get()->RemoveRenderable(this);
  m_Layer = layer;
  scn_Scene::Get()->AddRenderable(this);
}
