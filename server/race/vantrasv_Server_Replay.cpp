// The race server's side of the instant replay: the snapshots the replay recorder keeps.
//
// A snapshot holds every value a simulation step reads, saved field by field into a
// state buffer and put back the same way (one transfer routine for both directions):
// the clock and the session's generator, the timed events, the simulator's lists and
// times, the 512-slot object table and the controlled cars, the cars of the set-up's
// pool (their state blocks, their own fields, lap trackers and computer-driver
// records), the pool's pieces, the race state's words and orders, the results, the
// set-up words the step changes (track part, tyre and aids in use, the player tyre
// part, the shared wet values), the drivers' pit words and planned pit laps and the
// teams' pit-box words, the ghost store's frame positions, the weather, the polygon
// cache, and the broadphase's lists and pair set as they stood.
//
// No object is copied as bytes with its method table or its links into lists: the
// objects stay where they are, and what travels are their values, and pointers only to
// objects that live as long as the session (the pool's cars, trackers and pieces, the
// drivers and teams). The race rules are in it: they stay idle while a replay plays,
// but the step's timing lines and pit stops still report to them, and the sector
// reference table they learn goes with them.
#include "core/system/Options.h"
#include "hud/display/hud_DisplayMode.h"
#include "server/physics/col_PairSet.h"
#include "server/physics/col_SweepAndPrune.h"
#include "server/physics/sim_Setup.h"
#include "server/physics/sv_CarStateBlocks.h"
#include "server/physics/sv_Piece.h"
#include "server/physics/sv_StateBuffer.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/ai/ai_Tracking.h"
#include "server/race/info_Driver.h"
#include "server/race/info_Team.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/race_Results.h"
#include "server/race/race_Rules.h"
#include "server/race/sv_GhostLapStore.h"
#include "server/race/sv_ReplayRecorder.h"
#include "server/race/vantrasv_Server.h"
#include "world/lights/trk_StartLights.h"
#include "world/skinned/sko_Manager.h"
#include "world/weather/wx_Weather.h"

namespace {

// The in-race display follows the replay except in a single race and in type 7.
bool DisplayFollowsReplay(const sv_RaceState& state) {
  const int type = state.grandPrix != nullptr ? state.grandPrix->gameType : 0;
  return type != 0 && type != 7;
}

}  // namespace

