// The machine: clock, timed events, interrupt delivery, the turns of the two
// processors, the driver, deadlock detection and the machine's lifetime.
#include "platform/machine/Machine.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <optional>
#include <stdexcept>

#include "platform/machine/MachineState.h"

namespace host::core {

std::mutex g_mu;
std::condition_variable g_driverCv;
State g;

thread_local Thread* t_thread = nullptr;
thread_local int t_intrDepth = 0;
thread_local bool t_driver = false;

namespace {

// Host stack of every console thread: large enough for host code and the sanitizers.
constexpr std::size_t kHostStackBytes = 8u << 20;
// Real time: the longest a spinning thread or the driver sleeps without looking round.
constexpr u64 kRealSpinSliceNs = 200'000;
constexpr u64 kRealDriverSliceNs = 50'000'000;
// Virtual time: machine time that stands still this long in host time is a stall.
constexpr auto kStallLimit = std::chrono::seconds(60);

std::atomic<u64> g_nowMirror{0};  // virtual time, readable without the lock
std::atomic<u64> g_fields{0};
std::atomic<bool> g_virtMirror{true};
std::atomic<bool> g_stoppingMirror{false};

u64 HostClockNs() {
  return static_cast<u64>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now() - g.base)
                              .count());
}

void SetNow(u64 t) {
  if (t > g.now) {
    g.now = t;
    g_nowMirror.store(t, std::memory_order_relaxed);
  }
}

// Marks this host thread as running interrupt code of cpu for its lifetime.
struct IntrScope {
  IntrScope() { ++t_intrDepth; }
  ~IntrScope() { --t_intrDepth; }
};

// Re-takes the lock when leaving a scope that released it, also during unwinding.
struct Relock {
  Lock& lk;
  ~Relock() { lk.lock(); }
};

bool HasDeliverable(const Processor& p) { return (p.pending & p.enabled) != 0 || !p.due.empty(); }

// The driver may run a processor's interrupt code when no thread of it runs code: it
// is idle, or its running thread waits in a wait-loop poll point with interrupts on.
bool DriverMayDeliver(const Processor& p) {
  if (p.delivering) return false;
  if (!p.running) return true;
  const Thread* t = p.running;
  return t->parked && t->spinning && !t->interruptsOff;
}

// Runs one due interrupt or event of p on this host thread. The lock is released
// while console code runs.
bool DeliverOne(Lock& lk, Processor& p) {
  const u64 ready = p.pending & p.enabled;
  std::vector<Handler> handlers;
  std::function<void()> fn;
  int source = -1;
  if (ready) {
    source = __builtin_ctzll(ready);
    p.pending &= ~(1ull << source);
    handlers = p.handlers[source];
  } else if (!p.due.empty()) {
    fn = std::move(p.due.front().fn);
    p.due.pop_front();
  } else {
    return false;
  }
  ++g.progress;
  if (source >= 0)
    Tracef("%s interrupt %d\n", CpuName(p.cpu), source);
  else
    Tracef("%s event\n", CpuName(p.cpu));
  IntrScope scope;
  lk.unlock();
  Relock relock{lk};
  if (source >= 0) {
    for (const Handler& h : handlers) h.fn();
  } else if (fn) {
    fn();
  }
  return true;
}

void DeliverOnDriver(Lock& lk, Processor& p) {
  p.delivering = true;
  struct Done {
    Processor& p;
    ~Done() { p.delivering = false; }
  } done{p};
  DeliverOne(lk, p);
  p.delivering = false;
  Reschedule(p);
  if (p.running) p.running->cv.notify_all();
}

bool NoBusyThread() {
  for (const Processor& p : g.proc)
    if (p.running && !p.running->inSpinLoop) return false;
  return true;
}

const char* StateName(const Thread& t) {
  switch (t.state) {
    case ThreadState::Dormant: return "dormant";
    case ThreadState::Ready: return "ready";
    case ThreadState::Run: return "running";
    case ThreadState::Wait: return "waiting";
  }
  return "?";
}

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

