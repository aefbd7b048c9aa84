// The game client: the game's side of a race session, the net_Client that the
// application makes next to the race server and deletes when the session ends. It turns
// the server's messages into a picture: the client cars (cl_Car) and their pieces in the
// 512 object slots, the race description and results, the track's curves and camera
// events, the race cameras (director, rail, player), and the binding of each local
// player's pad or wheel to that player's car (the control schemes, for which it is the
// schemes' host).
//
// Message handlers: the session set-up and the set of cars (cl_GameClient_Handlers.cpp).
// Each handler reads its fields in order; the dispatcher resumes at the record's end.
//
// The client is reached through net_Client::Get (the schemes reach it through
// inp_SchemeHost). It owns the transport and the server list it was given.
#pragma once

#include <map>

#include "core/input/inp_SchemeHost.h"
#include "server/net/net_Client.h"
#include "soundclient/snd_Commentary.h"
#include "tv/camera/cam_RaceClient.h"
#include "tv/director/tv_DirectorClient.h"
#include "world/skinned/sko_Client.h"

class cam_PlayerView;
class hud_Fader;
class hud_PlayerHud;
class hud_PitBoard;
class hud_SplitHud;
class cam_RaceDirector;
class tv_CarInfoCaption;
class tv_Director;
class cam_Introduction;
class cam_Pit;
class tv_WeekendIntro;
class cam_Rail;
class cl_Car;
class crv_Curve;
class crv_CurveSet;
class race_GrandPrix;
class race_Results;
class scr_RaceClassification;
class cam_Podium;
class hud_Banner;
class hud_SessionEndMessage;
class hud_SessionEndSource;
class hud_ServerMessage;
class hud_ReplaySource;
struct scr_PodiumRecord;
class trk_EventList;
class trk_GridPositions;

