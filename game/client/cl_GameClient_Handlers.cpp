// The game client's handlers of the session set-up and of its set of cars: the race
// description, the track, the cars and their states, which cars the local players drive
// and watch, and the session restart and reset.
#include <cstdio>
#include <cstring>

#include "core/input/inp_PadManager.h"
#include "core/input/inp_WheelManager.h"
#include "core/system/FatalErrorScreen.h"
#include "core/system/SessionSettings.h"
#include "core/text/str_String.h"
#include "game/car/cl_Car.h"
#include "game/client/cl_GameClient.h"
#include "hud/display/hud_DisplayMode.h"
#include "hud/hud_Fader.h"
#include "game/client/cl_HudFeed.h"
#include "hud/hud_PlayerHud.h"
#include "hud/hud_SplitHud.h"
#include "server/race/race_DriverList.h"
#include "render/camera/cam_Manager.h"
#include "render/device/RenderDevice.h"
#include "render/landscape/LandscapeRenderable.h"
#include "render/scene/scn_Scene.h"
#include "server/net/net_MessageReader.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/crv_CurveCache.h"
#include "server/physics/crv_CurveSet.h"
#include "server/physics/sim_Setup.h"
#include "server/race/info_Track.h"
#include "server/race/info_TrackList.h"
#include "server/race/race_GrandPrix.h"
#include "server/race/race_Results.h"
#include "server/race/trk_CameraPositions.h"
#include "server/race/trk_EventList.h"
#include "soundclient/snd_Interface.h"
#include "tv/camera/cam_Player.h"
#include "tv/camera/cam_RaceDirector.h"
#include "tv/camera/cam_Rail.h"
#include "tv/intro/tv_WeekendIntro.h"
#include "tv/camera/cam_TwoPlayer.h"
#include "world/lights/trk_StartLights.h"
#include "world/particles/part_Manager.h"
#include "world/skinned/sko_Manager.h"
#include "world/sky/sky_Sun.h"
#include "world/weather/wx_Weather.h"

namespace {

// The track folder name of a track path: the text after "tracks\" or the development
// prefix, up to the next backslash. False for a path with neither prefix.
bool FolderName(const char* path, char (&folder)[cl_GameClient::kFolderNameSize]) {
  static const char* const kPrefixes[] = {"tracks\\", "o:\\vantra2k\\converted\\tracks\\"};
  for (const char* prefix : kPrefixes) {
    const int n = static_cast<int>(std::strlen(prefix));
    if (static_cast<int>(std::strlen(path)) < n || Str_CompareNNoCase(path, prefix, n) != 0) continue;
    const char* start = path + n;
    const char* end = std::strchr(start, '\\');
    const std::size_t length = end != nullptr ? static_cast<std::size_t>(end - start) : std::strlen(start);
    // mend: a folder name of 32 characters or more was copied past the 32-byte field;
    // such a name is cut to the field.
    const std::size_t kept = length < sizeof folder - 1 ? length : sizeof folder - 1;
    std::memcpy(folder, start, kept);
    folder[kept] = '\0';
    return true;
  }
  return false;
}

}  // namespace

void cl_GameClient::OnObjectState(net_MessageReader& reader) {
  net_ClientObject* object = GetObject(reader.ReadInt());
  if (object == nullptr) {
    reader.SkipRecord();
    return;
  }
  object->ReadState(reader);
}

void cl_GameClient::OnGrandPrix(net_MessageReader& reader) {
  SendProgress(1);
  delete m_pResults;
  m_pResults = nullptr;
  delete m_pRaceDescription;
  m_pRaceDescription = new race_GrandPrix(reader);
  m_pResults = new race_Results(m_pRaceDescription);
  SendProgress(3);
  m_TimeAttackSession = race_GrandPrix::IsTimeAttack(m_pRaceDescription->kind) ? 1 : 0;
}

