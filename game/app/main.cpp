// The program's entry on the main processor: brings the platform up, registers the
// commands every build has, reads the arguments, starts the renderer, the first pad
// port and the frame clock, and hands over to the application.
#include "game/app/main.h"

#include <cstdio>

#include "core/console/con_Console.h"
#include "core/console/con_Function.h"
#include "core/input/evt_EventSystem.h"
#include "core/input/inp_PadManager.h"
#include "core/iop/iop_Modules.h"
#include "core/system/sys_ArgList.h"
#include "core/system/sys_FrameTimer.h"
#include "game/app/game_Application.h"
#include "render/device/Renderer.h"

int GameMain(int argc, char* argv[]) {
  game_Application* app = g_GameApp;
  std::printf("\n\n\nConfiguration:\n\n");
  std::printf("DEBUG:    Off\n");
  std::printf("PROFILE:  Off\n");
  std::printf("CD_BUILD: Yes\n");
  std::printf("\n\n\n");
  iop_Modules::Get();

  con_Console* console = con_Console::Get();
  console->Init();
  console->Add(new con_MemberFunction<sys_Application>("root", "quit", app, &sys_Application::RequestQuit));
  console->Add(new con_MemberFunction<sys_Application>("root", "exit", app, &sys_Application::RequestQuit));
  console->Bind("ESCAPE", "root", "quit");
  app->AddCommand("source_dir", &game_Application::CmdSourceDir);
  app->AddCommand("source_wad", &game_Application::CmdSourceWad);
  app->AddCommand("region", &game_Application::CmdRegion);

  sys_ArgList* args = new sys_ArgList(argc, argv);
  app->ScanArguments(*args);
  if (app->CommandLineRefused()) {
    delete args;
    return kExitCommandLineRefused;
  }
  app->SetRender(1);
  Renderer::Get()->Init();
  inp_PadManager::Get()->Update(0);
  sys_FrameTimer::Start();
  app->Run();
  // mend: the input journal was written through a buffer that nothing flushed at the
  // program's end, so a recording lost its last frames (a short run all of them).
  if (evt_EventSystem* events = evt_EventSystem::Made()) events->FlushJournal();

  Renderer::Get()->Shutdown();
  app->SetRender(0);
  app->Shutdown();
  const int refused = app->CommandLineRefused();
  const int overran = app->RaceTimeLimitReached();
  delete args;
  if (refused) return kExitCommandLineRefused;
  return overran ? kExitRaceTimeLimit : 0;
}
