// The program's entry on the main processor.
#include "game/main.h"

#include <cstdio>

#include "core/iop/iop_Modules.h"

int GameMain(int argc, char* argv[]) {
  std::printf("\n\n\nConfiguration:\n\n");
  std::printf("DEBUG:    Off\n");
  std::printf("PROFILE:  Off\n");
  std::printf("CD_BUILD: Yes\n");
  std::printf("\n\n\n");
  iop_Modules::Get();
  return 0;
}
