// One simulated car on the server: an entity (sv_Entity) with a state block in the car
// state blocks (sv_CarStateBlock), four wheels and three detachable aerodynamic pieces,
// a drive train, driving aids, a byte log of events for the clients, and random
// mechanical failures.
//
// The set-up (sim_Setup) makes all 23 cars once, in its car pool; a session binds each
// to a driver, resets it and places it, and every step the simulator drives it through
// the entity operations: the driving step (TickStep: the computer driver's decision and
// the controls, vantrasv_CarDynamics_Controls.cpp), then per 1/180 s sub-step PreStep,
// ContactStep (the track surface, vantrasv_CarDynamics_Contact.cpp) and Integrate (the
// drive train and rigid body, vantrasv_CarDynamics_Integrate.cpp, with the tyre and
// chassis forces of vantrasv_CarDynamics_Chassis.cpp). Each frame the car sends its whole
// state to the clients (WriteState, message 12) and takes a player's controls from
// message 15 (TakeMessage).
//
// Conventions: wheels 0 front left, 1 front right, 2 rear right, 3 rear left; pieces
// 0-3 the wheels, 4 front wing, 5 rear wing, 6 nose, and the masks use the same bits;
// body axes x right, y up, z forward, the rotation's rows being the axes in world
// coordinates. Body coordinates are measured from the body's origin, at which the clients
// draw the car; the centre of mass lies at the shared part's chassis_cm from it. Engine
// speeds in rad/s; the fuel in litres; failure "times" are distances in metres.
#pragma once

#include <cstdint>

#include "server/physics/sim_Setup.h"
#include "server/physics/sv_CarStateBlock.h"
#include "server/physics/sv_CarStateBlocks.h"
#include "server/physics/sv_Entity.h"

class ai_Tracking;
class crv_Curve;
class net_Message;
class net_MessageReader;
class race_GrandPrix;
class race_LapTracker;
class sv_Piece;
class sv_StateBuffer;
class sv_StateHash;
class vantrasv_Server;

class vantrasv_CarDynamics : public sv_Entity {
 public:
  static constexpr float kSubStep = 1.0f / 180.0f;
  static constexpr int kPieceCount = 7;
  static constexpr int kAllPieces = 0x7F;
  enum Piece { kPieceFrontWing = 4, kPieceRearWing = 5, kPieceNose = 6 };
  // The byte log. Its events: 1 gear up, 2 gear down, 3 a change synchronised while
  // braking, 4 a floor point touched, 5/6/7 a collision (then the impact speed, the
  // corner, the other's id), 8/9 a body point's hard contact with the surface / its edge
  // (then the impact speed, the point, the surface code), 17 stall, 18 starter engaged,
  // 19 engine started, 20 out of fuel, 24 engine failure, 25 out of fuel reported.
  enum LogEvent {
    kLogGearUp = 1,
    kLogGearDown = 2,
    kLogSyncBraking = 3,
    kLogFloor = 4,
    kLogHitCar = 5,
    kLogHitOther = 6,
    kLogHitUnknown = 7,
    kLogBodySurface = 8,
    kLogBodyEdge = 9,
    kLogStall = 17,
    kLogStarter = 18,
    kLogStarted = 19,
    kLogOutOfFuel = 20,
    kLogEngineFailure = 24,
    kLogOutOfFuelReported = 25,
  };
  // The largest log a state message carries: 80 words and one word per log byte make at
  // most a 1024-byte record.
  static constexpr int kMaxLog = 176;
  // Message 15's modes that are taken; any other ends the read.
  static constexpr int kMaxControlMode = 2;

  // The pool's object: the entity base only; Make binds it to its set-up entry.
  vantrasv_CarDynamics();
  ~vantrasv_CarDynamics() override;

  // The car of entry (which points back at it), with its seven pieces (pieces[0..6], this
  // car's slots of the piece pool), its lap tracker and driver record: the next state
  // block, filled from the set-up; Reset; the breakage mask; all pieces on; the mass
  // properties and the world box.
  void Make(sim_SetupEntry& entry, sv_Piece* pieces);

