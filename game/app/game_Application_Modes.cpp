// The mode loop: one pass per race, from the front end's choice to the race's end, and
// what a pass builds for it (the race assets, the sound module's session blocks, the
// driver list and the race description).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/console/con_Refusals.h"
#include "core/files/fs_FileSystem.h"
#include "core/input/inp_PadManager.h"
#include "core/maths/crt_Random.h"
#include "core/system/FatalErrorScreen.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/SeasonTables.h"
#include "core/system/SessionSettings.h"
#include "core/text/str_String.h"
#include "frontend/runtime/fe_Runtime.h"
#include "hud/garage/garage_SetupRecord.h"
#include "game/app/champ_Season.h"
#include "game/app/game_Application.h"
#include "game/app/ta_TimeAttack.h"
#include "game/app/game_FrontEnd.h"
#include "game/car/car_ShadowRenderer.h"
#include "game/car/fx_ListManager.h"
#include "game/car/whl_WheelRenderer.h"
#include "hud/display/hud_DisplayMode.h"
#include "hud/hud_Resources.h"
#include "platform/machine/Traces.h"
#include "render/camera/cam_Manager.h"
#include "render/device/RenderDevice_Frame.h"
#include "render/mesh/LodMeshCache.h"
#include "render/scene/scn_DeferredRelease.h"
#include "server/physics/sim_Setup.h"
#include "server/race/info_Driver.h"
#include "server/race/info_DriverList.h"
#include "server/race/info_Team.h"
#include "server/race/info_TeamList.h"
#include "server/race/info_Track.h"
#include "server/race/info_TrackList.h"
#include "server/race/race_DriverList.h"
#include "server/race/race_GrandPrix.h"
#include "core/system/Region.h"
#include "soundclient/snd_Interface.h"
#include "tv/caption/tv_CaptionBitmaps.h"
#include "world/lights/trk_StartLights.h"
#include "world/particles/part_Manager.h"
#include "world/weather/wx_Weather.h"

namespace {

// The attract race's tracks.
constexpr int kDemoTracks[8] = {4, 5, 6, 7, 10, 11, 13, 15};

// The race assets: each team's four car meshes, in team-list order.
struct RaceAssets {
  LodMeshModel* meshes[4];
};
RaceAssets* s_RaceAssets = nullptr;
int s_RaceAssetCount = 0;
constexpr const char* kCarParts[4] = {"_body", "_ffin", "_bfin", "_nose"};

// Option word n: the 32-bit word at byte offset 4n of the options record.
int OptionWord(int n) {
  std::int32_t word;
  std::memcpy(&word, reinterpret_cast<const unsigned char*>(&g_Options) + 4 * n, 4);
  return word;
}
void SetOptionWord(int n, int value) {
  const std::int32_t word = value;
  std::memcpy(reinterpret_cast<unsigned char*>(&g_Options) + 4 * n, &word, 4);
}

// Option words first..last, kept while a mode overrides them.
struct SavedOptions {
  int first;
  int last;
  int words[6];
  SavedOptions(int from, int to) : first(from), last(to) {
    for (int n = first; n <= last; ++n) words[n - first] = OptionWord(n);
  }
  void Restore() const {
    for (int n = first; n <= last; ++n) SetOptionWord(n, words[n - first]);
  }
};

int ScaledVolume(int percent) { return percent * 16383 / 100; }

void EmptyFrame() {
  RenderDevice_BeginFrame();
  RenderDevice_EndFrame(1, 1);
}

}  // namespace

float game_Application::RaceLengthFraction(int word) {
  switch (word) {
    case 0:
      return 0.1f;
    case 1:
      return 0.25f;
    case 2:
      return 0.5f;
    default:
      return 1.0f;
  }
}

int game_Application::RaceLaps(float fraction, int trackLaps) {
  // mend: a short race of a track with fewer than ten laps came out at zero laps (a race
  // over before it started); a race runs one lap at least.
  const int laps = static_cast<int>(fraction * static_cast<float>(trackLaps));
  return laps < 1 ? 1 : laps;
}

