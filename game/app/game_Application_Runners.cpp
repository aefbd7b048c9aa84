// The mode runners that carry a race session from its start to its end, and the
// developer commands that build a race from their arguments and run it.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/console/con_Refusals.h"
#include "core/input/inp_PadManager.h"
#include "core/input/inp_WheelManager.h"
#include "core/system/Options.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/sys_LoaderQueue.h"
#include "core/text/str_String.h"
#include "game/client/cl_GarageHost.h"
#include "hud/display/hud_DisplayMode.h"
#include "game/client/cl_GarageHost.h"
#include "hud/garage/garage_Screen.h"
#include "hud/gui/hud_InputSink.h"
#include "hud/screens/scr_Podium.h"
#include "hud/screens/scr_RaceClassification.h"
#include "hud/screens/scr_SessionPause.h"
#include "platform/machine/Traces.h"
#include "render/camera/cam_Manager.h"
#include "render/device/gfx_LoadingScreen.h"
#include "server/ai/ai_Tracking.h"
#include "server/race/sv_QualScreens.h"
#include "server/race/sv_ReplayRecorder.h"
#include "tv/camera/cam_Rail.h"
#include "tv/camera/cam_Player.h"
#include "world/skinned/sko_Manager.h"
#include "world/skinned/sko_Podium.h"
#include "game/car/cl_Car.h"
#include "game/app/game_Application.h"
#include "game/client/cl_GameClient.h"
#include "server/race/info_Track.h"
#include "server/race/info_TrackList.h"
#include "server/race/race_DriverList.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_Results.h"
#include "server/race/info_Team.h"
#include "server/race/race_Rules.h"
#include "server/race/info_Driver.h"
#include "server/net/net_ServerTransport.h"
#include "soundclient/snd_Interface.h"
#include "server/physics/sim_Setup.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/vantrasv_Server.h"

namespace {

// The longest a runner waits for the client to load, in frames (a minute of the
// frame clock): a client that never reports ready would otherwise hold the runner.
constexpr long kLoadFrames = 60L * 60L;

// A test session run without a pad: the race time its car runs once out of the garage.
constexpr float kPadlessRunSeconds = 30.0f;

// The driver list of a console runner: the file's drivers, entry min(slot - 1,
// count - 1) driven from client 0 (with player order 0 when playerOrder). A slot below 1
// makes no entry a player's: every car is driven by the computer. Null, with a message,
// for a file that cannot be read or names no driver.
race_DriverList* RunnerDriverList(const char* command, const char* file, int slot, bool playerOrder) {
  race_DriverList* list = new race_DriverList;
  if (!list->LoadFile(file) || list->Count() == 0) {
    Con_Refuse("%s: the driver list %s gives no drivers", command, file);
    delete list;
    return nullptr;
  }
  if (slot >= 1) {
    const int index = slot - 1 < list->Count() - 1 ? slot - 1 : list->Count() - 1;
    race_DriverEntry* entry = list->At(index);
    entry->controller = 0;
    if (playerOrder || entry->player < 0) entry->player = 0;
  }
  return list;
}

// The console runners' track is the race's: g_TrackIndex (which the landscape, the
// level-of-detail budgets and the time-attack records read) becomes its calendar index,
// or 17 for a track that is not on the calendar (the weather's own fallback place).
void SelectTrack(const info_Track* track) {
  int index = kFrontEndTracks;
  for (int i = 0; i < kFrontEndTracks; ++i) {
    if (Str_CompareNoCase(track->name, g_TrackNames[i]) == 0) index = i;
  }
  g_TrackIndex = index;
  race_SelectedTrack() = index;
}

}  // namespace

int g_WeekendSkipFrames = 0;

int game_Application::LocalClientState() const {
  return m_pServer != nullptr ? m_pServer->GetClientState(m_pServer->RaceState().localClient) : 0;
}

bool game_Application::HasPlayerEntry(const race_GrandPrix& description) {
  if (description.drivers == nullptr) return false;
  for (int i = 0; i < description.drivers->Count(); ++i) {
    if (description.drivers->At(i)->controller >= 0) return true;
  }
  return false;
}

