/*
 * Reads the simulator set-up parts from console scripts. Each part's Register binds its fields, by
 * address, to console keys in one zone; sim_RunSetupScript runs the file, whose assignments land
 * in those fields, and then drops the zone. Settle then derives what the file cannot set: the
 * right-hand wheels' copies, reciprocals and other precomputed numbers. The calls must come in the
 * order Register, run, Settle, or the derived values keep their earlier contents. The car-shape
 * part stands apart and builds the body points from the four shapes' bounds.
 */
#include "server/physics/sim_SetupParts.h"

#include <cmath>

#include "core/console/con_Console.h"

namespace {

// Every key is registered with its field's present value as the default, so that a file
// changes only what it names. Key names are string constants: the console keeps only a
// pointer to them.
void Float(const char* zone, const char* key, float& field) {
  // The field's address goes to the console, so the part must stay in place until its zone is
  // removed.
  con_Console::Get()->AddFloat(zone, key, &field, nullptr, field);
}
void Int(const char* zone, const char* key, int& field) {
  con_Console::Get()->AddInt(zone, key, &field, field, nullptr);
}
// Stores into an int field; Bool differs from Int only in the console call it makes.
void Bool(const char* zone, const char* key, int& field) {
  con_Console::Get()->AddBool(zone, key, &field, field, nullptr);
}

}  // namespace

// Shared by every part's read, so the zone handling lives in one place and needs no knowledge of
// the part's type.
bool sim_RunSetupScript(const char* zone, const char* path) {
  con_Console* console = con_Console::Get();
  // A negative ExecFile result counts as a missing file; any other result counts as found.
  const bool found = console->ExecFile(path) >= 0;
  // Runs on both outcomes, so no key of this zone stays registered against the part's fields after
  // the call.
  console->RemoveZone(zone);
  return found;
}

// ---- Shared part -------------------------------------------------------------------------

void sim_SharedPart::Register(const char* zone) {
  // Both are bit masks; the default -1 has every bit set.
  Int(zone, "breakages", breakages);
  Int(zone, "failures", failures);
  Float(zone, "chassis_Ipitch", inversePitch);
  Float(zone, "chassis_Iyaw", inverseYaw);
  Float(zone, "chassis_Iroll", inverseRoll);
  Float(zone, "track_gravity", gravity);
  Float(zone, "chassis_mass_vehicle", massVehicle);
  // Only x, y and z have keys; w keeps its 1.
  Float(zone, "chassis_cm_x", centreOfMass.x);
  Float(zone, "chassis_cm_y", centreOfMass.y);
  Float(zone, "chassis_cm_z", centreOfMass.z);
  Float(zone, "steering_ackermann_ratio", ackermannRatio);
  Float(zone, "aero_slipstream_angle", slipstreamAngle);
  Float(zone, "aero_slipstream_length", slipstreamLength);
  Float(zone, "steering_gearing", steeringGearing);
  Float(zone, "wheel_inertia", wheelInertia);
  Float(zone, "tyre_front_mass", tyreFrontMass);
  Float(zone, "tyre_rear_mass", tyreRearMass);
  Float(zone, "tyre_front_stiffness", tyreFrontStiffness);
  Float(zone, "tyre_rear_stiffness", tyreRearStiffness);
  Float(zone, "tyre_front_damping", tyreFrontDamping);
  Float(zone, "tyre_rear_damping", tyreRearDamping);
  Float(zone, "tyre_front_damping_limit", tyreFrontDampingLimit);
  Float(zone, "tyre_rear_damping_limit", tyreRearDampingLimit);
  Float(zone, "grassy_tyre_griploss", grassyTyreGripLoss);
  Float(zone, "dirty_tyre_griploss", dirtyTyreGripLoss);
  // Only the left wheels have keys; Settle fills the right wheels, so it must run after the file.
  Float(zone, "suspfl_minlen", suspMinLen[kWheelFL]);
  Float(zone, "susprl_minlen", suspMinLen[kWheelRL]);
  Float(zone, "suspfl_maxlen", suspMaxLen[kWheelFL]);
  Float(zone, "susprl_maxlen", suspMaxLen[kWheelRL]);
  Float(zone, "wetness_track", wetnessTrack);
  Float(zone, "wetness_raceline", wetnessRaceline);
  Float(zone, "wetness_raceline_width", wetnessRacelineWidth);
  Float(zone, "wetness_grip", wetnessGrip);
}

