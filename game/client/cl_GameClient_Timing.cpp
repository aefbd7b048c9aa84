// The game client's race-event messages of the race's course: flags, the start lights
// and the start, lap and sector timing, pit stops, retirements and the chequered flag.
// Each keeps the car's race data (which the HUD and the commentary read) and tells the
// sound module; while an instant replay plays nothing is reported again.
#include <cstdio>
#include <cstdlib>

#include "core/input/inp_PadManager.h"
#include "core/input/inp_WheelManager.h"
#include "game/car/cl_Car.h"
#include "game/client/cl_GameClient.h"
#include "hud/display/hud_DisplayMode.h"
#include "hud/hud_CarView.h"
#include "hud/screens/hud_SessionMessages.h"
#include "render/camera/cam_Manager.h"
#include "server/net/net_MessageReader.h"
#include "server/physics/sim_Setup.h"
#include "server/race/info_Driver.h"
#include "server/race/info_Team.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/vantrasv_Server.h"
#include "soundclient/snd_Interface.h"
#include "tv/camera/cam_RaceDirector.h"
#include "tv/director/tv_Director.h"
#include "tv/camera/cam_Rail.h"
#include "world/lights/trk_StartLights.h"
#include "world/skinned/sko_PitCrew.h"

namespace {

// Flag pictures of the car view.
constexpr int kFlagNeutral = 0;
constexpr int kFlagChequered = 1;

const char* DriverName(const cl_Car* car) {
  const sim_SetupEntry* entry = car != nullptr ? car->Entry() : nullptr;
  return entry != nullptr && entry->driver != nullptr ? entry->driver->name : nullptr;
}

const char* TeamName(const cl_Car* car) {
  const sim_SetupEntry* entry = car != nullptr ? car->Entry() : nullptr;
  return entry != nullptr && entry->teamRecord != nullptr ? entry->teamRecord->name : nullptr;
}

}  // namespace

int cl_GameClient::RaceClockMs() {
  // The server of the session runs in this program: its race clock, in whole
  // milliseconds; the client's own clock without one.
  const vantrasv_Server* server = vantrasv_Server::Get();
  const float seconds = server != nullptr ? server->Clock() : GetTime();
  return static_cast<int>(seconds * 1000.0f);
}

int cl_GameClient::SessionKind() const { return m_pRaceDescription != nullptr ? m_pRaceDescription->kind : 0; }

void cl_GameClient::OnRaceFlag(net_MessageReader& reader) {
  const int id = reader.ReadInt();
  const int kind = reader.ReadInt();
  const int code = reader.ReadInt();
  char text[64];
  reader.ReadString(text, sizeof text);
  const int duration = reader.ReadInt();
  cl_Car* car = CarInSlot(id);
  if (car == nullptr) return;
  snd_Interface* sound = snd_Interface::Get();
  switch (kind) {
    case 1:
      car->m_BlueFlag = 0;
      sound->ReportRulesEvent(car->SoundId(), kind, code);
      break;
    case 2:
      // A second blue flag says nothing again, but the flag is shown again.
      if (car->m_BlueFlag) break;
      car->m_BlueFlag = 1;
      if (CommentaryRelevant(car)) snd_Commentary::Request(CommentaryView(car), {68});
      sound->ReportRulesEvent(car->SoundId(), kind, code);
      break;
    case 3:
      car->m_YellowFlag = 0;
      sound->ReportRulesEvent(car->SoundId(), kind, code);
      break;
    case 4:
      if (car->m_YellowFlag) break;
      car->m_YellowFlag = 1;
      if (CommentaryRelevant(car)) snd_Commentary::Request(CommentaryView(car), {72});
      sound->ReportRulesEvent(car->SoundId(), kind, code);
      break;
    case 6:
      // mend: the flag only marked the car disqualified, so the car view's message strip
      // and the HUD's hiding (which read the car's flag-6 word) never happened.
      car->m_Disqualified = 1;
      car->SetFlag6(1);
      break;
    case 8:
      car->m_Flag8Seen = 1;
      break;
    default:
      sound->ReportRulesEvent(car->SoundId(), kind, code);
      break;
  }
  if (car->Controller() < 0 || car->CarView() == nullptr) return;
  const float until = GetTime() + static_cast<float>(duration) / 60.0f;
  switch (kind) {
    case 2:
      car->CarView()->ShowFlag(kFlagNeutral, 0xFF0000FFu, 0, until);
      break;
    case 4:
      car->CarView()->ShowFlag(kFlagNeutral, 0xFFFFFF00u, 0, until);
      break;
    case 5:
    case 6:
      car->CarView()->ShowFlag(kFlagNeutral, 0xFF262626u, 1, until);
      break;
    case 7:
      car->CarView()->ShowFlag(kFlagChequered, 0xFFFFFFFFu, 0, until);
      break;
    default:
      break;
  }
}