void DeadlockStop(const char* why) {
  char head[256];
  std::snprintf(head, sizeof head, "deadlock at %.6f s of machine time: %s\n", g.now / 1e9, why);
  const std::string report = Report(head);
  std::fputs(report.c_str(), stderr);
  StopLocked(kExitDeadlock, report);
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

// The vertical blank: opens each field on both processors.
void VblankStart(u64 at);

void VblankEnd() {
  RaiseLocked(Cpu::Ee, 3);  // INTC_VBLANK_E
  RaiseLocked(Cpu::Iop, 1);
  for (Processor& p : g.proc)
    for (auto& [id, t] : p.threads)
      if (t->state == ThreadState::Wait && t->wait == WaitKind::VblankEnd) MakeReady(t.get());
}

void VblankStart(u64 at) {
  g_fields.fetch_add(1, std::memory_order_relaxed);
  Tracef("vblank %llu\n", static_cast<unsigned long long>(g_fields.load()));
  RaiseLocked(Cpu::Ee, 2);   // INTC_VBLANK_S
  RaiseLocked(Cpu::Iop, 0);  // the I/O processor's vertical-blank line
  for (Processor& p : g.proc)
    for (auto& [id, t] : p.threads)
      if (t->state == ThreadState::Wait && t->wait == WaitKind::VblankStart) MakeReady(t.get());
  AddTimed(Cpu::Ee, at + kVblankLines * kLineNs, true, [] { VblankEnd(); });
  u64 next = at + kFieldNs;
  if (!g.virt) {
    // host: a host that fell far behind skips the fields it missed rather than
    // delivering them in a burst.
    const u64 now = HostClockNs();
    if (next + kFieldNs < now) next = (now / kFieldNs + 1) * kFieldNs;
  }
  AddTimed(Cpu::Ee, next, true, [next] { VblankStart(next); });
}

void ReapHosts(Lock& lk) {
  std::vector<HostThread*> done;
  for (auto& h : g.hosts)
    if (h->finished && !h->joined) {
      h->joined = true;
      done.push_back(h.get());
    }
  if (done.empty()) return;
  lk.unlock();
  for (HostThread* h : done) pthread_join(static_cast<pthread_t>(h->handle), nullptr);
  lk.lock();
}

void DriverVirtual(Lock& lk) {
  while (!g.stopping) {
    while (g.active != Active::Driver && !g.stopping) {
      if (g_driverCv.wait_for(lk, std::chrono::seconds(1)) == std::cv_status::timeout &&
          g.active != Active::Driver && !g.stopping &&
          std::chrono::steady_clock::now() - g.lastAdvance > kStallLimit) {
        DeadlockStop("machine time has stood still for 60 s of host time (a loop that "
                     "waits without a wait-loop poll point?)");
      }
    }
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
        p.running->cv.notify_all();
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
    g_driverCv.wait_until(lk, g.base + std::chrono::nanoseconds(wake));
  }
}

// Ends every console thread: waits until none runs code, then lets each unwind in
// turn (threads of the main processor first, by id), so that no two run at once.
void StopSequence(Lock& lk) {
  for (;;) {
    while (g.executing > 0) g_driverCv.wait(lk);
    Thread* next = nullptr;
    for (Processor& p : g.proc) {
      for (auto& [id, t] : p.threads)
        if (t->host && !t->host->finished) {
          next = t.get();
          break;
        }
      if (next) break;
    }
    if (!next) break;
    HostThread* h = next->host;
    next->unwind = true;
    next->cv.notify_all();
    while (!h->finished) g_driverCv.wait(lk);
  }
  // Threads of deleted records (none should remain) and finished ones: join all.
  std::vector<HostThread*> all;
  for (auto& h : g.hosts)
    if (!h->joined) {
      h->joined = true;
      all.push_back(h.get());
    }
  lk.unlock();
  for (HostThread* h : all) pthread_join(static_cast<pthread_t>(h->handle), nullptr);
  lk.lock();
}

void* HostMain(void* arg) {
  Thread* t = static_cast<Thread*>(arg);
  HostThread* h = t->host;
  t_thread = t;
  int status = 0;
  bool returned = false;
  bool isMain = static_cast<bool>(t->body);
  std::string failure;
  try {
    {
      Lock lk(g_mu);
      Park(lk, t, [t] { return CanRun(t); });
      Deliver(lk, t);
    }
    // The thread's own code: the game's on the main processor (the I/O processor's
    // modules allocate from the host).
    std::optional<EeGameCodeScope> game;
    if (t->cpu == Cpu::Ee) game.emplace();
    if (isMain) {
      status = t->body();
      returned = true;
    } else {
      t->params.entry(t->arg);
    }
  } catch (const ThreadExit&) {
  } catch (const MachineStop&) {
  } catch (const std::exception& e) {
    failure = std::string("uncaught host exception: ") + e.what();
  }
  Lock lk(g_mu);
  t_thread = nullptr;
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    StopLocked(kExitDeviceFault, failure);
  }
  if (isMain && returned) StopLocked(status, std::string());
  Processor& p = P(t->cpu);
  --g.executing;
  if (t->terminated) {
    // The terminating thread has already made it dormant and waits for this.
    t->host = nullptr;
    t->unwind = t->unwinding = t->terminated = false;
    if (t->terminator) t->terminator->cv.notify_all();
    t->terminator = nullptr;
  } else if (!g.stopping) {
    // Returned from its entry, or ExitThread / ExitDeleteThread.
    t->state = ThreadState::Dormant;
    t->wait = WaitKind::None;
    t->host = nullptr;
    t->unwind = t->unwinding = false;
    Tracef("%s exit %d\n", CpuName(t->cpu), t->id);
    if (p.running == t) {
      p.running = nullptr;
      Reschedule(p);
      AfterBlock(p);
    }
    if (t->deleteOnExit) p.threads.erase(t->id);  // t is gone from here on
  }
  h->finished = true;
  g_driverCv.notify_all();
  return nullptr;
}

}  // namespace

