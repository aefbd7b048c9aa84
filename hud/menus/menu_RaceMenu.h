// The menus the race's pause loop shows: the pause menu itself (menu_RaceMenu, whose rows
// follow the race's game type and session kind, the region, the skill level, the
// replay and the hidden-menu flag), the yes/no question (menu_Confirm) and the one-line
// prompt before play resumes (menu_Notice). Each is a list menu whose Run returns the
// action code of the chosen row instead of its index.
//
// Pause-menu action codes: 0 resume (91), 1 restart (92), 2 instant replay (95, or 96
// while one plays), 4 end the two-player time-attack run (99), 5 options (100), 6 sound
// options (151), 7 quit (101), 10 end the session (104), 11 TV director (108), 13 the
// hidden menu (107).
#pragma once

#include "hud/gui/menu_ListMenu.h"

// What the pause menu's rows depend on of the race: the race description's game type,
// session kind and player count, and the replay recorder's state.
struct menu_RaceState {
  int gameType = 0;       // 0 single race ... 5 quick race
  int sessionKind = 0;    // 1-6 weekend sessions, 7 race, 8 test, 9/10 time attack
  int playerCount = 1;
  int replayPlaying = 0;  // an instant replay plays
  int recordedTicks = 0;  // the recorder's finished buffers' lengths, or the one recording
};

// Set by the garage's pad sequence; while non-zero every pause menu ends with the
// hidden-menu row. Never cleared.
extern int g_HiddenMenuEnabled;

class menu_RaceMenu : public menu_ListMenu {
 public:
  static constexpr int kMaxRows = 16;
  menu_RaceMenu(const menu_RaceState& race, int optionsAllowed, int replayAllowed);
  // The action code of the chosen row.
  int Run() override;
  // Fills the two row arrays (item texts and action codes) and returns the row count.
  static int BuildRows(const menu_RaceState& race, int optionsAllowed, int replayAllowed, int* texts, int* codes);
};

class menu_Confirm : public menu_ListMenu {
 public:
  // Title 62; "no" (64, code 0) and "yes" (63, code 1); Start answers 0.
  menu_Confirm();
  int Run() override;
};

class menu_Notice : public menu_ListMenu {
 public:
  // Title 65; one item 66; returns 0 once it is chosen.
  menu_Notice();
  int Run() override;
};