void cl_GameClient::OnStartLights(net_MessageReader& reader) {
  const int step = reader.ReadInt() & 0xFF;
  snd_Interface::Get()->ReportStartLights(step);
  trk_StartLights::Get()->SetLamps(step, 1);
}

void cl_GameClient::OnRaceStarted(net_MessageReader&) {
  const int ms = RaceClockMs();
  snd_Interface::Get()->StartRace(ms / 1000);
  m_SessionOver = 0;
  // The first lap counts from the start.
  if (SessionKind() == race_GrandPrix::kRace) {
    for (int i = 0; i < m_CarCount; ++i) m_Cars[i]->Timing().lineCrossingTime = ms;
  }
}

void cl_GameClient::OnLapInfo(net_MessageReader& reader) {
  cl_Car* car = CarInSlot(reader.ReadInt());
  const int crossing = reader.ReadInt();
  const int lap = reader.ReadInt();
  const int laps = reader.ReadInt();
  cl_Car* ahead = CarInSlot(reader.ReadInt());
  cl_Car* behind = CarInSlot(reader.ReadInt());
  if (car == nullptr) return;
  const int now = RaceClockMs();
  cl_CarTiming& t = car->Timing();
  // 1-2. The lap history and the crossing.
  if (!m_ReplayActive) {
    t.lastLap[2] = t.lastLap[1];
    t.lastLap[1] = t.lastLap[0];
  }
  t.lastLap[0] = lap;
  t.positionAtCrossing = car->RacePosition();
  t.lapsCompleted = laps;
  t.previousCrossingTime = t.lineCrossingTime;
  t.lineCrossingTime = crossing;
  // 3. The car ahead.
  if (ahead == nullptr) {
    t.gapAhead = 0;
    t.aheadDriver = t.aheadTeam = nullptr;
    t.lapsApartAhead = 0;
  } else {
    cl_CarTiming& a = ahead->Timing();
    t.gapAhead = crossing - a.lineCrossingTime;
    if (laps > 1 && a.previousCrossingTime != 0) {
      const int gap = t.previousCrossingTime - a.previousCrossingTime;
      a.gapBehindPrevious = gap > 0 ? gap : 0;
    }
    a.gapBehind = t.gapAhead;
    if (t.gapAhead != 0) {
      t.aheadDriver = DriverName(ahead);
      t.aheadTeam = TeamName(ahead);
    }
    t.aheadUpdateTime = now;
    t.lapsApartAhead = std::abs(a.lapsCompleted - laps);
    if (t.lapsApartAhead < 2) {
      t.lapsApartAhead = 0;
    } else {
      t.aheadDriver = t.aheadTeam = nullptr;
    }
  }
  // 4. The car behind.
  if (behind == nullptr) {
    t.behindDriver = t.behindTeam = nullptr;
    t.lapsApartBehind = 0;
  } else {
    if (lap != 0) {
      t.behindDriver = DriverName(behind);
      t.behindTeam = TeamName(behind);
      t.behindUpdateTime = now;
      t.gapBehind = 0;
      t.carBehind = behind;
    }
    t.lapsApartBehind = std::abs(behind->Timing().lapsCompleted - laps);
    if (t.lapsApartBehind < 2) {
      t.lapsApartBehind = 0;
    } else {
      t.behindDriver = t.behindTeam = nullptr;
    }
  }
  // 5. Best laps.
  if (lap != 0) {
    if (!car->m_Flag8Seen && m_pRaceDescription != nullptr) {
      const float seconds = static_cast<float>(lap) / 1000.0f;
      // The commentary hears the lap against the car's best and the session's fastest
      // before the fastest takes it in.
      if (CommentaryRelevant(car)) {
        const int fastest = static_cast<int>(m_pRaceDescription->spareTime * 1000.0f);
        car->Commentary().OnLapTime(CommentaryView(car), lap, laps, t.bestLap, fastest);
      }
      if (seconds < m_pRaceDescription->spareTime) m_pRaceDescription->spareTime = seconds;
    }
    if (t.bestLap == 0 || lap < t.bestLap) {
      t.bestLap = lap;
      t.bestLapNumber = laps - 1;
      t.bestLapSetAt = now;
    }
    t.lastMinusBest = lap - t.bestLap;
  }
  // 6. The sound module hears of the lap.
  if (!m_ReplayActive) {
    const snd_LapReport report{car->SoundId(), laps - 1, lap, 0};
    snd_Interface::Get()->ReportLapTime(report);
  }  // 7. The TV director's fastest car and last-lap watch.
  if (m_pTvDirector != nullptr) m_pTvDirector->NoteLapTime(car);
}

