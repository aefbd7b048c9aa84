// The time attack's result menu: the game ticks under it while it waits, it answers the
// item chosen, its strings are copied within their room, and its picture with the code.
#include <gtest/gtest.h>

#include <string>

#include "core/system/sys_FrameTimer.h"
#include "hud/menus/menu_TimeAttackRecord.h"
#include "render/camera/cam_Camera.h"
#include "render/camera/cam_Manager.h"
#include "render/device/Renderer.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/queue/gfx_View.h"
#include "tests/hud/HudTestMachine.h"
#include "tests/hud/TimeAttackMenuGame.h"
#include "tests/support/StillCamera.h"

using Game = testsupport::TickingGame<menu_TimeAttackResult>;

TEST(TimeAttackResult, TheGameTicksUnderItAndItShowsTheCode) {
  Game game;
  RunHudMachine([&] {
    sys_FrameTimer::Start();
    testsupport::SkyAndGrass backdrop;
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