  // ---- Entity operations ------------------------------------------------------------
  void WriteState(net_Message& message) override;
  void TakeMessage(net_MessageReader& reader) override;
  void SetBlink(int awake) override { sv_Entity::SetBlink(awake); }
  void PreStep() override;
  void ContactStep() override;
  void TickStep() override;
  void Integrate() override;
  float Mass() override { return Block().mass; }
  float InverseMass() override { return Block().inverseMass; }
  Matrix33R& InverseInertia() override { return Block().inverseInertia; }
  Vec4& Position() override { return Block().position; }
  Matrix33R& Orientation() override { return Block().rotation; }
  Vec4& Velocity() override { return Block().velocity; }
  Vec4& AngularVelocity() override { return Block().angularVelocity; }
  // At rest while |angular velocity| + speed is below 0.3; only a car with a controller.
  void CheckRest() override;
  // Logs the hit and breaks what it breaks.
  void OnCollision(int corner, sv_Entity* other, float normalSpeed) override;
  void HashState(sv_StateHash& hash) override;
  // Saves or restores, field by field, everything of the car a step reads: the collision
  // body, the drive train, wheels, aids, inputs, failures, the log and the race's words
  // (vantrasv_CarDynamics_Snapshot.cpp); not the state block. The car's links (set-up
  // entry, block, server, driver record, lap tracker, pieces) stay its own; its player
  // index and second-player flag travel. With whole the controller, the saved tyre and
  // the clients' event log travel too; without it (a ghost taking the player's car)
  // they stay.
  void TransferState(sv_StateBuffer& buffer, bool whole);

  // ---- Life in a session ------------------------------------------------------------
  // Every field to its starting value (see the .cpp); failure distances drawn from the
  // server's generator when failures are on.
  void Reset();
  // The server of the session the car takes part in (the set-up outlives servers).
  void SetServer(vantrasv_Server* server) { m_pServer = server; }
  vantrasv_Server* Server() const { return m_pServer; }
  // Places the centre of mass 0.15 above the surface at (x, z) of position, in triangle
  // (which must be a triangle of the track surface: fatal otherwise), with rotation;
  // everything moving stops, the wheels settle, the pieces leave the world; Restart.
  void SetPositionAndOrientation(const Vec4& position, const Matrix33R& rotation, int triangle);
  // The engine running at speed 0 in neutral, no change pending; at least the track's
  // fuel per lap in the tank.
  void Restart();
  void SetAutopilot(int on);
  // 1 while the computer drives the car for its player (SetAutopilot).
  int Autopilot() const { return m_Autopilot; }
  // The computer driver's nudge along its path (see the .cpp).
  void MoveAlongCurve(float distance);
  // Puts a stranded car back on the racing line behind its position, clear of the
  // other cars.
  void PutBackOnTrack();

  // Once per step, before the sub-steps.
  void CheckFailures();
  void ManagePieces();
  void BreakPiece(int piece);
  void DetachWheel(int wheel);
  void ClearLostPieces();
  void RemovePieces(int mask);
  void RemoveAllPieces() { RemovePieces(kAllPieces); }
  // Fresh tyres: each wheel's wear, temperature and failure factor back to the aids
  // part's.
  void RenewTyres();
  void UpdateMassProperties();

  // ---- Who drives -----------------------------------------------------------------
  // -1 the computer, -2 a ghost playing back, 0 or more a human's controller.
  int Controller() const { return m_Controller; }
  void SetController(int controller) { m_Controller = controller; }
  // -1 for a computer car.
  int PlayerIndex() const { return m_PlayerIndex; }
  void SetPlayerIndex(int index) { m_PlayerIndex = index; }
  int SecondPlayer() const { return m_SecondPlayer; }
  void SetSecondPlayer(int second) { m_SecondPlayer = second; }

  // ---- The computer driver -----------------------------------------------------------
  // The driver record and lap tracker bound to the car (the set-up binds them for good).
  void SetTracking(ai_Tracking* record) { m_pTracking = record; }
  void SetTracker(race_LapTracker* tracker) { m_pTracker = tracker; }
  // The controls the computer driver's control stage writes, which the driving step takes
  // while the computer drives: steering -1..1 (of the track part's steering angle),
  // throttle, brake and clutch 0..1, and the gear bits of the button word (8 up, 4 down).
  void SetComputerControls(float steering, float throttle, float brake, float clutch);
  void SetComputerGearBits(int bits) { m_ComputerGearBits = bits; }
  float ComputerSteering() const { return m_ComputerSteering; }
  float ComputerThrottle() const { return m_ComputerThrottle; }
  float ComputerBrake() const { return m_ComputerBrake; }
  float ComputerClutch() const { return m_ComputerClutch; }
  // The computer driver's steering gain (30 after its reset) and launch word.
  float SteerFactor() const { return m_SteerFactor; }
  void SetSteerFactor(float factor) { m_SteerFactor = factor; }
  int LaunchWord() const { return m_LaunchWord; }
  void SetLaunchWord(int word) { m_LaunchWord = word; }