void cl_GameClient::OnCarRetired(net_MessageReader& reader) {
  // mend: the car was read from the record's first word, which the server writes as
  // the car-of-interest value (the car's id comes second), so another car (or none)
  // was retired. The value is read and passed over, then the car.
  reader.ReadInt();
  cl_Car* car = CarInSlot(reader.ReadInt());
  if (car == nullptr) return;
  car->Retire();
  if (!m_ReplayActive) snd_Interface::Get()->ReportRetired(car->SoundId());
  if (m_pTvDirector != nullptr) m_pTvDirector->NoteCarOfInterest(car);
}

void cl_GameClient::OnPitLaneEnter(net_MessageReader& reader) {
  cl_Car* car = CarInSlot(reader.ReadInt());
  reader.ReadInt();
  if (car == nullptr || m_ReplayActive) return;
  snd_Interface::Get()->ReportPitLaneEnter(car->SoundId());
  const int kind = SessionKind();
  if (car == m_ViewedCar[0] && ((kind >= 1 && kind <= 6) || kind == race_GrandPrix::kTestSession)) {
    cam_Manager::Get()->PushCamera(0);
    if (m_pRailCamera != nullptr) {
      cam_Manager::Get()->Select(m_pRailCamera);
      m_pRailCamera->SetTarget(0, car);
      if (!m_pRailCamera->SelectRail("pitrail1")) m_pRailCamera->SelectRail("pitrail");
    }
  }
}

void cl_GameClient::OnPitBoxArrive(net_MessageReader& reader) {
  cl_Car* car = CarInSlot(reader.ReadInt());
  if (car != nullptr && !m_ReplayActive) snd_Interface::Get()->ReportPitBoxArrive(car->SoundId());
}

void cl_GameClient::OnPitStopStart(net_MessageReader& reader) {
  cl_Car* car = CarInSlot(reader.ReadInt());
  if (car != nullptr && !m_ReplayActive) snd_Interface::Get()->ReportPitStopStart(car->SoundId());
}

void cl_GameClient::OnPitStopTime(net_MessageReader& reader) {
  cl_Car* car = CarInSlot(reader.ReadInt());
  const int ms = reader.ReadInt();
  if (car == nullptr || m_ReplayActive) return;
  car->Timing().pitStopTime = ms;
  if (m_pTvDirector != nullptr) m_pTvDirector->CountCarEvent(car, ms);
  snd_Interface::Get()->ReportPitStopTime(car->SoundId(), ms / 1000);
}