void cl_GameClient::OnTrackLoaded(net_MessageReader& reader) {
  char path[256];
  reader.ReadString(path, sizeof path);
  DeleteTvDirector();
  EndWeekendIntro();
  delete m_pDirectorCamera;
  m_pDirectorCamera = nullptr;
  DeleteAllEntities();
  FolderName(path, m_TrackFolder);

  scn_Scene* scene = scn_Scene::Get();
  if (scene->GetLandscape() == nullptr) {
    // mend: a landscape that did not load was reported in one line and the race was run
    // and classified over an empty world, without cameras along the track. The track
    // is refused as one without its surface is: the program stops here, before the
    // client has any car, naming the landscape file that did not load.
    char refused[LandscapeRenderable::kFileNameSize];
    if (!scene->LoadLandscape(path, refused, sizeof refused)) FatalErrorScreen("Failed to load track: %s\n", refused);
    m_LoadedLandscape = 1;
    if (m_pCurves != nullptr) crv_CurveCache::Get()->Release(m_pCurves);
    m_pCurves = crv_CurveCache::Get()->Acquire(path);
    m_pRacingLine = m_pCurves != nullptr ? m_pCurves->Find("racingline") : nullptr;
    delete m_pCameraEvents;
    m_pCameraEvents = nullptr;
    if (m_pRacingLine != nullptr) m_pCameraEvents = new trk_EventList(m_TrackFolder, "camevents", m_pRacingLine, 1);
    delete m_pCameraPositions;
    m_pCameraPositions = new trk_CameraPositions(m_TrackFolder, 0);
    m_pDirectorCamera = new cam_RaceDirector(m_pCameraPositions, this);
    delete m_pRailCamera;
    m_pRailCamera = new cam_Rail(this);
    if (!m_pRailCamera->SelectRail("pitrail")) m_pRailCamera->SelectRail("pitrail1");
  }

  const info_Track* track = info_TrackList::Get()->Find(m_TrackFolder);
  if (track == nullptr) std::printf("cl_GameClient: \"%s\" is not in the track list\n", m_TrackFolder);
  Vec4 boundsMin{0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 boundsMax{0.0f, 0.0f, 0.0f, 1.0f};
  if (LandscapeRenderable* landscape = scene->GetLandscape()) {
    if (track != nullptr) {
      g_TrackFarZ = track->farZ;
      g_FarDistance = track->farZ;
      landscape->m_NearBand = track->nearLOD;
      landscape->m_FarBand = track->farLOD;
    }
    landscape->GetBounds(boundsMin, boundsMax);
  }
  scene->LoadTintFile(track != nullptr ? track->DustFile : nullptr);
  if (m_pRacingLine == nullptr) std::printf("cl_GameClient: the track \"%s\" has no racing line\n", m_TrackFolder);

  // The track's sound block: the start/finish point, the racing line's length and the
  // stands' first two points ("stand%c2", else "stand2%c", letters a to z).
  SendTrackSoundBlock();

  if (wx_Weather* weather = wx_Weather::Get()) {
    weather->Reset();
    weather->Start(track, boundsMin, boundsMax);
  }
  // The trackside people: the track's pit boxes and podium spot, the crowd and the
  // animation clock.
  sko_Manager::Init(this);
  if (trk_StartLights* lights = trk_StartLights::Get()) lights->BuildFromScene(track);
  // The weekend introduction, waiting for the warm-up-lap start of a presented race.
  m_pWeekendIntro = new tv_WeekendIntro(this);
  // HUD: the race's fader, black at first and clearing over 20 frames.
  delete m_pFader;
  m_pFader = new hud_Fader;
  // The weekend introduction is over at once.
  m_IntroductionOver = 1;
}

void cl_GameClient::OnStartFinishPoint(net_MessageReader& reader) { m_StartFinishPoint = reader.ReadInt(); }

void cl_GameClient::OnSessionTimeLimit(net_MessageReader& reader) {
  snd_Interface::Get()->SetSessionTimer(reader.ReadInt());
}

void cl_GameClient::SendTrackSoundBlock() {
  snd_TrackInfo info{};
  info.linePoint = m_StartFinishPoint;
  info.linePointCount = m_pRacingLine != nullptr ? m_pRacingLine->PointCount() : 0;
  if (m_pCurves != nullptr) {
    for (char letter = 'a'; letter <= 'z'; ++letter) {
      char name[16];
      std::snprintf(name, sizeof name, "stand%c2", letter);
      const crv_Curve* stand = m_pCurves->Find(name);
      if (stand == nullptr) {
        std::snprintf(name, sizeof name, "stand2%c", letter);
        stand = m_pCurves->Find(name);
      }
      // mend: a stand curve's first two points were read whatever its length; a curve
      // of fewer than two points is left out.
      if (stand == nullptr || stand->PointCount() < 2) continue;
      const int n = info.standCount++;
      const Vec4& a = stand->Point(0);
      const Vec4& b = stand->Point(1);
      info.standFirst[n] = snd_TrackPoint{static_cast<std::int32_t>(a.x), static_cast<std::int32_t>(a.y),
                                          static_cast<std::int32_t>(a.z), 0};
      info.standSecond[n] = snd_TrackPoint{static_cast<std::int32_t>(b.x), static_cast<std::int32_t>(b.y),
                                           static_cast<std::int32_t>(b.z), 0};
    }
  }
  snd_Interface::Get()->SetTrackInfo(info);
}

void cl_GameClient::OnAddObject(net_MessageReader& reader) {}

void cl_GameClient::OnAddCar(net_MessageReader& reader) {
  const int id = reader.ReadInt();
  const int flags = reader.ReadInt();
  const int controller = reader.ReadInt();
  const int setupIndex = reader.ReadInt();
  const int source = reader.ReadInt();
  // mend: the object id and the set-up index were used unchecked: an id outside the
  // slots, or an index that names no entry of the set-up, made a car on nothing. Such a
  // record is reported and skipped; a car already in the slot is replaced.
  sim_SetupEntry* entry = sim_Setup::Get().Entry(setupIndex);
  if (id < 0 || id >= kObjectSlots || entry == nullptr || m_CarCount >= kMaxCars) {
    std::printf("cl_GameClient: msg_AddCar for object %d with set-up entry %d ignored\n", id, setupIndex);
    return;
  }
  if (cl_Car* old = CarInSlot(id)) RemoveCar(old);
  if (net_ClientObject* other = GetObject(id)) {
    SetObject(id, nullptr);
    delete other;
  }
  const int ghost = (flags & 2) != 0 ? 1 : 0;
  cl_Car* car = new cl_Car(this, entry, controller == 0 ? 1 : 0, ghost);
  car->SetName(ghost ? "ghost" : "car");
  if (ghost) car->SetShown(0);
  SetObject(id, car);
  m_Cars[m_CarCount++] = car;
  car->SetOwn((flags & 4) != 0 ? 1 : 0);
  car->SetSourceCarId(source);
  car->SetId(id);
  car->SetController(controller);
  car->SetClient(this);
  car->SetWetTyres(entry->aids != nullptr ? entry->aids->tyreChoice : 0);
  if (controller == 0) MakeSessionEndMessage(car);
}

void cl_GameClient::OnCarRemoved(net_MessageReader& reader) {
  const int id = reader.ReadInt();
  // mend: the id indexed the slots unchecked, and a slot holding no car (a piece, or
  // nothing) was taken for one. Only a listed car is removed.
  cl_Car* car = CarInSlot(id);
  if (car == nullptr) return;
  RemoveCar(car);
  std::vector<int>& ids = ControlledIds();
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (ids[i] != id) continue;
    ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(i));
    DeletePlayerCamera();
    break;
  }
}