race_DriverList* game_Application::MakeDriverList(const int* order, int count, const int* players, int playerCount) {
  race_DriverList* list = new race_DriverList;
  for (int i = 0; i < count; ++i) {
    const int index = order[i];
    race_DriverEntry* entry = new race_DriverEntry(index >= 0 && index < 22 ? g_DriverNames[index] : "");
    for (int p = 0; p < playerCount; ++p) {
      if (index != players[p]) continue;
      entry->controller = 0;
      entry->player = p;
    }
    list->Add(entry);
  }
  // A player whose driver is not among the listed ones takes the last place of the
  // list (the second player the one before it), so that every local player drives a
  // car. A place another player holds is passed over for the one ahead of it: taking it
  // would leave that player without a car.
  for (int p = 0; p < playerCount; ++p) {
    bool listed = false;
    for (int i = 0; i < list->Count(); ++i) listed = listed || list->At(i)->player == p;
    if (listed || players[p] < 0 || players[p] >= 22 || list->Count() == 0) continue;
    int slot = list->Count() - 1 - p;
    while (slot >= 0 && list->At(slot)->controller >= 0) --slot;
    if (slot < 0) continue;
    if (host::TracesOn())
      std::printf("Driver %s of player %d is not in the field: the player's car takes the place of %s\n",
                  g_DriverNames[players[p]], p + 1,
                  list->At(slot)->driver != nullptr ? list->At(slot)->driver->name : "an empty entry");
    race_DriverEntry* entry = new race_DriverEntry(g_DriverNames[players[p]]);
    entry->controller = 0;
    entry->player = p;
    delete list->entries[static_cast<std::size_t>(slot)];
    list->entries[static_cast<std::size_t>(slot)] = entry;
  }
  return list;
}

void game_Application::FillSoundBlocks(int laps) {
  m_SoundSettings = {};
  m_SoundSettings.speakerMode = g_Options.speakerMode;
  m_SoundSettings.masterLeft = m_SoundSettings.masterRight = static_cast<std::uint16_t>(ScaledVolume(g_Options.masterVolume));
  m_SoundSettings.effectsVolume = m_SoundSettings.effectsVolumeCopy =
      static_cast<std::uint16_t>(g_Options.effectsVolume & 0xFFFF);
  m_SoundSettings.musicLeft = m_SoundSettings.musicRight = static_cast<std::uint16_t>(ScaledVolume(g_Options.musicVolume));
  m_SoundSettings.commentaryOn = g_Options.commentary;
  m_SoundSettings.radioOn = g_Options.teamRadio;
  m_SoundSettings.musicOn = g_Options.music;
  m_SoundSettings.musicTrack = g_Options.musicTrack + 1;
  m_RaceSetup = {};
  m_RaceSetup.warningsOn = OptionWord(1);
  m_RaceSetup.option2 = OptionWord(2);
  m_RaceSetup.pitMessagesOn = OptionWord(3);
  m_RaceSetup.option4 = OptionWord(4);
  m_RaceSetup.option5 = OptionWord(5);
  m_RaceSetup.laps = laps;
  m_RaceSetup.option0 = OptionWord(0);
}

void game_Application::LoadRaceAssets() {
  info_TeamList* teams = info_TeamList::Get();
  s_RaceAssetCount = teams->Count();
  s_RaceAssets = new RaceAssets[static_cast<std::size_t>(s_RaceAssetCount)];
  for (int t = 0; t < s_RaceAssetCount; ++t) {
    const info_Team* team = teams->At(t);
    for (int part = 0; part < 4; ++part) {
      char name[64];
      std::snprintf(name, sizeof name, "%s%s", team->model, kCarParts[part]);
      LodMeshModel* mesh = LodMeshCache::Get()->Acquire(name);
      s_RaceAssets[t].meshes[part] = mesh;
      if (mesh != nullptr && team->texture1[0] != '\0') mesh->SetSwapTexture(team->texture1, team->texture2);
    }
  }
  hud_Resources::Get()->Preload();
  // The race's effect-list manager, particle manager and start lights.
  // mend: the effect-list manager was made by the first car of the program only; it is
  // the race's, made with the race's assets (and destroyed with them).
  fx_ListManager::Get();
  part_Manager::Get();
  trk_StartLights::Get();
}

