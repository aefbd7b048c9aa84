// The option menus' switches: each writes its g_Options word at once and tells the sound
// module; the music track cycles through eight, and a music word that is neither 0 nor 1
// is left alone.
#include "game/app/menu_Options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/console/con_Console.h"
#include "core/system/Options.h"
#include "core/system/sys_StartUp.h"
#include "game/app/Game_StartUp.h"
#include "platform/host/Host.h"
#include "render/device/Render_StartUp.h"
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
