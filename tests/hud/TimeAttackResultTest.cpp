// The time attack's result menu: the game ticks under it while it waits, it answers the
// item chosen, its strings are copied within their room, and its picture with the code.
#include <gtest/gtest.h>

#include <string>

#include "core/system/sys_FrameTimer.h"
#include "hud/menus/menu_TimeAttackRecord.h"
#include "platform/machine/Machine.h"
#include "render/camera/cam_Camera.h"
#include "render/camera/cam_Manager.h"
#include "render/device/Renderer.h"
#include "render/draw/gfx_Draw.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "render/scene/scn_Scene.h"
#include "tests/hud/HudTestMachine.h"
#include "tests/support/StillCamera.h"

namespace {

struct Backdrop : scn_Renderable {
  Backdrop() : scn_Renderable(0) {}
  void Draw() override {
    gfx_Draw::Get()->FillRect(0xFF4A78B0, 0.0f, 0.0f, 512.0f, 200.0f);
    gfx_Draw::Get()->FillRect(0xFF2E6B2A, 0.0f, 200.0f, 512.0f, 312.0f);
  }
};

// The game under the menu: counts its ticks, keeps the picture once the menu has been
// open a while and then chooses "stop".
struct Game {
  int ticks = 0;
  menu_TimeAttackResult* menu = nullptr;
  host::gs::Picture picture;
  static void Tick(void* context) {
    Game* game = static_cast<Game*>(context);
    if (++game->ticks == 45) {
      host::ConsumeTime(2 * host::kFieldNs);
      game->picture = host::display::CurrentPicture();
      game->menu->SetResult(1);
    }
  }
};

}  // namespace

TEST(TimeAttackResult, TheGameTicksUnderItAndItShowsTheCode) {
  Game game;
  RunHudMachine([&] {
    sys_FrameTimer::Start();
    Backdrop backdrop;
    testsupport::StillCamera still;
    cam_Manager::Get()->Add(&still);
    cam_Manager::Get()->Select(&still);
    // A longer time text than the menu has room for is cut, not overrun.
    const std::string longText(400, '9');
    menu_TimeAttackResult cut(nullptr, nullptr, 1, 0, longText.c_str(), "ABCDEFGH");
    EXPECT_EQ(std::u16string(cut.TimeText()).size(), 255u);
    EXPECT_EQ(cut.ShowsCode(), 0) << "a code earned without a new best is not shown";

    game.menu = new menu_TimeAttackResult(&Game::Tick, &game, 1, 1, "1:23.456", "QX7WPL2M");
    EXPECT_EQ(game.menu->ShowsCode(), 1);
    EXPECT_EQ(game.menu->Run(), menu_TimeAttackResult::kEnd);
    EXPECT_EQ(game.ticks, 45) << "one game tick a frame while it waits";
    delete game.menu;
    cam_Manager::Get()->Remove(&still);
  });
  ExpectHudGolden(game.picture, "timeattack_result.png");
}