void game_Application::UnloadRaceAssets() {
  RenderDevice_EndFrame(1, 0);
  RenderDevice_EndFrame(1, 0);
  for (int t = 0; t < s_RaceAssetCount; ++t) {
    for (LodMeshModel* mesh : s_RaceAssets[t].meshes) {
      if (mesh != nullptr) LodMeshCache::Get()->Release(mesh);
    }
  }
  delete[] s_RaceAssets;
  s_RaceAssets = nullptr;
  s_RaceAssetCount = 0;
  // mend: the race's car-shadow renderer, effect-list manager, wheel renderer, weather
  // and HUD display mode, the caption bitmaps, the saved cameras and the pad motors'
  // values outlived the race: the heap lost what they held at each race, and the next
  // track kept the last one's weather (its noise maps). They go with the race now.
  inp_PadManager* pads = inp_PadManager::Get();
  for (int port = 0; port < inp_PadManager::kPorts; ++port) {
    pads->SetMotor(port, 0, 0);
    pads->SetMotor(port, 1, 0);
  }
  cam_Manager::Get()->ClearStack();
  car_ShadowRenderer::Destroy();
  fx_ListManager::Destroy();
  whl_WheelRenderer::Destroy();
  trk_StartLights::Destroy();
  part_Manager::Destroy();
  wx_Weather::Destroy();
  part_LightFlare::FreeSharedMesh();
  hud_DisplayMode::Destroy();
  tv_ReleaseCaptionBitmaps();
  hud_Resources::Get()->ReleaseAll();
  Scene_FlushFreeList();
}

void game_Application::StartSessionSound(int command, bool withSetup) {
  snd_Interface::Get()->StartSession(command, &m_SoundSettings, withSetup ? &m_RaceSetup : nullptr, m_TrackSoundId,
                                     m_PlayerVoice);
}

void game_Application::StartSoundModule() {
  // The sound module starts with the region (its music) on the first pass, as the
  // front end's boot starts it; later passes only count.
  snd_Interface::Get()->SetRegion(g_Region);
  snd_Interface::Get()->Init();
  // A pass without the front end's boot (a command-line "play") chooses the commentary's
  // language here; the module keeps the first language it is given.
  fe_SetCommentaryLanguage(Game_CommentaryLanguage(g_Region, g_Options.language < 0 ? 0 : g_Options.language));
}

void game_Application::StartQuickRaceSound(const info_Track* track, const info_Driver* player) {
  StartSoundModule();
  FillSoundBlocks(track->laps);
  m_RaceSetup.warningsOn = m_RaceSetup.option2 = m_RaceSetup.pitMessagesOn = m_RaceSetup.option4 =
      m_RaceSetup.option5 = 0;
  m_TrackSoundId = track->soundid;
  m_PlayerVoice = player != nullptr ? player->soundid : 0;
  StartSessionSound(snd::kStartQuickRace, true);
}