  // ---- The race's words of the car ----------------------------------------------------
  // Set once the car's race or qualifying laps are done and the computer has it.
  int Finished() const { return m_Finished; }
  void SetFinished(int finished) { m_Finished = finished; }
  // The per-lap ratio: at each start/finish crossing from the second lap on, the
  // accumulator over the per-lap counter (at most 99), and the counter starts again.
  // Nothing in the race adds to the accumulator or the counter yet, so the ratio stays 0.
  int LapRatio() const { return m_LapRatio; }
  int& LapAccumulator() { return m_LapAccumulator; }
  int& LapCounter() { return m_LapCounter; }
  void CloseLapRatio();

  // The words the one-player HUD reads of its car: the option flag (while it is 0 the
  // HUD shows its option reminder), the target lap the reminder counts towards, and the
  // flag word whose bit 0x200 shows the car diagram in a test session. A reset puts
  // them to 1, 0 and 0; nothing in the race changes them afterwards.
  static constexpr int kDiagramInTest = 0x200;
  int OptionFlag() const { return m_OptionFlag; }
  void SetOptionFlag(int flag) { m_OptionFlag = flag; }
  int TargetLap() const { return m_TargetLap; }
  void SetTargetLap(int lap) { m_TargetLap = lap; }
  int FlagWord() const { return m_FlagWord; }
  void SetFlagWord(int word) { m_FlagWord = word; }

  // ---- What the rest of the race reads and writes -----------------------------------
  sim_SetupEntry* Entry() const { return m_pEntry; }
  int BlockIndex() const { return m_BlockIndex; }
  // The state block, wherever it lies (the scratchpad during the cars' integration).
  sv_CarStateBlock& Block() const { return *static_cast<sv_CarStateBlock*>(sv_CarStateBlocks::Block(m_BlockIndex)); }
  ai_Tracking* Tracking() const { return m_pTracking; }
  race_LapTracker* Tracker() const { return m_pTracker; }
  sv_Piece* PieceAt(int piece) const { return m_pPieces[piece]; }
  int AttachedMask() const { return m_Attached; }
  int PresentMask() const { return m_Present; }
  int BreakageMask() const { return m_Breakable; }
  // The test session's loop sets it from the options' damage word (-1: every piece).
  void SetBreakageMask(int mask) { m_Breakable = mask; }
  int TriangleWord() const { return m_TriangleWord; }
  void SetTriangleWord(int triangle) { m_TriangleWord = triangle; }
  int LogCount() const { return m_LogCount; }
  const std::uint8_t* Log() const { return m_Log; }

  // Drive train.
  int Running() const { return m_Running; }
  int Gear() const { return m_Gear; }
  int GearRequest() const { return m_Request; }
  float EngineSpeed() const { return m_EngineSpeed; }
  float Rpm() const { return m_Rpm; }
  float Clutch() const { return m_Clutch; }
  float ClutchPedal() const { return m_ClutchPedal; }
  float Fuel() const { return m_Fuel; }
  void SetFuel(float litres) { m_Fuel = litres; }
  // The fuel load itself, for the garage's set-up record.
  float* FuelWord() { return &m_Fuel; }
  float Gauge() const { return m_Gauge; }
  float EngineTemperature() const { return m_EngineTemperature; }
  float Distance() const { return m_Distance; }
  void SetDistance(float metres) { m_Distance = metres; }
  int FailureWord() const { return m_FailureWord; }
  float FailureDistance(int kind) const { return m_FailureDistance[kind]; }
  void SetFuelUse(int on) { m_FuelUse = on; }
  void SetSurfaceEffects(int on) { m_SurfaceEffects = on; }
  void SetBodyContact(int on) { m_BodyContact = on; }

