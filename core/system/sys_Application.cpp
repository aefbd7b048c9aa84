/*
 * Publishes the one application in g_App and turns quit requests into its quit word.
 */
#include "core/system/sys_Application.h"

#include "core/input/evt_EventSystem.h"

sys_Application* g_App = nullptr;

sys_Application::sys_Application(const char* title) : m_pTitle(title) { g_App = this; }

sys_Application::~sys_Application() {
  // Clears g_App only while it still points here.
  if (g_App == this) g_App = nullptr;
}

sys_Application* sys_Application::Get() { return g_App; }

void sys_Application::StartUp() {
  // The hook looks up the application through Get when the event arrives, so g_App must be set by
  // then.
  evt_EventSystem::SetQuitHook([] { sys_Application::Get()->SetSessionEnd(1); });
}

void sys_Application::SetSessionEnd(int value) {
  EndClientSession();
  m_Quit = value;
}

int sys_Application::RequestQuit(int, char**) {
  if (m_Quit) return 0;
  m_Quit = 1;
  return 1;
}
