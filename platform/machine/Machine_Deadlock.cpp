// The deadlock report: every thread's processor, id, priority, state and what it waits
// on, printed when the machine stops for a deadlock.
#include "platform/machine/MachineState.h"

#include <cstdio>

namespace host::core {

// True when every processor is idle or its running thread sits between host_SpinWait calls
// (inSpinLoop); a thread that only has spinning set still counts as busy.
bool NoBusyThread() {
  for (const Processor& p : g.proc)
    if (p.running && !p.running->inSpinLoop) return false;
  return true;
}

namespace {

const char* StateName(const Thread& t) {
  switch (t.state) {
    case ThreadState::Dormant: return "dormant";
    case ThreadState::Ready: return "ready";
    case ThreadState::Run: return "running";
    case ThreadState::Wait: return "waiting";
  }
  // Reached only for a state value outside the four cases above.
  return "?";
}

// Builds the headline followed by one line per thread of both processors, in thread-id order
// within each; snprintf truncates any line longer than 255 characters.
std::string Report(const char* headline) {
  std::string out = headline;
  char line[256];
  for (const Processor& p : g.proc) {
    for (const auto& [id, tp] : p.threads) {
      const Thread& t = *tp;
      std::string what;
      if (t.state == ThreadState::Wait) {
        switch (t.wait) {
          case WaitKind::Sema: {
            // The semaphore may have been deleted since the wait began; then only its id is
            // printed.
            auto it = p.semas.find(t.waitId);
            if (it != p.semas.end())
              std::snprintf(line, sizeof line, " on semaphore %d (count %d, max %d, %zu waiting)",
                            t.waitId, it->second->count, it->second->max, it->second->waiters.size());
            else
              std::snprintf(line, sizeof line, " on semaphore %d", t.waitId);
            what = line;
            break;
          }
          case WaitKind::Sleep: what = " asleep (SleepThread)"; break;
          case WaitKind::Delay:
            // waitUntil is in nanoseconds: 1500000000 prints as "until 1.500000 s".
            std::snprintf(line, sizeof line, " in a delay until %.6f s", t.waitUntil / 1e9);
            what = line;
            break;
          case WaitKind::VblankStart: what = " for the vertical-blank start"; break;
          case WaitKind::VblankEnd: what = " for the vertical-blank end"; break;
          case WaitKind::None: break;
        }
      } else if (t.state == ThreadState::Run && (t.spinning || t.inSpinLoop)) {
        what = " in a wait loop on hardware state";
      }
      std::snprintf(line, sizeof line, "  %s thread %d, priority %d: %s%s%s\n", CpuName(p.cpu),
                    t.id, t.priority, StateName(t), what.c_str(),
                    t.interruptsOff ? ", interrupts off" : "");
      out += line;
    }
  }
  return out;
}

}  // namespace

// Lock held. g.now is the time printed, so the real-time driver calls SetNow before this.
void DeadlockStop(const char* why) {
  char head[256];
  std::snprintf(head, sizeof head, "deadlock at %.6f s of machine time: %s\n", g.now / 1e9, why);
  const std::string report = Report(head);
  std::fputs(report.c_str(), stderr);
  StopLocked(kExitDeadlock, report);
}

}  // namespace host::core
