// Timed events: scheduled at a machine time, taken in time order by the driver (the
// machine's own at once, the rest handed to their processor for delivery).
#include "platform/machine/MachineState.h"

#include <chrono>

namespace host::core {

u64 AddTimed(Cpu cpu, u64 at, bool machine, std::function<void()> fn) {
  const u64 seq = g.nextSeq++;
  if (!machine && g.virt && at <= g.now) {
    P(cpu).due.push_back({seq, std::move(fn)});
    return seq;
  }
  if (!machine && !g.virt) {
    // Real time: an event already due goes straight to its processor, as the driver
    // would hand it over now, unless an earlier one still waits for the driver. The
    // processor's running thread takes it at its next delivery point, so the driver is
    // woken only when it is the one to deliver (an idle processor, a thread in a wait
    // loop): a DMA step that the running thread starts then costs no wake of the
    // driver, and no sleep of the thread while the driver runs it.
    const u64 now = HostClockNs();
    if (at <= now && (g.timed.empty() || g.timed.begin()->first.first > now)) {
      Processor& p = P(cpu);
      SetNow(at);
      ++g.progress;
      p.due.push_back({seq, std::move(fn)});
      if (DriverMayDeliver(p)) g_driverBaton.Wake();
      return seq;
    }
  }
  g.timed.emplace(std::make_pair(at, seq), TimedEvent{cpu, machine, std::move(fn)});
  g.timeOf[seq] = at;
  if (!g.virt) g_driverBaton.Wake();
  return seq;
}

bool CancelTimed(u64 seq) {
  auto it = g.timeOf.find(seq);
  if (it != g.timeOf.end()) {
    g.timed.erase({it->second, seq});
    g.timeOf.erase(it);
    return true;
  }
  for (Processor& p : g.proc)
    for (auto d = p.due.begin(); d != p.due.end(); ++d)
      if (d->seq == seq) {
        p.due.erase(d);
        return true;
      }
  return false;
}

// Virtual time: takes the next timed event and moves the clock to it.
void AdvanceTime() {
  if (g.timed.empty()) {
    DeadlockStop("nothing can run and no event is due");
    return;
  }
  auto it = g.timed.begin();
  const u64 t = it->first.first;
  const u64 limit = g.lastActivity + g.config.deadlockNs;
  if (g.config.deadlockNs && t > limit && NoBusyThread()) {
    SetNow(std::max(g.now, limit));
    char why[128];
    std::snprintf(why, sizeof why, "no thread has been made ready for %.3f s",
                  g.config.deadlockNs / 1e9);
    DeadlockStop(why);
    return;
  }
  TimedEvent ev = std::move(it->second);
  const u64 seq = it->first.second;
  g.timed.erase(it);
  g.timeOf.erase(seq);
  SetNow(t);
  g.lastAdvance = std::chrono::steady_clock::now();
  ++g.progress;
  if (ev.machine) {
    if (ev.fn) ev.fn();
  } else {
    P(ev.cpu).due.push_back({seq, std::move(ev.fn)});
  }
}

// Real time: takes every timed event that has fallen due.
void ProcessDueEvents(u64 now) {
  while (!g.timed.empty() && g.timed.begin()->first.first <= now && !g.stopping) {
    auto it = g.timed.begin();
    TimedEvent ev = std::move(it->second);
    const u64 seq = it->first.second;
    SetNow(it->first.first);
    g.timed.erase(it);
    g.timeOf.erase(seq);
    ++g.progress;
    if (ev.machine) {
      if (ev.fn) ev.fn();
    } else {
      P(ev.cpu).due.push_back({seq, std::move(ev.fn)});
    }
  }
}

}  // namespace host::core

namespace host {

using namespace host::core;

EventId ScheduleEvent(Cpu cpu, std::uint64_t atNs, std::function<void()> fn) {
  Lock lk;
  if (!EnterIntrCall(lk) || !fn) return 0;
  return AddTimed(cpu, atNs, false, std::move(fn));
}

bool CancelEvent(EventId id) {
  Lock lk;
  if (!EnterIntrCall(lk)) return false;
  return CancelTimed(id);
}

}  // namespace host
