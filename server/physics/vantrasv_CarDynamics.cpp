/*
 * Builds and runs the server's model of one car: Make ties the car to its setup entry, takes a
 * state block, sizes its seven detachable pieces and calls Reset, which fills the block and the
 * car's own fields from the setup parts and the options. During a race, TakeMessage stores the
 * player's controls, OnCollision logs hits and breaks off pieces, and WriteState sends the block
 * plus engine, wheel and log values, clearing the one-shot log, flags and triangle once the
 * message is accepted. SetPositionAndOrientation puts the car on a track triangle and rebuilds the
 * derived values, and HashState feeds the block and every other field into a state hash.
 */
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/physics/vantrasv_CarDynamics_local.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/system/FatalErrorScreen.h"
#include "core/system/Options.h"
#include "server/net/net_Message.h"
#include "server/net/net_MessageReader.h"
#include "server/net/net_MessageTypes.h"
#include "server/physics/col_TrackSurface.h"
#include "server/physics/sv_CarStateBlocks.h"
#include "server/physics/sv_Piece.h"
#include "server/physics/sv_StateHash.h"
#include "server/race/info_Driver.h"

using namespace car;

namespace {

// Marks an anchor as unset: all three coordinates are FLT_MAX with w 1, both here and in Reset.
constexpr float kNoAnchor = FLT_MAX;


// Mass and inverse principal moments of a solid box of half extents h.
void BoxBody(sv_Piece& piece, float mass, const Vec4& h) {
  piece.SetMass(mass);
  // Full edge lengths squared (2h times 2h), so the moments are mass/12 times the sum of the other
  // two squared edges. For example, mass 10 with h (0.5, 0.25, 0.5) gives x2 1, y2 0.25, z2 1, k
  // 0.833, and inverse moments about 0.96, 0.6 and 0.96.
  const float x2 = 4.0f * h.x * h.x, y2 = 4.0f * h.y * h.y, z2 = 4.0f * h.z * h.z;
  const float k = mass / 12.0f;
  piece.SetInverseMoments({1.0f / (k * (y2 + z2)), 1.0f / (k * (x2 + z2)), 1.0f / (k * (x2 + y2)), 0.0f});
}

}  // namespace

vantrasv_CarDynamics::vantrasv_CarDynamics() {
  // Anchors read as unset even before Make and Reset run.
  for (Vec4& anchor : m_Anchor) anchor = {kNoAnchor, kNoAnchor, kNoAnchor, 1.0f};
}

vantrasv_CarDynamics::~vantrasv_CarDynamics() = default;

void vantrasv_CarDynamics::Make(sim_SetupEntry& entry, sv_Piece* pieces) {
  // Stored first, because Reset and everything after it read the setup through m_pEntry.
  m_pEntry = &entry;
  entry.car = this;
  // The name becomes the prefix of the wing and nose pieces' names below.
  SetName(entry.driver != nullptr ? entry.driver->name : "car");
  SetObjectIndex(0);
  // Taken before Reset, which clears and fills the car's state block.
  m_BlockIndex = sv_CarStateBlocks::TakeBlock();
  const sim_SharedPart& shared = *entry.shared;
  for (int i = 0; i < 4; ++i) {
    m_WheelRadius[i] = shared.tyreRadius[i];
    // Rest length is tyre radius plus ride height, for example 0.33 + 0.05 = 0.38. Reset needs
    // these values to clamp the suspension.
    m_RestLength[i] = m_WheelRadius[i] + entry.trackInUse->rideHeight;
  }
  Reset();
  // With the damage option off, no part is breakable.
  m_Breakable = g_Options.damage != 0 ? shared.breakages : 0;
  // Set after Reset, so both masks start with all eight low bits set. Later Resets copy m_Attached
  // into m_Present.
  m_Attached = m_Present = 0xFF;

  // The pieces: the wheels, then the front wing, rear wing and nose after the car's
  // shape part's bounds.
  static constexpr const char* kSuffixes[3] = {"_ffin", "_bfin", "_nose"};
  const sim_CarShapePart& shape = *entry.carShape;
  // Pieces 0 to 3 are the wheels. Indices 4, 5 and 6 are the front wing, rear wing and nose,
  // matching the k - 4 lookups.
  for (int k = 0; k < kPieceCount; ++k) {
    sv_Piece& piece = pieces[k];
    m_pPieces[k] = &piece;
    piece.SetOwner(entry.carIndex);
    Vec4 half;
    Vec4 centre;
    float mass;
    if (k < 4) {
      // The box's x half extent is half of wheelRadiusFront or wheelRadiusRear (0.4 gives 0.2).
      // Its y and z half extents are the tyre radius.
      const float width = (k == kWheelFL || k == kWheelFR ? shared.wheelRadiusFront : shared.wheelRadiusRear) * 0.5f;
      half = {width, m_WheelRadius[k], m_WheelRadius[k], 0.0f};
      centre = {0.0f, 0.0f, 0.0f, 1.0f};
      mass = k < 2 ? shared.tyreFrontMass : shared.tyreRearMass;
    } else {
      char name[net_Object::kNameSize];
      // Example: a car named "car" gives "car_ffin". snprintf cuts a longer name to kNameSize.
      std::snprintf(name, sizeof name, "%s%s", Name(), kSuffixes[k - 4]);
      piece.SetName(name);
      const int s = k == kPieceFrontWing ? sim_CarShapePart::kFrontWing
                                         : k == kPieceRearWing ? sim_CarShapePart::kRearWing : sim_CarShapePart::kNose;
      // Half extents are half of each bound's span, and the centre is its midpoint. Bounds -0.8 to
      // 0.8 in x give half 0.8 and centre 0.
      half = {(shape.maximum[s].x - shape.minimum[s].x) * 0.5f, (shape.maximum[s].y - shape.minimum[s].y) * 0.5f,
              (shape.maximum[s].z - shape.minimum[s].z) * 0.5f, 0.0f};
      centre = {(shape.maximum[s].x + shape.minimum[s].x) * 0.5f, (shape.maximum[s].y + shape.minimum[s].y) * 0.5f,
                (shape.maximum[s].z + shape.minimum[s].z) * 0.5f, 1.0f};
      // Each wing and the nose weighs a fixed 10, whatever its size.
      mass = 10.0f;
    }
    BoxBody(piece, mass, half);
    piece.SetHalfExtents(half);
    Vec4 corners[8];
    // The eight box corners, signs from kCornerSigns scaled by the half extents, are the piece's
    // contact points in body coordinates.
    for (int c = 0; c < 8; ++c) {
      corners[c] = {kCornerSigns[c].x * half.x, kCornerSigns[c].y * half.y, kCornerSigns[c].z * half.z, 1.0f};
    }
    piece.SetContactPoints(corners, 8);
    // The piece's centre of mass is its box centre; its body origin is the car's.
    piece.SetOffsets({-centre.x, -centre.y, -centre.z, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f});
  }
  // Runs after m_Attached is set, because only attached parts widen the box. UpdateWorldBox needs
  // the m_BoxOffset it produces.
  UpdateMassProperties();
  UpdateWorldBox();
}

