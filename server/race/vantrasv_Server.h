// The race server: the net_Server of every race session, which owns the simulation and
// the race's state. The application makes it when a session starts and deletes it when
// the session ends.
//
// It owns the simulator (sv_Simulator), the track state (sv_TrackState: surface curves,
// event lists, position sets), the race state (sv_RaceState), the session screens
// (sv_QualScreens) and the race rules (race_Rules), and the session's random generator.
// The cars, their lap trackers and driver records belong to the simulator set-up's pool
// (sim_Setup), which the server frees when it goes.
//
// A session: StartSession (race description) loads the track (LoadTrack), selects the
// track's set-up, and puts the cars of the driver list on the grid or in their garages
// (SetupGrid), announcing each to the clients. Each frame the application runs the
// server's steps (Simulate, stepsPerTick times), writes every object's state into the
// clients' areas and calls Frame, which runs the due timed events and sends the areas.
//
// The server's files: this one (construction, console, client messages, writers, the
// session start, the car queries), _Track (track load, height and polygon queries),
// _Grid (grid set-up, car and ghost creation), _Simulate (the fixed step, the state
// hash) and _RaceFlow (the race-control calls the step and the cars make).
#pragma once

#include <cstdint>

#include "core/maths/Matrix33R.h"
#include "core/maths/Vector.h"
#include "core/maths/crt_Random.h"
#include "server/net/net_Server.h"
#include "server/race/sv_RaceState.h"
#include "server/race/sv_Simulator.h"
#include "server/race/sv_TimedEvents.h"
#include "server/race/sv_TrackState.h"

class crv_Curve;
class info_Driver;
class info_Team;
class race_DriverList;
class race_GrandPrix;
class race_LapTracker;
class race_Rules;
class sv_QualScreens;
class sv_StateBuffer;
class sv_StateHash;
class vantrasv_CarDynamics;

class vantrasv_Server : public net_Server {
 public:
  // Kinds of msg_AddCar's flags word.
  static constexpr int kAddCarControlled = 4;  // the receiving client drives the car
  static constexpr int kAddCarGhost = 2;
  // The kind msg_AddObject gives the simulator's objects on a track load.
  static constexpr int kObjectKindPiece = 128;
  // The pool's pieces keep the object table's last 161 slots (piece j at 351 + j); cars
  // are registered below them.
  static constexpr int kFirstPieceId = 351;

  // The base (the session passes "Vantra Game", 8 players and flag 1); the simulator
  // (paused), the track state, the race state and the session screens; the handlers of
  // the clients' messages; "sv track" and "sv restart", and the key "r" bound to
  // "sv restart"; the race rules; then the simulator set-up with its car pool.
  vantrasv_Server(net_ServerTransport* transport, const char* address, const char* name, int maxPlayers, int flag);
  // Frees the set-up and its cars (which leave the broadphase), the state blocks, the
  // replay recorder and the ghost store; releases the track; destroys the rules, the
  // simulator, the track state, the race state and the session screens; empties the
  // pair set; then the base.
  ~vantrasv_Server() override;

  // The race server of the running session (the most recent server made), or null.
  static vantrasv_Server* Get();
  // host: a fresh machine counts its sessions from 0 again (each session's generator is
  // seeded from the count) and has no race server, whatever an earlier machine of this
  // process left running (its server lay in that machine's memory). On the server's
  // start-up list.
  static void StartUp();

  // Once per frame after the steps: a pending restart is carried out, the due timed
  // events run, then every client's area is sent.
  void Frame() override;

