#include "tools/descriptions/DescriptionWriter.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "core/files/RaceNames.h"
#include "tools/circuit/CircuitFigures.h"
#include "tools/descriptions/ConsoleScript.h"
#include "tools/landscape/LandscapeGenerator.h"
#include "tools/model/CarModels.h"

namespace descriptions {
namespace {

struct DriverData {
  const char* forename;
};

// In names::kDrivers order (the nationalities are the names table's).
constexpr DriverData kDriverData[names::kDriverCount] = {
    {"Diego"},  {"Lars"},    {"Paolo"},  {"Henri"},  {"Mikael"}, {"James"},    {"Luca"},   {"Stefan"},
    {"Tomas"},  {"Pavel"},   {"Antti"},  {"Olivier"}, {"Jan"},   {"Erik"},     {"Daniel"}, {"Yves"},
    {"Nathan"}, {"Kristian"}, {"Rafael"}, {"Oliver"}, {"Jonas"},  {"Zoltan"},
};

struct CircuitData {
  const char* displayName;
  const char* race;
  bool street;  // the street circuit in the principality
};

// In names::kCircuits order.
constexpr CircuitData kCircuitData[names::kCircuitCount] = {
    {"San Marino", "San Marino Grand Prix", false},  {"Catalunya", "Spanish Grand Prix", false},
    {"Hockenheim", "German Grand Prix", false},      {"Hungaroring", "Hungarian Grand Prix", false},
    {"Indianapolis", "United States Grand Prix", false}, {"Interlagos", "Brazilian Grand Prix", false},
    {"Magny-Cours", "French Grand Prix", false},     {"Sepang", "Malaysian Grand Prix", false},
    {"Melbourne", "Australian Grand Prix", false},   {"Monte Carlo", "Monaco Grand Prix", true},
    {"Montreal", "Canadian Grand Prix", false},      {"Monza", "Italian Grand Prix", false},
    {"Nurburgring", "European Grand Prix", false},   {"Silverstone", "British Grand Prix", false},
    {"Spa-Francorchamps", "Belgian Grand Prix", false}, {"A1-Ring", "Austrian Grand Prix", false},
    {"Suzuka", "Japanese Grand Prix", false},
};

std::string Capitalised(const char* name) {
  std::string s(name);
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

std::string Upper(const char* name) {
  std::string s(name);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The race distance in laps: the first whole lap past the distance.
int RaceLaps(float distanceKm, float lapLengthKm) {
  return static_cast<int>(std::ceil(static_cast<double>(distanceKm) / static_cast<double>(lapLengthKm)));
}

void PutFloat(std::vector<std::uint8_t>& bytes, float value) {
  std::uint8_t b[4];
  std::memcpy(b, &value, 4);  // little-endian, as the console
  bytes.insert(bytes.end(), b, b + 4);
}

}  // namespace

TrackFigures GeneratedFigures(int index) {
  const circuit::CircuitFigures& generated = circuit::Figures(index);
  TrackFigures figures;
  figures.lapLengthKm = static_cast<float>(generated.lapLengthKm);
  figures.pitdistance = generated.pitDistance;
  return figures;
}

std::string DriverScriptName(int driver) { return std::string("drivers\\") + names::kDrivers[driver].name + ".txt"; }
std::string TeamScriptName(int team) { return std::string("teams\\") + names::kTeams[team] + ".txt"; }
std::string TrackScriptName(int circuit) { return std::string("tracks\\") + names::kCircuits[circuit] + ".txt"; }
std::string ExhaustFileName(int team) { return std::string("teams\\") + names::kTeams[team] + "exhaust.ini"; }
std::string CarDataFileName(int team) { return std::string(names::kCarModels[team]) + ".car"; }
std::string StrategyFileName(int circuit) { return std::string(names::kCircuits[circuit]) + ".stg"; }

std::string DriverScript(int driver) {
  const char* name = names::kDrivers[driver].name;
  const DriverData& data = kDriverData[driver];
  const std::string surname = Capitalised(name);
  // The computer drivers' craft falls gently from the first team to the last, with a
  // spread of temperaments that does not follow it.
  const float craft = static_cast<float>(names::kDriverCount - 1 - driver);  // 21 .. 0
  ConsoleScript script(name);
  script.Comment(std::string("Driver ") + data.forename + " " + surname);
  script.Int("driverid", driver);
  script.Text("forename", data.forename, 15);
  script.Text("surname", surname, 19);
  script.Text("initname", std::string(1, data.forename[0]) + ". " + surname, 23);
  script.Text("uppername", Upper(name), 23);
  script.Text("nat_tla", names::kDrivers[driver].nat_tla, 3);
  script.Text("abbrev", Upper(name).substr(0, 3), 7);
  script.Int("car_num", driver < 12 ? driver + 1 : driver + 2);  // no car 13
  script.Int("soundid", driver);
  script.Float("acceleration", 1.0f);
  script.Float("cornerAccel", 38.0f + craft * 0.2f);
  script.Float("cornerAccelWet", 36.0f + craft * 0.2f);
  script.Float("aggression", 0.45f + 0.03f * static_cast<float>((driver * 7) % 11));
  script.Float("braking", -30.0f - craft * 0.25f);
  script.Float("reactiontostart", static_cast<float>(4 + (driver * 3) % 7));  // hundredths of a second
  script.Float("safedistance", 5.0f);
  script.Float("blockingagg", 0.3f + 0.05f * static_cast<float>(driver % 8));
  script.Int("garageno", names::GarageNumber(driver));
  return script.Str();
}

std::string TeamScript(int team) {
  const char* name = names::kTeams[team];
  ConsoleScript script(name);
  script.Comment("Team " + Capitalised(name));
  script.Text("name", Capitalised(name), 23);
  script.Text("uppername", Upper(name), 23);
  script.Text("driver1", names::kDrivers[2 * team].name, 15);
  script.Text("driver2", names::kDrivers[2 * team + 1].name, 15);
  script.Text("abbrev", Upper(name).substr(0, 3), 7);
  script.Text("model", names::kCarModels[team], 31);
  // The swap pair of the team's car: its parts' livery and the one that replaces it.
  const model::SwapPair swap = model::CarSwapTextures(team);
  script.Text("texture1", swap.texture1, 47);
  script.Text("texture2", swap.texture2, 47);
  script.Int("teamno", names::TeamNumber(team));
  script.Int("wheelstyle", team % 11);
  script.Int("issafteycar", 0);
  script.Float("cockpitshift", 0.0f);
  return script.Str();
}

std::string TrackScript(int circuit, const TrackFigures& figures) {
  const char* name = names::kCircuits[circuit];
  const CircuitData& data = kCircuitData[circuit];
  ConsoleScript script(name);
  script.Comment(std::string("Circuit ") + data.displayName);
  script.Text("name", data.displayName, 23);
  script.Text("race", data.race, 47);
  script.Int("laps", RaceLaps(data.street ? 260.0f : 305.0f, figures.lapLengthKm));
  script.Float("lapLengthKm", figures.lapLengthKm);
  script.Text("model", std::string("tracks\\") + name + "\\" + name, 55);
  script.Float("FuelPerLap", figures.lapLengthKm * 0.5f);
  script.Float("FuelPerLapKg", figures.lapLengthKm * 0.5f);
  script.Int("Climate", 0);
  script.Float("aiCurves", 2.5f);
  script.Float("pitdistance", figures.pitdistance);
  script.Int("areyoumonaco", data.street ? 1 : 0);
  script.Int("introNo", names::kCircuitPresentation[circuit].introNo);
  script.Text("StrategyFile", StrategyFileName(circuit), 31);
  script.Int("soundid", circuit);
  script.Bool("grid_odd", false);
  // The landscape's trees are filled for these bands, and its backdrop lies inside the
  // far distance.
  script.Float("nearLOD", landscape::kNearLOD);
  script.Float("farLOD", landscape::kFarLOD);
  script.Float("farZ", landscape::kFarZ);
  // The split screen draws each half with half the detail distances.
  script.Float("nearLOD2", landscape::kNearLOD * 0.5f);
  script.Float("farLOD2", landscape::kFarLOD * 0.5f);
  // The pit camera's three shots of a car in its box, about the car's own forward and
  // side axes (the side axis points away from the garages): from behind on the fast
  // lane's side as the car stops, from straight ahead, from ahead on the lane's side.
  static constexpr float kPitCams[3][4] = {{6.0f, 1.1f, 2.2f, 0.5f}, {-5.0f, 0.0f, 1.8f, 0.4f}, {6.5f, 2.3f, 3.0f, 0.3f}};
  for (int i = 0; i < 3; ++i) {
    const std::string key = "pitcam" + std::to_string(i);
    script.Float(key + "dist", kPitCams[i][0]);
    script.Float(key + "ang", kPitCams[i][1]);
    script.Float(key + "height", kPitCams[i][2]);
    script.Float(key + "targetheight", kPitCams[i][3]);
  }
  return script.Str();
}

std::string ExhaustFile(int team) {
  // One central exhaust, or a pair, by team.
  if (team % 2 == 0) return "1\n0 0.35 -1.9\n";
  return "2\n-0.12 0.35 -1.9\n0.12 0.35 -1.9\n";
}

std::vector<std::uint8_t> CarDataFile(int team) {
  (void)team;
  // A word the game does not use, then five points of the car in body coordinates: where
  // the front wing, the rear wing and the nose sit on the body (the client places each
  // attached part there; the car models build each part about the same point), then the
  // left and right sidepods.
  const float(&o)[4][3] = model::kCarPartOrigins;
  const float kPoints[5][3] = {
      {o[1][0], o[1][1], o[1][2]}, {o[2][0], o[2][1], o[2][2]}, {o[3][0], o[3][1], o[3][2]},
      {-0.9f, 0.3f, 0.0f},         {0.9f, 0.3f, 0.0f},
  };
  std::vector<std::uint8_t> bytes(4, 0);
  for (const auto& point : kPoints) {
    for (float v : point) PutFloat(bytes, v);
  }
  return bytes;
}

std::string StrategyFile(int circuit) {
  // The street circuit is a one-stop race; elsewhere two stops, one fewer or one more
  // when the draw falls in the lowest or highest 15 percent.
  const int stops = kCircuitData[circuit].street ? 1 : 2;
  std::string text;
  for (int i = 0; i < 11; ++i) {
    text += std::to_string(i) + "\n";
    text += std::to_string(stops) + " 15 85\n";
  }
  return text;
}

std::string FullFieldList() {
  std::string text = std::to_string(names::kDriverCount) + "\n";
  for (const names::Driver& driver : names::kDrivers) text += std::string(driver.name) + "\n";
  return text;
}

std::string ThreeDriverList() {
  std::string text = "3\n";
  for (int i = 0; i < 3; ++i) text += std::string(names::kDrivers[i].name) + "\n";
  return text;
}

namespace {
std::vector<std::uint8_t> Bytes(const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); }
}  // namespace

void AddDescriptions(wad::PackWriter& pack, TrackFigures (*figures)(int circuit)) {
  for (int d = 0; d < names::kDriverCount; ++d) pack.Add(DriverScriptName(d), Bytes(DriverScript(d)));
  for (int t = 0; t < names::kTeamCount; ++t) {
    pack.Add(TeamScriptName(t), Bytes(TeamScript(t)));
    pack.Add(ExhaustFileName(t), Bytes(ExhaustFile(t)));
    pack.Add(CarDataFileName(t), CarDataFile(t));
  }
  for (int c = 0; c < names::kCircuitCount; ++c) {
    pack.Add(TrackScriptName(c), Bytes(TrackScript(c, figures(c))));
    pack.Add(std::string("tracks\\") + StrategyFileName(c), Bytes(StrategyFile(c)));
  }
  pack.Add(kFullFieldList, Bytes(FullFieldList()));
  pack.Add(kThreeDriverList, Bytes(ThreeDriverList()));
}

}  // namespace descriptions
