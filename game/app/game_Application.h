// The game's one application: a static object built before the program's entry runs,
// published in g_GameApp (and, as a sys_Application, in g_App).
//
// It is the one place where the current race session hangs: a session is one race
// server and one game client in this program, talking through the loopback; NewSession
// makes the pair and connects them, Tick drives them once a frame, EndSession deletes
// them. Outside a session both pointers are null.
//
// The program's arguments: the entry scans each for the product-code prefixes "QRTJ"
// (region 2) and "QRTU" (region 1) and for the journal switches "-journal" (record) and
// "-batch" (play back). An argument beginning with "+" starts a console command line:
// its first word is the command (without the "+"), and the arguments up to the next
// "+" are its further words. Run executes the lines in order once its commands are
// registered ("game +runsession 600").
#pragma once

#include "core/system/sys_Application.h"
#include "sonra/snd_Protocol.h"

class cl_GameClient;
class info_Driver;
class info_Track;
class race_DriverList;
class race_GrandPrix;
class sys_ArgList;
class vantrasv_CarDynamics;
class vantrasv_Server;

class game_Application : public sys_Application {
 public:
  using Member = int (game_Application::*)(int argc, char** argv);
  static constexpr int kMaxCommandLines = 32;
  static constexpr int kCommandLineSize = 1024;

  game_Application();
  ~game_Application() override;

  // The start-up (variables and commands, the pack archive, the weather profiles and the
  // card manager), then: with command lines, the track-event handlers, the input
  // journal and the lines, and Run returns once they have run; without them, the
  // start-up screens and the mode loop between the front end and races, for ever.
  void Run() override;
  // Deletes the session's client and server, if any.
  void Shutdown() override;

  // host: a fresh machine starts without a session, whatever the previous machine of
  // this process left (its objects lay in that machine's memory): the session pointers
  // are forgotten and the application's words take their first values. On the game's
  // start-up list.
  static void StartUp();

  // The track-event handlers "ai", "lap", "cam", "audio" and "aid", in that order: the
  // computer drivers, the lap timing and the client car hear the events of a track's
  // lists through them. Run registers them at start-up; a race run without Run (a test,
  // a benchmark) registers them the same way.
  static void RegisterTrackEventHandlers();

  // Registers a console command of zone "root" that calls the member on this object.
  void AddCommand(const char* name, Member member);

  // The program's entry: the argument scan (region, journal, command lines). The
  // argument list must live until Run has run the lines. An argument it does not know
  // is refused (CommandLineRefused).
  void ScanArguments(const sys_ArgList& args);
  // Runs the command lines found by the scan, in order, until one is refused: an
  // unknown command, a variable given a value it does not take, or a command that
  // refuses its words (Con_Refuse).
  void RunCommandLines();
  // True when every command line found by the scan only sets values: a console variable
  // other than "debug" (which leads into the debug start-up), or one of the commands that
  // set up what the game reads as it starts (region, source_wad, source_dir, at,
  // con::alias, con::bind, con::unbind). Run then runs the lines and goes on into the
  // game as a run without them does; any other line (a session, a race, a play, the front
  // end, quit, a name it does not know) leads into that instead, and Run ends after it.
  bool CommandLinesOnlySetValues() const;
  // 1 once the scan or a command line was refused: the program then ends with status
  // kExitCommandLineRefused (game/app/main.h).
  int CommandLineRefused() const { return m_CommandLineRefused; }
  // 1 once a race or session that a command line ran (not the front end's own loop) did
  // not end within its race-time limit: the program then ends with status
  // kExitRaceTimeLimit (game/app/main.h).
  int RaceTimeLimitReached() const { return m_RaceTimeLimitReached; }