void vantrasv_CarDynamics::Reset() {
  sv_CarStateBlock& b = Block();
  const sim_SetupEntry& entry = *m_pEntry;
  const sim_SharedPart& shared = *entry.shared;
  const sim_AidsPart& aids = *entry.aids;
  const float trackTemperature = entry.trackInUse->trackTemperature;

  // The whole block is zeroed first. The lines after it restore the non-zero defaults: identity
  // rotation and w = 1 for the two points.
  std::memset(&b, 0, sizeof b);
  for (int r = 0; r < 3; ++r) b.rotation.m[r][r] = 1.0f;
  b.position.w = 1.0f;
  b.bodyReference.w = 1.0f;
  for (int i = 0; i < 4; ++i) {
    // Rest length, limited to the suspension's maximum plus ride height. For example, rest 0.38
    // with max 0.2 and ride 0.05 gives 0.25.
    Lane(b.suspLength, i) = FMin(m_RestLength[i], shared.suspMaxLen[i] + entry.trackInUse->rideHeight);
    Lane(b.suspFactor, i) = aids.failSuspLock[i];
    Lane(b.grip, i) = 1.0f;
    b.normal[i] = {0.0f, 1.0f, 0.0f, 0.0f};
  }
  m_Fuel = aids.fuel;
  m_FuelUsed = 0.0f;
  // Fuel adds to the mass one for one: a vehicle of 600 with fuel 50 gives 650 and inverse mass
  // about 0.001538.
  b.mass = shared.massVehicle + m_Fuel;
  b.inverseMass = 1.0f / b.mass;
  // Diagonal inverse inertia. With the identity rotation set above, body axes and world axes
  // agree.
  b.inverseInertia.m[0][0] = shared.inversePitch;
  b.inverseInertia.m[1][1] = shared.inverseYaw;
  b.inverseInertia.m[2][2] = shared.inverseRoll;

  // The aids of the options record: the first player's words, or the second's.
  const int second = m_SecondPlayer != 0 ? 1 : 0;
  m_Abs = g_Options.aids[0 + second] != 0;
  m_AntiWheelspin = g_Options.aids[2 + second] != 0;
  m_Automatic = g_Options.aids[5 + second] != 0;
  // The current anti-wheelspin state starts equal to the option. SetAids later changes
  // m_AntiWheelspin but not this value.
  m_AntiWheelspinNow = m_AntiWheelspin;
  m_HelpSteering = m_HelpThrottle = m_HelpBrake = 0;

  for (int i = 0; i < 4; ++i) {
    m_BrakeTemperature[i] = trackTemperature;
    m_SurfaceCode[i] = 0;
    m_Light[i] = 0;
    m_WheelHint[i] = -1;
    m_SurfaceHeight[i] = 0.0f;
    m_XFriction[i] = m_YFriction[i] = m_Rolling[i] = 1.0f;
    m_Grass[i] = m_Dirt[i] = 0.0f;
    m_Anchor[i] = {kNoAnchor, kNoAnchor, kNoAnchor, 1.0f};
    m_QueryResult[i] = 0;
  }
  RenewTyres();
  // mend: every car drew its body points from the one car-shape part that all cars
  // shared, so a car's body contact used whichever car had last updated its mass
  // properties (and the bounds of that car's pieces). Each car keeps its own points.
  const sim_CarShapePart& shape = *entry.carShape;
  // Each wheel and body-point hint of -1 leaves a later surface lookup with no starting triangle.
  m_BodyPointCount = shape.pointCount;
  for (int j = 0; j < sim_CarShapePart::kMaxBodyPoints; ++j) {
    m_BodyPoints[j] = shape.bodyPoints[j];
    m_BodyHint[j] = -1;
  }
  m_FloorHeight[0] = m_FloorHeight[1] = 1.0f;

  m_Running = 1;
  m_Gear = 0;
  m_Request = 0;
  m_Phase = 0;
  m_PhaseCounter = 0;
  m_UpLatch = m_DownLatch = 0;
  m_Clutch = m_ClutchPedal = 1.0f;
  m_EngineSpeed = 500.0f;
  // 9.549296 is 60/(2π), so an engine speed of 500 gives an Rpm of about 4774.6.
  m_Rpm = m_EngineSpeed * 9.549296f;
  m_Cut = 0.0f;
  m_PowerFactor = 1.0f;
  m_GearboxSpeed = 0.0f;
  m_AxleReaction = 0.0f;
  m_DriveTorque = 0.0f;
  m_EngineTemperature = 90.0f;
  m_Gauge = 1.0f;
  m_StarterTime = 0.0f;
  m_Distance = 0.0f;
  m_Gearbox = 1;
  m_FuelUse = 1;
  m_BrakeFailureFront = aids.failBrakesFront;
  m_BrakeFailureRear = aids.failBrakesRear;

  m_Controller = -1;
  m_PlayerIndex = -1;
  m_ControlMode = -1;
  m_ControlSteering = m_ControlThrottle = m_ControlBrake = m_ControlClutch = 0.0f;
  m_ControlButtons = 0;
  SetInputs(0.0f, 0.0f, 0.0f, 0);
  m_BrakeHoldSteps = 0;
  SetComputerControls(0.0f, 0.0f, 0.0f, 0.0f);
  m_ComputerGearBits = 0;
  m_SurfaceEffects = 1;
  m_BodyContact = 1;

  // Failures apply only when raceSwitch5 is set. The mask must be in place before
  // DrawFailureDistances, which reads it.
  m_FailureMask = g_Options.raceSwitch5 != 0 ? shared.failures : 0;
  m_FailureWord = m_FailureMask;
  DrawFailureDistances();

  m_OptionFlag = 1;
  m_TargetLap = 0;
  m_FlagWord = 0;

  m_LogCount = 0;
  // The log is emptied, then event 0 becomes its first byte.
  AddLog(0);
  m_TriangleWord = -1;
  m_Autopilot = 0;
  m_StrandedTime = 0.0f;
  m_PitEntryRefusal = 0;
  m_PitExitState = 0;
  m_Slipstream = m_FrontWingForce = m_DragForce = m_RearWingForce = 0.0f;
  m_AirSpeed = m_Airflow = 0.0f;
  // Pieces that are attached count as present after a reset.
  m_Present = m_Attached;
  m_Finished = 0;
  m_LapRatio = m_LapAccumulator = m_LapCounter = 0;
}