  // The inputs the integration reads (written by the driving step).
  float SteeringInput() const { return m_Steer; }
  float ThrottleInput() const { return m_Throttle; }
  float BrakeInput() const { return m_Brake; }
  int Buttons() const { return m_Buttons; }
  void SetInputs(float steering, float throttle, float brake, int buttons);

  // Aids in force.
  int Automatic() const { return m_Automatic; }
  int Abs() const { return m_Abs; }
  int AntiWheelspin() const { return m_AntiWheelspin; }
  void SetAids(int abs, int antiWheelspin, int automatic);
  void SetHelps(int steering, int throttle, int brake);
  // The six aid switches as bits: 0 ABS, 1 anti-wheelspin, 2 automatic gears, 3 steering
  // help, 4 throttle help, 5 brake help (what the ghost records with the controls).
  int AidBits() const;
  void SetAidBits(int bits);
  // An event into the log the clients get with the next state (the ghost's 0x22 shown,
  // 0x23 hidden).
  void AddLogEvent(int event) { AddLog(event); }

  // Message 15's inputs as they last arrived.
  int ControlMode() const { return m_ControlMode; }
  // The control record (mode, steering, throttle and brake inputs, button bits) read
  // and set as a whole: the instant replay records it and plays it back.
  void GetControlRecord(int& mode, float& steering, float& throttle, float& brake, int& buttons) const;
  void SetControlRecord(int mode, float steering, float throttle, float brake, int buttons);

  // Per wheel.
  int SurfaceCode(int wheel) const { return m_SurfaceCode[wheel]; }
  float Grass(int wheel) const { return m_Grass[wheel]; }
  float Dirt(int wheel) const { return m_Dirt[wheel]; }
  float TyreTemperature(int wheel) const { return m_TyreTemperature[wheel]; }
  float TyreWear(int wheel) const { return m_TyreWear[wheel]; }
  void SetTyreWear(int wheel, float wear) { m_TyreWear[wheel] = wear; }
  float BrakeTemperature(int wheel) const { return m_BrakeTemperature[wheel]; }
  float XFriction(int wheel) const { return m_XFriction[wheel]; }
  float YFriction(int wheel) const { return m_YFriction[wheel]; }
  float Rolling(int wheel) const { return m_Rolling[wheel]; }
  const Vec4& Anchor(int wheel) const { return m_Anchor[wheel]; }
  // The body points in force for this car (body coordinates).
  const Vec4& BodyPoint(int i) const { return m_BodyPoints[i]; }
  float Slipstream() const { return m_Slipstream; }
  float FrontWingForce() const { return m_FrontWingForce; }
  float DragForce() const { return m_DragForce; }
  float RearWingForce() const { return m_RearWingForce; }

  // Pit-lane marks the surface handling writes and the driver record acts on.
  int PitEntryRefusal() const { return m_PitEntryRefusal; }
  void SetPitEntryRefusal(int value) { m_PitEntryRefusal = value; }
  int PitExitState() const { return m_PitExitState; }
  void SetPitExitState(int value) { m_PitExitState = value; }
  float StrandedTime() const { return m_StrandedTime; }

  // World coordinates of a point given in body coordinates.
  void BodyToWorld(Vec4& out, const Vec4& bodyPoint) const {
    const sv_CarStateBlock& b = Block();
    const Vec4& cm = m_pEntry->shared->centreOfMass;
    Vec4 arm;
    ToWorld(arm, b.rotation, {bodyPoint.x - cm.x, bodyPoint.y - cm.y, bodyPoint.z - cm.z, 0.0f});
    out = {b.position.x + arm.x, b.position.y + arm.y, b.position.z + arm.z, 1.0f};
  }