void game_Application::TickUntilReady(int draw) {
  for (long frame = 0; frame < kLoadFrames && !m_pServer->AllClientsReady(); ++frame) Tick(draw);
  if (!m_pServer->AllClientsReady()) std::printf("The client did not report ready; the race goes on\n");
}

void game_Application::CloseSession() {
  delete m_pClient;
  m_pClient = nullptr;
  delete m_pServer;
  m_pServer = nullptr;
  SetQuit(0);
}

void game_Application::RunSingleRace(race_GrandPrix* description) {
  StartServerSession(description);
  m_pServer->SendOneControlledCar();
  m_pServer->Simulator().Pause();
  for (long frame = 0; frame < kLoadFrames && LocalClientState() == 1; ++frame) Tick(0);
  m_pServer->SendDisplayMode(0);
  SetUpPlayerCar(true, true);
  sys_LoaderQueue::Get().WaitIdle();
  sys_LoaderQueue::Get().Resume();
  TickUntilReady(1);
  if (m_pServer->Simulator().Paused() == 0) std::printf("Simulator already started\n");
  m_pServer->Simulator().SetCollisions(1);
  m_pServer->Simulator().Resume();
  m_pServer->StartRace();
  m_pServer->SendStartPresentation();
  m_pServer->Rules().Start(m_pServer);
  TickUntilReady(1);
  FadeIn();
  m_pClient->SetIntroductionOver(1);
  RunUntilSeen(description->laps);
  FadeOut();
  CloseSession();
}

// Starts the session on the server and lets the client load it: the client learns which
// cars its players drive (and binds their controls), the simulation stands paused while
// the client ticks through its loading (bounded), then the loader's queue empties and
// goes on.
void game_Application::StartSessionLoaded(race_GrandPrix* description) {
  StartServerSession(description);
  m_pServer->SendControlledCars();
  m_pServer->Simulator().Pause();
  for (long frame = 0; frame < kLoadFrames && LocalClientState() == 1; ++frame) Tick(0);
  m_pServer->SendDisplayMode(0);
  sys_LoaderQueue::Get().WaitIdle();
  sys_LoaderQueue::Get().Resume();
}

void game_Application::SetUpPlayerCar(bool apply, bool store) {
  if (!cl_GarageHost(m_pClient).HasCar()) return;
  cl_GarageSessionCar car(m_pClient);
  garage_FitTyresForWeather(car);
  garage_SaveDefaultSetup(car);
  if (apply) garage_ApplyStoredSetup(car);
  if (store) garage_StoreSetup(car);
}

void game_Application::RunRaceSession(race_GrandPrix* description) {
  StartSessionLoaded(description);
  m_pServer->SendSetUpViews();
  // mend: the runner waited for the client to hold player 0's viewed car, which a race
  // without a player's entry never gives it. Without one it waits for every client to
  // be ready (the description held), so the race does not start before the client has it.
  if (HasPlayerEntry(*description)) {
    for (long frame = 0; frame < kLoadFrames && m_pClient->GetViewedCar(0) == nullptr; ++frame) Tick(0);
  } else {
    TickUntilReady(0);
  }
  // A weekend's session carries the set-up kept from the one before and keeps it for
  // the next.
  const bool weekend = (description->gameType == 3 || description->gameType == 4) && description->kind >= 1 &&
                       description->kind <= race_GrandPrix::kRace;
  SetUpPlayerCar(weekend, weekend);
  if (GarageBeforeRace(*description)) RunGarageBeforeRace();
  m_pServer->Simulator().SetCollisions(1);
  m_pServer->Simulator().Resume();
  m_pServer->StartRace();
  m_pServer->SendDisplayMode(2);
  if (cam_PlayerView* camera = m_pClient->PlayerCamera()) {
    const int startMode = m_pServer->RaceState().startMode;
    if (startMode == sv_RaceState::kWarmupLapStart) {
      m_pServer->SendDisplayMode(0);
      cam_Manager::Get()->SelectByName("player");
      cam_Manager::Get()->PushCamera(0);
      cam_Manager::Get()->Select(camera);
    } else if (startMode == sv_RaceState::kGarageStart) {
      m_pServer->QualScreens().SetMode(1);
    }
  }
  m_pServer->Rules().Start(m_pServer);
}

