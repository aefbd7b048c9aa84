// What the skinned trackside objects read of, and ask of, the race session's client and
// its cars. The world sits below the client, so the client hands itself in through
// these two interfaces (the game client and its cars implement them).
#pragma once

#include "core/maths/Matrix44.h"
#include "core/maths/Vector.h"

class cam_Camera;
class hud_PitBoard;
class LodMeshInstance;

// A wheel the pit crew carries through a tyre stop: the client's wheel drawn at a matrix
// the crew gives it instead of on the car.
class sko_StopWheel {
 public:
  virtual ~sko_StopWheel() = default;
  // The tyre kind: 0-3 dry, 4-7 wet (bit 2); kind mod 4 the wheel's place.
  virtual void SetStyle(int kind) = 0;
  // On: drawn at m (spin cleared); off: not drawn.
  virtual void SetPitOverride(int on, const Matrix44& m) = 0;
};

class sko_Car {
 public:
  enum Sway { kYaw = 0, kRoll = 1, kPitch = 2 };
  enum FrontPart { kFrontFin = 0, kNose = 1 };

  virtual ~sko_Car() = default;
  // The server's object id of the car, which is also its client entity index.
  virtual int SkoCarId() const = 0;
  // The body: matrix (rows X, Y, Z axes and position), brightness 0-255, the two
  // second-pass values of its effect pass and its distance from the camera.
  virtual const Matrix44& SkoBodyMatrix() const = 0;
  virtual void SkoSetBodyMatrix(const Matrix44& m) = 0;
  virtual int SkoBrightness() const = 0;
  virtual float SkoSecondPass(int i) const = 0;
  virtual float SkoCameraDistance() const = 0;
  virtual int SkoShown() const = 0;
  virtual int SkoGhost() const = 0;
  // The local player driving it, -1 for none.
  virtual int SkoPlayerIndex() const = 0;
  virtual Vec4 SkoVelocity() const = 0;
  // The velocity of the previous cockpit update (kept per car).
  virtual Vec4& SkoPreviousVelocity() = 0;
  virtual float SkoSteering() const = 0;
  virtual float SkoLateral() const = 0;
  // The yaw, roll and pitch sway values kept per car.
  virtual float& SkoSway(int which) = 0;
  // Wheels: on the car, the tyre kind (see sko_StopWheel) and the wheel style.
  virtual int SkoWheelOnCar(int wheel) const = 0;
  virtual int SkoWheelKind(int wheel) const = 0;
  virtual int SkoWheelStyle(int wheel) const = 0;
  // The front fin and the nose: on the car, their anchor vectors, and placing them.
  virtual int SkoPartOnCar(int part) const = 0;
  virtual Vec4 SkoPartAnchor(int part) const = 0;
  virtual void SkoSetPartMatrix(int part, const Matrix44& m) = 0;
  // The spare-part meshes' group: an instance drawn with the car, or taken out of it.
  virtual void SkoAddToGroup(LodMeshInstance* instance) = 0;
  virtual void SkoRemoveFromGroup(LodMeshInstance* instance) = 0;
  // The fuel of its set-up.
  virtual float SkoFuel() const = 0;
  virtual void SkoAddFuel(float amount) = 0;
  // Sends message 16 sub-command 3 with the car's fuel.
  virtual void SkoSendFuelSetting() = 0;
  virtual int SkoSteeringOffsetIndex() const = 0;
  virtual int SkoSoundNumber() const = 0;
  // The team description's "teamno", "model" and "cockpitshift", the driver's
  // "driverid".
  virtual int SkoTeamNumber() const = 0;
  virtual const char* SkoTeamModel() const = 0;
  virtual float SkoCockpitShift() const = 0;
  virtual int SkoDriverId() const = 0;
  virtual int SkoInPitBox() const = 0;
  virtual void SkoSetInPitBox(int on) = 0;
  virtual int SkoWetTyres() const = 0;
  virtual void SkoSetWetTyres(int wet) = 0;
  virtual int SkoDryCompound() const = 0;
};

class sko_Client {
 public:
  virtual ~sko_Client() = default;
  // The track's file name ("monza").
  virtual const char* SkoTrackName() const = 0;
  // The race description: whether there is one, its game type, session kind and spare
  // word; and the track's "InvertedPits".
  virtual int SkoHasRaceDescription() const = 0;
  virtual int SkoGameType() const = 0;
  virtual int SkoSessionKind() const = 0;
  virtual int SkoSpareWord() const = 0;
  virtual int SkoInvertedPits() const = 0;
  // The client's pause word and chequered-flag state.
  virtual int SkoPaused() const = 0;
  virtual int SkoChequered() const = 0;
  // The car of a client entity index, or null.
  virtual sko_Car* SkoCar(int entity) = 0;
  // The track's path curves: count, names, point counts and points (track
  // coordinates); -1 from find when no curve has the name.
  virtual int SkoCurveCount() const = 0;
  virtual const char* SkoCurveName(int curve) const = 0;
  virtual int SkoCurvePointCount(int curve) const = 0;
  virtual Vec4 SkoCurvePoint(int curve, int point) const = 0;
  virtual int SkoFindCurve(const char* name) const = 0;
  // The pit board, or null; the client makes one (and keeps it) on request.
  virtual hud_PitBoard* SkoPitBoard() = 0;
  virtual void SkoCreatePitBoard() = 0;
  // Shows the board for a stop of that kind of that car.
  virtual void SkoPitBoardBegin(int kind, sko_Car* car) = 0;
  // Client message 16 with these words after its type.
  virtual void SkoSendObjectCommand(const int* words, int count) = 0;
  // The pit camera of a car (the caller owns it and adds it to the camera manager),
  // its car and its stop phase (0 arriving, 1 running, 2 done).
  virtual cam_Camera* SkoCreatePitCamera(sko_Car* car) = 0;
  virtual void SkoSetPitCameraCar(cam_Camera* camera, sko_Car* car) = 0;
  virtual void SkoSetPitCameraPhase(cam_Camera* camera, int phase) = 0;
  // The rail camera selected ("railcam") and aimed at the car: 0 when there is none.
  virtual int SkoSelectRailCamera(sko_Car* car) = 0;
  // A wheel for a tyre stop of that kind and style (owned by the caller).
  virtual sko_StopWheel* SkoCreateStopWheel(int kind, int style) = 0;
};
