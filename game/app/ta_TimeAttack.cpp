/*
 * Runs a time-attack session on one track. Run picks the mode: one player, players taking turns,
 * or a code challenge. It then builds a runner whose RunAll calls SetUp, then the Race tick loop,
 * then the mode's own ending, and repeats only when the challenge result menu asks for a restart.
 * The runner's m_Record hangs on the server's race state, and Race clears its lap and split fields
 * before each tick, then turns any value the tick left there into JudgeLap verdicts, record-table
 * inserts and lap-board messages. The memory-card code loads records before the introduction and
 * afterwards walks a loop of prompt states to save them. The statics s_Settings and s_StandingBest
 * outlive each run until ForgetMachine resets them.
 */
#include "game/app/ta_TimeAttack.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/input/inp_PadManager.h"
#include "core/maths/math_Float.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/text/str_String.h"
#include "core/text/loc_StringTable.h"
#include "frontend/card/mc_Manager.h"
#include "game/app/game_Application.h"
#include "game/app/ta_Boards.h"
#include "game/app/ta_ResultCode.h"
#include "game/client/cl_GameClient.h"
#include "hud/gui/hud_InputSink.h"
#include "hud/hud_Resources.h"
#include "hud/menus/menu_RaceMenu.h"
#include "hud/menus/menu_TimeAttackRecord.h"
#include "platform/machine/Traces.h"
#include "render/camera/cam_Manager.h"
#include "soundclient/snd_SoundSourceList.h"
#include "render/text/TextObject.h"
#include "server/ai/ai_Tracking.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/sim_Setup.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/info_Driver.h"
#include "server/race/info_Team.h"
#include "server/race/info_TeamList.h"
#include "server/race/info_Track.h"
#include "server/race/info_TrackList.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_LapTracker.h"
#include "server/race/race_Rules.h"
#include "server/race/sv_GhostLapStore.h"
#include "server/race/sv_ReplayRecorder.h"
#include "server/race/vantrasv_Server.h"
#include "soundclient/snd_Interface.h"
#include "tv/camera/cam_Introduction.h"
#include "tv/camera/cam_RaceDirector.h"

// One row of settings words per player, zeroed at start. SetUp fills each player's row with 1,
// NextTurn and EndOnePlayer refresh it, LoadRecords reads player 0's row from the card, and
// SaveLoop writes player 0's row back.
std::int32_t ta_TimeAttack::s_Settings[ta_TimeAttack::kMaxPlayers][ta_TimeAttack::kSettingsWords] = {};
// The fastest challenge lap seen since the machine was last forgotten. EndChallenge only issues a
// code for a lap below it, and then lowers it to that lap.
int ta_TimeAttack::s_StandingBest = ta_TimeAttack::kStandingBestStart;

namespace {

// The string-table texts of the boards.
constexpr int kTextStart = 79;
// A record place p from 0 upward picks text 80 + p, so the table's places map onto consecutive
// string ids.
constexpr int kTextRecord = 80;  // 80 + place
constexpr int kTextOwnBest = 85;
constexpr int kTextNoBest = 86;
constexpr int kTextSplit1 = 88;
constexpr int kTextSplit2 = 89;
constexpr int kSoundLap = 66;
// The longest any wait of the runner lasts, in frames: a client that never loads, an
// introduction that never ends, a results board nobody moves on (ten minutes).
constexpr long kMaxWaitFrames = 60L * 60L * 10L;
// The introduction's shot limit: laps of the flight.
constexpr int kIntroShots = 1;

// One hour in milliseconds. Lap times are reduced modulo this before their minutes are read, so
// minutes always fall in 0 to 59.
constexpr int kHourMs = 3600000;

// Zero-fills the whole buffer first, so the copy is always terminated and a null name leaves it
// empty. With a 16-byte buffer, for example, a 20-character name keeps only its first 15
// characters.
void CopyName(char (&out)[ta_RunRecord::kNameBytes], const char* in) {
  std::memset(out, 0, sizeof out);
  if (in == nullptr) return;
  for (int i = 0; i < ta_RunRecord::kNameBytes - 1 && in[i] != '\0'; ++i) out[i] = in[i];
}

}  // namespace

// Puts both statics back to their start values, so the next challenge again earns a code for any
// lap under kStandingBestStart.
void ta_TimeAttack::ForgetMachine() {
  s_StandingBest = kStandingBestStart;
  std::memset(s_Settings, 0, sizeof s_Settings);
}

// ---- Pure parts ------------------------------------------------------------------------

ta_TimeAttack::LapVerdict ta_TimeAttack::JudgeLap(const ta_RecordEntry* entry, int lapTime, const ta_LapRecord& lap,
                                                  bool first, ta_LapRecord& best, int& bestRank, ta_LapRecord* own) {
  // The difference is taken before best can change. For a non-first 88500 ms lap against a 90000
  // ms best, it is -1500. On the first lap it is the lap time itself, because there is nothing to
  // compare it with.
  LapVerdict verdict{kTextNoBest, first ? lapTime : lapTime - best.time, 0};
  if (first) best = lap;
  // An own record whose time is -1 has never been set. Its first lap is stored without showing the
  // own-best text.
  const bool ownFirst = own != nullptr && own->time == -1;
  const int rank = ta_RecordTable::Rank(entry, lapTime);
  // A lap that earns a table place always shows the place text and is marked for insertion, even
  // when it is slower than best.
  if (rank >= 0) {
    if (rank < bestRank) bestRank = rank;
    if (lapTime < best.time) best = lap;
    verdict.text = kTextRecord + rank;
    verdict.insert = 1;
  } else if (own != nullptr) {
    // mend: in turns, text 85 was judged against the whole run's best lap, so a player
    // who beat their own best but not another player's never saw it; it is judged
    // against the player's own best (their first lap has none to beat).
    if (!ownFirst && lapTime < own->time) verdict.text = kTextOwnBest;
    if (!first && lapTime < best.time) best = lap;
  } else if (!first && lapTime < best.time) {
    // Reached only when no own record is given, as in one-player and challenge runs: beating the
    // run's best shows the own-best text. Example: best 90000 ms, lap 88500 ms, no place, so best
    // becomes the lap and the difference shown is -1500.
    best = lap;
    verdict.text = kTextOwnBest;
  }
  // The own record keeps the player's fastest lap, whatever the verdict's text was.
  if (own != nullptr && (ownFirst || lapTime < own->time)) *own = lap;
  return verdict;
}

