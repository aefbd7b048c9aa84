// The two time drivers: the host thread that booted the machine delivers interrupts
// and events to processors that run no code, lets the processors take turns (virtual
// time) or sleeps until the next event (real time), and finds deadlocks.
#include "platform/machine/MachineState.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace host::core {

namespace {

// Real time: the longest the driver sleeps without looking round.
constexpr u64 kRealDriverSliceNs = 50'000'000;
// Virtual time: machine time that stands still this long in host time is a stall.
constexpr auto kStallLimit = std::chrono::seconds(60);

void DeliverOnDriver(Lock& lk, Processor& p) {
  p.delivering = true;
  struct Done {
    Processor& p;
    ~Done() { p.delivering = false; }
  } done{p};
  DeliverOne(lk, p);
  p.delivering = false;
  Reschedule(p);
  // Real time: a thread spinning in a wait loop looks again at once. In virtual time it
  // runs when the driver passes it the turn.
  if (p.running && !g.virt) p.running->baton.Wake();
}

// Virtual time: sleeps until the machine's turn passes to the driver or the machine
// stops; reports a stall when machine time stands still too long.
void AwaitDriverTurn(Lock& lk) {
  bool slept = false;
  while (g.active != Active::Driver && !g.stopping) {
    slept = true;
    if (!g_driverBaton.WaitUntil(lk, std::chrono::steady_clock::now() + std::chrono::seconds(1)) &&
        g.active != Active::Driver && !g.stopping && g.hostWaits == 0 &&
        std::chrono::steady_clock::now() - g.lastAdvance > kStallLimit) {
      DeadlockStop("machine time has stood still for 60 s of host time (a loop that "
                   "waits without a wait-loop poll point?)");
    }
  }
  if (slept) ++g.handOvers;
}

}  // namespace

void DriverVirtual(Lock& lk) {
  while (!g.stopping) {
    AwaitDriverTurn(lk);
    if (g.stopping) break;
    ReapHosts(lk);
    try {
      bool delivered = false;
      for (Processor& p : g.proc) {
        if (DriverMayDeliver(p) && HasDeliverable(p) && !(p.running && p.running->interruptsOff)) {
          DeliverOnDriver(lk, p);
          delivered = true;
          break;
        }
      }
      if (delivered) continue;
    } catch (const MachineStop&) {
      continue;
    }
    bool activated = false;
    for (Processor& p : g.proc) {
      if (Runnable(p)) {
        g.active = ActiveOf(p.cpu);
        p.sliceCalls = g.kernelCalls;
        p.sliceRetry = p.running->spinning;
        p.running->baton.Wake();
        activated = true;
        break;
      }
    }
    if (activated) continue;
    AdvanceTime();
  }
}

void DriverReal(Lock& lk) {
  while (!g.stopping) {
    ReapHosts(lk);
    const u64 now = HostClockNs();
    ProcessDueEvents(now);
    if (g.stopping) break;
    try {
      bool delivered = false;
      for (Processor& p : g.proc) {
        if (DriverMayDeliver(p) && HasDeliverable(p)) {
          DeliverOnDriver(lk, p);
          delivered = true;
        }
      }
      if (delivered) continue;
    } catch (const MachineStop&) {
      continue;
    }
    if (g.config.deadlockNs && NoBusyThread() && now > g.lastActivity + g.config.deadlockNs) {
      SetNow(now);
      char why[128];
      std::snprintf(why, sizeof why, "no thread has been made ready for %.3f s",
                    g.config.deadlockNs / 1e9);
      DeadlockStop(why);
      break;
    }
    u64 wake = now + kRealDriverSliceNs;
    if (!g.timed.empty()) wake = std::min(wake, g.timed.begin()->first.first);
    g_driverBaton.WaitUntil(lk, g.base + std::chrono::nanoseconds(wake));
  }
}

}  // namespace host::core