void vantrasv_CarDynamics::RenewTyres() {
  // Copies failure, temperature and wear for each of the four tyres from the aids part.
  const sim_AidsPart& aids = *m_pEntry->aids;
  for (int i = 0; i < 4; ++i) {
    m_TyreFailure[i] = aids.failTyre[i];
    m_TyreTemperature[i] = aids.tyreTemperature[i];
    m_TyreWear[i] = aids.tyreWear[i];
  }
}

void vantrasv_CarDynamics::CloseLapRatio() {
  // mend: the ratio divided by the per-lap counter unchecked; a lap that counted nothing
  // leaves the ratio as it stands.
  if (m_LapCounter > 0) m_LapRatio = std::min(99, m_LapAccumulator / m_LapCounter);
  m_LapCounter = 0;
}

void vantrasv_CarDynamics::DrawFailureDistances() {
  // Only the kinds with a key: 1, 2, 4, 5, 8-16 (3 has keys but draws none).
  static constexpr int kKinds[] = {1, 2, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  // FLT_MAX stands for a failure that is never reached. Kinds outside the mask, or whose draw
  // fails, keep it.
  for (float& distance : m_FailureDistance) distance = FLT_MAX;
  const sim_TeamPart& team = *m_pEntry->team;
  for (int kind : kKinds) {
    if ((m_FailureMask & (1 << kind)) == 0) continue;
    float unit = 0.0f;
    if (!DrawUnit(unit)) continue;
    // Spread is ±sdev around the mean: mean 100, sdev 20 and unit 0.25 give 90. A unit of 0 or 1
    // gives 80 or 120.
    m_FailureDistance[kind] = team.failMean[kind] + team.failSdev[kind] * (2.0f * unit - 1.0f);
  }
}

// ---- The log ------------------------------------------------------------------------------

void vantrasv_CarDynamics::AddLog(const std::uint8_t* bytes, int count) {
  // mend: the log grew without a bound, by four bytes for every colliding corner and
  // sub-step, and at 30 steps a frame or in a pile-up passed the 1024 bytes of a state
  // record (and the byte the clients read its count into). It now holds what one
  // record carries, and an event that no longer fits is left out whole.
  if (m_LogCount + count > kMaxLog) return;
  // Reached only when the whole event fits, so the log never holds part of an event.
  std::memcpy(m_Log + m_LogCount, bytes, static_cast<std::size_t>(count));
  m_LogCount += count;
}

void vantrasv_CarDynamics::AddLog(int event) {
  // Only the event's low eight bits are logged.
  const std::uint8_t byte = static_cast<std::uint8_t>(event);
  AddLog(&byte, 1);
}

// ---- Messages -----------------------------------------------------------------------------

void vantrasv_CarDynamics::WriteState(net_Message& message) {
  sv_CarStateBlock& b = Block();
  message.Begin();
  message.WriteType(msg_ObjectState);
  message.WriteInt(ObjectIndex());
  // The client gets the body reference point, not the centre of mass held in b.position.
  message.WriteFloat(b.bodyReference.x);
  message.WriteFloat(b.bodyReference.y);
  message.WriteFloat(b.bodyReference.z);
  for (int column = 0; column < 3; ++column) {
    // Sent column by column: m[0][0], m[1][0], m[2][0], then the next column.
    for (int row = 0; row < 3; ++row) message.WriteFloat(b.rotation.m[row][column]);
  }
  message.WriteInt(m_Present);
  message.WriteInt(0);  // a word of the driver record that the server keeps at 0
  message.WriteInt(m_TriangleWord);
  message.WriteFloat(b.steering);
  for (int i = 0; i < 4; ++i) {
    message.WriteFloat(Lane(b.wheelAngle, i));
    message.WriteFloat(Lane(b.wheelSpin, i));
    message.WriteFloat(Lane(b.suspLength, i));
    message.WriteFloat(Lane(b.groundHeight, i));
    message.WriteInt(m_SurfaceCode[i]);
    message.WriteInt(m_Light[i]);
    message.WriteFloat(Lane(b.load, i));
    message.WriteFloat(m_Grass[i]);
    message.WriteFloat(m_Dirt[i]);
    message.WriteFloat(m_BrakeTemperature[i]);
  }
  message.WriteFloat(m_Rpm);
  message.WriteFloat(m_Fuel);
  message.WriteInt(0);
  message.WriteFloat(m_EngineTemperature);
  message.WriteFloat(m_Gauge);
  // With no fuel left, the clutch is reported as 1 whatever its state.
  message.WriteFloat(m_Fuel <= 0.0f ? 1.0f : m_Clutch);
  message.WriteInt(0);
  message.WriteInt(m_Automatic);
  message.WriteInt(m_Gear);
  message.WriteInt(0);
  message.WriteFloat(b.speed);
  message.WriteFloat(m_Throttle);
  // Force times inverse mass is acceleration. The two values below are its components along
  // rotation rows 2 and 0; force (0, 0, 650) with mass 650 and row 2 (0, 0, 1) gives 1.
  const float k = b.inverseMass;
  message.WriteFloat(((b.force.x * k) * b.rotation.m[2][0] + (b.force.y * k) * b.rotation.m[2][1]) +
                     (b.force.z * k) * b.rotation.m[2][2]);
  message.WriteFloat(((b.force.x * k) * b.rotation.m[0][0] + (b.force.y * k) * b.rotation.m[0][1]) +
                     (b.force.z * k) * b.rotation.m[0][2]);
  message.WriteFloat(b.velocity.x);
  message.WriteFloat(b.velocity.y);
  message.WriteFloat(b.velocity.z);
  message.WriteInt(b.flags);
  message.WriteInt(m_Attached);
  message.WriteInt(RacePosition());
  message.WriteInt(RacingLineIndex());
  message.WriteInt(m_LogCount);
  // Each log byte goes out as its own int, after the count.
  for (int i = 0; i < m_LogCount; ++i) message.WriteInt(m_Log[i]);
  // A record the area refused goes again next frame: the log, the flags and the
  // triangle are kept for it.
  if (message.End() != 0) {
    // Cleared only after the message is accepted, so each logged event, flag and triangle is sent
    // once.
    m_LogCount = 0;
    b.flags = 0;
    m_TriangleWord = -1;
  }
}

void vantrasv_CarDynamics::TakeMessage(net_MessageReader& reader) {
  m_ControlMode = reader.ReadInt();
  // An out-of-range mode is still stored, but the rest is left unread and the earlier control
  // values stay.
  if (m_ControlMode < 0 || m_ControlMode > kMaxControlMode) return;
  m_ControlSteering = reader.ReadFloat();
  m_ControlThrottle = reader.ReadFloat();
  m_ControlBrake = reader.ReadFloat();
  m_ControlButtons = reader.ReadInt();
  // The sixth value is the clutch pedal, a float like the others; the pedal is the
  // player's only with manual gears.
  m_ControlClutch = reader.ReadFloat();
  // With automatic gears the pedal keeps its own value and the received clutch is only stored.
  if (!m_Automatic) m_ClutchPedal = m_ControlClutch;
}

// ---- Rest and collisions ----------------------------------------------------------------

void vantrasv_CarDynamics::CheckRest() {
  // Cars without a controller never reach the rest test.
  if (m_Controller < 0) return;
  const sv_CarStateBlock& b = Block();
  const Vec4& w = b.angularVelocity;
  // Angular speed plus linear speed: 0.1 plus 0.15 is 0.25, below 0.3, so the car rests.
  if (Float_Sqrt((w.x * w.x + w.y * w.y) + w.z * w.z) + b.speed < 0.3f) SetBlink(0);
}

void vantrasv_CarDynamics::OnCollision(int corner, sv_Entity* other, float normalSpeed) {
  // Word 0 counts as a car and 1 as another object. Anything else, or no object, logs as unknown
  // with object index 0.
  const int word = other != nullptr ? other->Word() : -1;
  const int event = word == 0 ? kLogHitCar : word == 1 ? kLogHitOther : kLogHitUnknown;
  // normalSpeed is negative for approaching contact, so the second byte is the positive closing
  // speed. Values past 255 keep only their low eight bits.
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(event),
                                 static_cast<std::uint8_t>(Float_ToInt(-normalSpeed)),
                                 static_cast<std::uint8_t>(corner),
                                 static_cast<std::uint8_t>(other != nullptr ? other->ObjectIndex() : 0)};
  AddLog(bytes, 4);
  // A car-on-car hit closing faster than 5 sets the spin timer.
  if (event == kLogHitCar && normalSpeed < -5.0f) SetSpinTimer(1.25f);

  // Corners 0 and 3 lose rear wheels at closing speeds above 90. Corners 4 and 7 break the rear
  // wing above 35. Corners 1 and 2 hit the front wing while it is on (above 25) and the front
  // wheels after it is gone (above 35). For example, a hit at -30 on corner 1 breaks the wing, but
  // the same hit afterwards leaves the wheel on.
  switch (corner) {
    case 0:
      if (normalSpeed < -90.0f && Breakable(kWheelRL)) DetachWheel(kWheelRL);
      break;
    case 1:
    case 2:
      if (m_Attached & (1 << kPieceFrontWing)) {
        if (normalSpeed < -25.0f && Breakable(kPieceFrontWing)) BreakPiece(kPieceFrontWing);
      } else {
        const int wheel = corner == 1 ? kWheelFL : kWheelFR;
        if (normalSpeed < -35.0f && Breakable(wheel)) DetachWheel(wheel);
      }
      break;
    case 3:
      if (normalSpeed < -90.0f && Breakable(kWheelRR)) DetachWheel(kWheelRR);
      break;
    case 4:
    case 7:
      if (normalSpeed < -35.0f && Breakable(kPieceRearWing)) BreakPiece(kPieceRearWing);
      break;
    default:
      break;
  }
}