u64 NowLocked() { return g.virt ? g.now : HostClockNs(); }

void Tracef(const char* format, ...) {
  if (!g.traceOn) return;
  char buf[256];
  int n = std::snprintf(buf, sizeof buf, "%llu ", static_cast<unsigned long long>(NowLocked()));
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), format, ap);
  va_end(ap);
  if (g.config.keepTrace) g.trace += buf;
  if (g.traceFile) std::fputs(buf, g.traceFile);
}

Thread* BestReady(Processor& p) {
  for (int w = 0; w < 2; ++w)
    if (p.readyMask[w]) return p.ready[w * 64 + __builtin_ctzll(p.readyMask[w])].front();
  return nullptr;
}

void PushReady(Thread* t, bool front) {
  Processor& p = P(t->cpu);
  auto& q = p.ready[t->priority];
  if (front)
    q.push_front(t);
  else
    q.push_back(t);
  p.readyMask[t->priority / 64] |= 1ull << (t->priority % 64);
}

void RemoveReady(Thread* t) {
  Processor& p = P(t->cpu);
  auto& q = p.ready[t->priority];
  q.erase(std::remove(q.begin(), q.end(), t), q.end());
  if (q.empty()) p.readyMask[t->priority / 64] &= ~(1ull << (t->priority % 64));
}

static Thread* PopReady(Processor& p) {
  Thread* t = BestReady(p);
  if (!t) return nullptr;
  auto& q = p.ready[t->priority];
  q.pop_front();
  if (q.empty()) p.readyMask[t->priority / 64] &= ~(1ull << (t->priority % 64));
  return t;
}