 private:
  // vantrasv_CarDynamics.cpp
  void AddLog(const std::uint8_t* bytes, int count);
  void AddLog(int event);
  void DrawFailureDistances();
  void PlacePiece(int piece);
  void TakePieceOutOfWorld(int piece);
  bool Breakable(int piece) const { return (m_Attached & m_Breakable & (1 << piece)) != 0; }
  // vantrasv_CarDynamics_Controls.cpp: the driving step.
  void DriveStep();
  void HumanInputs();
  // vantrasv_CarDynamics_Integrate.cpp
  void DriveTrain();
  void GearChange();
  void SelectGear();
  void RigidBody();
  float Ratio(int gear) const;
  float RatioRecip(int gear) const;
  float GearboxSpeed() const;
  // vantrasv_CarDynamics_Chassis.cpp: the tyre and chassis forces.
  void ChassisForces();
  void TyresAfterForces();
  // vantrasv_CarDynamics_Contact.cpp
  void WheelContact();
  void BodyContact();
  // The impulse j along unit direction n at world point p (arm from the centre of mass).
  void ApplyImpulse(const Vec4& p, const Vec4& n, float j);
  // The effective mass's reciprocal along unit n at world point p.
  float ImpulseDenominator(const Vec4& p, const Vec4& n);
  void PointVelocity(Vec4& out, const Vec4& p) {
    const sv_CarStateBlock& b = Block();
    const Vec4 r{p.x - b.position.x, p.y - b.position.y, p.z - b.position.z, 0.0f};
    const Vec4& w = b.angularVelocity;
    out = {b.velocity.x + (w.y * r.z - w.z * r.y), b.velocity.y + (w.z * r.x - w.x * r.z),
           b.velocity.z + (w.x * r.y - w.y * r.x), 0.0f};
  }
  // The world box around the car's collision box, and the broadphase with it.
  void UpdateWorldBox();
  // The body reference (where the clients draw the body) from the centre of mass.
  void UpdateReference();
  // Row 0 normalised, row 1 made orthogonal to it and normalised, row 2 their cross
  // product.
  static void Orthonormalise(Matrix33R& r);

  // vantrasv_CarDynamics_World.cpp: what the car asks of its server, its driver record,
  // its lap tracker and the world around the race.
  // The session's race description and the race state's first flag word (null and 0
  // without a server).
  const race_GrandPrix* GrandPrix() const;
  int RaceFlagWord() const;
  bool InAutopilot() const;
  bool ComputerRacing() const;
  void SetSpinTimer(float seconds);
  // Runs a positive spin timer down a little; true while it was running.
  bool RunDownSpinTimer();
  void StoreSlipstream(float s);
  void MarkOffMesh();
  bool RaceStarted() const;
  // The next draw of the session's generator scaled to [0, 1]; false without a server.
  bool DrawUnit(float& unit);
  float TrackFuelPerLap() const;
  void ReportBroken();
  void ReportStall();
  int RacePosition() const;
  int RacingLineIndex() const;
  bool RacingLinePoint(Vec4& out) const;
  const vantrasv_CarDynamics* CarAhead() const;
  // The piece's object-table slot holds it / holds nothing.
  bool PieceInWorld(int piece) const;
  bool ObjectSlotFree(int piece) const;
  // Into / out of the object table (at its own id) and the simulator's object list.
  void EnterWorld(int piece);
  void LeaveWorld(int piece);
  void SchedulePieceRebuild();
  void PitLaneEntry(int wheel);
  void PitLaneExit(int wheel);
  // The car at the line's point, upright, facing along the line; false without a server
  // or for a point outside the line.
  bool PlaceOnLine(const crv_Curve& line, int point);
  bool WetAtStart() const;
  // The shared part's wet values from the weather.
  void SetWetValues();

  // The set-up.
  sim_SetupEntry* m_pEntry = nullptr;
  Vec4 m_BoxOffset{0.0f, 0.0f, 0.0f, 0.0f};  // box centre from the centre of mass, body axes
  int m_BlockIndex = -1;
  vantrasv_Server* m_pServer = nullptr;
  ai_Tracking* m_pTracking = nullptr;
  race_LapTracker* m_pTracker = nullptr;
  int m_Controller = -1;
  int m_PlayerIndex = -1;
  int m_SecondPlayer = 0;

