// The one-player HUD (render layer OverlayBack, 25): the lap timer, the best lap, the
// lap delta, the sector split, the lap and position boxes, the panels that slide in
// with the gaps to the cars ahead and behind, the speed and rev counter (origin 359,
// 354), the gear and fuel gauge (origin 25, 370), the car diagram in the pit-signal tint
// with its damage lights, the option reminder, the track map and the banner at the end
// of a session other than a race. It is the display mode's HUD through its gauge panel
// and draws nothing while the panel's visible word is 0 or the car carries race flag
// kind 6.
//
// The HUD sits below the game client, so the client hands it the car's and the
// session's readings each frame (Readout) and the HUD changes the car's records only
// through hud_PlayerHudRecords: it clears the gap records when their panels end, the
// best lap's stamp after its 3 s of blinking, and the sector split's show flag after
// its 7 s.
#pragma once

#include "hud/hud_GaugePanel.h"
#include "hud/hud_GearFuelGauge.h"
#include "hud/hud_RevCounter.h"
#include "hud/hud_Sprites.h"
#include "hud/hud_TrackMap.h"
#include "platform/ee/eetypes.h"
#include "render/scene/scn_Renderable.h"

// The car's records the HUD writes.
class hud_PlayerHudRecords {
 public:
  virtual ~hud_PlayerHudRecords() = default;
  virtual void ClearBestLapStamp() = 0;
  virtual void ClearAheadRecord() = 0;  // time, gap, names
  virtual void ClearBehindRecord() = 0;
  virtual void SetAheadGap(int gap) = 0;
  virtual void SetAheadTime(int time) = 0;
  virtual void SetBehindGap(int gap) = 0;
  virtual void EndSectorShow() = 0;
};

class hud_PlayerHud : public scn_Renderable, public hud_GaugePanel {
 public:
  // A gap record: the other car's driver surname and team name (null: no record), the
  // gap in ms, the lap difference, the race time (ms) the record was set and, for the
  // car behind, its lap number.
  struct GapRecord {
    const char* driver = nullptr;
    const char* team = nullptr;
    int gap = 0;
    int lapsApart = 0;
    int time = 0;
    int lapNumber = 0;
  };

  // What the HUD shows of the car and the session.
  struct Readout {
    // Clocks: the server's race clock in whole milliseconds ("now"), the client's clock
    // (seconds) and whether it is paused.
    int raceMs = 0;
    float clientTime = 0.0f;
    int clientPaused = 0;
    // Gauges.
    float speed = 0.0f;        // m/s
    float rpm = 0.0f;          // engine speed
    float maximumRpm = 0.0f;   // the car's maximum engine speed (rad/s x 9.549296) - 200
    int gear = 0;              // -1 reverse, 0 neutral
    float fuel = 0.0f;         // the car's fuel units
    float fuelPerLap = 1.0f;   // the track's fuel use per lap
    int soundId = 0;           // the car's sound source
    int timeAttack = 0;        // a time-attack session (its record exists)
    // The car.
    int hidden = 0;            // race flag kind 6
    int racePosition = 0;      // 0 the leader
    int lapNumber = 0;
    int lapStart = 0;          // race ms of the lap's start, 0 none
    int bestLap = 0;           // ms, 0 none
    int bestLapSetAt = 0;      // race ms it was set, 0 once its blinking is over
    int lapDelta = 0;          // last lap minus best lap
    GapRecord ahead;
    GapRecord behind;
    int sectorShow = 0;        // set by a new sector time
    int sectorArrival = 0;     // race ms it arrived
    int sectorTime = 0;        // the car's time for that sector
    int sectorBest = 0;        // the best time for that sector
    int optionFlag = 1;        // the physics object's option flag (0: the reminder shows)
    int targetLap = 0;
    u32 pitSignal = hud_kNeutral;  // the car's pit-signal colour (R, G, B, A bytes)
    int partState = 0x3F;      // bits 0x01-0x20 set while intact
    int partState2 = 0;
    int failure[8] = {};       // failures 1-8
    int diagramInTest = 0;     // bit 0x200 of the car's server record: the diagram in a test
    const char* teamName = "";
    // The session.
    int sessionKind = 7;       // 1-4 practice, 5 qualifying, 6 warm-up, 7 race, 8 test, 9-10 time attack
    int laps = 0;
    int drivers = 0;
    int carsRunning = 0;
    float remainingTime = 1000.0f;  // seconds of the session left
    int attemptLaps = 0;       // time attack: the attempt's lap count
    int attemptMode = 0;       // time attack: the record's mode word (1 hides the total)
    const char* entryName = "";  // time attack: the record's current entry name
    int ghostBestLap = 0;      // time attack: the ghost store's best lap (99999999 none)
    int cornerSign = 1;        // the player view's corner-sign setting (the map shows)
    hud_MapFrame map;
  };