void ta_TimeAttack::FormatChallengeTime(int ms, char* out, int size) {
  // Reduces the time modulo an hour and adds an hour before reducing again, so negative input also
  // lands in range. Example: 83456 ms gives 1 min, 23 s, 456 ms, shown as "01:23.456". -1 wraps to
  // 3599999, shown as "59:59.999".
  const int t = ((ms % kHourMs) + kHourMs) % kHourMs;
  const int minutes = t / 60000;
  const int seconds = t % 60000 / 1000;
  const int millis = t % 1000;
  // Zero padding is added by hand: two digits for minutes and seconds, three for milliseconds, so
  // the text is always nine characters.
  std::snprintf(out, static_cast<std::size_t>(size), "%s%d:%s%d.%s%d", minutes < 10 ? "0" : "", minutes,
                seconds < 10 ? "0" : "", seconds, millis < 10 ? "00" : millis < 100 ? "0" : "", millis);
}

void ta_TimeAttack::MakeCodeText(const ta_LapRecord& best, int team, char* out) {
  // out must hold at least nine bytes. The placeholder stays when the lap has no valid time, is
  // five minutes or longer within its hour, or when Make refuses it.
  std::strcpy(out, "AAAAAAAA");
  if ((best.time % kHourMs) / 60000 >= 5 || best.time < 0) return;
  std::uint64_t value = 0;
  if (ta_ResultCode::Get()->Make(best, team, &value)) ta_ResultCode::Format(value, out);
}

void ta_TimeAttack::SettingsToOptions(const std::int32_t* settings) {
  // Settings words 0 to 3 go to aid slots 0, 2, 5 and 4, in that order. The row saved on the card
  // therefore restores these four aids.
  g_Options.aids[0] = settings[0];  // ABS, byte 24
  g_Options.aids[2] = settings[1];  // anti-wheelspin, byte 32
  g_Options.aids[5] = settings[2];  // automatic gears, byte 44
  g_Options.aids[4] = settings[3];  // the next-corner sign, byte 40
}

// ---- The runner ---------------------------------------------------------------------------

void ta_TimeAttack::Run(game_Application* app, const char* trackName, int players, int turnLength) {
  // A stale restart request would make Race restart on its first tick.
  app->SetRestartRequest(0);
  info_Track* track = trackName != nullptr ? info_TrackList::Get()->Find(trackName) : nullptr;
  if (track == nullptr || app->Server() == nullptr) {
    std::printf("ta_TimeAttack: no track \"%s\" or no session\n", trackName != nullptr ? trackName : "");
    return;
  }
  // -1 and every other count below one become a single player. Larger counts are capped at
  // kMaxPlayers.
  if (players == -1) players = 1;
  if (players < 1) players = 1;
  if (players > kMaxPlayers) players = kMaxPlayers;
  // The code-challenge switch wins over the player count. Without it, one player means kOnePlayer
  // and anything more means kTurns.
  const Mode mode = g_TimeAttackCodeMode ? kChallenge : players == 1 ? kOnePlayer : kTurns;
  // The runner lives on this stack frame. Its destructor unhooks m_Record from the server once
  // RunAll returns.
  ta_TimeAttack run(app, track, mode, players, turnLength);
  run.RunAll();
}

void ta_TimeAttack::EndTurn(game_Application* app) {
  const vantrasv_Server* server = app->Server();
  const ta_RunRecord* record = server != nullptr ? server->RaceState().timeAttack : nullptr;
  // Only a run with several players ends a turn early. Race picks up the stop flag in kTurns mode
  // and calls NextTurn.
  if (record != nullptr && record->players > 1) app->SetTimeAttackStop(1);
}

// Race checks this flag after every tick and calls Restart, which clears it again.
void ta_TimeAttack::RequestRestart(game_Application* app) { app->SetRestartRequest(1); }

ta_TimeAttack::ta_TimeAttack(game_Application* app, info_Track* track, Mode mode, int players, int turnLength)
    : m_pApp(app), m_pTrack(track), m_Mode(mode) {
  m_Record.players = players;
  // In turns, a turn length of zero or less falls back to 3 laps. The other modes get a large
  // count, and OnLap only compares against it in kTurns.
  m_Record.lapsPerTurn = mode == kTurns ? (turnLength > 0 ? turnLength : 3) : 2000000;
  for (int p = 0; p < kMaxPlayers; ++p) {
    // kNoRank marks a player who holds no table place yet. OnLap's rank shifting skips such
    // players.
    m_PlayerBestRank[p] = kNoRank;
    m_PlayerBest[p] = {};
  }
}

ta_TimeAttack::~ta_TimeAttack() {
  delete m_pLapBoard;
  delete m_pPrompt;
  delete m_pTitleText;
  // The race state points at m_Record, a member that dies with this object, so the pointer is
  // cleared before the object goes.
  if (vantrasv_Server* server = m_pApp->Server()) server->RaceState().timeAttack = nullptr;
  delete m_pDescription;
}

void ta_TimeAttack::RunAll() {
  SetUp();
  // The loop repeats only when EndChallenge sets again, that is, when the challenge result menu
  // chooses restart. The other endings run once.
  bool again = true;
  while (again) {
    again = false;
    Race();
    if (m_Mode == kOnePlayer) EndOnePlayer();
    else if (m_Mode == kTurns) EndTurns();
    else EndChallenge(again);
  }
  m_pApp->SetQuit(0);
  m_pApp->SetPauseAllowed(1);
  // Clears the ghost laps so a later session does not start with this run's ghost.
  sv_GhostLapStore::Get()->Reset();
  if (host::TracesOn())
    std::printf("Time attack over on %s: %d laps, best %d ms, best place %d\n", m_pTrack->name, m_LapsDriven,
                m_Best.time, m_BestRank == kNoRank ? 0 : m_BestRank + 1);
}

void ta_TimeAttack::PlaceStart() {
  vantrasv_Server& server = *m_pApp->Server();
  const crv_Curve* line = server.TrackState().racingLine;
  m_StartOrientation = Matrix33R{};
  // When there is no racing line, the orientation stays identity and the position keeps whatever
  // value it already held.
  m_StartOrientation.m[0][0] = m_StartOrientation.m[1][1] = m_StartOrientation.m[2][2] = 1.0f;
  if (line == nullptr || line->PointCount() == 0) return;
  const int n = line->PointCount();
  // Wraps the point 200 steps back from the start-finish point into 0..n-1. Example: n = 1000 and
  // start-finish 50 give (-150 % 1000 + 1000) % 1000 = 850.
  const int at = ((server.TrackState().startFinishPoint - 200) % n + n) % n;
  m_StartPosition = line->Point(at);
  // The heading is taken from the start point towards the point five steps on, flattened onto the
  // x-z plane.
  const Vec4& ahead = line->Point((at + 5) % n);
  float zx = ahead.x - m_StartPosition.x;
  float zz = ahead.z - m_StartPosition.z;
  const float length = Float_Sqrt(zx * zx + zz * zz);
  // Two coincident points would divide by zero, so a zero length falls back to facing +z.
  if (length > 0.0f) {
    zx /= length;
    zz /= length;
  } else {
    zx = 0.0f;
    zz = 1.0f;
  }
  Matrix33R& r = m_StartOrientation;
  // A yaw rotation about y whose third row is the unit heading. For a heading along +x (zx 1, zz
  // 0), the rows are (0,0,-1), (0,1,0) and (1,0,0).
  r.m[0][0] = zz, r.m[0][1] = 0.0f, r.m[0][2] = -zx;
  r.m[1][0] = 0.0f, r.m[1][1] = 1.0f, r.m[1][2] = 0.0f;
  r.m[2][0] = zx, r.m[2][1] = 0.0f, r.m[2][2] = zz;
  // The racing-line height is replaced by the ground height under the point, and w is set to 1
  // because it is a position.
  m_StartPosition.y = server.GetHeight(m_StartPosition.x, m_StartPosition.z);
  m_StartPosition.w = 1.0f;
}

