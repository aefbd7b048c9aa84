#include "game/app/Game_StartUp.h"

#include "game/app/game_Application.h"
#include "game/app/sys_Application.h"
#include "soundclient/snd_SoundSourceList.h"

void Game_StartUp() {
  snd_SoundSourceList::StartUp();
  sys_Application::StartUp();
  game_Application::StartUp();
}
