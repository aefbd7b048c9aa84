// The state of one time-attack run: made on the time-attack runner's stack and attached
// to the race server's state (sv_RaceState::timeAttack) while the run lasts. The
// server's lap handler writes the time of a completed lap, and its split handlers the
// split times, into it; the runner reads them once a frame and sets them back to -1.
#pragma once

#include <cstdint>

// A lap with its two split times, in ms.
struct ta_LapRecord {
  std::int32_t time = -1;
  std::int32_t split1 = -1;
  std::int32_t split2 = -1;
};

// An entry of the time attack's record table (game/app/ta_RecordTable.h).
struct ta_RecordEntry;

struct ta_RunRecord {
  static constexpr int kMaxPlayers = 16;
  static constexpr int kNameBytes = 25;

  ta_RecordEntry* entry = nullptr;  // the track's own entry for one player, else the spare one
  int players = 1;                  // -1 is taken as 1
  int lapsPerTurn = 2000000;        // the turn length; 2000000 without turns
  int lapsThisTurn = 0;
  char names[kMaxPlayers][kNameBytes] = {};
  char secondNames[kMaxPlayers][kNameBytes] = {};
  int currentPlayer = 0;
  int lapTime = -1;  // a completed lap (ms), written by the server
  int split1 = -1;   // the lap's first split (ms since the lap's start), written by the server
  int split2 = -1;
};
