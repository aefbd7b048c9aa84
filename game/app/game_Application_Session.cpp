// Race sessions and the frame tick.
#include <algorithm>
#include <cstdio>
#include <vector>
#include <cstdlib>
#include <cstring>

#include "core/console/con_Refusals.h"
#include "core/console/con_HeldLines.h"
#include "core/input/evt_EventQueue.h"
#include "core/input/evt_EventSystem.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/sys_FrameTimer.h"
#include "game/app/HiddenMenu.h"
#include "game/app/game_FrontEnd.h"
#include "game/app/game_Application.h"
#include "game/client/cl_GameClient.h"
#include "hud/hud_Fader.h"
#include "platform/machine/Traces.h"
#include "render/camera/cam_Manager.h"
#include "server/net/net_LoopbackClientTransport.h"
#include "server/net/net_LoopbackServerTransport.h"
#include "server/net/net_Message.h"
#include "server/net/net_MessageTypes.h"
#include "server/net/net_Object.h"
#include "server/net/net_ServerList.h"
#include "server/physics/sim_Setup.h"
#include "server/race/info_Driver.h"
#include "server/race/info_Track.h"
#include "server/race/info_TrackList.h"
#include "server/race/race_DriverList.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/race_Results.h"
#include "server/race/race_Rules.h"
#include "server/ai/ai_Tracking.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/vantrasv_Server.h"
#include "soundclient/snd_SoundSourceList.h"

int g_BroadcastCount = 0;

void game_Application::NewSession() {
  // A session started by a console command has not been through the boot: its HUD,
  // captions and menus take their words from the region's default language.
  Game_LoadRegionTexts();
  SetState(1);
  EndSession();
  m_AutopilotApplied = -1;
  net_LoopbackServerTransport* transport = new net_LoopbackServerTransport;
  m_pServer = new vantrasv_Server(transport, m_pSessionName, "Vantra Game", 8, 1);
  net_ServerList* list =
      new net_ServerList(new net_LoopbackClientTransport(transport->Inbound(), transport->Outbound()), m_pSessionName);
  m_pClient = new cl_GameClient(new net_LoopbackClientTransport(transport->Inbound(), transport->Outbound()), list);
  m_pClient->QuickConnect(0, nullptr);
  m_pServer->RaceState().localClient = 0;
  // One exchange without a frame: the client sends, the server takes the connection
  // and answers, the client takes its index.
  m_pClient->net_Client::Update(0.0f);
  m_pServer->Receive();
  m_pServer->Frame();
  m_pClient->Receive();
}

void game_Application::EndSession() {
  delete m_pServer;
  m_pServer = nullptr;
  delete m_pClient;
  m_pClient = nullptr;
}

float game_Application::RaceTime() const { return m_pServer != nullptr ? m_pServer->Clock() : 0.0f; }

void game_Application::Tick(int draw) {
  if (m_pServer != nullptr) m_Now = m_pServer->Clock();
  evt_EventQueue* queue = evt_EventQueue::Get();
  evt_EventSystem::Get()->Poll(queue);
  evt_EventSystem::Get()->Dispatch(queue);
  con_HeldLines::ReleaseDue();
  // The pre-update: every controlled object writes its controls, then the client's
  // area goes to the server.
  if (m_pClient != nullptr) m_pClient->net_Client::Update(m_Now - m_Prev);
  if (m_pServer != nullptr) {
    ApplyAutopilot();
    m_pServer->Rules().Tick();
    m_pServer->Receive();
    m_pServer->CheckWarmupLapCars();
    m_pServer->UpdateSession();
    RunSteps();
    BroadcastEntities();
    m_pServer->Frame();
  }
  if (m_pClient != nullptr) {
    const int drawn = Render() && draw ? 1 : 0;
    m_pClient->SetRecordsDrawn(drawn);
    m_pClient->Receive();
    m_pClient->SetRecordsDrawn(1);
    m_pClient->Update(m_Now - m_Prev);
    if (drawn) {
      cam_Manager* cameras = cam_Manager::Get();
      cameras->Update(m_Now - m_Prev);
      cameras->RenderFrame();
      cameras->PostRender();
      snd_SoundSourceList::Get()->UpdateAll();
    }
  }
  m_Prev = m_Now;
  if (m_TickHook != nullptr) m_TickHook();
}

void game_Application::TickLight(int draw) {
  if (m_pServer != nullptr) m_Now = m_pServer->Clock();
  evt_EventQueue* queue = evt_EventQueue::Get();
  evt_EventSystem::Get()->Poll(queue);
  evt_EventSystem::Get()->Dispatch(queue);
  con_HeldLines::ReleaseDue();
  if (m_pServer != nullptr) {
    m_pServer->Receive();
    m_pServer->UpdateSession();
    RunSteps();
    BroadcastEntities();
    m_pServer->Frame();
  }
  if (m_pClient != nullptr) {
    m_pClient->Receive();
    if (Render() && draw) {
      cam_Manager* cameras = cam_Manager::Get();
      cameras->Update(m_Now - m_Prev);
      cameras->RenderFrame();
      snd_SoundSourceList::Get()->UpdateAll();
    }
  }
  m_Prev = m_Now;
  if (m_TickHook != nullptr) m_TickHook();
}

