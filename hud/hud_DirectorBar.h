// The replay director strip shown over a replay (render layer OverlayBack, 25), made by
// the display mode's replay mode. It draws nothing yet.
#pragma once

#include "render/scene/scn_Renderable.h"

class hud_DirectorBar : public scn_Renderable {
 public:
  hud_DirectorBar() : scn_Renderable(25) {}
  void Draw() override {}
};
