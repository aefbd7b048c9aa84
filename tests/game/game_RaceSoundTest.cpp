// What a race makes the sound module play, through the real server and client: an
// American quick race of three cars, the player's car driven by the computer, its sound
// session started as the quick-race mode starts it. The client's race start plays the
// start effect and, in America, the selected music track; the results stop the music;
// the podium of a player in the first three plays the cheer.
#include <gtest/gtest.h>

#include <functional>

#include "core/files/RaceNames.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Region.h"
#include "game/app/game_Application.h"
#include "game/car/cl_Car.h"
#include "game/client/cl_GameClient.h"
#include "platform/machine/Machine.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/info_TrackList.h"
#include "server/race/race_DriverList.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/vantrasv_Server.h"
#include "sonra/SndEffects.h"
#include "sonra/SndMusic.h"
#include "sonra/SndRaceState.h"
#include "soundclient/snd_Interface.h"
#include "tests/game/GameMachine.h"
#include "tests/support/RaceTicks.h"

namespace {

constexpr int kStartEffect = 54;
constexpr int kCheer = 46;

// Ticks, 30 steps a tick, every fourth tick drawn (a drawn frame's sound pass flushes
// the commands to the module), until done() holds or the race clock passes limit.
bool DrawnUntil(float limit, const std::function<bool()>& done) {
  for (long tick = 0; !done(); ++tick) {
    if (g_GameApp->RaceTime() > limit) return false;
    g_GameApp->Tick(tick % 4 == 3 ? 1 : 0);
    if (tick % 60 == 59) testsupport::FrameWait();
  }
  return true;
}

}  // namespace

TEST(RaceSound, AnAmericanQuickRaceStartsWithItsEffectAndMusicAndTheFinishCheers) {
  testgame::OnGameMachine(
      0, "race_sound",
      [] {
        cl_Car::RegisterTrackEventHandlers();
        g_Region = 1;
        snd_Interface* sound = snd_Interface::Get();
        sound->SetRegion(1);
        sound->Init();
        snd_Settings settings{};
        settings.masterLeft = settings.masterRight = 0x3FFF;
        settings.effectsVolume = settings.effectsVolumeCopy = 100;
        settings.musicLeft = settings.musicRight = 0x3FFF;
        settings.musicOn = 1;
        settings.musicTrack = 2;
        snd_RaceSetup setup{};
        setup.laps = 1;
        const int players[1] = {g_SeasonDrivers[0]};
        race_DriverList* list = game_Application::MakeDriverList(g_SeasonDrivers, 3, players, 1);
        g_GameApp->SetRender(1);
        g_GameApp->NewSession();
        sound->StartQuickRace(settings, setup, 0, 0);
        auto* race = new race_GrandPrix(info_TrackList::Get()->Find(names::kCircuits[0]), list, 1, 5,
                                        race_GrandPrix::kRace);
        g_GameApp->RunRaceSession(race);
        // The application hands the player's car to its player; then the computer takes
        // it, as "autopilot 1" does.
        for (int i = 0; i < 3; ++i) g_GameApp->Tick(1);
        for (vantrasv_CarDynamics* car : g_GameApp->Server()->Simulator().Cars()) car->SetAutopilot(1);
        g_GameApp->SetStepsPerTick(30);

        // Before the lights go out: nothing of the start.
        const SndRaceState* state = SndRace_Get();
        EXPECT_EQ(state->mode, 5);
        EXPECT_EQ(SndEffects_StartedCount(kStartEffect), 0);
        EXPECT_EQ(SndMusic_PlayingTrack(), -1);
        const bool started = DrawnUntil(60.0f, [&] { return state->raceStarted != 0; });
        ASSERT_TRUE(started) << "the race start never reached the module";
        ASSERT_TRUE(DrawnUntil(60.0f, [&] { return SndMusic_PlayingTrack() != -1; }));
        EXPECT_EQ(SndEffects_StartedCount(kStartEffect), 1);
        EXPECT_EQ(SndMusic_PlayingTrack(), 2) << "the options' track";

        ASSERT_TRUE(DrawnUntil(600.0f, testsupport::RaceClassified));
        g_GameApp->Tick(1);
        host::ConsumeTime(100'000'000);
        EXPECT_EQ(SndMusic_Switch(), 0) << "the results end the music";
        EXPECT_EQ(SndMusic_PlayingTrack(), -1);
        // The finishing order: the three cars, then no one.
        for (int place = 0; place < 22; ++place) {
          if (place < 3) {
            EXPECT_GE(state->finishOrder[place], 0) << place;
          } else {
            EXPECT_EQ(state->finishOrder[place], -1) << place;
          }
        }
        EXPECT_EQ(SndEffects_StartedCount(kCheer), 0);
        // The podium of the player's finish, its ceremony cut short by a quit; the next
        // drawn frame sends what it asked for.
        g_GameApp->SetQuit(1);
        g_GameApp->RunPodium();
        g_GameApp->SetQuit(0);
        g_GameApp->Tick(1);
        host::ConsumeTime(100'000'000);
        EXPECT_EQ(SndEffects_StartedCount(kCheer), 1) << "the player finished in the first three";
        EXPECT_EQ(SndEffects_StartedCount(kStartEffect), 1);
        g_GameApp->SetRender(0);
      },
      {.hudFiles = false, .sounds = true});
}