namespace {

// The car local player player drives (in a two-player race, player 1's is the second).
// Player 0's falls back to the first car any player of client 0 drives.
vantrasv_CarDynamics* LocalPlayerCar(vantrasv_Server* server, int player) {
  if (server == nullptr) return nullptr;
  for (vantrasv_CarDynamics* car : server->Simulator().Cars())
    if (car != nullptr && car->PlayerIndex() == player) return car;
  return player == 0 ? HiddenMenu_FirstPlayerCar(server) : nullptr;
}

}  // namespace

void game_Application::ApplyAutopilot() {
  // Both local players' cars: a two-player race run without a person needs the second
  // car driven as well, or it never finishes.
  vantrasv_CarDynamics* cars[2] = {LocalPlayerCar(m_pServer, 0), LocalPlayerCar(m_pServer, 1)};
  if (m_Autopilot == m_AutopilotApplied) {
    // A restart (the warm-up lap's end, the pause menu's) gives the cars back to their
    // players: the computer takes them again.
    if (m_Autopilot == 0) return;
    for (vantrasv_CarDynamics* car : cars)
      if (car != nullptr && car->Autopilot() == 0) car->SetAutopilot(1);
    return;
  }
  if (cars[0] == nullptr) return;
  m_AutopilotApplied = m_Autopilot;
  for (int player = 0; player < 2; ++player) {
    if (cars[player] == nullptr || (player == 1 && cars[1] == cars[0])) continue;
    cars[player]->SetAutopilot(m_Autopilot != 0 ? 1 : 0);
    if (host::TracesOn())
      std::printf("autopilot %d: %s drives player %d's car\n", m_AutopilotApplied,
                  m_AutopilotApplied ? "the computer" : "the player", player);
  }
}

void game_Application::RunSteps() {
  // The frame's steps: the count passes through the server's steps-per-frame word.
  // The session screens write the application's word (2 or 30 while time runs fast).
  m_pServer->SetStepsPerFrame(static_cast<float>(StepsPerTick()));
  SetStepsPerTick(static_cast<int>(m_pServer->StepsPerFrame()));
  const int steps = std::max(StepsPerTick(), FastForward());
  for (int i = 0; i < steps; ++i) m_pServer->Simulator().Simulate();
}

int game_Application::FastForward() const { return std::clamp(m_FastForward, 1, 60); }

void game_Application::BroadcastEntities() {
  for (int c = 0; c < m_pServer->ClientCount(); ++c) {
    const net_ClientSlot* slot = m_pServer->ClientSlot(c);
    if (slot == nullptr || !slot->active) continue;
    // mend: nothing bounded a frame's states: 22 cars with their event logs and the
    // pieces of a pile-up can pass the 16 KB area, which was then written past. The
    // area refuses a record that does not fit, whole, and the objects after the first
    // refused one wait for the next frame (a car keeps the log a refused state did not
    // carry), so the frame's broadcast ends at the area's end.
    const int refusedBefore = slot->pArea->RefusedCount();
    for (int i = 0; i < net_Server::kObjectSlots; ++i) {
      net_Object* object = m_pServer->GetObject(i);
      if (object == nullptr) continue;
      object->WriteState(*slot->pArea);
      if (slot->pArea->RefusedCount() != refusedBefore) break;
    }
  }
  ++g_BroadcastCount;
}

void game_Application::FadeIn() { Fade(0); }

void game_Application::FadeOut() { Fade(1); }

void game_Application::Fade(int out) {
  hud_Fader* fader = m_pClient != nullptr ? m_pClient->Fader() : nullptr;
  if (fader == nullptr) return;
  if (out) {
    fader->FadeOut();
  } else {
    fader->FadeIn();
  }
  // The fader steps once per drawn frame: a full fade is 20 ticks. Without drawing it
  // would never move, so the wait is bounded.
  for (int i = 0; i < kFadeTicks && fader->m_Alpha != fader->m_Target; ++i) Tick(1);
}

void game_Application::StartServerSession(race_GrandPrix* description) {
  // A track whose surface or curves do not load stops the program inside, before the
  // grid; one whose landscape does not load stops it in the client's track load.
  m_pServer->StartSession(description);
}

