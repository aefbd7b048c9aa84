// The time attack's record prompts: each screen kind's items and codes for both ports
// (the port items swap texts, never codes), the game ticking under a prompt, the code of
// the chosen item, and the picture of the no-space prompt.
#include <gtest/gtest.h>

#include <vector>

#include "core/system/sys_FrameTimer.h"
#include "hud/menus/menu_TimeAttackRecord.h"
#include "render/camera/cam_Manager.h"
#include "tests/hud/HudTestMachine.h"
#include "tests/hud/TimeAttackMenuGame.h"
#include "tests/support/StillCamera.h"

using Game = testsupport::TickingGame<menu_TimeAttackRecord>;

TEST(TimeAttackRecord, EachScreenKindsItemsAndCodesForBothPorts) {
  struct Case {
    int kind;
    int port;
    std::vector<int> items;
    std::vector<int> codes;
  };
  using R = menu_TimeAttackRecord;
  const Case cases[] = {
      {0, 0, {785, 784}, {R::kBack, R::kYes}},
      {1, 0, {781, 782, 783}, {R::kThisPort, R::kOtherPort, R::kLeave}},
      {1, 1, {782, 781, 783}, {R::kThisPort, R::kOtherPort, R::kLeave}},
      {4, 1, {782, 781, 783}, {R::kThisPort, R::kOtherPort, R::kLeave}},
      {5, 0, {781, 782, 783}, {R::kThisPort, R::kOtherPort, R::kLeave}},
      {2, 0, {783, 781, 782}, {R::kLeave, R::kThisPort, R::kOtherPort}},
      {2, 1, {783, 782, 781}, {R::kLeave, R::kThisPort, R::kOtherPort}},
      {3, 0, {784, 783, 782}, {R::kYes, R::kLeave, R::kOtherPort}},
      {6, 1, {784, 783, 781}, {R::kYes, R::kLeave, R::kOtherPort}},
      {7, 0, {}, {}},
  };
  RunHudMachine([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "kind " << c.kind << " port " << c.port);
      menu_TimeAttackRecord menu(nullptr, nullptr, c.kind, c.port, 0, 0);
      std::vector<int> items, codes;
      for (int i = 0; i < menu.ItemCount(); ++i) {
        items.push_back(menu.Item(i));
        codes.push_back(menu_TimeAttackRecord::Code(i));
      }
      EXPECT_EQ(items, c.items);
      EXPECT_EQ(codes, c.codes);
    }
  });
}

// The no-space prompt for port 1: its five lines above the three items; the game ticks
// once a frame under it, and choosing the second item (the other port's text, 781)
// answers the other port's code.
TEST(TimeAttackRecord, TheGameTicksUnderAPromptThatAnswersTheChosenItemsCode) {
  Game game;
  RunHudMachine([&] {
    sys_FrameTimer::Start();
    testsupport::SkyAndGrass backdrop;
    testsupport::StillCamera still;
    cam_Manager::Get()->Add(&still);
    cam_Manager::Get()->Select(&still);
    game.menu = new menu_TimeAttackRecord(&Game::Tick, &game, 1, 1, 0, 0);
    EXPECT_EQ(game.menu->Run(), menu_TimeAttackRecord::kOtherPort);
    EXPECT_EQ(game.ticks, 45) << "one game tick a frame while it waits";
    EXPECT_EQ(menu_TimeAttackRecord::TakeKindsShown(), 1 << 1);
    delete game.menu;
    cam_Manager::Get()->Remove(&still);
  });
  ExpectHudGolden(game.picture, "timeattack_record_nospace.png");
}
