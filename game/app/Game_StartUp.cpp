#include "game/app/Game_StartUp.h"

#include "core/system/sys_Application.h"
#include "frontend/FrontEnd_StartUp.h"
#include "game/app/game_Application.h"
#include "hud/Hud_StartUp.h"
#include "server/race/Server_StartUp.h"
#include "soundclient/snd_SoundSourceList.h"

void Game_StartUp() {
  Hud_StartUp();
  Server_StartUp();
  FrontEnd_StartUp();
  snd_SoundSourceList::StartUp();
  sys_Application::StartUp();
  game_Application::StartUp();
}