void game_Application::RunModePass(bool frontEnd) {
  // A race of the front end's own loop that passes its time limit goes back to the front
  // end; one that a command line chose marks the run's status.
  const int outerPass = m_FrontEndPass;
  m_FrontEndPass = frontEnd ? 1 : 0;
  SetStepsPerTick(1);
  StartSoundModule();
  snd_Interface::Get()->EnterFrontEnd();
  EmptyFrame();
  EmptyFrame();
  Scene_FlushFreeList();
  if (frontEnd) {
    fe_Run();
    Game_PrintChoice();
  }
  LoadRaceAssets();
  const float fraction = RaceLengthFraction(g_Options.raceLength);
  if (g_DemoRace) {
    g_GameMode = 0;
    const int r = crt::rand();
    g_TrackIndex = kDemoTracks[static_cast<int>(static_cast<float>(r) * (1.0f / 268435456.0f)) % 8];
  }
  race_SelectedTrack() = g_TrackIndex;
  const char* trackName = g_TrackIndex >= 0 && g_TrackIndex < kFrontEndTracks ? g_TrackNames[g_TrackIndex] : "";
  info_Track* track = info_TrackList::Get()->Find(trackName);
  if (track == nullptr) FatalErrorScreen("Unknown track '%s' - check not CD build mismatch", trackName);
  const int laps = g_DemoRace ? 30 : RaceLaps(fraction, track->laps);
  FillSoundBlocks(laps);
  m_TrackSoundId = track->soundid;
  const info_Driver* player =
      g_PlayerDriver >= 0 && g_PlayerDriver < 22 ? info_DriverList::Get()->Find(g_DriverNames[g_PlayerDriver]) : nullptr;
  m_PlayerVoice = player != nullptr ? player->soundid : 0;
  m_SecondVoice = (m_PlayerVoice + 1) % 22;
  SetPauseAllowed(1);
  switch (g_GameMode) {
    case 0:
      RunSingleRaceMode(track, laps);
      break;
    case 1: {
      // The time attack runs with the five race switches off; the runner's own session.
      const SavedOptions saved(1, 5);
      for (int n = 1; n <= 5; ++n) SetOptionWord(n, 0);
      NewSession();
      StartSessionSound(snd::kStartTimeAttack, false);
      ta_TimeAttack::Run(this, track->name, g_NumPlayers, g_TimeAttackSetting);
      saved.Restore();
      EndSession();
      break;
    }
    case 2: {
      const SavedOptions saved1(1, 1);
      const SavedOptions saved5(5, 5);
      SetOptionWord(1, 0);
      SetOptionWord(5, 0);
      NewSession();
      StartSessionSound(snd::kStartPractice, false);
      RunTestSession(track->name);
      saved1.Restore();
      saved5.Restore();
      EndSession();
      break;
    }
    case 3:
    case 4:
      RunWeekendMode(g_GameMode, track, laps);
      break;
    case 5:
      RunQuickRaceMode(track);
      break;
    default:
      std::printf("Game mode %d is none of 0 to 5: no race\n", g_GameMode);
      break;
  }
  UnloadRaceAssets();
  m_FrontEndPass = outerPass;
}

void game_Application::RunSingleRaceMode(info_Track* track, int laps) {
  const SavedOptions saved(0, 5);
  const int words[6] = {3, 0, 1, 1, 1, 1};
  for (int n = 0; n < 6; ++n) SetOptionWord(n, words[n]);
  m_RaceSetup.warningsOn = 0;
  m_RaceSetup.option2 = m_RaceSetup.pitMessagesOn = m_RaceSetup.option4 = m_RaceSetup.option5 = 1;
  m_RaceSetup.option0 = 3;
  m_SoundSettings.radioOn = 0;
  const int count = g_NumCars < 22 ? (g_NumCars < 1 ? 1 : g_NumCars) : 22;
  race_DriverList* list = MakeDriverList(g_SeasonDrivers, count, nullptr, 0);
  sim_Setup::Get().SetOption1(OptionWord(2) != 0);
  sim_Setup::Get().SetOption3(OptionWord(3) != 0);
  NewSession();
  if (g_DemoRace) {
    m_SoundSettings.commentaryOn = 0;
    StartSessionSound(snd::kStartDemoRace, false);
  } else {
    StartSessionSound(snd::kStartSingleRace, true);
  }
  race_GrandPrix description(track, list, laps, g_DemoRace ? 7 : 0, race_GrandPrix::kRace);
  RunSingleRace(&description);
  saved.Restore();
  EndSession();
}

