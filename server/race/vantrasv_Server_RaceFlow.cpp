// The race server's race flow: the frame with its timed events and pending restart, the
// restart of a session, the start sequence with its lights and green light, the session
// clock of practice, qualifying and warm-up with the computer cars' run plans and the
// close-down, the end of a session with the race classification, and the warm-up lap.
#include <algorithm>
#include <cstdio>

#include "core/input/evt_Event.h"
#include "core/input/evt_EventSystem.h"
#include "core/input/inp_Wheel.h"
#include "core/system/Options.h"
#include "core/system/sys_Application.h"
#include "hud/screens/scr_SessionPause.h"
#include "render/camera/cam_Manager.h"
#include "server/ai/ai_Tracking.h"
#include "soundclient/snd_Interface.h"
#include "server/net/net_Message.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/sim_Setup.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/info_Driver.h"
#include "server/race/info_Track.h"
#include "server/race/race_DriverList.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/race_Results.h"
#include "server/race/race_Rules.h"
#include "server/race/sv_QualScreens.h"
#include "server/race/vantrasv_Server.h"
#include "world/lights/trk_StartLights.h"
#include "world/weather/wx_Weather.h"

namespace {

// The mean of two uniform draws in [0, 1) of the session's generator.
float MeanOfTwo(crt::Generator& random) {
  const float a = random.Unit();
  const float b = random.Unit();
  return (a + b) * 0.5f;
}

// A lap time (ms) that simulated qualifying can work from: a positive lap shorter than
// an hour.
bool RealLap(float ms) { return ms > 0.0f && ms < 3600000.0f; }

// The front-end sound loop that plays while a practice session skips to its end.
constexpr int kFrontEndLoop = 5;

// The warm-up lap's input handlers: the pads' button words go to the running server's
// OnWarmupLapInput; a wheel's buttons end the demo race or skip the warm-up lap.
void OnWarmupPad(int port, evt_Event* event) {
  if (vantrasv_Server* server = vantrasv_Server::Get())
    server->OnWarmupLapInput(port, static_cast<evt_PadEvent*>(event)->Buttons());
}
void OnWarmupPad0(evt_Event* event) { OnWarmupPad(0, event); }
void OnWarmupPad1(evt_Event* event) { OnWarmupPad(1, event); }
void OnWarmupWheel(evt_Event* event) {
  vantrasv_Server* server = vantrasv_Server::Get();
  if (server == nullptr || Inp_WheelButtons(static_cast<evt_WheelEvent*>(event)->m_Data) == 0) return;
  const race_GrandPrix* g = server->RaceState().grandPrix;
  if (g != nullptr && g->gameType == 7) {
    if (sys_Application* app = sys_Application::Get()) app->SetSessionEnd(1);
  } else {
    server->SendFadeIn();
  }
}
// The table: the event system's defaults for quit, frame time, keys, mouse and
// joystick; the warm-up lap's own for the two pads and the two wheels.
constexpr evt_Handler kWarmupHandlers[evt_kTypeCount] = {
    evt_OnQuit,   evt_OnFrameTime, evt_OnConsoleKey, evt_OnMouse,   evt_OnJoystick,
    OnWarmupPad0, OnWarmupPad1,    OnWarmupWheel,    OnWarmupWheel,
};

}  // namespace

void vantrasv_Server::Frame() {
  if (m_PendingRestart) {
    m_Events.Clear();
    m_PendingRestart = 0;
    Restart();
  }
  m_Events.Run(*this, Clock());
  net_Server::Frame();
}

void vantrasv_Server::ScheduleEvent(sv_TimedEvents::Handler handler, int argument, float time) {
  m_Events.Schedule(handler, argument, time);
}

void vantrasv_Server::Restart() {
  sv_RaceState& state = *m_pRaceState;
  race_GrandPrix* g = state.grandPrix;
  if (state.timeAttack == nullptr && g != nullptr) {
    SetupGrid(g->drivers);
    SendSessionEvent(0);
    wx_Weather::Get()->Restart();
    if (g->kind >= 1 && g->kind <= 6) {
      StartSessionClock();
    } else if (g->kind != race_GrandPrix::kTestSession) {
      cam_Manager::Get()->SelectByName("player");
      StartRace();
    }
  }
  m_pRules->Reset();
}

