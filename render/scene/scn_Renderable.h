// The base of everything the scene draws. A renderable joins its render layer's draw
// list when it is constructed and leaves it when it is destroyed.
#pragma once

#include "platform/ee/eetypes.h"

class scn_Renderable {
 public:
  // Stores the layer and appends the renderable to the end of that layer's draw list.
  explicit scn_Renderable(s32 layer);
  scn_Renderable(const scn_Renderable&) = delete;
  scn_Renderable& operator=(const scn_Renderable&) = delete;
  // Leaves the layer's draw list.
  virtual ~scn_Renderable();

  // Appends this frame's packets to the render queue.
  virtual void Draw() = 0;
  // Draws into the rear-view mirror pass; the base draws nothing.
  virtual void DrawMirror() {}

  s32 GetLayer() const { return m_Layer; }
  // Leaves the old layer's list, stores the new layer and joins the new list at its
  // end. A layer outside 0-29 is refused: the renderable stays where it is.
  void SetLayer(s32 layer);

 private:
  s32 m_Layer;
};
