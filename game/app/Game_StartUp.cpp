#include "game/app/Game_StartUp.h"

#include "core/system/sys_Application.h"
#include "frontend/FrontEnd_StartUp.h"
#include "game/app/game_Application.h"
#include "hud/Hud_StartUp.h"
#include "server/race/Server_StartUp.h"
#include "soundclient/snd_SoundSourceList.h"
#include "world/weather/wx_Weather.h"

void Game_StartUp() {
  Hud_StartUp();
  Server_StartUp();
  FrontEnd_StartUp();
  snd_SoundSourceList::StartUp();
  sys_Application::StartUp();
  game_Application::StartUp();
  // The weather's times are the race server's.
  wx_Weather::SetRaceClock([] { return g_GameApp != nullptr ? g_GameApp->RaceTime() : 0.0f; });
}