// ---- The start ----------------------------------------------------------------------

void vantrasv_Server::StartRace() {
  race_GrandPrix* g = m_pRaceState->grandPrix;
  if (g == nullptr) return;
  g->kind = race_GrandPrix::kRace;
  g->startTime = 0.0f;
  trk_StartLights::Get()->AllOff();
  const float t = Clock() + 1.0f;
  if (m_pRaceState->startMode == sv_RaceState::kWarmupLapStart) {
    SendWarmupLapStart();
    ScheduleEvent(&vantrasv_Server::OnRaceStart, 0, t);
    return;
  }
  static constexpr int kStates[6] = {6, 1, 2, 3, 4, 5};
  for (int i = 0; i < 6; ++i) ScheduleEvent(&vantrasv_Server::OnStartLights, kStates[i], t + static_cast<float>(i + 1));
  // The lights go out 0 to 3 s after the last one came on.
  const float r = static_cast<float>(m_Random.Rand()) * 3.0f / 2147483648.0f;
  ScheduleEvent(&vantrasv_Server::OnStartLights, 0, t + 7.0f + r);
  ScheduleEvent(&vantrasv_Server::OnRaceStart, 0, t + 7.0f + r);
}

void vantrasv_Server::OnRaceStart(int) {
  sv_RaceState& state = *m_pRaceState;
  race_GrandPrix* g = state.grandPrix;
  const bool line = RacingLine() != nullptr;
  if (state.startMode == sv_RaceState::kWarmupLapStart) {
    if (line) {
      if (g != nullptr) g->startTime = Clock();
      for (race_LapTracker* t : state.lapTrackers) {
        if (t->car != nullptr && t->car->Tracking() != nullptr) t->car->Tracking()->MarkStartTime();
      }
    }
    return;
  }
  if (state.timeAttack == nullptr && g != nullptr) g->startTime = Clock();
  if (line) {
    for (race_LapTracker* t : state.lapTrackers) t->MarkStart();
  }
  SendRaceStarted();
}

// ---- The session clock ------------------------------------------------------------------

void vantrasv_Server::StartSessionClock() {
  sv_RaceState& state = *m_pRaceState;
  ScheduleEvent(&vantrasv_Server::OnSessionClock, 0, Clock() + 0.005f);
  const int kind = state.grandPrix != nullptr ? state.grandPrix->kind : 0;
  state.timeLimit = kind == 3 ? 2700.0f : kind == race_GrandPrix::kWarmUp ? 1800.0f : 3600.0f;
  state.timeLeft = state.timeLimit;
  SendSessionTimeLimit(static_cast<int>(state.timeLimit));
}

void vantrasv_Server::OnSessionClock(int) {
  sv_RaceState& state = *m_pRaceState;
  PlanComputerRuns();
  if (state.timeAttack == nullptr && state.grandPrix != nullptr) {
    state.grandPrix->startTime = Clock();
    state.clockStarted = 1;
  }
  const crv_Curve* line = RacingLine();
  for (race_LapTracker* t : state.lapTrackers) {
    ai_Tracking* record = t->car != nullptr ? t->car->Tracking() : nullptr;
    if (record == nullptr) continue;
    if (line != nullptr) record->linePoint = line->NearestPoint(t->car->Position());
    record->MarkStartTime();
  }
  SendRaceStarted();
}

