// The machine: virtual time, the two processors' turns, stops (halt, deadlock, time
// cap) and determinism.
#include "platform/machine/Machine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/ee/eekernel.h"
#include "platform/host/Host.h"
#include "platform/iop/iopkernel.h"

namespace {

using host::kFieldNs;

int NewThread(void (*fn)(void*), int priority) {
  ThreadParam p{};
  p.func = fn;
  p.initPriority = priority;
  return CreateThread(&p);
}

int NewSema(int init, int max) {
  SemaParam p{};
  p.init_count = init;
  p.max_count = max;
  return CreateSema(&p);
}

int NewIopSema(int init, int max) {
  iop::SemaParam p{};
  p.initial = init;
  p.max = max;
  return iop::CreateSema(&p);
}

std::string g_log;
volatile int g_flag;

TEST(Machine, EventsRunAtTheirTimeInScheduleOrderAndCanBeCancelled) {
  g_log.clear();
  const auto r = host::RunMachine(host::MachineOptions{}, [] {
    const int s = NewSema(0, 1);
    host::ScheduleEvent(host::Cpu::Ee, 5000, [] { g_log += "b"; });
    host::ScheduleEvent(host::Cpu::Ee, 3000, [] { g_log += "a"; });
    const host::EventId gone = host::ScheduleEvent(host::Cpu::Ee, 4000, [] { g_log += "x"; });
    host::ScheduleEvent(host::Cpu::Ee, 5000, [s] {
      g_log += "c";
      EXPECT_EQ(host::Now(), 5000u);
      iSignalSema(s);
    });
    EXPECT_TRUE(host::CancelEvent(gone));
    EXPECT_FALSE(host::CancelEvent(gone));
    WaitSema(s);
    EXPECT_EQ(host::Now(), 5000u);
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.text;
  EXPECT_EQ(g_log, "abc");
}

void IopSetter(void*) {
  EXPECT_EQ(g_flag, 0);
  iop::DelayThread(1000);  // 1 ms of machine time
  g_flag = 1;
}

TEST(Machine, TheProcessorsTakeTurnsAndPrioritiesAreNotComparedAcrossThem) {
  g_flag = 0;
  const auto r = host::RunMachine(host::MachineOptions{}, [] {
    // Priority 1 on the I/O processor does not pre-empt the main processor's thread.
    EXPECT_GT(host::LaunchThread(host::Cpu::Iop, IopSetter, nullptr, 1), 0);
    EXPECT_EQ(g_flag, 0);
    while (g_flag == 0) host_SpinWait();
    EXPECT_EQ(host::Now(), 1'000'000u);
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

int g_destroyed;
int g_unwindWait;

struct Guard {
  ~Guard() {
    ++g_destroyed;
    g_unwindWait = WaitSema(1);  // a kernel call while unwinding just returns
  }
};

void BlockedForever(void*) {
  Guard g;
  SleepThread();
}

void IopBlockedForever(void*) {
  Guard g;
  g_flag = 1;
  iop::SleepThread();
}

void Halter(void*) {
  host::Halt(3, "Fatal - test\n");
  ADD_FAILURE() << "Halt returned on a console thread";
}

TEST(Machine, HaltUnwindsEveryThreadAndHandsBackStatusAndText) {
  g_destroyed = 0;
  g_flag = 0;
  const auto r = host::RunMachine(host::MachineOptions{}, [] {
    Guard g;
    NewSema(0, 1);
    StartThread(NewThread(BlockedForever, 20), nullptr);
    host::LaunchThread(host::Cpu::Iop, IopBlockedForever, nullptr, 50);
    while (!g_flag) host_SpinWait();  // the I/O processor's thread has run
    StartThread(NewThread(Halter, 40), nullptr);
    SleepThread();  // lets the halter run
    ADD_FAILURE() << "main continued after the halt";
    return 0;
  });
  EXPECT_EQ(r.status, host::kExitFatal);
  EXPECT_EQ(r.text, "Fatal - test\n");
  EXPECT_EQ(g_destroyed, 3);
  EXPECT_LT(g_unwindWait, 0);
}

TEST(Machine, ADeviceFaultInAnEventStopsTheMachineWithStatusFour) {
  const auto r = host::RunMachine(host::MachineOptions{}, [] {
    host::ScheduleEvent(host::Cpu::Ee, 7000, [] {
      host::Fault("bad tag address 0x%08x", 0x0ff00000u);
      ADD_FAILURE() << "Fault returned in an event callback";
    });
    SleepThread();
    return 0;
  });
  EXPECT_EQ(r.status, host::kExitDeviceFault);
  EXPECT_EQ(r.text, "bad tag address 0x0ff00000");
}

void IopWaitsForever(void*) { iop::WaitSema(NewIopSema(0, 1)); }

TEST(Machine, DeadlockIsReportedWithEveryThreadAndStops) {
  host::MachineOptions o;
  o.deadlockSeconds = 1;
  const auto r = host::RunMachine(o, [] {
    host::LaunchThread(host::Cpu::Iop, IopWaitsForever, nullptr, 85);
    StartThread(NewThread([](void*) { SleepThread(); }, 63), nullptr);
    const int s = NewSema(0, 1);
    WaitSema(s);
    return 0;
  });
  EXPECT_EQ(r.status, host::kExitDeadlock);
  EXPECT_NE(r.text.find("deadlock at 1.000000 s"), std::string::npos) << r.text;
  EXPECT_NE(r.text.find("ee thread 1, priority 32: waiting on semaphore 1 (count 0, max 1, 1 waiting)"),
            std::string::npos) << r.text;
  EXPECT_NE(r.text.find("ee thread 2, priority 63: waiting asleep"), std::string::npos) << r.text;
  EXPECT_NE(r.text.find("iop thread 1, priority 85: waiting on semaphore 1"), std::string::npos) << r.text;
}

int g_ticks;

int CountVblank(int) {
  ++g_ticks;
  return 0;
}

TEST(Machine, AWaitLoopThatNothingEndsIsADeadlockDespitePeriodicInterrupts) {
  host::MachineOptions o;
  o.deadlockSeconds = 2;
  const auto r = host::RunMachine(o, [] {
    AddIntcHandler(INTC_VBLANK_S, CountVblank, -1);  // wakes nobody
    EnableIntc(INTC_VBLANK_S);
    while (g_flag != 12345) host_SpinWait();
    return 0;
  });
  EXPECT_EQ(r.status, host::kExitDeadlock);
  EXPECT_NE(r.text.find("running in a wait loop on hardware state"), std::string::npos) << r.text;
  EXPECT_GE(g_ticks, 119);
}

TEST(Machine, TheTimeCapStopsARunThatWouldGoOnForever) {
  host::MachineOptions o;
  o.maxSeconds = 0.5;
  const auto r = host::RunMachine(o, [] {
    for (;;) {
      iop::u32 t3 = ReadT3Count();
      host::ConsumeTime(kFieldNs);
      EXPECT_NE(ReadT3Count(), t3);
    }
    return 0;
  });
  EXPECT_EQ(r.status, host::kExitTimeCap);
  EXPECT_NE(r.text.find("0.500 s"), std::string::npos) << r.text;
}

// A small program on both processors: a vertical-blank-paced main loop, a worker woken
// by an interrupt, and an I/O-processor thread that answers through a shared word.
int g_work;
volatile int g_request;
volatile int g_answer;

int VifDone(int) {
  iSignalSema(g_work);
  return 0;
}

void Worker(void*) {
  for (;;) {
    WaitSema(g_work);
    g_request = g_request + 1;
  }
}

void IopServer(void*) {
  for (;;) {
    iop::WaitVblankStart();
    while (g_answer == g_request) iop::DelayThread(100);
    g_answer = g_request;
  }
}

int Program() {
  g_request = 0;
  g_answer = 0;
  g_work = NewSema(0, 0);
  StartThread(NewThread(Worker, 29), nullptr);
  host::LaunchThread(host::Cpu::Iop, IopServer, nullptr, 40);
  AddIntcHandler(INTC_VIF1, VifDone, -1);
  EnableIntc(INTC_VIF1);
  for (int frame = 0; frame < 20; ++frame) {
    host::ScheduleEvent(host::Cpu::Ee, host::Now() + 300'000 * (frame % 5 + 1),
                        [] { host::RaiseIntc(INTC_VIF1); });
    while (g_answer != frame + 1) host_SpinWait();
  }
  return 0;
}

TEST(Machine, TwoRunsOfTheSameProgramGiveTheSameTrace) {
  host::MachineOptions o;
  o.keepTrace = true;
  const auto a = host::RunMachine(o, Program);
  const auto b = host::RunMachine(o, Program);
  EXPECT_EQ(a.status, 0) << a.text;
  EXPECT_GT(a.trace.size(), 1000u);
  EXPECT_EQ(a.trace, b.trace);
}

// Console threads run as fibers of one host thread in virtual time; on host threads of
// their own they take exactly the same turns.
TEST(Machine, FibersAndHostThreadsGiveTheSameTrace) {
  host::MachineOptions o;
  o.keepTrace = true;
  const auto fibers = host::RunMachine(o, Program);
  o.hostThreads = true;
  const auto threads = host::RunMachine(o, Program);
  EXPECT_EQ(fibers.status, 0) << fibers.text;
  EXPECT_EQ(threads.status, 0) << threads.text;
  EXPECT_GT(fibers.trace.size(), 1000u);
  EXPECT_EQ(fibers.trace, threads.trace);
}

int g_ping, g_pong;

void Ponger(void*) {
  for (;;) {
    WaitSema(g_ping);
    SignalSema(g_pong);
  }
}

// Each round trip passes the processor twice between two host threads, and nothing
// else wakes: neither the driver nor a thread whose processor does not hold the turn.
TEST(Machine, AHandOverWakesOnlyTheThreadThatTakesTheTurn) {
  for (const bool virt : {true, false}) {
    host::MachineOptions o;
    o.virtualTime = virt;
    const auto r = host::RunMachine(o, [virt] {
      g_ping = NewSema(0, 1);
      g_pong = NewSema(0, 1);
      StartThread(NewThread(Ponger, 32), nullptr);
      host::HandOverCount before;
      for (int i = 0; i <= 50; ++i) {
        if (i == 1) before = host::HandOvers();  // the partner's host thread has started
        SignalSema(g_ping);
        WaitSema(g_pong);
      }
      const host::HandOverCount after = host::HandOvers();
      if (virt) {
        EXPECT_EQ(after.handOvers - before.handOvers, 100u);
        EXPECT_EQ(after.wakeUps - before.wakeUps, 100u);
      } else {
        EXPECT_GE(after.handOvers - before.handOvers, 100u);
      }
      return 0;
    });
    EXPECT_EQ(r.status, 0) << r.text;
  }
}

// Real time: an event due at once is taken by the running thread of its processor at
// its next delivery point, on its own host thread, rather than waiting for the driver to
// wake, hand it over and run it while the thread sleeps; one for an idle processor is
// delivered by the driver. (An event that finds an earlier one due but not yet taken by
// the driver, such as the field's vertical blank, keeps its place behind it and goes
// the driver's way: a few of the 200 may.)
TEST(Machine, RealTimeEventsDueAtOnceRunOnTheProcessorsRunningThread) {
  host::MachineOptions o;
  o.virtualTime = false;
  const auto r = host::RunMachine(o, [] {
    static std::atomic<int> s_ran;
    static std::atomic<int> s_onCaller;
    static std::thread::id s_caller;
    s_caller = std::this_thread::get_id();
    for (const host::Cpu cpu : {host::Cpu::Ee, host::Cpu::Iop}) {
      s_ran = 0;
      s_onCaller = 0;
      for (int i = 1; i <= 200; ++i) {
        host::ScheduleEvent(cpu, host::Now(), [] {
          if (std::this_thread::get_id() == s_caller) ++s_onCaller;
          ++s_ran;
        });
        while (s_ran < i) host_SpinWait();
      }
      if (cpu == host::Cpu::Ee)
        EXPECT_GE(s_onCaller, 150);
      else
        EXPECT_EQ(s_onCaller, 0);
    }
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(Machine, RealTimeFollowsTheHostClockWithBothProcessorsRunning) {
  host::MachineOptions o;
  o.virtualTime = false;
  const auto start = std::chrono::steady_clock::now();
  const auto r = host::RunMachine(o, [] {
    g_flag = 0;
    host::LaunchThread(host::Cpu::Iop, IopSetter, nullptr, 10);
    const int vsync = NewSema(0, 1);
    static int s_vsync;
    s_vsync = vsync;
    AddIntcHandler(INTC_VBLANK_S, [](int) { iSignalSema(s_vsync); return 0; }, -1);
    EnableIntc(INTC_VBLANK_S);
    for (int i = 0; i < 3; ++i) WaitSema(vsync);
    EXPECT_GE(host::Now(), 3 * kFieldNs);
    while (g_flag == 0) host_SpinWait();
    return 0;
  });
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.status, 0) << r.text;
  EXPECT_GE(elapsed, std::chrono::nanoseconds(3 * kFieldNs));
  EXPECT_LT(elapsed, std::chrono::seconds(5));
}

}  // namespace
