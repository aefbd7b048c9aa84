// The sound commands: a front-end effect played through the whole sound path (the sound
// interface, the remote call, the sound module's voices), then a wait while it sounds;
// and the rain level reported to the sound module.
#include <cstdio>
#include <cstdlib>

#include "core/console/con_Refusals.h"
#include "core/system/Region.h"
#include "game/app/game_Application.h"
#include "platform/ee/eekernel.h"
#include "platform/machine/SpinWait.h"
#include "soundclient/snd_Interface.h"

int game_Application::CmdPlaySound(int argc, char** argv) {
  char* end = nullptr;
  const long effect = argc >= 2 ? std::strtol(argv[1], &end, 10) : -1;
  const bool effectOk = argc >= 2 && end != argv[1] && *end == '\0' && effect >= 0 && effect <= 17 && effect != 4;
  long seconds = 2;
  bool secondsOk = true;
  if (argc == 3) {
    seconds = std::strtol(argv[2], &end, 10);
    secondsOk = end != argv[2] && *end == '\0' && seconds >= 0 && seconds <= 60;
  }
  if (!effectOk || !secondsOk || argc > 3) {
    Con_Refuse("usage: playsound EFFECT [SECONDS] (front-end effect 0-3 or 5-17; 0 to 60 seconds)");
    return 0;
  }
  snd_Interface* sound = snd_Interface::Get();
  sound->SetRegion(g_Region);
  sound->Init();
  sound->PlayFrontEndNow(static_cast<int>(effect));
  std::printf("playsound: front-end effect %ld\n", effect);
  // The wait counts display lines on timer 3 (15,734 a second; its 16 bits wrap).
  u32 last = ReadT3Count();
  long lines = 0;
  while (lines < seconds * 15734) {
    host_SpinWait();
    const u32 now = ReadT3Count();
    lines += static_cast<long>((now - last) & 0xFFFF);
    last = now;
  }
  return 0;
}

int game_Application::CmdRainLevel(int argc, char** argv) {
  char* end = nullptr;
  const long level = argc == 2 ? std::strtol(argv[1], &end, 10) : -1;
  if (argc != 2 || end == argv[1] || *end != '\0' || level < 0 || level > 5) {
    Con_Refuse("usage: rainlevel LEVEL (0 dry to 5 heavy rain)");
    return 0;
  }
  // Queued: it goes with the next frame's flush (once a session's sound has started).
  snd_Interface::Get()->SetRainLevel(static_cast<int>(level));
  std::printf("rainlevel: %ld\n", level);
  return 0;
}