  // ---- The session ------------------------------------------------------------------
  // The description goes to every client, the results are made, the track is loaded and
  // its set-up selected, the difficulty set; practice and qualifying get their session
  // screen; in time attack (kinds 9 and 10) that is all. Otherwise the cars of the driver
  // list are placed (SetupGrid) and announced to every client with their grid
  // positions, and the controlled cars are listed in player order. A track without its
  // description script, whose surface or curve file does not load, or whose racing line
  // has no start-finish line in its event file stops the program on the fatal error
  // screen, naming the file, before any car is placed.
  void StartSession(race_GrandPrix* description);
  // Loads the track's server data (see _Track.cpp) under a name "tracks\<base>\<base>".
  // A name that is not under "tracks\" loads nothing and reports it.
  void LoadTrack(const char* name);
  // The curve set back to its cache, the surface's arrays freed, no pending restart.
  void ReleaseTrack();
  // The surface height under (x, z): from the cached triangle, then from scratch; a
  // point off the surface stops the program ("Couldn't get height for pos %f,%f\n").
  float GetHeight(float x, float z);
  // The same search, returning the triangle ("Couldn't get polygon for pos %f,%f\n").
  int GetPolygon(float x, float z);
  // Places the session's cars (see _Grid.cpp). An entry without a driver, without a
  // set-up entry or beyond the car pool is left out with a message; a pit start whose
  // garage path is missing is refused with a message and that car is not placed. A grid
  // start with no grid position for a car stops the program on the fatal error screen,
  // naming the grid file (missing, damaged, or with too few places).
  void SetupGrid(race_DriverList* list);
  // A driver's car placed at a spot outside the grid set-up (time attack); null when the
  // driver has no car.
  vantrasv_CarDynamics* CreateCar(info_Driver* driver, info_Team* team, const Vec4& position,
                                  const Matrix33R& orientation);
  // The time-attack ghost: the car of the source driver's team mate; null when there is
  // none.
  vantrasv_CarDynamics* CreateGhostCar(vantrasv_CarDynamics* source, const Vec4& position,
                                       const Matrix33R& orientation);
  // Two game modes call it; it does nothing.
  void Idle() {}
  // The state byte client n last reported (0 outside the table).
  int GetClientState(int n) const;

  // ---- The fixed step ----------------------------------------------------------------
  // One step of 1/60 s (see _Simulate.cpp).
  void Simulate();
  // The per-step tracking of every car along the racing line (its driver record's line
  // point, its pit-lane and pit-box points), firing the timing and driver events of the
  // nodes it passes, its lap tracker's own point and lap fraction, then the road order
  // and, every 30th call, the running order (see _Timing.cpp).
  void TrackProgress();
  // A hash of the session's state: what the steps read and write (StepHash) and the
  // race rules beside them. Equal hashes after equal inputs are what determinism means
  // here.
  std::uint64_t StateHash();
  // A hash of what the steps read and write: the clock, the generator, the race flow's
  // words, the timed events, the results, the weather's wetness and rain, the cars with
  // their state blocks, lap trackers and driver records, the pieces, the simulator's
  // lists and the pair set. A replay repeats it step by step (the rules, idle while a
  // replay plays, are left out).
  std::uint64_t StepHash();

  // ---- The instant replay's snapshots (see _Replay.cpp) ------------------------------
  // Every value a step reads, saved into the buffer or put back from it field by field.
  void TransferReplayState(sv_StateBuffer& buffer);
  // A recording buffer's snapshot; putting one back also darkens the start lights, tells
  // the clients (msg_Event38 {1}) and, outside a single race and game type 7, puts the
  // in-race display in its replay mode.
  void SaveReplayState(sv_StateBuffer& buffer);
  void RestoreReplayState(sv_StateBuffer& buffer);
  // The live state when a replay begins, with the pause time and the start lights'
  // lamps; putting it back shows the display again and sends every car's lap count.
  void SaveLiveState(sv_StateBuffer& buffer);
  void RestoreLiveState(sv_StateBuffer& buffer);