void vantrasv_Server::TransferReplayState(sv_StateBuffer& b) {
  std::int64_t steps = ClockSteps();
  b.Field(steps);
  std::uint32_t seed = m_Random.State();
  b.Field(seed);
  b.Field(m_BrokenReported);
  b.Field(m_PointSearchTime);
  m_Events.TransferState(b);
  m_pSimulator->TransferState(b);
  TransferPolygonCache(b);

  // The object table and the controlled cars (a car removed or taken over since).
  for (int i = 0; i < kObjectSlots; ++i) {
    net_Object* object = GetObject(i);
    b.Field(object);
    if (!b.Writing() && !b.Short()) SetObject(i, object);
  }
  b.Vector(ControlledCars());

  // The pool.
  sim_Setup& setup = sim_Setup::Get();
  if (void* blocks = sv_CarStateBlocks::Block(0)) b.Bytes(blocks, sv_CarStateBlocks::kBytes);
  for (int i = 0; i < sim_Setup::kCars; ++i) {
    if (vantrasv_CarDynamics* car = setup.Car(i)) car->TransferState(b, true);
    if (race_LapTracker* tracker = setup.Tracker(i)) tracker->TransferState(b);
    if (ai_Tracking* record = setup.Tracking(i)) b.Field(*record);
  }
  for (int i = 0; i < sim_Setup::kPieces; ++i)
    if (sv_Piece* piece = setup.Piece(i)) piece->TransferState(b);
  for (int i = 0; i < setup.EntryCount(); ++i) {
    sim_SetupEntry& entry = *setup.Entry(i);
    b.Field(entry.trackInUse);
    b.Field(entry.tyre);
    b.Field(entry.aids);
    b.Field(entry.pitPlanWords);
    if (info_Driver* driver = entry.driver) {
      b.Field(driver->pitBoxHeld);
      b.Field(driver->pitBoxHeldAlt);
      b.Field(driver->pitin);
      b.Vector(driver->pitLaps);
    }
    if (info_Team* team = entry.teamRecord) {
      b.Field(team->teamOrder);
      b.Field(team->teamOrderAlt);
    }
  }
  b.Field(sim_Setup::PlayerTyrePart());
  b.Field(setup.Shared());

  // The race state (its description, results, time-attack record and the clients'
  // states are the session's, not the step's).
  sv_RaceState& r = *m_pRaceState;
  b.Field(r.raceFlag);
  b.Field(r.timeUp);
  b.Field(r.sessionEnded);
  b.Field(r.setupCount);
  b.Field(r.startFlag);
  b.Field(r.finished);
  b.Field(r.classificationShown);
  b.Field(r.classified);
  b.Field(r.clockStarted);
  b.Field(r.sessionOver);
  b.Field(r.overCount);
  b.Field(r.runningCars);
  b.Field(r.placedCars);
  b.Field(r.modeWord);
  b.Field(r.startMode);
  b.Field(r.timeLeft);
  b.Field(r.timeLimit);
  b.Field(r.lastSentOut);
  b.Field(r.bestSectors);
  b.Field(r.referenceLap);
  b.Vector(r.lapTrackers);
  b.Vector(r.roadOrder);
  b.Field(r.orderCounter);
  b.Field(r.winner);
  b.Field(r.splits);
  if (r.results != nullptr) r.results->TransferState(b);
  // The rules: idle while a replay plays, but the step's timing lines and pit stops
  // still tell them what happens.
  if (m_pRules != nullptr) m_pRules->TransferState(b);
  // mend: the sector reference table that the rules' sector monitor keeps learning (the
  // track's, kept by the trackside manager) stayed out of the snapshots, so the laps of
  // a replay were learnt a second time and the projections and lap-down adjustments of
  // the classification after it moved. It travels with the rest.
  b.Field(sko_Manager::Get()->trackInfo.sectorTimes);

  // The ghost store's frame positions.
  sv_GhostLapStore& ghost = *sv_GhostLapStore::Get();
  for (int i = 0; i < 2; ++i) {
    int position = ghost.Position(i);
    b.Field(position);
    if (!b.Writing() && !b.Short()) ghost.SetPosition(i, position);
  }

  // The weather (a session that has made none has none to keep).
  int haveWeather = wx_Weather::Exists() ? 1 : 0;
  b.Field(haveWeather);
  wx_Snapshot weather{};
  if (b.Writing() && haveWeather) wx_Weather::Get()->SaveState(&weather);
  b.Field(weather);
  if (!b.Writing() && !b.Short() && haveWeather) wx_Weather::Get()->RestoreState(&weather);

  // The broadphase as it stood: its lists in their order and the pairs.
  col_SweepAndPrune::TransferLists(b);
  col_PairSet::Transfer(b);

  if (!b.Writing() && !b.Short()) {
    SetClockSteps(steps);
    m_Random.Seed(seed);
  }
}

void vantrasv_Server::SaveReplayState(sv_StateBuffer& buffer) {
  buffer.BeginWrite();
  TransferReplayState(buffer);
}

void vantrasv_Server::RestoreReplayState(sv_StateBuffer& buffer) {
  // The start lights go dark for the replay (their lamps were kept with the live state).
  trk_StartLights::Get()->AllOff();
  SendSessionEvent(1);
  if (DisplayFollowsReplay(*m_pRaceState)) hud_DisplayMode::Get()->SetMode(hud_DisplayMode::kReplay);
  buffer.BeginRead();
  TransferReplayState(buffer);
}

void vantrasv_Server::SaveLiveState(sv_StateBuffer& buffer) {
  trk_StartLights::Get()->SaveLamps();
  buffer.BeginWrite();
  float pause = PauseTime();
  buffer.Field(pause);
  TransferReplayState(buffer);
}

void vantrasv_Server::RestoreLiveState(sv_StateBuffer& buffer) {
  SendSessionEvent(1);
  if (DisplayFollowsReplay(*m_pRaceState)) hud_DisplayMode::Get()->SetMode(hud_DisplayMode::kShow);
  buffer.BeginRead();
  float pause = 0.0f;
  buffer.Field(pause);
  TransferReplayState(buffer);
  SetPauseTime(pause);
  trk_StartLights::Get()->RestoreLamps();
  // The clients get every car's lap count again.
  for (race_LapTracker* tracker : m_pRaceState->lapTrackers)
    if (tracker != nullptr) tracker->CompleteLap(0);
}
