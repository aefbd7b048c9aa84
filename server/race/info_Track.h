// The description of one circuit: "tracks\<name>.txt", a console script that sets the
// record's keys in the zone named after the record, with one side file, the pit-strategy
// table "tracks\<StrategyFile>".
#pragma once

class io_LineReader;

// One entry of a track's pit strategy. The pit planner uses entry 0 only.
struct info_PitStrategy {
  int id;
  int stops;        // planned number of stops
  int lowPercent;   // a draw at or below this (0..100) plans one stop fewer
  int highPercent;  // a draw at or above this plans one stop more
};

class info_Track {
 public:
  static constexpr int kStrategyCount = 11;
  // The largest number of stops a strategy file may plan.
  static constexpr int kMaxStops = 50;

  // Builds the record from a record name or a listed file name ("monza",
  // "tracks\monza.txt"): keys and script, DrawWater made 0 or 1, the strategy table,
  // aiCurves 2.5 on the street circuit.
  explicit info_Track(const char* fileName);
  info_Track(const info_Track&) = delete;
  info_Track& operator=(const info_Track&) = delete;

  // The default strategy table: entry i = {i, 1, 1, 99}.
  static void DefaultStrategy(info_PitStrategy (&table)[kStrategyCount]);
  // Reads a strategy file: eleven entries of two lines, the id ("%d") and "stops low
  // high" (reals, cut to integers). Fills table only from a whole, sound file; a damaged
  // one is refused with a message naming fileName and leaves table as it was.
  static bool ReadStrategy(io_LineReader& reader, const char* fileName,
                           info_PitStrategy (&table)[kStrategyCount]);
  // host: a fresh machine's program looks for "tracks\defaultstrategy.txt" again. On
  // the server's start-up list.
  static void StartUp();

  char name[40];           // the file's base name; also the console zone
  int changed;             // change marker; 0 after the script
  // 1 when the script "tracks\<name>.txt" was there to run; without it every key keeps
  // its default (the landscape's stem "model" among them) and a session there stops,
  // naming the script.
  int described;
  char displayName[24];    // "name" "Name": the circuit's name shown
  char race[48];           // "race" "Race": the race held there
  int laps;                // "laps" 50: race distance in laps
  float lapLengthKm;       // "lapLengthKm" 5.0
  char model[56];          // "model" "model": stem of the landscape files
  int numFiles;            // "numFiles" 100: number of landscape files
  float nearLOD;           // "nearLOD" 350.0: landscape detail switch, near
  float farLOD;            // "farLOD" 350.0: and far
  float nearLOD2;          // "nearLOD2" 200.0: the race cameras' near detail distance
  float farLOD2;           // "farLOD2" 800.0: and far
  float farZ;              // "farZ" 2000.0: far clipping distance
  int InvertedPits;        // "InvertedPits" 0: 1 when the pit lane lies on the other side
  float FuelPerLap;        // "FuelPerLap" 1.0
  int Climate;             // "Climate" 0: climate class for the weather
  float ChanceofWeathChange;  // "ChanceofWeathChange" 1.0
  float AmbientLevel;      // "AmbientLevel" 1.0
  char SkyPal[32];         // "SkyPal" "defaultsky.pal"
  char CloudPal[32];       // "CloudPal" "defaultclouds.pal"
  float WindSpeed;         // "WindSpeed" 0.1
  char DustFile[32];       // "DustFile" "defaultdust.txt"
  int DrawWater;           // "DrawWater" 0: made 0 or 1 after the script
  float WaterLevel;        // "WaterLevel" -10.0
  float aiCurves;          // "aiCurves" 2.5: the computer drivers' margin from the edges, metres
  float FuelPerLapKg;      // "FuelPerLapKg" 2.0
  float FrictionDryNovice;    // "FrictionDryNovice" 1.4: tyre friction by difficulty, dry
  float FrictionDryAmateur;   // 1.8
  float FrictionDrySemiPro;   // 2.3
  float FrictionDryPro;       // 2.5
  float FrictionWetNovice;    // "FrictionWetNovice" 1.4: and wet
  float FrictionWetAmateur;   // 1.8
  float FrictionWetSemiPro;   // 2.3
  float FrictionWetPro;       // 2.5
  float raceGripDry;       // the current race's grip, set by the server from the skill level
  float raceGripWet;
  float pitdistance;       // "pitdistance" 17.0: the pit stop's lateral offset from the pit lane
  int areyoumonaco;        // "areyoumonaco" 0: 1 marks the street circuit (aiCurves 2.5)
  int introNo;             // "introNo" 0: the weekend introduction sequence
  float introOffsetX;      // "introOffsetX" 80.0: introduction overlay (512 x 512 screen)
  float introOffsetY;      // "introOffsetY" 68.0
  int introKeyX;           // "introKeyX" 490
  int introKeyY;           // "introKeyY" 150
  int introKeyLeft;        // "introKeyLeft" 0
  char StrategyFile[32];   // "StrategyFile" "defaultstrategy.txt": under "tracks\"
  float pitcam0dist, pitcam0ang, pitcam0height, pitcam0targetheight;  // -5.5, -1.53, 6.0, -1.0
  float pitcam1dist, pitcam1ang, pitcam1height, pitcam1targetheight;  // -4.0, 0.0, 5.0, 0.0
  float pitcam2dist, pitcam2ang, pitcam2height, pitcam2targetheight;  // -5.5, -1.53, 6.0, -1.0
  int soundid;             // "soundid" 0: copied into the race description
  int grid_odd;            // "grid_odd" 0 (bool): grid parity
  info_PitStrategy strategy[kStrategyCount];

 private:
  void Register();
  void LoadStrategy();
};