bool CanRun(const Thread* t) {
  const Processor& p = g.proc[static_cast<int>(t->cpu)];
  return p.running == t && !p.delivering && (!g.virt || g.active == ActiveOf(t->cpu));
}

bool Runnable(const Processor& p) {
  if (!p.running || p.delivering) return false;
  const Thread* t = p.running;
  return !t->spinning || g.progress > t->spinMark;
}

// Chooses the thread that holds p: the ready thread of highest priority, FIFO among
// equals. A running thread keeps p unless a thread of strictly higher priority is
// ready (it then goes back to the head of its queue) or it rotated its queue.
void Reschedule(Processor& p) {
  if (p.delivering) return;
  p.needResched = false;
  Thread* cur = p.running;
  if (cur && cur->state == ThreadState::Run) {
    Thread* best = BestReady(p);
    if (p.rotateRunning) {
      p.rotateRunning = false;
      if (!best || best->priority > cur->priority) return;  // alone at its priority
      cur->state = ThreadState::Ready;
      PushReady(cur, false);
    } else if (best && best->priority < cur->priority) {
      cur->state = ThreadState::Ready;
      PushReady(cur, !cur->lowered);
      cur->lowered = false;
    } else {
      return;
    }
  }
  p.rotateRunning = false;
  p.running = nullptr;
  Thread* next = PopReady(p);
  if (next) {
    next->state = ThreadState::Run;
    next->lowered = false;
    p.running = next;
    Tracef("%s run %d\n", CpuName(p.cpu), next->id);
    next->cv.notify_all();
  } else {
    Tracef("%s idle\n", CpuName(p.cpu));
  }
}

void Kick(Processor& p) {
  if (p.delivering) {
    p.needResched = true;
    return;
  }
  if (!p.running || (p.running->parked && !p.running->holding)) {
    Reschedule(p);
    if (!g.virt && !p.running) g_driverCv.notify_all();
  } else {
    p.needResched = true;
  }
}

void Activity() { g.lastActivity = NowLocked(); }

void MakeReady(Thread* t) {
  t->state = ThreadState::Ready;
  t->wait = WaitKind::None;
  PushReady(t, false);
  Activity();
  Tracef("%s ready %d\n", CpuName(t->cpu), t->id);
  Kick(P(t->cpu));
}

static void EndSlice(Processor& p) {
  if (g.kernelCalls != p.sliceCalls || !p.sliceRetry) ++g.progress;
}

static void Activate(Processor& p) {
  g.active = ActiveOf(p.cpu);
  p.sliceCalls = g.kernelCalls;
  p.sliceRetry = p.running->spinning;
  p.running->cv.notify_all();
}

void PassMachineTurn(Processor& p) {
  EndSlice(p);
  Processor& other = g.proc[1 - static_cast<int>(p.cpu)];
  if (Runnable(other)) {
    Activate(other);
  } else if (Runnable(p)) {
    Activate(p);
  } else {
    g.active = Active::Driver;
    g_driverCv.notify_all();
  }
}

void AfterBlock(Processor& p) {
  if (g.virt && g.active == ActiveOf(p.cpu) && !Runnable(p)) PassMachineTurn(p);
}

void Park(Lock& lk, Thread* t, const std::function<bool()>& pred) {
  t->parked = true;
  if (--g.executing == 0) g_driverCv.notify_all();
  while (!t->unwind && (g.stopping || !pred())) t->cv.wait(lk);
  t->parked = false;
  ++g.executing;
  if (t->unwind) {
    t->unwinding = true;
    if (t->terminated) throw ThreadExit{};
    throw MachineStop{};
  }
}

