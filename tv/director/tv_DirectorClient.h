// What the TV director reads of the game client and asks of it. The client lives above
// the presentation, so it fills in this interface: its cars and what the director needs
// to know of each, the race's length, the viewed car, the cameras it made, and the
// requests to view a car or show a camera.
#pragma once

class cam_Camera;
class hud_ViewedCar;
class race_GrandPrix;
class snd_Commentary;

// A car as the director sees it.
struct tv_CarFacts {
  int id = -1;            // object id (indexes the pit-stop counts)
  int position = 0;       // race position, 0 = leader
  int lap = 0;            // laps started (the start counts as lap 1; 0 before it)
  int retired = 0;
  int bestLap = 0;        // ms; 0 none
  int bestLapNumber = 0;
  int lastPitStop = 0;    // ms; 0 none
  int lineTime = 0;       // race time (ms) at which it last crossed the line
  int lastLaps[3] = {};   // ms: the last lap, the one before, the one before that
  int previousGapBehind = 0;  // ms: its gap to the car behind one lap earlier
  const char* driver = "";     // the driver's record name
  const char* upperName = "";      // the driver's upper-case name
  const char* teamUpperName = "";  // the team's upper-case name
  int carNumber = 0;               // the driver's race number
};

class tv_DirectorClient {
 public:
  virtual ~tv_DirectorClient() = default;

  virtual int DirectorCarCount() const = 0;
  virtual hud_ViewedCar* DirectorCar(int index) const = 0;
  virtual void DirectorFacts(const hud_ViewedCar* car, tv_CarFacts& out) const = 0;
  // The car's commentary state (null: none); refreshed by DirectorDetectEvents.
  virtual snd_Commentary* DirectorCommentary(const hud_ViewedCar* car) const = 0;
  virtual void DirectorDetectEvents(hud_ViewedCar* car) = 0;
  // The race's length in laps.
  virtual int DirectorRaceLaps() const = 0;
  // Player 0's viewed car (null: none).
  virtual hud_ViewedCar* DirectorViewedCar() const = 0;
  virtual void DirectorAskViewCar(hud_ViewedCar* car) = 0;
  virtual void DirectorAskNextCar() = 0;
  virtual void DirectorShowDirectorCamera() = 0;
  virtual void DirectorShowPlayerCamera() = 0;
  // The client's cameras (null: none made).
  virtual cam_Camera* DirectorPlayerCamera() const = 0;
  virtual cam_Camera* DirectorRaceDirectorCamera() const = 0;
  virtual cam_Camera* DirectorPitCamera() const = 0;
  virtual cam_Camera* DirectorRailCamera() const = 0;
  // The client's session clock (s).
  virtual float DirectorClock() const = 0;

  // What the weekend introduction reads and asks: the race description (null: none), the
  // car of grid slot j (the client's entity j; null: none) and the race-ready flag.
  virtual const race_GrandPrix* IntroGrandPrix() const { return nullptr; }
  virtual hud_ViewedCar* IntroGridCar(int slot) const { return nullptr; }
  virtual void IntroSetRaceReady() {}
};
