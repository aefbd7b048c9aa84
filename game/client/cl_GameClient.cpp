/*
 * Runs the game's network client. The constructor routes incoming message types to handlers, adds
 * console commands and key bindings, and makes the client the input schemes' host. Update steps
 * every object slot, fires track camera events and refreshes the HUDs, the TV director and the
 * introduction. The m_Cars array, holding m_CarCount cars, backs the viewing, race-order,
 * nearest-car and control-scheme code, and requests are written through Output(). Teardown is
 * ordered: screens, cameras and HUDs that read cars go first, then the cars, the remaining slot
 * objects, the transport and the server list.
 */
#include "game/client/cl_GameClient.h"

#include <cstdio>

#include "core/console/con_Console.h"
#include "core/console/con_Function.h"
#include "core/input/inp_PadManager.h"
#include "core/input/inp_WheelManager.h"
#include "core/system/Options.h"
#include "game/app/game_Application.h"
#include "game/car/cl_Car.h"
#include "game/client/cl_HudFeed.h"
#include "hud/hud_PitBoard.h"
#include "hud/hud_SplitHud.h"
#include "server/race/race_LapTracker.h"
#include "server/race/vantrasv_Server.h"
#include "hud/display/hud_DisplayMode.h"
#include "hud/garage/garage_Screen.h"
#include "hud/hud_Fader.h"
#include "hud/hud_PlayerHud.h"
#include "hud/screens/scr_SessionPause.h"
#include "platform/gslib/libgraph.h"
#include "render/camera/cam_Manager.h"
#include "render/scene/scn_Scene.h"
#include "server/net/net_ClientTransport.h"
#include "server/net/net_Message.h"
#include "server/net/net_ServerList.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/crv_CurveCache.h"
#include "server/physics/sim_Setup.h"
#include "server/physics/sim_SetupParts.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/info_Driver.h"
#include "server/race/info_Track.h"
#include "server/race/race_DriverList.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_Results.h"
#include "server/race/sim_Simulator.h"
#include "server/race/trk_EventList.h"
#include "server/race/trk_GridPositions.h"
#include "core/text/str_String.h"
#include "tv/camera/cam_PlayerView.h"
#include "tv/camera/cam_RaceDirector.h"
#include "tv/caption/tv_DriverCaptions.h"
#include "tv/director/tv_Director.h"
#include "tv/intro/tv_WeekendIntro.h"
#include "tv/camera/cam_Rail.h"