  // Console commands of zone "root".
  // "source_dir DIR": appends the disc directory to the file system's sources; a folder
  // the disc does not have is refused.
  int CmdSourceDir(int argc, char** argv);
  // "source_wad NAME": puts the pack archive in front of the file system's sources; a
  // pack that is not a file of the disc is refused.
  int CmdSourceWad(int argc, char** argv);
  // "region NAME": "japan" 2, "usa" 1, "europe" 0, without regard to case.
  int CmdRegion(int argc, char** argv);
  // "newgame": NewSession.
  int CmdNewGame(int argc, char** argv);
  // "runsession FRAMES [TRACK CARS [player]]": makes a session, ticks it FRAMES times and
  // ends it. With a track and a number of cars (1 to 22), the session is a quick race
  // there with that many computer-driven cars, simulated from the first frame, and the
  // line printed at the end gives the race's state hash; with "player" the first car is
  // driven from pad 0 (or wheel 0, by the options) and the player camera follows it. The lights and green light run, and the running
  // order with each car's lap and sector times and the classification follow.
  int CmdRunSession(int argc, char** argv);
  // "pitboard KIND": a pit crew's request of kind 0-7 for player 0's car, shown on the
  // client's pit board (game_Application_Hud.cpp).
  int CmdPitBoard(int argc, char** argv);
  // "pitcrew [hold]": the pit crew (made when the session has none) serves player 0's car
  // where it stands: the stop its state asks for, or a hold; its end is printed.
  int CmdPitCrew(int argc, char** argv);
  void PrintTiming();
  // "frontend [PASSES]": the start-up screens, then PASSES passes (default 1, at most
  // 100) of the mode loop with the front end, as the game boots without command lines.
  int CmdFrontEnd(int argc, char** argv);
  // "weather SETTING [SECONDS [TRACK]]": the race's weather of that setting (0 changing,
  // 1-5 fixed) started and run SECONDS of race time (default 0, at most 3600), a drawn
  // frame of the sky each 1/60 s (over TRACK's landscape when one is named), then
  // printed.
  int CmdWeather(int argc, char** argv);
  // "playsound EFFECT [SECONDS]": a front-end effect through the sound module.
  int CmdPlaySound(int argc, char** argv);
  // "rainlevel LEVEL": reports the rain level (0-5) to the sound module, as the weather
  // does; from 3 the race is heard in the rain, at 5 with thunder.
  int CmdRainLevel(int argc, char** argv);
  // "hud FRAMES": the one-player HUD's gauges over a still frame for FRAMES drawn frames
  // (a scripted run through the gears), faded in from black and out at the end; Start
  // on pad 0 opens the pause menu of a quick race over the frozen frame, and the code
  // chosen is printed (quit, once confirmed, ends the run).
  int CmdHud(int argc, char** argv);

  // The mode loop (game_Application_Modes.cpp). One pass: the front end (when asked),
  // the race assets, the race settings, the chosen game mode's session and runner, the
  // assets released.
  void RunModePass(bool frontEnd);
  // "play MODE TRACK [DRIVER [PLAYERS]]": the front end's choice from the command line
  // (game mode, calendar track, the player's driver, local players), then one pass.
  int CmdPlay(int argc, char** argv);
  // The season's tables: the grid, the last race's top six, the standings.
  static void PrintStandings();
  // The race-length fraction of the options' race-length word: 0 0.1, 1 0.25, 2 0.5,
  // others 1.0.
  static float RaceLengthFraction(int word);
  // A race's laps from the fraction and the track's laps: at least one.
  static int RaceLaps(float fraction, int trackLaps);
  // A driver list of the first count name indices of order; the entry of players[p]
  // is local player p's (client 0). A player's driver missing from those entries takes
  // the place of the list's last entry (the one before it for the second player).
  static race_DriverList* MakeDriverList(const int* order, int count, const int* players, int playerCount);
  // Modes 3 and 4: the weekend's session g_WeekendSession (0-3 practice, 4 qualifying, 5
  // warm-up, 6 race) on the grid g_GridOrder (drawn at random until qualifying has
  // run), and the season's tables after the race.
  void RunWeekendMode(int mode, info_Track* track, int laps);
  // The per-race car meshes of every team, the HUD's resources and the race's effect
  // managers, and their release with everything else the race made (game_Application_Modes.cpp).
  void LoadRaceAssets();
  void UnloadRaceAssets();
  // The debug start-up (game_Application_Debug.cpp), taken when the "debug" variable is
  // set: the race assets and the description lists, then the debug session: an empty
  // session watched through the orbiting debug camera (selected by its name "orbiter"),
  // with the console script "debug.ini" run, until quit is set.
  void RunDebugStartUp();
  void RunDebugSession();
  // "skintest test|podium|manager": the skinned-object clock made, then the pit man
  // "pitguyfast" made, animated (14, looping) and deleted again; the client's podium for
  // the teams 5, 2 and 8; or the figures "manager", "mic" and "clipboard" made and
  // animated (0, looping), kept until the command makes them again.
  int CmdSkinTest(int argc, char** argv);
  // host: the figures of an earlier machine are not this one's.
  static void ForgetSkinTest();
  const snd_Settings& SoundSettings() const { return m_SoundSettings; }
  const snd_RaceSetup& RaceSetup() const { return m_RaceSetup; }