bool game_Application::GarageBeforeRace(const race_GrandPrix& description) {
  return g_GarageBeforeRace != 0 && description.kind == race_GrandPrix::kRace &&
         (description.gameType == 3 || description.gameType == 4);
}

void game_Application::RunGarageBeforeRace() {
  // The garage is left only through its own side menu, from pad port 0 (or wheel 0 when
  // the player drives with the wheel): with neither plugged in nobody could leave it,
  // and the race starts without it.
  const bool wheel = g_Options.controller[0] == 1;
  if (wheel ? inp_WheelManager::Get()->IsPresent(0) == 0 : inp_PadManager::Get()->IsConnected(0) == 0) {
    std::printf("No %s to leave the garage with: the race starts without it\n", wheel ? "wheel" : "pad");
    return;
  }
  if (g_GarageScreen == nullptr) new garage_Screen(new cl_GarageHost(m_pClient));
  for (long frame = 0; frame < kLoadFrames && m_pClient->GetViewedCar(0) == nullptr; ++frame) Tick(0);
  if (!cl_GarageHost(m_pClient).HasCar()) {
    std::printf("No player's car to set up: the race starts without the garage\n");
  } else {
    if (host::TracesOn()) std::printf("Garage before the race\n");
    g_GarageScreen->Run();
  }
  delete g_GarageScreen;
}

void game_Application::RunWeekendSession(race_GrandPrix* description) {
  if (g_GarageScreen == nullptr) new garage_Screen(new cl_GarageHost(m_pClient));
  StartSessionLoaded(description);
  // The player's set-up is made on player 0's car, which the client holds a few ticks
  // after the session has loaded (the simulation still paused meanwhile).
  if (HasPlayerEntry(*description)) {
    for (long frame = 0; frame < kLoadFrames && m_pClient->GetViewedCar(0) == nullptr; ++frame) Tick(0);
  }
  if (m_pServer->Simulator().Paused() == 0) std::printf("Simulator already started\n");
  m_pServer->Simulator().SetCollisions(1);
  m_pServer->Simulator().Resume();
  m_pServer->SendSetUpViews();
  m_pServer->StartSessionClock();
  m_pServer->SendDisplayMode(0);
  // The set-up kept from the weekend's last session (its garage) is the car's again.
  SetUpPlayerCar(true, false);
  m_pServer->QualScreens().SetMode(1);
  m_pServer->Rules().Start(m_pServer);
}

void game_Application::PressSessionScreen() {
  // Nobody can press the session screen's buttons without a pad in the first port (a
  // run without pads): the game presses them for the player, skipping to the session's
  // end and then ending the session, so that the weekend goes on.
  if (inp_PadManager::Get()->IsConnected(0)) return;
  scr_SessionPause* screen = m_pServer->QualScreens().Screen();
  if (screen == nullptr || !screen->Visible() || screen->choice != scr_SessionPause::kNone) return;
  if (m_pServer->RaceState().timeUp) {
    screen->choice = scr_SessionPause::kEndSession;
  } else if (!screen->skip) {
    screen->choice = scr_SessionPause::kSkipToEnd;
  }
}

void game_Application::PressClassification() {
  // Nobody can leave the classification without a pad: the game presses its button,
  // page after page, as it presses the session screen's.
  inp_PadManager* pads = inp_PadManager::Get();
  if (pads->IsConnected(0) || pads->IsConnected(1)) return;
  scr_RaceClassification* page = m_pClient->ClassificationScreen();
  if (page == nullptr) return;
  if (page->InputSink() != nullptr) page->InputSink()->Press();
  // The page fades and turns on drawn frames; a run that draws nothing (a machine
  // without a picture) moves it a frame here, or it would never be left.
  if (!Render()) page->Advance();
}

