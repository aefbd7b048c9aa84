// The parts of the simulator set-up: every tunable number of the car model, grouped as
// the set-up files group them. Each part is plain data with its defaults; a part is read
// from its file by registering its keys in a console zone, running the file as a console
// script and removing the zone again (sim_ReadSetupFile), so a key the file does not set
// keeps its value, and a key of another part in the file lands nowhere.
//
// Wheel order everywhere: 0 front left, 1 front right, 2 rear right, 3 rear left. A key
// that names only the front-left ("fl") or rear-left ("rl") wheel sets that wheel; after
// the file has run its value is copied to the right-hand wheel of the same axle (a
// camber negated).
//
// Units: metres, kilograms, seconds; engine speeds in radians per second; failure
// "times" are distances in metres.
#pragma once

#include "core/maths/Vector.h"

// Wheel indices and the piece bits that share them.
enum sim_Wheel { kWheelFL = 0, kWheelFR = 1, kWheelRR = 2, kWheelRL = 3 };

// The failure kinds (bit n of a failure mask = kind n).
enum sim_FailureKind {
  kFailFrontBrakeCircuit = 1,
  kFailRearBrakeCircuit = 2,
  kFailEngineOverheated = 3,
  kFailEnginePowerLoss = 4,
  kFailEngineBroken = 5,
  kFailStuckInGear = 8,
  kFailTyreBlowoutFL = 9,  // + wheel index
  kFailSuspLooseFL = 13,   // + wheel index
};

// Shared part, file "setups\shared.txt", zone "shared".
struct sim_SharedPart {
  int breakages = -1;  // "breakages": pieces that may break off (bits 0-3 wheels, 4 front
                       // wing, 5 rear wing, 6 nose)
  int failures = -1;   // "failures": failure kinds that may happen (bit n = kind n)
  float inversePitch = 0.0037037036f;  // "chassis_Ipitch": inverse moment about x
  float inverseYaw = 0.0033333334f;    // "chassis_Iyaw": about y
  float inverseRoll = 0.0066666668f;   // "chassis_Iroll": about z
  float gravity = -10.0f;              // "track_gravity": along y
  float massVehicle = 600.0f;          // "chassis_mass_vehicle": without fuel
  Vec4 centreOfMass = {0.0f, 0.05f, 0.0f, 1.0f};  // "chassis_cm_x", "_y", "_z": body coordinates
  float ackermannRatio = 0.7f;     // "steering_ackermann_ratio": inner front wheel's share
  float slipstreamAngle = 0.25f;   // "aero_slipstream_angle": half-width of the wake per metre
  float slipstreamLength = 0.005f; // "aero_slipstream_length": wake length per (m/s)^2
  float steeringGearing = 0.2f;    // "steering_gearing": wheel angle per unit of steering
  float wheelInertia = 3.0f;       // "wheel_inertia"
  float wheelInertiaRecip = 1.0f / 3.0f;  // 1 / wheel_inertia, after the file
  float tyreFrontMass = 25.0f;     // "tyre_front_mass": unsprung mass
  float tyreRearMass = 40.0f;      // "tyre_rear_mass"
  float tyreFrontStiffness = 80000.0f;   // "tyre_front_stiffness": vertical tyre spring
  float tyreRearStiffness = 128000.0f;   // "tyre_rear_stiffness"
  float tyreFrontDamping = -3000.0f;     // "tyre_front_damping"
  float tyreRearDamping = -3000.0f;      // "tyre_rear_damping"
  float tyreFrontDampingLimit = -24000.0f;  // "tyre_front_damping_limit"
  float tyreRearDampingLimit = -24000.0f;   // "tyre_rear_damping_limit"
  float grassyTyreGripLoss = 0.1f;  // "grassy_tyre_griploss": grip lost at grass value 1
  float dirtyTyreGripLoss = 0.1f;   // "dirty_tyre_griploss": at dirt value 1
  float suspMinLen[4] = {0.0f, 0.0f, 0.0f, 0.0f};      // "suspfl_minlen", "susprl_minlen"
  float suspMaxLen[4] = {0.15f, 0.15f, 0.15f, 0.15f};  // "suspfl_maxlen", "susprl_maxlen"
  float wetnessTrack = 0.0f;          // "wetness_track": 0..1, set from the weather each step
  float wetnessRaceline = 0.0f;       // "wetness_raceline": on the racing line
  float wetnessRacelineWidth = 3.0f;  // "wetness_raceline_width": metres to full wetness
  float wetnessGrip = 1.0f;           // "wetness_grip"
  float wetnessSlope = 0.0f;          // (wetness_track - wetness_raceline) / width