  // Mode runners (game_Application_Runners.cpp). A runner takes the session NewSession
  // made and a race description, and carries the session through to its end, deleting
  // the client and the server.
  // Game type 0's single race: started, run until its classification has been seen.
  void RunSingleRace(race_GrandPrix* description);
  // A race up to its start, then its loop until the classification has been seen.
  void RunRaceSession(race_GrandPrix* description);
  void RunRaceLoop();
  // The podium ceremony after a race the player finished in the first three (cheer,
  // podium, until the ceremony has finished); a race outside them shows none.
  void RunPodium();
  // A weekend's practice, qualifying or warm-up up to its session clock, then its loop
  // until the session ends; while the session screens skip to the session's end it runs
  // undrawn behind the loading screen.
  void RunWeekendSession(race_GrandPrix* description);
  void RunWeekendLoop();
  // The two-player quick race up to its start, then its loop, which ends 3 s of race
  // time after both players' cars have stopped.
  void RunSplitScreenSession(race_GrandPrix* description);
  void RunSplitScreenLoop();
  // Game mode 2's test session: the player's car alone on the track, started in its
  // garage (the garage screen), driven out by the computer down the pit lane, and back
  // to the garage whenever the computer has parked it; until the session is quit.
  void RunTestSession(const char* trackName);
  // "quickrace TRACK LAPS DRIVERLIST SLOT" and "quickquickrace" (whose player entry gets
  // player order 0 too): a quick race (game type 5, kind 7) of the list's drivers; slot
  // n makes entry n - 1 (at most the last) the local player's, slot 0 (or below) leaves
  // every car to the computer. A session is made when there is none.
  int CmdQuickRace(int argc, char** argv);
  int CmdQuickQuickRace(int argc, char** argv);
  // "profile_qr TRACK LAPS DRIVERLIST": a quick race with the first entry the player's,
  // started and run for 201 frames; prints the race time and state hash.
  int CmdProfileQr(int argc, char** argv);
  // "singlerace TRACK LAPS DRIVERLIST SLOT [PASSES]": a weekend qualifying session (game
  // type 3, kind 5) of the list's drivers on the session there is (one is made when
  // there is none), run until the session ends, then again: PASSES times, for ever
  // without. "demorace" the same with a quick race (game type 5, kind 7), the session
  // made anew on its first pass.
  int CmdSingleRace(int argc, char** argv);
  int CmdDemoRace(int argc, char** argv);
  // "quickrace2 TRACK DRIVERLIST DRIVER1 DRIVER2 [LAPS]": a 3-lap (or LAPS) two-player
  // quick race of the list's drivers, the two named ones driven by local players 1 and 2.
  int CmdQuickRace2(int argc, char** argv);
  // "timeattack TRACK (ignored) PLAYERS SETTING": the time-attack runner three times in
  // a row on a fresh session each (game_Application_TimeAttack.cpp); each run ends when
  // quit is set (the pause menu's quit, or "quit").
  int CmdTimeAttack(int argc, char** argv);

  // Sessions.
  // Ends any session, then makes the server and the client over a new loopback,
  // connects them and runs one exchange.
  void NewSession();
  // Deletes the server and the client; both pointers become null.
  void EndSession();
  // One frame of the session; with draw 0 nothing is drawn and no sound is sent.
  void Tick(int draw);
  // The frame while the session screens are up: no controls are sent, no rules run and
  // the client is not updated.
  void TickLight(int draw);
  // Every object's state into the area of every active client, in object order, until
  // a state does not fit the area (the rest waits for the next frame).
  void BroadcastEntities();
  // The frame's simulation steps: the count goes through the server's steps-per-frame
  // word and back into StepsPerTick, then the simulator steps that many times.
  void RunSteps();
  // The developer variable "autopilot": 1 lets the computer drive player 0's car (and in
  // a two-player race player 1's) once it exists (each session's cars once, and again
  // whenever the variable changes).
  void ApplyAutopilot();
  // Fade the screen in or out, ticking until the client's fader settles; a client
  // without a fader has nothing to wait for.
  void FadeIn();
  void FadeOut();
  static constexpr int kFadeTicks = 40;
  // The server's race clock (0 without a session).
  float RaceTime() const;
  // The pause menu for a player (game_Application_Pause.cpp): the race frozen, the menu
  // and its questions run from the player's pad (or wheel), the chosen action, the race
  // let go. Nothing while PauseAllowed is 0 or without a session; in a one-player race
  // the menu acts for player 0 whichever player asked.
  void PauseLoop(int player, int flag);
  // The first car of the simulator's list driven by a human as local player player.
  vantrasv_CarDynamics* FindPlayerCar(int player) const;
  // The client's control schemes bound again.
  void RebindControls();
  // The pause menu's end of a session: the server checks the player's car shortly.
  void CheckSessionEnd();
  // The pause menu's restart of a test session.
  void RestartTestSession();
  // Whether the pause loop runs now.
  int Paused() const { return m_Paused; }