  // ---- Writers (each composes one record into clients' areas) ------------------------
  void SendDisplayMode(int mode);                                        // 75, every client
  void SendObject(int client, int id, int kind, int word, const char* name);  // 35
  void SendAddCar(int client, int carId, int flags, int controller, int setupIndex, int sourceId);  // 36
  void SendWarmupLapStart();                                             // 63, every client
  void SendSessionStateChange();                                         // 30, every client
  // Takes the car out of the simulator and its object slot; unless keepLists, out of the
  // lap trackers and the controlled cars too; msg_CarRemoved {id} to every client. The
  // car stays in the set-up's pool.
  void RemoveCar(vantrasv_CarDynamics* car, int keepLists);

  // ---- Lap timing and classification (see _Timing.cpp) ------------------------------
  // The server clock in whole milliseconds, from the integer step count: exact however
  // long the session runs.
  int ClockMs() const { return static_cast<int>(ClockSteps() * 1000 / kStepsPerSecond); }
  // The sector times of the tracker's lap at the lines "i1", "i2" and "sf".
  void SectorTime1(race_LapTracker* tracker);
  void SectorTime2(race_LapTracker* tracker);
  void SectorTime3(race_LapTracker* tracker);
  // msg_SectorTime {car, index, sector time ms, the session best before this time}.
  void SendSectorTime(race_LapTracker* tracker, int index);
  // A counted crossing of the start/finish line, before the tracker's state is reset
  // and its laps raised: best laps and positions, the winner and the finishers, the
  // chequered flag and the race end, then msg_LapInfo.
  void OnLapCompleted(race_LapTracker* tracker);
  // The points of the classification's first six, then each entry as msg_Classification
  // in classification order (game type 7: the winner's points only, nothing sent).
  void SendResults();
  void SendShowClassification(int unused = 0);
  void SendLapTime(const race_LapTracker* tracker);  // 79, every client
  void SendLapInfo(const race_LapTracker* tracker);  // 46, every client
  // The milliseconds a line was crossed at (ClockMs); tests of long sessions set the
  // clock and read it back.

  // ---- Race-control messages to the clients (see _Messages.cpp) ----------------------
  void SendRaceFlag(int carId, int kind, int code, const char* text, int duration);  // 13
  void SendSessionEvent(int value);                                      // 38
  void SendControlledCars();                                             // 39
  void SendOneControlledCar();                                           // 39 {1, 0}
  void SendSetUpViews();                                                 // 40
  void SendStartPresentation();                                          // 41
  void SendCarValue(int carId, int value);                               // 43
  void SendStartLights(int state);                                       // 44
  void SendRailCamera(int value);                                        // 66
  void SendScreenMode(int mode);                                         // 55
  // msg_ReplayRequested to every client, then the replay recorder is asked: a replay
  // starts, or the one playing stops.
  void RequestReplay(int value);                                         // 54
  void SendWrongWay(vantrasv_CarDynamics* car);                          // 76, its controller
  void SendChequeredFlag(int winnerId);                                  // 60
  void SendSessionTimeLimit(int seconds);                                // 34
  void SendRaceStarted();                                                // 45
  void SendSessionOver(int carId);                                       // 81, its owner
  void SendCarFinishedEvent(int carId);                                  // 59, its owner
  // The client of the driver-list entry the car was made for; -1 for a computer car.
  int OwnerClient(int carId) const;

