/*
 * Builds the text of each set-up console script from fixed tables and per-index rules, and
 * AddSetups turns each text into bytes and adds it to the pack under its path. Each builder opens
 * a ConsoleScript with the zone name, writes a comment line and then key-value pairs, and returns
 * the script's text; each *Name function gives the matching path. Indices go straight into
 * kCompounds, kTyreGrip, names::kTeams and names::kCircuits with no range check, so callers must
 * pass 0..2 for a compound and an index inside the name tables for a team or circuit.
 */
#include "tools/descriptions/SetupWriter.h"

#include <vector>

#include "core/files/RaceNames.h"
#include "tools/descriptions/ConsoleScript.h"

namespace descriptions {
namespace {

// Indexed by compound number (0 hard, 1 soft, 2 wet), in step with kTyreGrip; each name is both
// the zone of its script and the stem of its file.
constexpr const char* kCompounds[3] = {"hard_compound", "soft_compound", "wets"};

// One compound's varying figures; a single lateral value serves both axles, since TyreSetup writes
// it to both tyre_fy_friction and tyre_ry_friction.
struct TyreGrip {
  float longitudinalFront, longitudinalRear, lateral;
  float wearGripLossRate;
  float waterClearingRate;
};

// The hard compound keeps the car model's own grip; the soft one grips more and wears
// faster; the wet tyre grips less in the dry and clears water.
constexpr TyreGrip kTyreGrip[3] = {
    {3.2f, 2.0f, 2.5f, -0.02f, 0.0f},
    {3.4f, 2.2f, 2.7f, -0.03f, 0.0f},
    {3.0f, 1.9f, 2.3f, -0.02f, 0.8f},
};

// Copies the characters of the text into bytes one for one; no terminator is added.
std::vector<std::uint8_t> Bytes(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }

}  // namespace

// Identical for every car, so one file serves the whole field. The three chassis inertia keys are
// written as one over a number, so 1.0f / 270.0f goes out as about 0.0037.
std::string SharedSetup() {
  ConsoleScript s("shared");
  s.Comment("The car model's constants, shared by every car");
  s.Int("breakages", -1);
  s.Int("failures", -1);
  s.Float("chassis_Ipitch", 1.0f / 270.0f);
  s.Float("chassis_Iyaw", 1.0f / 300.0f);
  s.Float("chassis_Iroll", 1.0f / 150.0f);
  s.Float("track_gravity", -10.0f);
  s.Float("chassis_mass_vehicle", 600.0f);
  s.Float("chassis_cm_x", 0.0f);
  s.Float("chassis_cm_y", 0.05f);
  s.Float("chassis_cm_z", 0.0f);
  s.Float("steering_ackermann_ratio", 0.7f);
  s.Float("aero_slipstream_angle", 0.25f);
  s.Float("aero_slipstream_length", 0.005f);
  s.Float("steering_gearing", 0.2f);
  s.Float("wheel_inertia", 3.0f);
  s.Float("tyre_front_mass", 25.0f);
  s.Float("tyre_rear_mass", 40.0f);
  s.Float("tyre_front_stiffness", 80000.0f);
  s.Float("tyre_rear_stiffness", 128000.0f);
  s.Float("tyre_front_damping", -3000.0f);
  s.Float("tyre_rear_damping", -3000.0f);
  s.Float("tyre_front_damping_limit", -24000.0f);
  s.Float("tyre_rear_damping_limit", -24000.0f);
  s.Float("grassy_tyre_griploss", 0.1f);
  s.Float("dirty_tyre_griploss", 0.1f);
  s.Float("suspfl_minlen", 0.0f);
  s.Float("susprl_minlen", 0.0f);
  s.Float("suspfl_maxlen", 0.15f);
  s.Float("susprl_maxlen", 0.15f);
  s.Float("wetness_track", 0.0f);
  s.Float("wetness_raceline", 0.0f);
  s.Float("wetness_raceline_width", 3.0f);
  s.Float("wetness_grip", 1.0f);
  return s.Str();
}

// Compound 1 gives "setups\tyres\soft_compound.txt".
std::string TyreSetupName(int compound) { return std::string("setups\\tyres\\") + kCompounds[compound] + ".txt"; }

// Only the five TyreGrip figures change between compounds; every other key below is the same for
// all three. The zone name is the compound name, matching the file name from TyreSetupName.
std::string TyreSetup(int compound) {
  const TyreGrip& grip = kTyreGrip[compound];
  ConsoleScript s(kCompounds[compound]);
  s.Comment(std::string("Tyre compound ") + kCompounds[compound]);
  s.Float("tyre_fx_friction", grip.longitudinalFront);
  s.Float("tyre_rx_friction", grip.longitudinalRear);
  s.Float("tyre_fy_friction", grip.lateral);
  s.Float("tyre_ry_friction", grip.lateral);
  s.Float("tyre_fx_friction_loss", 0.095f);
  s.Float("tyre_rx_friction_loss", 0.095f);
  s.Float("tyre_fy_friction_loss", 0.075f);
  s.Float("tyre_ry_friction_loss", 0.075f);
  s.Float("tyre_fx_stiffness", 8.0f);
  s.Float("tyre_rx_stiffness", 8.0f);
  s.Float("tyre_fy_stiffness", 10.0f);
  s.Float("tyre_ry_stiffness", 10.0f);
  s.Float("tyre_squeal_speed", 2.0f);
  s.Float("tyre_skid_speed", 3.0f);
  s.Float("tyre_base_rolling_resistance", 0.0002f);
  s.Float("tyre_scrub_rolling_resistance", 0.0001f);
  s.Float("tyre_skid_effect", 3.0f);
  s.Float("tyre_squeal_effect", 2.0f);
  s.Float("tyre_temp_heating_rate", 1.0f);
  s.Float("tyre_temp_operating", 80.0f);
  s.Float("tyre_temp_0degC_grip", 0.8f);
  s.Float("tyre_wear_unworn_grip", 0.9f);
  s.Float("tyre_wear_grip_loss_level", 5.0f);
  s.Float("tyre_wear_grip_loss_rate", grip.wearGripLossRate);
  s.Float("tyre_water_clearing_rate", grip.waterClearingRate);
  return s.Str();
}

// The player and AI scripts carry the same values; only the zone name and the comment line differ,
// taken from part.
std::string AidsSetup(const char* part) {
  ConsoleScript s(part);
  s.Comment(std::string("Driving aids and starting state: ") + part);
  s.Bool("help_automatic", true);
  s.Bool("help_ABS", false);
  s.Bool("help_antiwheelspin", false);
  s.Bool("help_steering", false);
  s.Bool("help_throttle", false);
  s.Bool("help_brake", false);
  s.Bool("show_collision", false);
  s.Bool("show_force", false);
  s.Bool("show_steering", false);
  s.Bool("show_tyres", false);
  s.Float("steering_speed_max", -0.0125f);
  s.Float("steering_min_rate", 10.0f);
  s.Float("steering_speed_rate", -0.04f);
  // Enough for a race's full distance without refuelling.
  s.Float("fuel", 150.0f);
  s.Float("fail_brakes_front", 1.0f);
  s.Float("fail_brakes_rear", 1.0f);
  // Each of these four loops writes one key per wheel in the order fl, fr, rr, rl, building names
  // such as "fail_tyrefl", "fail_suspfl_lock", "tyrefl_temperature" and "tyrefl_wear".
  for (const char* wheel : {"fl", "fr", "rr", "rl"}) s.Float(std::string("fail_tyre") + wheel, 1.0f);
  for (const char* wheel : {"fl", "fr", "rr", "rl"}) s.Float(std::string("fail_susp") + wheel + "_lock", 1.0f);
  for (const char* wheel : {"fl", "fr", "rr", "rl"}) s.Float(std::string("tyre") + wheel + "_temperature", 90.0f);
  for (const char* wheel : {"fl", "fr", "rr", "rl"}) s.Float(std::string("tyre") + wheel + "_wear", 1.0f);
  s.Int("tyre_choice", 0);
  s.Int("tyre_compound", 0);
  return s.Str();
}

// The file stem is the team name plus "_setup", the same text TeamSetup uses as its zone name.
std::string TeamSetupName(int team) { return std::string("setups\\teams\\") + names::kTeams[team] + "_setup.txt"; }

std::string TeamSetup(int team) {
  ConsoleScript s(std::string(names::kTeams[team]) + "_setup");
  s.Comment(std::string("Engine, gearbox and reliability of team ") + names::kTeams[team]);
  s.Float("engine_minrpm", 261.7994f);
  s.Float("engine_maxrpm", 1884.9558f);
  // The engines differ a little, the first team's the strongest.
  s.Float("engine_peaktorque", 450.0f + 2.0f * static_cast<float>(names::kTeamCount - 1 - team));
  s.Float("engine_peaktorque_rpm", 1361.357f);
  // Drag rises by 0.002 per team index (team 0 gets 0.6, team 3 gets 0.606), while the peak torque
  // above falls by 2 per index, from 450 + 2 * (kTeamCount - 1) for team 0 down to exactly 450 for
  // the last team.
  s.Float("aero_body_drag", 0.6f + 0.002f * static_cast<float>(team));
  s.Int("forward_gears", 6);
  // Both tables hold seven entries, and the loops below write keys numbered 1 to 7: gear_1 is
  // 17.3, auto_changedown_1 is 4100, and every auto_changeup_N is 16500.
  static constexpr float kGears[7] = {17.3f, 14.4f, 11.3f, 9.7f, 8.3f, 6.9f, 6.3f};
  static constexpr float kChangeDown[7] = {4100.0f, 7000.0f, 9000.0f, 10000.0f, 11000.0f, 11000.0f, 11000.0f};
  for (int g = 0; g < 7; ++g) s.Float("gear_" + std::to_string(g + 1), kGears[g]);
  for (int g = 0; g < 7; ++g) s.Float("auto_changeup_" + std::to_string(g + 1), 16500.0f);
  for (int g = 0; g < 7; ++g) s.Float("auto_changedown_" + std::to_string(g + 1), kChangeDown[g]);
  struct Failure {
    const char* key;
    float mean;
  };
  // Each entry becomes two keys, "<key>_mean" and "<key>_sdev", the spread being 50000 for all of
  // them; the four suspension failures have a mean of 950000 against 350000 for the rest.
  static constexpr Failure kFailures[] = {
      {"FAIL_FRONT_BRAKE_CIRCUIT", 350000.0f}, {"FAIL_REAR_BRAKE_CIRCUIT", 350000.0f},
      {"FAIL_ENGINE_OVERHEATED", 350000.0f},   {"FAIL_ENGINE_POWER_LOSS", 350000.0f},
      {"FAIL_ENGINE_BROKEN", 350000.0f},       {"FAIL_STUCK_IN_GEAR", 350000.0f},
      {"FAIL_TYRE_BLOWOUT_FL", 350000.0f},     {"FAIL_TYRE_BLOWOUT_FR", 350000.0f},
      {"FAIL_TYRE_BLOWOUT_RR", 350000.0f},     {"FAIL_TYRE_BLOWOUT_RL", 350000.0f},
      {"FAIL_SUSP_LOOSE_FL", 950000.0f},       {"FAIL_SUSP_LOOSE_FR", 950000.0f},
      {"FAIL_SUSP_LOOSE_RR", 950000.0f},       {"FAIL_SUSP_LOOSE_RL", 950000.0f},
  };
  for (const Failure& f : kFailures) {
    s.Float(std::string(f.key) + "_mean", f.mean);
    s.Float(std::string(f.key) + "_sdev", 50000.0f);
  }
  return s.Str();
}

// For example "setups\dry_tracks\monza_setup.txt"; the stem matches the zone name TrackSetup
// opens.
std::string TrackSetupName(int circuit) {
  return std::string("setups\\dry_tracks\\") + names::kCircuits[circuit] + "_setup.txt";
}

// The wing values are chosen by exact comparison of the circuit's name with "montecar" and
// "monza"; every other circuit keeps front 20 and rear 35.5. All other keys are the same at every
// circuit.
std::string TrackSetup(int circuit) {
  const std::string name = names::kCircuits[circuit];
  ConsoleScript s(name + "_setup");
  s.Comment("The adjustable set-up at circuit " + name);
  // Wings by circuit: the most downforce on the street circuit, the least at the
  // fastest.
  float front = 20.0f;
  float rear = 35.5f;
  if (name == "montecar") {
    front = 26.0f;
    rear = 42.0f;
  } else if (name == "monza") {
    front = 15.0f;
    rear = 28.0f;
  }
  s.Float("aero_front", front);
  s.Float("aero_body_down", 4.0f);
  s.Float("aero_rear", rear);
  s.Float("aero_front_angle", 0.01f);
  s.Float("aero_rear_angle", 0.01f);
  s.Float("susp_ride_height", 0.07f);
  s.Float("steering_angle", 1.3962634f);
  s.Float("brakes_front", 3025.0f);
  s.Float("brakes_rear", 2475.0f);
  s.Float("track_temperature", 20.0f);
  s.Float("tarmac_tyre_wear", 0.006f);
  s.Float("springfl_const", 50000.0f);
  s.Float("springrl_const", 80000.0f);
  s.Float("springfl_bump_damping", -6000.0f);
  s.Float("springrl_bump_damping", -7800.0f);
  s.Float("springfl_rebound_damping", -9000.0f);
  s.Float("springrl_rebound_damping", -10000.0f);
  s.Float("susp_antiroll_front", 100000.0f);
  s.Float("susp_antiroll_rear", 160000.0f);
  s.Float("wheelfl_camber", -0.02f);
  s.Float("wheelrl_camber", -0.02f);
  struct Surface {
    const char* name;
    float x, y, rolling, bumpyness;
  };
  // Each row yields four keys named after the surface, so the gravel row writes
  // surf_gravel_x_friction 0.4, surf_gravel_y_friction 0.8, surf_gravel_rolling 4 and
  // surf_gravel_bumpyness 0.03.
  static constexpr Surface kSurfaces[] = {
      {"tarmac", 1.0f, 1.0f, 1.0f, 0.002f},
      {"kerb", 1.0f, 1.0f, 1.5f, 0.01f},
      {"grass", 0.6f, 0.6f, 2.0f, 0.02f},
      {"gravel", 0.4f, 0.8f, 4.0f, 0.03f},
  };
  for (const Surface& surface : kSurfaces) {
    const std::string stem = std::string("surf_") + surface.name;
    s.Float(stem + "_x_friction", surface.x);
    s.Float(stem + "_y_friction", surface.y);
    s.Float(stem + "_rolling", surface.rolling);
    s.Float(stem + "_bumpyness", surface.bumpyness);
  }
  return s.Str();
}

// Adds 6 + kTeamCount + kCircuitCount files in this order: shared, the three tyre compounds,
// player, AIdriver, then one per team and one per circuit.
void AddSetups(wad::PackWriter& pack) {
  pack.Add("setups\\shared.txt", Bytes(SharedSetup()));
  for (int compound = 0; compound < 3; ++compound) pack.Add(TyreSetupName(compound), Bytes(TyreSetup(compound)));
  pack.Add("setups\\player.txt", Bytes(AidsSetup("player")));
  pack.Add("setups\\AIdriver.txt", Bytes(AidsSetup("AIdriver")));
  for (int team = 0; team < names::kTeamCount; ++team) pack.Add(TeamSetupName(team), Bytes(TeamSetup(team)));
  for (int circuit = 0; circuit < names::kCircuitCount; ++circuit) {
    pack.Add(TrackSetupName(circuit), Bytes(TrackSetup(circuit)));
  }
}

}  // namespace descriptions
