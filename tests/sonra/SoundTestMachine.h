// A fresh machine for the sound module's tests: the core started, the disc with the I/O
// processor's modules (the real "iop/sonra.irx" among them) and the test's own files,
// and the sound interface made (so the module is loaded and bound). With a sound file
// the machine's core-1 output is written there as a WAV.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "core/system/sys_StartUp.h"
#include "platform/host/Host.h"
#include "platform/machine/Machine.h"
#include "platform/machine/SpinWait.h"
#include "soundclient/snd_Interface.h"
#include "tests/support/DiscImage.h"
#include "tools/iso/IsoTree.h"

// Runs fn on a thread of the I/O processor (the module's calls that make threads and
// semaphores belong there) and waits for it.
inline void RunOnIop(const std::function<void()>& fn, int priority = 90) {
  struct Job {
    const std::function<void()>* fn;
    volatile int done;
  } job{&fn, 0};
  host::LaunchThread(
      host::Cpu::Iop,
      [](void* arg) {
        auto* j = static_cast<Job*>(arg);
        (*j->fn)();
        j->done = 1;
      },
      &job, priority);
  while (!job.done) host_SpinWait();
}

inline host::RunResult RunSoundMachine(const std::function<void(snd_Interface*)>& body, const iso::Tree* disc = nullptr,
                                       const std::string& soundFile = "") {
  host::MachineOptions options;
  options.soundOut = soundFile;
  const host::RunResult r = testsupport::RunMachineWithDisc("sonra", disc, options, [&] {
    Sys_StartUp();
    snd_Interface::ForgetMachine();
    body(snd_Interface::Get());
    return ::testing::Test::HasFailure() ? 1 : 0;
  }, false);
  EXPECT_EQ(r.status, 0) << r.text;
  return r;
}

// One frame of a race as the game hands it to the module: the state of each of cars
// cars (its number and four wheels on surface 5, then whatever fill sets), the
// listener, the game time of frame (60 frames a second), the frame's messages flushed,
// and a frame of machine time.
inline void PlayRaceFrame(snd_Interface* s, int frame, int cars, const snd_Listener& listener,
                          const std::function<void(int car, snd_CarState& state)>& fill) {
  for (int c = 0; c < cars; ++c) {
    snd_CarState car{};
    car.carNumber = static_cast<std::uint16_t>(c);
    for (int k = 0; k < 4; ++k) car.surface[k] = 5;
    fill(c, car);
    s->SetCarState(car);
  }
  s->SetListener(listener);
  s->SetGameTime(frame / 60);
  s->Flush();
  host::ConsumeTime(16'683'333);
}