void game_Application::RunWeekendMode(int mode, info_Track* track, int laps) {
  // Modes 3 (one weekend) and 4 (a weekend of the season) differ only in the race's
  // sound command and in what the race leaves of the points: after mode 3 the records'
  // season points are cleared (the standings keep the weekend's), after mode 4 they
  // stay for the next weekend.
  if (g_QualifyingDone == 0) champ_Season::RandomGrid();
  const int count = g_NumCars < 22 ? (g_NumCars < 1 ? 1 : g_NumCars) : 22;
  const int players[1] = {g_PlayerDriver};
  race_DriverList* list = MakeDriverList(g_GridOrder, count, players, 1);
  sim_Setup::Get().SetOption1(OptionWord(2) != 0);
  sim_Setup::Get().SetOption3(OptionWord(3) != 0);
  NewSession();
  const int session = g_WeekendSession;
  if (session < 0 || session > 6) {
    std::printf("Weekend session %d is none of 0-6: no session\n", session);
    delete list;
    EndSession();
    SetQuit(0);
    return;
  }
  // Practice 1-4 (kinds 1-4), qualifying (5) and the warm-up (6) describe 100 laps, 12 in
  // qualifying; the race its laps.
  static constexpr int kKinds[7] = {1, 2, 3, 4, race_GrandPrix::kQualifying, race_GrandPrix::kWarmUp,
                                    race_GrandPrix::kRace};
  int sessionLaps = 100;
  if (session == 4) {
    sessionLaps = 12;
    m_RaceSetup.laps = 12;
    StartSessionSound(snd::kStartQualifying, true);
  } else if (session == 6) {
    sessionLaps = laps;
    StartSessionSound(mode == 3 ? snd::kStartChampionshipRace : snd::kStartWeekendRace, true);
  } else {
    StartSessionSound(snd::kStartPractice, false);
  }
  if (host::TracesOn()) std::printf("Weekend session %d: kind %d, %d laps\n", session, kKinds[session], sessionLaps);
  race_GrandPrix description(track, list, sessionLaps, 3, kKinds[session]);
  if (session < 6) {
    RunWeekendSession(&description);
    RunWeekendLoop();
    if (session == 4) {
      champ_Season::SetGrid(RandomGrid());
      SetRandomGrid(0);
    } else {
      m_GridFromQualifying = 0;
    }
  } else {
    RunRaceSession(&description);
    RunRaceLoop();
    champ_Season::LastRaceTopSix();
    champ_Season::SortTeamStandings();
    champ_Season::SortDriverStandings();
    if (mode == 3) {
      champ_Season::ResetAfterRace();
    } else {
      champ_Season::ResetWeekend();
    }
    SetRandomGrid(0);
    m_GridFromQualifying = 0;
    g_QualifyingDone = 0;
  }
  EndSession();
  SetQuit(0);
}

void game_Application::RunQuickRaceMode(info_Track* track) {
  if (g_NumPlayers != 1 && g_NumPlayers != 2)
    FatalErrorScreen("Dunno how to play a %d player game...", g_NumPlayers);
  const SavedOptions saved(1, 5);
  for (int n = 1; n <= 5; ++n) SetOptionWord(n, 0);
  m_RaceSetup.warningsOn = m_RaceSetup.option2 = m_RaceSetup.pitMessagesOn = m_RaceSetup.option4 =
      m_RaceSetup.option5 = 0;
  m_RaceSetup.laps = g_QuickRaceLaps;
  race_DriverList* list = nullptr;
  const int cars = g_NumCars < 22 ? (g_NumCars < 1 ? 1 : g_NumCars) : 22;
  if (g_NumPlayers == 1) {
    const int players[1] = {g_PlayerDriver};
    list = MakeDriverList(g_SeasonDrivers, cars, players, 1);
  } else {
    list = MakeDriverList(g_QuickRaceField, cars < 8 ? cars : 8, g_HumanDrivers, 2);
  }
  sim_Setup::Get().SetOption1(OptionWord(2) != 0);
  sim_Setup::Get().SetOption3(OptionWord(3) != 0);
  NewSession();
  if (g_NumPlayers == 1) {
    StartSessionSound(snd::kStartQuickRace, true);
  } else {
    snd_Interface::Get()->StartSplitScreen(m_SoundSettings, m_RaceSetup, m_TrackSoundId, m_PlayerVoice, m_SecondVoice);
  }
  race_GrandPrix description(track, list, g_QuickRaceLaps, 5, race_GrandPrix::kRace);
  description.players = g_NumPlayers;
  if (g_NumPlayers == 1) {
    RunRaceSession(&description);
    RunRaceLoop();
  } else {
    RunSplitScreenSession(&description);
    RunSplitScreenLoop();
  }
  saved.Restore();
  EndSession();
}