void ta_TimeAttack::SetUp() {
  game_Application& app = *m_pApp;
  vantrasv_Server& server = *app.Server();
  sv_RaceState& state = server.RaceState();
  // 1, 2.
  app.SetPauseAllowed(0);
  // Both text objects are created here and deleted in the destructor.
  sim_Setup::Get().SetOption2(0);
  hud_Resources* resources = hud_Resources::Get();
  m_pTitleText = new TextObject(g_Region == 2 ? resources->JigFont() : resources->TvClassicTitleFont(), 0xFFFFFFFF,
                                200, 0.0f, 0.0f);
  m_pLapBoard = new ta_LapBoard;
  // 3. The run record.
  state.startMode = m_Mode == kTurns ? sv_RaceState::kTimeAttackTurns : sv_RaceState::kTimeAttack;
  // The record table keeps separate entries per track and player count.
  m_Record.entry = ta_RecordTable::Get()->EntryFor(g_TrackIndex, m_Record.players);
  const int playerDriver = g_HumanDrivers[0];
  // Driver indices 0 to 21 pair up into teams: index / 2 picks the team and the low bit picks its
  // first or second driver. Any index outside that range gives an empty team text and, below, no
  // car.
  const char* teamText = playerDriver >= 0 && playerDriver < 22 ? g_TeamNames[playerDriver / 2] : "";
  for (int p = 0; p < m_Record.players; ++p) {
    CopyName(m_Record.names[p], g_PlayerNames[p]);
    CopyName(m_Record.secondNames[p], teamText);
    // Every player's settings row starts at 1 in each word. LoadRecords and the turn changes may
    // overwrite it later.
    for (std::int32_t& word : s_Settings[p]) word = 1;
  }
  // In turns the entry is blanked, so the players only compete with laps from this session.
  if (m_Mode == kTurns) ta_RecordTable::MakeBlank(m_Record.entry);
  state.timeAttack = &m_Record;
  state.lapTrackers.clear();
  // 4. The description and the session.
  m_pDescription = new race_GrandPrix(m_pTrack, nullptr, 25000, 1,
                                      m_Mode == kTurns ? race_GrandPrix::kTimeAttackTwo : race_GrandPrix::kTimeAttack);
  // The record pointer is set before the session starts and set again after it.
  server.StartSession(m_pDescription);
  // The session start put the start mode back for a race; time attack keeps its own.
  state.startMode = m_Mode == kTurns ? sv_RaceState::kTimeAttackTurns : sv_RaceState::kTimeAttack;
  state.timeAttack = &m_Record;
  // 5. The start, 200 racing-line points before the line.
  PlaceStart();
  // 6. The player's car.
  info_Team* team = playerDriver >= 0 && playerDriver < 22 ? info_TeamList::Get()->Find(g_TeamNames[playerDriver / 2])
                                                           : nullptr;
  info_Driver* driver = team != nullptr ? ((playerDriver & 1) == 0 ? team->driver1Record : team->driver2Record) : nullptr;
  if (driver != nullptr) m_pCar = server.CreateCar(driver, team, m_StartPosition, m_StartOrientation);
  // Without a car the set-up stops here. Race checks m_pCar and returns at once.
  if (m_pCar == nullptr) {
    std::printf("ta_TimeAttack: no car for driver %d\n", playerDriver);
    return;
  }
  // The car starts hidden. StartRun shows it and hands it to the player.
  server.SendCarValue(m_pCar->ObjectIndex(), 0);
  // 7. The ghost.
  m_pGhost = server.CreateGhostCar(m_pCar, m_StartPosition, m_StartOrientation);
  if (m_pGhost != nullptr) server.SendCarValue(m_pGhost->ObjectIndex(), 0);
  // 8.
  state.lapTrackers.push_back(m_pCar->Tracker());
  server.Simulator().AddCar(m_pCar);
  ResetCar();
  sv_GhostLapStore& store = *sv_GhostLapStore::Get();
  store.Reset();
  // The ghost store pairs the car with its ghost. Restart repeats this reset-and-register step for
  // each new attempt.
  store.Register(m_pCar, m_pGhost);
  if (m_pGhost != nullptr) server.Simulator().AddCar(m_pGhost);
  StartRun();
  // 11. The introduction.
  if (m_Mode == kChallenge) {
    // Challenge mode loads the code generator and its font. EndChallenge releases both unless the
    // player restarts.
    ta_ResultCode::Get()->Load();
    hud_Resources::Get()->SecretCodeFont();
    ShowChallengeIntro(kIntroShots);
  } else {
    // Only the one-player run loads card records during the introduction. All modes other than the
    // challenge show the records board.
    ShowIntro(kIntroShots, m_Mode == kOnePlayer, 1);
  }
  app.Tick(0);
  if (cl_GameClient* client = app.Client()) client->ShowPlayerCamera(0);
  app.SetPauseAllowed(1);
  server.SendSetUpViews();
  server.SendDisplayMode(2);
  // 12.
  m_Best = m_Mode == kChallenge ? ta_LapRecord{kStandingBestStart, ta_RecordTable::TargetTime(m_Record.entry).split1,
                                               ta_RecordTable::TargetTime(m_Record.entry).split2}
                                : ta_RecordTable::TargetTime(m_Record.entry);
  ShowMessage(kTextStart, 0, 0);
  // 13.
  SwitchAidsOn();
  // The rules start last, after the message and the aids, and the stop flag is cleared so no
  // leftover turn end is seen.
  server.Rules().Start(&server);
  server.OnRaceStart();
  app.SetTimeAttackStop(0);
}