void cl_GameClient::OnPitLaneLeave(net_MessageReader& reader) {
  cl_Car* car = CarInSlot(reader.ReadInt());
  // The pit crew that serves the car is done with it.
  sko_PitCrew* crew = sko_PitCrew::Get();
  if (crew != nullptr && crew->Serves(car)) crew->Reset();
  if (car == nullptr || m_ReplayActive) return;
  snd_Interface::Get()->ReportPitLaneExit(car->SoundId());
  const int kind = SessionKind();
  if (((kind >= 1 && kind <= 6) || kind == race_GrandPrix::kTestSession) && car->Controller() >= 0) {
    hud_DisplayMode::Get()->SetMode(2);
    cam_Manager::Get()->SelectByName("player");
  }
}

void cl_GameClient::OnCarStopped(net_MessageReader& reader) {
  cl_Car* car = CarInSlot(reader.ReadInt());
  if (car == nullptr) return;
  car->SetControlScheme(car->DevicePort(), car->LocalPlayer(), 0);
  car->m_OutOfRace = 1;
  // mend: the session-end strip of the car stayed up after the car had stopped racing;
  // the local player's car takes it down.
  if (car->Controller() == 0) MakeSessionEndMessage(nullptr);
}

void cl_GameClient::OnChequeredFlag(net_MessageReader& reader) {
  cl_Car* car = CarInSlot(reader.ReadInt());
  m_SessionOver = 1;
  m_ViewLock = 1;
  inp_PadManager::Get()->SetVibration(1);
  inp_WheelManager::Get()->SetForcePause(1);
  if (m_pDirectorCamera != nullptr && car != nullptr) {
    m_pDirectorCamera->SetTarget(0, car);
    cam_Manager::Get()->Select(m_pDirectorCamera);
  }
  hud_DisplayMode::Get()->SetMode(0);
  // The chequered-flag banner, up until the classification page replaces it.
  delete m_pBanner;
  m_pBanner = new hud_Banner;
  if (car != nullptr) snd_Interface::Get()->ReportPlayerFinished(car->SoundId());
  // The winner's caption, kept until the session is torn down; the director steps back.
  if (car != nullptr) ShowCarInfoCaption(car);
}

void cl_GameClient::OnWrongWay(net_MessageReader& reader) {
  cl_Car* car = CarInSlot(reader.ReadInt());
  if (car != nullptr && car->CarView() != nullptr) car->CarView()->ShowWrongWay();
}

void cl_GameClient::OnPitRequestState(net_MessageReader& reader) {
  cl_Car* car = CarInSlot(reader.ReadInt());
  const int waiting = reader.ReadInt();
  const int stamp = reader.ReadInt();
  if (car == nullptr) return;
  car->SetPitRequestWaiting(waiting);
  car->SetPitRequestStamp(stamp);
}

void cl_GameClient::OnLapTime(net_MessageReader& reader) {
  cl_Car* car = CarInSlot(reader.ReadInt());
  const int crossing = reader.ReadInt();
  const int laps = reader.ReadInt();
  if (car == nullptr) return;
  car->Timing().lineCrossingTime = crossing;
  car->Timing().lapsCompleted = laps;
}

void cl_GameClient::OnSectorTime(net_MessageReader& reader) {
  cl_Car* car = CarInSlot(reader.ReadInt());
  const int sector = reader.ReadInt();
  // The sector time and the session's best come as whole milliseconds.
  const int time = reader.ReadInt();
  const int best = reader.ReadInt();
  if (car == nullptr || sector < 0 || sector > 2) return;
  cl_CarTiming& t = car->Timing();
  t.sectorTime[sector] = time;
  t.sessionBestSector[sector] = best;
  t.lastSector = sector;
  if (car->Controller() >= 0) {
    t.newSectorTime = 1;
    t.sectorUpdateTime = RaceClockMs();
  }
}