  // introNo: the track's map row (-1: no map); othersShown: the map's other cars.
  explicit hud_PlayerHud(int introNo = -1, int othersShown = 0);
  ~hud_PlayerHud() override;
  void Draw() override;
  // A text on a stretched strip, centred on x 256 (the end-of-session banner).
  void DrawBanner(int textId);

  // The lap box's numbers: the lap shown and the total.
  static void LapBox(const Readout& r, int& lap, int& total);
  // The sector split's difference text ("+ 01.500", "- 0.250", " ") and the best
  // time's ("%02d:%02d.%03d" / "%02d.%03d" / "0.%03d").
  static void SectorText(char* out, int size, int d);
  static void SectorBestText(char* out, int size, int best);
  // The car-behind panel's duration for gap g (ms).
  static int BehindDuration(int g) { return g == 0 ? 62000 : (g <= 10000 ? 12000 : g + 2000); }

  void SetRecords(hud_PlayerHudRecords* records) { m_pRecords = records; }
  hud_TrackMap* TrackMap() const { return m_pTrackMap; }
  u32 Tint() const { return m_Tint; }

  // What the last frame drew, for tests: the panels' x (-1 none) and gap texts, the
  // sector split's texts and whether its difference showed, the banner, the darkening
  // alpha (-1 none), the damage-light colours (G1-G4, H1-H9, I1-I2).
  struct Shown {
    int drew = 0;
    int aheadX = -1;
    int behindX = -1;
    char aheadGap[32] = {};
    char behindGap[32] = {};
    float aheadAlpha = 0.0f;
    float behindAlpha = 0.0f;
    int sectorShown = 0;
    int sectorDiffShown = 0;
    char sectorDiff[32] = {};
    char sectorBest[32] = {};
    char lapTimer[32] = {};
    char bestLap[32] = {};
    int bestLapShown = 0;
    char delta[32] = {};
    int lap = 0, total = 0, totalShown = 0, position = 0;
    int banner = 0;
    int darkAlpha = -1;
    int diagram = 0;
    int reminder = 0;
    u32 lights[15] = {};
  };
  const Shown& LastShown() const { return m_Shown; }

  Readout m_Readout;
  hud_RevCounter m_RevCounter;
  hud_GearFuelGauge m_GearFuel;

 private:
  void DrawSecondLine(int now);
  void DrawDelta(int now);
  void DrawBoxes();
  void DrawRecordBox();
  void DrawDiagram();
  void DrawBehindPanel(int now);
  void DrawAheadPanel(int now);
  void DrawSectorSplit(int now);
  void DrawPanelSprites(int x, int y0, int y1, int v0, int v1);
  void DrawGap(int x, int y, float alpha, const char* text);

  TextObject* m_pBanner;
  hud_TrackMap* m_pTrackMap = nullptr;
  void* m_pListA = nullptr;
  void* m_pListB = nullptr;
  void* m_pListC = nullptr;
  void* m_pListD = nullptr;
  void* m_pListE = nullptr;
  u32 m_Tint = hud_kNeutral;
  int m_SectorBlink = 0;
  hud_PlayerHudRecords* m_pRecords = nullptr;
  Shown m_Shown;
};
