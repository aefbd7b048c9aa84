// The race server's fixed step of 1/60 s and the state hashes.
#include "server/ai/ai_Tracking.h"
#include "server/physics/col_PairSet.h"
#include "server/physics/sv_CarStateBlocks.h"
#include "server/physics/sv_StateHash.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/race_LapTracker.h"
#include "server/race/sv_GhostLapStore.h"
#include "server/race/sv_ReplayRecorder.h"
#include "server/race/sv_StepProfile.h"
#include "server/race/race_Results.h"
#include "server/race/race_Rules.h"
#include "server/race/vantrasv_Server.h"
#include "world/weather/wx_Weather.h"

sv_StepProfile::Listener sv_StepProfile::s_Listener = nullptr;

void vantrasv_Server::Simulate() {
  sv_Simulator& sim = *m_pSimulator;
  sim_Simulator::SetPieceDetached(0);
  if (sim.Paused()) return;
  // The replay recorder's tick comes before the clock moves on: its snapshots are the
  // state between two steps, so one put back here and one put back by the pause loop's
  // own tick go on alike.
  sv_ReplayRecorder::Get()->Tick();
  // A paused server clock stops the simulation.
  AdvanceClock();
  const float clock = Clock();
  if (clock == sim_Simulator::LastSteppedClock()) return;
  sim_Simulator::SetLastSteppedClock(clock);

  sv_GhostLapStore::Get()->StepHook();

  // The lists are read by index, and the objects' count again at every use: pieces that
  // come off during the step join the list.
  const std::vector<vantrasv_CarDynamics*>& cars = sim.Cars();
  const std::vector<sv_Entity*>& objects = sim.Objects();

  sv_StepProfile::Mark(kPhaseFailuresAndPieces, 1);
  for (std::size_t i = 0; i < cars.size(); ++i) {
    cars[i]->CheckFailures();
    cars[i]->ManagePieces();
  }
  sv_StepProfile::Mark(kPhaseFailuresAndPieces, 0);

  sv_StepProfile::Mark(kPhaseTrackProgress, 1);
  sim.StepAI();
  sv_StepProfile::Mark(kPhaseTrackProgress, 0);

  sv_StepProfile::Mark(kPhaseThink, 1);
  for (std::size_t i = 0; i < cars.size(); ++i) cars[i]->TickStep();
  sv_StepProfile::Mark(kPhaseThink, 0);

  sim.AdvanceTime();

  for (int sub = 0; sub < 3; ++sub) {
    sv_StepProfile::Mark(kPhaseCollision, 1);
    for (std::size_t i = 0; i < objects.size(); ++i) objects[i]->PreStep();
    for (std::size_t i = 0; i < cars.size(); ++i) cars[i]->PreStep();
    if (sim.Collisions()) {
      col_Pair pair;
      for (bool more = col_PairSet::First(pair); more; more = col_PairSet::Next(pair)) {
        sv_Entity::Collide(*pair.first, *pair.second);
        sv_Entity::Collide(*pair.second, *pair.first);
      }
    }
    for (std::size_t i = 0; i < objects.size(); ++i) objects[i]->ContactStep();
    for (std::size_t i = 0; i < cars.size(); ++i) cars[i]->ContactStep();
    sv_StepProfile::Mark(kPhaseCollision, 0);

    sv_StepProfile::Mark(kPhaseSimulateCar, 1);
    for (std::size_t i = 0; i < objects.size(); ++i) objects[i]->Integrate();
    // The blocks go to the scratchpad for the first sub-step's integration and stay there
    // until the last one's is over: the collisions and contacts between read them there
    // (every car asks for its block's present address), and nothing else uses the
    // scratchpad during the step.
    sv_CarStateBlocks::ToScratchpad();
    // A car whose driver has no racing-line point is not integrated.
    for (std::size_t i = 0; i < cars.size(); ++i) {
      const ai_Tracking* record = cars[i]->Tracking();
      if (record != nullptr && record->linePoint != -1) cars[i]->Integrate();
    }
    if (sub == 2) sv_CarStateBlocks::FromScratchpad();
    sv_StepProfile::Mark(kPhaseSimulateCar, 0);
  }
}

std::uint64_t vantrasv_Server::StateHash() {
  sv_StateHash hash;
  HashSteps(hash);
  // The race rules, which act once a frame beside the steps (and rest while a replay
  // plays), with the sector reference table they learn.
  if (m_pRules != nullptr) m_pRules->HashState(hash);
  return hash.Value();
}

std::uint64_t vantrasv_Server::StepHash() {
  sv_StateHash hash;
  HashSteps(hash);
  return hash.Value();
}

void vantrasv_Server::HashSteps(sv_StateHash& hash) {
  hash.AddInt(ClockSteps());
  hash.AddInt(IsPaused());
  hash.AddInt(m_Random.State());
  const sv_Simulator& sim = *m_pSimulator;
  hash.AddInt(sim.Paused());
  hash.AddInt(sim.Collisions());
  hash.AddFloat(sim.Time());
  hash.AddFloat(sim_Simulator::LastSteppedClock());
  hash.AddInt(sim_Simulator::PieceDetached());
  // The race flow's words the track progress reads and writes.
  const sv_RaceState& race = *m_pRaceState;
  hash.AddInt(race.orderCounter);
  hash.AddInt(race.sessionOver);
  const int flow[] = {race.raceFlag, race.timeUp,     race.sessionEnded, race.startFlag, race.finished,
                      race.classified, race.clockStarted, race.overCount, race.runningCars, race.modeWord,
                      race.startMode};
  for (int word : flow) hash.AddInt(word);
  hash.AddFloat(race.timeLeft);
  hash.AddFloat(race.lastSentOut);
  hash.AddFloat(race.referenceLap);
  hash.AddInt(race.winner != nullptr && race.winner->car != nullptr ? race.winner->car->ObjectIndex() : -1);
  for (float best : race.bestSectors) hash.AddFloat(best);
  for (float t : m_PointSearchTime) hash.AddFloat(t);
  // The timed events the steps schedule, the results, and what the step reads of the
  // weather.
  m_Events.HashState(hash);
  hash.AddInt(race.results != nullptr ? 1 : 0);
  if (race.results != nullptr) race.results->HashState(hash);
  hash.AddInt(wx_Weather::Exists() ? 1 : 0);
  if (wx_Weather::Exists()) {
    const wx_Weather* weather = wx_Weather::Get();
    hash.AddFloat(weather->GetWetness());
    hash.AddInt(weather->IsRainFalling());
  }
  // The cars with their state blocks, lap trackers and driver records.
  hash.AddInt(static_cast<std::int64_t>(sim.Cars().size()));
  for (vantrasv_CarDynamics* car : sim.Cars()) {
    car->HashState(hash);
    if (const void* block = sv_CarStateBlocks::Block(car->BlockIndex())) hash.AddBytes(block, sv_CarStateBlocks::kBlockBytes);
    if (car->Tracker() != nullptr) car->Tracker()->HashState(hash);
    if (car->Tracking() != nullptr) car->Tracking()->HashState(hash);
  }
  // The pieces in the world and the overlapping pairs, in the set's order.
  hash.AddInt(static_cast<std::int64_t>(sim.Objects().size()));
  for (sv_Entity* object : sim.Objects()) object->HashState(hash);
  col_Pair pair;
  for (bool more = col_PairSet::First(pair); more; more = col_PairSet::Next(pair)) {
    hash.AddInt(pair.first->BodyNumber());
    hash.AddInt(pair.second->BodyNumber());
  }
}