  // Fixed values (no key).
  Vec4 mountPoint[4] = {{-0.77f, 0.3f, 1.82f, 1.0f},
                        {0.77f, 0.3f, 1.82f, 1.0f},
                        {0.72f, 0.3f, -1.145f, 1.0f},
                        {-0.72f, 0.3f, -1.145f, 1.0f}};
  Vec4 frontWingPoint = {0.0f, -0.01f, 2.46f, 1.0f};
  Vec4 nosePoint = {0.0f, 0.2f, 2.43f, 1.0f};
  Vec4 rearWingPoint = {0.0f, 0.45f, -1.43f, 1.0f};
  float wheelRadiusFront = 0.31f;  // the wheel sizes the car's bounds take: half of each
  float wheelRadiusRear = 0.37f;   // reaches outwards past the mount point
  float tyreRadius[4] = {0.3302f, 0.3302f, 0.3302f, 0.3302f};
  float speed80 = 22.222223f;     // 80 km/h in metres per second
  float third = 0.33333334f;
  float slipstreamShare = 0.25f;  // drag and downforce lost at slipstream value 1
  // The tyre friction curve (s^3 + b s^2 + e s) / (a s^3 + c s^2 + d s + 1), in the order
  // a, b, c, d, e.
  float frictionCurve[5] = {1.0f, 0.34f, 0.57f, 0.32f, 1.2738853f};

  sim_SharedPart() { Settle(); }
  void Register(const char* zone);
  // After the file: the reciprocal inertia and the right wheels.
  void Settle();
};

// One surface's factors in a track part.
struct sim_SurfaceFactors {
  float xFriction, yFriction, rolling, bumpyness;
};

enum sim_SurfaceKind { kSurfTarmac = 0, kSurfKerb = 1, kSurfGrass = 2, kSurfGravel = 3 };

// Track part, file "setups\dry_tracks\<track>_setup.txt", zone "<track>_setup"; also the
// adjustable set-up the garage edits.
struct sim_TrackPart {
  float aeroFront = 20.0f;       // "aero_front"
  float aeroBodyDown = 4.0f;     // "aero_body_down"
  float aeroRear = 35.5f;        // "aero_rear"
  float aeroFrontAngle = 0.01f;  // "aero_front_angle"
  float aeroRearAngle = 0.01f;   // "aero_rear_angle"
  float rideHeight = 0.07f;      // "susp_ride_height"
  float steeringAngle = 1.3962634f;  // "steering_angle": 80 degrees, in radians
  float brakesFront = 3025.0f;   // "brakes_front": brake torque
  float brakesRear = 2475.0f;    // "brakes_rear"
  float trackTemperature = 20.0f;   // "track_temperature": degrees
  float tarmacTyreWear = 0.006f;    // "tarmac_tyre_wear"
  float springConst[4] = {50000.0f, 50000.0f, 80000.0f, 80000.0f};  // "springfl_const", "springrl_const"
  float bumpDamping[4] = {-6000.0f, -6000.0f, -7800.0f, -7800.0f};  // "springfl_bump_damping", rl
  float reboundDamping[4] = {-9000.0f, -9000.0f, -10000.0f, -10000.0f};  // "..._rebound_damping"
  float antirollFront = 100000.0f;  // "susp_antiroll_front"
  float antirollRear = 160000.0f;   // "susp_antiroll_rear"
  float camber[4] = {-0.02f, 0.02f, 0.02f, -0.02f};  // "wheelfl_camber", "wheelrl_camber"
  // "surf_tarmac_x_friction", "_y_friction", "_rolling", "_bumpyness", and kerb, grass,
  // gravel.
  sim_SurfaceFactors surface[4] = {{1.0f, 1.0f, 1.0f, 0.002f},
                                   {1.0f, 1.0f, 1.5f, 0.01f},
                                   {0.6f, 0.6f, 2.0f, 0.02f},
                                   {0.4f, 0.8f, 4.0f, 0.03f}};