// ---- Shape and mass ----------------------------------------------------------------------

void vantrasv_CarDynamics::UpdateMassProperties() {
  const sim_SetupEntry& entry = *m_pEntry;
  const sim_CarShapePart& shape = *entry.carShape;
  const sim_SharedPart& shared = *entry.shared;
  // Starts from the body's bounds and grows them by each attached part.
  Vec4 m = shape.minimum[sim_CarShapePart::kBody];
  Vec4 M = shape.maximum[sim_CarShapePart::kBody];
  auto join = [&](const Vec4& lo, const Vec4& hi) {
    m.x = FMin(m.x, lo.x);
    m.y = FMin(m.y, lo.y);
    m.z = FMin(m.z, lo.z);
    M.x = FMax(M.x, hi.x);
    M.y = FMax(M.y, hi.y);
    M.z = FMax(M.z, hi.z);
  };
  static constexpr int kShapeOfPiece[3] = {sim_CarShapePart::kFrontWing, sim_CarShapePart::kRearWing,
                                           sim_CarShapePart::kNose};
  for (int k = kPieceFrontWing; k <= kPieceNose; ++k) {
    if (m_Attached & (1 << k)) join(shape.minimum[kShapeOfPiece[k - 4]], shape.maximum[kShapeOfPiece[k - 4]]);
  }
  // Body points come from the bounds of the body, wings and nose, before the wheels are joined, so
  // wheels never move the body points.
  sim_CarShapePart::MakePoints(m_BodyPoints, m, M, shape.maximum[sim_CarShapePart::kNose].y,
                               shape.maximum[sim_CarShapePart::kRearWing].y);
  // Each wheel on the car reaches down to its tyre and out by half its width.
  for (int i = 0; i < 4; ++i) {
    if ((m_Attached & (1 << i)) == 0) continue;
    Vec4 p = shared.mountPoint[i];
    // Lowest point of the tyre at full travel: mount y 0.1, max 0.2 and radius 0.33 give -0.43.
    p.y -= shared.suspMaxLen[i] + m_WheelRadius[i];
    const float out = (i < 2 ? shared.wheelRadiusFront : shared.wheelRadiusRear) * 0.5f;
    // The left wheels, FL and RL, reach toward -x and the other two toward +x.
    p.x += i == kWheelFL || i == kWheelRL ? -out : out;
    join(p, p);
  }
  SetHalfExtents({(M.x - m.x) * 0.5f, (M.y - m.y) * 0.5f, (M.z - m.z) * 0.5f, 0.0f});
  // The box centre is kept from the centre of mass by the bounds' middle plus the
  // centre of mass's own offset, as the car has always been sized.
  m_BoxOffset = {(m.x + M.x) * 0.5f + shared.centreOfMass.x, (m.y + M.y) * 0.5f + shared.centreOfMass.y,
                 (m.z + M.z) * 0.5f + shared.centreOfMass.z, 0.0f};
}

