// A car's lap tracker: the timing-line state that counts its laps and times its laps and
// sectors, its place in the running order and its neighbours in that order and on the
// road. The set-up makes 23, one per car of its pool; the race state's list holds those
// of the session's cars, in grid order.
//
// Timing lines are the track events "lap sf" (start/finish), "lap i1" and "lap i2"; the
// server's track progress fires them as the car passes their racing-line points. Times
// are whole milliseconds of the server clock.
#pragma once

class sv_StateBuffer;
class sv_StateHash;
class vantrasv_CarDynamics;

class race_LapTracker {
 public:
  // No car, no race neighbours, a ring of one on the road; Reset.
  race_LapTracker();
  race_LapTracker(const race_LapTracker&) = delete;
  race_LapTracker& operator=(const race_LapTracker&) = delete;

  // A fresh start: state 2 (so the first "sf" completes a lap), position 22, race index
  // 0, not classified, no laps or times, sectors -999, lap fraction -1, no racing-line
  // point, no race neighbours and a ring of one on the road. The pit time stays.
  void Reset();

  // The tracker's car, for good (the set-up binds each tracker of its pool to its car).
  void BindCar(vantrasv_CarDynamics* boundCar) { car = boundCar; }

  void HashState(sv_StateHash& hash) const;
  // Every word saved or put back (the instant replay); the order links travel as they
  // are (they point at the pool's trackers, which live as long as the set-up).
  void TransferState(sv_StateBuffer& buffer);

  // The "lap" handler of the track-event registry: the timing lines "sf", "i1" and
  // "i2" (argument text, without regard to case) passed by the tracker's car (context);
  // value 1 when going forward. A line passed out of order changes nothing but the race
  // rules' sector monitor.
  static void OnTimingLine(void* context, void* owner, int id, const char* arguments, int value);
  // Registers OnTimingLine as "lap" (the application's start-up; tests).
  static void RegisterHandler();
  // With advance, counts a crossing (state 2: one lap more; the lap starts now; in
  // practice, qualifying and warm-up a car without laps gets its first); in every case
  // msg_LapTime to every client.
  void CompleteLap(int advance);
  // The green light: the driver record is told the car has started; in a race the lap
  // starts now.
  void MarkStart();

  int state;            // 0 after "sf", 1 after "i1", 2 after "i2"
  int position;         // classification position, from 1; 22 when the car has none
  int raceIndex;        // place in the running order, 0 = the leader
  int spare;            // copied into the classification entry
  int resultState;      // -1 until classified, then 0 classified, 1 not, 2 disqualified
  int laps;             // the lap the car is on
  int lapStart;         // clock (ms) at the start of the current lap
  int lastLap;          // the last lap time
  int bestLap;          // 0 = none
  int pitTime;          // the duration the pit-stop messages carry
  int timedLapStarted;  // time attack: the first start/finish crossing is made
  int wrongWay;         // set by the race rules while the car drives backwards
  int sector1, sector2, sector3;  // -999 = none
  float lapFraction;    // fraction of the lap past the line, 0 < f <= 1; -1 after Reset
  int linePoint;        // the tracker's own racing-line point; -1 after Reset
  vantrasv_CarDynamics* car;
  race_LapTracker* aheadInRace;   // null for the leader
  race_LapTracker* behindInRace;  // null for the last car
  race_LapTracker* aheadOnRoad;   // by racing-line point, round the lap
  race_LapTracker* behindOnRoad;
};
