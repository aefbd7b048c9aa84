// What the race cameras read and set of the game client that owns them. The client lives
// above the cameras, so it fills in this interface: the view-override flag (a camera of
// the race presentation, not the player's own, is showing), the track's curves and
// racing line, its camera position set and description, the cars it holds, and whether
// its clock is paused.
#pragma once

class crv_Curve;
class crv_CurveSet;
class hud_ViewedCar;
class info_Track;
class trk_EventList;
class trk_GridPositions;

class cam_RaceClient {
 public:
  virtual ~cam_RaceClient() = default;

  virtual void SetViewOverride(int on) = 0;
  virtual int ViewOverride() const = 0;
  // The track's curve set and racing line (null before the track has loaded).
  virtual const crv_CurveSet* CameraCurves() const = 0;
  virtual const crv_Curve* CameraRacingLine() const = 0;
  // The track's camera position set (null: none).
  virtual const trk_GridPositions* CameraPositionSet() const = 0;
  // The track description of the race (null: none).
  virtual const info_Track* CameraTrack() const = 0;
  // The car in an entity slot, and the car a local player controls (null: none).
  virtual hud_ViewedCar* CameraEntityCar(int index) const = 0;
  virtual hud_ViewedCar* CameraControlledCar(int player) const = 0;
  // 1 while the client's clock is paused.
  virtual int CameraClockPaused() const = 0;

  // What the race director camera reads and sets besides (a client without them gives the
  // defaults): the track's camera event list (null: none); the short name of the race's
  // track, which names its camera script (null while the client has no race description);
  // the client's race-ready flag; the camera number a car last passed ("cam +<n>"; -1
  // none); the car after car in the client's car list, wrapping (the first for null; null
  // when the list is empty); the race's start time (server clock at the green light, 0 or
  // less before it) and the server clock in seconds; the car the television shows; and a
  // car's driver name.
  virtual const trk_EventList* CameraEventList() const { return nullptr; }
  virtual const char* CameraScriptTrack() const { return nullptr; }
  virtual int CameraRaceReady() const { return 0; }
  virtual int CameraCarNumber(const hud_ViewedCar* car) const { return -1; }
  virtual hud_ViewedCar* CameraNextListedCar(const hud_ViewedCar* car) const { return nullptr; }
  virtual float CameraStartTime() const { return 1.0f; }
  virtual float CameraServerClock() const { return 0.0f; }
  virtual void SetTelevisedCar(hud_ViewedCar* car) {}
  // The driver's name of a car ("" when unknown).
  virtual const char* CameraDriverName(const hud_ViewedCar* car) const { return ""; }
};