void vantrasv_CarDynamics::UpdateWorldBox() {
  const sv_CarStateBlock& b = Block();
  Vec4 offset;
  // The body-space box offset is turned into world space before it is added to the centre of mass.
  ToWorld(offset, b.rotation, m_BoxOffset);
  SetWorldBoxAround({b.position.x + offset.x, b.position.y + offset.y, b.position.z + offset.z, 1.0f});
  // The broadphase endpoints move only while the car is in the broadphase.
  if (InBroadphase()) UpdateBroadphase();
}

void vantrasv_CarDynamics::UpdateReference() {
  sv_CarStateBlock& b = Block();
  Vec4 cm;
  ToWorld(cm, b.rotation, m_pEntry->shared->centreOfMass);
  // b.position is the centre of mass, so the reference is found by subtracting the rotated
  // centre-of-mass offset. An offset of (0, 0.3, 0) with no rotation puts the reference 0.3 below.
  b.bodyReference = {b.position.x - cm.x, b.position.y - cm.y, b.position.z - cm.z, 1.0f};
}

// Returns 1/m + n·((I⁻¹(r×n))×r). A point at the centre of mass (r = 0) gives just the inverse
// mass.
float vantrasv_CarDynamics::ImpulseDenominator(const Vec4& p, const Vec4& n) {
  const sv_CarStateBlock& b = Block();
  const Vec4 r{p.x - b.position.x, p.y - b.position.y, p.z - b.position.z, 0.0f};
  const Vec4 rn{r.y * n.z - r.z * n.y, r.z * n.x - r.x * n.z, r.x * n.y - r.y * n.x, 0.0f};
  Vec4 i;
  Apply(i, b.inverseInertia, rn);
  const Vec4 c{i.y * r.z - i.z * r.y, i.z * r.x - i.x * r.z, i.x * r.y - i.y * r.x, 0.0f};
  return b.inverseMass + ((n.x * c.x + n.y * c.y) + n.z * c.z);
}