void game_Application::RunWeekendLoop() {
  m_pClient->SetIntroductionOver(1);
  // A session lasts an hour of race time at most; one that has not ended after four
  // stops with a message.
  const float limit = 4.0f * 3600.0f;
  while (!Quit() && LocalClientState() != 6) {
    PressSessionScreen();
    if (!m_pServer->IsScreenMode1()) {
      Tick(1);
    } else if (const scr_SessionPause* screen = m_pServer->QualScreens().Screen(); screen != nullptr && screen->skip) {
      // The session runs on undrawn behind the loading screen while the screens
      // fast-forward it; its first two frames are drawn.
      if (g_WeekendSkipFrames < 2) {
        TickLight(1);
        ++g_WeekendSkipFrames;
      } else if (g_WeekendSkipFrames == 2) {
        LoadingScreen_Start();
        ++g_WeekendSkipFrames;
        TickLight(0);
      } else {
        TickLight(0);
      }
    } else {
      TickLight(1);
      g_WeekendSkipFrames = 0;
    }
    if (RaceTime() > limit) {
      ReachRaceTimeLimit("session", limit);
      break;
    }
  }
  FadeOut();
  delete g_GarageScreen;
  g_GarageScreen = nullptr;
  CloseSession();
}

void game_Application::RunUntilSeen(int laps) {
  // A race ends with its classification seen; one that never ends stops after half an
  // hour of race time a lap, with a message.
  const float limit = 1800.0f * static_cast<float>(laps > 0 ? laps : 1);
  while (!Quit() && LocalClientState() != 6) {
    if (m_RaceSteps > 1) SetStepsPerTick(m_RaceSteps < 60 ? m_RaceSteps : 60);
    PressClassification();
    Tick(1);
    if (RaceTime() > limit) {
      ReachRaceTimeLimit("race", limit);
      break;
    }
  }
  if (m_RaceSteps > 1) SetStepsPerTick(1);
}

void game_Application::PrintClassification() {
  if (!host::TracesOn()) return;
  const race_Results* results = m_pClient != nullptr ? m_pClient->Results() : nullptr;
  if (results == nullptr) return;
  static const char* const kStates[3] = {"classified", "not classified", "disqualified"};
  int place = 1;
  for (const race_ResultEntry* entry : results->Entries()) {
    const cl_Car* car = m_pClient->CarInSlot(entry->carId);
    const sim_SetupEntry* setup = car != nullptr ? car->Entry() : nullptr;
    const char* driver = setup != nullptr && setup->driver != nullptr ? setup->driver->uppername : "?";
    const char* state = entry->state >= 0 && entry->state <= 2 ? kStates[entry->state] : "?";
    std::printf("Classification %d: %s, %d laps, %.3f s, %s\n", place++, driver, entry->laps,
                static_cast<double>(entry->time), state);
  }
}

void game_Application::RunRaceLoop() {
  const race_GrandPrix* description = m_pClient->RaceDescription();
  if (description != nullptr && description->gameType == 5) m_pClient->SetIntroductionOver(1);
  FadeIn();
  RunUntilSeen(description != nullptr ? description->laps : 1);
  PrintClassification();
  if (!m_pClient->DeleteClassificationScreen()) FadeOut();
  if (!Quit()) RunPodium();
  CloseSession();
}

