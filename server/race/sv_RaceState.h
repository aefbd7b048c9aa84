// The race server's session state: how the cars start, the session's race description
// and results, the session clock and its limits, what each client last reported, the
// lap trackers of the session's cars in grid order, and the words of the race flow
// (session over, finished, the close-down counter...). One per server.
#pragma once

#include <vector>

class race_GrandPrix;
class race_LapTracker;
class race_Results;
struct ta_RunRecord;

struct sv_RaceState {
  static constexpr int kClientSlots = 8;

  // Start modes (startMode).
  enum StartMode { kGarageStart = 0, kStandingStart = 2, kWarmupLapStart = 4, kTimeAttack = 6, kTimeAttackTurns = 7 };

  sv_RaceState();
  // Destroys the results and frees the lap-tracker list; the race description belongs to
  // the game flow.
  ~sv_RaceState();
  sv_RaceState(const sv_RaceState&) = delete;
  sv_RaceState& operator=(const sv_RaceState&) = delete;

  // The race flow's words for a new start: start mode 2 (a standing start), the start
  // flag 1, no best sector times (-999), the reference lap 1.0e8 ms (none yet), every
  // other word 0 (timeUp included); no lap trackers.
  void ResetForStart();

  // Whether every entry of the driver list that a client controls has a classification
  // entry for its car (AllPlayersClassified), or at least one has (AnyPlayerClassified).
  bool AllPlayersClassified() const;
  bool AnyPlayerClassified() const;

  // The fraction of the lap past the start/finish line of a racing-line point (0 < f <= 1).
  static float LapFraction(int point, int startFinishPoint, int pointCount);
  // The road order: the pairs of roadOrder sorted by racing-line point (ties keep the
  // tracker order, so that runs agree), each tracker linked to its neighbours round the
  // lap.
  void UpdateRoadOrder();
  // On the first of every 30 calls: every tracker's lap fraction from its own point, the
  // trackers ordered by laps + fraction, largest first (ties keep the tracker order),
  // their running-order index and race neighbours.
  void UpdateRunningOrder(int startFinishPoint, int pointCount);

  struct RoadEntry {
    int point;
    race_LapTracker* tracker;
  };

  int raceFlag;            // a word of the race flow; the cars' failures act while it is 0
  int timeUp;              // the session time has run out, or the session is being closed
  int sessionEnded;
  int setupCount;          // grid set-ups done in this session
  int startFlag;           // a word of the race flow, 1 at each start
  int finished;            // the winner has crossed the line
  int classificationShown;
  int classified;
  int clockStarted;        // the practice or qualifying clock runs
  int sessionOver;         // the practice or qualifying close-down (1 while it runs)
  int overCount;           // its step counter
  int runningCars;         // cars not reported broken
  int placedCars;          // cars placed by the grid set-up
  int modeWord;            // 0 in practice, 2 in a race, set by the computer's take-over
  int startMode;
  race_GrandPrix* grandPrix;   // the session's race description; null before a session
  race_Results* results;       // the classification
  ta_RunRecord* timeAttack;    // the time-attack runner's record, null outside time attack
  int localClient;             // whose state the mode runners watch
  float timeLeft;
  float timeLimit;
  float lastSentOut;           // clock when the last practice car was sent out
  float bestSectors[3];        // the session's best sector times, ms; -999 = none
  float referenceLap;          // ms: the lap the simulated qualifying works from
  int clientStates[kClientSlots];  // the state byte each client last reported
  std::vector<race_LapTracker*> lapTrackers;  // in grid order
  std::vector<RoadEntry> roadOrder;           // the track progress's pairs, this step
  int orderCounter;              // 0..29: the running order is sorted when it is 0
  race_LapTracker* winner;       // the first car to complete the race laps
  int splits[2];                 // time attack: the lap's two split times (ms)
};
