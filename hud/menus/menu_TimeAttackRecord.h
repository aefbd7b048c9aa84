// The time attack's memory-card prompts (menu_TimeAttackRecord: seven screen kinds, 0 to
// 6, each a few text lines above two or three choices that answer codes) and its code-
// challenge result (menu_TimeAttackResult: the best lap's time text and the code, shown
// only when the lap was under five minutes and beat the standing best; restart or end).
// Both are list menus that draw their lines in the overlay pass and keep the game ticking
// under them: the tick hook runs one undrawn game tick, the camera's post-render and the
// sound sources each frame.
#pragma once

#include "core/text/str_WString.h"
#include "hud/gui/menu_ListMenu.h"

class TextObject;

// The answers of a record prompt. The port items' texts (781 port 0, 782 port 1) swap
// places with the port while their codes stay: kThisPort names the prompt's own port,
// kOtherPort the other one.
class menu_TimeAttackRecord : public menu_ListMenu {
 public:
  static constexpr int kYes = 0;
  static constexpr int kBack = 1;
  static constexpr int kThisPort = 2;
  static constexpr int kLeave = 3;
  static constexpr int kOtherPort = 4;
  static constexpr int kMaxItems = 16;
  using TickHook = void (*)(void* context);

  // kind 0-6 (any other: no items and no lines); detail is read by kind 3, variant by
  // kind 5. Start chooses the first item, except in region 2.
  menu_TimeAttackRecord(TickHook tick, void* context, int kind, int port, int detail, int variant);
  ~menu_TimeAttackRecord() override;
  // The chosen item's code, or -1 when the menu ended unanswered (the session's end,
  // its frame bound).
  int Run() override;
  void Update() override;
  void DrawOverlay() override;
  void DrawLine(int textId, float y);

  int Kind() const { return m_Kind; }
  int Port() const { return m_Port; }
  int ItemCount() const { return Count(); }
  // Item i's text id and code.
  int Item(int i) const { return i >= 0 && i < Count() ? ItemTexts()[i] : -1; }
  static int Code(int i) { return i >= 0 && i < kMaxItems ? s_Codes[i] : -1; }
  // Tests: every prompt run since the last call, by kind, as bits.
  static int TakeKindsShown();

 private:
  // Fills the module's item and code arrays for the kind and port; -> the item count.
  static int BuildItems(int kind, int port);
  static int s_Items[kMaxItems];
  static int s_Codes[kMaxItems];

  TickHook m_Tick;
  void* m_pContext;
  int m_Kind;
  int m_Port;
  int m_Detail;
  int m_Variant;
  TextObject* m_pText;
};

// The code challenge's result: the run's time and, when the run earned it and beat the
// best, the result code in the code font; "go on" (77, code 0: the run starts again) or
// "stop" (78, code 1). While it waits the game ticks under it (the tick hook runs one
// undrawn game tick, the camera's post-render and the sound sources each frame).
class menu_TimeAttackResult : public menu_ListMenu {
 public:
  static constexpr int kRestart = 0;
  static constexpr int kEnd = 1;
  static constexpr int kTextRoom = 256;
  using TickHook = void (*)(void* context);

  // The strings are copied (at most 255 characters each).
  menu_TimeAttackResult(TickHook tick, void* context, int codeEarned, int newBest, const char* timeText,
                        const char* codeText);
  ~menu_TimeAttackResult() override;
  // kRestart or kEnd (kEnd as well when the session ends while it waits).
  int Run() override;
  void Update() override;
  void DrawOverlay() override;
  // Whether the code is shown (earned and a new best).
  int ShowsCode() const { return m_CodeEarned && m_NewBest; }
  const wchar16* CodeText() const { return m_Code; }
  const wchar16* TimeText() const { return m_Time; }

  // One line, centred at x 256: the text object's spacing is a seventh of text object
  // A's line height unless spacing is given (>= 0).
  void DrawLine(TextObject* text, const wchar16* line, float y, unsigned colour, float spacing = -1.0f);

 private:
  TickHook m_Tick;
  void* m_pContext;
  TextObject* m_pTextA;
  TextObject* m_pTextB;
  wchar16 m_Time[kTextRoom] = {};
  wchar16 m_Code[kTextRoom] = {};
  int m_CodeEarned;
  int m_NewBest;
};