cl_GameClient::cl_GameClient(net_ClientTransport* transport, net_ServerList* serverList)
    : net_Client(transport, serverList) {
  // While m_ViewLock is non-zero, PreviousView does nothing.
  m_ViewLock = 0;
  // The commentary requests' names go to the debug sink's channel 3.
  snd_Commentary::SetDebugSink([](const char* line) { hud_DebugPrintf(3, "%s\n", line); });
  // Both object-state message types share one handler.
  SetHandler(msg_ObjectState, static_cast<Handler>(&cl_GameClient::OnObjectState));
  SetHandler(msg_ObjectState2, static_cast<Handler>(&cl_GameClient::OnObjectState));
  SetHandler(msg_GrandPrix, static_cast<Handler>(&cl_GameClient::OnGrandPrix));
  SetHandler(msg_TrackLoaded, static_cast<Handler>(&cl_GameClient::OnTrackLoaded));
  SetHandler(msg_StartFinishPoint, static_cast<Handler>(&cl_GameClient::OnStartFinishPoint));
  SetHandler(msg_SessionTimeLimit, static_cast<Handler>(&cl_GameClient::OnSessionTimeLimit));
  SetHandler(msg_AddObject, static_cast<Handler>(&cl_GameClient::OnAddObject));
  SetHandler(msg_AddCar, static_cast<Handler>(&cl_GameClient::OnAddCar));
  SetHandler(msg_CarRemoved, static_cast<Handler>(&cl_GameClient::OnCarRemoved));
  SetHandler(msg_Event38, static_cast<Handler>(&cl_GameClient::OnRestart));
  SetHandler(msg_Event81, static_cast<Handler>(&cl_GameClient::OnSessionOver));
  SetHandler(msg_ControlledCars, static_cast<Handler>(&cl_GameClient::OnControlledCars));
  SetHandler(msg_SetUpPlayerViews, static_cast<Handler>(&cl_GameClient::OnSetUpPlayerViews));
  SetHandler(msg_StartTvDirector, static_cast<Handler>(&cl_GameClient::OnStartTvDirector));
  SetHandler(msg_ViewedCar, static_cast<Handler>(&cl_GameClient::OnViewedCar));
  SetHandler(msg_CarValue, static_cast<Handler>(&cl_GameClient::OnCarValue));
  SetHandler(msg_GridPosition, static_cast<Handler>(&cl_GameClient::OnGridPosition));
  SetHandler(msg_SessionReset, static_cast<Handler>(&cl_GameClient::OnSessionReset));
  SetHandler(msg_Classification, static_cast<Handler>(&cl_GameClient::OnClassification));
  SetHandler(msg_ShowClassification, static_cast<Handler>(&cl_GameClient::OnShowClassification));
  SetHandler(msg_Event66, static_cast<Handler>(&cl_GameClient::OnRailCamera));
  SetHandler(msg_ServerMessage, static_cast<Handler>(&cl_GameClient::OnServerMessage));
  SetUpPresentationCameras();
  SetHandler(msg_RaceFlag, static_cast<Handler>(&cl_GameClient::OnRaceFlag));
  SetHandler(msg_StartLights, static_cast<Handler>(&cl_GameClient::OnStartLights));
  SetHandler(msg_RaceStarted, static_cast<Handler>(&cl_GameClient::OnRaceStarted));
  SetHandler(msg_LapInfo, static_cast<Handler>(&cl_GameClient::OnLapInfo));
  SetHandler(msg_Event48, static_cast<Handler>(&cl_GameClient::OnCarRetired));
  SetHandler(msg_PitStopEnter, static_cast<Handler>(&cl_GameClient::OnPitLaneEnter));
  SetHandler(msg_PitStopStage1, static_cast<Handler>(&cl_GameClient::OnPitBoxArrive));
  SetHandler(msg_PitStopStage2, static_cast<Handler>(&cl_GameClient::OnPitStopStart));
  SetHandler(msg_PitStopStage3, static_cast<Handler>(&cl_GameClient::OnPitStopTime));
  SetHandler(msg_PitStopLeave, static_cast<Handler>(&cl_GameClient::OnPitLaneLeave));
  SetHandler(msg_CarEvent59, static_cast<Handler>(&cl_GameClient::OnCarStopped));
  SetHandler(msg_ChequeredFlag, static_cast<Handler>(&cl_GameClient::OnChequeredFlag));
  SetHandler(msg_WrongWay, static_cast<Handler>(&cl_GameClient::OnWrongWay));
  SetHandler(msg_PitRequestState, static_cast<Handler>(&cl_GameClient::OnPitRequestState));
  SetHandler(msg_LapTime, static_cast<Handler>(&cl_GameClient::OnLapTime));
  SetHandler(msg_SectorTime, static_cast<Handler>(&cl_GameClient::OnSectorTime));
  SetHandler(msg_Event30, static_cast<Handler>(&cl_GameClient::OnDirectorMode));
  SetHandler(msg_ReplayRequested, static_cast<Handler>(&cl_GameClient::OnReplayRequested));
  SetHandler(msg_SessionScreenMode, static_cast<Handler>(&cl_GameClient::OnSessionScreenMode));
  SetHandler(msg_Event64, static_cast<Handler>(&cl_GameClient::OnIntroductionOver));
  SetHandler(msg_HudOn, static_cast<Handler>(&cl_GameClient::OnHudOn));
  SetHandler(msg_HudOff, static_cast<Handler>(&cl_GameClient::OnHudOff));
  SetHandler(msg_HudMode, static_cast<Handler>(&cl_GameClient::OnHudMode));
  SetHandler(msg_DirectorCamera, static_cast<Handler>(&cl_GameClient::OnDirectorCamera));
  SetHandler(msg_Event80, static_cast<Handler>(&cl_GameClient::OnFadeOut));
  SetHandler(msg_Event63, static_cast<Handler>(&cl_GameClient::OnWarmupLapStart));
  SetHandler(msg_PitCrewCar, static_cast<Handler>(&cl_GameClient::OnPitCrewCar));
  // The race events, timing, results and presentation messages (13, 30, 44-46, 48-71,
  // 73-82) are handled with the race flow and the presentation.

  con_Console* console = con_Console::Get();
  // The commands call this instance's members under zone "cl" and hold its address.
  console->Add(new con_MemberFunction<cl_GameClient>("cl", "disconnect", this, &cl_GameClient::CmdDisconnect));
  console->Add(new con_MemberFunction<cl_GameClient>("cl", "newcar", this, &cl_GameClient::CmdNewCar));
  // F7 and F8 name commands zone "cl" does not have: the two keys do nothing.
  console->Bind("+F7", "cl", "previous_car");
  console->Bind("+F8", "cl", "next_car");
  RegisterReplayStrip();

  // CanPause refuses for 0.5 s after this time, so a new client cannot pause at once.
  m_LastPauseTime = GetTime();
  m_RestartTime = GetTime();
  // The destructor clears the host only if it is still this client.
  inp_SchemeHost::Set(this);
}

