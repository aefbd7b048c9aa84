#include "server/race/sv_RaceState.h"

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
      clientStates{} {}

sv_RaceState::~sv_RaceState() { delete results; }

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
}