void game_Application::RunPodium() {
  // The places start as placeholders with the finishers {1, 2, 6}; the classification's
  // first three fill them.
  scr_PodiumRecord record{};
  const char* placeholders[3] = {"FIRST", "SECOND", "THIRD"};
  for (int i = 0; i < 3; ++i) {
    std::snprintf(record.places[i].driver, sizeof record.places[i].driver, "%s", placeholders[i]);
    std::snprintf(record.places[i].team, sizeof record.places[i].team, "%s", "TEAM");
    std::snprintf(record.places[i].country, sizeof record.places[i].country, "%s", "GBR");
  }
  int finishers[3] = {1, 2, 6};
  const cl_Car* player = m_pClient->FindPlayerCar(0);
  bool onPodium = false;
  const race_Results* results = m_pClient->Results();
  // The client's results hold the classification entries as the server sent them, in
  // order of place.
  const std::vector<race_ResultEntry*> classification =
      results != nullptr ? results->Entries() : std::vector<race_ResultEntry*>();
  if (classification.size() >= 3) {
    for (int place = 0; place < 3; ++place) {
      const race_ResultEntry* entry = classification[place];
      const cl_Car* car = m_pClient->CarInSlot(entry->carId);
      if (car != nullptr && car == player && entry->state == 0) {
        if (host::TracesOn()) std::printf("Podium: the player's car finished in place %i\n", place + 1);
        onPodium = true;
      }
      const sim_SetupEntry* setup = car != nullptr ? car->Entry() : nullptr;
      if (setup == nullptr || setup->driver == nullptr || setup->teamRecord == nullptr) continue;
      finishers[place] = setup->teamRecord->teamno;
      std::snprintf(record.places[place].driver, sizeof record.places[place].driver, "%s", setup->driver->uppername);
      std::snprintf(record.places[place].team, sizeof record.places[place].team, "%s", setup->teamRecord->uppername);
      std::snprintf(record.places[place].country, sizeof record.places[place].country, "%s", setup->driver->nat_tla);
    }
  }
  // The ceremony is the local player's, on the podium's first three only.
  if (!onPodium) return;
  snd_Interface::Get()->StopRaceSound();
  snd_Interface::Get()->PlayCheer();
  m_pClient->ShowPodium(&record, finishers);
  FadeIn();
  // The ceremony plays its fixed frames; a ceremony that never finishes (or a quit)
  // ends the wait after two minutes of frames, with a message.
  for (long frame = 0; !Quit(); ++frame) {
    const sko_Podium* podium = sko_Manager::Get()->podium;
    if (podium == nullptr || podium->IsFinished()) break;
    if (frame >= 60L * 120L) {
      std::printf("The podium ceremony did not finish within %ld frames\n", frame);
      break;
    }
    Tick(1);
  }
}

void game_Application::RunSplitScreenSession(race_GrandPrix* description) {
  StartSessionLoaded(description);
  TickUntilReady(1);
  m_pServer->Simulator().SetCollisions(1);
  m_pServer->Simulator().Resume();
  m_pServer->StartRace();
  m_pServer->SendSetUpViews();
  m_pServer->SendDisplayMode(2);
  m_pServer->Rules().Start(m_pServer);
}

void game_Application::RunSplitScreenLoop() {
  // The session ends 3 s of race time after both players' cars have stopped running.
  vantrasv_CarDynamics* cars[2] = {m_pServer->GetControlledCar(0), m_pServer->GetControlledCar(1)};
  float endTime = -1.0f;
  const race_GrandPrix* description = m_pClient->RaceDescription();
  const int laps = description != nullptr ? description->laps : 1;
  const float limit = 1800.0f * static_cast<float>(laps > 0 ? laps : 1);
  do {
    if (m_RaceSteps > 1) SetStepsPerTick(m_RaceSteps < 60 ? m_RaceSteps : 60);
    PressClassification();
    Tick(1);
    const bool stopped = (cars[0] == nullptr || cars[0]->Running() == 0) && (cars[1] == nullptr || cars[1]->Running() == 0);
    if (endTime < 0.0f && stopped) endTime = RaceTime() + 3.0f;
    if (endTime >= 0.0f && RaceTime() > endTime) SetSessionEnd(1);
    if (RaceTime() > limit) {
      ReachRaceTimeLimit("race", limit);
      break;
    }
  } while (!Quit() && LocalClientState() != 6);
  if (m_RaceSteps > 1) SetStepsPerTick(1);
  if (host::TracesOn()) {
    std::printf("Two-player race over at race time %.3f s, state hash %016llx\n", static_cast<double>(RaceTime()),
                static_cast<unsigned long long>(m_pServer->StateHash()));
    PrintTiming();
  }
  PrintClassification();
  FadeOut();
  CloseSession();
}

info_Track* game_Application::RunnerTrack(const char* command, const char* name) {
  // mend: a track that the list does not hold gave a race description without a track
  // (and "quickrace2" stopped the program); it is an error and no race runs.
  info_Track* track = info_TrackList::Get()->Find(name);
  if (track == nullptr) {
    Con_Refuse("%s: Unknown track '%s'", command, name);
    return nullptr;
  }
  SelectTrack(track);
  return track;
}

void game_Application::ReachRaceTimeLimit(const char* what, float limit) {
  std::fprintf(stderr, "The %s did not end within %.0f s of race time\n", what, static_cast<double>(limit));
  // mend: a race or session that a command line ran and that never ended ended the run
  // as one that had run to its end (status 0). Its run now ends with its own status.
  if (!m_FrontEndPass) m_RaceTimeLimitReached = 1;
}

