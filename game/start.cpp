// The host process's entry: the start routine stands for the console's loader and runs
// GameMain as the main thread of the machine.
#include "core/system/sys_StartUp.h"
#include "game/main.h"
#include "game/sys_Application.h"
#include "render/device/Render_StartUp.h"
#include "platform/host/Host.h"

namespace {

// The module start-ups that run before GameMain, in this order, on the main thread
// (never in C++ static constructors: they may make kernel calls and allocate console
// memory): the core's list, the renderer's, then the game's own modules. Each module
// with such a start-up adds its call here.
void RunModuleStartups() {
  Sys_StartUp();
  Render_StartUp();
  sys_Application::StartUp();
}

int Main(int argc, char** argv) {
  RunModuleStartups();
  return GameMain(argc, argv);
}

}  // namespace

int main(int argc, char* argv[]) { return host::Start(argc, argv, Main); }
