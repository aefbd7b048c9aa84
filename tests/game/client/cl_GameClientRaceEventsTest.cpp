// The game client's race-event and presentation messages, sent through a race session's
// loopback as the server sends them: the lap messages keep the cars' timing (the first
// lap from the start, the gap to the car ahead, a car laps down shown as laps apart), and
// two instant-replay messages start and end a replay.
#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <string>
#include <vector>

#include "core/files/RaceNames.h"
#include "game/app/game_Application.h"
#include "game/car/cl_Car.h"
#include "game/client/cl_GameClient.h"
#include "hud/display/hud_DisplayMode.h"
#include "hud/garage/garage_Screen.h"
#include "hud/screens/scr_SessionPause.h"
#include "server/net/net_Message.h"
#include "server/net/net_MessageTypes.h"
#include "server/race/info_Driver.h"
#include "server/race/info_TrackList.h"
#include "server/race/race_DriverList.h"
#include "server/race/race_GrandPrix.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/sim_Simulator.h"
#include "server/race/sv_Simulator.h"
#include "server/race/vantrasv_Server.h"
#include "soundclient/snd_Commentary.h"
#include "tests/game/GameMachine.h"
#include "tests/support/SoundRecords.h"
#include "tools/descriptions/DescriptionWriter.h"
#include "tools/descriptions/SetupWriter.h"

