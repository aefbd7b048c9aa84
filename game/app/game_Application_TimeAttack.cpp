// The developer command of the time attack.
#include <cstdlib>

#include "game/app/game_Application.h"
#include "game/app/ta_TimeAttack.h"

int game_Application::CmdTimeAttack(int argc, char** argv) {
  const char* track = argc > 1 ? argv[1] : "";
  const int players = argc > 3 ? std::atoi(argv[3]) : 1;
  const int setting = argc > 4 ? std::atoi(argv[4]) : 3;
  for (int run = 0; run < 3; ++run) {
    NewSession();
    ta_TimeAttack::Run(this, track, players, setting);
    EndSession();
  }
  return 0;
}