void sim_SharedPart::Settle() {
  // With the default inertia 3 this gives 0.3333.
  wheelInertiaRecip = 1.0f / wheelInertia;
  // Same-axle copy: a file setting suspfl_minlen to 0.02 leaves both front wheels at 0.02.
  suspMinLen[kWheelFR] = suspMinLen[kWheelFL];
  suspMinLen[kWheelRR] = suspMinLen[kWheelRL];
  suspMaxLen[kWheelFR] = suspMaxLen[kWheelFL];
  suspMaxLen[kWheelRR] = suspMaxLen[kWheelRL];
}

// ---- Track part --------------------------------------------------------------------------

void sim_TrackPart::Register(const char* zone) {
  Float(zone, "aero_front", aeroFront);
  Float(zone, "aero_body_down", aeroBodyDown);
  Float(zone, "aero_rear", aeroRear);
  Float(zone, "aero_front_angle", aeroFrontAngle);
  Float(zone, "aero_rear_angle", aeroRearAngle);
  Float(zone, "susp_ride_height", rideHeight);
  Float(zone, "steering_angle", steeringAngle);
  Float(zone, "brakes_front", brakesFront);
  Float(zone, "brakes_rear", brakesRear);
  Float(zone, "track_temperature", trackTemperature);
  Float(zone, "tarmac_tyre_wear", tarmacTyreWear);
  // Spring, damping and camber keys exist for the left wheels only, as in the shared part.
  Float(zone, "springfl_const", springConst[kWheelFL]);
  Float(zone, "springrl_const", springConst[kWheelRL]);
  Float(zone, "springfl_bump_damping", bumpDamping[kWheelFL]);
  Float(zone, "springrl_bump_damping", bumpDamping[kWheelRL]);
  Float(zone, "springfl_rebound_damping", reboundDamping[kWheelFL]);
  Float(zone, "springrl_rebound_damping", reboundDamping[kWheelRL]);
  Float(zone, "susp_antiroll_front", antirollFront);
  Float(zone, "susp_antiroll_rear", antirollRear);
  Float(zone, "wheelfl_camber", camber[kWheelFL]);
  Float(zone, "wheelrl_camber", camber[kWheelRL]);
  // Rows follow sim_SurfaceKind (tarmac 0, kerb 1, grass 2, gravel 3) and columns follow the field
  // order of sim_SurfaceFactors, so surface[s] gets its own surface's keys.
  static constexpr const char* kKeys[4][4] = {
      {"surf_tarmac_x_friction", "surf_tarmac_y_friction", "surf_tarmac_rolling", "surf_tarmac_bumpyness"},
      {"surf_kerb_x_friction", "surf_kerb_y_friction", "surf_kerb_rolling", "surf_kerb_bumpyness"},
      {"surf_grass_x_friction", "surf_grass_y_friction", "surf_grass_rolling", "surf_grass_bumpyness"},
      {"surf_gravel_x_friction", "surf_gravel_y_friction", "surf_gravel_rolling", "surf_gravel_bumpyness"},
  };
  for (int s = 0; s < 4; ++s) {
    Float(zone, kKeys[s][0], surface[s].xFriction);
    Float(zone, kKeys[s][1], surface[s].yFriction);
    Float(zone, kKeys[s][2], surface[s].rolling);
    Float(zone, kKeys[s][3], surface[s].bumpyness);
  }
}

// Overwrites the right wheels on every call, so a value placed there before the file is lost.
void sim_TrackPart::Settle() {
  springConst[kWheelFR] = springConst[kWheelFL];
  springConst[kWheelRR] = springConst[kWheelRL];
  bumpDamping[kWheelFR] = bumpDamping[kWheelFL];
  bumpDamping[kWheelRR] = bumpDamping[kWheelRL];
  reboundDamping[kWheelFR] = reboundDamping[kWheelFL];
  reboundDamping[kWheelRR] = reboundDamping[kWheelRL];
  // Mirrored sign: wheelfl_camber -0.02 gives the front right 0.02, which matches the defaults
  // {-0.02, 0.02, 0.02, -0.02}.
  camber[kWheelFR] = -camber[kWheelFL];
  camber[kWheelRR] = -camber[kWheelRL];
}

// ---- Team part ---------------------------------------------------------------------------