// Real time: as Park, but also returns once the deadline has passed and t holds its turn.
static void ParkUntil(Lock& lk, Thread* t, const std::function<bool()>& pred, u64 deadlineNs) {
  t->parked = true;
  if (--g.executing == 0) g_driverCv.notify_all();
  bool timedOut = false;
  const auto deadline = g.base + std::chrono::nanoseconds(deadlineNs);
  while (!t->unwind && (g.stopping || !(pred() || (timedOut && CanRun(t))))) {
    if (!timedOut)
      timedOut = t->cv.wait_until(lk, deadline) == std::cv_status::timeout;
    else
      t->cv.wait(lk);
  }
  t->parked = false;
  ++g.executing;
  if (t->unwind) {
    t->unwinding = true;
    if (t->terminated) throw ThreadExit{};
    throw MachineStop{};
  }
}

static bool PreemptCheck(Lock& lk, Thread* t) {
  Processor& p = P(t->cpu);
  if (!p.needResched && !p.rotateRunning) return false;
  Reschedule(p);
  if (p.running == t) return false;
  Park(lk, t, [t] { return CanRun(t); });
  return true;
}

// A delivery point of the running thread t: runs the due interrupts and events of its
// processor on t's host thread, then gives the processor up when a thread of higher
// priority was readied.
void Deliver(Lock& lk, Thread* t) {
  for (;;) {
    Processor& p = P(t->cpu);
    while (!t->interruptsOff && !g.stopping && DeliverOne(lk, p)) {
    }
    if (!PreemptCheck(lk, t)) return;
  }
}

Thread* EnterThreadCall(Lock& lk, Cpu cpu, bool countCall) {
  lk = Lock(g_mu);
  if (!g.booted) return nullptr;
  Thread* t = t_thread;
  if (!t || t->cpu != cpu || t_intrDepth > 0 || t->unwinding) return nullptr;
  if (countCall) {
    ++g.kernelCalls;
    if (t->inSpinLoop) {
      t->inSpinLoop = false;
      Activity();
    }
  }
  if (g.stopping) Park(lk, t, [] { return false; });
  Deliver(lk, t);
  return t;
}

bool EnterIntrCall(Lock& lk) {
  lk = Lock(g_mu);
  if (!g.booted) return false;
  if (t_thread && t_thread->unwinding) return false;
  return true;
}

void AfterIntrCall(Lock& lk, Cpu cpu) {
  Thread* t = t_thread;
  if (t && t->cpu == cpu && t_intrDepth == 0 && !g.stopping) Deliver(lk, t);
}

void BeginWait(Thread* t, WaitKind kind, int id) {
  t->state = ThreadState::Wait;
  t->wait = kind;
  t->waitId = id;
  t->waitResult = kOk;
  ++t->waitSeq;
}

void FinishWait(Lock& lk, Thread* t) {
  Processor& p = P(t->cpu);
  Tracef("%s wait %d\n", CpuName(t->cpu), t->id);
  Reschedule(p);
  AfterBlock(p);
  Park(lk, t, [t] { return CanRun(t); });
  const int result = t->waitResult;
  Deliver(lk, t);
  t->waitResult = result;
}

bool SpawnHost(Thread* t) {
  auto h = std::make_unique<HostThread>();
  t->host = h.get();
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kHostStackBytes);
  pthread_t handle;
  const int rc = pthread_create(&handle, &attr, HostMain, t);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    t->host = nullptr;
    return false;
  }
  h->handle = static_cast<std::uint64_t>(handle);
  ++g.executing;
  g.hosts.push_back(std::move(h));
  return true;
}