void game_Application::RunPassUntilQuit(int laps) {
  const float limit = 1800.0f * static_cast<float>(laps > 0 ? laps : 1) + 3600.0f;
  while (!Quit() && LocalClientState() != 6) {
    PressSessionScreen();
    PressClassification();
    Tick(1);
    if (RaceTime() > limit) {
      ReachRaceTimeLimit("session", limit);
      break;
    }
  }
}

void game_Application::EndPass() {
  m_pServer->Idle();
  Tick(0);
  m_pServer->Transport()->Reset();
  SetQuit(0);
}

int game_Application::CmdSingleRace(int argc, char** argv) { return RepeatedRace(argc, argv, false); }

int game_Application::CmdDemoRace(int argc, char** argv) { return RepeatedRace(argc, argv, true); }

int game_Application::RepeatedRace(int argc, char** argv, bool demo) {
  const char* command = argv[0];
  if (argc != 5 && argc != 6) {
    Con_Refuse("usage: %s TRACK LAPS DRIVERLIST PLAYERSLOT [PASSES] (slot 0: every car the computer's; "
               "without PASSES the race runs again for ever)", command);
    return 0;
  }
  info_Track* track = RunnerTrack(command, argv[1]);
  if (track == nullptr) return 0;
  const int laps = std::atoi(argv[2]);
  if (laps < 1) {
    Con_Refuse("%s: %s laps is not a race", command, argv[2]);
    return 0;
  }
  const int passes = argc == 6 ? std::atoi(argv[5]) : 0;
  // A pass ends when the session is quit (or its classification has been seen); the
  // next pass runs the race again on the same session.
  for (int pass = 0; passes <= 0 || pass < passes; ++pass) {
    race_DriverList* list = RunnerDriverList(command, argv[3], std::atoi(argv[4]), false);
    if (list == nullptr) return 0;
    race_GrandPrix* description = demo ? new race_GrandPrix(track, list, laps, 5, race_GrandPrix::kRace)
                                       : new race_GrandPrix(track, list, laps, 3, race_GrandPrix::kQualifying);
    if (m_pServer == nullptr || (demo && pass == 0)) NewSession();
    StartServerSession(description);
    // The server now holds the new description: the previous pass's can go.
    delete m_pRunnerDescription;
    m_pRunnerDescription = description;
    if (!demo) m_pServer->SendControlledCars();
    m_pServer->Simulator().Pause();
    for (long frame = 0; frame < kLoadFrames && LocalClientState() == 1; ++frame) Tick(0);
    TickUntilReady(1);
    m_pServer->Simulator().Resume();
    if (demo) {
      m_pServer->StartRace();
    } else {
      m_pServer->StartSessionClock();
    }
    m_pServer->SendSetUpViews();
    RunPassUntilQuit(laps);
    std::printf("%s: pass %d on %s ended at race time %.3f s, state hash %016llx\n", command, pass + 1, track->name,
                static_cast<double>(RaceTime()), static_cast<unsigned long long>(m_pServer->StateHash()));
    EndPass();
  }
  return 0;
}

int game_Application::CmdQuickRace2(int argc, char** argv) {
  const char* command = argv[0];
  if (argc != 5 && argc != 6) {
    Con_Refuse("usage: %s TRACK DRIVERLIST DRIVER1 DRIVER2 [LAPS] (3 laps when not given)", command);
    return 0;
  }
  // The race is three laps; a shorter one can be asked for (a run without a person).
  const int laps = argc == 6 ? std::atoi(argv[5]) : 3;
  if (laps < 1) {
    Con_Refuse("%s: %s laps is not a race", command, argv[5]);
    return 0;
  }
  info_Track* track = RunnerTrack(command, argv[1]);
  if (track == nullptr) return 0;
  race_DriverList* list = RunnerDriverList(command, argv[2], 0, false);
  if (list == nullptr) return 0;
  list->SetController(argv[3], 0);
  list->SetController(argv[4], 0);
  // The two named drivers are the two local players, in the order given.
  int players = 0;
  for (int p = 0; p < 2; ++p) {
    for (int i = 0; i < list->Count(); ++i) {
      race_DriverEntry* entry = list->At(i);
      if (entry->driver == nullptr || Str_Compare(entry->driver->name, argv[3 + p]) != 0) continue;
      entry->player = p;
      ++players;
    }
  }
  if (players != 2) {
    Con_Refuse("%s: the driver list %s names %s and %s %d times, not once each", command, argv[2], argv[3], argv[4],
                players);
    delete list;
    return 0;
  }
  snd_Interface::Get()->StartSession2(snd::kStartSplitScreen, nullptr, nullptr, 0, 0, 1);
  NewSession();
  race_GrandPrix description(track, list, laps, 5, race_GrandPrix::kRace);
  description.players = 2;
  RunSplitScreenSession(&description);
  RunSplitScreenLoop();
  return 0;
}