cl_GameClient::~cl_GameClient() {
  // Waits until the graphics path is idle before deleting anything its queued drawing may still
  // read.
  sceGsSyncPath(0, 0);
  if (inp_SchemeHost::Get() == this) inp_SchemeHost::Set(nullptr);
  delete m_pRaceDescription;
  m_pRaceDescription = nullptr;
  m_TimeAttackSession = 0;
  delete m_pResults;
  m_pResults = nullptr;
  DeleteClassificationScreen();
  DeletePodium();
  DeleteMessageOverlays();
  UnregisterReplayStrip();
  delete m_pCameraPositions;
  m_pCameraPositions = nullptr;
  delete m_pCameraEvents;
  m_pCameraEvents = nullptr;
  if (m_pCurves != nullptr) crv_CurveCache::Get()->Release(m_pCurves);
  m_pCurves = nullptr;
  m_pRacingLine = nullptr;
  DeleteTvDirector();
  delete m_pCarInfoCaption;
  m_pCarInfoCaption = nullptr;
  EndWeekendIntro();
  delete m_pDirectorCamera;
  m_pDirectorCamera = nullptr;
  delete m_pRailCamera;
  m_pRailCamera = nullptr;
  DeletePresentationCameras();
  DeletePlayerCamera();
  // HUD: the one-player HUD reads this client's car: it goes with the client.
  if (PlayerHud() != nullptr) hud_DisplayMode::Get()->SetHud(nullptr);
  m_pPlayerHud = nullptr;
  if (m_pSplitHud != nullptr && hud_DisplayMode::Get()->Hud() == static_cast<hud_GaugePanel*>(m_pSplitHud))
    hud_DisplayMode::Get()->SetHud(nullptr);
  m_pSplitHud = nullptr;
  SetPitBoard(nullptr);
  delete m_pFader;
  m_pFader = nullptr;
  // Sends the car removals and the disconnect only while still connected. It then marks the client
  // disconnected, so later calls do nothing.
  CmdDisconnect(0, nullptr);
  // The cars before the base deletes the rest of the slots (their pieces).
  DeleteAllEntities();
  // The client takes ownership of the transport and server list given to its constructor and
  // deletes them here.
  delete Transport();
  delete ServerList();
  // The landscape this client loaded (the scene is not made for a client that loaded
  // none).
  if (m_LoadedLandscape) scn_Scene::Get()->FreeLandscape();
  m_LoadedLandscape = 0;
}

// Returns null when the current net client is not a cl_GameClient.
cl_GameClient* cl_GameClient::Get() { return dynamic_cast<cl_GameClient*>(net_Client::Get()); }

void cl_GameClient::Update(float dt) {
  // Every slot index from 0 up to kObjectSlots is visited, and empty slots are skipped.
  for (int id = 0; id < kObjectSlots; ++id) {
    if (net_ClientObject* object = GetObject(id)) object->Frame(dt);
  }
  CheckTrackEvents();
  UpdatePlayerHud();
  if (m_pTvDirector != nullptr) m_pTvDirector->Update();
  UpdateIntroduction();
}

// ---- HUD -------------------------------------------------------------------------------

hud_PlayerHud* cl_GameClient::PlayerHud() const {
  // The display mode deletes its HUD when another is attached or it is destroyed.
  if (m_pPlayerHud == nullptr) return nullptr;
  // Confirms that the display mode still shows this HUD before returning it, because the display
  // mode may already have deleted it.
  return hud_DisplayMode::Get()->Hud() == static_cast<hud_GaugePanel*>(m_pPlayerHud) ? m_pPlayerHud : nullptr;
}

void cl_GameClient::UpdatePlayerHud() {
  // The split-screen HUD: both cars' readings.
  if (m_pSplitHud != nullptr && hud_DisplayMode::Get()->Hud() == static_cast<hud_GaugePanel*>(m_pSplitHud)) {
    const vantrasv_Server* server = vantrasv_Server::Get();
    // The time is in milliseconds, from the server's clock when one exists and otherwise from the
    // client's. For example, 12.5 s gives 12500.
    m_pSplitHud->m_Now = static_cast<int>((server != nullptr ? server->Clock() : GetTime()) * 1000.0f);
    for (int i = 0; i < 2; ++i) {
      // Slots whose id no longer holds a listed car leave that half of the split HUD unchanged.
      if (cl_Car* car = CarInSlot(m_SplitHudCarIds[i])) cl_FillSplitCar(m_pSplitHud->m_Cars[i], car);
    }
  }
  // The pit board: what it reads of the race, for player 0's car.
  if (m_pPitBoard != nullptr) {
    cl_Car* car = FindPlayerCar(0);
    hud_PitBoard::Frame& frame = m_pPitBoard->m_Frame;
    frame.hasCar = car != nullptr ? 1 : 0;
    frame.fuel = car != nullptr ? car->Record().fuel : 0.0f;
    frame.clientTime = GetTime();
    frame.chequered = SessionOver();
    if (car != nullptr) car->UpdatePitSignal();
  }
  // The HUD writes the car's records back through this object while it draws, which
  // happens after this update in the same tick.
  static cl_HudRecords s_Records;
  hud_PlayerHud* hud = PlayerHud();
  cl_Car* car = hud != nullptr ? CarInSlot(m_PlayerHudCarId) : nullptr;
  s_Records.car = car;
  if (car == nullptr) {
    // Without a car the HUD's records are detached, so the HUD does not write through a stale car.
    if (hud != nullptr) hud->SetRecords(nullptr);
    return;
  }
  hud->SetRecords(&s_Records);
  cl_FillHudReadout(hud->m_Readout, this, car);
}