// Adds j·n/m to the velocity and I⁻¹(r×j·n) to the angular velocity. The resulting change in the
// point's speed along n is j times ImpulseDenominator(p, n).
void vantrasv_CarDynamics::ApplyImpulse(const Vec4& p, const Vec4& n, float j) {
  sv_CarStateBlock& b = Block();
  const Vec4 impulse{n.x * j, n.y * j, n.z * j, 0.0f};
  b.velocity.x += impulse.x * b.inverseMass;
  b.velocity.y += impulse.y * b.inverseMass;
  b.velocity.z += impulse.z * b.inverseMass;
  const Vec4 r{p.x - b.position.x, p.y - b.position.y, p.z - b.position.z, 0.0f};
  const Vec4 moment{r.y * impulse.z - r.z * impulse.y, r.z * impulse.x - r.x * impulse.z,
                    r.x * impulse.y - r.y * impulse.x, 0.0f};
  Vec4 dw;
  Apply(dw, b.inverseInertia, moment);
  b.angularVelocity.x += dw.x;
  b.angularVelocity.y += dw.y;
  b.angularVelocity.z += dw.z;
}

// Gram-Schmidt on rows 0 and 1; row 2 is then rebuilt as row 0 × row 1. Rows (2,0,0) and (0.1,1,0)
// become (1,0,0), (0,1,0) and (0,0,1).
void vantrasv_CarDynamics::Orthonormalise(Matrix33R& r) {
  float* a = r.m[0];
  float* c = r.m[1];
  const float la = Float_Sqrt((a[0] * a[0] + a[1] * a[1]) + a[2] * a[2]);
  a[0] /= la;
  a[1] /= la;
  a[2] /= la;
  const float d = (a[0] * c[0] + a[1] * c[1]) + a[2] * c[2];
  c[0] -= d * a[0];
  c[1] -= d * a[1];
  c[2] -= d * a[2];
  const float lc = Float_Sqrt((c[0] * c[0] + c[1] * c[1]) + c[2] * c[2]);
  c[0] /= lc;
  c[1] /= lc;
  c[2] /= lc;
  float* e = r.m[2];
  e[0] = a[1] * c[2] - a[2] * c[1];
  e[1] = a[2] * c[0] - a[0] * c[2];
  e[2] = a[0] * c[1] - a[1] * c[0];
}

