// The time attack: a player drives alone against the clock and against a ghost car that
// replays the run's best lap. The runner sets the session up on the server itself (no
// driver list: the player's car and the ghost are made at a spot 200 racing-line points
// before the line), runs the laps, reports each lap and split on the lap board against
// the track's records, and ends with the results board and the records saved to the
// memory card.
//
// Three sub-modes: one player; several players taking turns in one car (each drives
// the turn length in laps, then the next takes over; they share the spare entry); and
// the code challenge (g_TimeAttackCodeMode: three laps, then a result code for a best
// lap under five minutes that beats the challenge's standing best).
//
// A run ends when the session-end flag (the application's quit word) is set: the pause
// menu's quit, or a console "quit".
#pragma once

#include <cstdint>

#include "core/maths/Matrix33R.h"
#include "core/maths/Vector.h"
#include "game/app/ta_RecordTable.h"

class cam_Introduction;
class game_Application;
class ta_ChallengeBoard;
class ta_LapBoard;
class ta_MessageBoard;
class ta_ResultsBoard;
class TextObject;
class info_Track;
class race_GrandPrix;
class vantrasv_CarDynamics;

class ta_TimeAttack {
 public:
  static constexpr int kMaxPlayers = ta_RunRecord::kMaxPlayers;
  static constexpr int kNoRank = 99;
  static constexpr int kChallengeLaps = 3;
  static constexpr int kStandingBestStart = 300000;  // 5:00.000
  static constexpr int kSettingsWords = ta_RecordTable::kSettingsWords;

  // Clears the application's restart request, looks the track up by name (without
  // regard to case) and runs the code challenge (g_TimeAttackCodeMode), the one-player
  // run (one player; -1 counts as one) or the turns. An unknown track runs nothing.
  static void Run(game_Application* app, const char* trackName, int players, int turnLength);
  // The pause menu: end the turn (only with several players) and restart the run.
  static void EndTurn(game_Application* app);
  static void RequestRestart(game_Application* app);
  // What the result menu runs each frame while it waits: one undrawn game tick, the
  // current camera's post-render and the sound sources.
  static void TickUnderMenu(void* app);

  // The save "timeattack": the record table and player 1's settings block.
  static void LoadRecords(game_Application* app);
  static void SaveRecords(game_Application* app);
  // The save loop, for tests: returns the last state it was in; visited gets a bit for
  // every state passed.
  static int SaveLoopForTest(game_Application* app, int* visited);
  // Whether "timeattack" fits on the formatted card in port: room enough for a new save,
  // or, short of it, the file or its placeholder there keeping the space (the first
  // kilobyte of each read in turn). Ticks while the card works.
  static bool SaveFits(game_Application* app, int port);
  // Player 1's settings block (ABS, anti-wheelspin, automatic gears, corner sign).
  static std::int32_t* Settings(int player) { return s_Settings[player]; }
  // The settings block into the options record's player-1 words.
  static void SettingsToOptions(const std::int32_t* settings);

  // The code challenge's texts: the lap as "0M:SS.mmm" (see the .cpp), and the code of a
  // best lap ("AAAAAAAA" when its minutes are 5 or more, or no code can be made).
  static void FormatChallengeTime(int ms, char* out, int size);
  static void MakeCodeText(const ta_LapRecord& best, int team, char* out);

  // What a completed lap shows: the lap board's text id and difference, and whether the
  // lap goes into the entry.
  struct LapVerdict {
    int text;
    int difference;
    int insert;
  };
  // One player's lap against the run's best lap record (first: the run's first lap,
  // which becomes the best whatever its time) and the entry; updates best and bestRank.
  // In a run taken in turns own is the driving player's best lap (time -1 before their
  // first): a lap outside the records shows text 85 only when it beats that, and it is
  // updated too.
  static LapVerdict JudgeLap(const ta_RecordEntry* entry, int lapTime, const ta_LapRecord& lap, bool first,
                             ta_LapRecord& best, int& bestRank, ta_LapRecord* own = nullptr);

  // host: forgets the previous machine's standing best. On the game's start-up list.
  static void ForgetMachine();

 private:
  enum Mode { kOnePlayer, kTurns, kChallenge };
  ta_TimeAttack(game_Application* app, info_Track* track, Mode mode, int players, int turnLength);
  ~ta_TimeAttack();
  void RunAll();
  // Session set-up (steps 1-11) and the racing loop.
  void SetUp();
  void StartRun();
  void PlaceStart();
  void ResetCar();
  void SwitchAidsOn();
  void RunIntroCamera(cam_Introduction* camera, int shotLimit);
  void ShowIntro(int shotLimit, int loadRecords, int showRecords);
  void ShowChallengeIntro(int shotLimit);
  void Race();
  void OnLap(int lapTime);
  void OnSplit(int index, int split);
  void Restart();
  void NextTurn();
  void HandToComputer();
  void EndOnePlayer();
  void EndTurns();
  void EndChallenge(bool& again);
  void ShowMessage(int textId, int difference, int showTime);
  static int SaveLoop(game_Application* app, int* visited);

  game_Application* m_pApp;
  info_Track* m_pTrack;
  Mode m_Mode;
  ta_RunRecord m_Record;
  race_GrandPrix* m_pDescription = nullptr;
  vantrasv_CarDynamics* m_pCar = nullptr;
  vantrasv_CarDynamics* m_pGhost = nullptr;
  TextObject* m_pTitleText = nullptr;
  ta_LapBoard* m_pLapBoard = nullptr;
  ta_MessageBoard* m_pPrompt = nullptr;
  Vec4 m_StartPosition{0.0f, 0.0f, 0.0f, 1.0f};
  Matrix33R m_StartOrientation;
  ta_LapRecord m_Best;  // the run's best lap record
  int m_BestRank = kNoRank;
  int m_LapsDriven = 0;
  int m_FirstSplit[2] = {1, 1};
  int m_LastSplits[2] = {-1, -1};
  int m_PlayerBestRank[kMaxPlayers];
  ta_LapRecord m_PlayerBest[kMaxPlayers];

  static std::int32_t s_Settings[kMaxPlayers][kSettingsWords];
  static int s_StandingBest;
};
