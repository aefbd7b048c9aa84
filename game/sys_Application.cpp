#include "game/sys_Application.h"

#include "core/input/evt_EventSystem.h"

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
  // The game client's session-over word is set here too once a session's client
  // exists; without a client the quit word alone ends the loops.
  m_Quit = value;
}
