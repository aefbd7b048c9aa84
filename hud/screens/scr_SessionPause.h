// The session pause screen of practice, qualifying and warm-up: the timing table and a
// column of five buttons (drive out, garage, double speed, skip to the end, end the
// session). The race server's session screens show and hide it and act on the button
// the player chose.
//
// Here it is the words the race server reads and writes; the drawing, the buttons'
// input and the timing table's contents are not part of the program yet, so the
// choice is set by whoever presses for the player (tests).
#pragma once

struct sv_RaceState;

class scr_SessionPause {
 public:
  enum Choice { kNone = -1, kDriveOut = 0, kGarage = 1, kDoubleSpeed = 2, kSkipToEnd = 3, kEndSession = 4 };

  // The screen of a session's race state; hidden, no choice. It is the live screen
  // until it is deleted.
  explicit scr_SessionPause(sv_RaceState* state);
  ~scr_SessionPause();
  scr_SessionPause(const scr_SessionPause&) = delete;
  scr_SessionPause& operator=(const scr_SessionPause&) = delete;

  // The timing table is rebuilt before it is next drawn.
  void Refresh() { ++m_Refreshes; }
  // Refresh on the live screen, when there is one.
  static void RefreshAll();
  static scr_SessionPause* Live();
  // host: a screen of an earlier machine is not live on this one. On the HUD's start-up.
  static void ForgetMachine();

  void SetVisible(int visible) { m_Visible = visible; }
  // 1: the screen steps aside while the garage is up (hidden; pads, wheels and the
  // input handlers reset); any other value: it comes back (shown).
  void SetGarageOpen(int open);

  int Visible() const { return m_Visible; }
  int GarageOpen() const { return m_GarageOpen; }
  int Refreshes() const { return m_Refreshes; }
  sv_RaceState* RaceState() const { return m_pRaceState; }

  // The words the session screens read and write.
  float shownAt = 0.0f;     // server clock when it was last shown
  int choice = kNone;       // the button the player pressed, -1 none
  int buttonsHidden = 0;
  int fast = 0;             // double speed on
  int driveOutAllowed = 0;
  int skip = 0;             // skipping to the end
  int garageReturn = 0;     // come back when the garage closes

 private:
  sv_RaceState* m_pRaceState;
  int m_Visible = 0;
  int m_GarageOpen = 0;
  int m_Refreshes = 0;
};
