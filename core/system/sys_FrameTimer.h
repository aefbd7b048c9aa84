// The game clock. Game time is counted in frames of 1/60 second: the frame-time event
// source advances the clock by one frame each time it is polled (once per pass of the
// main loop), and every handler of the frame-time event writes the event's time back.
// Everything else reads it. Because the time travels as an event, a replayed input
// journal reproduces the clock exactly. Main thread only.
#pragma once

#include <cstdint>

// The frame counter in milliseconds: frames * 1000 / 60, truncated.
int Sys_FrameMilliseconds();

class sys_FrameTimer {
 public:
  // Called once by the program's entry: records the current milliseconds and the start
  // time (those milliseconds / 1000).
  static void Start();
  // Advances the frame counter and returns the new game time in seconds.
  static float Advance();
  // Stores the game time (every frame-time event handler, live or replayed).
  static void SetTime(float seconds);
  // The game time of the frame being processed, in seconds.
  static float GetTime();
  // Millisecond bookkeeping: current, previous and delta.
  static void Tick();
  // A second clock from hardware timer 3 (video lines, 16 bits): the tick count after
  // adding the lines counted since the last read.
  static std::int64_t ReadHardwareClock();

  static int CurrentMilliseconds() { return s_CurrentMs; }
  static int DeltaMilliseconds() { return s_DeltaMs; }
  static int PreviousMilliseconds() { return s_PreviousMs; }

  // Module start-up: the counter, the start time and the tick count at zero. Runs on
  // every fresh machine.
  static void StartUp();

 private:
  static float s_StartTime;
  static float s_GameTime;
  static int s_CurrentMs;
  static int s_PreviousStartMs;
  static int s_DeltaMs;
  static int s_PreviousMs;
  static std::int64_t s_Ticks;
  static std::uint32_t s_LastCount;
};