  // ---- The race flow (see _RaceFlow.cpp) --------------------------------------------
  // The skill level's grip on the race's track record, and the aids it allows.
  void SetDifficulty();
  // A member of the server run with argument once the server clock reaches time.
  void ScheduleEvent(sv_TimedEvents::Handler handler, int argument, float time);
  int PendingEvents() const { return m_Events.Count(); }
  const sv_TimedEvents& Events() const { return m_Events; }
  // "sv restart": the session restarts at the next frame.
  void CmdRestart() { m_PendingRestart = 1; }
  // The cars back on the grid (not in time attack), the weather restarted, the session
  // clock (practice, qualifying, warm-up) or the start sequence (a race); the rules reset.
  void Restart();
  // The start sequence: lights 6, 1 .. 5 a second apart from 2 s after the call, then
  // 0 and the green light 1 to 3 s (the session's generator) later; a warm-up lap start
  // goes green at once.
  void StartRace();
  void OnStartLights(int state) { SendStartLights(state); }
  void OnRaceStart(int unused = 0);
  // Practice, qualifying and warm-up: the clock and its limit (2700 s for the third
  // practice, 1800 s for the warm-up, 3600 s otherwise), the computer cars' run plans.
  void StartSessionClock();
  void OnSessionClock(int unused = 0);
  void PlanComputerRuns();
  // Once a frame (the application's tick): the session screens, the practice clock and
  // close-down.
  void UpdateSession();
  void CheckSessionCar(vantrasv_CarDynamics* car);
  void CloseSession();
  // mend: works from the reference lap only when it is a real lap time; otherwise from
  // the track's reference lap (see _RaceFlow.cpp).
  void SimulateQualifying();
  void ComputerTakesAll();
  // The session ends: by game type and kind, the classification of a race.
  void EndSession();
  void FinishClassification(int projectAll);
  void CloseRace(float delay);
  void OnRaceOver(int unused = 0);
  void EndSessionEvent(int unused = 0);
  // The warm-up lap start: ends when more than 20 cars, or every car of a smaller
  // field, are lined up (see _RaceFlow.cpp), or when the player skips it.
  void CheckWarmupLapCars();
  void OnWarmupLapInput(int port, int buttons);
  void SendFadeIn();
  void OnWarmupLapFaded(int unused = 0);
  int FadeSent() const { return m_FadeSent; }
  // Whether as many clients report state 3 (ready) as there are clients.
  bool AllClientsReady() const;
  bool IsScreenMode1() const;

  // ---- Pit stops and car events (see _Pits.cpp) -----------------------------------
  // A car that cannot go on (out of fuel, a wheel lost, the engine broken): classified
  // as not classified 10 s later, once, while the race runs.
  void CarBroken(vantrasv_CarDynamics* car);
  void OnBrokenCarClassified(int carId);
  // A piece came off: the car's lost pieces are cleared 20 s later.
  void SchedulePieceRebuild(vantrasv_CarDynamics* car);
  // msg_PitStopEnter {car id, word} / msg_PitStopLeave {car id} to every client, the
  // car's wrong-way warning off / on again.
  void SendPitLaneEnter(int carId, int word);
  void SendPitLaneLeave(int carId);
  // The car reached its pit box; a computer car's stop lasts 10 s and reports 8000 ms.
  void PitStopArrive(race_LapTracker* tracker);
  void PitStopDone(race_LapTracker* tracker);
  void PitStopDoneById(int id);
  void SendPitStopBoxed(int carId);                  // 51
  void SendPitStopService(int carId, int duration);  // 52
  void SendHandOver(int carId);                      // 50
  void SendCarOfInterest(int value, int carId);      // 48
  // 1 s after a car's last crossing: its event to its owner, the computer drives it home.
  void OnCarEvent(int carId);
  void CarFinished(vantrasv_CarDynamics* car);
  // Qualifying's 12 laps done: the screens, the computer drives, msg_Event81.
  void OnPlayerCarEvent(int carId);
  void SchedulePlayerEvent();
  // The clock when the car's racing-line point was last searched afresh (the wrong-way
  // warning waits 0.5 s after it).
  float PointSearchTime(const vantrasv_CarDynamics* car) const;

  // ---- Finders -----------------------------------------------------------------------
  // The simulator's car with that object id, or null.
  vantrasv_CarDynamics* FindCar(int objectId) const;
  // The n-th car (from 0, in the simulator's order) driven by a controller or a client.
  vantrasv_CarDynamics* GetControlledCar(int n) const;