void cl_GameClient::SetPitBoard(hud_PitBoard* board) {
  // Setting the current board again is ignored, so it is not deleted while still in use. Otherwise
  // the old board is deleted and the client owns the new one.
  if (board == m_pPitBoard) return;
  delete m_pPitBoard;
  m_pPitBoard = board;
}

void cl_GameClient::PitBoardSelect() {
  if (m_pPitBoard != nullptr) m_pPitBoard->OnSelect();
}

void cl_GameClient::PitBoardDown() {
  if (m_pPitBoard != nullptr) m_pPitBoard->OnDown();
}

void cl_GameClient::PitBoardUp() {
  if (m_pPitBoard != nullptr) m_pPitBoard->OnUp();
}

void cl_GameClient::PitBoardRelease() {
  if (m_pPitBoard != nullptr) m_pPitBoard->ReleaseButton();
}

void cl_GameClient::PitBoardRequest(int kind) {
  cl_Car* car = FindPlayerCar(0);
  if (car == nullptr) {
    std::printf("pitboard: player 0 has no car\n");
    return;
  }
  // The board is created on the first request if none is set.
  if (m_pPitBoard == nullptr) SetPitBoard(new hud_PitBoard);
  hud_PitBoard::Request request;
  request.kind = kind;
  request.fuel = car->Record().fuel;
  const sim_SetupEntry* entry = car->Entry();
  // Uses the car's lap tracker when its setup entry has one; otherwise it uses completed laps + 1.
  // For example, 4 laps completed gives lap 5.
  request.lapNumber = entry != nullptr && entry->tracker != nullptr ? entry->tracker->laps : car->Timing().lapsCompleted + 1;
  request.laps = m_pRaceDescription != nullptr ? m_pRaceDescription->laps : 0;
  // Falls back to 1.0 fuel per lap when there is no race description or track.
  request.fuelPerLap = m_pRaceDescription != nullptr && m_pRaceDescription->track != nullptr ? m_pRaceDescription->track->FuelPerLap : 1.0f;
  request.pitPlan = entry != nullptr ? entry->pitPlan : nullptr;
  m_pPitBoard->Begin(request);
  std::printf("pitboard: request %d for player 0's car, state %d, fuel target %.0f laps\n", kind, m_pPitBoard->State(),
              static_cast<double>(m_pPitBoard->TargetFuel()));
}

// ---- Cars ------------------------------------------------------------------------------

bool cl_GameClient::Listed(const cl_Car* car) const {
  // Compares pointers only, so a removed car's stale pointer is reported as not listed.
  if (car == nullptr) return false;
  for (int i = 0; i < m_CarCount; ++i)
    if (m_Cars[i] == car) return true;
  return false;
}

// The slot's object must also be in the car list, so ids holding other kinds of object give null.
cl_Car* cl_GameClient::CarInSlot(int id) const {
  net_ClientObject* object = GetObject(id);
  if (object == nullptr) return nullptr;
  for (int i = 0; i < m_CarCount; ++i)
    if (static_cast<net_ClientObject*>(m_Cars[i]) == object) return m_Cars[i];
  return nullptr;
}

cl_Car* cl_GameClient::FindPlayerCar(int player) const {
  // Returns the first listed car with a controller of 0 or more whose local player matches.
  for (int i = 0; i < m_CarCount; ++i)
    if (m_Cars[i]->Controller() >= 0 && m_Cars[i]->LocalPlayer() == player) return m_Cars[i];
  return nullptr;
}

cl_Car* cl_GameClient::GetViewedCar(int player) const {
  // Only players 0 and 1 have viewed cars, and a car no longer listed gives null.
  if (player < 0 || player > 1) return nullptr;
  return Listed(m_ViewedCar[player]) ? m_ViewedCar[player] : nullptr;
}