  vantrasv_Server* Server() const { return m_pServer; }
  cl_GameClient* Client() const { return m_pClient; }
  const char* SessionName() const { return m_pSessionName; }
  float Now() const { return m_Now; }
  float Prev() const { return m_Prev; }
  int Debug() const { return m_Debug; }
  int TimeAttackStop() const { return m_TimeAttackStop; }
  void SetTimeAttackStop(int value) { m_TimeAttackStop = value; }
  int RestartRequest() const { return m_RestartRequest; }
  void SetRestartRequest(int value) { m_RestartRequest = value; }
  int GridFromQualifying() const { return m_GridFromQualifying; }
  void SetGridFromQualifying(int value) { m_GridFromQualifying = value; }
  int PausePlayer() const { return m_PausePlayer; }
  void SetPausePlayer(int value) { m_PausePlayer = value; }
  int CommandLineCount() const { return m_CommandLineCount; }
  // host: a function run at the end of every tick, or null. Tests that run a mode's
  // sessions undrawn give it a frame wait every so many ticks, so that machine time
  // moves as it does under the drawn frames.
  void SetTickHook(void (*hook)()) { m_TickHook = hook; }
  // The developer variable "fastforward" (1 to 60): every frame runs at least that many
  // simulation steps, so that a race run without a person takes fewer drawn frames.
  int FastForward() const;
  // The developer variable "autopilot" (tests set it without the console).
  void SetAutopilot(int value) { m_Autopilot = value; }

 protected:
  // The session's game client is told its session is over.
  void EndClientSession() override;

 private:
  // One command line: the argument that starts it and how many words it has.
  struct CommandLine {
    int first;
    int count;
  };
  void RunCommandLine(const CommandLine& line);
  // The modes of the mode loop.
  void RunSingleRaceMode(info_Track* track, int laps);
  void RunQuickRaceMode(info_Track* track);
  // The sound blocks of the options record and the race's laps.
  void FillSoundBlocks(int laps);
  // The session's sound commands: the settings, the race set-up when asked, the
  // track's voice and the session command with the player's voice.
  void StartSessionSound(int command, bool withSetup);
  // The server's StartSession; a track whose surface or curves do not load stops the
  // program there on the fatal error screen, naming the file.
  void StartServerSession(race_GrandPrix* description);
  // The sound module started (region, Init, the commentary's language) as the mode
  // loop's pass starts it.
  void StartSoundModule();
  // A quick race's sound on the track, as the front end's quick race starts it, with the
  // voice of the given driver (null: the first voice): for races the command line makes.
  void StartQuickRaceSound(const info_Track* track, const info_Driver* player);
  int CmdNothing(int, char**) { return 0; }
  // The pause loop's yes/no question (1 yes) and its notice.
  int AskConfirm();
  void ShowNotice();
  // Track-event handlers, pads and wheels opened, the input journal.
  void StartInput();
  // An empty frame, the movie, three empty frames.
  void PlayMovie(const char* name, int width, int height);
  int CmdJoinMultiplayer(int argc, char** argv);
  int CmdPause(int argc, char** argv);
  // "garage [ROWS]": the pause loop's garage action on the running session's player car,
  // worked by the program itself: every value of the first ROWS set-up rows (all when
  // not given) stepped live, then the garage left through its side menu.
  int CmdGarage(int argc, char** argv);
  // The pause loop's garage action (code 9): the client's garage, made when it has none,
  // run modally.
  void RunGarage();
  // The runners' shared steps.
  int QuickRace(int argc, char** argv, bool quick);
  // "singlerace" and "demorace": the race run again and again on one session.
  int RepeatedRace(int argc, char** argv, bool demo);
  // A console runner's track by name, made the selected track; null, with a message,
  // for a name the track list does not hold.
  info_Track* RunnerTrack(const char* command, const char* name);
  // Drawn ticks until quit is set or the classification has been seen (bounded).
  void RunPassUntilQuit(int laps);
  // A runner's loop that passed its race-time limit (what: "race", "session", "test
  // session"): said on stderr; outside the front end's own loop the run is marked for
  // its status (RaceTimeLimitReached), in it play goes back to the front end.
  void ReachRaceTimeLimit(const char* what, float limit);
  // The end of a repeated race's pass: a tick, both loopback queues emptied, quit 0.
  void EndPass();
  int LocalClientState() const;
  static bool HasPlayerEntry(const race_GrandPrix& description);
  // The test session's loop (RunTestSession).
  void RunTestLoop();
  // The session screens' buttons pressed for a player without a pad.
  void PressSessionScreen();
  // Without a pad in either port, presses the classification screen's button for the
  // players, so that a race run without a person ends on its classification.
  void PressClassification();
  // A weekend race (kind 7 of game type 3 or 4) that the front end asked to open in the
  // garage (g_GarageBeforeRace).
  static bool GarageBeforeRace(const race_GrandPrix& description);
  // The garage before the race: the client's garage screen (made when it has none), run
  // modally once player 0's car is there, then deleted.
  void RunGarageBeforeRace();
  // The player's set-up at a session's start, once player 0's car exists (nothing
  // without one): tyres for the weather at the start, the session's default set-up
  // (which carries them), then, when apply is set, the set-up kept from an earlier
  // session of the game, and, when store is set, the car's set-up kept for the next.
  void SetUpPlayerCar(bool apply, bool store);
  // Starts a session and ticks the client through its loading, the simulation paused.
  void StartSessionLoaded(race_GrandPrix* description);
  // Ticks until every client is ready (at most a minute of frames).
  void TickUntilReady(int draw);
  // Ticks until the local client has seen the classification or quit is set.
  void RunUntilSeen(int laps);
  // Prints the client's classification, one line a place.
  void PrintClassification();
  // Deletes the client and the server; quit = 0.
  void CloseSession();
  // The client's fader to clear (0) or black (1), ticking until it is there.
  void Fade(int out);

