// The program's entry on the main processor.
#include "game/main.h"

#include <cstdio>

int GameMain(int argc, char* argv[]) {
  std::printf("\n\n\nConfiguration:\n\n");
  std::printf("DEBUG:    Off\n");
  std::printf("PROFILE:  Off\n");
  std::printf("CD_BUILD: Yes\n");
  std::printf("\n\n\n");
  return 0;
}
