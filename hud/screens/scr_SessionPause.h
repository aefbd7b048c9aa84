// The session pause screen of practice, qualifying and warm-up (render layer
// OverlayFore, 27): a black page with the session's timing table (position, car number,
// driver, team, three sector times, best lap or gap, laps), the session's remaining
// time, a pit-exit light and a column of five buttons (drive out, garage, double speed,
// skip to the end, end the session). The race server's session screens show and hide it
// and act on the button the player chose; the screen only draws and collects input,
// through an event handler table of its own that it installs every drawn frame while it
// is shown.
//
// The HUD sits under the server, so the table's data come through a scr_TimingSource
// the server fills in (owned by the screen). The table is a snapshot: the screen never
// writes into the server's timing.
#pragma once

#include <vector>

#include "render/scene/scn_Renderable.h"

class TextObject;
class evt_Event;
class gfx_Texture;
struct sv_RaceState;

// One row of the timing table.
struct scr_TimingRow {
  int timed;        // 1: in the best-lap order (the rows with a time come first)
  int human;        // the car is driven by a human player
  int carNumber;    // the driver's "car_num"
  char driver[8];   // the driver's "abbrev"
  char team[8];     // the team's "abbrev"
  int bestLap;      // ms; 60 or less counts as no time
  int laps;         // laps driven in this session
  int sectors[3];   // ms; -999 none
  int sectorState;  // 0 after the line, 1 after the first split, 2 after the second
};

// What the screen reads of the session.
class scr_TimingSource {
 public:
  virtual ~scr_TimingSource() = default;
  // The rows: first the cars with a best lap in best-lap order, then the others in grid
  // order.
  virtual void TimingRows(std::vector<scr_TimingRow>& rows) = 0;
  // The session's remaining time, seconds.
  virtual float TimeLeft() const = 0;
  // The session's best time of sector k (ms, -999 none).
  virtual float BestSector(int k) const = 0;
  // The server clock, seconds.
  virtual float Clock() const = 0;
};

class scr_SessionPause : public scn_Renderable {
 public:
  enum Choice { kNone = -1, kDriveOut = 0, kGarage = 1, kDoubleSpeed = 2, kSkipToEnd = 3, kEndSession = 4 };
  static constexpr int kButtons = 5;
  static constexpr float kInputDelay = 2.0f;

  // The screen of a session's race state with its timing source (owned; null: an empty
  // table and a clock that stands); buttons loaded and Reset, then hidden until the
  // server's mode switch shows it. It is the live screen until it is deleted.
  explicit scr_SessionPause(sv_RaceState* state, scr_TimingSource* source = nullptr);
  ~scr_SessionPause() override;
  scr_SessionPause(const scr_SessionPause&) = delete;
  scr_SessionPause& operator=(const scr_SessionPause&) = delete;

  // Active, visible, cursor 0, no choice, buttons shown, garage closed, normal speed,
  // exit allowed, sector times in every row; the sound module hears the timing screen
  // is up; a refresh.
  void Reset();
  // The timing table is rebuilt before it is next drawn.
  void Refresh() {
    m_RefreshPending = 1;
    ++m_Refreshes;
  }
  // Refresh on the live screen, when there is one.
  static void RefreshAll();
  static scr_SessionPause* Live();
  // host: a screen of an earlier machine is not live on this one. On the HUD's start-up.
  static void ForgetMachine();

  // 1 shows the screen (the HUD hidden, the sound module told); 0 hides it (the sound
  // module told, the race's own input handlers back).
  void SetVisible(int visible);
  // 1: the screen steps aside while the garage is up (hidden; pads, wheels and the
  // input handlers reset); any other value: it comes back (shown).
  void SetGarageOpen(int open);
  void SetButtonsHidden(int hidden) { buttonsHidden = hidden; }
  int GetChoice() const { return choice; }
  void ClearChoice() { choice = kNone; }

  void Draw() override;

  // The input handlers of the screen's table (they act on the live screen).
  static void OnPad(evt_Event* event);
  static void OnWheel(evt_Event* event);
  // Whether a held control acts: at a counter of 0, then at 16 and every fourth after.
  static bool RepeatReady(int counter) { return counter == 0 || (counter >= 16 && counter % 4 == 0); }

  // The forms of the table's time column ("%02d:%02d.%03d" for the leader, "+ %02d:%02d.%03d",
  // "+ %02d.%03d", "+ .%03d" behind) and sector column ("%02d.%03d"; past a minute
  // "%d:%02d.%d").
  static void FormatLeader(char* out, int size, int best);
  static void FormatGap(char* out, int size, int gap);
  static void FormatSector(char* out, int size, int ms);

  int Visible() const { return m_Visible; }
  int GarageOpen() const { return m_GarageOpen; }
  int Active() const { return m_Active; }
  int Refreshes() const { return m_Refreshes; }
  int RefreshPending() const { return m_RefreshPending; }
  int Cursor() const { return m_Cursor; }
  int LeaderOnlySectors() const { return m_LeaderOnlySectors; }
  int HighlightY() const { return m_HighlightY; }
  sv_RaceState* RaceState() const { return m_pRaceState; }
  // The table as last built: each laid-out text with its position and colour.
  struct Cell {
    char text[24];
    float x, y;
    unsigned colour;
  };
  const std::vector<Cell>& TableCells() const { return m_Cells; }
  const char* ClockText() const { return m_ClockText; }

  // The words the session screens read and write.
  float shownAt = 0.0f;     // input is taken from 2 s after this server time
  int choice = kNone;       // the button the player confirmed, -1 none
  int buttonsHidden = 0;    // 1: only the end-session button (the session's time is up)
  int fast = 0;             // double speed on
  int driveOutAllowed = 1;  // the pit-exit light is green
  int skip = 0;             // skipping to the end: a black page with a message
  int garageReturn = 0;     // come back when the garage closes

 private:
  void LoadButtons(int count);
  void BuildTable();
  void AddRow(const scr_TimingRow& row, int position, float y, bool timed, bool highlight);
  void DrawSectorTimes(const scr_TimingRow& row, float y);
  void DrawButtons();
  void InstallInput();
  void Put(const char* text, float x, float y, int alignment, unsigned colour);
  void Sprite(gfx_Texture* texture, int x, int y, int w, int h, unsigned colour);
  void Confirmed(int cursor);
  void Pad(unsigned held);
  void Wheel(unsigned buttons, int hat);

  sv_RaceState* m_pRaceState;
  scr_TimingSource* m_pSource;
  int m_Active = 0;
  int m_LeaderOnlySectors = 0;
  int m_Repeat[4] = {};
  int m_ButtonCount = kButtons;
  int m_Cursor = 0;
  int m_HighlightX = 26;
  int m_HighlightY = -1;  // no stripe before a human row has been found
  int m_Visible = 0;
  int m_GarageOpen = 0;
  int m_RefreshPending = 1;
  int m_Refreshes = 0;
  float m_LeaderTime = 0.0f;
  TextObject* m_pTableText;
  TextObject* m_pClockText;
  TextObject* m_pCaptionText;
  gfx_Texture* m_pBitmaps[7] = {};
  std::vector<Cell> m_Cells;
  char m_ClockText[16] = {};
};
