// The time attack's boards over the race picture, renderables of layer 27 drawn once a
// frame on the logical 512 x 512 screen: the lap board (a boxed message with the time
// difference after each lap and split), the message board (one line of text with its
// shadow, pulse and fade, also the part the others are built of), the results board
// (the five records of an entry with the player's own best lap) and the code
// challenge's introduction board. Every board measures time with the race server's
// clock and freezes (nothing new drawn, no timer running) while that clock is paused.
#pragma once

#include "core/text/str_WString.h"
#include "render/scene/scn_Renderable.h"
#include "server/race/ta_RunRecord.h"

class Font;
class TextObject;

// The race clock and its pause, as the boards read them (the server's).
struct ta_BoardClock {
  static float Now();
  static bool Paused();
  // Tests: a clock of their own in place of the server's (null: the server's).
  using Source = float (*)();
  static void SetSource(Source source);
};

class ta_MessageBoard : public scn_Renderable {
 public:
  static constexpr int kMaxText = 128;
  // Alignment: -1 left, 0 centred, 1 right.
  explicit ta_MessageBoard(TextObject* text);
  void Draw() override;
  void Show(const wchar16* text, float x, float y, int layout, unsigned colour, int autoHide, int pulse,
            float hideAfter, float pulseRate, int alignment, int shadow);
  void Show(const char* text, float x, float y, int layout, unsigned colour, int autoHide, int pulse,
            float hideAfter, float pulseRate, int alignment, int shadow);
  void Hide() { m_Hidden = 1; }
  int IsShown() const { return !m_Hidden; }
  void SetSuspended(int on) { m_Suspended = on; }
  float Alpha() const { return m_Alpha; }

 private:
  wchar16 m_Text[kMaxText + 1] = {};
  TextObject* m_pText;
  float m_X = 0.0f;
  float m_Y = 0.0f;
  int m_Layout = -1;
  int m_Shadow = 0;
  unsigned m_Colour = 0xFFFFFFFF;
  int m_Pulse = 0;
  float m_PulseRate = 1.0f;
  int m_AutoHide = 0;
  float m_HideAfter = 0.0f;
  int m_Alignment = 0;
  float m_Alpha = 1.0f;
  int m_Fading = 0;
  float m_ShowTime = 0.0f;
  int m_Hidden = 1;
  int m_Suspended = 0;
};

class ta_LapBoard : public scn_Renderable {
 public:
  static constexpr int kMaxLine = 128;
  static constexpr float kShowSeconds = 5.0f;
  ta_LapBoard();
  ~ta_LapBoard() override;
  void Draw() override;
  // The text is split at its first "/" into two lines; the board shows for 5 s from
  // the first moment the race clock runs. A negative difference is faster.
  void Show(const wchar16* text, int difference, int showTime);
  void Hide() { m_Hidden = 1; }
  int IsShown() const { return !m_Hidden; }
  // The time line as drawn: "- 00.01:234" for -1,234 ms, "01.01:005" for 61,005 ms,
  // "--.--:---" without a time.
  static void FormatTime(int difference, int showTime, char* out, int size);
  const wchar16* Line(int i) const { return m_Lines[i]; }

 private:
  TextObject* m_pMessage;
  TextObject* m_pTime;
  int m_Hidden = 1;
  wchar16 m_Lines[2][kMaxLine + 1] = {};
  float m_ShowTime = -1.0f;  // -1 until the clock first runs after Show
  int m_Negative = 0;
  int m_Difference = 0;
  int m_ShowTimeFlag = 0;
};

class ta_ResultsBoard : public scn_Renderable {
 public:
  explicit ta_ResultsBoard(const ta_RunRecord* record);
  ~ta_ResultsBoard() override;
  void Draw() override;
  // Opens on the entry's five places with the player's best rank (0-4; 5 or more: no
  // record, the own best lap shown under them) and best lap.
  void ShowRecords(int bestRank, const ta_LapRecord& best);
  // Every place, no own time; the best rank's row pulses.
  void ShowAll(int bestRank);
  // A button: the rows slide out, then the panel closes and the board is done (a press
  // while it opens takes effect once it is shown).
  void Next();
  void SetSuspended(int on);
  int Done() const { return m_Done; }
  int State() const { return m_State; }

 private:
  struct Row {
    float y;
    unsigned colour;
    float slide;  // 0 out of sight .. 1 in place
    float start;
    ta_MessageBoard* boards[4];
  };
  void FillTexts();
  const ta_RunRecord* m_pRecord;
  TextObject* m_pText;
  ta_MessageBoard* m_pTitle;
  ta_MessageBoard* m_pOwnTime;
  ta_MessageBoard* m_pOwnGap;
  Row m_Rows[5];
  int m_State = -2;  // -2 not shown, 1 opening, 2 sliding in, 0 showing, 3/4 sliding out, -1 closing
  float m_PanelWidth = 0.0f;
  float m_StateTime = 0.0f;
  int m_BestRank = 99;
  ta_LapRecord m_Best;
  int m_ShowOwn = 0;
  int m_Done = 0;
  int m_Suspended = 0;
  int m_NextPending = 0;
};

class ta_ChallengeBoard : public scn_Renderable {
 public:
  ta_ChallengeBoard();
  ~ta_ChallengeBoard() override;
  void Draw() override;
  void Show();
  void Close();
  int Closed() const { return m_State == 0 && m_Width <= 0.0f; }

 private:
  TextObject* m_pText;
  ta_MessageBoard* m_pBoards[5];
  int m_State = 0;  // 1 opening/open, -1 closing
  float m_Width = 0.0f;
};
