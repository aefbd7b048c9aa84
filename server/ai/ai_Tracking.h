// The driver record of a car. Every car on the server carries one, whoever drives it:
// for a computer-driven car the record is the driver (once per step it finds where the
// car is on the track's paths, decides its speed and line and writes the car's
// controls); for a player's car it keeps what the race needs of every car (the start
// mark, the pit visit and pit request, the drive out of the garage in practice) and
// drives the car whenever the race hands it to the computer.
//
// The set-up makes 23 records, one per car of its pool, bound to their cars for good.
// The grid set-up resets each one for the session and writes its start: the line and
// pit-lane points, the garage spot, the path names, the start delay and the margin.
//
// The decision is split over four files: this record's life, Think and the track-event
// keywords (ai_Tracking.cpp); the position on the paths, the corner-speed plan and the
// control stage (ai_Tracking_Path.cpp); the traffic (ai_Avoidance.cpp); the pit visits
// and the take-over (ai_Tracking_Pits.cpp).
//
// Units: metres on the ground plane (vectors the record copies have height 0), m/s
// unless named mph, seconds of the race clock, path positions as point indices.
#pragma once

#include "core/maths/Matrix44.h"
#include "core/maths/Vector.h"
#include "server/ai/ai_Avoidance.h"
#include "server/ai/ai_StateMarkers.h"

class info_Driver;
class info_Team;
class sv_StateHash;
class vantrasv_CarDynamics;

class ai_Tracking {
 public:
  // Driver states.
  enum State {
    kRacing = 0,
    kPitLane = 1,
    kAutopilot = 2,
    kBoxApproach = 3,
    kStopped = 4,
    kLeavingGarage = 5,
  };
  // Session modes.
  enum Mode { kSession = 0, kRace = 2, kWarmup = 4 };
  static constexpr int kPathNameSize = 16;

  ai_Tracking();
  ai_Tracking(const ai_Tracking&) = delete;
  ai_Tracking& operator=(const ai_Tracking&) = delete;

  // Links the car and the record both ways, clears the driver, Reset, no garage spot.
  void BindCar(vantrasv_CarDynamics* car);
  // A fresh start: every decision, lap and pit field cleared; target 30 mph, no speed
  // band, no section, no line point, state RACING, mode SESSION, phase 0, sound;
  // reference time = the race clock; the neighbour slots and the avoidance emptied;
  // unless the session has been closed, no laps, runs or run times. A player's car goes
  // back to its player; a computer car has ABS, anti-wheelspin and automatic gears on.
  // The driver's pit-box marks are cleared when there is a driver.
  void Reset();

  // The start mark: waiting, reference time = the race clock.
  void MarkStartTime();
  // A human car's aid switches (ABS, anti-wheelspin, automatic gears) are kept for the
  // computer's drive.
  void SaveDriverAids();

  // ---- The decision (ai_Tracking.cpp) -------------------------------------------------
  // Once per 1/60 s step from the car's tick (dt is not used): where the car is, what
  // the traffic asks, the target speed, the pit and warm-up steps, the commands and the
  // control stage.
  void Think(float dt);
  // Waiting for the start: the car goes once its reaction time (its start delay on the
  // warm-up lap) has passed since the start mark.
  void UpdateGoFlag();
  // The track-event handler "ai" (context: the car's lap tracker). keyword is the text
  // after "ai ", value the event's value.
  static void OnTrackEvent(void* context, void* owner, int id, const char* keyword, int value);
  // Registers OnTrackEvent under "ai" in the track-event registry.
  static void RegisterHandler();
  // The keyword acted on for this record (see OnTrackEvent).
  void TrackEvent(const char* keyword, int value);
  // The current section and its successor, copied from the track's markers (-1: none).
  void SetSection(int index);
  // linePoint and the section that holds it, together.
  void SetLinePoint(int point);
  // The no-progress watch of a computer car: restarts it on its path, takes it over
  // or retires it.
  void CheckRestart();
  void RestartCar();
  // The throttle and brake commands from targetSpeedMph: 1 accelerating, -1 not.
  float SpeedDecision();
  void WarmupHandler();
  // On the warm-up path: warmupPoint walked forward to the car (the lap timing walks
  // only the racing line and the pit curves), firing the path's events passed.
  void WalkWarmupPath();
  // On the way from "pitIn" to the pit-lane entry (before the lap timing follows the car
  // on the pit lane): pitLanePoint walked forward to the car.
  void WalkPitApproach();
  // The damage level from the car's lost pieces and failures (every 181 calls).
  void RateDamage();
  // Slows the car at once to factor times its speed, heading kept.
  void ScaleCarSpeed(float factor);
  // A pending failure would be applied here; the car dynamics apply their failures
  // themselves, so nothing is ever pending.
  void TakeFailure() {}
  static void SetSteerFactor(vantrasv_CarDynamics* car, float value);
  // A pending pit-entry refusal moves the car back along the line; the pit-exit state
  // follows the surface under the car.
  void SurfaceCheck();
  // Reset, and the car on the racing line 100 points before the start/finish line.
  void PlaceOnRacingLine();