class cl_GameClient : public net_Client,
                      public inp_SchemeHost,
                      public cam_RaceClient,
                      public tv_DirectorClient,
                      public sko_Client {
 public:
  static constexpr int kMaxCars = 512;
  static constexpr int kFolderNameSize = 32;

  // Construction: the base; the handlers installed; the console commands "disconnect"
  // and "newcar" of zone "cl" (and F7/F8 bound to "previous_car"/"next_car", which zone
  // "cl" does not have); every member cleared; the last pause time and the restart time
  // set to the client clock; the client becomes the control schemes' host.
  cl_GameClient(net_ClientTransport* transport, net_ServerList* serverList);
  // Destruction: every owned object goes; the curves are released to their cache; the
  // "disconnect" command's work; the transport and the server list deleted; the scene's
  // landscape freed; then the base deletes every entity left in the slots.
  ~cl_GameClient() override;

  // The client of the running session, or null.
  static cl_GameClient* Get();

  // The per-frame update: every occupied slot's Frame, then the track events.
  void Update(float dt);

  // Object slots and cars.
  net_ClientObject* GetEntity(int id) const { return GetObject(id); }
  // The first listed car driven from a client whose local player index is player.
  cl_Car* FindPlayerCar(int player) const;
  cl_Car* GetViewedCar(int player) const;
  void SetViewedCar(int player, cl_Car* car);
  cl_Car* GetLeader() const;
  cl_Car* GetCarAhead(cl_Car* car) const;
  cl_Car* GetCarBehind(cl_Car* car) const;
  cl_Car* NearestCarAhead(cl_Car* car) const;
  cl_Car* NearestCarBehind(cl_Car* car) const;
  int CarCount() const { return m_CarCount; }
  cl_Car* Car(int i) const { return i >= 0 && i < m_CarCount ? m_Cars[i] : nullptr; }
  // Whether car is in the car list.
  bool Listed(const cl_Car* car) const;
  // The car in slot id, when that slot holds a listed car; else null.
  cl_Car* CarInSlot(int id) const;

  // Requests to the server (messages 24-28), answered by msg_ViewedCar.
  void AskNextCar(int player) override;
  void AskPreviousCar(int player) override;
  void AskNextCarAlt(int player) override;
  void AskPreviousCarAlt(int player) override;
  void AskViewCar(int player, cl_Car* car);

  // Views.
  void NextView(int player) override;
  void PreviousView(int player) override;
  void ShowDirectorCamera();
  void ShowPlayerCamera(int player);

  // msg_ClientState {client index, state}: 1 description received, 3 ready, 6 results
  // screen left.
  void SendProgress(int state);
  // Deletes the classification page when there is one: true when there was.
  bool DeleteClassificationScreen();
  scr_RaceClassification* ClassificationScreen() const { return m_pClassification; }
  hud_SessionEndMessage* SessionEndMessage() const { return m_pSessionEnd; }
  // The podium: the trackside ceremony (the default finishers {1, 2, 6} unless finishers
  // names three team slots) placed on the track's "podium" path, the podium camera
  // selected, and the podium screen of the record (placeholder places when null) made
  // the current one.
  void ShowPodium(const scr_PodiumRecord* record, const int* finishers);
  // The ceremony, the podium screen and the podium camera deleted (the client's end).
  void DeletePodium();
  // The director strip's source: this client (registered for the client's life).
  void RegisterReplayStrip();
  void UnregisterReplayStrip();
  // Every listed car's track events of the camera event list.
  void CheckTrackEvents();

  // Control schemes.
  void ApplyControlSchemes();
  void ApplyReplaySchemes(int replayPlayer);
  void ApplyPlayerOneScheme();
  // Both pads' motors stopped, every car's wheel force released.
  void StopRumble();
  // Whether the pause menu may open now.
  int CanPause() override;

  // Console commands of zone "cl".
  int CmdDisconnect(int argc, char** argv);
  int CmdNewCar(int argc, char** argv);
  // "replay": the pause menu's replay request for player 0, with the director strip.
  int CmdReplay(int argc, char** argv);
  // Developer commands of zone "cl" (cl_GameClient_Cameras.cpp), which do what the
  // presentation messages below do: "introduction" and "pitcamera [ID | position 1|2 | off]".
  int CmdIntroduction(int argc, char** argv);
  int CmdPitCamera(int argc, char** argv);

  // The control schemes' host.
  void SendControl(int objectId, int mode, float steering, float throttle, float brake, int flags,
                   float sixth) override;
  void SetHeldView(int player, int on) override;
  int IsHeldView(int player) override;
  void PauseLoop(int player) override;
  void PitRequestButton(int held) override;
  int HasPitBoard() override { return m_pPitBoard != nullptr ? 1 : 0; }
  void PitBoardSelect() override;
  void PitBoardDown() override;
  void PitBoardUp() override;
  void PitBoardRelease() override;
  hud_PitBoard* PitBoard() const { return m_pPitBoard; }
  // The pit board the client holds (it owns it; null deletes the one it had).
  void SetPitBoard(hud_PitBoard* board);
  // A pit crew's request of kind 0-7 for player 0's car on the pit board (made on first
  // use).
  void PitBoardRequest(int kind);

  // State.
  const char* TrackFolderName() const { return m_TrackFolder; }
  race_GrandPrix* RaceDescription() const { return m_pRaceDescription; }
  race_Results* Results() const { return m_pResults; }
  int TimeAttackSession() const { return m_TimeAttackSession; }
  crv_CurveSet* Curves() const { return m_pCurves; }
  crv_Curve* RacingLine() const { return m_pRacingLine; }
  trk_EventList* CameraEvents() const { return m_pCameraEvents; }
  trk_GridPositions* CameraPositions() const { return m_pCameraPositions; }
  cam_PlayerView* PlayerCamera() const { return m_pPlayerCamera; }
  // HUD: the race's fader (made with the track, null before) and the one-player HUD
  // attached to the display mode for the controlled car (null when none).
  hud_Fader* Fader() const { return m_pFader; }
  hud_PlayerHud* PlayerHud() const;
  cam_RaceDirector* DirectorCamera() const { return m_pDirectorCamera; }
  cam_Rail* RailCamera() const { return m_pRailCamera; }
  // The introduction flight and the pit camera (cl_GameClient_Cameras.cpp), each null
  // while there is none. ShowIntroduction makes the flight current (message 56); the
  // client's Update deletes it once it is skipped, has flown a lap (handing the view to
  // the player camera, else the director's) or is no longer current. ShowPitCamera makes the pit camera
  // current on the car in slot id, in its position 0, unless one exists (65);
  // SetPitCameraStage gives the position 1 or 2 when it follows that car (68, 69, 70);
  // EndPitCamera deletes it when it follows that car, the player camera current (67).
  cam_Introduction* IntroductionCamera() const { return m_pIntroCamera; }
  cam_Pit* PitCamera() const { return m_pPitCamera; }
  void ShowIntroduction();
  void ShowPitCamera(int id);
  void SetPitCameraStage(int id, int stage);
  void EndPitCamera(int id);
  int HasRailCamera() const override { return m_pRailCamera != nullptr; }
  // cam_RaceClient: what the race cameras read and set of the client
  // (cl_GameClient_Cameras.cpp). The view-override flag is the view lock.
  void SetViewOverride(int on) override { m_ViewLock = on; }
  int ViewOverride() const override { return m_ViewLock; }
  const crv_CurveSet* CameraCurves() const override { return m_pCurves; }
  const crv_Curve* CameraRacingLine() const override { return m_pRacingLine; }
  const trk_GridPositions* CameraPositionSet() const override;
  const info_Track* CameraTrack() const override;
  hud_ViewedCar* CameraEntityCar(int index) const override;
  hud_ViewedCar* CameraControlledCar(int player) const override;
  int CameraClockPaused() const override { return Paused(); }
  const trk_EventList* CameraEventList() const override { return m_pCameraEvents; }
  const char* CameraScriptTrack() const override;
  int CameraCarNumber(const hud_ViewedCar* car) const override;
  hud_ViewedCar* CameraNextListedCar(const hud_ViewedCar* car) const override;
  float CameraStartTime() const override;
  float CameraServerClock() const override;
  void SetTelevisedCar(hud_ViewedCar* car) override;
  const char* CameraDriverName(const hud_ViewedCar* car) const override;
  // tv_DirectorClient: what the TV director reads and asks of the client
  // (cl_GameClient_Tv.cpp).
  int DirectorCarCount() const override;
  hud_ViewedCar* DirectorCar(int index) const override;
  void DirectorFacts(const hud_ViewedCar* car, tv_CarFacts& out) const override;
  snd_Commentary* DirectorCommentary(const hud_ViewedCar* car) const override;
  void DirectorDetectEvents(hud_ViewedCar* car) override;
  // What the commentary reads of a car now: the session clock and kind, whether the
  // cameras follow it, its speed, position, wheels off the track and its neighbours.
  snd_CommentaryView CommentaryView(cl_Car* car);
  // Whether the commentary speaks of a car: in a race or a race session, when the car or
  // the nearest car ahead or behind is relevant (driven by a local player or followed by
  // a player's cameras).
  bool CommentaryRelevant(cl_Car* car) const;
  // A car's collision of contact kind 0-2 and its retirement reach its commentary state
  // (snd_Commentary::Update and Start); a car they act on is offered to the TV director.
  void CommentaryCollision(cl_Car* car, int kind);
  void CommentaryRetirement(cl_Car* car);
  int DirectorRaceLaps() const override;
  hud_ViewedCar* DirectorViewedCar() const override;
  void DirectorAskViewCar(hud_ViewedCar* car) override;
  void DirectorAskNextCar() override;
  void DirectorShowDirectorCamera() override;
  void DirectorShowPlayerCamera() override;
  cam_Camera* DirectorPlayerCamera() const override;
  cam_Camera* DirectorRaceDirectorCamera() const override;
  cam_Camera* DirectorPitCamera() const override;
  cam_Camera* DirectorRailCamera() const override;
  float DirectorClock() const override;
  const race_GrandPrix* IntroGrandPrix() const override { return m_pRaceDescription; }
  hud_ViewedCar* IntroGridCar(int slot) const override;
  void IntroSetRaceReady() override { m_RaceReady = 1; }
  // The weekend introduction made on track load (null: none); the warm-up-lap start (63)
  // sets it animating, the end of the introduction deletes it.
  tv_WeekendIntro* WeekendIntro() const { return m_pWeekendIntro; }
  void EndWeekendIntro();
  int RaceReady() const { return m_RaceReady; }
  // The caption of the car that took the chequered flag (null: none); kept until the
  // session is torn down.
  tv_CarInfoCaption* CarInfoCaption() const { return m_pCarInfoCaption; }
  void ShowCarInfoCaption(cl_Car* car);
  // sko_Client: what the skinned trackside objects read and ask of the client
  // (cl_GameClient_Trackside.cpp).
  const char* SkoTrackName() const override;
  int SkoHasRaceDescription() const override;
  int SkoGameType() const override;
  int SkoSessionKind() const override;
  int SkoSpareWord() const override;
  int SkoInvertedPits() const override;
  int SkoPaused() const override;
  int SkoChequered() const override;
  sko_Car* SkoCar(int entity) override;
  int SkoCurveCount() const override;
  const char* SkoCurveName(int curve) const override;
  int SkoCurvePointCount(int curve) const override;
  Vec4 SkoCurvePoint(int curve, int point) const override;
  int SkoFindCurve(const char* name) const override;
  hud_PitBoard* SkoPitBoard() override;
  void SkoCreatePitBoard() override;
  void SkoPitBoardBegin(int kind, sko_Car* car) override;
  void SkoSendObjectCommand(const int* words, int count) override;
  cam_Camera* SkoCreatePitCamera(sko_Car* car) override;
  void SkoSetPitCameraCar(cam_Camera* camera, sko_Car* car) override;
  void SkoSetPitCameraPhase(cam_Camera* camera, int phase) override;
  int SkoSelectRailCamera(sko_Car* car) override;
  sko_StopWheel* SkoCreateStopWheel(int kind, int style) override;
  // The TV director of message 41 (hidden while the TV presentation is switched off),
  // made current with the director camera and the automatic car choice on; deleted with
  // the race's objects.
  void StartTvDirector();
  void DeleteTvDirector();
  tv_Director* TvDirector() const { return m_pTvDirector; }
  void SetTvHidden(int hidden) { m_TvHidden = hidden; }
  int StartFinishPoint() const { return m_StartFinishPoint; }
  int DirectorMode() const { return m_DirectorMode; }
  void SetDirectorMode(int mode) { m_DirectorMode = mode; }
  int ReplayActive() const { return m_ReplayActive; }
  void SetReplayActive(int active) { m_ReplayActive = active; }
  int IntroductionOver() const { return m_IntroductionOver; }
  void SetIntroductionOver(int over) { m_IntroductionOver = over; }
  float LastPauseTime() const { return m_LastPauseTime; }
  void SetLastPauseTime(float t) { m_LastPauseTime = t; }
  int SessionOver() const { return m_SessionOver; }
  void SetSessionOver(int value) { m_SessionOver = value; }
  int ViewLock() const { return m_ViewLock; }
  void SetViewLock(int lock) { m_ViewLock = lock; }
  float RestartTime() const { return m_RestartTime; }
  int ReplayPlayer() const { return m_ReplayPlayer; }
  // Whether the records received now come before a drawn frame. The application clears
  // it around an undrawn tick's receive: the cars then keep what the sound, the cameras
  // and the race read, and skip what only the picture reads (wheel and effect matrices,
  // shadows); the next drawn tick's records set all of it again.
  int RecordsDrawn() const { return m_RecordsDrawn; }
  void SetRecordsDrawn(int drawn) { m_RecordsDrawn = drawn; }

 private:
  // The nearest other car along the racing line ahead of car (direction 1) or behind it
  // (-1); car itself when no other is within 50000 points.
  cl_Car* NearestCar(cl_Car* car, int direction) const;
  // Handlers (cl_GameClient_Handlers.cpp).
  void OnObjectState(net_MessageReader& reader);
  void OnGrandPrix(net_MessageReader& reader);
  void OnTrackLoaded(net_MessageReader& reader);
  void OnStartFinishPoint(net_MessageReader& reader);
  void OnSessionTimeLimit(net_MessageReader& reader);
  void OnAddObject(net_MessageReader& reader);
  void OnAddCar(net_MessageReader& reader);
  void OnCarRemoved(net_MessageReader& reader);
  void OnRestart(net_MessageReader& reader);
  void OnSessionOver(net_MessageReader& reader);
  // Replaces the session-end strip by one for car (none: only deletes it).
  void MakeSessionEndMessage(cl_Car* car);
  void OnControlledCars(net_MessageReader& reader);
  void OnSetUpPlayerViews(net_MessageReader& reader);
  void OnStartTvDirector(net_MessageReader& reader);
  void OnViewedCar(net_MessageReader& reader);
  void OnCarValue(net_MessageReader& reader);
  void OnGridPosition(net_MessageReader& reader);
  void OnSessionReset(net_MessageReader& reader);
  // Race events (cl_GameClient_RaceEvents.cpp): a classification entry (61) and the
  // classification page (62).
  void OnClassification(net_MessageReader& reader);
  void OnShowClassification(net_MessageReader& reader);
  // The rail camera on a car of the pit lane (66; cl_GameClient_Cameras.cpp).
  void OnRailCamera(net_MessageReader& reader);
  // The server message's band (58, replacing the previous one); the chequered flag's
  // banner (put up by OnChequeredFlag) stays until the classification comes.
  void OnServerMessage(net_MessageReader& reader);
  // A car's model record (71; cl_GameClient_Trackside.cpp).
  void OnPitCrewCar(net_MessageReader& reader);
  void DeleteMessageOverlays();
  // The introduction (56) and the pit camera (65, 67-70): handlers, commands and their
  // deletion with the client.
  void SetUpPresentationCameras();
  void OnShowIntroduction(net_MessageReader& reader);
  void OnPitCamera(net_MessageReader& reader);
  void OnPitCameraEnd(net_MessageReader& reader);
  void OnPitCameraStage1(net_MessageReader& reader);
  void OnPitCameraStage2(net_MessageReader& reader);
  void OnPitCameraDone(net_MessageReader& reader);
  void UpdateIntroduction();
  void DeletePresentationCameras();
  // Makes the player camera current, else the director's.
  void ShowDrivingCamera();
  // The race's course (cl_GameClient_Timing.cpp): flags (13), the start lights (44) and
  // the start (45), laps (46, 79) and sectors (82), retirements (48), pit stops (49-53),
  // a car out of the race (59), the chequered flag (60), wrong way (76) and the pit
  // request (77).
  void OnRaceFlag(net_MessageReader& reader);
  void OnStartLights(net_MessageReader& reader);
  void OnRaceStarted(net_MessageReader& reader);
  void OnLapInfo(net_MessageReader& reader);
  void OnCarRetired(net_MessageReader& reader);
  void OnPitLaneEnter(net_MessageReader& reader);
  void OnPitBoxArrive(net_MessageReader& reader);
  void OnPitStopStart(net_MessageReader& reader);
  void OnPitStopTime(net_MessageReader& reader);
  void OnPitLaneLeave(net_MessageReader& reader);
  void OnCarStopped(net_MessageReader& reader);
  void OnChequeredFlag(net_MessageReader& reader);
  void OnWrongWay(net_MessageReader& reader);
  void OnPitRequestState(net_MessageReader& reader);
  void OnLapTime(net_MessageReader& reader);
  void OnSectorTime(net_MessageReader& reader);
  // Presentation (cl_GameClient_Presentation.cpp): director mode (30), the instant
  // replay (54), the session screens' mode (55, read and passed over), the end of the
  // introduction (64), the HUD's display mode (73-75), the
  // director camera (78) and the fade out (80).
  void OnDirectorMode(net_MessageReader& reader);
  void OnReplayRequested(net_MessageReader& reader);
  void OnSessionScreenMode(net_MessageReader& reader);
  void OnIntroductionOver(net_MessageReader& reader);
  void OnHudOn(net_MessageReader& reader);
  void OnHudOff(net_MessageReader& reader);
  void OnHudMode(net_MessageReader& reader);
  void OnDirectorCamera(net_MessageReader& reader);
  void OnFadeOut(net_MessageReader& reader);
  // The server's race clock in whole milliseconds (the client's clock without a
  // server), the race description's session kind (0 without one) and the local
  // players (1 or 2).
  int RaceClockMs();
  int SessionKind() const;
  int LocalPlayers() const;
  // The warm-up-lap start of a presented race (63): the weekend introduction plays.
  void OnWarmupLapStart(net_MessageReader& reader);

  // Takes car out of the car list (later entries move up), deletes it with its pieces
  // and clears their slots; the id leaves the controlled list.
  void RemoveCar(cl_Car* car);
  // Deletes every entity of the slots and empties the car list.
  void DeleteAllEntities();
  // Removes the player camera from the camera manager and deletes it.
  void DeletePlayerCamera();
  // HUD: the attached one-player HUD's readings from its car, once a frame.
  void UpdatePlayerHud();
  void SendCarQuery(int type, int player);
  // Sends the sound module the track's block (start/finish point, racing line, stands).
  void SendTrackSoundBlock();
  // The trackside people for the controlled cars: the pit crew and cockpit for one,
  // helmets for two (cl_GameClient_Trackside.cpp).
  void SetUpTracksidePeople();
  void BindScheme(int player, int port, cl_Car* car, bool replay);

  char m_TrackFolder[kFolderNameSize] = {};
  race_GrandPrix* m_pRaceDescription = nullptr;
  int m_TimeAttackSession = 0;
  race_Results* m_pResults = nullptr;
  scr_RaceClassification* m_pClassification = nullptr;
  cam_Podium* m_pPodiumCamera = nullptr;
  hud_Banner* m_pBanner = nullptr;
  // The player's session-end strip and what it reads of the race (the car of controller 0).
  hud_SessionEndMessage* m_pSessionEnd = nullptr;
  hud_SessionEndSource* m_pSessionEndSource = nullptr;
  hud_ServerMessage* m_pServerMessage = nullptr;
  hud_ReplaySource* m_pReplayStrip = nullptr;
  trk_GridPositions* m_pCameraPositions = nullptr;
  trk_EventList* m_pCameraEvents = nullptr;
  crv_CurveSet* m_pCurves = nullptr;
  crv_Curve* m_pRacingLine = nullptr;
  cam_Rail* m_pRailCamera = nullptr;
  cam_Introduction* m_pIntroCamera = nullptr;
  cam_Pit* m_pPitCamera = nullptr;
  cam_RaceDirector* m_pDirectorCamera = nullptr;
  tv_Director* m_pTvDirector = nullptr;
  tv_WeekendIntro* m_pWeekendIntro = nullptr;
  tv_CarInfoCaption* m_pCarInfoCaption = nullptr;
  int m_RaceReady = 1;
  int m_TvHidden = 0;
  cam_PlayerView* m_pPlayerCamera = nullptr;
  hud_Fader* m_pFader = nullptr;          // owned
  hud_PlayerHud* m_pPlayerHud = nullptr;  // the display mode owns it
  int m_PlayerHudCarId = -1;
  hud_SplitHud* m_pSplitHud = nullptr;    // the display mode owns it
  int m_SplitHudCarIds[2] = {-1, -1};
  hud_PitBoard* m_pPitBoard = nullptr;    // owned
  int m_CarCount = 0;
  cl_Car* m_Cars[kMaxCars] = {};
  cl_Car* m_ViewedCar[2] = {};
  cl_Car* m_SavedViewedCar[2] = {};
  int m_StartFinishPoint = 0;
  int m_DirectorMode = 0;
  int m_ReplayActive = 0;
  int m_IntroductionOver = 0;
  float m_LastPauseTime = 0.0f;
  int m_SessionOver = 0;
  int m_ReplayPlayer = 0;
  int m_ViewLock = 0;
  float m_RestartTime = 0.0f;
  int m_LoadedLandscape = 0;  // the scene's landscape is this client's
  int m_RecordsDrawn = 1;
};
