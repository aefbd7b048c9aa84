#include "core/system/sys_FrameTimer.h"

#include "platform/ee/eekernel.h"

namespace {
int g_FrameCounter = 0;
}  // namespace

float sys_FrameTimer::s_StartTime = 0.0f;
float sys_FrameTimer::s_GameTime = 0.0f;
int sys_FrameTimer::s_CurrentMs = 0;
int sys_FrameTimer::s_PreviousStartMs = 0;
int sys_FrameTimer::s_DeltaMs = 0;
int sys_FrameTimer::s_PreviousMs = 0;
std::int64_t sys_FrameTimer::s_Ticks = 0;
std::uint32_t sys_FrameTimer::s_LastCount = 0;

int Sys_FrameMilliseconds() {
  return static_cast<int>(static_cast<std::int64_t>(g_FrameCounter) * 1000 / 60);
}

void sys_FrameTimer::StartUp() {
  g_FrameCounter = 0;
  s_StartTime = 0.0f;
  s_GameTime = 0.0f;
  s_CurrentMs = s_PreviousStartMs = s_DeltaMs = s_PreviousMs = 0;
  s_Ticks = 0;
  s_LastCount = 0;
}

void sys_FrameTimer::Start() {
  s_CurrentMs = Sys_FrameMilliseconds();
  s_StartTime = static_cast<float>(static_cast<unsigned>(s_CurrentMs)) * 0.001f;
}

float sys_FrameTimer::Advance() {
  ++g_FrameCounter;
  s_GameTime = static_cast<float>(g_FrameCounter) * 0.016666668f - s_StartTime;
  return s_GameTime;
}

void sys_FrameTimer::SetTime(float seconds) {
  s_GameTime = seconds;
  // mend: the frame counter moved only with the live frame-time source, so a replayed
  // journal left it at its start and whatever reads it (the frame milliseconds, the
  // weather's seed) went differently from the recording. It follows the time it is
  // given (live, the count Advance has just made).
  // A time the counter cannot hold (a damaged journal: negative, huge, not a number)
  // leaves the counter as it is.
  const float frames = (seconds + s_StartTime) * 60.0f + 0.5f;
  if (frames >= 0.0f && frames < 2147483520.0f) g_FrameCounter = static_cast<int>(frames);
}

float sys_FrameTimer::GetTime() { return s_GameTime; }

void sys_FrameTimer::Tick() {
  const int m = Sys_FrameMilliseconds();
  s_PreviousMs = s_PreviousStartMs;
  s_PreviousStartMs = m;
  s_DeltaMs = m - s_PreviousMs;
  s_CurrentMs = m;
}

std::int64_t sys_FrameTimer::ReadHardwareClock() {
  const std::uint32_t count = ReadT3Count() & 0xFFFF;
  const std::int64_t d = static_cast<std::int64_t>((count - s_LastCount) & 0xFFFF);
  s_Ticks += d * 300000000 / 15360;
  s_LastCount = count;
  return s_Ticks;
}