void game_Application::RunTestSession(const char* trackName) {
  m_RestartRequest = 0;
  race_DriverList* list = new race_DriverList;
  race_DriverEntry* entry =
      new race_DriverEntry(g_PlayerDriver >= 0 && g_PlayerDriver < 22 ? g_DriverNames[g_PlayerDriver] : "");
  entry->controller = 0;
  entry->player = 0;
  list->Add(entry);
  info_Track* track = info_TrackList::Get()->Find(trackName);
  race_GrandPrix description(track, list, 99999, 2, race_GrandPrix::kTestSession);
  m_pServer->RaceState().startMode = sv_RaceState::kGarageStart;
  StartSessionLoaded(&description);
  TickUntilReady(0);
  if (m_pServer->Simulator().Paused() == 0) std::printf("Simulator already started\n");
  m_pServer->Simulator().SetCollisions(1);
  m_pServer->Simulator().Resume();
  m_pServer->SendSetUpViews();
  m_pServer->SendDisplayMode(2);
  m_pServer->Rules().Start(m_pServer);
  RunTestLoop();
}

void game_Application::RunTestLoop() {
  if (race_GrandPrix* race = m_pClient->RaceDescription()) race->startTime = 0.0f;
  m_pClient->SetLastPauseTime(0.0f);
  m_pClient->SetIntroductionOver(1);
  // Without a pad in the first port nobody could work the garage's page: the screen is
  // made without it and lets the car drive out at once.
  if (g_GarageScreen == nullptr) {
    new garage_Screen(inp_PadManager::Get()->IsConnected(0) ? new cl_GarageHost(m_pClient) : nullptr);
  }
  m_RestartRequest = 0;
  bool inGarage = true;
  int countdown = 0;
  g_GarageScreen->Open();
  vantrasv_CarDynamics* car = m_pServer->GetControlledCar(0);
  if (car != nullptr && car->Tracking() != nullptr) car->Tracking()->UpdateGoFlag();
  // mend: the loop left the car's breakage word as the car was made; a test session's
  // car takes it from the options' damage word: every piece may break while it is on,
  // none while it is off.
  if (car != nullptr) car->SetBreakageMask(g_Options.damage != 0 ? -1 : 0);
  if (race_GrandPrix* race = m_pServer->RaceState().grandPrix) race->startTime = 1.0f;
  // A test session has no end of its own (99999 laps): it runs until it is quit, or
  // for at most a day of race time. Only the pause menu quits it, which nobody can
  // reach without a pad in the first port: such a run ends once its car has been out
  // of the garage for kPadlessRunSeconds of race time.
  const float limit = 24.0f * 3600.0f;
  const bool padless = !inp_PadManager::Get()->IsConnected(0);
  float leftGarageAt = -1.0f;
  while (!Quit() && LocalClientState() != 6) {
    if (m_RestartRequest) {
      m_RestartRequest = 0;
      inGarage = true;
      car = m_pServer->GetControlledCar(0);
      if (car != nullptr && car->Tracking() != nullptr) car->Tracking()->UpdateGoFlag();
      if (g_GarageScreen != nullptr) g_GarageScreen->Open();
      countdown = 10;
    }
    ai_Tracking* record = car != nullptr ? car->Tracking() : nullptr;
    if (countdown > 0) {
      --countdown;
    } else if (!inGarage && record != nullptr && record->state == ai_Tracking::kAutopilot) {
      // The computer has the car parked in its garage: the garage screen opens again.
      inGarage = true;
      if (sv_ReplayRecorder::Get()->IsPlaying() || g_GarageScreen == nullptr) {
        record->SendToPits();
      } else {
        g_GarageScreen->Open();
      }
      countdown = 30;
    } else if (inGarage && g_GarageScreen != nullptr && (!g_GarageScreen->IsOpen() || g_GarageScreen->DriveOut())) {
      // The player drives out: the computer takes the car out of the garage, the rail
      // camera follows it down the pit lane.
      inGarage = false;
      if (leftGarageAt < 0.0f) leftGarageAt = RaceTime();
      g_GarageScreen->Close();
      sv_ReplayRecorder::Get()->Restart();
      countdown = 30;
      hud_DisplayMode::Get()->SetMode(0);
      if (record != nullptr) record->SendToPits();
      if (cam_Rail* rail = m_pClient->RailCamera()) {
        if (!rail->SelectRail("pitrail2") && !rail->SelectRail("pitrail1")) rail->SelectRail("pitrail");
      }
    }
    Tick(1);
    if (padless && leftGarageAt >= 0.0f && RaceTime() > leftGarageAt + kPadlessRunSeconds) {
      std::printf("Test session over without a pad: the car ran %.0f s out of its garage\n",
                  static_cast<double>(kPadlessRunSeconds));
      break;
    }
    if (RaceTime() > limit) {
      ReachRaceTimeLimit("test session", limit);
      break;
    }
  }
  FadeOut();
  delete g_GarageScreen;
  g_GarageScreen = nullptr;
  CloseSession();
}