u64 AddTimed(Cpu cpu, u64 at, bool machine, std::function<void()> fn) {
  const u64 seq = g.nextSeq++;
  if (!machine && at <= NowLocked() && g.virt) {
    P(cpu).due.push_back({seq, std::move(fn)});
    return seq;
  }
  g.timed.emplace(std::make_pair(at, seq), TimedEvent{cpu, machine, std::move(fn)});
  g.timeOf[seq] = at;
  if (!g.virt) g_driverCv.notify_all();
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

void RaiseLocked(Cpu cpu, int source) {
  if (source < 0 || source >= kSources) return;
  P(cpu).pending |= 1ull << source;
  if (!g.virt) {
    g_driverCv.notify_all();
    Processor& p = P(cpu);
    if (p.running && p.running->spinning) p.running->cv.notify_all();
  }
}

void StopLocked(int status, const std::string& text) {
  if (!g.stopping) {
    g.stopping = true;
    g_stoppingMirror.store(true);
    g.status = status;
    g.text = text;
    Tracef("stop %d\n", status);
  }
  g_driverCv.notify_all();
}

Thread* FindThread(Cpu cpu, int id) {
  auto& threads = P(cpu).threads;
  auto it = threads.find(id);
  return it == threads.end() ? nullptr : it->second.get();
}

bool InInterrupt() { return t_intrDepth > 0; }

// Interrupts.

int AddHandler(Cpu cpu, int source, bool atHead, std::function<void()> fn) {
  if (source < 0 || source >= kSources || !fn) return kErrParam;
  Lock lk;
  if (!EnterIntrCall(lk)) return kErrContext;
  Processor& p = P(cpu);
  const int id = p.nextHandlerId++;
  auto& list = p.handlers[source];
  if (atHead)
    list.insert(list.begin(), Handler{id, std::move(fn)});
  else
    list.push_back(Handler{id, std::move(fn)});
  return id;
}

int RemoveHandler(Cpu cpu, int source, int handlerId) {
  if (source < 0 || source >= kSources) return kErrParam;
  Lock lk;
  if (!EnterIntrCall(lk)) return kErrContext;
  auto& list = P(cpu).handlers[source];
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->id == handlerId) {
      list.erase(it);
      return kOk;
    }
  return kErrId;
}

int RemoveHandlers(Cpu cpu, int source) {
  if (source < 0 || source >= kSources) return kErrParam;
  Lock lk;
  if (!EnterIntrCall(lk)) return kErrContext;
  auto& list = P(cpu).handlers[source];
  const int n = static_cast<int>(list.size());
  list.clear();
  return n;
}

bool HasHandler(Cpu cpu, int source) {
  if (source < 0 || source >= kSources) return false;
  Lock lk(g_mu);
  return g.booted && !P(cpu).handlers[source].empty();
}

int SetSourceEnabled(Cpu cpu, int source, bool on) {
  if (source < 0 || source >= kSources) return kErrParam;
  Lock lk;
  if (!EnterIntrCall(lk)) return kErrContext;
  Processor& p = P(cpu);
  const u64 bit = 1ull << source;
  const int previous = (p.enabled & bit) ? 1 : 0;
  if (on)
    p.enabled |= bit;
  else
    p.enabled &= ~bit;
  if (on && (p.pending & bit)) {
    if (!g.virt) g_driverCv.notify_all();
    AfterIntrCall(lk, cpu);
  }
  return previous;
}

void Raise(Cpu cpu, int source) {
  Lock lk;
  if (!EnterIntrCall(lk)) return;
  RaiseLocked(cpu, source);
}

int SetInterruptsOn(Cpu cpu, bool on) {
  if (t_intrDepth > 0) return 0;  // host: a handler's EI/DI change nothing; it runs with interrupts off
  Lock lk;
  Thread* t = EnterThreadCall(lk, cpu);
  if (!t) return kErrContext;
  const int previous = t->interruptsOff ? 0 : 1;
  t->interruptsOff = !on;
  if (on) Deliver(lk, t);
  return previous;
}

void PollPoint() {
  if (t_intrDepth > 0 || !t_thread) return;
  Lock lk;
  EnterThreadCall(lk, t_thread->cpu);
}