namespace {

// One failure kind's pair of keys and its starting mean; kind is the index into failMean and
// failSdev.
struct FailureKey {
  int kind;
  const char* mean;
  const char* sdev;
  float defaultMean;
};

// The four wheel entries follow the wheel order FL, FR, RR, RL, so kFailTyreBlowoutFL + 2 is the
// rear right. Kinds 0, 6, 7 and 17 to 31 have no entry.
constexpr FailureKey kFailureKeys[] = {
    {kFailFrontBrakeCircuit, "FAIL_FRONT_BRAKE_CIRCUIT_mean", "FAIL_FRONT_BRAKE_CIRCUIT_sdev", 350000.0f},
    {kFailRearBrakeCircuit, "FAIL_REAR_BRAKE_CIRCUIT_mean", "FAIL_REAR_BRAKE_CIRCUIT_sdev", 350000.0f},
    {kFailEngineOverheated, "FAIL_ENGINE_OVERHEATED_mean", "FAIL_ENGINE_OVERHEATED_sdev", 350000.0f},
    {kFailEnginePowerLoss, "FAIL_ENGINE_POWER_LOSS_mean", "FAIL_ENGINE_POWER_LOSS_sdev", 350000.0f},
    {kFailEngineBroken, "FAIL_ENGINE_BROKEN_mean", "FAIL_ENGINE_BROKEN_sdev", 350000.0f},
    {kFailStuckInGear, "FAIL_STUCK_IN_GEAR_mean", "FAIL_STUCK_IN_GEAR_sdev", 350000.0f},
    {kFailTyreBlowoutFL + 0, "FAIL_TYRE_BLOWOUT_FL_mean", "FAIL_TYRE_BLOWOUT_FL_sdev", 350000.0f},
    {kFailTyreBlowoutFL + 1, "FAIL_TYRE_BLOWOUT_FR_mean", "FAIL_TYRE_BLOWOUT_FR_sdev", 350000.0f},
    {kFailTyreBlowoutFL + 2, "FAIL_TYRE_BLOWOUT_RR_mean", "FAIL_TYRE_BLOWOUT_RR_sdev", 350000.0f},
    {kFailTyreBlowoutFL + 3, "FAIL_TYRE_BLOWOUT_RL_mean", "FAIL_TYRE_BLOWOUT_RL_sdev", 350000.0f},
    {kFailSuspLooseFL + 0, "FAIL_SUSP_LOOSE_FL_mean", "FAIL_SUSP_LOOSE_FL_sdev", 950000.0f},
    {kFailSuspLooseFL + 1, "FAIL_SUSP_LOOSE_FR_mean", "FAIL_SUSP_LOOSE_FR_sdev", 950000.0f},
    {kFailSuspLooseFL + 2, "FAIL_SUSP_LOOSE_RR_mean", "FAIL_SUSP_LOOSE_RR_sdev", 950000.0f},
    {kFailSuspLooseFL + 3, "FAIL_SUSP_LOOSE_RL_mean", "FAIL_SUSP_LOOSE_RL_sdev", 950000.0f},
};

}  // namespace

// Sets the defaults here, where the table is visible, rather than in the header's initialisers.
sim_TeamPart::sim_TeamPart() {
  for (const FailureKey& key : kFailureKeys) {
    failMean[key.kind] = key.defaultMean;
    // The same spread for every keyed kind; only the means differ (350000 for most kinds, 950000
    // for a loose suspension).
    failSdev[key.kind] = 50000.0f;
  }
  // Fills gearRecip from the default ratios, e.g. gear 1 at 17.3 gives about 0.0578.
  Settle();
}

// The key tables are static so the console's pointers to the key strings stay valid.
void sim_TeamPart::Register(const char* zone) {
  static constexpr const char* kGearKeys[kGears] = {"gear_1", "gear_2", "gear_3", "gear_4",
                                                    "gear_5", "gear_6", "gear_7"};
  static constexpr const char* kUpKeys[kGears] = {"auto_changeup_1", "auto_changeup_2", "auto_changeup_3",
                                                  "auto_changeup_4", "auto_changeup_5", "auto_changeup_6",
                                                  "auto_changeup_7"};
  static constexpr const char* kDownKeys[kGears] = {"auto_changedown_1", "auto_changedown_2",
                                                    "auto_changedown_3", "auto_changedown_4",
                                                    "auto_changedown_5", "auto_changedown_6",
                                                    "auto_changedown_7"};
  Float(zone, "engine_minrpm", engineMinRpm);
  Float(zone, "engine_maxrpm", engineMaxRpm);
  Float(zone, "engine_peaktorque", enginePeakTorque);
  Float(zone, "engine_peaktorque_rpm", enginePeakTorqueRpm);
  Float(zone, "aero_body_drag", bodyDrag);
  // All seven gear keys are registered whatever the count; forward_gears only records how many of
  // them a file means to use.
  Int(zone, "forward_gears", forwardGears);
  for (int g = 0; g < kGears; ++g) Float(zone, kGearKeys[g], gear[g]);
  for (int g = 0; g < kGears; ++g) Float(zone, kUpKeys[g], autoChangeUp[g]);
  for (int g = 0; g < kGears; ++g) Float(zone, kDownKeys[g], autoChangeDown[g]);
  // The same table drives the constructor and the registration, so a kind's default and its keys
  // cannot drift apart.
  for (const FailureKey& key : kFailureKeys) {
    Float(zone, key.mean, failMean[key.kind]);
    Float(zone, key.sdev, failSdev[key.kind]);
  }
}

