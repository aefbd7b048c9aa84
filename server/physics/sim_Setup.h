// The simulator set-up ("Simulator Setup"): the one object that holds every tunable number
// of the car model, read from the set-up files under "setups\", one set-up entry per car
// naming the parts that car uses, and the pool of the 23 simulated cars with their lap
// trackers, computer-driver records and pieces.
//
// Made on first use (Get) and kept until program exit: cars are reused from session to
// session, and the player's set-up that the garage edits (the selected track's part)
// lives on from one session of a race weekend to the next. The race server therefore
// never frees it; a server that goes takes the cars' and pieces' broadphase end points
// with it, and the next session resets and places the cars again.
//
// Files, each a console script run with the part's keys registered in its zone
// (sim_SetupParts.h): "setups\shared.txt" (zone "shared"), "setups\tyres\hard_compound.txt",
// "soft_compound.txt", "wets.txt" (zones of those names), "setups\player.txt" and
// "setups\AIdriver.txt", "setups\teams\<team>_setup.txt" and
// "setups\dry_tracks\<track>_setup.txt" (zones "<name>_setup"). A missing file leaves the
// defaults; only a missing shared file is reported.
#pragma once

#include "server/physics/sim_SetupParts.h"

class ai_Tracking;
class info_Driver;
class info_Team;
class info_Track;
class race_LapTracker;
class sv_Piece;
class vantrasv_CarDynamics;

// One car's set-up: the parts the car reads, the driver and team it belongs to, and its
// car, lap tracker and computer-driver record.
struct sim_SetupEntry {
  static constexpr int kPitPlanWords = 52;  // a count, then at most 51 lap numbers

  sim_SharedPart* shared = nullptr;
  sim_CarShapePart* carShape = nullptr;
  // The track part in use: the car's integration sets it at the start of every sub-step,
  // a computer car (controller -1) to the entry's own copy, every other car to the player
  // track part.
  sim_TrackPart* trackInUse = nullptr;
  sim_TrackPart* ownTrack = nullptr;     // &ownCopy
  sim_TrackPart* playerTrack = nullptr;  // the selected track's own part (garage-edited)
  sim_TrackPart ownCopy;                 // filled by SelectTrack; the grid set-up edits it
  // The tyre part in use: a computer car's is set by the grid set-up; every other car
  // takes the player tyre part (sim_Setup::PlayerTyrePart) at every sub-step.
  sim_TyrePart* tyre = nullptr;
  sim_TeamPart* team = nullptr;
  sim_AidsPart* aids = nullptr;  // "AIdriver" at load; "player" once a session places the car
  int* pitPlan = nullptr;        // &pitPlanWords: a count, then the laps of the planned stops
  int* options = nullptr;        // the set-up's three option words
  int carIndex = -1;
  info_Driver* driver = nullptr;  // null when the team names a driver no description has
  int teamIndex = -1;
  info_Team* teamRecord = nullptr;
  vantrasv_CarDynamics* car = nullptr;
  race_LapTracker* tracker = nullptr;
  ai_Tracking* tracking = nullptr;
  int pitPlanWords[kPitPlanWords] = {};
};

class sim_Setup {
 public:
  static constexpr int kEntries = 32;
  static constexpr int kNoEntry = 32;  // FindEntry's "none"
  static constexpr int kCars = 23;
  static constexpr int kPiecesPerCar = 7;
  static constexpr int kPieces = kCars * kPiecesPerCar;
  static constexpr int kTeamParts = 16;
  static constexpr int kTrackParts = 32;
  enum Compound { kHard = 0, kSoft = 1, kWet = 2 };
  enum Option { kOptionTyreWear = 1, kOptionTyreTemperature = 2, kOptionFuel = 3 };
  // The pieces of the pool have fixed object ids, the object table's last 161 slots: piece
  // j of the pool (car j / 7, piece j % 7) is object kFirstPieceId + j. The clients find a
  // car's pieces through its set-up entry's car.
  static constexpr int kFirstPieceId = 512 - kPieces;
  // The model every car's shape part is read from ("_body", "_ffin", "_bfin", "_nose").
  static constexpr const char* kCarShapeModel = "cars\\default\\default";

  // The set-up, made and loaded on first use.
  static sim_Setup& Get();
  // True once Get has made it (and Destroy has not yet run).
  static bool Exists();
  // Deletes the set-up, its car pool and the cars' state blocks (program exit).
  static void Destroy();
  // host: forgets the previous machine's set-up, the player tyre part and the selected
  // track. On the server's start-up list.
  static void ForgetMachine();