int game_Application::CmdQuickRace(int argc, char** argv) { return QuickRace(argc, argv, false); }

int game_Application::CmdQuickQuickRace(int argc, char** argv) { return QuickRace(argc, argv, true); }

int game_Application::QuickRace(int argc, char** argv, bool quick) {
  const char* command = argv[0];
  if (argc != 5) {
    Con_Refuse("usage: %s TRACK LAPS DRIVERLIST PLAYERSLOT (slot 0: every car the computer's)", command);
    return 0;
  }
  info_Track* track = RunnerTrack(command, argv[1]);
  if (track == nullptr) return 0;
  const int laps = std::atoi(argv[2]);
  if (laps < 1) {
    Con_Refuse("%s: %s laps is not a race", command, argv[2]);
    return 0;
  }
  race_DriverList* list = RunnerDriverList(command, argv[3], std::atoi(argv[4]), quick);
  if (list == nullptr) return 0;
  race_GrandPrix* description = new race_GrandPrix(track, list, laps, 5, race_GrandPrix::kRace);
  if (quick) description->kind = race_GrandPrix::kRace;
  if (m_pServer == nullptr) NewSession();
  RunRaceSession(description);
  RunRaceLoop();
  delete description;
  SetQuit(1);
  return 0;
}

int game_Application::CmdProfileQr(int argc, char** argv) {
  const char* command = argv[0];
  if (argc != 4) {
    Con_Refuse("usage: %s TRACK LAPS DRIVERLIST", command);
    return 0;
  }
  info_Track* track = RunnerTrack(command, argv[1]);
  if (track == nullptr) return 0;
  race_DriverList* list = RunnerDriverList(command, argv[3], 1, false);
  if (list == nullptr) return 0;
  race_GrandPrix* description = new race_GrandPrix(track, list, std::atoi(argv[2]), 5, race_GrandPrix::kRace);
  NewSession();
  StartServerSession(description);
  m_pServer->Simulator().Pause();
  for (long frame = 0; frame < kLoadFrames && LocalClientState() == 1; ++frame) Tick(0);
  m_pServer->Simulator().Resume();
  m_pServer->StartRace();
  for (int frame = 0; frame < 201 && !Quit(); ++frame) Tick(1);
  std::printf("%s: %d frames on %s, race time %.3f s, state hash %016llx\n", command, 201, track->name,
              static_cast<double>(RaceTime()), static_cast<unsigned long long>(m_pServer->StateHash()));
  delete m_pClient;
  m_pClient = nullptr;
  delete m_pServer;
  m_pServer = nullptr;
  delete description;
  SetQuit(1);
  return 0;
}
