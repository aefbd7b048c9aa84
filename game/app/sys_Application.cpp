#include "game/app/sys_Application.h"

#include "core/input/evt_EventSystem.h"
#include "game/app/game_Application.h"
#include "game/client/cl_GameClient.h"

sys_Application* g_App = nullptr;

sys_Application::sys_Application(const char* title) : m_pTitle(title) { g_App = this; }

sys_Application::~sys_Application() {
  if (g_App == this) g_App = nullptr;
}

sys_Application* sys_Application::Get() { return g_App; }

void sys_Application::StartUp() {
  evt_EventSystem::SetQuitHook([] { sys_Application::Get()->SetSessionEnd(1); });
}

void sys_Application::SetSessionEnd(int value) {
  // mend: the session's game client was written without a check, so a quit event
  // outside a session (in the front end, before the first race) crashed. Without a
  // client the quit word alone ends the loops.
  if (g_GameApp != nullptr && g_GameApp->Client() != nullptr) g_GameApp->Client()->SetSessionOver(1);
  m_Quit = value;
}

int sys_Application::RequestQuit(int, char**) {
  if (m_Quit) return 0;
  m_Quit = 1;
  return 1;
}
