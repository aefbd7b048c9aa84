/*
 * Keeps each scene object registered with the scene singleton for as long as it lives: the
 * constructor adds it, the destructor removes it, and SetLayer registers it again.
 */
#include "render/scene/scn_SceneObject.h"

#include "render/scene/scn_Scene.h"

scn_SceneObject::scn_SceneObject(s32 layer) : m_Layer(layer) { scn_Scene::Get()->AddObject(this); }

scn_SceneObject::~scn_SceneObject() { scn_Scene::Get()->RemoveObject(this); }

const char* scn_SceneObject::GetLayerName() const { return scn_LayerName(m_Layer); }

void scn_SceneObject::SetLayer(s32 layer) {
  if (!scn_ValidLayer(layer)) return scn_Scene::ReportBadLayer("scn_SceneObject::SetLayer", layer);
  // Removal runs before m_Layer changes, so the object leaves the list of the layer it held.
  scn_Scene::Get()->RemoveObject(this);
  m_Layer = layer;
  scn_Scene::Get()->AddObject(this);
}