// The car, its tracker and driver record reset, the car placed at the start and handed
// to player 0's controls; its driver record takes the nearest racing-line point, so the
// car is simulated.
void ta_TimeAttack::ResetCar() {
  vantrasv_Server& server = *m_pApp->Server();
  m_pCar->Reset();
  // The tracker is reset along with the car, so lap timing starts again from the new start
  // position.
  if (m_pCar->Tracker() != nullptr) m_pCar->Tracker()->Reset();
  if (ai_Tracking* record = m_pCar->Tracking()) {
    record->Reset();
    const crv_Curve* line = server.TrackState().racingLine;
    // -1 is passed when the track has no racing line.
    record->SetLinePoint(line != nullptr ? line->NearestPoint(m_StartPosition) : -1);
  }
  m_pCar->SetServer(&server);
  m_pCar->SetPositionAndOrientation(m_StartPosition, m_StartOrientation,
                                    server.GetPolygon(m_StartPosition.x, m_StartPosition.z));
  m_pCar->SetPlayerIndex(0);
  m_pCar->SetController(0);
  // Clearing the lap fields to -1 stops Race from reading the previous attempt's lap as a new one.
  m_Record.lapsThisTurn = 0;
  m_Record.lapTime = m_Record.split1 = m_Record.split2 = -1;
}

void ta_TimeAttack::SwitchAidsOn() {
  // Called after every restart and turn change, so each attempt begins with the same aids for both
  // car and ghost.
  m_pCar->SetAids(1, 1, 1);
  if (m_pGhost != nullptr) m_pGhost->SetAids(1, 1, 1);
}

void ta_TimeAttack::StartRun() {
  game_Application& app = *m_pApp;
  vantrasv_Server& server = *app.Server();
  server.SendDisplayMode(0);
  std::vector<int>& controlled = server.ControlledCars();
  // Emptying the controlled list keeps the player from driving while the client loads.
  controlled.clear();
  server.SendControlledCars();
  // Waits while the local client's state reads 1, bounded by kMaxWaitFrames, so a client that
  // never loads cannot hang the run.
  for (long frame = 0; frame < kMaxWaitFrames && server.GetClientState(server.RaceState().localClient) == 1; ++frame)
    app.Tick(0);
  // Collisions are switched off, so the car and its ghost never touch.
  server.Simulator().SetCollisions(0);
  server.Simulator().Resume();
  server.OnRaceStart();
  if (cl_GameClient* client = app.Client()) client->SetIntroductionOver(1);
  // 10. The player's car shown and controlled.
  server.SendCarValue(m_pCar->ObjectIndex(), 1);
  controlled.push_back(m_pCar->ObjectIndex());
  server.SendControlledCars();
  app.Tick(0);
  server.SendDisplayMode(0);
}

// Ticks with drawing while the introduction camera has not flown its shot limit in laps
// and has not been skipped, and the session goes on. The flight moves 64 racing-line
// points a second only on drawn frames: a run that draws nothing ends when the race
// clock has run as long as the flight would take.
void ta_TimeAttack::RunIntroCamera(cam_Introduction* camera, int shotLimit) {
  game_Application& app = *m_pApp;
  const crv_Curve* line = app.Server()->TrackState().racingLine;
  // The flight time is in seconds, and a shot limit of 0 leaves only the one-second margin.
  // Example: 1280 points / 64 = 20 s per lap, so one shot gives 21 s.
  const float flight = (line != nullptr ? static_cast<float>(line->PointCount()) / 64.0f : 0.0f) *
                           static_cast<float>(shotLimit) + 1.0f;
  const float start = app.RaceTime();
  // A null camera ends the loop at once. So does a quit, a skip or the frame bound.
  for (long frame = 0; frame < kMaxWaitFrames && camera != nullptr && camera->Laps() < shotLimit &&
                       !camera->SkipRequested() && !app.Quit() && app.RaceTime() - start < flight;
       ++frame)
    app.Tick(1);
}

void ta_TimeAttack::ShowIntro(int shotLimit, int loadRecords, int showRecords) {
  game_Application& app = *m_pApp;
  cl_GameClient* client = app.Client();
  app.SetPauseAllowed(0);
  // There is no camera without a client, but the boards and ticks still run.
  cam_Introduction* camera = client != nullptr ? new cam_Introduction(client) : nullptr;
  if (camera != nullptr) {
    cam_Manager::Get()->Add(camera);
    cam_Manager::Get()->Select(camera);
  }
  // Records are loaded after one drawn frame, so the camera is already showing while the card
  // messages appear.
  if (loadRecords) {
    app.Tick(1);
    LoadRecords(&app);
  }
  app.Tick(1);
  ta_ResultsBoard* results = new ta_ResultsBoard(&m_Record);
  ta_MessageBoard* prompt = new ta_MessageBoard(m_pTitleText);
  prompt->Show(loc_StringTable::Get()->GetString(g_Region == 2 ? 703 : 971), 256.0f, 410.0f,
               g_Region == 2 ? -1 : 30, 0xFFFFFFFF, 0, 1, 0.0f, 1.0f, 0, g_Region == 2 ? 0 : 1);
  // kNoRank highlights no place on the board.
  if (showRecords) results->ShowAll(kNoRank);
  RunIntroCamera(camera, shotLimit);
  prompt->Hide();
  app.Tick(1);
  if (camera != nullptr) {
    // The camera is removed from the manager before it is deleted, so the manager never holds a
    // freed camera.
    cam_Manager::Get()->Remove(camera);
    delete camera;
  }
  // Three undrawn ticks let the game settle before pausing is allowed again and the boards go.
  for (int i = 0; i < 3; ++i) app.Tick(0);
  app.SetPauseAllowed(1);
  delete results;
  delete prompt;
}

void ta_TimeAttack::ShowChallengeIntro(int shotLimit) {
  game_Application& app = *m_pApp;
  cl_GameClient* client = app.Client();
  app.SetPauseAllowed(0);
  cam_Introduction* camera = client != nullptr ? new cam_Introduction(client) : nullptr;
  if (camera != nullptr) {
    cam_Manager::Get()->Add(camera);
    cam_Manager::Get()->Select(camera);
  }
  app.Tick(1);
  // The challenge introduction shows its own board instead of the records and the prompt.
  ta_ChallengeBoard* board = new ta_ChallengeBoard;
  board->Show();
  RunIntroCamera(camera, shotLimit);
  app.Tick(1);
  if (camera != nullptr) {
    cam_Manager::Get()->Remove(camera);
    delete camera;
  }
  for (int i = 0; i < 3; ++i) app.Tick(0);
  app.SetPauseAllowed(1);
  delete board;
}

void ta_TimeAttack::ShowMessage(int textId, int difference, int showTime) {
  // Does nothing when the lap board was never created.
  if (m_pLapBoard != nullptr) m_pLapBoard->Show(loc_StringTable::Get()->GetString(textId), difference, showTime);
}

// ---- Racing ------------------------------------------------------------------------------

