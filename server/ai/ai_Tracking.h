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
// The computer drivers' decisions (the per-step Think, the track-event keywords, the
// pit visits and the take-over) are not part of the program yet: those operations are
// here under their names and do nothing, so a computer-driven car stands still.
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

  // Operations of the computer drivers, under their names; nothing yet.
  void Think(float dt) {}
  void EnterPitLane() {}
  void ExitPitLane() {}
  void CancelPitVisit() {}
  void SetPitRequest(int flag) {}
  void TakeFailure() {}
  void StartComputerDriving() {}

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
};
