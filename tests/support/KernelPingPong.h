// Threads that pass the main processor's processor back and forth, for the kernel's
// tests and benchmarks: a partner answering each signal of g_ping with one of g_pong
// (a semaphore round trip), and a partner that only rotates the ready queue (a thread
// switch each turn).
#pragma once

#include "platform/ee/MakeSema.h"
#include "platform/ee/eekernel.h"

namespace testsupport {

inline int g_ping = -1;
inline int g_pong = -1;

// Makes the two semaphores of a round trip (count 0, maximum 1).
inline void MakePingPong() {
  g_ping = MakeSema(0, 1);
  g_pong = MakeSema(0, 1);
}

inline void Ponger(void*) {
  for (;;) {
    WaitSema(g_ping);
    SignalSema(g_pong);
  }
}

inline void Rotator(void*) {
  for (;;) RotateThreadReadyQueue(32);
}

// A main-processor thread running fn at priority; -> its id (not started).
inline int NewThread(void (*fn)(void*), int priority) {
  ThreadParam p{};
  p.func = fn;
  p.initPriority = priority;
  return CreateThread(&p);
}

}  // namespace testsupport