// ---- Placing the car ---------------------------------------------------------------------

void vantrasv_CarDynamics::SetPositionAndOrientation(const Vec4& position, const Matrix33R& rotation, int triangle) {
  const col_TrackSurface* surface = col_TrackSurface::Get();
  // A triangle outside the surface's table stops the program on the fatal error screen.
  if (triangle < 0 || triangle >= surface->TriangleCount()) {
    FatalErrorScreen("vantrasv_CarDynamics::SetPositionAndOrientation:\nBad polygon: %d\n", triangle);
  }
  // The height of the triangle's plane under (x, z).
  const col_SurfaceTriangle& t = surface->Triangle(triangle);
  const col_SurfacePlane& plane = surface->Plane(t.plane);
  const Vec4& v0 = surface->Vertex(t.vertex[0]);
  // Solves the plane equation for y. On a level plane (nx = nz = 0) the height is v0.y; with nx
  // 0.1, ny 0.995 and x 2 past v0 it is about 0.201 lower.
  const float height = v0.y - (plane.nx * (position.x - v0.x) + plane.nz * (position.z - v0.z)) * plane.recipNy;

  sv_CarStateBlock& b = Block();
  const sim_SetupEntry& entry = *m_pEntry;
  // The centre of mass is placed 0.15 above the plane.
  b.position = {position.x, height + 0.15f, position.z, 1.0f};
  b.rotation = rotation;
  b.velocity = b.angularVelocity = b.force = b.torque = {0.0f, 0.0f, 0.0f, 0.0f};
  b.speed = 0.0f;
  for (int i = 0; i < 4; ++i) {
    // The rest length, within the suspension's travel as every sub-step keeps it.
    Lane(b.suspLength, i) = FMin(m_RestLength[i], entry.shared->suspMaxLen[i] + entry.trackInUse->rideHeight);
    Lane(b.suspSpeed, i) = 0.0f;
    Lane(b.wheelAngle, i) = Lane(b.wheelSpin, i) = 0.0f;
    Lane(b.compression, i) = Lane(b.prevCompression, i) = 0.0f;
    Lane(b.slipX, i) = Lane(b.slipY, i) = 0.0f;
    Lane(b.groundHeight, i) = 0.0f;
    m_XFriction[i] = m_YFriction[i] = m_Rolling[i] = 1.0f;
    m_Grass[i] = m_Dirt[i] = 0.0f;
    // Each wheel hint and body hint starts from the triangle the car is placed on.
    m_WheelHint[i] = triangle;
  }
  for (int& hint : m_BodyHint) hint = triangle;
  SetSurfaceHint(triangle);
  // The triangle goes out with the next accepted state record and is then reset to -1.
  m_TriangleWord = triangle;
  m_Gear = 0;
  m_EngineSpeed = 500.0f;
  m_Rpm = m_EngineSpeed * 9.549296f;
  m_UpLatch = m_DownLatch = 0;
  m_FrontWingForce = m_DragForce = m_RearWingForce = 0.0f;

  // Derived values: the inertia in the new orientation, where the clients draw the
  // body, and where the wheels touch the ground.
  const sim_SharedPart& shared = *entry.shared;
  const float d[3] = {shared.inversePitch, shared.inverseYaw, shared.inverseRoll};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // World inverse inertia is Rᵀ·diag(d)·R with the body axes as rows of R; the identity
      // rotation leaves d on the diagonal.
      b.inverseInertia.m[i][j] = (b.rotation.m[0][i] * d[0] * b.rotation.m[0][j] +
                                  b.rotation.m[1][i] * d[1] * b.rotation.m[1][j]) +
                                 b.rotation.m[2][i] * d[2] * b.rotation.m[2][j];
    }
  }
  UpdateReference();
  for (int i = 0; i < 4; ++i) {
    Vec4 mount;
    BodyToWorld(mount, shared.mountPoint[i]);
    const float length = Lane(b.suspLength, i);
    // Each wheel centre hangs from its mount along the body's second axis (row 1) by the
    // suspension length. The contact point is one radius straight down in world y.
    b.wheelCentre[i] = {mount.x - b.rotation.m[1][0] * length, mount.y - b.rotation.m[1][1] * length,
                        mount.z - b.rotation.m[1][2] * length, 1.0f};
    b.contactPoint[i] = {b.wheelCentre[i].x, b.wheelCentre[i].y - m_WheelRadius[i], b.wheelCentre[i].z, 1.0f};
  }
  UpdateWorldBox();
  // Each of the kPieceCount pieces goes through TakePieceOutOfWorld.
  for (int k = 0; k < kPieceCount; ++k) TakePieceOutOfWorld(k);
  // Restart runs last, so its engine speed and Rpm of 0 are the values the car keeps.
  Restart();
}