void cl_GameClient::OnRestart(net_MessageReader& reader) {
  const int value = reader.ReadInt();
  EndWeekendIntro();
  for (int i = 0; i < m_CarCount; ++i) {
    if (m_Cars[i]->Controller() == 0) {
      m_Cars[i]->SetOutOfSession(0);
      MakeSessionEndMessage(m_Cars[i]);
    }
    m_Cars[i]->Reset(value);
  }
  sko_Manager::ResetPitCrew();
  if (part_Manager* particles = part_Manager::Made()) particles->ResetAll();
  inp_PadManager::Get()->StopMotors();
  if (m_pResults != nullptr) m_pResults->Clear();
  m_SessionOver = 0;
  m_RestartTime = GetTime();
}

void cl_GameClient::OnControlledCars(net_MessageReader& reader) {
  std::vector<int>& ids = ControlledIds();
  for (int id : ids) {
    if (cl_Car* car = CarInSlot(id)) car->ClearControlScheme();
  }
  ids.clear();
  DeletePlayerCamera();
  const int count = reader.ReadInt();
  for (int i = 0; i < count && !reader.AtRecordEnd(); ++i) ids.push_back(reader.ReadInt());
  cl_Car* first = ids.size() >= 1 ? CarInSlot(ids[0]) : nullptr;
  cl_Car* second = ids.size() >= 2 ? CarInSlot(ids[1]) : nullptr;
  if (ids.size() == 1) {
    // HUD: the one-player HUD for the car, attached to the display mode (which owns it).
    int introNo = -1, othersShown = 0;
    cl_HudMapSetup(this, introNo, othersShown);
    m_pPlayerHud = new hud_PlayerHud(introNo, othersShown);
    m_PlayerHudCarId = ids[0];
    hud_DisplayMode::Get()->SetHud(m_pPlayerHud);
    m_pPlayerCamera = new cam_Player(first);
    if (m_pDirectorCamera != nullptr) m_pDirectorCamera->SetTarget(0, first);
  } else if (ids.size() == 2) {
    // HUD: the split-screen HUD for the two cars, attached to the display mode.
    const race_GrandPrix* d = m_pRaceDescription;
    m_pSplitHud = new hud_SplitHud(d != nullptr ? d->laps : 0, d != nullptr && d->drivers != nullptr ? d->drivers->Count() : 0);
    m_SplitHudCarIds[0] = ids[0];
    m_SplitHudCarIds[1] = ids[1];
    hud_DisplayMode::Get()->SetHud(m_pSplitHud);
    m_pPlayerCamera = new cam_TwoPlayer(first, second, m_TrackFolder);
  }
  if (m_pPlayerCamera != nullptr) {
    cam_Manager* cameras = cam_Manager::Get();
    cameras->Add(m_pPlayerCamera);
    if (m_DirectorMode) {
      if (m_pDirectorCamera != nullptr) cameras->Select(m_pDirectorCamera);
    } else {
      cameras->Select(m_pPlayerCamera);
    }
  }
  SetUpTracksidePeople();
}