  void Register(const char* zone);
  // After the file: the right wheels take the left wheels' values, camber negated.
  void Settle();
};

// Team part, file "setups\teams\<team>_setup.txt", zone "<team>_setup".
struct sim_TeamPart {
  static constexpr int kGears = 7;
  static constexpr int kFailureKinds = 32;

  float engineMinRpm = 261.7994f;    // "engine_minrpm": idle, 2500 rpm as rad/s
  float engineMaxRpm = 1884.9558f;   // "engine_maxrpm": 18000 rpm
  float enginePeakTorque = 450.0f;   // "engine_peaktorque"
  float enginePeakTorqueRpm = 1361.357f;  // "engine_peaktorque_rpm": 13000 rpm
  float bodyDrag = 0.6f;             // "aero_body_drag"
  int forwardGears = 6;              // "forward_gears"
  float gear[kGears] = {17.3f, 14.4f, 11.3f, 9.7f, 8.3f, 6.9f, 6.3f};  // "gear_1" ... "gear_7"
  float gearRecip[kGears] = {};      // 1 / gear, after the file
  float autoChangeUp[kGears] = {16500.0f, 16500.0f, 16500.0f, 16500.0f, 16500.0f, 16500.0f, 16500.0f};
  float autoChangeDown[kGears] = {4100.0f, 7000.0f, 9000.0f, 10000.0f, 11000.0f, 11000.0f, 11000.0f};
  // "FAIL_<kind>_mean" / "_sdev" by failure kind; kinds without a key stay 0.
  float failMean[kFailureKinds] = {};
  float failSdev[kFailureKinds] = {};
  float reverseRatio = -60.0f;  // fixed
  float reverseRatioRecip = -1.0f / 60.0f;

  sim_TeamPart();
  void Register(const char* zone);
  // After the file: the reciprocal ratios.
  void Settle();
};

// Tyre part: files "setups\tyres\hard_compound.txt", "soft_compound.txt", "wets.txt".
struct sim_TyrePart {
  float fxFriction = 3.2f;       // "tyre_fx_friction": longitudinal, front
  float rxFriction = 2.0f;       // "tyre_rx_friction": longitudinal, rear
  float fyFriction = 2.5f;       // "tyre_fy_friction": lateral, front
  float ryFriction = 2.5f;       // "tyre_ry_friction"
  float fxFrictionLoss = 0.095f;  // "tyre_fx_friction_loss"
  float rxFrictionLoss = 0.095f;
  float fyFrictionLoss = 0.075f;
  float ryFrictionLoss = 0.075f;
  float fxStiffness = 8.0f;      // "tyre_fx_stiffness"
  float rxStiffness = 8.0f;
  float fyStiffness = 10.0f;
  float ryStiffness = 10.0f;
  float squealSpeed = 2.0f;      // "tyre_squeal_speed": combined slip where ABS starts to act
  float skidSpeed = 3.0f;        // "tyre_skid_speed": where ABS releases the brake
  float baseRollingResistance = 0.0002f;   // "tyre_base_rolling_resistance"
  float scrubRollingResistance = 0.0001f;  // "tyre_scrub_rolling_resistance"
  float skidEffect = 3.0f;       // "tyre_skid_effect": combined slip of the skid sound
  float squealEffect = 2.0f;     // "tyre_squeal_effect": of the squeal sound
  float tempHeatingRate = 1.0f;  // "tyre_temp_heating_rate"
  float tempOperating = 80.0f;   // "tyre_temp_operating": degrees of full grip
  float temp0degCGrip = 0.8f;    // "tyre_temp_0degC_grip"
  float wearUnwornGrip = 0.9f;   // "tyre_wear_unworn_grip"
  float wearGripLossLevel = 5.0f;   // "tyre_wear_grip_loss_level"
  float wearGripLossRate = -0.02f;  // "tyre_wear_grip_loss_rate"
  float waterClearingRate = 0.0f;   // "tyre_water_clearing_rate"
  // After the file.
  float squealRecip = 0.0f;      // 1 / squeal speed
  float squealSkidRecip = 0.0f;  // 1 / (squeal speed - skid speed)
  float wearA = 0.0f;            // 2 (1 - unworn grip)
  float wearB = 0.0f;            // 1 - loss rate x loss level
  float tempC = 0.0f;            // (1 - 0 degC grip) / operating temperature
  // Fixed values. wheelIndex is the wheels' tyre kinds as the client draws them: 0-3
  // for the dry compounds, 4-7 for the wet tyre (set when the set-up is read).
  int wheelIndex[4] = {0, 1, 2, 3};
  float minusOne = -1.0f;
  float half = 0.5f;