void vantrasv_CarDynamics::Restart() {
  m_Running = 1;
  m_EngineSpeed = 0.0f;
  m_Rpm = 0.0f;
  m_Gear = 0;
  m_Request = 0;
  m_Phase = 0;
  m_GearboxSpeed = 0.0f;
  m_AxleReaction = 0.0f;
  const float perLap = TrackFuelPerLap();
  // Fuel is raised to at least one lap's worth: 1 becomes 2.5 when a lap takes 2.5, and 10 stays
  // 10.
  if (m_Fuel < perLap) m_Fuel = perLap;
}

void vantrasv_CarDynamics::SetComputerControls(float steering, float throttle, float brake, float clutch) {
  m_ComputerSteering = steering;
  m_ComputerThrottle = throttle;
  m_ComputerBrake = brake;
  m_ComputerClutch = clutch;
}

void vantrasv_CarDynamics::SetAids(int abs, int antiWheelspin, int automatic) {
  // Replaces the aids Reset read from the options.
  m_Abs = abs;
  m_AntiWheelspin = antiWheelspin;
  m_Automatic = automatic;
}

void vantrasv_CarDynamics::SetHelps(int steering, int throttle, int brake) {
  m_HelpSteering = steering;
  m_HelpThrottle = throttle;
  m_HelpBrake = brake;
}

void vantrasv_CarDynamics::HashState(sv_StateHash& hash) {
  sv_Entity::HashState(hash);
  const std::uint8_t* block = reinterpret_cast<const std::uint8_t*>(&Block());
  // The raw bytes of the whole state block are hashed.
  hash.AddBytes(block, sizeof(sv_CarStateBlock));
  const float floats[] = {m_EngineSpeed, m_Rpm,   m_Clutch, m_ClutchPedal, m_Cut,      m_AxleReaction,
                          m_DriveTorque, m_Fuel,  m_Gauge,  m_EngineTemperature, m_Distance, m_StarterTime,
                          m_Steer,       m_Throttle, m_Brake, m_StrandedTime, m_Slipstream};
  // FNV-1a depends on order, so reordering these lists changes every hash.
  for (float f : floats) hash.AddFloat(f);
  const int ints[] = {m_Running, m_Gear, m_Request, m_Phase, m_PhaseCounter, m_UpLatch, m_DownLatch,
                      m_Buttons, m_BrakeHoldSteps, m_Attached, m_Present, m_Controller, m_LogCount,
                      m_FailureWord, m_PitEntryRefusal, m_PitExitState, m_TriangleWord, m_Finished,
                      m_LapRatio, m_LapAccumulator, m_LapCounter};
  for (int v : ints) hash.AddInt(v);
  for (int i = 0; i < 4; ++i) {
    hash.AddFloat(m_BrakeTemperature[i]);
    hash.AddFloat(m_TyreTemperature[i]);
    hash.AddFloat(m_TyreWear[i]);
    hash.AddFloat(m_Grass[i]);
    hash.AddFloat(m_Dirt[i]);
    hash.AddFloat(m_XFriction[i]);
    hash.AddFloat(m_YFriction[i]);
    hash.AddFloat(m_Rolling[i]);
    hash.AddVec4(m_Anchor[i]);
    hash.AddInt(m_WheelHint[i]);
    hash.AddInt(m_SurfaceCode[i]);
  }
  // Only the body points in use, and the log bytes up to its count, are hashed, so stale entries
  // past the counts leave the hash unchanged.
  for (int j = 0; j < m_BodyPointCount; ++j) {
    hash.AddVec4(m_BodyPoints[j]);
    hash.AddInt(m_BodyHint[j]);
  }
  hash.AddBytes(m_Log, static_cast<std::size_t>(m_LogCount));
}
