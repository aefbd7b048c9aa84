// The developer command of the time attack.
#include <cstdlib>

#include "core/console/con_Refusals.h"
#include "game/app/game_Application.h"
#include "server/race/info_TrackList.h"
#include "game/app/ta_TimeAttack.h"

int game_Application::CmdTimeAttack(int argc, char** argv) {
  const char* track = argc > 1 ? argv[1] : "";
  if (info_TrackList::Get()->Find(track) == nullptr) {
    Con_Refuse("timeattack: there is no track named %s", track);
    return 0;
  }
  // The player count comes from argv[3], and argv[2] is not read; with fewer words it is 1, and
  // atoi turns a non-number into 0 without a refusal.
  const int players = argc > 3 ? std::atoi(argv[3]) : 1;
  const int setting = argc > 4 ? std::atoi(argv[4]) : 3;
  // Three runs, each in a new session that is ended before the next one starts.
  for (int run = 0; run < 3; ++run) {
    NewSession();
    ta_TimeAttack::Run(this, track, players, setting);
    EndSession();
  }
  return 0;
}