void ta_TimeAttack::Race() {
  game_Application& app = *m_pApp;
  if (m_pCar == nullptr) return;
  for (;;) {
    // Cleared before each tick, so a value other than -1 afterwards was set during that tick.
    m_Record.lapTime = m_Record.split1 = m_Record.split2 = -1;
    app.Tick(1);
    if (app.Quit()) break;
    // A lap finished in the same tick as a restart request is ignored, so it is neither judged nor
    // stored.
    if (m_Record.lapTime != -1 && !app.RestartRequest()) OnLap(m_Record.lapTime);
    // Splits are handled after the lap. OnLap therefore builds its lap record from the splits seen
    // before this tick.
    if (m_Record.split1 != -1) OnSplit(0, m_Record.split1);
    if (m_Record.split2 != -1) OnSplit(1, m_Record.split2);
    // Restart clears the request, so it runs once per request.
    if (app.RestartRequest()) Restart();
    if (m_Mode == kTurns && app.TimeAttackStop()) NextTurn();
    // The challenge ends after kChallengeLaps laps. The other modes end only on a quit.
    if (m_Mode == kChallenge && m_LapsDriven >= kChallengeLaps) break;
  }
}

void ta_TimeAttack::OnLap(int lapTime) {
  snd_Interface::Get()->QueueCommandInt(kSoundLap, 1);
  if (host::TracesOn())
    std::printf("Time attack lap %d: %d.%03d s\n", m_LapsDriven + 1, lapTime / 1000, lapTime % 1000);
  // The lap carries the last two splits that OnSplit recorded.
  const ta_LapRecord driven{lapTime, m_LastSplits[0], m_LastSplits[1]};
  const bool first = m_LapsDriven == 0;
  ++m_LapsDriven;
  // While a replay plays, laps are still judged and shown but never written into the record table.
  const bool replaying = sv_ReplayRecorder::Get()->IsPlaying() != 0;
  if (m_Mode == kTurns) {
    // In turns, m_Best is shared by all players, while place and own best are kept per player.
    const int p = m_Record.currentPlayer;
    ++m_Record.lapsThisTurn;
    ++m_Record.entry->lapCounter;
    const LapVerdict verdict =
        JudgeLap(m_Record.entry, lapTime, driven, first, m_Best, m_PlayerBestRank[p], &m_PlayerBest[p]);
    if (verdict.insert) {
      // Rank is asked again before the insert, so it matches the rank JudgeLap used.
      const int rank = ta_RecordTable::Rank(m_Record.entry, lapTime);
      // Other players' places at or below the new one move down by one, and a place pushed off the
      // table becomes kNoRank. Example: another player holds place 2 and the new lap takes place
      // 1, so that player moves to place 3.
      for (int other = 0; other < m_Record.players; ++other)
        if (other != p && m_PlayerBestRank[other] != kNoRank && m_PlayerBestRank[other] >= rank) {
          ++m_PlayerBestRank[other];
          if (m_PlayerBestRank[other] >= ta_RecordTable::kPlaces) m_PlayerBestRank[other] = kNoRank;
        }
      if (!replaying) ta_RecordTable::Insert(m_Record.entry, driven, m_Record.names[p], m_Record.secondNames[p]);
    }
    // The turn's last lap shows no message. Race sees the stop flag and calls NextTurn.
    if (m_Record.lapsThisTurn >= m_Record.lapsPerTurn) {
      m_pApp->SetTimeAttackStop(1);
      return;
    }
    ShowMessage(verdict.text, verdict.difference, 1);
    return;
  }
  // Called without the own-best argument, so one-player and challenge laps are judged against the
  // run's best only.
  const LapVerdict verdict = JudgeLap(m_Record.entry, lapTime, driven, first, m_Best, m_BestRank);
  if (verdict.insert && !replaying)
    ta_RecordTable::Insert(m_Record.entry, driven, m_Record.names[0], m_Record.secondNames[0]);
  // Player 0's own best is still kept for these modes, taking the first lap or any faster one.
  if (first || lapTime < m_PlayerBest[0].time || m_PlayerBest[0].time == -1) m_PlayerBest[0] = driven;
  ShowMessage(verdict.text, verdict.difference, 1);
}

void ta_TimeAttack::OnSplit(int index, int split) {
  // The split is always recorded for the next lap record, even when no message is shown.
  m_LastSplits[index] = split;
  if (m_FirstSplit[index]) {
    // The first split of each kind shows nothing, because there is no earlier split to compare.
    m_FirstSplit[index] = 0;
    return;
  }
  const int bestSplit = index == 0 ? m_Best.split1 : m_Best.split2;
  // A negative difference means the split beat the best lap's split.
  ShowMessage(index == 0 ? kTextSplit1 : kTextSplit2, split - bestSplit, 1);
}

void ta_TimeAttack::Restart() {
  game_Application& app = *m_pApp;
  vantrasv_Server& server = *app.Server();
  if (m_pLapBoard != nullptr) m_pLapBoard->Hide();
  // Takes the car back from the computer in case an ending handed it over.
  m_pCar->SetAutopilot(0);
  server.SendSessionEvent(0);
  ResetCar();
  // The replay recorder and the ghost store restart together with the car, so the ghost follows
  // the new attempt.
  sv_ReplayRecorder::Get()->Restart();
  sv_GhostLapStore& store = *sv_GhostLapStore::Get();
  store.Reset();
  store.Register(m_pCar, m_pGhost);
  // The ghost is hidden until a new ghost lap exists.
  if (m_pGhost != nullptr) m_pGhost->AddLogEvent(sv_GhostLapStore::kLogHide);
  server.OnRaceStart();
  server.Rules().Reset();
  // Cleared after the reset, so Race does not restart again on the next tick.
  app.SetRestartRequest(0);
  SwitchAidsOn();
  ShowMessage(kTextStart, 0, 0);
}

void ta_TimeAttack::NextTurn() {
  game_Application& app = *m_pApp;
  const int p = m_Record.currentPlayer;
  // The outgoing player's row keeps 1 in its first three words. Word 3 follows whether the
  // next-corner sign is on now.
  for (int w = 0; w < 3; ++w) s_Settings[p][w] = 1;
  s_Settings[p][3] = g_Options.aids[4] != 0 ? 1 : 0;
  // Players take turns in a cycle. With three players, player 2 hands over to player 0.
  m_Record.currentPlayer = (p + 1) % m_Record.players;
  // Setting the request and then calling Restart directly clears it again at once, so Race will
  // not run a second restart.
  app.SetRestartRequest(1);
  Restart();
  // Between turns the introduction replays with the records board but without loading the card
  // again.
  ShowIntro(kIntroShots, 0, 1);
  if (cl_GameClient* client = app.Client()) {
    client->ApplyPlayerOneScheme();
    client->ShowPlayerCamera(0);
  }
  app.Server()->SendDisplayMode(2);
  ShowMessage(kTextStart, 0, 0);
  app.Server()->OnRaceStart();
  SwitchAidsOn();
  app.SetTimeAttackStop(0);
}