void vantrasv_Server::PlanComputerRuns() {
  for (race_LapTracker* t : m_pRaceState->lapTrackers) {
    m_pQualScreens->SetMode(1);
    ai_Tracking* record = t->car != nullptr ? t->car->Tracking() : nullptr;
    if (record == nullptr) continue;
    float times[4];
    times[0] = 900.0f * MeanOfTwo(m_Random);
    for (int k = 1; k < 4; ++k) {
      times[k] = times[k - 1] + 900.0f * MeanOfTwo(m_Random);
      if (times[k] - times[k - 1] < 600.0f) times[k] += 600.0f;
    }
    if (times[3] > 3600.0f) times[3] = 3000.0f;
    for (int k = 0; k < 4; ++k) record->runTimes[k] = Clock() + times[k];
  }
}

void vantrasv_Server::UpdateSession() {
  sv_RaceState& state = *m_pRaceState;
  if (state.timeUp) {
    if (m_pQualScreens->HasScreen()) m_pQualScreens->Update(GetControlledCar(0));
    return;
  }
  const int kind = state.grandPrix != nullptr ? state.grandPrix->kind : 0;
  if (kind < 1 || kind > 6) return;
  for (race_LapTracker* t : state.lapTrackers) CheckSessionCar(t->car);
}

void vantrasv_Server::CheckSessionCar(vantrasv_CarDynamics* car) {
  sv_RaceState& state = *m_pRaceState;
  if (car == nullptr || !state.clockStarted || state.startMode != sv_RaceState::kGarageStart) return;
  ai_Tracking* record = car->Tracking();
  // mend: a player's car was told by its controller, which is the computer's (-1) while
  // the car waits in its garage, so the player's session clock, screens and time-up never
  // ran and the run plans sent the player's car out. The car's player index tells.
  const bool player = car->PlayerIndex() >= 0;
  const float clock = Clock();
  const race_GrandPrix* g = state.grandPrix;
  // 1. The time left, and the end of the session's time.
  if (state.timeAttack == nullptr && g != nullptr) {
    if (!player) {
      if (state.sessionOver == 1) state.timeLeft = 0.0f;
    } else {
      if (state.sessionOver) {
        if (state.sessionOver == 1) state.timeLeft = 0.0f;
      } else if (state.timeLeft > 0.5f) {
        state.timeLeft = state.timeLimit - (clock - g->startTime);
        if (state.timeLeft <= 0.5f) state.timeLeft = 0.0f;
      } else {
        state.timeLeft = 0.0f;
      }
      if (state.timeLeft <= 0.0f && !state.timeUp) {
        state.timeUp = 1;
        car->SetAutopilot(1);
        ComputerTakesAll();
        SendDisplayMode(0);
        m_pQualScreens->SetMode(1);
        if (g->kind == race_GrandPrix::kQualifying && state.results != nullptr) {
          state.results->AssignGridPositions();
          // The cars without a timed lap take the places after the timed ones.
          int next = static_cast<int>(state.results->LapOrder().size()) + 1;
          for (race_LapTracker* t : state.lapTrackers) {
            if (state.results->GetPosition(t) >= 0) continue;
            ai_Tracking* other = t->car != nullptr ? t->car->Tracking() : nullptr;
            if (other != nullptr && other->driver != nullptr) other->driver->gridPlace = next;
            ++next;
          }
        }
      }
    }
  }
  // 2. The player's session screens.
  if (player && !state.sessionOver) m_pQualScreens->Update(car);
  // 3. The computer cars' runs and the close-down.
  // mend: the driver's sub-state was read from its practice phase, so the close-down
  // passed over every car out on a run (phases 1 to 4); the sub-state meant here is the
  // driver's session mode (SESSION 0, RACE 2, WARMUP 4).
  if (state.timeUp || player || record == nullptr || record->mode != ai_Tracking::kSession) return;
  if (state.sessionOver) {
    if (state.overCount > 21) {
      if (sys_Application* app = sys_Application::Get()) app->SetStepsPerTick(1);
      state.sessionOver = 0;
      state.timeLeft = 0.0f;
      ++state.overCount;
      snd_Interface::Get()->StopFrontEnd(kFrontEndLoop);
    } else if (state.overCount == 1) {
      const vantrasv_CarDynamics* first = GetControlledCar(0);
      const ai_Tracking* firstRecord = first != nullptr ? first->Tracking() : nullptr;
      const int garage = firstRecord != nullptr && firstRecord->driver != nullptr && firstRecord->driver->garageno == 2 ? 4 : 2;
      if (record->driver != nullptr && record->driver->garageno == garage) {
        record->state = ai_Tracking::kRacing;
        record->lapCount = 12;
        ++state.overCount;
      }
    } else if (state.overCount == 3) {
      if (sys_Application* app = sys_Application::Get()) app->SetStepsPerTick(1);
      SimulateQualifying();
      ++state.overCount;
      state.timeLeft = 0.0f;
    } else if (state.overCount >= 4) {
      ++state.overCount;
    }
    return;
  }
  if (state.overCount > 21) return;
  // A parked car goes out for its next planned run when the pit lane beside its garage
  // is clear, no car went out in the last 9 s and it has stood for more than 30 s (its
  // next-run time is its parking time + 20 s).
  // mend: a car was sent out whatever the lane held and however recently it had come
  // in, and only its state was set: the garage's drive-out step (which the out flag
  // starts) never ran, so the car drove out at racing speed on its first run and was
  // parked again at once on every later one.
  const int run = record->runIndex;
  if (record->state == ai_Tracking::kAutopilot && run <= 3 && run >= 0 && record->laneFree == 1) {
    const float planned = record->runTimes[run];
    const float parkedAt = record->nextRunTime - 20.0f;
    if (planned != -999.0f && planned <= clock && clock - state.lastSentOut > 9.0f && clock - parkedAt > 30.0f) {
      state.lastSentOut = clock;
      record->runTimes[run] = -999.0f;
      ++record->runIndex;
      record->leaveRequest = 1;
      record->state = ai_Tracking::kLeavingGarage;
      record->nextRunTime = clock;
    }
  }
}