// Waits in a wait loop until something happens: in virtual time the other processor
// runs first and, when nothing can run, time moves to the next event; in real time the
// thread sleeps briefly or until an interrupt of its processor is delivered. deadline
// (0 = none): return once machine time has reached it.
static void SpinCore(Lock& lk, Thread* t, u64 deadline) {
  Processor& p = P(t->cpu);
  if (deadline && NowLocked() >= deadline) return;
  if (g.virt) {
    if (p.readT3) {
      // A loop that watches timer 3 waits for the next line at most.
      p.readT3 = false;
      const u64 line = (g.now / kLineNs + 1) * kLineNs;
      if (g.lineEventAt <= g.now || g.lineEventAt > line) {
        g.lineEventAt = line;
        AddTimed(t->cpu, line, true, nullptr);
      }
    }
    t->spinning = true;
    t->spinMark = ~0ull;
    PassMachineTurn(p);
    t->spinMark = g.progress;
    Park(lk, t, [t] { return CanRun(t) && g.progress > t->spinMark; });
  } else {
    t->spinning = true;
    const u64 mark = g.progress;
    u64 until = HostClockNs() + kRealSpinSliceNs;
    if (deadline) until = std::min(until, deadline);
    ParkUntil(lk, t, [t, mark] { return CanRun(t) && g.progress > mark; }, until);
  }
  t->spinning = false;
  Deliver(lk, t);
}

// Alarms.

int SetAlarm(std::uint32_t lines, std::function<void(int, std::uint16_t)> fn) {
  Lock lk;
  if (!EnterIntrCall(lk)) return kErrContext;
  if (static_cast<int>(g.alarms.size()) >= kMaxAlarms) return kErrFull;
  int id = 1;
  while (g.alarms.count(id)) ++id;
  // host: an alarm of 0 ticks fires at the next line, like one of 1.
  const u64 at = (NowLocked() / kLineNs + std::max<std::uint32_t>(lines, 1)) * kLineNs;
  g.alarms[id] = AddTimed(Cpu::Ee, at, false, [id, fn] {
    {
      Lock inner(g_mu);
      g.alarms.erase(id);
    }
    fn(id, static_cast<std::uint16_t>(T3Count()));
  });
  return id;
}

int ReleaseAlarm(int id) {
  Lock lk;
  if (!EnterIntrCall(lk)) return kErrContext;
  auto it = g.alarms.find(id);
  if (it == g.alarms.end()) return kErrId;
  CancelTimed(it->second);
  g.alarms.erase(it);
  return kOk;
}

std::uint32_t T3Count() {
  std::uint64_t now;
  {
    Lock lk(g_mu);
    if (!g.booted) return 0;
    now = NowLocked();
    if (t_thread) P(t_thread->cpu).readT3 = true;
  }
  return static_cast<std::uint32_t>((now / kLineNs) & 0xffff);
}

// Lifetime.

bool Booted() {
  Lock lk(g_mu);
  return g.booted;
}

void Boot(const BootConfig& config) {
  Lock lk(g_mu);
  if (g.booted) throw std::logic_error("a machine is already running in this process");
  g = State{};
  g.booted = true;
  g.config = config;
  g.virt = config.virtualTime;
  g_virtMirror.store(g.virt);
  g_stoppingMirror.store(false);
  g_nowMirror.store(0);
  g_fields.store(0);
  g.base = std::chrono::steady_clock::now();
  g.lastAdvance = g.base;
  g.proc[0].cpu = Cpu::Ee;
  g.proc[1].cpu = Cpu::Iop;
  g.traceOn = config.keepTrace || !config.traceFile.empty();
  if (!config.traceFile.empty()) g.traceFile = std::fopen(config.traceFile.c_str(), "w");
  AddTimed(Cpu::Ee, kFieldNs, true, [] { VblankStart(kFieldNs); });
  if (config.maxNs) {
    const u64 cap = config.maxNs;
    AddTimed(Cpu::Ee, cap, true, [cap] {
      char text[128];
      std::snprintf(text, sizeof text, "machine-time cap of %.3f s reached\n", cap / 1e9);
      std::fputs(text, stderr);
      StopLocked(kExitTimeCap, text);
    });
  }
}

