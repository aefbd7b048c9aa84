// Ticking a race session as the application's loop does, without its frames: the end of
// a frame every 60 ticks (the main thread sleeps until an alarm a line later wakes it, so
// the machine's clock moves on; a machine whose clock never moves counts as stuck), and
// ticking until the race is over. Shared by the race tests and the session benchmark.
#pragma once

#include <cstdint>
#include <functional>

#include "game/app/game_Application.h"
#include "game/client/cl_GameClient.h"
#include "platform/ee/eekernel.h"
#include "server/race/sv_RaceState.h"
#include "server/race/vantrasv_Server.h"

namespace testsupport {

inline void WakeMainThread(s32, u16, void* thread) {
  iWakeupThread(static_cast<int>(reinterpret_cast<std::intptr_t>(thread)));
}

// The end of a frame.
inline void FrameWait() {
  SetAlarm(1, &WakeMainThread, reinterpret_cast<void*>(static_cast<std::intptr_t>(GetThreadId())));
  SleepThread();
}

// Whether the session's race is over for its client: the client holds the
// classification page, or has reported seeing it.
inline bool RaceClassified() {
  const vantrasv_Server* server = g_GameApp->Server();
  const cl_GameClient* client = g_GameApp->Client();
  if (client != nullptr && client->ClassificationScreen() != nullptr) return true;
  return server != nullptr && server->GetClientState(server->RaceState().localClient) == 6;
}

// Ticks the session (drawing every tick when draw is 1), with the end of a frame every
// 60 ticks, until done() holds or the race clock passes limit seconds; done() is asked
// before every tick. Whether done() held.
inline bool TickUntil(float limit, const std::function<bool()>& done, int draw = 0) {
  for (long tick = 0; !done(); ++tick) {
    if (g_GameApp->RaceTime() > limit) return false;
    g_GameApp->Tick(draw);
    if (tick % 60 == 59) FrameWait();
  }
  return true;
}

// Ticks until the race is over (RaceClassified) or the race clock passes limit seconds.
inline bool TickUntilClassified(float limit, int draw = 0) { return TickUntil(limit, RaceClassified, draw); }

}  // namespace testsupport