void ta_TimeAttack::HandToComputer() {
  vantrasv_Server& server = *m_pApp->Server();
  // The car keeps driving under the computer behind the results board and the challenge menu.
  m_pCar->SetAutopilot(1);
  m_pCar->SetPlayerIndex(-1);
  m_pCar->SetController(-1);
  // mend: the driver record kept the player's sub-state and the car no move-back
  // request, so the computer did not take the car on as a racing car put back on the
  // track; the record's sub-state becomes RACE and the car asks to be moved back.
  if (ai_Tracking* record = m_pCar->Tracking()) record->mode = ai_Tracking::kRace;
  m_pCar->SetPitEntryRefusal(1);
  // Sets a standing start on the race state so the computer runs the car as in a race.
  server.RaceState().startMode = sv_RaceState::kStandingStart;
}

void ta_TimeAttack::EndOnePlayer() {
  game_Application& app = *m_pApp;
  vantrasv_Server& server = *app.Server();
  // Player 0's settings row is refreshed before SaveRecords writes it to the card.
  for (int w = 0; w < 3; ++w) s_Settings[0][w] = 1;
  s_Settings[0][3] = g_Options.aids[4] != 0 ? 1 : 0;
  if (m_pLapBoard != nullptr) m_pLapBoard->Hide();
  server.SendDisplayMode(0);
  app.SetPauseAllowed(0);
  HandToComputer();
  if (m_pGhost != nullptr) m_pGhost->AddLogEvent(sv_GhostLapStore::kLogHide);
  app.Tick(0);
  // The ghost store is emptied after one tick, so the hide event is sent first.
  sv_GhostLapStore::Get()->Reset();
  if (cl_GameClient* client = app.Client()) {
    client->ShowDirectorCamera();
    if (cam_RaceDirector* director = client->DirectorCamera()) director->SetTarget(0, nullptr);
  }
  ta_ResultsBoard* results = new ta_ResultsBoard(&m_Record);
  results->ShowRecords(m_BestRank, m_Best);
  // The quit flag is cleared before saving. A quit still set would end SaveLoop at once.
  app.SetQuit(0);
  // The card prompts run while the results board is already up, before the player steps through
  // the records.
  SaveRecords(&app);
  hud_InputSink* sink = new hud_InputSink;
  for (long frame = 0; frame < kMaxWaitFrames && !results->Done(); ++frame) {
    app.Tick(1);
    // A button press or a quit moves the board on. The quit is cleared so it does not end the
    // session as well.
    if (sink->Pressed() || app.Quit()) {
      sink->ClearPressed();
      app.SetQuit(0);
      results->Next();
    }
  }
  delete sink;
  delete results;
}

void ta_TimeAttack::EndTurns() {
  game_Application& app = *m_pApp;
  if (m_pLapBoard != nullptr) m_pLapBoard->Hide();
  app.SetQuit(0);
  hud_InputSink* sink = new hud_InputSink;
  // With no lap driven there are no records to show, so a single message waits for a press or a
  // quit instead.
  if (m_LapsDriven > 0) {
    ta_ResultsBoard* results = new ta_ResultsBoard(&m_Record);
    results->ShowRecords(0, m_PlayerBest[0]);
    for (long frame = 0; frame < kMaxWaitFrames && !results->Done(); ++frame) {
      app.Tick(1);
      if (sink->Pressed() || app.Quit()) {
        sink->ClearPressed();
        app.SetQuit(0);
        results->Next();
      }
    }
    delete results;
  } else {
    ta_MessageBoard* board = new ta_MessageBoard(m_pTitleText);
    board->Show(loc_StringTable::Get()->GetString(703), 256.0f, 410.0f, -1, 0xFFFFFFFF, 0, 1, 0.0f, 1.0f, 0, 1);
    for (long frame = 0; frame < kMaxWaitFrames && !sink->Pressed() && !app.Quit(); ++frame) app.Tick(1);
    delete board;
  }
  delete sink;
}

void ta_TimeAttack::TickUnderMenu(void* context) {
  // The context must be the game_Application passed to the menu. A null context does nothing.
  game_Application* app = static_cast<game_Application*>(context);
  if (app == nullptr) return;
  // An undrawn tick, with the camera's post-render and the sound sources kept up to date while the
  // menu draws.
  app->Tick(0);
  cam_Manager::Get()->PostRender();
  snd_SoundSourceList::Get()->UpdateAll();
}

void ta_TimeAttack::EndChallenge(bool& again) {
  game_Application& app = *m_pApp;
  // Sixteen bytes hold the nine characters of "MM:SS.mmm" and the terminator.
  char timeText[16];
  char code[ta_ResultCode::kCodeChars + 1];
  FormatChallengeTime(m_Best.time, timeText, sizeof timeText);
  // The team index is the player's driver index / 2, as in SetUp.
  const int team = g_HumanDrivers[0] / 2;
  MakeCodeText(m_Best, team, code);
  HandToComputer();
  if (cl_GameClient* client = app.Client()) client->ShowDirectorCamera();
  // The menu is told whether the lap was under five minutes, measured within its hour as in
  // MakeCodeText.
  const bool under = (m_Best.time % kHourMs) / 60000 < 5;
  bool earned = false;
  // A code is only earned by beating the standing best. That best persists across runs, so an
  // equal or slower lap shows the placeholder instead.
  if (m_Best.time < s_StandingBest) {
    s_StandingBest = m_Best.time;
    earned = true;
  } else {
    std::strcpy(code, "AAAAAAAA");
  }
  if (host::TracesOn()) std::printf("Time attack code challenge: best lap %s, code %s\n", timeText, code);
  menu_TimeAttackResult* result =
      new menu_TimeAttackResult(&ta_TimeAttack::TickUnderMenu, &app, under ? 1 : 0, earned ? 1 : 0, timeText, code);
  const int choice = result->Run();
  delete result;
  if (host::TracesOn()) std::printf("Time attack result menu: %d\n", choice);
  app.SetQuit(0);
  // Choice 0 restarts the challenge: the lap count goes back to zero and RunAll races again. The
  // code font and generator stay loaded for that next run.
  if (choice == 0) {
    // Restart: three more laps.
    m_LapsDriven = 0;
    app.SetRestartRequest(1);
    Restart();
    again = true;
    return;
  }
  // Any other choice releases what SetUp loaded for the challenge.
  hud_Resources::Get()->ReleaseSecretCodeFont();
  app.Server()->SendDisplayMode(0);
  sv_GhostLapStore::Get()->Reset();
  ta_ResultCode::Destroy();
}

// ---- The memory card -------------------------------------------------------------------