namespace {

constexpr int kCircuit = 3;

// A quick race of the first three drivers of the full field on a circuit, the first the
// player's, loaded and started (a session of the given kind); body runs with the session.
void OnRace(const std::function<void(vantrasv_Server&, cl_GameClient&)>& body, int kind = race_GrandPrix::kRace) {
  testgame::OnGameMachine(kCircuit, "race_events", [&] {
    auto* full = new race_DriverList;
    EXPECT_TRUE(full->LoadFile(descriptions::kFullFieldList));
    auto* list = new race_DriverList;
    for (int i = 0; i < 3; ++i) list->Add(new race_DriverEntry(full->At(i)->driver->name));
    delete full;
    list->At(0)->controller = 0;
    list->At(0)->player = 0;
    auto* race = new race_GrandPrix(info_TrackList::Get()->Find(names::kCircuits[kCircuit]), list, 5, 5, kind);
    game_Application* app = g_GameApp;
    app->NewSession();
    app->RunRaceSession(race);
    body(*app->Server(), *app->Client());
    app->EndSession();
    delete race;
  });
}

// One record of ints into client 0's area; the next tick delivers it.
void Send(vantrasv_Server& server, int type, std::initializer_list<int> words) {
  net_Message* area = server.ClientArea(0);
  ASSERT_NE(area, nullptr);
  area->Begin();
  area->WriteType(type);
  for (int w : words) area->WriteInt(w);
  area->End();
  g_GameApp->Tick(0);
}

TEST(ClientRaceEvents, LapMessagesKeepTheCarsTiming) {
  OnRace([](vantrasv_Server& server, cl_GameClient& client) {
    ASSERT_EQ(client.CarCount(), 3);
    cl_Car* a = client.Car(0);
    cl_Car* b = client.Car(1);
    cl_Car* c = client.Car(2);
    const int id[3] = {a->Id(), b->Id(), c->Id()};
    // The start: every car's line crossing is the start time, so the first lap and the
    // first gap count from it.
    const int before = static_cast<int>(server.Clock() * 1000.0f);
    Send(server, msg_RaceStarted, {});
    const int start = a->Timing().lineCrossingTime;
    EXPECT_GE(start, before);
    EXPECT_LE(start, before + 17) << "the race clock when the client took the message";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(client.Car(i)->Timing().lineCrossingTime, start) << i;
    Send(server, msg_LapInfo, {id[0], start + 90000, 90000, 1, -1, id[1]});
    EXPECT_EQ(a->Timing().previousCrossingTime, start);
    EXPECT_EQ(a->Timing().lastLap[0], 90000);
    EXPECT_EQ(a->Timing().bestLap, 90000);
    EXPECT_EQ(a->Timing().bestLapNumber, 0);
    EXPECT_EQ(a->Timing().gapAhead, 0);
    EXPECT_NE(a->Timing().behindDriver, nullptr);
    Send(server, msg_LapInfo, {id[1], start + 91500, 91500, 1, id[0], id[2]});
    EXPECT_EQ(b->Timing().gapAhead, 1500);
    EXPECT_EQ(a->Timing().gapBehind, 1500);
    EXPECT_EQ(b->Timing().lapsApartAhead, 0);
    EXPECT_NE(b->Timing().aheadDriver, nullptr);
    // A second lap, slower: the best lap stays the first.
    Send(server, msg_LapInfo, {id[0], start + 181000, 91000, 2, -1, id[1]});
    EXPECT_EQ(a->Timing().lastLap[1], 90000);
    EXPECT_EQ(a->Timing().bestLap, 90000);
    EXPECT_EQ(a->Timing().lastMinusBest, 1000);
    Send(server, msg_LapInfo, {id[0], start + 271000, 90000, 3, -1, id[2]});
    // The third car, two laps down on the leader: laps apart instead of a name.
    Send(server, msg_LapInfo, {id[2], start + 272000, 272000, 1, id[0], -1});
    EXPECT_EQ(c->Timing().lapsApartAhead, 2);
    EXPECT_EQ(c->Timing().aheadDriver, nullptr);
    // The line-crossing message alone moves the crossing and the laps.
    Send(server, msg_LapTime, {id[2], start + 300000, 2});
    EXPECT_EQ(c->Timing().lineCrossingTime, start + 300000);
    EXPECT_EQ(c->Timing().lapsCompleted, 2);
  });
}

// The lap and rules messages of a car the player drives reach the commentary: a fourth
// lap faster than the session's fastest is a superb time, a first blue flag asks for
// its speech once until the flag is cleared. Speech goes out in session kind 0 only.
//
// The lines asked for are kept while the race runs: a string's memory comes from the
// machine's heap, so the lines must go before the machine does (a global list would
// outlive it, and the next test's machine in the same process).
std::vector<std::string>* g_Speech = nullptr;
struct SpeechLog {
  std::vector<std::string> lines;
  SpeechLog() {
    g_Speech = &lines;
    snd_Commentary::SetDebugSink([](const char* line) { g_Speech->emplace_back(line); });
  }
  ~SpeechLog() {
    snd_Commentary::SetDebugSink(nullptr);
    g_Speech = nullptr;
  }
};
TEST(ClientRaceEvents, LapsAndFlagsOfTheRelevantCarAskForSpeech) {
  OnRace(
      [](vantrasv_Server& server, cl_GameClient& client) {
        SpeechLog speech;
        snd_Commentary::ResetShared();
        cl_Car* a = client.Car(0);
        ASSERT_NE(a->Relevance(), 0.0f);
        const int id = a->Id();
        Send(server, msg_RaceStarted, {});
        const int start = a->Timing().lineCrossingTime;
        int t = start;
        // Requests keep 3 s apart, from a session clock of 0.
        for (int i = 0; i < 200; ++i) g_GameApp->Tick(1);
        for (int lap = 1; lap <= 3; ++lap) Send(server, msg_LapInfo, {id, t += 90000, 90000, lap, -1, -1});
        EXPECT_TRUE(speech.lines.empty()) << "nothing is said of the first three laps";
        Send(server, msg_LapInfo, {id, t += 85000, 85000, 4, -1, -1});
        ASSERT_EQ(speech.lines.size(), 1u);
        EXPECT_EQ(speech.lines[0], "Commentary : superb time");
        EXPECT_FLOAT_EQ(client.RaceDescription()->spareTime, 85.0f);
        for (int i = 0; i < 200; ++i) g_GameApp->Tick(1);
        Send(server, msg_RaceFlag, {id, 2, 0, 0, 60});
        Send(server, msg_RaceFlag, {id, 2, 0, 0, 60});
        ASSERT_EQ(speech.lines.size(), 2u) << "a second blue flag says nothing";
      },
      0);
}

// A collision and a retirement of the followed car reach its commentary state through
// the car's own events (the server's collision and engine-failure log bytes): the
// collision is noted once in 20 s, with its kind, and spoken of; the retirement is noted
// once, spoken of and raises the car's interest. The nearest cars are the nearest on
// the road: for the car on pole the car ahead is the last car on the grid, round the lap.
TEST(ClientRaceEvents, CollisionsAndARetirementReachTheCarsCommentary) {
  OnRace(
      [](vantrasv_Server& server, cl_GameClient& client) {
        SpeechLog speech;
        snd_Commentary::ResetShared();
        cl_Car* a = client.Car(0);
        ASSERT_EQ(client.GetViewedCar(0), a);
        vantrasv_CarDynamics* car[3] = {};
        for (vantrasv_CarDynamics* c : server.Simulator().Cars())
          for (int i = 0; i < 3; ++i)
            if (c->ObjectIndex() == client.Car(i)->Id()) car[i] = c;
        ASSERT_NE(car[0], nullptr);
        ASSERT_NE(car[1], nullptr);
        Send(server, msg_RaceStarted, {});
        for (int i = 0; i < 200; ++i) g_GameApp->Tick(1);
        const snd_CommentaryView view = client.CommentaryView(a);
        EXPECT_EQ(view.ahead, client.Car(2));
        EXPECT_EQ(view.behind, client.Car(1));

        const snd_Commentary& c = a->Commentary();
        EXPECT_EQ(c.collisionTime, 0.0f);
        car[0]->OnCollision(1, car[1], -3.0f);
        for (int i = 0; i < 2; ++i) g_GameApp->Tick(1);
        const float collided = c.collisionTime;
        EXPECT_GT(collided, 0.0f);
        EXPECT_EQ(c.collisionKind, 1) << "a car hit";
        // Spoken of (the detection repeats the speech for a followed car not yet spoken
        // of, in the same moment, so that one or two requests go out).
        const std::size_t spoken = speech.lines.size();
        EXPECT_GE(spoken, 1u);
        for (int i = 0; i < 300; ++i) g_GameApp->Tick(1);
        car[0]->OnCollision(1, car[1], -3.0f);
        for (int i = 0; i < 2; ++i) g_GameApp->Tick(1);
        EXPECT_EQ(c.collisionTime, collided) << "a second collision within 20 s is not noted";
        EXPECT_EQ(speech.lines.size(), spoken);

        car[0]->AddLogEvent(vantrasv_CarDynamics::kLogEngineFailure);
        for (int i = 0; i < 2; ++i) g_GameApp->Tick(1);
        EXPECT_GT(c.retirementTime, collided);
        ASSERT_EQ(speech.lines.size(), spoken + 1);
        EXPECT_EQ(speech.lines.back(), "Commentary : retire mechanical");
        // The retirement's part of the interest: (6 - 0 s) x 1.67 at once.
        EXPECT_GT(c.interest, 9.0f);
      },
      0);
}

// The player's car comes with its session-end strip; the server's word that the
// player's session is over marks the car for the strip, another car's word does not, and
// a restart clears the mark.
TEST(ClientRaceEvents, TheSessionOverWordMarksThePlayersCarForTheStrip) {
  OnRace([](vantrasv_Server& server, cl_GameClient& client) {
    cl_Car* a = client.Car(0);
    cl_Car* b = client.Car(1);
    EXPECT_NE(client.SessionEndMessage(), nullptr);
    Send(server, msg_Event81, {b->Id()});
    EXPECT_EQ(b->OutOfSession(), 0);
    Send(server, msg_Event81, {a->Id()});
    EXPECT_EQ(a->OutOfSession(), 1);
    EXPECT_NE(client.SessionEndMessage(), nullptr);
    Send(server, msg_Event38, {0});
    EXPECT_EQ(a->OutOfSession(), 0);
    EXPECT_NE(client.SessionEndMessage(), nullptr);
  });
}

TEST(ClientRaceEvents, TwoReplayMessagesStartAndEndAReplay) {
  OnRace([](vantrasv_Server& server, cl_GameClient& client) {
    cl_Car* own = client.FindPlayerCar(0);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(client.GetViewedCar(0), own);
    Send(server, msg_ReplayRequested, {0, 0});
    EXPECT_EQ(client.ReplayActive(), 1);
    EXPECT_EQ(hud_DisplayMode::Get()->Mode(), 3);
    // The player looks at another car during the replay; its end brings the own car back.
    client.SetViewedCar(0, client.Car(1));
    Send(server, msg_ReplayRequested, {0, 0});
    EXPECT_EQ(client.ReplayActive(), 0);
    EXPECT_EQ(client.GetViewedCar(0), own);
    EXPECT_EQ(hud_DisplayMode::Get()->Mode(), 2);
    // Without a look elsewhere the viewed car stays as it was.
    client.SetViewedCar(0, client.Car(2));
    Send(server, msg_ReplayRequested, {0, 0});
    Send(server, msg_ReplayRequested, {0, 0});
    EXPECT_EQ(client.GetViewedCar(0), client.Car(2));
  });
}

// Whether the pause menu may open, by the session: the garage and a shown session screen
// hold it in a weekend's practice, qualifying and warm-up; the garage and the unfinished
// introduction in a weekend's race; the garage in a test session; nothing in a quick
// race. And never within half a second of the last pause.
TEST(ClientRaceEvents, ThePauseIsHeldByTheGarageTheSessionScreenAndTheIntroduction) {
  OnRace([](vantrasv_Server& server, cl_GameClient& client) {
    race_GrandPrix* race = client.RaceDescription();
    ASSERT_NE(race, nullptr);
    ASSERT_EQ(sim_Simulator::PieceDetached(), 0);
    garage_Screen* garage = new garage_Screen;
    scr_SessionPause* screen = new scr_SessionPause(&server.RaceState());
    struct Case {
      int kind, gameType;
      bool garageOpen, screenShown, introductionOver;
      int canPause;
    };
    const Case cases[] = {
        {3, 3, false, false, false, 1}, {3, 3, true, false, true, 0},   {3, 3, false, true, true, 0},
        {6, 4, false, true, true, 0},   {7, 3, false, false, false, 0}, {7, 3, true, false, true, 0},
        {7, 4, false, true, true, 1},   {7, 5, true, false, false, 1},  {8, 2, true, false, true, 0},
        {8, 2, false, true, true, 1},
    };
    client.SetLastPauseTime(client.GetTime() - 1.0f);
    for (const Case& c : cases) {
      race->kind = c.kind;
      race->gameType = c.gameType;
      if (c.garageOpen) {
        garage->Open();
      } else {
        garage->Close();
      }
      screen->SetVisible(c.screenShown ? 1 : 0);
      client.SetIntroductionOver(c.introductionOver ? 1 : 0);
      EXPECT_EQ(client.CanPause(), c.canPause) << "kind " << c.kind << " type " << c.gameType << " garage "
                                               << c.garageOpen << " screen " << c.screenShown;
    }
    screen->SetVisible(0);
    garage->Close();
    client.SetLastPauseTime(client.GetTime());
    EXPECT_EQ(client.CanPause(), 0);
    delete screen;
    delete garage;
    race->kind = race_GrandPrix::kRace;
    race->gameType = 5;
  });
}

// The classification's finishing order goes to sound once the results hold every car:
// the cars' sound ids in result order, an unclassified car and the empty places as -1.
TEST(ClientRaceEvents, TheClassificationSendsTheFinishingOrderToSound) {
  OnRace([](vantrasv_Server& server, cl_GameClient& client) {
    struct Result {
      cl_Car* car;
      int state;
      float distance;
    };
    const Result results[] = {{client.Car(2), 0, 3000.0f}, {client.Car(0), 0, 2000.0f}, {client.Car(1), 1, 900.0f}};
    snd_Interface::Get()->ResetQueues();
    for (const Result& r : results) {
      Send(server, msg_Classification,
           {0, r.state, 0, std::bit_cast<int>(100.0f), 5, 5, r.car->Id(), std::bit_cast<int>(r.distance),
            std::bit_cast<int>(r.distance), std::bit_cast<int>(100.0f)});
    }
    Send(server, msg_ShowClassification, {});
    std::vector<std::int32_t> order;
    for (const auto& record : testsupport::SoundQueue())
      if (record.command == snd::kReportResults) order = record.payload;
    ASSERT_EQ(order.size(), 22u);
    EXPECT_EQ(order[0], client.Car(2)->SoundId());
    EXPECT_EQ(order[1], client.Car(0)->SoundId());
    for (std::size_t place = 2; place < order.size(); ++place) EXPECT_EQ(order[place], -1) << place;
    snd_Interface::Get()->ResetQueues();
  });
}

}  // namespace
