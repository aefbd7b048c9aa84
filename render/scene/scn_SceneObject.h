// The base of everything the scene updates once a frame. An object joins its render
// layer's update list when it is constructed and leaves it when it is destroyed.
#pragma once

#include "platform/ee/eetypes.h"

class scn_SceneObject {
 public:
  explicit scn_SceneObject(s32 layer);
  scn_SceneObject(const scn_SceneObject&) = delete;
  scn_SceneObject& operator=(const scn_SceneObject&) = delete;
  virtual ~scn_SceneObject();

  virtual void Update() = 0;

  s32 GetLayer() const { return m_Layer; }
  // The name of the object's layer (the scene's table; not to be copied or freed).
  const char* GetLayerName() const;
  // Leaves the old layer's list, stores the layer and joins the new one's list at its
  // end, also when the layer is the one it holds. A number outside 0-29 is refused: the
  // object stays where it is. Only the update registration moves.
  void SetLayer(s32 layer);

 private:
  s32 m_Layer;
};