int game_Application::CmdPlay(int argc, char** argv) {
  // "play MODE TRACK [DRIVER [PLAYERS]]" and, for a weekend, "play MODE TRACK [DRIVER
  // [SESSIONS]]": the front end's choice given on the command line, then one pass of the
  // mode loop for it (for a weekend one pass per session, in the order given).
  const char* usage =
      "usage: play MODE TRACK [DRIVER [PLAYERS]] (MODE 0 single race or 5 quick race; TRACK a calendar track's "
      "short name; DRIVER a driver's name; PLAYERS 1 or 2)\n"
      "       play MODE TRACK [DRIVER [SESSIONS]] (MODE 3 a race weekend or 4 a weekend of the season; SESSIONS "
      "the weekend's sessions in turn, digits 0-3 practice, 4 qualifying, 5 warm-up, 6 race; all of them when "
      "not given)";
  if (argc < 3 || argc > 5) {
    Con_Refuse("%s", usage);
    return 0;
  }
  char* end = nullptr;
  const long mode = std::strtol(argv[1], &end, 10);
  if (end == argv[1] || *end != '\0' || mode < 0 || mode > 5) {
    Con_Refuse("%s", usage);
    return 0;
  }
  const bool weekend = mode == 3 || mode == 4;
  int trackIndex = -1;
  for (int i = 0; i < kFrontEndTracks; ++i) {
    if (Str_CompareNoCase(argv[2], g_TrackNames[i]) == 0) trackIndex = i;
  }
  if (trackIndex < 0) {
    Con_Refuse("play: there is no calendar track named %s", argv[2]);
    return 0;
  }
  int driver = g_PlayerDriver;
  if (argc >= 4) {
    driver = -1;
    for (int i = 0; i < 22; ++i) {
      if (Str_CompareNoCase(argv[3], g_DriverNames[i]) == 0) driver = i;
    }
    if (driver < 0) {
      Con_Refuse("play: there is no driver named %s", argv[3]);
      return 0;
    }
  }
  int players = 1;
  const char* sessions = "0123456";
  if (argc == 5 && weekend) {
    sessions = argv[4];
    for (const char* c = sessions; *c != '\0'; ++c) {
      if (*c < '0' || *c > '6') {
        Con_Refuse("%s", usage);
        return 0;
      }
    }
  } else if (argc == 5) {
    players = std::atoi(argv[4]);
    if (players != 1 && players != 2) {
      Con_Refuse("%s", usage);
      return 0;
    }
  }
  // A new game forgets the set-up kept from the last one and keeps set-ups from now on.
  garage_SetKeepSetup(0);
  garage_SetKeepSetup(1);
  g_GameMode = static_cast<int>(mode);
  g_TrackIndex = trackIndex;
  g_PlayerDriver = driver;
  g_HumanDrivers[0] = driver;
  g_HumanDrivers[1] = driver == 21 ? 20 : driver + 1;
  g_NumPlayers = players;
  g_DemoRace = 0;
  if (!weekend) {
    RunModePass(false);
    return 0;
  }
  for (const char* c = sessions; *c != '\0'; ++c) {
    g_WeekendSession = *c - '0';
    RunModePass(false);
  }
  g_WeekendSession = -1;
  PrintStandings();
  return 0;
}

void game_Application::PrintStandings() {
  std::printf("Grid:");
  for (int i = 0; i < 22; ++i) std::printf(" %d", g_GridOrder[i]);
  std::printf("\nLast race's top six:");
  for (int i = 0; i < 6; ++i) std::printf(" %d", g_LastRaceTop6[i]);
  std::printf("\nDrivers' standings:");
  for (const SeasonStanding& row : g_DriverStandings) std::printf(" %d:%d", row.index, row.points);
  std::printf("\nTeams' standings:");
  for (const SeasonStanding& row : g_TeamStandings) std::printf(" %d:%d", row.index, row.points);
  std::printf("\nQualifying done: %d\n", g_QualifyingDone);
}
