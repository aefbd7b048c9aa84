// The time attack's memory-card dialogs (menu_TimeAttackRecord: a kind, the card port it
// speaks of and its two or three items, named by their text ids) and its code-challenge
// result (menu_TimeAttackResult: the best lap's time text and the code, shown only when
// the lap was under five minutes and beat the standing best; restart or end).
//
// These are stand-ins until the in-race menus are built: they draw nothing and answer
// at once, the record dialog with its first item and the result with "end", so that a
// run without a player (a headless run) goes through the card states and ends.
#pragma once

#include <initializer_list>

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

class menu_TimeAttackResult {
 public:
  static constexpr int kRestart = 0;
  static constexpr int kEnd = 1;
  menu_TimeAttackResult(int underFiveMinutes, int earned, const char* timeText, const char* codeText);
  // kRestart or kEnd.
  int Run();
  // Whether the code is shown (both flags set).
  int ShowsCode() const { return m_Under && m_Earned; }
  const char* CodeText() const { return m_Code; }

 private:
  int m_Under;
  int m_Earned;
  char m_Time[16] = {};
  char m_Code[9] = {};
};