void vantrasv_Server::CloseSession() {
  sv_RaceState& state = *m_pRaceState;
  // The session is marked closed first: the drivers' reset below then keeps their laps
  // and run plans.
  state.sessionOver = 1;
  state.overCount = 1;
  // mend: only the drivers' racing-line point was moved, so every car stayed where it
  // was (parked, in the pit lane or out on the track) with a point 100 before the line.
  // Every driver is reset and its car placed on the racing line there.
  for (race_LapTracker* t : state.lapTrackers) {
    if (t->car != nullptr && t->car->Tracking() != nullptr) t->car->Tracking()->PlaceOnRacingLine();
    t->lapStart = -900000000;
    t->lastLap += 900000000;
  }
}

void vantrasv_Server::SimulateQualifying() {
  sv_RaceState& state = *m_pRaceState;
  // mend: the reference lap was the stored player lap whatever it held: unset (giving
  // laps of a few milliseconds) or inflated by the close-down's voided lap start. A lap
  // that is not a real lap time gives way to the track's reference lap.
  float b = state.referenceLap;
  if (!RealLap(b)) b = race_ReferenceLap() * 1000.0f;
  if (!RealLap(b)) b = 90000.0f;
  const vantrasv_CarDynamics* first = GetControlledCar(0);
  for (race_LapTracker* t : state.lapTrackers) {
    if (first != nullptr && t == first->Tracker()) continue;
    ai_Tracking* record = t->car != nullptr ? t->car->Tracking() : nullptr;
    const info_Driver* driver = record != nullptr ? record->driver : nullptr;
    const float aggression = driver != nullptr ? driver->aggression : 0.5f;
    const float qualability = driver != nullptr ? static_cast<float>(driver->qualability) : 10.0f;
    const float l = MeanOfTwo(m_Random);
    const float m = MeanOfTwo(m_Random) * 1000.0f * l;
    float lap;
    if (MeanOfTwo(m_Random) > 0.82f && qualability < 7.0f)
      lap = b - (l * 1000.0f + aggression + qualability * 0.02f);
    else
      lap = b + m + (MeanOfTwo(m_Random) + aggression + qualability * 0.2f) * 0.5f * 1000.0f;
    const int ms = static_cast<int>(lap);
    if (t->bestLap == 0 || ms < t->bestLap) {
      t->bestLap = ms;
      if (record != nullptr) record->lapCount = 12;
      if (state.results != nullptr) state.results->InsertLap(t, static_cast<float>(ms));
    }
  }
  snd_Interface::Get()->StopFrontEnd(kFrontEndLoop);
  scr_SessionPause::RefreshAll();
}