void Discard() {
  Lock lk(g_mu);
  if (g.traceFile) std::fclose(g.traceFile);
  g = State{};
}

RunOutcome Run(int mainPriority, std::function<int()> body) {
  Lock lk(g_mu);
  t_driver = true;
  RunOutcome out;
  if (!g.booted) return out;
  Processor& ee = P(Cpu::Ee);
  auto main = std::make_unique<Thread>();
  Thread* t = main.get();
  t->id = 1;
  t->cpu = Cpu::Ee;
  t->priority = mainPriority;
  t->params.priority = mainPriority;
  t->body = std::move(body);
  ee.threads.emplace(1, std::move(main));
  if (!SpawnHost(t)) {
    out.status = kExitDeviceFault;
    out.text = "cannot start the main thread";
  } else {
    MakeReady(t);
    g.active = Active::Driver;
    if (g.virt)
      DriverVirtual(lk);
    else
      DriverReal(lk);
    StopSequence(lk);
    out.status = g.status;
    out.text = g.text;
  }
  out.trace = std::move(g.trace);
  if (g.traceFile) std::fclose(g.traceFile);
  g = State{};
  g_stoppingMirror.store(false);
  t_driver = false;
  return out;
}

}  // namespace host::core

// The public face.
namespace host {

using namespace host::core;

std::uint64_t Now() {
  if (g_virtMirror.load(std::memory_order_relaxed)) return g_nowMirror.load(std::memory_order_relaxed);
  Lock lk(g_mu);
  return g.booted ? NowLocked() : 0;
}

std::uint64_t FieldCount() { return g_fields.load(std::memory_order_relaxed); }

bool VirtualTime() { return g_virtMirror.load(std::memory_order_relaxed); }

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

void RaiseIntc(int cause) {
  if (cause >= 0 && cause < kDmacSource) Raise(Cpu::Ee, cause);
}

void RaiseDmac(int channel) {
  if (channel >= 0 && channel < kSources - kDmacSource) Raise(Cpu::Ee, kDmacSource + channel);
}

namespace iop {
void RaiseIntr(int line) { Raise(Cpu::Iop, line); }
}  // namespace iop

int LaunchThread(Cpu cpu, void (*entry)(void*), void* arg, int priority) {
  ThreadCreate params;
  params.entry = entry;
  params.priority = priority;
  return core::Launch(cpu, params, arg);
}

void ConsumeTime(std::uint64_t ns) {
  if (!t_thread || t_intrDepth > 0) return;
  Lock lk;
  Thread* t = EnterThreadCall(lk, t_thread->cpu);
  if (!t) return;
  const u64 end = NowLocked() + ns;
  if (g.virt) AddTimed(t->cpu, end, true, nullptr);
  while (NowLocked() < end) SpinCore(lk, t, end);
}

bool Stopping() { return g_stoppingMirror.load(); }

void Halt(int status, std::string text) {
  {
    Lock lk(g_mu);
    if (!g.booted) return;
    if (t_thread && t_thread->unwinding) return;
    StopLocked(status, text);
    if (t_thread) t_thread->unwinding = true;
  }
  if ((t_thread || t_driver) && std::uncaught_exceptions() == 0) throw MachineStop{};
}

void Fault(const char* format, ...) {
  char buf[1024];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  std::fprintf(stderr, "device fault: %s\n", buf);
  Halt(kExitDeviceFault, buf);
}

}  // namespace host

void host_PollPoint() { host::core::PollPoint(); }

void host_SpinWait() {
  using namespace host::core;
  Thread* self = t_thread;
  if (!self || t_intrDepth > 0) return;
  Lock lk;
  Thread* t = EnterThreadCall(lk, self->cpu, false);
  if (!t) return;
  t->inSpinLoop = true;
  SpinCore(lk, t, 0);
}
