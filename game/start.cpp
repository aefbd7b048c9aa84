// The host process's entry: stands for the console's loader.
#include <cstdio>
#include <string>

#include "game/main.h"
#include "platform/mem/ConsoleMemory.h"

int main(int argc, char* argv[]) {
  std::string error;
  if (!host::MapConsoleMemory(&error)) {
    std::fprintf(stderr, "game: %s\n", error.c_str());
    return 1;
  }
  host::ClearConsoleMemory();
  return GameMain(argc, argv);
}
