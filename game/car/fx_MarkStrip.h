// A track-mark strip of one wheel: a scene object of layer 16 holding its segments (a
// node list); it registers with the effect object manager and rebuilds its segments'
// quads in the frames its list changed.
#pragma once

#include "game/car/fx_ListManager.h"
#include "render/scene/scn_SceneObject.h"

class fx_MarkStrip : public scn_SceneObject {
 public:
  fx_MarkStrip();
  // Gives its nodes back and unregisters.
  ~fx_MarkStrip() override;

  // Rebuilds the segments when the list changed since the last frame.
  void Update() override;

  fx_NodeList& Nodes() { return m_Nodes; }

 private:
  fx_NodeList m_Nodes;
  fx_ListManager* m_pManager;
};
