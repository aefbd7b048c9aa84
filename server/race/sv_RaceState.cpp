/*
 * Keeps the race server's session state and derives two car orders from the lap trackers. The road
 * order is sorted by racing-line point and linked round the lap. The running order is sorted by
 * laps plus lap fraction and is refreshed on one call in thirty. The classification queries walk
 * the driver list against the results.
 */
#include "server/race/sv_RaceState.h"

#include <algorithm>

#include "server/race/race_DriverList.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/race_Results.h"

sv_RaceState::sv_RaceState()
    : raceFlag(0),
      timeUp(0),
      sessionEnded(0),
      setupCount(0),
      startFlag(0),
      finished(0),
      classificationShown(0),
      classified(0),
      clockStarted(0),
      sessionOver(0),
      overCount(0),
      runningCars(0),
      placedCars(0),
      modeWord(0),
      startMode(kStandingStart),
      grandPrix(nullptr),
      results(nullptr),
      timeAttack(nullptr),
      localClient(0),
      timeLeft(0.0f),
      timeLimit(0.0f),
      lastSentOut(0.0f),
      bestSectors{-999.0f, -999.0f, -999.0f},
      referenceLap(1.0e8f),
      clientStates{},
      orderCounter(0),
      winner(nullptr),
      splits{0, 0} {}

// Only the results are deleted; grandPrix and timeAttack are left to their owners.
sv_RaceState::~sv_RaceState() { delete results; }

// Leaves setupCount, grandPrix, results, timeAttack, localClient and clientStates untouched, so
// they carry over from one start to the next.
void sv_RaceState::ResetForStart() {
  raceFlag = 0;
  timeUp = 0;
  sessionEnded = 0;
  startFlag = 1;
  finished = 0;
  classificationShown = 0;
  classified = 0;
  clockStarted = 0;
  sessionOver = 0;
  overCount = 0;
  runningCars = 0;
  placedCars = 0;
  modeWord = 0;
  startMode = kStandingStart;
  timeLeft = 0.0f;
  timeLimit = 0.0f;
  lastSentOut = 0.0f;
  for (float& s : bestSectors) s = -999.0f;
  referenceLap = 1.0e8f;
  lapTrackers.clear();
  roadOrder.clear();
  orderCounter = 0;
  winner = nullptr;
  splits[0] = splits[1] = 0;
}

namespace {

// Whether the entry controlled by a client has a classification entry for its car.
bool Classified(const race_Results& results, const race_DriverEntry& entry) {
  return entry.carId >= 0 && results.Contains(entry.carId);
}

}  // namespace

// A missing race description, driver list or results gives false; with no client-controlled entry
// nothing is rejected and the answer is true.
bool sv_RaceState::AllPlayersClassified() const {
  if (grandPrix == nullptr || grandPrix->drivers == nullptr || results == nullptr) return false;
  const race_DriverList& list = *grandPrix->drivers;
  for (int i = 0; i < list.Count(); ++i) {
    const race_DriverEntry& entry = *list.At(i);
    if (entry.controller >= 0 && !Classified(*results, entry)) return false;
  }
  return true;
}

bool sv_RaceState::AnyPlayerClassified() const {
  if (grandPrix == nullptr || grandPrix->drivers == nullptr || results == nullptr) return false;
  const race_DriverList& list = *grandPrix->drivers;
  for (int i = 0; i < list.Count(); ++i) {
    const race_DriverEntry& entry = *list.At(i);
    if (entry.controller >= 0 && Classified(*results, entry)) return true;
  }
  return false;
}

float sv_RaceState::LapFraction(int point, int startFinishPoint, int pointCount) {
  if (pointCount <= 0 || point < 0) return -1.0f;
  float f = static_cast<float>(point - startFinishPoint) * (1.0f / static_cast<float>(pointCount));
  // Zero or negative values wrap forward one lap: point 10, start/finish 90 and 100 points give
  // -0.8, then 0.2; a point on the line gives 0, then 1.
  if (!(f > 0.0f)) f += 1.0f;
  return f;
}

void sv_RaceState::UpdateRoadOrder() {
  std::stable_sort(roadOrder.begin(), roadOrder.end(),
                   [](const RoadEntry& a, const RoadEntry& b) { return a.point < b.point; });
  // With no pairs the loop never runs, so n is never used as a zero modulus; a single tracker
  // becomes its own neighbour both ways.
  const std::size_t n = roadOrder.size();
  for (std::size_t i = 0; i < n; ++i) {
    race_LapTracker* t = roadOrder[i].tracker;
    t->aheadOnRoad = roadOrder[(i + 1) % n].tracker;
    t->behindOnRoad = roadOrder[(i + n - 1) % n].tracker;
  }
}

void sv_RaceState::UpdateRunningOrder(int startFinishPoint, int pointCount) {
  // The counter is read before it advances, so the first call sorts and the next 29 return at
  // once.
  const int counter = orderCounter;
  orderCounter = (orderCounter + 1) % 30;
  if (counter != 0) return;
  // A copy is sorted so lapTrackers keeps its grid order.
  std::vector<race_LapTracker*> order = lapTrackers;
  for (race_LapTracker* t : order) t->lapFraction = LapFraction(t->linePoint, startFinishPoint, pointCount);
  std::stable_sort(order.begin(), order.end(), [](const race_LapTracker* a, const race_LapTracker* b) {
    return a->lapFraction + static_cast<float>(a->laps) > b->lapFraction + static_cast<float>(b->laps);
  });
  for (std::size_t i = 0; i < order.size(); ++i) {
    race_LapTracker* t = order[i];
    t->raceIndex = static_cast<int>(i);
    // The leader has no car ahead and the last car none behind; unlike the road order, nothing
    // wraps.
    t->aheadInRace = i > 0 ? order[i - 1] : nullptr;
    t->behindInRace = i + 1 < order.size() ? order[i + 1] : nullptr;
  }
}
