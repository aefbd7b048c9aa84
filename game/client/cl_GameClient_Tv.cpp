// The client as the TV director sees it (tv_DirectorClient): its cars with what the
// director reads of each (race position, laps and best lap from the server's lap
// trackers, the names from the car's set-up entry), each car's commentary state, and the
// requests to view a car and to show a camera.
#include <cmath>

#include "game/app/game_Application.h"
#include "game/car/cl_Car.h"
#include "game/client/cl_GameClient.h"
#include "hud/display/hud_DisplayMode.h"
#include "hud/hud_ViewedCar.h"
#include "server/ai/ai_Tracking.h"
#include "server/physics/sim_Setup.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/info_Driver.h"
#include "server/race/info_Team.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/sv_RaceState.h"
#include "server/race/vantrasv_Server.h"
#include "soundclient/snd_Commentary.h"
#include "tv/camera/cam_PlayerView.h"
#include "tv/camera/cam_RaceDirector.h"
#include "tv/camera/cam_Rail.h"
#include "server/race/race_DriverList.h"
#include "tv/caption/tv_DriverCaptions.h"
#include "tv/director/tv_Director.h"
#include "tv/intro/tv_WeekendIntro.h"

namespace {

cl_Car* ListedCarOf(const cl_GameClient& client, const hud_ViewedCar* car) {
  for (int i = 0; i < client.CarCount(); ++i)
    if (static_cast<const hud_ViewedCar*>(client.Car(i)) == car) return client.Car(i);
  return nullptr;
}

// The server's lap tracker of the car's driver (null: no server, or none).
const race_LapTracker* TrackerOf(const cl_Car* car) {
  if (car == nullptr || car->Entry() == nullptr || car->Entry()->driver == nullptr) return nullptr;
  if (g_GameApp == nullptr || g_GameApp->Server() == nullptr) return nullptr;
  for (const race_LapTracker* t : g_GameApp->Server()->RaceState().lapTrackers) {
    const ai_Tracking* record = t != nullptr && t->car != nullptr ? t->car->Tracking() : nullptr;
    if (record != nullptr && record->driver == car->Entry()->driver) return t;
  }
  return nullptr;
}

}  // namespace

int cl_GameClient::DirectorCarCount() const { return m_CarCount; }

hud_ViewedCar* cl_GameClient::DirectorCar(int index) const { return Car(index); }

void cl_GameClient::DirectorFacts(const hud_ViewedCar* viewed, tv_CarFacts& out) const {
  out = tv_CarFacts{};
  const cl_Car* car = ListedCarOf(*this, viewed);
  if (car == nullptr) return;
  out.id = car->Id();
  out.position = car->RacePosition();
  out.retired = car->Retired();
  const cl_CarTiming& timing = car->Timing();
  out.lap = timing.lapsCompleted;
  out.bestLap = timing.bestLap;
  out.bestLapNumber = timing.bestLapNumber;
  out.lastPitStop = timing.pitStopTime;
  out.lineTime = timing.lineCrossingTime;
  for (int i = 0; i < 3; ++i) out.lastLaps[i] = timing.lastLap[i];
  out.previousGapBehind = timing.gapBehindPrevious;
  if (const race_LapTracker* t = TrackerOf(car)) {
    out.position = t->raceIndex;
    out.lap = t->laps;
    if (t->bestLap > 0) out.bestLap = t->bestLap;
    if (out.lineTime == 0) out.lineTime = t->lapStart;
    if (out.lastLaps[0] == 0) out.lastLaps[0] = t->lastLap;
  }
  if (const sim_SetupEntry* entry = car->Entry()) {
    if (entry->driver != nullptr) {
      out.driver = entry->driver->name;
      out.upperName = entry->driver->uppername;
      out.carNumber = entry->driver->car_num;
    }
    if (entry->teamRecord != nullptr) out.teamUpperName = entry->teamRecord->uppername;
  }
}

snd_Commentary* cl_GameClient::DirectorCommentary(const hud_ViewedCar* viewed) const {
  cl_Car* car = ListedCarOf(*this, viewed);
  return car != nullptr ? &car->Commentary() : nullptr;
}

snd_CommentaryView cl_GameClient::CommentaryView(cl_Car* car) {
  tv_CarFacts facts;
  DirectorFacts(car, facts);
  snd_CommentaryView view;
  view.now = GetTime();
  view.sessionKind = m_pRaceDescription != nullptr ? m_pRaceDescription->kind : 0;
  view.followed = GetViewedCar(0) == car;
  view.car = car->SourceCarId();
  view.finishedOrOut = car->Retired();
  const Vec4 velocity = car->ViewVelocity();
  view.speedSquared = velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z;
  view.position = facts.position;
  for (int w = 0; w < 4; ++w) {
    const int code = car->Record().surface[w];
    view.wheelsOffA += code >= 17 && code <= 24;
    view.wheelsOffB += code >= 25 && code <= 32;
  }
  // The nearest cars ahead and behind on the road (the car itself when it is alone).
  // mend: the cars one race position ahead and behind stood for them, which may be a lap
  // or half the track away while another car sits on the car's gearbox.
  const Matrix44& m = car->ViewMatrix();
  auto distanceSquared = [&m](const cl_Car* other) {
    const Matrix44& o = other->ViewMatrix();
    const float dx = o.m[3][0] - m.m[3][0], dy = o.m[3][1] - m.m[3][1], dz = o.m[3][2] - m.m[3][2];
    return dx * dx + dy * dy + dz * dz;
  };
  cl_Car* ahead = NearestCarAhead(car);
  cl_Car* behind = NearestCarBehind(car);
  view.ahead = ahead;
  view.aheadDistanceSquared = distanceSquared(ahead);
  view.behind = behind;
  view.behindDistanceSquared = distanceSquared(behind);
  return view;
}

