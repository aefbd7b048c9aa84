// The mode loop's runners on a circuit, undrawn, with few cars. A race weekend: its
// sessions in turn (practice, qualifying and the warm-up skipped to their end by the
// session screens, which the game presses for a player without a pad), the race driven
// by the computer for the player, then the season's tables. A test session: the
// player's car driven out of its garage by the computer, until the session is quit.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/files/RaceNames.h"
#include "core/input/inp_PadManager.h"
#include "core/memory/mem_Heap.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/SeasonTables.h"
#include "game/app/game_Application.h"
#include "game/client/cl_GameClient.h"
#include "game/client/cl_GarageHost.h"
#include "hud/garage/garage_Screen.h"
#include "hud/garage/garage_SetupRecord.h"
#include "platform/inputscript/InputScript.h"
#include "platform/machine/Machine.h"
#include "platform/pad/PadHost.h"
#include "server/ai/ai_Tracking.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/info_TrackList.h"
#include "server/race/race_DriverList.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/race_Results.h"
#include "server/race/sv_RaceState.h"
#include "server/race/vantrasv_Server.h"
#include "tests/game/GameMachine.h"
#include "tests/support/DiscImage.h"
#include "tests/support/RaceTicks.h"
#include "world/weather/wx_Profiles.h"

namespace {

// The application's tick hook: the end of a frame every 60 ticks, as the drawn loop
// waits for its frame.
int s_Ticks = 0;
// The tick at which the hook sets quit (0 never), and whether the player's car has been
// out of its garage's hold.
int s_QuitAt = 0;
bool s_LeftGarage = false;
// The player's car's breakage word, as the last tick saw it.
int s_Breakage = 0;
// The race time of the last tick that had a session.
float s_LastRaceTime = 0.0f;
void FrameWait() {
  ++s_Ticks;
  if (g_GameApp->Server() != nullptr) s_LastRaceTime = g_GameApp->RaceTime();
  if (s_QuitAt != 0 && s_Ticks >= s_QuitAt) g_GameApp->SetQuit(1);
  if (const vantrasv_CarDynamics* car = g_GameApp->FindPlayerCar(0)) {
    if (car->Tracking() != nullptr && car->Tracking()->state != ai_Tracking::kAutopilot) s_LeftGarage = true;
    s_Breakage = car->BreakageMask();
  }
  if (s_Ticks % 60 != 0) return;
  testsupport::FrameWait();
}

// Runs body on the game's test machine with circuit c.
void OnMachine(int c, const std::function<void()>& body) { testgame::OnGameMachine(c, "mode_runners", body); }


// The season's tables after a weekend.
struct Tables {
  std::vector<int> grid;
  std::vector<int> top6;
  std::vector<std::pair<int, int>> drivers;
  std::vector<std::pair<int, int>> teams;
  int qualifyingDone = -1;
  bool operator==(const Tables&) const = default;
};

Tables ReadTables() {
  mem_HostAllocScope host;
  Tables t;
  t.grid.assign(g_GridOrder, g_GridOrder + 22);
  t.top6.assign(g_LastRaceTop6, g_LastRaceTop6 + 6);
  for (const SeasonStanding& s : g_DriverStandings) t.drivers.emplace_back(s.index, s.points);
  for (const SeasonStanding& s : g_TeamStandings) t.teams.emplace_back(s.index, s.points);
  t.qualifyingDone = g_QualifyingDone;
  return t;
}

constexpr int kCircuit = 0;

// Runs the weekend's sessions (mode 4, the season's weekend) with six cars and a one-lap
// race; qualifyingAfter receives g_QualifyingDone after each session, endTimes (when
// given) each session's race time at its end.
Tables RunWeekend(const std::vector<int>& sessions, std::vector<int>* qualifyingAfter,
                  std::vector<float>* endTimes = nullptr) {
  Tables tables;
  OnMachine(kCircuit, [&] {
    g_Options.rules = 1;
    g_Options.damage = 1;
    g_NumCars = 6;
    g_PlayerDriver = 0;
    game_Application* app = g_GameApp;
    app->SetAutopilot(1);
    app->SetTickHook(&FrameWait);
    info_Track* track = info_TrackList::Get()->Find(names::kCircuits[kCircuit]);
    ASSERT_NE(track, nullptr);
    for (int session : sessions) {
      g_WeekendSession = session;
      s_LastRaceTime = 0.0f;
      app->RunWeekendMode(4, track, 1);
      EXPECT_EQ(app->Server(), nullptr) << "session " << session;
      EXPECT_EQ(app->Quit(), 0) << "session " << session;
      mem_HostAllocScope host;
      qualifyingAfter->push_back(g_QualifyingDone);
      if (endTimes != nullptr) endTimes->push_back(s_LastRaceTime);
    }
    tables = ReadTables();
    app->SetTickHook(nullptr);
    app->SetAutopilot(0);
  });
  return tables;
}

TEST(Weekend, PracticeLeavesTheGridRandomAndQualifyingTakesIt) {
  std::vector<int> qualifying;
  const Tables t = RunWeekend({0, 4, 5}, &qualifying);
  EXPECT_EQ(qualifying, (std::vector<int>{0, 1, 1}));
  // The six cars' grid is a permutation of the drawn grid's first six.
  std::vector<int> six(t.grid.begin(), t.grid.begin() + 6);
  std::sort(six.begin(), six.end());
  EXPECT_EQ(std::unique(six.begin(), six.end()), six.end());
}

// A weekend's qualifying and race: the six cars score 10, 6, 4, 3, 2 and 1, the standings
// and the top six follow, the next weekend's grid is random again, and a second run on a
// fresh machine gives the same tables. Nobody at a pad: the race ends on its
// classification, which the game leaves for the player, not at the race-time cap.
TEST(Weekend, TheRaceScoresAndTwoRunsGiveTheSameTables) {
  std::vector<int> q1, q2;
  std::vector<float> ends;
  const Tables a = RunWeekend({4, 6}, &q1, &ends);
  EXPECT_EQ(q1, (std::vector<int>{1, 0}));
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_LT(ends[1], 300.0f) << "a one-lap race left on its classification";
  std::vector<int> points;
  for (int i = 0; i < 6; ++i) points.push_back(a.drivers[static_cast<std::size_t>(i)].second);
  EXPECT_EQ(points, (std::vector<int>{10, 6, 4, 3, 2, 1}));
  for (int i = 0; i < 6; ++i) EXPECT_EQ(a.top6[static_cast<std::size_t>(i)], a.drivers[static_cast<std::size_t>(i)].first);
  int teamPoints = 0;
  for (const auto& team : a.teams) teamPoints += team.second;
  EXPECT_EQ(teamPoints, 26);
  const Tables b = RunWeekend({4, 6}, &q2);
  EXPECT_EQ(q1, q2);
  EXPECT_TRUE(a == b);
}

// A weekend race the front end asked to open in the garage: the garage runs before the
// start and the race starts only once the player has left it through its side menu
// (right to the menu, accept: 60 frames of closing). Nobody at a pad could never leave
// it: then the race starts without it. Either way no garage screen is left behind.
TEST(Weekend, TheRaceStartsAfterTheGarageWhenTheFrontEndAskedForIt) {
  struct Case {
    const char* name;
    bool pad;
  };
  const Case cases[] = {{"the player at pad 0", true}, {"nobody at a pad", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnMachine(kCircuit, [&] {
      game_Application* app = g_GameApp;
      g_PlayerDriver = 0;
      if (c.pad) {
        host::pad::AttachPad(0, 7);
        for (int i = 0; i < 30; ++i) app->Tick(0);
        ASSERT_EQ(inp_PadManager::Get()->IsConnected(0), 1);
      }
      // The presses come well after the session has loaded and the garage has faded in.
      const std::uint64_t from = host::FieldCount();
      const std::uint64_t accept = from + 400;
      std::string error;
      const std::string script = std::to_string(from + 300) + " pad 0 buttons 0x0020\n" +
                                 std::to_string(from + 304) + " pad 0 buttons 0\n" + std::to_string(accept) +
                                 " pad 0 buttons 0x4000\n" + std::to_string(accept + 4) + " pad 0 buttons 0\n";
      ASSERT_TRUE(host::script::ParseScript(script, "garage.txt", &error)) << error;
      const int order[3] = {0, 1, 2};
      const int players[1] = {0};
      info_Track* track = info_TrackList::Get()->Find(names::kCircuits[kCircuit]);
      ASSERT_NE(track, nullptr);
      race_GrandPrix race(track, game_Application::MakeDriverList(order, 3, players, 1), 1, 4, race_GrandPrix::kRace);
      g_GarageBeforeRace = 1;
      app->NewSession();
      app->RunRaceSession(&race);
      const std::uint64_t started = host::FieldCount();
      g_GarageBeforeRace = 0;
      EXPECT_EQ(g_GarageScreen, nullptr);
      EXPECT_EQ(app->Server()->Simulator().Paused(), 0);
      if (c.pad) {
        EXPECT_GE(started, accept + garage_Screen::kCloseFrames) << "the race started before the garage was left";
        EXPECT_LT(started, accept + 4 * garage_Screen::kCloseFrames) << "the garage did not close when left";
      } else {
        EXPECT_LT(started, accept) << "the race waited for a garage nobody can leave";
      }
      app->EndSession();
      host::script::Reset();
      if (c.pad) host::pad::RemovePad(0);
    });
  }
}

// The player's set-up across a weekend that starts wet (weather setting 5): each
// session fits wet tyres before it keeps the session's default set-up; a set-up kept in
// practice (the player's front wing, as the garage keeps it when it closes) is the car's
// again in qualifying and in the race, over the session's own default, and the race
// keeps it once more.
TEST(Weekend, TheSetUpKeptInPracticeIsAppliedInTheNextSessions) {
  OnMachine(kCircuit, [&] {
    game_Application* app = g_GameApp;
    g_PlayerDriver = 0;
    g_GameMode = 4;
    g_Options.weather = 5;
    wx_GenerateProfiles(wx_GetProfiles());
    garage_SetKeepSetup(0);
    garage_SetKeepSetup(1);
    info_Track* track = info_TrackList::Get()->Find(names::kCircuits[kCircuit]);
    ASSERT_NE(track, nullptr);
    const int order[3] = {0, 1, 2};
    const int players[1] = {0};
    float defaultWing = 0.0f;
    float keptWing = 0.0f;
    const struct {
      int session;
      int kind;
    } sessions[] = {{0, 1}, {4, race_GrandPrix::kQualifying}, {6, race_GrandPrix::kRace}};
    for (const auto& s : sessions) {
      SCOPED_TRACE(s.session);
      g_WeekendSession = s.session;
      g_GarageDefaultSetup = {};
      app->NewSession();
      race_GrandPrix description(track, game_Application::MakeDriverList(order, 3, players, 1), 1, 3, s.kind);
      if (s.kind == race_GrandPrix::kRace) {
        app->RunRaceSession(&description);
      } else {
        app->RunWeekendSession(&description);
      }
      cl_GarageSessionCar car(app->Client());
      const garage_CarSetup setup = car.CarSetup();
      ASSERT_TRUE(setup.Valid());
      EXPECT_EQ(g_GarageDefaultSetup.wetTyres, 1) << "wet tyres before the default set-up";
      EXPECT_EQ(*setup.tyreChoice, 1);
      if (s.session == 0) {
        defaultWing = *setup.aeroFrontAngle;
        keptWing = defaultWing + 2.0f;
        *setup.aeroFrontAngle = keptWing;
        garage_StoreSetup(car);
      } else {
        EXPECT_EQ(g_GarageDefaultSetup.frontWing, defaultWing) << "the session's own default";
        EXPECT_EQ(*setup.aeroFrontAngle, keptWing) << "the set-up kept in practice";
      }
      EXPECT_EQ(g_GarageStoredSetup.frontWing, keptWing);
      // The car's set-up lives on from session to session: its own wing put back, only
      // the kept set-up can bring the player's wing into the next session.
      *setup.aeroFrontAngle = defaultWing;
      delete g_GarageScreen;
      app->EndSession();
    }
    g_Options.weather = 0;
    g_GameMode = 0;
    g_WeekendSession = 0;
  });
}

// A free practice of three computer cars, started by the weekend runner and run by the
// frame tick at 30 steps a frame (as the session screens run time fast): the session
// clock's timed event draws each car's runs; the session control, once a frame, sends
// each car out when its first run is due, not before; the car drives out of its garage
// at the pit lane's pace and times its out-lap from the garage.
TEST(Weekend, ThePracticeSessionSendsTheComputerCarsOutThroughTheFrameTick) {
  OnMachine(kCircuit, [&] {
    g_Options.damage = 1;
    game_Application* app = g_GameApp;
    info_Track* track = info_TrackList::Get()->Find(names::kCircuits[kCircuit]);
    ASSERT_NE(track, nullptr);
    const int order[3] = {0, 1, 2};
    app->NewSession();
    race_GrandPrix description(track, game_Application::MakeDriverList(order, 3, nullptr, 0), 1, 3, 1);
    app->RunWeekendSession(&description);
    app->SetStepsPerTick(30);
    const sv_RaceState& state = app->Server()->RaceState();
    ASSERT_EQ(state.lapTrackers.size(), 3u);
    struct Watch {
      float plan = -999.0f;   // the first run's time, as drawn when the clock started
      float departure = -1.0f;
      float fastestOut = 0.0f;  // while driving out of the garage
      int outLap = 0;           // ms
    };
    std::vector<Watch> cars(3);
    // The first runs are drawn within the session's first 900 s.
    EXPECT_TRUE(testsupport::TickUntil(1200.0f, [&] {
      if (!state.clockStarted) return false;
      bool done = true;
      for (std::size_t i = 0; i < cars.size(); ++i) {
        const race_LapTracker& t = *state.lapTrackers[i];
        const ai_Tracking& r = *t.car->Tracking();
        Watch& w = cars[i];
        if (w.departure < 0.0f && r.runIndex == 0) w.plan = r.runTimes[0];
        if (w.departure < 0.0f && r.state == ai_Tracking::kLeavingGarage) w.departure = app->RaceTime();
        if (r.state == ai_Tracking::kLeavingGarage) w.fastestOut = std::max(w.fastestOut, r.speed);
        if (w.departure >= 0.0f && t.lastLap > 0) w.outLap = t.lastLap;
        done = done && w.outLap > 0;
      }
      return done;
    })) << "not every car timed its out-lap by " << app->RaceTime() << " s";
    for (std::size_t i = 0; i < cars.size(); ++i) {
      const Watch& w = cars[i];
      EXPECT_GT(w.plan, 0.0f) << "car " << i;
      EXPECT_GE(w.departure, w.plan) << "car " << i;
      EXPECT_LE(w.fastestOut, 45.0f / 2.23694f) << "car " << i;
      EXPECT_GT(w.outLap, 0) << "car " << i;
      EXPECT_LT(w.outLap, 180000) << "car " << i;
    }
    delete g_GarageScreen;
    app->EndSession();
  });
}

// A test session: the garage opens and, the page not being there, drives out at once;
// the computer takes the car out of its garage; quit ends the session and deletes the
// client, the server and the garage screen. Without a quit (nobody at a pad to give
// one) the session ends by itself once the car has run half a minute out of its garage.
// The car's pieces may all break while the options' damage word is on, none while off.
TEST(TestSession, TheCarIsDrivenOutOfItsGarageUntilTheSessionEnds) {
  struct Case {
    const char* name;
    int quitAt;
    int damage;
  };
  const Case cases[] = {{"quit from the pause menu, damage on", 900, 1}, {"nobody at a pad, damage off", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnMachine(kCircuit, [&] {
      g_PlayerDriver = 0;
      game_Application* app = g_GameApp;
      s_Ticks = 0;
      s_QuitAt = c.quitAt;
      s_LeftGarage = false;
      s_Breakage = 12345;
      g_Options.damage = c.damage;
      app->SetTickHook(&FrameWait);
      app->NewSession();
      app->RunTestSession(names::kCircuits[kCircuit]);
      EXPECT_TRUE(s_LeftGarage);
      EXPECT_EQ(s_Breakage, c.damage != 0 ? -1 : 0);
      if (c.quitAt != 0) {
        EXPECT_GE(s_Ticks, c.quitAt);
      } else {
        EXPECT_LT(s_Ticks, 60 * 60) << "the session ended by itself";
      }
      EXPECT_EQ(app->Server(), nullptr);
      EXPECT_EQ(app->Client(), nullptr);
      EXPECT_EQ(g_GarageScreen, nullptr);
      EXPECT_EQ(app->Quit(), 0);
      app->SetTickHook(nullptr);
      s_QuitAt = 0;
    });
  }
}

}  // namespace