void cl_GameClient::SetViewedCar(int player, cl_Car* car) {
  if (player < 0 || player > 1) return;
  m_ViewedCar[player] = car;
  // Both cameras are retargeted whether or not they are the current camera.
  if (m_pPlayerCamera != nullptr) m_pPlayerCamera->SetTarget(player, car);
  if (m_pDirectorCamera != nullptr) m_pDirectorCamera->SetTarget(player, car);
}

cl_Car* cl_GameClient::GetLeader() const {
  // Race position 0 is the leader. If no car reports 0, the first listed car is returned.
  for (int i = 0; i < m_CarCount; ++i)
    if (m_Cars[i]->RacePosition() == 0) return m_Cars[i];
  return m_CarCount > 0 ? m_Cars[0] : nullptr;
}

cl_Car* cl_GameClient::GetCarAhead(cl_Car* car) const {
  if (car == nullptr) return nullptr;
  // Positions are 0-based, and asking for the car ahead of the leader wraps to the last. For
  // example, with 10 cars the leader gets position 9. The car itself is returned when no car holds
  // the wanted position.
  const int wanted = car->RacePosition() == 0 ? m_CarCount - 1 : car->RacePosition() - 1;
  for (int i = 0; i < m_CarCount; ++i)
    if (m_Cars[i]->RacePosition() == wanted) return m_Cars[i];
  return car;
}

cl_Car* cl_GameClient::GetCarBehind(cl_Car* car) const {
  if (car == nullptr || m_CarCount == 0) return car;
  // The last car wraps to the leader. For example, with 10 cars position 9 gives (9 + 1) % 10 = 0.
  const int wanted = (car->RacePosition() + 1) % m_CarCount;
  for (int i = 0; i < m_CarCount; ++i)
    if (m_Cars[i]->RacePosition() == wanted) return m_Cars[i];
  return car;
}

// Measures how many racing-line points lie between the two cars in the direction given, wrapping
// past the line's end. For example, with 1000 points, a car at 990 and another at 10: ahead gives
// -980 + 1000 = 20, and behind gives 980. The car itself is returned when no other car is closer
// than 50000.
cl_Car* cl_GameClient::NearestCar(cl_Car* car, int direction) const {
  if (car == nullptr) return nullptr;
  const int points = m_pRacingLine != nullptr ? m_pRacingLine->PointCount() : 0;
  cl_Car* best = car;
  int bound = 50000;
  for (int i = 0; i < m_CarCount; ++i) {
    cl_Car* other = m_Cars[i];
    if (other == car) continue;
    // Racing-line points from car to other the way asked, round the wrap.
    int d = (other->TrackLinePoint() - car->TrackLinePoint()) * direction;
    if (d < 0) d += points;
    if (d < bound) {
      bound = d;
      best = other;
    }
  }
  return best;
}

cl_Car* cl_GameClient::NearestCarAhead(cl_Car* car) const { return NearestCar(car, 1); }

cl_Car* cl_GameClient::NearestCarBehind(cl_Car* car) const { return NearestCar(car, -1); }

// ---- Requests to the server --------------------------------------------------------------

void cl_GameClient::SendCarQuery(int type, int player) {
  cl_Car* viewed = GetViewedCar(player);
  // Nothing is sent while the player has no listed viewed car.
  if (viewed == nullptr) return;
  net_Message* area = Output();
  // The layout is the message type, client index, player and viewed car's id, in write order.
  area->Begin();
  area->WriteType(type);
  area->WriteInt(ClientIndex());
  area->WriteInt(player);
  area->WriteInt(viewed->Id());
  area->End();
}

void cl_GameClient::AskNextCar(int player) { SendCarQuery(msg_NextCarInRace, player); }
void cl_GameClient::AskPreviousCar(int player) { SendCarQuery(msg_PreviousCarInRace, player); }
void cl_GameClient::AskNextCarAlt(int player) { SendCarQuery(msg_NextCarOnRoad, player); }
void cl_GameClient::AskPreviousCarAlt(int player) { SendCarQuery(msg_PreviousCarOnRoad, player); }

void cl_GameClient::AskViewCar(int player, cl_Car* car) {
  cl_Car* viewed = GetViewedCar(player);
  // No request is sent when the car asked for is null or is already the viewed car.
  if (viewed == nullptr || viewed == car || car == nullptr) return;
  net_Message* area = Output();
  area->Begin();
  area->WriteType(msg_WantCar);
  area->WriteInt(ClientIndex());
  area->WriteInt(player);
  area->WriteInt(viewed->Id());
  area->WriteInt(car->Id());
  area->End();
}

void cl_GameClient::SendProgress(int state) {
  net_Message* area = Output();
  area->Begin();
  area->WriteType(msg_ClientState);
  area->WriteInt(ClientIndex());
  area->WriteInt(state);
  area->End();
}