int game_Application::CmdRunSession(int argc, char** argv) {
  char* end = nullptr;
  const long frames = argc >= 2 ? std::strtol(argv[1], &end, 10) : -1;
  long cars = 0;
  // "player" after the car count: the first car is driven from this client's pad or
  // wheel (player 0), and its camera follows it.
  const bool player = argc == 5 && std::strcmp(argv[4], "player") == 0;
  if (argc == 4 || player) {
    char* carsEnd = nullptr;
    cars = std::strtol(argv[3], &carsEnd, 10);
    if (carsEnd == argv[3] || *carsEnd != '\0' || cars < 1 || cars > 22) cars = -1;
  }
  if ((argc != 2 && argc != 4 && !player) || end == argv[1] || *end != '\0' || frames < 0 || frames > 1000000 ||
      cars < 0) {
    Con_Refuse("usage: runsession FRAMES [TRACK CARS [player]] (FRAMES 0 to 1000000, CARS 1 to 22)");
    return 0;
  }
  if (argc == 2) {
    // mend: the command sent the sound module its frames without starting it, so the
    // module refused every batch (one line said so) and a sound file held silence. The
    // module starts as the mode loop starts it.
    StartSoundModule();
    NewSession();
    for (long i = 0; i < frames; ++i) Tick(1);
    std::printf("Session of %ld frames: client %d, game time %.3f s, %d entity broadcasts\n", frames,
                m_pClient->ClientIndex(), static_cast<double>(sys_FrameTimer::GetTime()), g_BroadcastCount);
    EndSession();
    return 0;
  }
  // A quick race on the track with the first CARS drivers of the set-up's teams, all
  // driven by the computer; the simulation runs from the first frame.
  info_Track* track = info_TrackList::Get()->Find(argv[2]);
  if (track == nullptr) {
    Con_Refuse("runsession: there is no track named %s", argv[2]);
    return 0;
  }
  NewSession();
  sim_Setup& setup = sim_Setup::Get();
  race_DriverList* list = new race_DriverList;
  for (int i = 0; i < setup.EntryCount() && list->Count() < cars; ++i) {
    if (setup.Entry(i)->driver == nullptr) continue;
    race_DriverEntry* entry = new race_DriverEntry(setup.Entry(i)->driver->name);
    if (player && list->Count() == 0) {
      entry->controller = 0;
      entry->player = 0;
    }
    list->Add(entry);
  }
  g_GameMode = 5;
  // The race is heard as the front end's quick race is: its engines, effects and, in
  // America, its music.
  StartQuickRaceSound(track, list->Count() > 0 ? list->At(0)->driver : nullptr);
  race_GrandPrix description(track, list, track->laps, 5, race_GrandPrix::kRace);
  StartServerSession(&description);
  if (player) {
    // The client learns which cars it drives and sets its views and control schemes.
    m_pServer->SendControlledCars();
    m_pServer->SendSetUpViews();
  } else if (!m_pServer->Simulator().Cars().empty()) {
    // No player: the director's camera shows the race, watching the first car.
    m_pServer->SendStartPresentation();
    net_Message* area = m_pServer->ClientArea(0);
    area->Begin();
    area->WriteType(msg_ViewedCar);
    area->WriteInt(0);
    area->WriteInt(m_pServer->Simulator().Cars().front()->ObjectIndex());
    area->End();
  }
  m_pServer->Rules().Start(m_pServer);
  m_pServer->StartRace();
  m_pServer->Simulator().Resume();
  for (long i = 0; i < frames; ++i) Tick(1);
  // The player's race ends as a race does: the picture fades to black.
  if (player) FadeOut();
  std::printf("Session on %s with %d cars, %ld frames: race time %.3f s, state hash %016llx\n", track->name,
              static_cast<int>(m_pServer->Simulator().Cars().size()), frames, static_cast<double>(m_pServer->Clock()),
              static_cast<unsigned long long>(m_pServer->StateHash()));
  PrintTiming();
  EndSession();
  return 0;
}

void game_Application::PrintTiming() {
  // The running order with each car's laps, last and best lap and sector times (ms), then
  // the classification when the race has one.
  const sv_RaceState& state = m_pServer->RaceState();
  std::vector<const race_LapTracker*> order(state.lapTrackers.begin(), state.lapTrackers.end());
  std::stable_sort(order.begin(), order.end(),
                   [](const race_LapTracker* a, const race_LapTracker* b) { return a->raceIndex < b->raceIndex; });
  std::printf("Green light at %.3f s\n", static_cast<double>(state.grandPrix != nullptr ? state.grandPrix->startTime : 0.0f));
  for (const race_LapTracker* t : order) {
    const ai_Tracking* record = t->car != nullptr ? t->car->Tracking() : nullptr;
    std::printf("  %2d %-12s laps %d last %d best %d sectors %d %d %d\n", t->raceIndex + 1,
                record != nullptr && record->driver != nullptr ? record->driver->surname : "?", t->laps, t->lastLap,
                t->bestLap, t->sector1, t->sector2, t->sector3);
  }
  if (state.results == nullptr || state.results->Count() == 0) return;
  std::printf("Classification:\n");
  int place = 1;
  for (const race_ResultEntry* e : state.results->Classification()) {
    std::printf("  %2d car %d state %d laps %d time %.3f s\n", place++, e->carId, e->state, e->laps,
                static_cast<double>(e->time));
  }
}