// Covers all seven ratios, including any beyond forward_gears.
void sim_TeamPart::Settle() {
  for (int g = 0; g < kGears; ++g) gearRecip[g] = 1.0f / gear[g];
}

// ---- Tyre part ---------------------------------------------------------------------------

void sim_TyrePart::Register(const char* zone) {
  Float(zone, "tyre_fx_friction", fxFriction);
  Float(zone, "tyre_rx_friction", rxFriction);
  Float(zone, "tyre_fy_friction", fyFriction);
  Float(zone, "tyre_ry_friction", ryFriction);
  Float(zone, "tyre_fx_friction_loss", fxFrictionLoss);
  Float(zone, "tyre_rx_friction_loss", rxFrictionLoss);
  Float(zone, "tyre_fy_friction_loss", fyFrictionLoss);
  Float(zone, "tyre_ry_friction_loss", ryFrictionLoss);
  Float(zone, "tyre_fx_stiffness", fxStiffness);
  Float(zone, "tyre_rx_stiffness", rxStiffness);
  Float(zone, "tyre_fy_stiffness", fyStiffness);
  Float(zone, "tyre_ry_stiffness", ryStiffness);
  Float(zone, "tyre_squeal_speed", squealSpeed);
  Float(zone, "tyre_skid_speed", skidSpeed);
  Float(zone, "tyre_base_rolling_resistance", baseRollingResistance);
  Float(zone, "tyre_scrub_rolling_resistance", scrubRollingResistance);
  Float(zone, "tyre_skid_effect", skidEffect);
  Float(zone, "tyre_squeal_effect", squealEffect);
  Float(zone, "tyre_temp_heating_rate", tempHeatingRate);
  Float(zone, "tyre_temp_operating", tempOperating);
  Float(zone, "tyre_temp_0degC_grip", temp0degCGrip);
  Float(zone, "tyre_wear_unworn_grip", wearUnwornGrip);
  Float(zone, "tyre_wear_grip_loss_level", wearGripLossLevel);
  Float(zone, "tyre_wear_grip_loss_rate", wearGripLossRate);
  Float(zone, "tyre_water_clearing_rate", waterClearingRate);
}

// Worked defaults: squealRecip 1 / 2 = 0.5; squealSkidRecip 1 / (2 - 3) = -1; wearA 2 x (1 - 0.9)
// = 0.2; wearB 1 - (-0.02 x 5) = 1.1; tempC (1 - 0.8) / 80 = 0.0025.
void sim_TyrePart::Settle() {
  squealRecip = 1.0f / squealSpeed;
  // Negative whenever the skid speed exceeds the squeal speed, as it does with the defaults.
  squealSkidRecip = 1.0f / (squealSpeed - skidSpeed);
  wearA = 2.0f * (1.0f - wearUnwornGrip);
  wearB = 1.0f - wearGripLossRate * wearGripLossLevel;
  tempC = (1.0f - temp0degCGrip) / tempOperating;
}

// ---- Aids part ---------------------------------------------------------------------------