  // The tyre part every car that is not computer-driven uses (one shared word): the
  // grid set-up sets it to the hard compound as read, the client car's tyre choice to
  // the hard, soft or wet compound as read.
  static sim_TyrePart*& PlayerTyrePart();

  // The index 0-31 of the entry whose driver record is driver; kNoEntry when none is
  // (and for a null driver).
  int FindEntry(const info_Driver* driver) const;
  // Entry i of the used entries, or null outside them (kNoEntry included).
  sim_SetupEntry* Entry(int i);
  int EntryCount() const { return m_EntryCount; }

  // Makes track's part the one in force: for every entry the track part in use and the
  // player track part become it, and the entry's own copy is refreshed from it. The
  // track's set-up file is read the first time its part is selected. A track outside the
  // track list changes nothing.
  void SelectTrack(const info_Track* track);
  // The part of track, or null when the track has none.
  sim_TrackPart* TrackPartOf(const info_Track* track);
  // The index of the track named "test" in the track list, or -1.
  int TestTrackIndex() const { return m_TestTrack; }

  // The aids the options record gives a player: ABS and anti-wheelspin from the first
  // player's words at bytes 24 and 32 unless level is 2 or 3 (then both off), automatic
  // gears from the word at byte 44.
  void SetAids(sim_AidsPart& aids, int level);

  void SetOption1(int value) { m_Options[0] = value; }  // tyre wear
  void SetOption2(int value) { m_Options[1] = value; }  // tyre temperatures
  void SetOption3(int value) { m_Options[2] = value; }  // fuel use
  // Option word 1-3.
  int Option(int n) const { return m_Options[n - 1]; }

  sim_SharedPart& Shared() { return m_Shared; }
  sim_CarShapePart& CarShape() { return m_CarShape; }
  sim_TeamPart& Team(int i) { return m_Teams[i]; }
  sim_TrackPart& Track(int i) { return m_Tracks[i]; }
  // The compound as read, and its high-grip copy (lateral friction 7.0, water clearing 1.0).
  sim_TyrePart& Tyre(int compound) { return m_Tyres[compound]; }
  sim_TyrePart& HighGripTyre(int compound) { return m_Tyres[3 + compound]; }
  sim_AidsPart& PlayerAids() { return m_PlayerAids; }
  sim_AidsPart& ComputerAids() { return m_ComputerAids; }

  // The car pool: car i owns pieces 7i to 7i + 6 (the four wheels, the front wing, the
  // rear wing, the nose). Null outside the pool.
  vantrasv_CarDynamics* Car(int i);
  race_LapTracker* Tracker(int i);
  ai_Tracking* Tracking(int i);
  sv_Piece* Piece(int i);

 private:
  sim_Setup();
  ~sim_Setup();
  sim_Setup(const sim_Setup&) = delete;
  sim_Setup& operator=(const sim_Setup&) = delete;

  void Load();
  void ReadTrackPart(int index);
  void FillEntries();
  void LoadCarShapes();
  void MakePool();

  struct Pool;

  int m_Options[3] = {1, 1, 1};
  int m_EntryCount = 0;
  int m_TestTrack = -1;
  int m_TrackCount = 0;
  sim_SetupEntry m_Entries[kEntries];
  sim_SharedPart m_Shared;
  sim_CarShapePart m_CarShape;
  sim_TeamPart m_Teams[kTeamParts];
  sim_TrackPart m_Tracks[kTrackParts];
  const info_Track* m_TrackRecords[kTrackParts] = {};
  bool m_TrackRead[kTrackParts] = {};
  char m_TrackZones[kTrackParts][48] = {};
  char m_TeamZones[kTeamParts][88] = {};
  sim_TyrePart m_Tyres[6];
  sim_AidsPart m_PlayerAids;
  sim_AidsPart m_ComputerAids;
  Pool* m_pPool = nullptr;
};

// The index of the track chosen for the next session (one shared word, 0 at first; the
// game flow and the garage write and read it).
int& race_SelectedTrack();

// values[0] = n stops; values[i] = a * i / (n + 1) for i = 1 ... n (integer division):
// n stops spread evenly over a race of a laps.
void SpreadEvenly(int* values, int a);
