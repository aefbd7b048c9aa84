// The scene and the game under a time-attack menu (a record prompt, the result menu) in
// the HUD's tests: a backdrop of sky and grass, and a game whose tick the menu runs
// every frame.
#pragma once

#include "platform/display/Display.h"
#include "platform/machine/Machine.h"
#include "render/draw/gfx_Draw.h"
#include "render/scene/scn_Renderable.h"

namespace testsupport {

// Sky above y 200, grass below.
struct SkyAndGrass : scn_Renderable {
  SkyAndGrass() : scn_Renderable(0) {}
  void Draw() override {
    gfx_Draw::Get()->FillRect(0xFF4A78B0, 0.0f, 0.0f, 512.0f, 200.0f);
    gfx_Draw::Get()->FillRect(0xFF2E6B2A, 0.0f, 200.0f, 512.0f, 312.0f);
  }
};

// The game under the menu: counts its ticks, keeps the picture once the menu has been
// open a while (45 ticks), then chooses the menu's second item.
template <class Menu>
struct TickingGame {
  int ticks = 0;
  Menu* menu = nullptr;
  host::gs::Picture picture;
  static void Tick(void* context) {
    TickingGame* game = static_cast<TickingGame*>(context);
    if (++game->ticks == 45) {
      host::ConsumeTime(2 * host::kFieldNs);
      game->picture = host::display::CurrentPicture();
      game->menu->SetResult(1);
    }
  }
};

}  // namespace testsupport
