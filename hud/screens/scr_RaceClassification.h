// The end-of-race results page (render layer OverlayFore, 27): "RACE CLASSIFICATION"
// after the race's laps, then one row per car in classification order (position,
// driver, nationality, race time or gap, average speed) in pages of twelve and ten rows
// that fade in one after another. Any button turns a complete page; after the last the
// page fades out and the seen callback is called every drawn frame (the game client
// reports progress 6 with it). In a two-player race it adds the race's fastest lap and
// the human drivers' fastest lap.
//
// The game client makes it when the server asks it to show the classification, from its
// results turned into rows (the HUD sits under the client and the server). It holds an
// input sink while it exists, so the race's controls are dead under it. Fades step once
// per drawn frame (1/30).
#pragma once

#include <string>
#include <vector>

#include "render/scene/scn_Renderable.h"

class TextObject;
class hud_InputSink;

struct scr_ClassificationRow {
  char driver[24];    // the driver's name with initial, in capitals
  char nation[4];     // three-letter nationality
  int state;          // 0 classified, 1 not classified, 2 disqualified
  int laps;           // laps completed
  float raceTime;     // seconds, penalties included
  float rawTime;      // seconds without penalties
  float distance;     // metres driven
  int bestLap;        // the car's best lap, ms (0 none)
  int human;          // the driver's entry has a controlling client
};

class scr_RaceClassification : public scn_Renderable {
 public:
  using SeenCallback = void (*)(void* context);
  static constexpr int kMaxRows = 22;
  static constexpr int kNoLap = 0x0FFFFFFF;

  // The page of a race of raceLaps laps; players is the description's player count (2
  // adds the fastest-lap lines), drivers its number of drivers (the rows' count when
  // below 0), final the results' final flag (null: never final).
  scr_RaceClassification(int raceLaps, const std::vector<scr_ClassificationRow>& rows, SeenCallback seen,
                         void* context, int players = 1, int drivers = -1, const int* final = nullptr);
  ~scr_RaceClassification() override;
  scr_RaceClassification(const scr_RaceClassification&) = delete;
  scr_RaceClassification& operator=(const scr_RaceClassification&) = delete;

  // One drawn frame: the fades, the page and the paging.
  void Draw() override;
  // A frame's fades and paging without the drawing.
  void Advance();

  // The time column of row i: row 0 the race time "%02dh%02d.%02d.%03d"; a classified
  // car behind is laps down ("%d Lap", "%d Laps": its own laps down) or the gap to the
  // leader ("+ %02d.%02d:%03d", "+ %02d:%03d", "+ .%03d"); "DNF" and "DSQ" for the
  // others.
  static std::string TimeColumn(const scr_ClassificationRow& row, int i, int raceLaps, float leaderTime);
  // The speed column: metres per second without penalties x 2.237 mph ("%.3f MPH"), or
  // x 1.6 km/h when metric ("%.3f KMH"); empty for a car not classified, without race
  // time, or faster than 300 mph.
  static std::string SpeedColumn(const scr_ClassificationRow& row, bool metric);
  // "%d:%02d.%03d" of ms (modulo 60 hours), into a buffer the next call overwrites.
  static const char* FormatLapTime(int ms);

  int Rows() const { return static_cast<int>(m_Rows.size()); }
  int Page() const { return m_Page; }
  int Waiting() const { return m_Waiting; }
  float Fade() const { return m_Fade; }
  float RowAlpha(int i) const { return m_RowAlpha[i]; }
  int FastestLap() const { return m_FastestLap; }
  int FastestHumanLap() const { return m_FastestHumanLap; }
  hud_InputSink* InputSink() const { return m_pInputSink; }

 private:
  void Step(float* backdrop);
  void DrawRow(int i, float y);
  void DrawFastestLaps(float y);
  void Paging();
  // Lays text at (x, y) in the text object with the alignment and colour; with a
  // shadow, first in black one unit right and down.
  void Put(TextObject* text, const std::string& s, float x, float y, int alignment, unsigned colour, float alpha,
           bool shadow);

  std::vector<scr_ClassificationRow> m_Rows;
  int m_RaceLaps;
  int m_Players;
  int m_Drivers;
  const int* m_pFinal;
  SeenCallback m_Seen;
  void* m_pContext;
  TextObject* m_pTitleText;
  TextObject* m_pRowText;
  float m_Fade = 0.0f;
  float m_RowAlpha[kMaxRows] = {};
  hud_InputSink* m_pInputSink;
  int m_Page = 0;
  int m_Waiting = 0;
  float m_LeaderTime = 0.0f;
  std::vector<int> m_CachedRows;
  int m_FastestLap = kNoLap;
  int m_FastestHumanLap = kNoLap;
  int m_FastestDriver = -1;       // row index, -1 none
  int m_FastestHumanDriver = -1;  // row index, -1 none
};