void ta_TimeAttack::LoadRecords(game_Application* app) {
  // Port 255 means no card port has been chosen, so nothing is loaded.
  if (g_SaveCardPort == 255) return;
  const int port = g_SaveCardPort;
  TextObject text(hud_Resources::Get()->MicrobusFont(), 0xFFFFFFFF, 200, 0.0f, 0.0f);
  ta_MessageBoard board(&text);
  // Shows a text for the given number of frames, cut short by a quit. At 60 frames a second, as
  // kMaxWaitFrames counts, 240 frames is four seconds.
  auto showFor = [&](int textId, int frames) {
    board.Show(loc_StringTable::Get()->GetString(textId), 256.0f, 410.0f, -1, 0xFFFFFFFF, 0, 0, 0.0f, 1.0f, 0, 1);
    for (int f = 0; f < frames && !app->Quit(); ++f) app->Tick(1);
    board.Hide();
  };
  showFor(597, 240);
  if (!mc_Manager::IsCardPresent(port)) {
    showFor(650, 180);
    return;
  }
  // An unformatted card is left alone without any message.
  if (!mc_Manager::IsFormatted(port)) return;
  static std::uint8_t s_Buffer[ta_RecordTable::kSaveBytes];
  mc_Manager::RequestLoad(port, "timeattack", mc_Manager::kKindGame, s_Buffer, sizeof s_Buffer);
  // Waits for the card to go idle, bounded by kMaxWaitFrames.
  for (long f = 0; f < kMaxWaitFrames && !mc_Manager::IsIdle(port); ++f) app->Tick(1);
  std::int32_t settings[kSettingsWords];
  // Settings are only taken over when the load succeeded and ReadSave accepted the buffer. They go
  // into player 0's row and into the options.
  if (!mc_Manager::HasFailed() && ta_RecordTable::Get()->ReadSave(s_Buffer, sizeof s_Buffer, settings)) {
    showFor(657, 180);
    std::memcpy(s_Settings[0], settings, sizeof settings);
    SettingsToOptions(settings);
  }
  // The spare entry is blanked on every path that reaches the end of the load, whether or not
  // anything was read.
  ta_RecordTable::MakeBlank(&ta_RecordTable::Get()->EntryAt(ta_RecordTable::kSpareEntry));
}

namespace {

// The save loop's states.
enum SaveState { kAsk = 0, kCheck = 1, kNoCard = 2, kUnformatted = 3, kNoSpace = 4, kSave = 5, kFormat = 6, kFind = 7,
                 kLeave = -1 };
// The record prompts' answers.
constexpr int kYes = menu_TimeAttackRecord::kYes;
constexpr int kThisPort = menu_TimeAttackRecord::kThisPort;
constexpr int kLeaveItem = menu_TimeAttackRecord::kLeave;
// 81920 bytes, that is 80 × 1024.
constexpr int kSaveRoom = 81920;

}  // namespace

// Runs the same loop as SaveRecords, but reports each state passed as bit 1 << state in visited.
// kLeave is never recorded, because the loop stops before recording it.
int ta_TimeAttack::SaveLoopForTest(game_Application* app, int* visited) { return SaveLoop(app, visited); }

bool ta_TimeAttack::SaveFits(game_Application* app, int port) {
  // Enough free room settles it without reading the card.
  if (mc_Manager::GetFreeBytes(port) >= kSaveRoom) return true;
  // Short of room, the save still fits where the file or its placeholder keeps the
  // space: the file's first kilobyte is read, then the placeholder's.
  static std::uint8_t s_Probe[1024];
  mc_Manager::RequestLoad(port, "timeattack", mc_Manager::kKindGame, s_Probe, sizeof s_Probe);
  for (long f = 0; f < kMaxWaitFrames && !mc_Manager::IsIdle(port); ++f) app->Tick(1);
  if (mc_Manager::HasFailed()) {
    mc_Manager::RequestLoadPlaceholder(port, "timeattack", mc_Manager::kKindGame, s_Probe, sizeof s_Probe);
    for (long f = 0; f < kMaxWaitFrames && !mc_Manager::IsIdle(port); ++f) app->Tick(1);
  }
  // HasFailed reports the last card operation, so it reflects the placeholder load whenever the
  // first load failed.
  return !mc_Manager::HasFailed();
}

void ta_TimeAttack::SaveRecords(game_Application* app) { SaveLoop(app, nullptr); }

