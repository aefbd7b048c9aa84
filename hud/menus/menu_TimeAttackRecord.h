// The time attack's memory-card dialogs (menu_TimeAttackRecord: a kind, the card port it
// speaks of and its two or three items, named by their text ids) and its code-challenge
// result (menu_TimeAttackResult: the best lap's time text and the code, shown only when
// the lap was under five minutes and beat the standing best; restart or end).
//
// The record dialog is a stand-in until the memory cards are there: it draws nothing and
// answers at once with its first item, so that a run without a player (a headless run)
// goes through the card states and ends.
#pragma once

#include <initializer_list>

#include "core/text/str_WString.h"
#include "hud/gui/menu_ListMenu.h"

class TextObject;

class menu_TimeAttackRecord {
 public:
  static constexpr int kMaxItems = 3;
  menu_TimeAttackRecord(int kind, int port, std::initializer_list<int> items);
  // The chosen item's text id.
  int Run();
  int Kind() const { return m_Kind; }
  int Port() const { return m_Port; }
  int ItemCount() const { return m_Count; }
  int Item(int i) const { return m_Items[i]; }
  // Tests: every dialog run since the last call, by kind, as bits.
  static int TakeKindsShown();

 private:
  int m_Kind;
  int m_Port;
  int m_Items[kMaxItems] = {};
  int m_Count = 0;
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