  const char* m_pSessionName = nullptr;  // handed to the server and the server list
  int m_Debug = 0;                       // console variable "debug"
  [[maybe_unused]] int m_Unused = 0;  // nothing uses it
  int m_TimeAttackStop = 0;
  int m_RestartRequest = 0;
  // Console variables "record", "playback" and "append", for the input journal.
  [[maybe_unused]] int m_Record = 0;
  [[maybe_unused]] int m_Playback = 0;
  [[maybe_unused]] int m_Append = 0;
  float m_Now = 0.0f;   // the race clock at the start of this tick
  float m_Prev = 0.0f;  // and of the previous one
  vantrasv_Server* m_pServer = nullptr;
  cl_GameClient* m_pClient = nullptr;
  int m_GridFromQualifying = 0;
  [[maybe_unused]] int m_MadAI = 0;  // console variable "madAI"
  int m_PausePlayer = 0;
  int m_Paused = 0;
  // A pause-loop code taken in place of the menu's first answer (-1: none), and the rows
  // the garage command works through (-1: the garage runs modally from the pad).
  int m_PresetPauseCode = -1;
  int m_GarageScriptRows = -1;
  race_GrandPrix* m_pRunnerDescription = nullptr;
  void (*m_TickHook)() = nullptr;  // the repeated race's current one
  int m_Autopilot = 0;          // console variable "autopilot"
  int m_AutopilotApplied = -1;  // the value last given to a car, -1 none this session
  int m_FastForward = 1;        // console variable "fastforward": simulation steps a frame, at least
  // Console variable "racesteps": a developer's fast-forward of the race loop, its steps
  // a drawn frame (0 or 1: real speed; above 1 collisions are off, as when the session
  // screens run time fast).
  int m_RaceSteps = 0;

  // The race's sound blocks and voices.
  snd_Settings m_SoundSettings = {};
  snd_RaceSetup m_RaceSetup = {};
  int m_TrackSoundId = 0;
  int m_PlayerVoice = 0;
  int m_SecondVoice = 1;

  // The program's arguments and the command lines found in them.
  const sys_ArgList* m_pArgs = nullptr;
  CommandLine m_CommandLines[kMaxCommandLines] = {};
  int m_CommandLineCount = 0;
  int m_CommandLineRefused = 0;
  int m_FrontEndPass = 0;          // 1 while a pass of the front end's own loop runs
  int m_RaceTimeLimitReached = 0;  // see RaceTimeLimitReached
};

extern game_Application* g_GameApp;
// Frames the weekend loop has run while the session screens skip to the session's end.
extern int g_WeekendSkipFrames;
// Entity broadcasts since start-up.
extern int g_BroadcastCount;
