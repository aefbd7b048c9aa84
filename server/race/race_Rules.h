// The race rules: the race director of the server. Once a frame they check one car in
// turn (round robin) and one car's debris, raising flags and penalties: blue flags for a
// car about to be lapped, yellow zones round stopped cars and debris, black flags for a
// jumped start, for driving the wrong way, for cutting corners and for overtaking under
// yellow, disqualification after two black flags. The sector monitor learns the
// reference sector times of the track's table and punishes a sector cut for a time
// advantage. Every flag reaches the clients as msg_RaceFlag; a disqualified player ends
// the session five seconds later.
//
// The server owns one, made with it; the mode runners Start it once per session after
// the cars exist; the frame tick calls Tick; the lap tracker calls SectorEvent from its
// timing-line handler; the pit lane switches a car's wrong-way warning.
//
// Each car's black-flag count, the lap of its last black flag and whether its driver is
// disqualified are kept here, in its race_CarRules, beside its other rule state.
#pragma once

#include <vector>

class gfx_Texture;
class race_LapTracker;
class race_Rules;
class sv_StateBuffer;
class sv_StateHash;
class vantrasv_Server;

struct race_YellowZone {
  char text[256];
  int point;           // racing-line point of the incident
  int ticks;           // remaining; free at 0 or less
  int startTime;       // the clock in whole seconds when it opened
  int driverId;        // the driverid of the driver that caused it; -1 for debris
};

struct race_CarRules {
  struct Recorded {
    int gap;                 // racing-line points: the other's Distance minus this car's
    race_CarRules* other;    // null for an empty slot
  };

  race_Rules* rules;
  race_LapTracker* tracker;
  int sectorLapValid;
  int monitoring;
  int sectorLegal;
  int sector;
  float sectorStart;
  int lapsAtCheck;
  int onTrack;
  int recordedRaceIndex;
  float recordTime;
  float cutCheckTime;
  int checkedRaceIndex;
  float wrongWayQuietUntil;
  int reverseDisabled;
  int wrongWayCount;
  int lastPoint;
  int slow;
  float slowSince;
  float lastSlowTime;
  float offTrackSince;
  float lastOffTrackTime;
  float lastCornerTime;
  int jumpStart;
  float blueSince;
  int blue;
  int blueBlack;
  int yellow;
  float yellowSince;
  Recorded ahead[3];
  // The driver's flag state: black flags counted, the lap of the last one, the last
  // flag kind, disqualified.
  int blackFlags;
  int blackFlagLap;
  int lastKind;
  int disqualified;
};

class race_Rules {
 public:
  // checks bits.
  enum Checks { kCheckBlue = 1, kCheckStart = 2, kCheckPenalties = 4, kCheckSectors = 8, kCheckYellow = 16 };
  static constexpr int kZones = 10;

  // No server, no cars, no checks; the flag texture "skins\textures\hudflag.tga" is
  // taken from the texture cache.
  race_Rules();
  // Releases the texture, deletes every car's rules.
  ~race_Rules();
  race_Rules(const race_Rules&) = delete;
  race_Rules& operator=(const race_Rules&) = delete;

  // Binds the server for the session: the checks from the session kind when the
  // options' rules switch is on (a race 31, practice, qualifying, warm-up and the rest
  // 0, an unknown kind 4); the racing line's point count and start/finish point; a car's
  // rules per lap tracker of the race state; Reset.
  void Start(vantrasv_Server* server);
  void AddCar(race_LapTracker* tracker);
  // Once a frame.
  void Tick();
  // Zones cleared, every car's rules reset, no session end pending, idle for 60 ticks.
  void Reset();
  // Sends msg_RaceFlag and tells the car's driver; a player's second black flag
  // disqualifies and ends the session 5 s later.
  void Flag(race_CarRules* car, int kind, int code, const char* text);
  // A car's wrong-way warning off (1) or on (0); an id no car has stops the program.
  void ReverseDisable(int carId, int disable);
  // A timing line passed: 0 "sf", 1 "i1", 2 "i2"; entering 1 going forward.
  void SectorEvent(race_LapTracker* tracker, int line, int entering);
  race_CarRules* FindCarRules(const race_LapTracker* tracker) const;
  // The driver's black-flag state brought up to date: a black flag not served within 3
  // laps disqualifies, as does a second one.
  void UpdateBlackFlagState(race_LapTracker* tracker);
  // The car's black flags (0 without rules for it), and whether it is disqualified.
  int BlackFlags(const race_LapTracker* tracker) const;
  bool Disqualified(const race_LapTracker* tracker) const;
  // Opens a yellow zone at a racing-line point.
  void AddYellowZone(int driverId, int point, const char* text);
  // The rules' state saved or put back (the instant replay's snapshots): every car's
  // rules, the zones, the debris and the pending end; the idle count stays as it is, so
  // the rules keep their rest after a replay. A car's rules are put back only into the
  // same set of cars (the recording starts afresh whenever the rules are started again).
  void TransferState(sv_StateBuffer& buffer);
  // What the rules keep into the state hash (the cars' rules in their order, a car
  // named by its object id; not the rest count, which a replay leaves behind it), and
  // the track's sector reference table that they learn, which the classification's
  // projections read too.
  void HashState(sv_StateHash& hash) const;

  vantrasv_Server* Server() const { return m_pServer; }
  int Checks() const { return m_Checks; }
  void SetChecks(int checks) { m_Checks = checks; }
  int DisabledTicks() const { return m_DisabledTicks; }
  float EndTime() const { return m_EndTime; }
  int EndDone() const { return m_EndDone; }
  const race_YellowZone& Zone(int i) const { return m_Zones[i]; }
  int CarCount() const { return static_cast<int>(m_Cars.size()); }
  gfx_Texture* FlagTexture() const { return m_pFlagTexture; }

 private:
  void ResetCar(race_CarRules& c);
  void CheckCar(race_CarRules& c);
  void CheckCorner(race_CarRules& c);
  void CheckOffTrack(race_CarRules& c);
  void CheckWrongWay(race_CarRules& c);
  void CheckBlueFlags(race_CarRules& c);
  void CheckYellowFlags(race_CarRules& c);
  void CheckDebris();
  void CheckJumpStart();
  void RecordCarsAhead(race_CarRules& c);
  race_CarRules* FindPassedCar(race_CarRules& c);
  void CancelSectorMonitoring(race_CarRules& c);
  void MarkSectorIllegal(race_CarRules& c);
  bool ZoneNear(int point) const;
  // The racing-line arithmetic round the lap.
  int Wrap(int d) const;
  int Point(const race_CarRules& c) const;
  int Progress(const race_CarRules& c, int from) const;
  bool IsAhead(const race_CarRules& c, int p) const;
  int Distance(const race_CarRules& c) const;
  bool IsPlayer(const race_CarRules& c) const;
  float Clock() const;

  vantrasv_Server* m_pServer = nullptr;
  std::vector<race_CarRules*> m_Cars;
  int m_Cursor = -1;  // the car checked last; -1 before the first
  float m_LastIdleTime = 0.0f;
  float m_EndTime = 0.0f;
  int m_EndDone = 0;  // the pending end was carried out (latched until Reset)
  int m_DisabledTicks = 0;
  int m_Checks = 0;
  race_YellowZone m_Zones[kZones] = {};
  int m_PointCount = 0;
  int m_StartFinishPoint = 0;
  int m_DebrisCar = 0;
  // The racing-line point of each resting piece of debris (by the car's place in the
  // simulator and piece): -1 until looked up.
  int m_DebrisPoints[23][7] = {};
  gfx_Texture* m_pFlagTexture = nullptr;
};
