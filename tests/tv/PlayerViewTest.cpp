// The view lists and selectors, the player cameras' stepping, look-back and options
// word, and the split screen's shared replay selector.
#include <gtest/gtest.h>

#include "core/maths/crt_Random.h"
#include "core/system/Options.h"
#include "tests/hud/HudTestMachine.h"
#include "tests/tv/RaceCameraFixtures.h"
#include "tv/camera/cam_Player.h"
#include "tv/camera/cam_TwoPlayer.h"
#include "tv/camera/cam_ViewSelector.h"

TEST(ViewSelector, ListsAndStartingPlaces) {
  const cam_ViewPositionLists* lists = cam_ViewPositionLists::Get();
  EXPECT_EQ(lists->RaceList().Length(), 3);
  EXPECT_EQ(lists->ReplayList()[3], 4);
  EXPECT_EQ(lists->SplitReplayList()[2], 10);
  cam_ReplayViewSelector replay(3);
  EXPECT_EQ(replay.Index(), 2u);
  EXPECT_EQ(replay.Current(), 3);
  // A mode the list does not hold starts the selector at 0.
  cam_SplitViewSelector split(2);
  EXPECT_EQ(split.Index(), 0u);
  EXPECT_EQ(split.Current(), 6);
  EXPECT_EQ(split.Find(2), 3);
}

TEST(PlayerView, StepsWrapLookBackAndTheRandomPosition) {
  RunHudMachine([] {
    g_Options.cameraView = 0;
    TestCar car;
    cam_Player camera(&car);
    hud_CarView* view = camera.GetCarView(0);
    ASSERT_EQ(view->GetViewMode(), 0);
    // Forward and backward through {0, 1, 2}: 1 only when the list wraps.
    struct Step {
      int forward, mode, wrapped;
    };
    const Step steps[] = {{1, 1, 0}, {1, 2, 0}, {1, 0, 1}, {0, 2, 1}, {0, 1, 0}, {0, 0, 0}};
    for (const Step& s : steps) {
      const int r = s.forward ? camera.NextPosition(0) : camera.PreviousPosition(0);
      EXPECT_EQ(r, s.wrapped) << s.forward << " to " << s.mode;
      EXPECT_EQ(view->GetViewMode(), s.mode);
    }
    // A mode absent from the list: forward lands on the second entry, backward on the
    // last; CurrentPosition gives the car view's own mode.
    view->SetViewMode(5);
    EXPECT_EQ(camera.CurrentPosition(0), 5);
    EXPECT_EQ(camera.NextPosition(0), 0);
    EXPECT_EQ(view->GetViewMode(), 1);
    view->SetViewMode(5);
    EXPECT_EQ(camera.PreviousPosition(0), 1);
    EXPECT_EQ(view->GetViewMode(), 2);
    EXPECT_EQ(camera.CurrentPosition(0), 2);

    // Looking back: mode 4, and neither stepping nor UseSelector changes anything.
    camera.LookBack(0, 1);
    EXPECT_EQ(view->GetViewMode(), 4);
    EXPECT_EQ(camera.NextPosition(0), 0);
    EXPECT_EQ(camera.PreviousPosition(0), 0);
    camera.UseSelector(0, nullptr);
    cam_DirectorViewSelector director(3);
    camera.UseSelector(0, &director);
    EXPECT_NE(camera.Selector(0), &director);
    EXPECT_EQ(view->GetViewMode(), 4);
    camera.LookBack(0, 0);
    EXPECT_EQ(view->GetViewMode(), 2);
    // A car on its side does not switch to look-back, but the button still stops.
    car.matrix.m[1][1] = 0.2f;
    camera.LookBack(0, 1);
    EXPECT_EQ(view->GetViewMode(), 2);
    EXPECT_EQ(camera.NextPosition(0), 0);
    camera.LookBack(0, 0);
    car.matrix.m[1][1] = 1.0f;

    // The draw of 2^31 - 1 would give the list's length: the last entry is taken.
    crt::srand(230538014u);
    camera.RandomPosition(0);
    EXPECT_EQ(camera.Selector(0)->Index(), 2u);
    EXPECT_EQ(view->GetViewMode(), 2);

    camera.UseDirectorViews();
    EXPECT_EQ(view->GetViewMode(), 1);
    camera.UseReplayViews();
    EXPECT_EQ(view->GetViewMode(), 1);
    EXPECT_EQ(camera.NextPosition(0), 0);
    EXPECT_EQ(view->GetViewMode(), 0);
    EXPECT_EQ(camera.GetShotTextId(0), 114);
    EXPECT_EQ(view->GetFlagY(), 256);
  });
}

TEST(PlayerView, TheOptionsCameraWordChoosesTheFirstMode) {
  RunHudMachine([] {
    const int words[][2] = {{1, 2}, {2, 1}, {0, 0}, {7, 0}};
    for (const auto& w : words) {
      g_Options.cameraView = w[0];
      TestCar car;
      cam_Player camera(&car);
      EXPECT_EQ(camera.GetCarView(0)->GetViewMode(), w[1]) << "word " << w[0];
    }
    g_Options.cameraView = 0;
  });
}

TEST(PlayerView, TheSplitScreenStartsInMode8AndSharesItsReplaySelector) {
  RunHudMachine([] {
    TestCar a, b;
    cam_TwoPlayer camera(&a, &b, "no such track");
    EXPECT_EQ(camera.GetCarView(0)->GetViewMode(), 8);
    EXPECT_EQ(camera.GetCarView(1)->GetViewMode(), 8);
    EXPECT_EQ(camera.GetCarView(0)->GetFlagY(), 20);
    EXPECT_EQ(camera.GetCarView(1)->GetFlagY(), 276);
    EXPECT_EQ(camera.IsCornerSignEnabled(0), 0);
    EXPECT_EQ(camera.IsCornerSignEnabled(1), 0);
    EXPECT_EQ(camera.NextPosition(0), 0);
    EXPECT_EQ(camera.GetCarView(0)->GetViewMode(), 7);
    EXPECT_EQ(camera.GetCarView(1)->GetViewMode(), 8);
    camera.LookBack(1, 1);
    EXPECT_EQ(camera.GetCarView(1)->GetViewMode(), 10);
    camera.UseDirectorViews();  // nothing on the split screen
    EXPECT_EQ(camera.GetCarView(1)->GetViewMode(), 10);
    camera.UseReplayViews();
    ASSERT_EQ(camera.Selector(0), camera.Selector(1));
    EXPECT_EQ(camera.GetCarView(0)->GetViewMode(), 6);
    EXPECT_EQ(camera.GetCarView(1)->GetViewMode(), 6);
    // One player's step moves the shared place.
    EXPECT_EQ(camera.NextPosition(0), 0);
    EXPECT_EQ(camera.Selector(1)->Index(), 1u);
    EXPECT_EQ(camera.GetCarView(0)->GetViewMode(), 8);
    EXPECT_EQ(camera.PreviousPosition(1), 1);
    EXPECT_EQ(camera.GetCarView(1)->GetViewMode(), 10);
  });
}