void vantrasv_Server::ComputerTakesAll() {
  for (race_LapTracker* t : m_pRaceState->lapTrackers) {
    if (t->car != nullptr && t->car->Tracking() != nullptr) t->car->Tracking()->StartComputerDriving();
  }
}

// ---- The end of a session ----------------------------------------------------------------

void vantrasv_Server::EndSession() {
  sv_RaceState& state = *m_pRaceState;
  state.sessionEnded = 1;
  const race_GrandPrix* g = state.grandPrix;
  if (g == nullptr) return;
  if (g->gameType == 3 || g->gameType == 4) {
    if (g->kind == race_GrandPrix::kQualifying) {
      if (sys_Application* app = sys_Application::Get()) app->SetRandomGrid(1);
    } else if (g->kind == race_GrandPrix::kRace) {
      FinishClassification(0);
      if (sys_Application* app = sys_Application::Get()) {
        app->SetRandomGrid(0);
        app->SetSessionEnd(0);
      }
      CloseRace(0.1f);
    }
  } else if (g->gameType == 5) {
    FinishClassification(0);
    if (sys_Application* app = sys_Application::Get()) app->SetRandomGrid(0);
  }
}

void vantrasv_Server::FinishClassification(int projectAll) {
  sv_RaceState& state = *m_pRaceState;
  if (state.classified || state.results == nullptr) return;
  state.classified = 1;
  race_Results& results = *state.results;
  race_GrandPrix* g = state.grandPrix;
  int existed = 0;
  if (projectAll) {
    for (race_LapTracker* t : state.lapTrackers) {
      if (results.FindEntry(t) == nullptr) results.FinishedFinal(t, g, existed, race_ResultEntry::kClassified);
    }
  } else {
    results.final = 1;
    snd_Interface::Get()->StopCarSounds();
    for (race_LapTracker* t : state.lapTrackers) {
      if (results.FindEntry(t) != nullptr || t->car == nullptr) continue;
      int kind = race_ResultEntry::kNotClassified;
      if (t->car->Controller() < 0 && t->car->PlayerIndex() < 0)
        kind = race_ResultEntry::kClassified;
      else if (m_pRules->Disqualified(t))
        kind = race_ResultEntry::kDisqualified;
      results.FinishedFinal(t, g, existed, kind);
    }
  }
  results.LapDownAdjust();
  SendResults();
}

void vantrasv_Server::CloseRace(float delay) {
  m_pRaceState->classificationShown = 1;
  FinishClassification(1);
  ScheduleEvent(&vantrasv_Server::SendShowClassification, 0, Clock() + delay);
}

void vantrasv_Server::OnRaceOver(int) {
  sv_RaceState& state = *m_pRaceState;
  if (state.classificationShown) return;
  CloseRace(8.0f);
  if (state.grandPrix != nullptr && state.grandPrix->gameType == 7)
    ScheduleEvent(&vantrasv_Server::EndSessionEvent, 0, Clock() + 30.0f);
}

void vantrasv_Server::EndSessionEvent(int) {
  if (sys_Application* app = sys_Application::Get()) app->SetSessionEnd(1);
}

// ---- The warm-up lap ------------------------------------------------------------------