// The writes run in argument order, and that order is the message layout.
void cl_GameClient::SendControl(int objectId, int mode, float steering, float throttle, float brake, int flags,
                                float sixth) {
  net_Message* area = Output();
  area->Begin();
  area->WriteType(msg_ObjectControl);
  area->WriteInt(objectId);
  area->WriteInt(mode);
  area->WriteFloat(steering);
  area->WriteFloat(throttle);
  area->WriteFloat(brake);
  area->WriteInt(flags);
  area->WriteFloat(sixth);
  area->End();
}

// ---- Views -------------------------------------------------------------------------------

void cl_GameClient::NextView(int player) {
  cam_Manager* cameras = cam_Manager::Get();
  if (m_pPlayerCamera == nullptr) return;
  // A first press only switches to the player camera; the following presses step its positions.
  // NextPosition returns non-zero when it wraps past the last position.
  if (cameras->GetCurrent() != m_pPlayerCamera) {
    cameras->Select(m_pPlayerCamera);
    return;
  }
  const int wrapped = m_pPlayerCamera->NextPosition(player);
  // Past the last view position a broadcast race or a replay goes on to the director's
  // camera.
  // mend: only a replay went on to it; a race presented by the TV director does too.
  if (wrapped && (m_pTvDirector != nullptr || m_ReplayActive) && m_pDirectorCamera != nullptr)
    cameras->Select(m_pDirectorCamera);
}

void cl_GameClient::PreviousView(int player) {
  // Only the previous-view step checks m_ViewLock.
  if (m_ViewLock) return;
  cam_Manager* cameras = cam_Manager::Get();
  if (m_pPlayerCamera == nullptr) return;
  if (cameras->GetCurrent() != m_pPlayerCamera) {
    cameras->Select(m_pPlayerCamera);
    return;
  }
  const int wrapped = m_pPlayerCamera->PreviousPosition(player);
  if (wrapped && (m_pTvDirector != nullptr || m_ReplayActive) && m_pDirectorCamera != nullptr)
    cameras->Select(m_pDirectorCamera);
}

void cl_GameClient::ShowDirectorCamera() {
  if (m_pDirectorCamera != nullptr) cam_Manager::Get()->Select(m_pDirectorCamera);
}

void cl_GameClient::ShowPlayerCamera(int player) {
  if (m_pPlayerCamera == nullptr) return;
  cam_Manager::Get()->Select(m_pPlayerCamera);
  // Selects the camera, then moves it to a random position for the player and calls OnShown with
  // 1.0.
  m_pPlayerCamera->RandomPosition(player);
  m_pPlayerCamera->OnShown(player, 1.0f);
}

// The schemes' held view is the player camera's look-back: held, the view button stops
// cycling until it is let go.
void cl_GameClient::SetHeldView(int player, int on) {
  if (m_pPlayerCamera != nullptr) m_pPlayerCamera->LookBack(player, on);
}

int cl_GameClient::IsHeldView(int player) {
  // The view counts as held while the player camera has cycling disabled for that player.
  return m_pPlayerCamera != nullptr && !m_pPlayerCamera->IsCyclingEnabled(player) ? 1 : 0;
}

void cl_GameClient::CheckTrackEvents() {
  if (m_pCameraEvents == nullptr) return;
  for (int i = 0; i < m_CarCount; ++i) m_Cars[i]->FireTrackEvents(*m_pCameraEvents);
}

// ---- Control schemes ---------------------------------------------------------------------

void cl_GameClient::BindScheme(int player, int port, cl_Car* car, bool replay) {
  // Picks a scheme from the player's controller option and the game type; with no race description
  // the game type is taken as 5. A replay or game type 0 gives scheme 6 with wheel force off, or
  // scheme 2 with vibration off. Game type 7 gives scheme 4. Otherwise choice 2 gives scheme 3,
  // choice 1 gives scheme 5, and any other choice gives scheme 1, with vibration or wheel force
  // taken from the port's option.
  if (car == nullptr) return;
  inp_PadManager* pads = inp_PadManager::Get();
  const int choice = g_Options.controller[player];
  const int gameType = m_pRaceDescription != nullptr ? m_pRaceDescription->gameType : 5;
  if (replay || gameType == 0) {
    if (choice == 1) {
      car->SetControlScheme(port, player, 6);
      inp_WheelManager::Get()->Reset(port);
      inp_WheelManager::Get()->SetForceEnabled(port, 0);
    } else {
      car->SetControlScheme(port, player, 2);
      pads->SetPortVibration(port, 0);
    }
    return;
  }
  if (gameType == 7) {
    car->SetControlScheme(port, player, 4);
    pads->SetPortVibration(port, 0);
    return;
  }
  if (choice == 2) {
    car->SetControlScheme(port, player, 3);
    pads->SetPortVibration(port, g_Options.padSwitch[port]);
  } else if (choice == 1) {
    car->SetControlScheme(port, player, 5);
    inp_WheelManager::Get()->Reset(port);
    inp_WheelManager::Get()->SetForceEnabled(port, g_Options.wheelSwitch[port]);
  } else {
    car->SetControlScheme(port, player, 1);
    pads->SetPortVibration(port, g_Options.padSwitch[port]);
  }
}