  sv_Simulator& Simulator() { return *m_pSimulator; }
  sv_TrackState& TrackState() { return *m_pTrackState; }
  sv_RaceState& RaceState() { return *m_pRaceState; }
  const sv_RaceState& RaceState() const { return *m_pRaceState; }
  sv_QualScreens& QualScreens() { return *m_pQualScreens; }
  race_Rules& Rules() { return *m_pRules; }
  const race_Rules& Rules() const { return *m_pRules; }
  // The session's own generator (the program's generator's rule, a state of its own):
  // seeded at every session start, so nothing the presentation draws changes a race.
  crt::Generator& Random() { return m_Random; }
  int NotSpa() const { return m_NotSpa; }
  int PendingRestart() const { return m_PendingRestart; }
  // The racing line of the loaded track, or null.
  crv_Curve* RacingLine() const;

  // The seed of every session's generator.
  static constexpr std::uint32_t kSessionSeed = 1;

 private:
  // Console commands of zone "sv".
  int CmdTrack(int argc, char** argv);
  int CmdRestartCommand(int argc, char** argv);

  // Client messages.
  void OnObjectMessage(net_MessageReader& reader);
  void OnCarCommand(net_MessageReader& reader);
  void OnRemoveCar(net_MessageReader& reader);
  void OnClientState(net_MessageReader& reader);
  void OnNextCarInRace(net_MessageReader& reader);
  void OnPreviousCarInRace(net_MessageReader& reader);
  void OnNextCarOnRoad(net_MessageReader& reader);
  void OnPreviousCarOnRoad(net_MessageReader& reader);
  void OnWantCar(net_MessageReader& reader);
  void OnPitRequest(net_MessageReader& reader);
  // The walk of a car query along one of the four orders (0 ahead in the race, 1
  // behind in the race, 2 ahead on the road, 3 behind on the road).
  void AnswerCarQuery(net_MessageReader& reader, int order);
  // Whether a car may be viewed (not retired or disqualified; in a single race, driving).
  bool Viewable(const vantrasv_CarDynamics* car, bool anyState) const;
  void SendViewedCar(int client, int player, int carId);
  // A record of that type with no fields, or one int, into every active client's area.
  void SendToAll(int type);
  void SendToAll(int type, int value);
  // The timed event of SchedulePieceRebuild: the car's lost pieces are cleared.
  void OnPieceRebuild(int carId);
  void OnPitStopDone(int carId);
  void OnScreensHide(int unused);
  // mend: a session ended during its warm-up lap left the warm-up lap's input handlers
  // in force, and the pads then reached nothing. The server's end puts the event
  // system's defaults back when its handlers are still in force.
  void ReleaseWarmupInput();
  // The tracker of the car with that object id, or null.
  race_LapTracker* TrackerOf(int carId) const;

  // _Simulate.cpp: the state hash of the steps.
  void HashSteps(sv_StateHash& hash);

  // _Track.cpp
  // Where (x, z) lies on the surface, searching from the cached triangle and then from
  // scratch: the triangle, or -1.
  int LocateCached(float x, float z);
  // The cached triangle of those searches, saved or put back (the replay's snapshots).
  void TransferPolygonCache(sv_StateBuffer& buffer);

  sv_Simulator* m_pSimulator;
  sv_TrackState* m_pTrackState;
  sv_RaceState* m_pRaceState;
  sv_QualScreens* m_pQualScreens;
  race_Rules* m_pRules = nullptr;
  int m_PendingRestart = 0;
  int m_NotSpa = 1;
  crt::Generator m_Random{kSessionSeed};
  sv_TimedEvents m_Events;
  int m_BrokenReported[23] = {};  // by the car's index in the set-up's pool
  float m_PointSearchTime[23] = {};  // by the car's index in the set-up's pool
  int m_FadeSent = 0;
  int m_LastButtons[2] = {-1, -1};   // the warm-up handler's last pad word per port
  int m_TrackSurfaceLoaded = 0;      // the last LoadTrack loaded the track's surface
  friend class sv_QualScreens;
};

// For every point of the curve, in order, the height of the track surface under its
// (x, z), searched from the previous point's triangle; points off the surface keep
// their height.
void sv_DropCurveOnSurface(crv_Curve* curve);