  // Per wheel.
  float m_BrakeTemperature[4] = {};
  int m_SurfaceCode[4] = {};
  int m_Light[4] = {};
  int m_WheelHint[4] = {-1, -1, -1, -1};
  float m_SurfaceHeight[4] = {};
  float m_XFriction[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float m_YFriction[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float m_Rolling[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float m_Grass[4] = {};
  float m_Dirt[4] = {};
  float m_TyreFailure[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float m_TyreTemperature[4] = {};
  float m_TyreWear[4] = {};
  float m_WheelRadius[4] = {0.3302f, 0.3302f, 0.3302f, 0.3302f};
  float m_RestLength[4] = {};
  Vec4 m_Anchor[4];
  int m_QueryResult[4] = {};
  float m_BrakeFailureFront = 1.0f;
  float m_BrakeFailureRear = 1.0f;

  // Body points in force (body coordinates; a set of this car's own) and their hints
  // and heights above the surface.
  Vec4 m_BodyPoints[sim_CarShapePart::kMaxBodyPoints];
  int m_BodyPointCount = 0;
  int m_BodyHint[sim_CarShapePart::kMaxBodyPoints] = {};
  float m_FloorHeight[2] = {1.0f, 1.0f};  // above the surface: the two floor points

  // Pieces.
  sv_Piece* m_pPieces[kPieceCount] = {};
  int m_Attached = 0xFF;  // bit 7 stays set: ClearLostPieces runs while it is
  int m_Present = 0xFF;
  int m_Breakable = 0;

  // Drive train.
  int m_Running = 1;
  int m_Gear = 0;
  int m_Request = 0;
  int m_Phase = 0;
  int m_PhaseCounter = 0;
  int m_UpLatch = 0;
  int m_DownLatch = 0;
  float m_Clutch = 1.0f;
  float m_ClutchPedal = 1.0f;
  float m_EngineSpeed = 500.0f;
  float m_Rpm = 4774.648f;
  float m_Cut = 0.0f;
  float m_PowerFactor = 1.0f;
  float m_GearboxSpeed = 0.0f;
  float m_AxleReaction = 0.0f;
  float m_DriveTorque = 0.0f;
  float m_EngineTemperature = 90.0f;
  float m_Gauge = 1.0f;
  float m_StarterTime = 0.0f;
  float m_Fuel = 0.0f;
  float m_FuelUsed = 0.0f;
  float m_Distance = 0.0f;
  int m_Gearbox = 1;
  int m_FuelUse = 1;

  // Aids.
  int m_Abs = 0;
  int m_AntiWheelspin = 0;
  int m_AntiWheelspinNow = 0;
  int m_Automatic = 1;
  int m_HelpSteering = 0;
  int m_HelpThrottle = 0;
  int m_HelpBrake = 0;

  // The computer driver's controls.
  float m_ComputerSteering = 0.0f;
  float m_ComputerThrottle = 0.0f;
  float m_ComputerBrake = 0.0f;
  float m_ComputerClutch = 0.0f;
  int m_ComputerGearBits = 0;
  float m_SteerFactor = 30.0f;
  int m_LaunchWord = 0;

  // The race's words.
  int m_Finished = 0;
  int m_LapRatio = 0;
  int m_LapAccumulator = 0;
  int m_LapCounter = 0;

  // The inputs of message 15.
  int m_ControlMode = -1;
  float m_ControlSteering = 0.0f;
  float m_ControlThrottle = 0.0f;
  float m_ControlBrake = 0.0f;
  int m_ControlButtons = 0;
  float m_ControlClutch = 0.0f;

  // The integration's inputs.
  float m_Steer = 0.0f;
  float m_Throttle = 0.0f;
  float m_Brake = 0.0f;
  int m_Buttons = 0;
  int m_BrakeHoldSteps = 0;

  // Failures.
  int m_FailureMask = 0;
  int m_FailureWord = 0;
  float m_FailureDistance[sim_TeamPart::kFailureKinds] = {};

  // The log.
  int m_LogCount = 0;
  std::uint8_t m_Log[kMaxLog] = {};

  int m_TriangleWord = -1;
  int m_Autopilot = 0;
  int m_SavedAbs = 0;
  int m_SavedAntiWheelspin = 0;
  int m_SavedAutomatic = 0;
  int m_SavedHelpSteering = 0;
  int m_SavedHelpThrottle = 0;
  int m_SavedHelpBrake = 0;
  sim_TyrePart* m_pSavedTyre = nullptr;
  float m_StrandedTime = 0.0f;
  int m_OptionFlag = 1;
  int m_TargetLap = 0;
  int m_FlagWord = 0;
  int m_PitEntryRefusal = 0;
  int m_PitExitState = 0;
  int m_SurfaceEffects = 1;
  int m_BodyContact = 1;

  // Kept from the forces.
  float m_Slipstream = 0.0f;
  float m_FrontWingForce = 0.0f;
  float m_DragForce = 0.0f;
  float m_RearWingForce = 0.0f;
  float m_AirSpeed = 0.0f;
  float m_Airflow = 0.0f;
};