void sim_AidsPart::Register(const char* zone) {
  // The arrays follow the wheel order FL, FR, RR, RL, so key w sets wheel w.
  static constexpr const char* kFailTyre[4] = {"fail_tyrefl", "fail_tyrefr", "fail_tyrerr", "fail_tyrerl"};
  static constexpr const char* kFailSusp[4] = {"fail_suspfl_lock", "fail_suspfr_lock", "fail_susprr_lock",
                                               "fail_susprl_lock"};
  static constexpr const char* kTemperature[4] = {"tyrefl_temperature", "tyrefr_temperature",
                                                  "tyrerr_temperature", "tyrerl_temperature"};
  static constexpr const char* kWear[4] = {"tyrefl_wear", "tyrefr_wear", "tyrerr_wear", "tyrerl_wear"};
  // The help and show switches are ints set through Bool; the per-wheel values follow below.
  Bool(zone, "help_automatic", helpAutomatic);
  Bool(zone, "help_ABS", helpABS);
  Bool(zone, "help_antiwheelspin", helpAntiWheelspin);
  Bool(zone, "help_steering", helpSteering);
  Bool(zone, "help_throttle", helpThrottle);
  Bool(zone, "help_brake", helpBrake);
  Bool(zone, "show_collision", showCollision);
  Bool(zone, "show_force", showForce);
  Bool(zone, "show_steering", showSteering);
  Bool(zone, "show_tyres", showTyres);
  Float(zone, "steering_speed_max", steeringSpeedMax);
  Float(zone, "steering_min_rate", steeringMinRate);
  Float(zone, "steering_speed_rate", steeringSpeedRate);
  Float(zone, "fuel", fuel);
  Float(zone, "fail_brakes_front", failBrakesFront);
  Float(zone, "fail_brakes_rear", failBrakesRear);
  for (int w = 0; w < 4; ++w) Float(zone, kFailTyre[w], failTyre[w]);
  for (int w = 0; w < 4; ++w) Float(zone, kFailSusp[w], failSuspLock[w]);
  for (int w = 0; w < 4; ++w) Float(zone, kTemperature[w], tyreTemperature[w]);
  for (int w = 0; w < 4; ++w) Float(zone, kWear[w], tyreWear[w]);
  Int(zone, "tyre_choice", tyreChoice);
  Int(zone, "tyre_compound", tyreCompound);
}

// ---- Car-shape part ----------------------------------------------------------------------

void sim_CarShapePart::MakePoints(Vec4* points, const Vec4& m, const Vec4& M, float noseTop, float wingTop) {
  // Points 0 to 3 lie at the lowest y: m.z is the rear end and M.z the front, since the front
  // mount points have positive z.
  points[0] = {m.x, m.y, m.z, 1.0f};
  points[1] = {m.x, m.y, M.z, 1.0f};
  points[2] = {M.x, m.y, m.z, 1.0f};
  points[3] = {M.x, m.y, M.z, 1.0f};
  // Raised to the nose's own top, not to the overall top M.y.
  points[4] = {m.x, noseTop, M.z, 1.0f};
  points[5] = {M.x, noseTop, M.z, 1.0f};
  // The only point not taken from the bounds except for its height: x 0, z fixed at 0.65, 5 cm
  // below the overall top.
  points[6] = {0.0f, M.y - 0.05f, 0.65f, 1.0f};
  // At the rear end m.z and the rear wing's own top.
  points[7] = {m.x, wingTop, m.z, 1.0f};
  points[8] = {M.x, wingTop, m.z, 1.0f};
}

// Starts from the body's bounds and widens them by the other three shapes, so points 0 to 8
// enclose every shape.
void sim_CarShapePart::MakeBodyPoints(float zFront, float zRear) {
  Vec4 m = minimum[kBody];
  Vec4 M = maximum[kBody];
  // Starts at 1 because shape 0, the body, already seeds m and M.
  for (int s = 1; s < 4; ++s) {
    m.x = std::fmin(m.x, minimum[s].x);
    m.y = std::fmin(m.y, minimum[s].y);
    m.z = std::fmin(m.z, minimum[s].z);
    M.x = std::fmax(M.x, maximum[s].x);
    M.y = std::fmax(M.y, maximum[s].y);
    M.z = std::fmax(M.z, maximum[s].z);
  }
  // Heights come from the nose's and the rear wing's own maxima, not from the combined bounds.
  MakePoints(bodyPoints, m, M, maximum[kNose].y, maximum[kRearWing].y);
  // One centimetre below the lowest point. With the default front mount z of 1.82 this point sits
  // at z 1.49.
  bodyPoints[9] = {0.0f, m.y - 0.01f, zFront - 0.33f, 1.0f};
  bodyPoints[10] = {0.0f, m.y - 0.01f, zRear, 1.0f};
  // Eleven of the twelve slots are used; the last stays zero.
  pointCount = kBodyPoints;
}