  // ---- Paths and speed (ai_Tracking_Path.cpp) ----------------------------------------
  // lateralOffset: the signed distance from the car to its racing-line point (positive
  // on the inner side, to the right of the line's direction).
  void Locate();
  // The room at the car's point and at the look-ahead point, from the width table.
  void LookAhead();
  // The corner speed of the current plan, m/s.
  float CornerSpeed();
  // The target speed in m/s before the mph cap (0 without a section).
  float TargetSpeed();
  // Writes the car's controls from the commands and the followed path.
  void ControlStage();
  // Steering towards delta from forward, scaled to the car's steering range.
  void Steer(const Vec4& forwardAxis, const Vec4& delta, float gain);

  // ---- Traffic (ai_Avoidance.cpp) ---------------------------------------------------
  void RacingDecision();
  void FindNeighbours();
  // Fills the slot's gap check against this car's braking need; returns the gap check
  // (0 inside the required gap, -999 outside or empty).
  float RequiredGap(ai_NeighbourSlot& slot);
  // Matches a slower car ahead's motion (a computer car about to hit it): true when it
  // acted.
  bool MatchSpeed(const ai_NeighbourSlot& slot);
  void PitLaneFollowing();

  // ---- Pit visits and take-over (ai_Tracking_Pits.cpp) ---------------------------
  void EnterPitLane();
  void ExitPitLane();
  void CancelPitVisit();
  void RacePitHandler();
  void SessionPitHandler();
  void SendToPits();
  void StartComputerDriving();
  void SetPitRequest(int cancel);
  void SendPitRequestState();
  int CheckPitLap();
  void RestoreDriverAids();
  void CheckPitTraffic();
  void RestoreCar();
  void ResetCarOnSpot();

  // "madAI": 1 lets the computer cars drive into the traffic ahead without braking for it.
  static int& MadAI();

  void HashState(sv_StateHash& hash) const;

  // Whether the running session has been closed (its close-down keeps laps and runs).
  static bool SessionClosed();

  // ---- The record, in order ---------------------------------------------------------
  Matrix44 bodyMatrix;
  Vec4 forward, right;
  Vec4 velocity, position;
  float steerLook;
  float lateralTarget;
  float pointsToSectionEnd;
  float brakeDistance;
  float speed;
  float speedMph;
  float referenceTime;
  float sectionPercent;
  float currentRatio, nextRatio;
  float lineMargin;       // the track's margin from the road edges
  float targetSpeedMph;   // -1 = keep the previous commands
  float speedResult;
  float throttleCmd, brakeCmd;
  float roomInner, roomOuter;
  float lateralOffset;
  float roomInnerAhead, roomOuterAhead;
  float stopDistance;
  float startDelay;       // own start delay, mode WARMUP
  float nextRunTime;
  float lookOffset;
  float cornerSpeed, nextCornerSpeed;
  float spinTimer;        // set after a hard hit; grip is reduced while it runs
  float roomInnerAvg, roomOuterAvg;
  float yieldMargin;
  int failureKind;
  int speedSectionSeen, brakeSection;
  int sectionIndex;       // -1 = none
  int linePoint;          // the car's racing-line point; -1 = none
  int pitLanePoint;
  int pitInPoint;
  int speedPlan;
  int tickCount;
  int teamNumber, garageNumber;
  int speedBand;          // mph; 999 = none
  int qualifyingLuck;
  int warmupPoint;
  int storedLinePoint, storedPitLanePoint;  // -1 = find the nearest
  int spotPolygon;        // the garage spot's triangle; -1 = none
  Vec4 spotPosition;
  float spotHeading;
  int state;
  int mode;
  int phase;
  int inPitLane;
  int laneFree;
  int goingToPits;
  int boxLane;
  int stopEventSeen;
  int stopReached;
  int stopDone;
  int boxed, crewStarted;
  int holdFlag;
  int garageEntrySeen, pitOutStopSeen, garageStopArmed, garageStopped, leaveRequest;
  int waiting;
  int following;
  int goSlowSeen, warmupSeen, warmupStopSeen;
  int steerOff;
  int stopDeclined;
  int laneEntered;
  int ownEntrySeen, stopEventArmed;
  int pastStopPoint;
  int stopMode;           // 1: the pit stops follow the driver's planned pit laps
  int onPitLane;
  ai_Section sectionData;
  ai_SectionPair sections;
  vantrasv_CarDynamics* car;
  info_Driver* driver;
  info_Team* team;
  ai_NeighbourSlot neighbours[kNeighbourSlots];
  ai_Avoidance avoidance;
  int slowedForTraffic;
  float runTimes[4];      // -999.0 = none
  int lapCount;
  int runIndex;
  int stopCount;
  int damage;             // 0 sound, 1 damaged, 2 disabled, 3 retired
  char pathNames[4][kPathNameSize];  // garage path, stop path, garage entry, warm-up path
  int pitLapNow;
  int pitWaiting;
  int pitRequested;
  float slipstream;       // the car's slipstream value, stored by its chassis forces
  int offMesh;            // a body point of the car went beyond the mesh's edge

  // Kept here beside the record: the grid number (the driver-list index + 1) and the
  // driver's aid switches saved for the computer's drive.
  int gridNumber;
  int savedAbs, savedAntiWheelspin, savedAutomatic;
  // The damage rating's counter (0..180), the no-progress watch (armed, its time,
  // position and the car's travelled distance then, the restarts made), the box-claim
  // mark of a pit visit and the car's pit request time (ms of the race clock, 0 none).
  int damageCounter;
  int watchArmed;
  float watchTime;
  Vec4 watchPosition;
  float watchDistance;
  int restartCount;
  int boxClaimMark;
  int pitRequestTime;
  int roomComputed;  // the look-ahead room has been computed once
};
