// The application and its race sessions: the entry's argument scan, the commands
// registered by the entry, and sessions made, ticked and ended on one machine.
#include "game/app/game_Application.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/console/con_Console.h"
#include "core/files/RaceNames.h"
#include "core/system/FrontEndSettings.h"
#include "core/input/evt_EventSystem.h"
#include "core/memory/mem_Heap.h"
#include "core/system/Region.h"
#include "core/system/SessionSettings.h"
#include "core/system/sys_ArgList.h"
#include "core/system/sys_StartUp.h"
#include "server/race/race_DriverList.h"
#include "game/app/Game_StartUp.h"
#include "game/client/cl_GameClient.h"
#include "platform/host/Host.h"
#include "platform/machine/Machine.h"
#include "render/device/Render_StartUp.h"
#include "render/device/Renderer.h"
#include "server/race/vantrasv_Server.h"
#include "soundclient/snd_SoundSource.h"
#include "tests/game/GameMachine.h"
#include "tests/support/DiscImage.h"
#include "world/weather/World_StartUp.h"

namespace {

void OnMachine(const std::function<void()>& body) { testgame::OnStartedMachine("game_application", body); }

TEST(GameApplication, ArgumentScan) {
  struct Case {
    std::vector<const char*> args;
    int region;
    int recording;
    std::vector<std::string> lines;  // each line's words, joined by "|"
    int refused;                     // an argument the program does not know
  };
  const Case cases[] = {
      {{"game"}, 0, 0, {}, 0},
      {{"game", "QRTJ-93842"}, 2, 0, {}, 0},
      {{"cdrom0:\\DEMO_QRTU.01;1"}, 1, 0, {}, 0},
      {{"game", "qrtu", "QRT"}, 0, 0, {}, 1},
      {{"game", "QRTU_QRTJ"}, 2, 0, {}, 0},
      {{"game", "-journal"}, 0, 1, {}, 0},
      {{"game", "-journalx", "x-journal", "-JOURNAL"}, 0, 0, {}, 1},
      {{"game", "runsession", "600"}, 0, 0, {}, 1},
      {{"game", "QRTJ", "+runsession", "600", "+newgame", "+quit", "QRTU", "-journal"}, 2, 0,
       {"runsession|600", "newgame", "quit|QRTU|-journal"}, 0},
  };
  OnMachine([&] {
    for (const Case& c : cases) {
      g_Region = 0;
      evt_EventSystem::Get()->SetJournal(0, 0, 0);
      sys_ArgList args(static_cast<int>(c.args.size()), const_cast<char**>(c.args.data()));
      g_GameApp->ScanArguments(args);
      EXPECT_EQ(g_Region, c.region) << c.args.back();
      EXPECT_EQ(evt_EventSystem::Get()->Recording(), c.recording) << c.args.back();
      EXPECT_EQ(g_GameApp->CommandLineCount(), static_cast<int>(c.lines.size())) << c.args.back();
      EXPECT_EQ(g_GameApp->CommandLineRefused(), c.refused) << c.args.back();
    }
  });
}

// A console command that notes its words.
std::vector<std::string>* g_Noted = nullptr;
int Note(int argc, char** argv) {
  std::string line;
  for (int i = 0; i < argc; ++i) line += (i ? "|" : "") + std::string(argv[i]);
  g_Noted->push_back(line);
  return 0;
}

// The lines run in order with their words as given, until one is refused (a lone "+",
// an unknown command, a variable's value it does not take): the lines after it do not
// run.
TEST(GameApplication, CommandLinesRunTheirWordsAsGiven) {
  std::vector<std::string> noted;
  g_Noted = &noted;
  struct Case {
    std::vector<const char*> argv;
    std::vector<std::string> noted;
    int refused;
  };
  const Case cases[] = {
      {{"game", "+note", "a;b", "two words", "+t::note", "+note"}, {"note|a;b|two words", "t", "note"}, 0},
      {{"game", "+note", "1", "+", "+note", "2"}, {"note|1"}, 1},
      {{"game", "+nothing", "+note"}, {}, 1},
      {{"game", "+numcars", "3", "+note", "+numcars", "23", "+note"}, {"note"}, 1},
      {{"game", "+numcars", "three", "+note"}, {}, 1},
  };
  OnMachine([&] {
    con_Console::Get()->AddCFunction("root", "note", &Note);
    con_Console::Get()->AddCFunction("t", "note", &Note);
    con_Console::Get()->AddInt("root", "numcars", &g_NumCars, 22, nullptr);
    for (const Case& c : cases) {
      noted.clear();
      sys_ArgList args(static_cast<int>(c.argv.size()), const_cast<char**>(c.argv.data()));
      g_GameApp->ScanArguments(args);
      g_GameApp->RunCommandLines();
      EXPECT_EQ(noted, c.noted) << c.argv[1];
      EXPECT_EQ(g_GameApp->CommandLineRefused(), c.refused) << c.argv[1];
    }
    EXPECT_EQ(g_NumCars, 3);
  });
}

TEST(GameApplication, QuitAndRegionCommands) {
  OnMachine([&] {
    EXPECT_EQ(g_GameApp->RequestQuit(0, nullptr), 1);
    EXPECT_EQ(g_GameApp->Quit(), 1);
    EXPECT_EQ(g_GameApp->RequestQuit(0, nullptr), 0);
    EXPECT_EQ(g_GameApp->Quit(), 1);

    struct Case {
      std::vector<const char*> words;
      int region;
    };
    const Case cases[] = {
        {{"region", "USA"}, 1},    {{"region", "japan"}, 2},          {{"region"}, 2},
        {{"region", "Europe"}, 0}, {{"region", "usa", "japan"}, 0}, {{"region", "mars"}, 0},
    };
    for (const Case& c : cases) {
      g_GameApp->CmdRegion(static_cast<int>(c.words.size()), const_cast<char**>(c.words.data()));
      EXPECT_EQ(g_Region, c.region) << c.words.size();
    }
  });
}

// A sound source that counts its frames.
class CountingSource : public snd_SoundSource {
 public:
  CountingSource() : snd_SoundSource(7) {}
  void Update() override { ++updates; }
  int updates = 0;
};

int FreeHeapBytes() {
  const mem_Heap& global = Mem_GlobalHeap();
  const mem_Heap& small = Mem_SmallHeap();
  return global.TotalBytes() - global.AllocatedBytes() + small.TotalBytes() - small.AllocatedBytes();
}

TEST(GameApplication, SessionsAreMadeTickedAndEndedWithNothingLeft) {
  OnMachine([&] {
    game_Application* app = g_GameApp;
    // Outside a session a tick polls the input and moves now into prev; a session end
    // only sets the quit word.
    app->Tick(0);
    EXPECT_EQ(app->Server(), nullptr);
    app->SetSessionEnd(1);
    EXPECT_EQ(app->Quit(), 1);
    app->SetQuit(0);

    // What the first session makes once and keeps until program exit (the simulator
    // set-up with its pool of cars, the weather, the camera manager's list, and what the
    // machine makes once some frames have run) is made by a session, ticked as the
    // counted ones are, before the count starts.
    app->NewSession();
    for (int i = 0; i < 600; ++i) app->Tick(0);
    app->EndSession();
    const int freeBefore = FreeHeapBytes();
    for (int session = 0; session < 2; ++session) {
      app->NewSession();
      EXPECT_EQ(app->State(), 1);
      ASSERT_NE(app->Client(), nullptr);
      EXPECT_TRUE(app->Client()->IsConnected());
      EXPECT_EQ(app->Client()->ClientIndex(), 0);
      EXPECT_EQ(app->Server()->ClientCount(), 1);
      const int broadcasts = g_BroadcastCount;
      for (int i = 0; i < 600; ++i) app->Tick(0);
      EXPECT_EQ(g_BroadcastCount, broadcasts + 600);
      EXPECT_EQ(app->StepsPerTick(), 1);

      // The session's end tells the client before the quit word is written.
      app->SetSessionEnd(0);
      EXPECT_EQ(app->Client()->SessionOver(), 1);
      EXPECT_EQ(app->Quit(), 0);
      app->EndSession();
      EXPECT_EQ(app->Server(), nullptr);
      EXPECT_EQ(app->Client(), nullptr);
      EXPECT_EQ(FreeHeapBytes(), freeBefore) << "session " << session;
    }

    // A new session ends the one before it.
    app->NewSession();
    app->NewSession();
    app->SetStepsPerTick(0);
    app->Tick(0);
    EXPECT_EQ(app->StepsPerTick(), 0);
    // The race server writes the count through the base application (the session
    // screens' double speed): the next tick runs that many steps.
    app->Server()->Simulator().Resume();
    sys_Application::Get()->SetStepsPerTick(2);
    const std::int64_t steps = app->Server()->ClockSteps();
    app->Tick(0);
    EXPECT_EQ(app->Server()->ClockSteps(), steps + 2);
    app->SetStepsPerTick(1);
    app->EndSession();
    EXPECT_EQ(FreeHeapBytes(), freeBefore);
  });
}

TEST(GameApplication, OnlyDrawnTicksUpdateTheSoundSources) {
  OnMachine([&] {
    game_Application* app = g_GameApp;
    ASSERT_EQ(Renderer::Get()->Init(), 1);
    app->SetRender(1);
    CountingSource source;
    app->NewSession();
    app->Tick(0);
    app->TickLight(0);
    EXPECT_EQ(source.updates, 0);
    app->Tick(1);
    app->TickLight(1);
    EXPECT_EQ(source.updates, 2);
    app->SetRender(0);
    app->Tick(1);
    EXPECT_EQ(source.updates, 2);
    app->EndSession();
  });
}

// The race length: the options' word picks a fraction of the track's laps, truncated,
// and a race runs one lap at least.
TEST(GameApplication, RaceLengthTable) {
  struct Case {
    int word, trackLaps, laps;
  };
  const Case cases[] = {{0, 62, 6}, {1, 62, 15}, {2, 62, 31}, {3, 62, 62}, {9, 62, 62}, {-1, 62, 62},
                        {0, 9, 1},  {0, 0, 1},   {1, 3, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(game_Application::RaceLaps(game_Application::RaceLengthFraction(c.word), c.trackLaps), c.laps)
        << c.word << " " << c.trackLaps;
  }
}

// The mode loop's driver lists: the order's first entries, the players' entries driven
// from client 0 in player order; a two-player quick race takes 8 of its field; a
// player's driver outside the listed entries takes the last place (the second player the
// one before it).
TEST(GameApplication, DriverListsOfTheModes) {
  OnMachine([&] {
    const auto players = [](const race_DriverList* list) {
      std::vector<std::pair<int, int>> out;  // (list index, player)
      for (int i = 0; i < list->Count(); ++i)
        if (list->At(i)->controller >= 0) out.push_back({i, list->At(i)->player});
      return out;
    };
    const int order[22] = {8, 15, 9, 14, 6, 2, 7, 13, 3, 12, 21, 10, 20, 18, 19, 0, 11, 16, 1, 4, 5, 17};
    // No player: every car the computer's.
    race_DriverList* list = game_Application::MakeDriverList(order, 22, nullptr, 0);
    EXPECT_EQ(list->Count(), 22);
    EXPECT_TRUE(players(list).empty());
    delete list;
    // One player, driver 7, listed seventh.
    const int one[1] = {7};
    list = game_Application::MakeDriverList(order, 22, one, 1);
    EXPECT_EQ(players(list), (std::vector<std::pair<int, int>>{{6, 0}}));
    delete list;
    // Two players in an 8-car field: driver 14 is listed fourth, driver 17 is not listed
    // among the first 8 and takes the place before the last.
    const int two[2] = {14, 17};
    list = game_Application::MakeDriverList(order, std::min(22, 8), two, 2);
    EXPECT_EQ(list->Count(), 8);
    EXPECT_EQ(players(list), (std::vector<std::pair<int, int>>{{3, 0}, {6, 1}}));
    delete list;
    // A short field: the place a missing driver would take is held by the other player,
    // so it takes the one ahead of it; both players keep a car.
    const struct {
      int first, second, cars;
      std::vector<std::pair<int, int>> expected;
    } shortFields[] = {
        {15, 14, 3, {{0, 1}, {1, 0}}},  // player 1 on the second place, player 2 missing
        {14, 15, 3, {{1, 1}, {2, 0}}},  // player 1 missing, takes the last place
        {14, 15, 2, {{0, 0}, {1, 1}}},  // player 1 missing, the last place player 2's
    };
    for (const auto& c : shortFields) {
      const int pair[2] = {c.first, c.second};
      list = game_Application::MakeDriverList(order, c.cars, pair, 2);
      EXPECT_EQ(players(list), c.expected) << c.first << " " << c.second << " in " << c.cars;
      delete list;
    }
  });
}

// A race on a track whose surface is not on the disc stops on the fatal error screen
// naming the file, whichever way the session starts (the console's runsession, a single
// race chosen in the front end), instead of a black screen until the race's time limit.
// The disc holds circuit 0 only.
TEST(GameApplication, ARaceOnATrackWithoutItsSurfaceStopsOnTheFatalScreen) {
  const std::string missing = names::kCircuits[1];
  int frontEndIndex = -1;
  for (int i = 0; i < kFrontEndTracks; ++i)
    if (missing == g_TrackNames[i]) frontEndIndex = i;
  ASSERT_GE(frontEndIndex, 0);
  struct Case {
    const char* name;
    std::function<void()> start;
  };
  const Case cases[] = {
      {"runsession",
       [&] {
         std::string track = missing;  // short: held in the string itself, not the heap
         char command[] = "runsession", frames[] = "30", cars[] = "1";
         char* argv[] = {command, frames, track.data(), cars};
         g_GameApp->CmdRunSession(4, argv);
       }},
      {"single race from the front end",
       [&] {
         g_DemoRace = 0;
         g_GameMode = 0;
         g_NumCars = 2;
         g_TrackIndex = frontEndIndex;
         g_GameApp->RunModePass(false);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const host::RunResult r = testgame::OnGameMachine(0, "track_without_surface", [&] {
      c.start();
      ADD_FAILURE() << "went on";
    }, {}, host::kExitFatal);
    EXPECT_NE(r.text.find("Failed to load track: tracks\\" + missing + "\\" + missing + ".sod"), std::string::npos)
        << r.text;
  }
}

// The pause loop does nothing while pausing is not allowed (during fades and restarts)
// or without a session: no menu runs, nothing is frozen.
TEST(GameApplication, ThePauseLoopWaitsForItsGuard) {
  OnMachine([&] {
    game_Application* app = g_GameApp;
    app->PauseLoop(1, 0);
    EXPECT_EQ(app->Paused(), 0);
    app->NewSession();
    app->SetPauseAllowed(0);
    app->PauseLoop(1, 0);
    EXPECT_EQ(app->Paused(), 0);
    EXPECT_EQ(app->PausePlayer(), 0);
    EXPECT_EQ(app->Server()->IsPaused(), 0);
    EXPECT_EQ(app->Client()->Paused(), 0);
    app->SetPauseAllowed(1);
    app->EndSession();
  });
}

}  // namespace