void cl_GameClient::OnSetUpPlayerViews(net_MessageReader& reader) {
  const std::vector<int>& ids = ControlledIds();
  const int n = static_cast<int>(ids.size());
  if (n > 2) {
    FatalErrorScreen("Found %d controlled cars! Erk!", n);
    return;
  }
  if (n == 0) return;
  SetViewedCar(0, CarInSlot(ids[0]));
  if (n == 2) SetViewedCar(1, CarInSlot(ids[1]));
  ApplyControlSchemes();
  // mend: the sun was not told whether the screen is split; its glow stays off on a
  // split screen.
  sky_Sun::Get()->SetHidden(n == 2 ? 1 : 0);
  inp_PadManager::Get()->SetVibration(0);
  inp_WheelManager::Get()->SetForcePause(0);
}

void cl_GameClient::OnStartTvDirector(net_MessageReader& reader) {
  if (!ControlledIds().empty()) SetViewedCar(0, CarInSlot(ControlledIds()[0]));
  ApplyControlSchemes();
  if (m_pPlayerCamera != nullptr) {
    m_pPlayerCamera->UseDirectorViews();
    m_pPlayerCamera->SetCornerSignEnabled(0, 0);
  }
  // The TV director shows the director camera and chooses the cars; the screen is not
  // split.
  StartTvDirector();
  sky_Sun::Get()->SetHidden(0);
}

void cl_GameClient::OnViewedCar(net_MessageReader& reader) {
  const int player = reader.ReadInt();
  const int id = reader.ReadInt();
  // mend: the car's id and the player index were used unchecked; a slot that holds no
  // listed car, or a player other than 0 and 1, changes nothing.
  cl_Car* car = CarInSlot(id);
  if (car == nullptr || player < 0 || player > 1) return;
  SetViewedCar(player, car);
}

void cl_GameClient::OnCarValue(net_MessageReader& reader) {
  const int id = reader.ReadInt();
  const int value = reader.ReadInt();
  if (cl_Car* car = CarInSlot(id)) car->SetShown(value);
}

void cl_GameClient::OnGridPosition(net_MessageReader& reader) {
  const int id = reader.ReadInt();
  const int position = reader.ReadInt();
  cl_Car* car = CarInSlot(id);
  if (car == nullptr) return;
  car->SetRacePosition(position);
  snd_Interface::Get()->ReportGridPosition(car->SoundId(), position);
}

void cl_GameClient::OnSessionReset(net_MessageReader& reader) {
  sko_Manager::ResetPitCrew();
  DeleteAllEntities();
  DeletePlayerCamera();
  if (m_LoadedLandscape) scn_Scene::Get()->FreeLandscape();
  m_LoadedLandscape = 0;
  if (m_pCurves != nullptr) crv_CurveCache::Get()->Release(m_pCurves);
  m_pCurves = nullptr;
  delete m_pCameraPositions;
  m_pCameraPositions = nullptr;
  DeleteTvDirector();
  delete m_pDirectorCamera;
  m_pDirectorCamera = nullptr;
  delete m_pCameraEvents;
  m_pCameraEvents = nullptr;
  delete m_pResults;
  m_pResults = nullptr;
  delete m_pRaceDescription;
  m_pRaceDescription = nullptr;
  m_pRacingLine = nullptr;
  if (wx_Weather* weather = wx_Weather::Get()) weather->Reset();
  snd_Interface::Get()->ResetSession();
  if (trk_StartLights* lights = trk_StartLights::Get()) lights->Clear();
  m_SessionOver = 0;
}