void cl_GameClient::ApplyControlSchemes() {
  const int gameType = m_pRaceDescription != nullptr ? m_pRaceDescription->gameType : 5;
  BindScheme(0, 0, m_ViewedCar[0], false);
  // Player 1 is bound only when the race has two players and the game type is neither 0 nor 7.
  if (gameType == 0 || gameType == 7) return;
  if (m_pRaceDescription != nullptr && m_pRaceDescription->players == 2) BindScheme(1, 1, m_ViewedCar[1], false);
}

void cl_GameClient::ApplyReplaySchemes(int replayPlayer) {
  // Players outside 0-1 are ignored, and m_ReplayPlayer is left unchanged.
  if (replayPlayer < 0 || replayPlayer > 1) return;
  m_ReplayPlayer = replayPlayer;
  BindScheme(replayPlayer, replayPlayer, FindPlayerCar(replayPlayer), true);
  if (m_pRaceDescription != nullptr && m_pRaceDescription->players == 2) {
    const int other = 1 - replayPlayer;
    // In a two-player race the other player's car gets scheme 0 and its port's vibration is
    // switched off, even when that player has no car.
    if (cl_Car* car = FindPlayerCar(other)) car->SetControlScheme(other, other, 0);
    inp_PadManager::Get()->SetPortVibration(other, 0);
  }
}

void cl_GameClient::ApplyPlayerOneScheme() {
  cl_Car* car = m_ViewedCar[0];
  if (car == nullptr) return;
  const int choice = g_Options.controller[0];
  // The same mapping as BindScheme's usual case, for player 0 on port 0, but the wheel is not
  // reset.
  if (choice == 2) {
    car->SetControlScheme(0, 0, 3);
    inp_PadManager::Get()->SetPortVibration(0, g_Options.padSwitch[0]);
  } else if (choice == 1) {
    car->SetControlScheme(0, 0, 5);
    inp_WheelManager::Get()->SetForceEnabled(0, g_Options.wheelSwitch[0]);
  } else {
    car->SetControlScheme(0, 0, 1);
    inp_PadManager::Get()->SetPortVibration(0, g_Options.padSwitch[0]);
  }
}

void cl_GameClient::StopRumble() {
  inp_PadManager* pads = inp_PadManager::Get();
  // Stops both motors on every port, then stops every listed car's force effects.
  for (int port = 0; port < inp_PadManager::kPorts; ++port) {
    pads->SetMotor(port, 0, 0);
    pads->SetMotor(port, 1, 0);
  }
  for (int i = 0; i < m_CarCount; ++i) m_Cars[i]->StopForceEffects();
}

int cl_GameClient::CanPause() {
  // The checks run in order. A detached piece, less than 0.5 s since the last pause, a finished
  // session, a running weekend intro or a race not yet ready each refuse.
  if (sim_Simulator::PieceDetached()) return 0;
  if (GetTime() < m_LastPauseTime + 0.5f) return 0;
  if (m_SessionOver) return 0;
  if ((m_pWeekendIntro != nullptr && m_pWeekendIntro->IsAnimating()) || !m_RaceReady) return 0;
  const int kind = m_pRaceDescription != nullptr ? m_pRaceDescription->kind : 0;
  const int gameType = m_pRaceDescription != nullptr ? m_pRaceDescription->gameType : 0;
  // The garage and the session screens take the pad while they are up.
  const bool garageUp = g_GarageScreen != nullptr && g_GarageScreen->IsOpen();
  // Kinds 1-6 refuse while the garage or a visible session pause screen is up.
  if (kind >= 1 && kind <= 6) {
    const scr_SessionPause* screen = scr_SessionPause::Live();
    return garageUp || (screen != nullptr && screen->Visible()) ? 0 : 1;
  }
  // For kind 7 with game type 0, 3 or 4, pausing waits for the introduction to end and the garage
  // to close.
  if (kind == 7 && (gameType == 0 || gameType == 3 || gameType == 4)) return !garageUp && m_IntroductionOver ? 1 : 0;
  if (kind == 8) return garageUp ? 0 : 1;
  if (kind == 9 || kind == 10) {
    const cam_Camera* current = cam_Manager::Get()->GetCurrent();
    // Kinds 9 and 10 refuse while the current camera is named "introduction" or "QualScreen", in
    // any case.
    if (current != nullptr &&
        (Str_CompareNoCase(current->GetName(), "introduction") == 0 || Str_CompareNoCase(current->GetName(), "QualScreen") == 0))
      return 0;
  }
  return 1;
}

