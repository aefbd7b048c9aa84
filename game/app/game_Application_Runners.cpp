// The mode runners that carry a race session from its start to its end, and the
// developer commands that build a race from their arguments and run it.
#include <cstdio>
#include <cstdlib>

#include "core/system/sys_LoaderQueue.h"
#include "game/app/game_Application.h"
#include "game/client/cl_GameClient.h"
#include "server/race/info_Track.h"
#include "server/race/info_TrackList.h"
#include "server/race/race_DriverList.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_Rules.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/vantrasv_Server.h"

namespace {

// The longest a runner waits for the client to load, in frames (a minute of the
// frame clock): a client that never reports ready would otherwise hold the runner.
constexpr long kLoadFrames = 60L * 60L;

// The driver list of a console runner: the file's drivers, entry min(slot - 1,
// count - 1) driven from client 0 (with player order 0 when playerOrder). A slot below 1
// makes no entry a player's: every car is driven by the computer. Null, with a message,
// for a file that cannot be read or names no driver.
race_DriverList* RunnerDriverList(const char* command, const char* file, int slot, bool playerOrder) {
  race_DriverList* list = new race_DriverList;
  if (!list->LoadFile(file) || list->Count() == 0) {
    std::printf("%s: the driver list %s gives no drivers\n", command, file);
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

}  // namespace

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
  m_pServer->StartSession(description);
  m_pServer->SendOneControlledCar();
  m_pServer->Simulator().Pause();
  for (long frame = 0; frame < kLoadFrames && LocalClientState() == 1; ++frame) Tick(0);
  m_pServer->SendDisplayMode(0);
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

void game_Application::RunRaceSession(race_GrandPrix* description) {
  m_pServer->StartSession(description);
  // The client learns which cars its players drive (and binds their controls), then
  // sets up their views.
  m_pServer->SendControlledCars();
  m_pServer->Simulator().Pause();
  for (long frame = 0; frame < kLoadFrames && LocalClientState() == 1; ++frame) Tick(0);
  m_pServer->SendDisplayMode(0);
  sys_LoaderQueue::Get().WaitIdle();
  sys_LoaderQueue::Get().Resume();
  m_pServer->SendSetUpViews();
  // mend: the runner waited for the client to hold player 0's viewed car, which a race
  // without a player's entry never gives it. Without one it waits for every client to
  // be ready (the description held), so the race does not start before the client has it.
  if (HasPlayerEntry(*description)) {
    for (long frame = 0; frame < kLoadFrames && m_pClient->GetViewedCar(0) == nullptr; ++frame) Tick(0);
  } else {
    TickUntilReady(0);
  }
  m_pServer->Simulator().SetCollisions(1);
  m_pServer->Simulator().Resume();
  m_pServer->StartRace();
  m_pServer->SendDisplayMode(2);
  m_pServer->Rules().Start(m_pServer);
}

void game_Application::RunUntilSeen(int laps) {
  // A race ends with its classification seen; one that never ends stops after half an
  // hour of race time a lap, with a message.
  const float limit = 1800.0f * static_cast<float>(laps > 0 ? laps : 1);
  while (!Quit() && LocalClientState() != 6) {
    Tick(1);
    if (RaceTime() > limit) {
      std::printf("The race did not end within %.0f s of race time\n", static_cast<double>(limit));
      break;
    }
  }
}

void game_Application::RunRaceLoop() {
  const race_GrandPrix* description = m_pClient->RaceDescription();
  if (description != nullptr && description->gameType == 5) m_pClient->SetIntroductionOver(1);
  FadeIn();
  RunUntilSeen(description != nullptr ? description->laps : 1);
  if (!m_pClient->DeleteClassificationScreen()) FadeOut();
  // The podium is the local player's: a race without a player's car has none.
  CloseSession();
}

void game_Application::RunSplitScreenSession(race_GrandPrix* description) {
  m_pServer->StartSession(description);
  m_pServer->SendControlledCars();
  m_pServer->Simulator().Pause();
  for (long frame = 0; frame < kLoadFrames && LocalClientState() == 1; ++frame) Tick(0);
  m_pServer->SendDisplayMode(0);
  sys_LoaderQueue::Get().WaitIdle();
  sys_LoaderQueue::Get().Resume();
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
    Tick(1);
    const bool stopped = (cars[0] == nullptr || cars[0]->Running() == 0) && (cars[1] == nullptr || cars[1]->Running() == 0);
    if (endTime < 0.0f && stopped) endTime = RaceTime() + 3.0f;
    if (endTime >= 0.0f && RaceTime() > endTime) SetSessionEnd(1);
    if (RaceTime() > limit) {
      std::printf("The race did not end within %.0f s of race time\n", static_cast<double>(limit));
      break;
    }
  } while (!Quit() && LocalClientState() != 6);
  FadeOut();
  CloseSession();
}

int game_Application::CmdQuickRace(int argc, char** argv) { return QuickRace(argc, argv, false); }

int game_Application::CmdQuickQuickRace(int argc, char** argv) { return QuickRace(argc, argv, true); }

int game_Application::QuickRace(int argc, char** argv, bool quick) {
  const char* command = argv[0];
  if (argc != 5) {
    std::printf("usage: %s TRACK LAPS DRIVERLIST PLAYERSLOT (slot 0: every car the computer's)\n", command);
    return 0;
  }
  info_Track* track = info_TrackList::Get()->Find(argv[1]);
  if (track == nullptr) {
    std::printf("%s: there is no track named %s\n", command, argv[1]);
    return 0;
  }
  const int laps = std::atoi(argv[2]);
  if (laps < 1) {
    std::printf("%s: %s laps is not a race\n", command, argv[2]);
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
    std::printf("usage: %s TRACK LAPS DRIVERLIST\n", command);
    return 0;
  }
  info_Track* track = info_TrackList::Get()->Find(argv[1]);
  if (track == nullptr) {
    std::printf("%s: there is no track named %s\n", command, argv[1]);
    return 0;
  }
  race_DriverList* list = RunnerDriverList(command, argv[3], 1, false);
  if (list == nullptr) return 0;
  race_GrandPrix* description = new race_GrandPrix(track, list, std::atoi(argv[2]), 5, race_GrandPrix::kRace);
  NewSession();
  m_pServer->StartSession(description);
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