void cl_GameClient::DirectorDetectEvents(hud_ViewedCar* viewed) {
  cl_Car* car = ListedCarOf(*this, viewed);
  if (car == nullptr) return;
  const snd_CommentaryView view = CommentaryView(car);
  if (car->Commentary().DetectEvents(view) && m_pTvDirector != nullptr) m_pTvDirector->OfferCar(car);
}

// mend: the client car kept counters of its own for its collisions and retirement, and
// the commentary state the director reads never heard of them: its collision and
// retirement terms of the interest were always 0 and such a car was never offered to
// the director nor spoken about.
void cl_GameClient::CommentaryCollision(cl_Car* car, int kind) {
  if (car == nullptr) return;
  if (car->Commentary().Update(CommentaryView(car), kind) && m_pTvDirector != nullptr) m_pTvDirector->OfferCar(car);
}

void cl_GameClient::CommentaryRetirement(cl_Car* car) {
  if (car == nullptr) return;
  if (car->Commentary().Start(CommentaryView(car)) && m_pTvDirector != nullptr) m_pTvDirector->OfferCar(car);
}

bool cl_GameClient::CommentaryRelevant(cl_Car* car) const {
  const int kind = m_pRaceDescription != nullptr ? m_pRaceDescription->kind : 0;
  if (car == nullptr || (kind != 0 && kind != 7)) return false;
  const cl_Car* ahead = NearestCarAhead(car);
  const cl_Car* behind = NearestCarBehind(car);
  return car->Relevance() != 0.0f || (ahead != nullptr && ahead->Relevance() != 0.0f) ||
         (behind != nullptr && behind->Relevance() != 0.0f);
}

int cl_GameClient::DirectorRaceLaps() const { return m_pRaceDescription != nullptr ? m_pRaceDescription->laps : 0; }

hud_ViewedCar* cl_GameClient::DirectorViewedCar() const { return GetViewedCar(0); }

void cl_GameClient::DirectorAskViewCar(hud_ViewedCar* viewed) {
  cl_Car* car = ListedCarOf(*this, viewed);
  if (car == nullptr) return;
  // Without a viewed car there is nothing to swap on the server: the car is viewed here.
  if (GetViewedCar(0) == nullptr)
    SetViewedCar(0, car);
  else
    AskViewCar(0, car);
}

void cl_GameClient::DirectorAskNextCar() { AskNextCar(0); }
void cl_GameClient::DirectorShowDirectorCamera() { ShowDirectorCamera(); }
void cl_GameClient::DirectorShowPlayerCamera() { ShowPlayerCamera(0); }
cam_Camera* cl_GameClient::DirectorPlayerCamera() const { return m_pPlayerCamera; }
cam_Camera* cl_GameClient::DirectorRaceDirectorCamera() const { return m_pDirectorCamera; }
cam_Camera* cl_GameClient::DirectorPitCamera() const { return nullptr; }
cam_Camera* cl_GameClient::DirectorRailCamera() const { return m_pRailCamera; }
float cl_GameClient::DirectorClock() const { return const_cast<cl_GameClient*>(this)->GetTime(); }

void cl_GameClient::StartTvDirector() {
  delete m_pTvDirector;
  m_pTvDirector = new tv_Director(this);
  m_pTvDirector->SetHidden(m_TvHidden);
  ShowDirectorCamera();
  m_pTvDirector->SetAutoSwitch(1);
}

void cl_GameClient::DeleteTvDirector() {
  delete m_pTvDirector;
  m_pTvDirector = nullptr;
}

hud_ViewedCar* cl_GameClient::IntroGridCar(int slot) const {
  // The car of the race description's grid entry: the car the server made for it (by
  // its id), else the car of the same driver.
  if (m_pRaceDescription == nullptr || m_pRaceDescription->drivers == nullptr) return nullptr;
  const race_DriverEntry* entry = m_pRaceDescription->drivers->At(slot);
  if (entry == nullptr) return nullptr;
  for (int i = 0; i < m_CarCount; ++i) {
    cl_Car* car = m_Cars[i];
    if (entry->carId >= 0 && car->Id() == entry->carId) return car;
  }
  for (int i = 0; i < m_CarCount; ++i) {
    cl_Car* car = m_Cars[i];
    if (entry->driver != nullptr && car->Entry() != nullptr && car->Entry()->driver == entry->driver) return car;
  }
  return nullptr;
}

void cl_GameClient::OnWarmupLapStart(net_MessageReader&) {
  if (m_pWeekendIntro == nullptr) return;
  m_RaceReady = 0;
  m_pWeekendIntro->SetAnimating(1);
}

void cl_GameClient::EndWeekendIntro() {
  if (m_pWeekendIntro == nullptr) return;
  m_pWeekendIntro->SetAnimating(0);
  delete m_pWeekendIntro;
  m_pWeekendIntro = nullptr;
}

void cl_GameClient::ShowCarInfoCaption(cl_Car* car) {
  delete m_pCarInfoCaption;
  m_pCarInfoCaption = car != nullptr ? new tv_CarInfoCaption(this, car) : nullptr;
  if (m_pTvDirector != nullptr) m_pTvDirector->Hide();
}