  sim_TyrePart() { Settle(); }
  void Register(const char* zone);
  // After the file: the derived values above.
  void Settle();
};

// Aids part: files "setups\player.txt" and "setups\AIdriver.txt", zones "player" and
// "AIdriver". The per-wheel values are a car's starting state at reset.
struct sim_AidsPart {
  int helpAutomatic = 1;      // "help_automatic": automatic gear changes
  int helpABS = 0;            // "help_ABS"
  int helpAntiWheelspin = 0;  // "help_antiwheelspin"
  int helpSteering = 0;       // "help_steering"
  int helpThrottle = 0;       // "help_throttle"
  int helpBrake = 0;          // "help_brake"
  int showCollision = 0;      // "show_collision", "show_force", "show_steering", "show_tyres"
  int showForce = 0;
  int showSteering = 0;
  int showTyres = 0;
  float steeringSpeedMax = -0.0125f;   // "steering_speed_max"
  float steeringMinRate = 10.0f;       // "steering_min_rate": digital steering's rate
  float steeringSpeedRate = -0.04f;    // "steering_speed_rate"
  float fuel = 30.0f;                  // "fuel": litres at reset
  float failBrakesFront = 1.0f;        // "fail_brakes_front": brake factor
  float failBrakesRear = 1.0f;         // "fail_brakes_rear"
  float failTyre[4] = {1.0f, 1.0f, 1.0f, 1.0f};      // "fail_tyrefl" ... "fail_tyrerl"
  float failSuspLock[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // "fail_suspfl_lock" ...
  float tyreTemperature[4] = {90.0f, 90.0f, 90.0f, 90.0f};  // "tyrefl_temperature" ...
  float tyreWear[4] = {1.0f, 1.0f, 1.0f, 1.0f};             // "tyrefl_wear" ...
  int tyreChoice = 0;    // "tyre_choice"
  int tyreCompound = 0;  // "tyre_compound"

  void Register(const char* zone);
};

// The car-shape part: the bounds of the car's four shapes (body coordinates) and the body
// points made from them.
struct sim_CarShapePart {
  static constexpr int kMaxBodyPoints = 12;
  static constexpr int kBodyPoints = 11;
  enum Shape { kBody = 0, kFrontWing = 1, kRearWing = 2, kNose = 3 };

  Vec4 minimum[4] = {};  // by shape
  Vec4 maximum[4] = {};
  int pointCount = 0;
  Vec4 bodyPoints[kMaxBodyPoints] = {};

  // Body points 0-8 from bounds m, M (body coordinates), the nose's top noseTop and the
  // rear wing's top wingTop: the four lower corners, the nose's two front corners, the
  // top of the cockpit, the rear wing's two rear corners.
  static void MakePoints(Vec4* points, const Vec4& m, const Vec4& M, float noseTop, float wingTop);
  // All eleven points from the four shapes' bounds: 0-8 by MakePoints over the bounds
  // together, 9 and 10 under the floor, behind the front axle and at the rear axle
  // (zFront, zRear: the front-left and rear-left mount points' z).
  void MakeBodyPoints(float zFront, float zRear);
};

// Reads one set-up file: registers the part's keys in zone (each key's default is its
// field's present value), runs the file and removes the zone. Returns false, with every
// field as it was, when the file is missing.
template <class Part>
bool sim_ReadSetupFile(Part& part, const char* zone, const char* path);

bool sim_RunSetupScript(const char* zone, const char* path);

template <class Part>
bool sim_ReadSetupFile(Part& part, const char* zone, const char* path) {
  part.Register(zone);
  return sim_RunSetupScript(zone, path);
}
