// The main processor's kernel: scheduling, semaphores, interrupts and alarms, each
// test on a fresh machine in virtual time.
#include "platform/ee/eekernel.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/host/Host.h"
#include "platform/machine/Machine.h"

namespace {

using host::kFieldNs;
using host::kLineNs;

std::string g_log;  // what the threads did, in order

// Creates a thread at the given priority with a 0x1000-byte stack and returns its ID; it runs only
// after StartThread.
int NewThread(void (*fn)(void*), int priority) {
  ThreadParam p{};
  p.func = fn;
  p.initPriority = priority;
  p.stackSize = 0x1000;
  return CreateThread(&p);
}

// Returns the new semaphore's ID, or -1 outside the machine, as the last test shows.
int NewSema(int init, int max) {
  SemaParam p{};
  p.init_count = init;
  p.max_count = max;
  return CreateSema(&p);
}

// Runs body as the main thread of a fresh default machine, clearing the log first so each expected
// string starts empty.
host::RunResult Boot(std::function<int()> body) {
  g_log.clear();
  return host::RunMachine(host::MachineOptions{}, std::move(body));
}

void LogArg(void* arg) { g_log += static_cast<const char*>(arg); }

TEST(EeKernel, HighestPriorityRunsFirstAndEqualPrioritiesInStartOrder) {
  const auto r = Boot([] {
    ThreadParam self{};
    ReferThreadStatus(0, &self);
    EXPECT_EQ(self.currentPriority, 32);  // the main thread's priority from boot
    const struct {
      int priority;
      const char* tag;
    } starts[] = {{10, "h"}, {40, "a"}, {35, "b"}, {40, "c"}, {35, "d"}, {50, "e"}, {32, "f"}};
    for (const auto& s : starts) StartThread(NewThread(LogArg, s.priority), const_cast<char*>(s.tag));
    g_log += "M";                 // only the thread above main's priority has run
    ChangeThreadPriority(0, 60);  // below all of them: they run now, main after them
    g_log += "m";
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.text;
  // After the drop, f at 32 runs, then b and d at 35 in start order, a and c at 40, e at 50, and
  // main at 60 last.
  EXPECT_EQ(g_log, "hMfbdacem");
}

// Set only while PoolThread runs, so it reads 0 whenever the pool thread is not in mid-run.
int g_running;
int g_runs;
int g_joinSema;

// Signals the join semaphore before deleting itself, so the starter's wait returns only after the
// run has finished.
void PoolThread(void*) {
  g_running = 1;
  ++g_runs;
  g_running = 0;
  SignalSema(g_joinSema);
  ExitDeleteThread();
}

TEST(EeKernel, JoinRightAfterStartSeesTheThreadNotYetRunningUnlessItOutranksTheStarter) {
  const struct {
    int priority;
    int runsBeforeStartReturns;
  } cases[] = {{40, 0}, {32, 0}, {29, 1}};
  for (const auto& c : cases) {
    g_runs = 0;
    const auto r = Boot([&c] {
      g_joinSema = NewSema(0, 1);
      StartThread(NewThread(PoolThread, c.priority), nullptr);
      EXPECT_EQ(g_running, 0) << c.priority;  // a Join here returns at once
      EXPECT_EQ(g_runs, c.runsBeforeStartReturns) << c.priority;
      WaitSema(g_joinSema);  // the real join
      EXPECT_EQ(g_runs, 1);
      return 0;
    });
    EXPECT_EQ(r.status, 0) << r.text;
  }
}

TEST(EeKernel, SignalsCountUpToTheMaximumAndNoFurther) {
  const struct {
    int init, max, signals, count;
  } cases[] = {{0, 0, 3, 0}, {0, 1, 3, 1}, {1, 1, 1, 1}, {0, 5, 3, 3}, {2, 5, 0, 2}};
  const auto r = Boot([&cases] {
    for (const auto& c : cases) {
      const int s = NewSema(c.init, c.max);
      for (int i = 0; i < c.signals; ++i) EXPECT_EQ(SignalSema(s), s);
      SemaParam st{};
      EXPECT_EQ(ReferSemaStatus(s, &st), s);
      EXPECT_EQ(st.count, c.count) << c.init << "/" << c.max;
      EXPECT_EQ(st.max_count, c.max);
      // Takes exactly count units, and one poll more fails with -1.
      for (int i = 0; i < c.count; ++i) EXPECT_EQ(PollSema(s), s);
      EXPECT_EQ(PollSema(s), -1);
      DeleteSema(s);
    }
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

int g_sema;

// Logs the tag, then + if the wait returned the semaphore's ID or - otherwise, as when the
// semaphore is deleted under it.
void Waiter(void* tag) {
  const int r = WaitSema(g_sema);
  g_log += static_cast<const char*>(tag);
  g_log += r == g_sema ? "+" : "-";
}

TEST(EeKernel, ASignalReleasesTheFirstWaiterEvenAtMaximumZero) {
  const auto r = Boot([] {
    g_sema = NewSema(0, 0);
    StartThread(NewThread(Waiter, 20), const_cast<char*>("a"));
    StartThread(NewThread(Waiter, 20), const_cast<char*>("b"));
    StartThread(NewThread(Waiter, 20), const_cast<char*>("c"));
    SemaParam st{};
    ReferSemaStatus(g_sema, &st);
    // All three priority-20 threads ran ahead of main and are now blocked on the semaphore.
    EXPECT_EQ(st.wait_threads, 3);
    SignalSema(g_sema);  // the first waiter outranks main: it runs before this returns
    g_log += "|";
    SignalSema(g_sema);
    g_log += "|";
    DeleteSema(g_sema);  // the last waiter is released with an error
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.text;
  EXPECT_EQ(g_log, "a+|b+|c-");
}

int g_vifSema;
int g_iSignalResult;

// Logs i, keeps what iSignalSema returned at interrupt time and returns the cause it was given.
int VifHandler(int cause) {
  g_log += "i";
  g_iSignalResult = iSignalSema(g_vifSema);
  return cause;
}

// Priority 29 outranks main, so each release by the handler logs H before main goes on.
void High(void*) {
  for (;;) {
    WaitSema(g_vifSema);
    g_log += "H";
  }
}

TEST(EeKernel, AHandlerThatWakesAHigherThreadPreemptsAtTheDeliveryPoint) {
  const auto r = Boot([] {
    g_vifSema = NewSema(0, 1);
    StartThread(NewThread(High, 29), nullptr);  // runs and waits
    const int handler = AddIntcHandler(INTC_VIF1, VifHandler, -1);
    EXPECT_GT(handler, 0);
    EXPECT_EQ(EnableIntc(INTC_VIF1), 1);

    host::RaiseIntc(INTC_VIF1);
    g_log += "r";  // delivered only at a kernel call or poll point
    host_PollPoint();
    g_log += "p";
    EXPECT_EQ(g_iSignalResult, -2);  // it released a waiter

    // DI returns 1 here and EI returns 0; the raise waits through a poll point and a kernel call,
    // then is delivered inside EI, so i and H come before e.
    EXPECT_EQ(DI(), 1);
    host::RaiseIntc(INTC_VIF1);
    host_PollPoint();
    GetThreadId();
    g_log += "d";  // held back while interrupts are off
    EXPECT_EQ(EI(), 0);
    g_log += "e";

    // Two raises while the cause is disabled give one delivery, inside EnableIntc, so iH lands
    // between x and y.
    EXPECT_EQ(DisableIntc(INTC_VIF1), 1);
    host::RaiseIntc(INTC_VIF1);
    host::RaiseIntc(INTC_VIF1);
    host_PollPoint();
    g_log += "x";  // pending while the cause is disabled, once however often raised
    EnableIntc(INTC_VIF1);
    g_log += "y";

    // With the handler removed, the raise logs nothing.
    RemoveIntcHandler(INTC_VIF1, handler);
    host::RaiseIntc(INTC_VIF1);
    host_PollPoint();
    g_log += "z";
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.text;
  EXPECT_EQ(g_log, "riHpdiHexiHyz");
}

int g_vsync;
int g_vblanks;

// Signals only when a thread waits, since the maximum is 0 and a signal would not be kept; every
// blank is counted.
int VblankHandler(int) {
  SemaParam st{};
  iReferSemaStatus(g_vsync, &st);
  if (st.wait_threads > 0) iSignalSema(g_vsync);
  ++g_vblanks;
  return 0;
}

TEST(EeKernel, VerticalBlankPacesFramesAndALateFrameFindsNoStoredSignal) {
  const auto r = Boot([] {
    g_vsync = NewSema(0, 0);
    g_vblanks = 0;
    AddIntcHandler(INTC_VBLANK_S, VblankHandler, -1);
    EnableIntc(INTC_VBLANK_S);
    for (std::uint64_t field = 1; field <= 3; ++field) {
      WaitSema(g_vsync);
      // Fields begin at multiples of kFieldNs, so the nth wait ends at exactly n fields.
      EXPECT_EQ(host::Now(), field * kFieldNs);
      EXPECT_EQ(host::FieldCount(), field);
    }
    // From field 3, two fields and 1000 ns pass blanks 4 and 5 with no waiter, so g_vblanks is 5
    // and the next wait ends at field 6.
    host::ConsumeTime(2 * kFieldNs + 1000);  // a frame two fields late
    EXPECT_EQ(g_vblanks, 5);
    WaitSema(g_vsync);  // the next vertical blank, not a stored one
    EXPECT_EQ(host::Now(), 6 * kFieldNs);

    // A wait for timer 3 to change ends at the next line.
    host::ConsumeTime(kLineNs / 3);
    const std::uint64_t before = host::Now();
    const u32 t3 = ReadT3Count();
    // Timer 3 counts lines: elapsed time over kLineNs, kept to its low 16 bits.
    EXPECT_EQ(t3, (before / kLineNs) & 0xffff);
    while (ReadT3Count() == t3) host_SpinWait();
    // The spin ends exactly at the next line boundary.
    EXPECT_EQ(host::Now(), (before / kLineNs + 1) * kLineNs);
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

int g_alarmTime = -1;
int g_strayAlarm;

// Records the alarm's time argument and wakes the thread whose ID arg points at, using the
// interrupt-time call.
void WakeOnAlarm(s32, u16 time, void* arg) {
  g_alarmTime = time;
  iWakeupThread(*static_cast<int*>(arg));
}

void StrayAlarm(s32, u16, void*) { ++g_strayAlarm; }

TEST(EeKernel, AlarmsFireAfterTheirLinesAndReleasedOnesNever) {
  const auto r = Boot([] {
    host::ConsumeTime(1000);  // inside line 0
    int me = GetThreadId();
    const int id = SetAlarm(2, WakeOnAlarm, &me);
    EXPECT_GT(id, 0);
    SleepThread();
    EXPECT_EQ(host::Now(), 2 * kLineNs);
    EXPECT_EQ(g_alarmTime, 2);
    EXPECT_LT(ReleaseAlarm(id), 0);  // it has fired

    const int stray = SetAlarm(3, StrayAlarm, nullptr);
    // Released before it fires: ReleaseAlarm returns 0 and the callback never runs.
    EXPECT_EQ(ReleaseAlarm(stray), 0);
    SetAlarm(10, WakeOnAlarm, &me);
    SleepThread();
    EXPECT_EQ(host::Now(), 12 * kLineNs);
    EXPECT_EQ(g_strayAlarm, 0);
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

void Rotator(void*) {
  g_log += "t";
  RotateThreadReadyQueue(32);
  g_log += "u";
}

TEST(EeKernel, RotationHandsTheProcessorToTheNextThreadOfThatPriority) {
  const auto r = Boot([] {
    StartThread(NewThread(Rotator, 32), nullptr);
    g_log += "a";
    RotateThreadReadyQueue(32);
    g_log += "b";
    RotateThreadReadyQueue(32);
    g_log += "c";
    RotateThreadReadyQueue(32);  // alone at 32 now: returns at once
    g_log += "d";
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.text;
  // Rotator ties main, so main logs a first; each rotation hands over to the other priority-32
  // thread until Rotator ends.
  EXPECT_EQ(g_log, "atbucd");
}

void Sleeper(void*) {
  SleepThread();
  g_log += "1";
  SleepThread();
  g_log += "2";
}

TEST(EeKernel, WakeupsSentBeforeASleepAreCounted) {
  const auto r = Boot([] {
    const int t = NewThread(Sleeper, 40);
    StartThread(t, nullptr);
    WakeupThread(t);
    WakeupThread(t);
    // Two wakeups sent before any sleep are counted, and the cancel returns and clears them.
    EXPECT_EQ(CancelWakeupThread(t), 2);
    // One more wakeup is kept for Sleeper's first sleep.
    WakeupThread(t);
    ChangeThreadPriority(0, 60);  // Sleeper runs: its first sleep returns at once
    g_log += "m";
    // Sleeper at 40 outranks main at 60, so its second sleep ends here and logs 2 before e.
    WakeupThread(t);
    g_log += "e";
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.text;
  EXPECT_EQ(g_log, "1m2e");
}

int g_destroyed;

// Counts destructor runs so the test can show that termination unwinds the thread's stack.
struct Counted {
  ~Counted() { ++g_destroyed; }
};

void Blocked(void*) {
  Counted c;
  ++g_runs;
  WaitSema(g_sema);
}

TEST(EeKernel, TerminatedThreadIsDormantUnwoundAndCanStartAgain) {
  g_destroyed = 0;
  g_runs = 0;
  const auto r = Boot([] {
    g_sema = NewSema(0, 1);
    const int t = NewThread(Blocked, 20);
    StartThread(t, nullptr);
    // Terminating a thread blocked in WaitSema runs its locals' destructors and takes it off the
    // wait queue.
    EXPECT_EQ(TerminateThread(t), t);
    EXPECT_EQ(g_destroyed, 1);
    ThreadParam st{};
    EXPECT_EQ(ReferThreadStatus(t, &st), THS_DORMANT);
    SemaParam ss{};
    ReferSemaStatus(g_sema, &ss);
    EXPECT_EQ(ss.wait_threads, 0);
    EXPECT_LT(TerminateThread(t), 0);  // already dormant
    // At priority 20 the restarted thread outranks main and runs again before StartThread returns.
    EXPECT_EQ(StartThread(t, nullptr), t);
    EXPECT_EQ(g_runs, 2);
    TerminateThread(t);
    // Only the dormant thread is deleted; afterwards its status can no longer be read.
    EXPECT_EQ(DeleteThread(t), t);
    EXPECT_LT(ReferThreadStatus(t, &st), 0);
    EXPECT_LT(DeleteThread(GetThreadId()), 0);  // not itself
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

TEST(EeKernel, ThreadCallsAreRefusedAtInterruptTimeAndOutsideTheMachine) {
  // Outside RunMachine there is no current thread and no semaphore can be created.
  EXPECT_EQ(GetThreadId(), -1);
  EXPECT_EQ(NewSema(0, 1), -1);
  const auto r = Boot([] {
    const int s = NewSema(0, 1);
    // The event runs at interrupt time while main is blocked in the WaitSema below, 1000 ns in.
    host::ScheduleEvent(host::Cpu::Ee, host::Now() + 1000, [s] {
      EXPECT_EQ(WaitSema(s), -1);         // would block at interrupt time
      EXPECT_EQ(GetThreadId(), -1);       // main waits: no thread was interrupted
      EXPECT_EQ(iSignalSema(s), -2);      // releases main
    });
    EXPECT_EQ(WaitSema(s), s);
    EXPECT_EQ(host::Now(), 1000u);
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.text;
}

}  // namespace
