// The option menus' switches: each writes its g_Options word at once and tells the sound
// module; the music track cycles through eight, and a music word that is neither 0 nor 1
// is left alone. A driving aid switched in a race flips the player's car and drops the
// instant-replay recording.
#include "game/app/menu_Options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/console/con_Console.h"
#include "core/files/RaceNames.h"
#include "core/system/Options.h"
#include "core/system/sys_StartUp.h"
#include "game/app/Game_StartUp.h"
#include "game/app/game_Application.h"
#include "hud/menus/menu_RaceMenu.h"
#include "platform/host/Host.h"
#include "render/device/Render_StartUp.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/info_TrackList.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/sv_ReplayRecorder.h"
#include "tests/game/GameMachine.h"
#include "tests/support/DiscImage.h"
#include "tests/support/SoundRecords.h"
#include "world/weather/World_StartUp.h"

namespace {

void OnMachine(const std::function<void()>& body) { testgame::OnStartedMachine("option_menus", body); }

// The last record of the sound batch with that command, as {command, value}.
std::vector<int> Sent(int command) {
  std::vector<int> last;
  for (const testsupport::SoundRecord& rec : testsupport::SoundBatch()) {
    if (rec.command == command && !rec.payload.empty()) last = {rec.command, rec.payload[0]};
  }
  return last;
}

}  // namespace

TEST(OptionMenus, SwitchesWriteTheOptionsAndTellTheSoundModule) {
  OnMachine([] {
    g_Options.commentary = 1;
    menu_SoundOptions::ToggleCommentary(nullptr);
    EXPECT_EQ(g_Options.commentary, 0);
    EXPECT_EQ(Sent(snd::kSetCommentaryEnabled), (std::vector<int>{snd::kSetCommentaryEnabled, 0}));
    g_Options.teamRadio = 0;
    menu_SoundOptions::ToggleRadio(nullptr);
    EXPECT_EQ(g_Options.teamRadio, 1);
    EXPECT_EQ(Sent(snd::kSetRadioEnabled), (std::vector<int>{snd::kSetRadioEnabled, 1}));

    g_Options.music = 1;
    menu_SoundOptionsAlt::ToggleMusic(nullptr);
    EXPECT_EQ(g_Options.music, 0);
    EXPECT_EQ(Sent(snd::kSetMusicOn), (std::vector<int>{snd::kSetMusicOn, 0}));
    g_Options.music = 2;
    menu_SoundOptionsAlt::ToggleMusic(nullptr);
    EXPECT_EQ(g_Options.music, 2) << "neither on nor off: left alone";

    g_Options.musicTrack = 7;
    menu_SoundOptionsAlt::NextTrack(nullptr);
    EXPECT_EQ(g_Options.musicTrack, 0);
    EXPECT_EQ(Sent(snd::kSelectMusicTrack), (std::vector<int>{snd::kSelectMusicTrack, 1}));

    g_Options.speedUnit = 0;
    menu_Options::ToggleSpeedUnit(nullptr);
    EXPECT_EQ(g_Options.speedUnit, 1);
    menu_Options::ToggleSpeedUnit(nullptr);
    EXPECT_EQ(g_Options.speedUnit, 0);
    // Without a race nothing has a car to switch: the aids are left as they are.
    const int abs = g_Options.aids[0];
    menu_Options::ToggleAbs(nullptr);
    EXPECT_EQ(g_Options.aids[0], abs);
  });
}

// In a quick race with more than 120 ticks recorded (the pause menu offers the replay),
// each aid switch flips the flag on the player's car, writes it into player 1's word and
// drops the recording, so that the replay row is gone until enough is recorded again.
TEST(OptionMenus, AnAidSwitchWritesTheOptionsAndDropsTheReplayRecording) {
  struct Case {
    const char* name;
    void (*toggle)(game_Application*);
    int word;
    int (vantrasv_CarDynamics::*flag)() const;
  };
  const Case cases[] = {{"anti-lock brakes", &menu_Options::ToggleAbs, 0, &vantrasv_CarDynamics::Abs},
                        {"anti-wheelspin", &menu_Options::ToggleAntiWheelspin, 2, &vantrasv_CarDynamics::AntiWheelspin},
                        {"automatic gears", &menu_Options::ToggleAutomaticGears, 5, &vantrasv_CarDynamics::Automatic}};
  testgame::OnGameMachine(
      0, "option_aids",
      [&] {
        game_Application* app = g_GameApp;
        const int order[3] = {0, 1, 2};
        const int players[1] = {0};
        race_GrandPrix race(info_TrackList::Get()->Find(names::kCircuits[0]),
                            game_Application::MakeDriverList(order, 3, players, 1), 3, 5, race_GrandPrix::kRace);
        app->NewSession();
        app->RunRaceSession(&race);
        vantrasv_CarDynamics* car = app->FindPlayerCar(0);
        ASSERT_NE(car, nullptr);
        sv_ReplayRecorder* recorder = sv_ReplayRecorder::Get();
        auto replayOffered = [&] {
          int texts[menu_RaceMenu::kMaxRows], codes[menu_RaceMenu::kMaxRows];
          menu_RaceState state{5, race_GrandPrix::kRace, 1, 0, recorder->RecordedTicks()};
          const int n = menu_RaceMenu::BuildRows(state, 1, 1, texts, codes);
          return std::find(texts, texts + n, 95) != texts + n;
        };
        menu_Options* menu = new menu_Options(app, 0, 0);
        for (const Case& c : cases) {
          SCOPED_TRACE(c.name);
          for (int i = 0; i < 400 && recorder->RecordedTicks() <= 120; ++i) app->Tick(1);
          ASSERT_TRUE(replayOffered());
          const int before = (car->*c.flag)() != 0;
          c.toggle(app);
          EXPECT_EQ((car->*c.flag)() != 0, !before);
          EXPECT_EQ(g_Options.aids[c.word], before ? 0 : 1);
          EXPECT_EQ(recorder->RecordedTicks(), 0);
          EXPECT_FALSE(replayOffered());
        }
        delete menu;
        app->EndSession();
      },
      {.hudFiles = true});
}