void vantrasv_Server::CheckWarmupLapCars() {
  sv_RaceState& state = *m_pRaceState;
  if (state.startMode != sv_RaceState::kWarmupLapStart || m_FadeSent) return;
  // The warm-up lap's input handlers stay in force (a screen may have put its own).
  evt_EventSystem::Get()->SetHandlers(kWarmupHandlers);
  int lined = 0;
  int field = 0;
  for (race_LapTracker* t : state.lapTrackers) {
    const ai_Tracking* record = t->car != nullptr ? t->car->Tracking() : nullptr;
    if (record == nullptr) continue;
    ++field;
    if (record->warmupStopSeen == 1 && record->mode == ai_Tracking::kWarmup) ++lined;
  }
  // mend: the warm-up ended only when more than 20 cars were lined up, so a field of 20
  // or fewer never left it (a single race has no player to skip it). It also ends when
  // every car of a smaller field is lined up.
  if (lined > 20 || (field > 0 && lined == field)) SendFadeIn();
}

void vantrasv_Server::OnWarmupLapInput(int port, int buttons) {
  const race_GrandPrix* g = m_pRaceState->grandPrix;
  if (g == nullptr || port < 0 || port > 1) return;
  if (g->gameType == 7) {
    if ((buttons & 0xFFFF) != 0xFFFF) {
      if (sys_Application* app = sys_Application::Get()) app->SetSessionEnd(1);
    }
    return;
  }
  const int mask = g->players > 1 ? 0x6000 : 0x4000;
  const int last = m_LastButtons[port];
  m_LastButtons[port] = buttons;
  if (last < 0) return;  // the first event only records the word
  // Active low: a held button's bit is 0.
  if (((last ^ buttons) & mask) != 0 && (buttons & mask) != mask) SendFadeIn();
}

void vantrasv_Server::SendFadeIn() {
  if (m_FadeSent) return;
  m_FadeSent = 1;
  SendToAll(msg_Event80);
  ScheduleEvent(&vantrasv_Server::OnWarmupLapFaded, 0, Clock() + 0.4f);
}

void vantrasv_Server::ReleaseWarmupInput() {
  evt_EventSystem* events = evt_EventSystem::Made();
  if (events == nullptr) return;
  evt_Handler handlers[evt_kTypeCount];
  events->GetHandlers(handlers);
  if (handlers[evt_kPad0] == OnWarmupPad0) events->SetDefaultHandlers();
}

void vantrasv_Server::OnWarmupLapFaded(int) {
  SendSessionStateChange();
  evt_EventSystem::Get()->SetDefaultHandlers();
  m_pRaceState->startMode = sv_RaceState::kStandingStart;
  m_PendingRestart = 1;
  const race_GrandPrix* g = m_pRaceState->grandPrix;
  if (g != nullptr && g->gameType != 0 && g->gameType != 7) SendDisplayMode(2);
}

// ---- Queries ---------------------------------------------------------------------------

bool vantrasv_Server::AllClientsReady() const {
  int ready = 0;
  for (int c = 0; c < sv_RaceState::kClientSlots; ++c) {
    if (m_pRaceState->clientStates[c] == 3) ++ready;
  }
  return ready == ClientCount();
}

bool vantrasv_Server::IsScreenMode1() const { return m_pQualScreens->Mode() == 1; }

// ---- The difficulty ----------------------------------------------------------------------

void vantrasv_Server::SetDifficulty() {
  const race_GrandPrix* description = m_pRaceState->grandPrix;
  if (description != nullptr && description->track != nullptr) {
    info_Track& track = *description->track;
    switch (g_Options.skillLevel) {
      case 0:
        track.raceGripDry = track.FrictionDryNovice;
        track.raceGripWet = track.FrictionWetNovice;
        break;
      case 1:
        track.raceGripDry = track.FrictionDryAmateur;
        track.raceGripWet = track.FrictionWetAmateur;
        break;
      case 2:
        track.raceGripDry = track.FrictionDrySemiPro;
        track.raceGripWet = track.FrictionWetSemiPro;
        break;
      default:
        track.raceGripDry = track.FrictionDryPro;
        track.raceGripWet = track.FrictionWetPro;
        break;
    }
  }
  sim_Setup& setup = sim_Setup::Get();
  setup.SetAids(setup.PlayerAids(), g_Options.skillLevel);
}
