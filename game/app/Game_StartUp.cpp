#include "game/app/Game_StartUp.h"

#include "core/system/sys_Application.h"
#include "core/system/sys_StartUp.h"
#include "frontend/FrontEnd_StartUp.h"
#include "frontend/screens/fe_SetupState.h"
#include "game/app/champ_Season.h"
#include "game/app/game_Application.h"
#include "game/app/game_StartLightsLink.h"
#include "game/app/ta_RecordTable.h"
#include "game/app/ta_ResultCode.h"
#include "game/app/ta_TimeAttack.h"
#include "game/car/car_ShadowRenderer.h"
#include "game/car/fx_ListManager.h"
#include "game/car/whl_WheelRenderer.h"
#include "hud/Hud_StartUp.h"
#include "hud/garage/garage_SetupRecord.h"
#include "hud/hud_PitBoard.h"
#include "render/device/Render_StartUp.h"
#include "server/race/Server_StartUp.h"
#include "soundclient/snd_SoundSourceList.h"
#include "tv/Tv_StartUp.h"
#include "world/particles/part_Manager.h"
#include "world/skinned/sko_Timer.h"
#include "world/weather/World_StartUp.h"
#include "world/weather/wx_Weather.h"

void Game_StartUp() {
  Hud_StartUp();
  Tv_StartUp();
  Server_StartUp();
  FrontEnd_StartUp();
  snd_SoundSourceList::StartUp();
  sys_Application::StartUp();
  game_Application::StartUp();
  ta_RecordTable::ForgetMachine();
  ta_ResultCode::ForgetMachine();
  ta_TimeAttack::ForgetMachine();
  // The race client's renderers and managers of the previous machine went with it.
  whl_WheelRenderer::ForgetMachine();
  car_ShadowRenderer::ForgetMachine();
  fx_ListManager::ForgetMachine();
  part_Manager::ForgetMachine();
  Game_LinkStartLights();
  // The front end's weekend and season set-up keeps the garage's set-up.
  g_FeKeepSetupHook = garage_SetKeepSetup;
  // A new weekend or season chosen on the front end starts its records from the
  // cleared standings.
  g_FeRestoreStandingsHook = champ_Season::RestoreStandings;
  // The pit board stands still with the trackside animation clock.
  hud_PitBoard::SetTrackClockPaused([] {
    const sko_Timer* clock = sko_Timer::Get();
    return clock != nullptr && clock->Paused() != 0 ? 1 : 0;
  });
  // The weather's times are the race server's.
  wx_Weather::SetRaceClock([] { return g_GameApp != nullptr ? g_GameApp->RaceTime() : 0.0f; });
  snd_SoundSourceList::SetRaceClock([] { return g_GameApp != nullptr ? g_GameApp->RaceTime() : 0.0f; });
}

void RunModuleStartups() {
  Sys_StartUp();
  Render_StartUp();
  World_StartUp();
  Server_StartUp();
  Game_StartUp();
}