void cl_GameClient::PauseLoop(int player) {
  if (g_GameApp != nullptr) g_GameApp->PauseLoop(player, 0);
}

void cl_GameClient::PitRequestButton(int held) {
  cl_Car* car = FindPlayerCar(0);
  if (car == nullptr) return;
  // Pressing sends the pit request; releasing clears the car's button latch.
  if (held) {
    car->PitRequestButton();
  } else {
    car->ClearPitButtonLatch();
  }
}

// ---- Console -----------------------------------------------------------------------------

int cl_GameClient::CmdDisconnect(int, char**) {
  if (!IsConnected()) return 0;
  net_Message* area = Output();
  // One removal is sent for each controlled id, using only its low byte, before the disconnect
  // message.
  for (int id : ControlledIds()) {
    area->Begin();
    area->WriteType(msg_RemoveCar);
    area->WriteInt(id & 0xFF);
    area->End();
  }
  area->Begin();
  area->WriteType(msg_Disconnect);
  area->End();
  Transport()->Disconnect();
  SetConnected(0);
  return 0;
}

int cl_GameClient::CmdNewCar(int argc, char** argv) {
  if (m_pRaceDescription == nullptr || m_pRaceDescription->drivers == nullptr) return 0;
  const race_DriverList& list = *m_pRaceDescription->drivers;
  // Each argument is a driver name, matched without case. The first match sends one request, and
  // names with no match are skipped.
  for (int a = 1; a < argc; ++a) {
    for (int i = 0; i < list.Count(); ++i) {
      const info_Driver* driver = list.At(i)->driver;
      if (driver == nullptr || Str_CompareNoCase(driver->name, argv[a]) != 0) continue;
      net_Message* area = Output();
      area->Begin();
      area->WriteType(msg_NewCar);
      area->WriteInt(ClientIndex());
      area->WriteInt(sim_Setup::Get().FindEntry(driver));
      area->End();
      break;
    }
  }
  return 0;
}

// ---- Helpers -----------------------------------------------------------------------------

void cl_GameClient::DeletePlayerCamera() {
  if (m_pPlayerCamera == nullptr) return;
  // The camera is removed from the manager only if the manager still exists, so teardown does not
  // create one.
  if (cam_Manager* cameras = cam_Manager::Made()) cameras->Remove(m_pPlayerCamera);
  delete m_pPlayerCamera;
  m_pPlayerCamera = nullptr;
}

void cl_GameClient::RemoveCar(cl_Car* car) {
  int at = -1;
  for (int i = 0; i < m_CarCount; ++i)
    if (m_Cars[i] == car) at = i;
  // A car that is not in the list is left alone and not deleted.
  if (at < 0) return;
  // The session-end strip reads its car: it goes first.
  if (m_pSessionEndSource != nullptr && m_pSessionEnd != nullptr && car->Controller() == 0) MakeSessionEndMessage(nullptr);
  // Later cars shift down one place, so the list keeps its order.
  for (int i = at; i + 1 < m_CarCount; ++i) m_Cars[i] = m_Cars[i + 1];
  m_Cars[--m_CarCount] = nullptr;
  // Both the current and the saved viewed-car pointers to this car are cleared.
  for (cl_Car*& viewed : m_ViewedCar)
    if (viewed == car) viewed = nullptr;
  for (cl_Car*& viewed : m_SavedViewedCar)
    if (viewed == car) viewed = nullptr;
  if (m_pDirectorCamera != nullptr) m_pDirectorCamera->ForgetCar(car);
  if (m_pTvDirector != nullptr) m_pTvDirector->ForgetCar(car);
  if (m_pWeekendIntro != nullptr) m_pWeekendIntro->ForgetCar(car);
  if (m_pCarInfoCaption != nullptr && m_pCarInfoCaption->Shows(car)) {
    delete m_pCarInfoCaption;
    m_pCarInfoCaption = nullptr;
  }
  const int id = car->Id();
  // The slot is cleared only if it still holds this car.
  if (GetObject(id) == car) SetObject(id, nullptr);
  delete car;
}

void cl_GameClient::DeleteAllEntities() {
  while (m_CarCount > 0) RemoveCar(m_Cars[m_CarCount - 1]);
  for (int id = 0; id < kObjectSlots; ++id) {
    if (net_ClientObject* object = GetObject(id)) {
      SetObject(id, nullptr);
      delete object;
    }
  }
  ControlledIds().clear();
}