// The loop of states that saves "timeattack" on the chosen card port c (port 0 when
// none was chosen), ticking once a pass; returns the last state before it ended. visited
// (when given) gets a bit for every state passed.
int ta_TimeAttack::SaveLoop(game_Application* app, int* visited) {
  // c is 0 or 1, and c ^= 1 below switches to the other port.
  int c = g_SaveCardPort == 255 ? 0 : g_SaveCardPort;
  TextObject text(hud_Resources::Get()->MicrobusFont(), 0xFFFFFFFF, 200, 0.0f, 0.0f);
  TextObject second(hud_Resources::Get()->MicrobusFont(), 0xFFFFFFFF, 200, 0.0f, 0.0f);
  ta_MessageBoard board(&text);
  ta_MessageBoard board2(&second);
  // A message for 2 s, centred at y 410; the loop ticks until it has faded.
  auto message = [&](int textId) {
    board.Show(loc_StringTable::Get()->GetString(textId), 256.0f, 410.0f, -1, 0xFFFFFFFF, 1, 0, 2.0f, 1.0f, 0, 1);
    for (long f = 0; f < kMaxWaitFrames && board.IsShown(); ++f) app->Tick(1);
  };
  // A prompt of the kind for port c, with the game ticking under it; -> its code. Without
  // a pad in either port nobody can answer: the game chooses the first item for the
  // player once the prompt has been drawn, as it presses the classification's button.
  bool unanswered = false;
  struct Under {
    game_Application* app;
    menu_TimeAttackRecord* menu;
    int frames;
  };
  auto dialog = [&](int kind, int variant = 0) {
    // The menu's pointer is filled in after construction but before Run, so the callback sees it
    // from the first frame.
    Under under{app, nullptr, 0};
    menu_TimeAttackRecord menu(
        [](void* context) {
          Under* u = static_cast<Under*>(context);
          TickUnderMenu(u->app);
          inp_PadManager* pads = inp_PadManager::Get();
          if (++u->frames >= 2 && !pads->IsConnected(0) && !pads->IsConnected(1) && u->menu->Result() < 0)
            u->menu->SetResult(0);
        },
        &under, kind, c, 0, variant);
    under.menu = &menu;
    const int code = menu.Run();
    // A negative code means the menu ended without an answer. The loop stops after this pass.
    if (code < 0) unanswered = true;
    return code;
  };
  // Leave: confirmed, the save port is forgotten and the loop ends.
  auto leave = [&](int back) {
    // Without a pad in port 0, leaving counts as confirmed.
    const int confirmed = inp_PadManager::Get()->IsConnected(0) ? menu_Confirm().Run() : 1;
    if (confirmed == 1) {
      g_SaveCardPort = 255;
      // Only a confirmed leave forgets the port. Otherwise the loop returns to the given state.
      return static_cast<int>(kLeave);
    }
    return back;
  };
  // A remembered port whose card has not changed goes straight to the space check. Any other case
  // starts by asking.
  int state = g_SaveCardPort != 255 && !mc_Manager::IsCardChanged(c) ? kCheck : kAsk;
  int last = state;
  for (long pass = 0; pass < kMaxWaitFrames && state != kLeave; ++pass) {
    // Each pass draws one frame before handling its state.
    app->Tick(1);
    // mend: a quit (the session's end, the "quit" command) while the records were
    // offered ended every dialog unanswered, and the unanswered confirmation of leave
    // sent the loop back to its first question: it asked again and again for minutes.
    // A quit now ends the loop; nothing is saved and the save port stays as it was.
    if (app->Quit()) {
      std::printf("Time attack records not saved: the session was quit\n");
      break;
    }
    // last is set after the quit check, so a quit returns the state of the previous pass.
    last = state;
    if (visited != nullptr) *visited |= 1 << state;
    switch (state) {
      case kAsk: {
        const int code = dialog(3);
        // Yes takes port c. Leave asks for confirmation, and any other answer offers the other
        // port.
        if (code == kYes) {
          g_SaveCardPort = static_cast<std::uint8_t>(c);
          state = kFind;
        } else if (code == kLeaveItem) {
          state = leave(kAsk);
        } else {
          c ^= 1;
          state = kAsk;
        }
        break;
      }
      case kFind: {
        if (!mc_Manager::IsCardPresent(c)) {
          state = kNoCard;
        } else if (!mc_Manager::IsFormatted(c)) {
          state = kUnformatted;
        } else {
          static std::uint8_t s_Probe[ta_RecordTable::kSaveBytes];
          // Looks for an existing save on the card. Finding one goes straight to the space check.
          mc_Manager::RequestLoad(c, "timeattack", mc_Manager::kKindGame, s_Probe, sizeof s_Probe);
          for (long f = 0; f < kMaxWaitFrames && !mc_Manager::IsIdle(c); ++f) app->Tick(1);
          if (!mc_Manager::HasFailed()) {
            state = kCheck;
          } else {
            // With no save found, the player is asked whether to use this card anyway. Yes also
            // remembers the port.
            const int code = dialog(6);
            if (code == kYes) {
              g_SaveCardPort = static_cast<std::uint8_t>(c);
              state = kCheck;
            } else if (code == kLeaveItem) {
              state = leave(kFind);
            } else {
              c ^= 1;
              state = kAsk;
            }
          }
        }
        break;
      }
      case kCheck:
        if (!mc_Manager::IsCardPresent(c)) {
          state = kNoCard;
        } else if (!mc_Manager::IsFormatted(c)) {
          state = kUnformatted;
        } else {
          // The card is present and formatted, so only the room is left to check.
          state = SaveFits(app, c) ? kSave : kNoSpace;
        }
        break;
      case kNoCard: {
        const int code = dialog(2);
        // kThisPort asks again about the same port. Any other answer apart from leave switches
        // ports.
        if (code == kLeaveItem) state = leave(kAsk);
        else if (code == kThisPort) state = kAsk;
        else {
          c ^= 1;
          state = kAsk;
        }
        break;
      }
      case kUnformatted: {
        // Declining to format returns to asking without switching ports.
        state = dialog(0) == kYes ? kFormat : kAsk;
        break;
      }
      case kNoSpace: {
        const int code = dialog(1);
        if (code == kLeaveItem) state = leave(kAsk);
        else if (code == kThisPort) state = kAsk;
        else {
          c ^= 1;
          state = kAsk;
        }
        break;
      }
      case kSave: {
        // The two lines of text depend on the region and the port number.
        board.Show(loc_StringTable::Get()->GetString(g_Region == 2 ? 815 + c : 814 - c), 256.0f, 380.0f, -1,
                   0xFFFFFFFF, 0, 0, 0.0f, 1.0f, 0, 1);
        board2.Show(loc_StringTable::Get()->GetString(g_Region == 2 ? 817 + c : 436), 256.0f, 410.0f, -1,
                    0xFFFFFFFF, 0, 0, 0.0f, 1.0f, 0, 1);
        static std::uint8_t s_Save[ta_RecordTable::kSaveBytes];
        // Only player 0's settings row goes into the save with the records.
        ta_RecordTable::Get()->WriteSave(s_Settings[0], s_Save);
        mc_Manager::LoadIcon();
        mc_Manager::RequestSave(c, "timeattack", mc_Manager::kKindGame, s_Save, sizeof s_Save);
        for (long f = 0; f < kMaxWaitFrames && !mc_Manager::IsIdle(c); ++f) app->Tick(1);
        board.Hide();
        board2.Hide();
        if (!mc_Manager::HasFailed()) {
          message(821);
          // A successful save keeps the chosen port for next time, unlike leave, which forgets it.
          state = kLeave;
        } else {
          // The card's saves are no longer what was last seen: the next save asks
          // again which port to take.
          mc_Manager::MarkCardChanged(0);
          mc_Manager::MarkCardChanged(1);
          const int code = dialog(4);
          if (code == kLeaveItem) state = leave(kAsk);
          else if (code == kThisPort) state = kAsk;
          else {
            c ^= 1;
            state = kAsk;
          }
        }
        break;
      }
      case kFormat: {
        int code = 0;
        if (!mc_Manager::IsCardPresent(c)) {
          state = kNoCard;
          break;
        }
        if (mc_Manager::IsFormatted(c)) {
          // A card that is already formatted is not formatted again. Variant 1 of the prompt is
          // shown instead.
          code = dialog(5, 1);
        } else {
          board.Show(loc_StringTable::Get()->GetString(791), 256.0f, 380.0f, -1, 0xFFFFFFFF, 0, 0, 0.0f, 1.0f, 0, 1);
          board2.Show(loc_StringTable::Get()->GetString(c == 0 ? 792 : 793), 256.0f, 410.0f, -1, 0xFFFFFFFF, 0, 0,
                      0.0f, 1.0f, 0, 1);
          mc_Manager::RequestFormat(c);
          for (long f = 0; f < kMaxWaitFrames && !mc_Manager::IsIdle(c); ++f) app->Tick(1);
          board.Hide();
          board2.Hide();
          if (!mc_Manager::HasFailed()) {
            message(794);
            // After a successful format the loop checks the card again and can then save.
            state = kCheck;
            break;
          }
          // A failed format shows variant 0 of the same prompt. Its answer is handled like the
          // other error prompts.
          code = dialog(5, 0);
        }
        if (code == kLeaveItem) state = leave(kAsk);
        else if (code == kThisPort) state = kAsk;
        else {
          c ^= 1;
          state = kAsk;
        }
        break;
      }
      default:
        // Any state not handled above ends the loop.
        state = kLeave;
        break;
    }
    // A prompt that ended unanswered (its frame bound) ends the loop: nothing is saved,
    // rather than the port switching back and forth.
    if (unanswered) {
      std::printf("Time attack records not saved: a prompt went unanswered\n");
      break;
    }
  }
  // Returns the last state that was handled. SaveLoopForTest hands it back to its caller.
  return last;
}
