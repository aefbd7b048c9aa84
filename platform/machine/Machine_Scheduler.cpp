// The turns: each processor's ready queues and running thread, the machine's turn in
// virtual time, parking and waking console threads, the entry of kernel calls, and the
// wait loop (host_SpinWait) that lets the other processor and time move on.
#include "platform/machine/MachineState.h"

#include "platform/machine/Fiber.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace host::core {

namespace {

// The sleepers this host thread has woken under the lock, woken for real when it
// releases the lock. Full, it wakes them at once (still correct, only slower).
constexpr int kPendingWakes = 16;
thread_local std::atomic<std::uint32_t>* t_pendingWakes[kPendingWakes];
thread_local int t_pendingCount = 0;

// How long a sleeper watches its word before it sleeps.
constexpr auto kSpinFor = std::chrono::microseconds(4);

void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

void FutexWake(std::atomic<std::uint32_t>* word) {
  syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

// Sleeps while *word holds seen, until the absolute monotonic deadline when one is given.
// False when the deadline passed.
bool FutexWait(std::atomic<std::uint32_t>* word, std::uint32_t seen, const timespec* deadline) {
  const long rc = syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(word), FUTEX_WAIT_BITSET_PRIVATE, seen,
                          deadline, nullptr, FUTEX_BITSET_MATCH_ANY);
  return !(rc != 0 && errno == ETIMEDOUT);
}

// Fibers: the queue of fibers to run (each at most once: one per console thread and
// the driver) and the sleepers with a deadline. Lock held.
constexpr int kRunQueue = 2 * kMaxThreads + 2;
Fiber* s_runQueue[kRunQueue];
int s_runHead = 0;
int s_runTail = 0;
Baton* s_timed = nullptr;
unsigned s_picks = 0;
// Bumped when a host thread outside the machine queues a fiber; the machine's host
// thread sleeps on it when no fiber is queued.
std::atomic<std::uint32_t> g_idleWord{0};

std::int64_t SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void FlushWakes() {
  // A woken thread may already have run on and left its record; the word's address is
  // only handed to the host kernel, which finds no sleeper there then.
  for (int i = 0; i < t_pendingCount; ++i) FutexWake(t_pendingWakes[i]);
  t_pendingCount = 0;
}

void Baton::Wake() {
  m_word.fetch_add(1, std::memory_order_release);
  if (!m_sleeping) return;
  m_sleeping = false;  // one host wake-up is enough until it sleeps again
  if (m_fiber) {
    if (m_timed) UnlinkTimed();
    QueueFiber(m_fiber);
    return;
  }
  if (t_pendingCount == kPendingWakes) FlushWakes();
  t_pendingWakes[t_pendingCount++] = &m_word;
}

void Baton::Bind(Fiber* f) {
  if (m_timed) UnlinkTimed();
  m_fiber = f;
  m_sleeping = false;
  m_timedOut = false;
}

void Baton::UnlinkTimed() {
  for (Baton** at = &s_timed; *at; at = &(*at)->m_nextTimed)
    if (*at == this) {
      *at = m_nextTimed;
      break;
    }
  m_nextTimed = nullptr;
  m_timed = false;
}

// Fibers: the sleepers whose deadline has passed wake, timed out. -> the earliest
// deadline of those left (steady clock), 0 when none is left.
std::int64_t ExpireTimedBatons() {
  const std::int64_t now = SteadyNs();
  std::int64_t first = 0;
  for (Baton** at = &s_timed; *at;) {
    Baton* b = *at;
    if (b->m_deadlineNs > now) {
      if (first == 0 || b->m_deadlineNs < first) first = b->m_deadlineNs;
      at = &b->m_nextTimed;
      continue;
    }
    *at = b->m_nextTimed;
    b->m_nextTimed = nullptr;
    b->m_timed = false;
    b->m_timedOut = true;
    b->m_sleeping = false;
    QueueFiber(b->m_fiber);
  }
  return first;
}

void QueueFiber(Fiber* f) {
  s_runQueue[s_runTail] = f;
  s_runTail = (s_runTail + 1) % kRunQueue;
  if (!t_fiberHost) {
    // A host thread outside the machine (a window, a test's own thread) woke a fiber:
    // the machine's host thread may be asleep with none to run.
    g_idleWord.fetch_add(1, std::memory_order_release);
    FutexWake(&g_idleWord);
  }
}

void ResetFiberQueue() {
  s_runHead = s_runTail = 0;
  s_timed = nullptr;
  s_picks = 0;
}

Fiber* NextFiber(Lock& lk) {
  for (;;) {
    const bool empty = s_runHead == s_runTail;
    // Deadlines are looked at when nothing else can run and now and then meanwhile.
    std::int64_t first = 0;
    if (s_timed && (empty || (++s_picks & 255) == 0)) first = ExpireTimedBatons();
    if (s_runHead != s_runTail) {
      Fiber* f = s_runQueue[s_runHead];
      s_runHead = (s_runHead + 1) % kRunQueue;
      return f;
    }
    // Nothing to run until a host thread outside the machine wakes a fiber or the
    // earliest deadline passes.
    const std::uint32_t seen = g_idleWord.load(std::memory_order_acquire);
    timespec at{};
    const timespec* deadline = nullptr;
    if (first) {
      at = {static_cast<time_t>(first / 1'000'000'000), static_cast<long>(first % 1'000'000'000)};
      deadline = &at;
    }
    lk.unlock();
    FutexWait(&g_idleWord, seen, deadline);
    lk.lock();
  }
}

bool Baton::FiberSleep(Lock& lk, const timespec* deadline) {
  m_sleeping = true;
  m_timedOut = false;
  if (deadline) {
    m_deadlineNs = static_cast<std::int64_t>(deadline->tv_sec) * 1'000'000'000 + deadline->tv_nsec;
    m_nextTimed = s_timed;
    s_timed = this;
    m_timed = true;
  }
  Fiber* self = m_fiber;
  Fiber* next = NextFiber(lk);
  if (next != self) SwitchTo(self, next);
  // Resumed, the lock taken: woken or timed out.
  if (m_timed) UnlinkTimed();
  m_sleeping = false;
  ++g.wakeUps;
  return !m_timedOut;
}

bool Baton::Sleep(Lock& lk, const timespec* deadline) {
  if (m_fiber) return FiberSleep(lk, deadline);
  // A hand-over usually comes back within microseconds (the other thread runs a short
  // turn and passes it on): the owner first watches its word for a while without
  // sleeping, so that neither the waker's host wake-up nor its own sleep is needed.
  // Only the host thread's timing changes, never the order of turns.
  const std::uint32_t seen = m_word.load(std::memory_order_acquire);
  lk.unlock();
  const auto until = std::chrono::steady_clock::now() + kSpinFor;
  for (int i = 1;; ++i) {
    if (m_word.load(std::memory_order_acquire) != seen) {
      lk.lock();
      ++g.wakeUps;  // woken as by the host, only sooner
      return true;
    }
    SpinPause();
    if (i % 16 == 0 && std::chrono::steady_clock::now() >= until) break;
  }
  lk.lock();
  if (m_word.load(std::memory_order_acquire) != seen) {  // woken meanwhile
    ++g.wakeUps;
    return true;
  }
  m_sleeping = true;
  lk.unlock();
  const bool woken = FutexWait(&m_word, seen, deadline);
  lk.lock();
  m_sleeping = false;
  ++g.wakeUps;
  return woken;
}

void Baton::Wait(Lock& lk) { Sleep(lk, nullptr); }

bool Baton::WaitUntil(Lock& lk, std::chrono::steady_clock::time_point deadline) {
  // steady_clock is the host's monotonic clock, the clock of the futex's deadline.
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline.time_since_epoch()).count();
  const timespec at{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
  return Sleep(lk, &at) || std::chrono::steady_clock::now() < deadline;
}

void ThreadQueue::push_back(Thread* t) {
  t->queue = this;
  t->queueNext = nullptr;
  t->queuePrev = m_tail;
  if (m_tail)
    m_tail->queueNext = t;
  else
    m_head = t;
  m_tail = t;
  ++m_size;
}

void ThreadQueue::push_front(Thread* t) {
  t->queue = this;
  t->queuePrev = nullptr;
  t->queueNext = m_head;
  if (m_head)
    m_head->queuePrev = t;
  else
    m_tail = t;
  m_head = t;
  ++m_size;
}

Thread* ThreadQueue::pop_front() {
  Thread* t = m_head;
  if (t) remove(t);
  return t;
}

bool ThreadQueue::remove(Thread* t) {
  if (t->queue != this) return false;
  if (t->queuePrev)
    t->queuePrev->queueNext = t->queueNext;
  else
    m_head = t->queueNext;
  if (t->queueNext)
    t->queueNext->queuePrev = t->queuePrev;
  else
    m_tail = t->queuePrev;
  t->queue = nullptr;
  t->queueNext = t->queuePrev = nullptr;
  --m_size;
  return true;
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
  q.remove(t);
  if (q.empty()) p.readyMask[t->priority / 64] &= ~(1ull << (t->priority % 64));
}

static Thread* PopReady(Processor& p) {
  Thread* t = BestReady(p);
  if (!t) return nullptr;
  auto& q = p.ready[t->priority];
  q.remove(t);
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
    // In virtual time it runs once its processor has the machine's turn, and whoever
    // passes the turn wakes it; waking it before would only put it back to sleep.
    if (!g.virt || g.active == ActiveOf(p.cpu)) next->baton.Wake();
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
    if (!g.virt && !p.running) g_driverBaton.Wake();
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
  p.running->baton.Wake();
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
    g_driverBaton.Wake();
  }
}

void AfterBlock(Processor& p) {
  if (g.virt && g.active == ActiveOf(p.cpu) && !Runnable(p)) PassMachineTurn(p);
}

// The driver has to look at p when it may now run p's interrupt code and there is some.
static bool DriverNeeded(const Processor& p) { return DriverMayDeliver(p) && HasDeliverable(p); }

// A thread stops running code. The driver is woken only when it has work from that: the
// stop waits for the last running thread; in real time, the thread leaves interrupts
// to deliver on its processor. (In virtual time the turn passes to the driver
// explicitly, by PassMachineTurn.)
void StopExecuting(Thread* t) {
  t->parked = true;
  --g.executing;
  if ((g.stopping && g.executing == 0) || (!g.virt && DriverNeeded(P(t->cpu)))) g_driverBaton.Wake();
}

void ResumeExecuting(Thread* t, bool slept) {
  t->parked = false;
  ++g.executing;
  if (slept) ++g.handOvers;
  if (t->unwind) {
    t->unwinding = true;
    if (t->terminated) throw ThreadExit{};
    throw MachineStop{};
  }
}

// Real time: as Park, but also returns once the deadline has passed and t holds its turn.
void ParkUntil(Lock& lk, Thread* t, const std::function<bool()>& pred, u64 deadlineNs) {
  StopExecuting(t);
  bool timedOut = false, slept = false;
  const auto deadline = g.base + std::chrono::nanoseconds(deadlineNs);
  while (!t->unwind && (g.stopping || !(pred() || (timedOut && CanRun(t))))) {
    if (!timedOut)
      timedOut = !t->baton.WaitUntil(lk, deadline);
    else
      t->baton.Wait(lk);
    slept = true;
  }
  ResumeExecuting(t, slept);
}

bool PreemptCheck(Lock& lk, Thread* t) {
  Processor& p = P(t->cpu);
  if (!p.needResched && !p.rotateRunning) return false;
  Reschedule(p);
  if (p.running == t) return false;
  Park(lk, t, [t] { return CanRun(t); });
  return true;
}

Thread* EnterThreadCall(Lock& lk, Cpu cpu, bool countCall, bool* delivered) {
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
  const bool did = Deliver(lk, t);
  if (delivered) *delivered = did;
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

Thread* FindThread(Cpu cpu, int id) {
  auto& threads = P(cpu).threads;
  auto it = threads.find(id);
  return it == threads.end() ? nullptr : it->second.get();
}

// Waits in a wait loop until something happens: in virtual time the other processor
// runs first and, when nothing can run, time moves to the next event; in real time the
// thread sleeps briefly or until an interrupt of its processor is delivered. deadline
// (0 = none): return once machine time has reached it.
void SpinCore(Lock& lk, Thread* t, u64 deadline) {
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

}  // namespace host::core

namespace host {

using namespace host::core;

HandOverCount HandOvers() {
  Lock lk(g_mu);
  if (!g.booted) return {};
  return {g.handOvers, g.wakeUps};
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

}  // namespace host

void host_SpinWait() {
  using namespace host::core;
  Thread* self = t_thread;
  if (!self || t_intrDepth > 0) return;
  Lock lk;
  bool delivered = false;
  Thread* t = EnterThreadCall(lk, self->cpu, false, &delivered);
  if (!t) return;
  t->inSpinLoop = true;
  // What was just delivered (a finished request, an interrupt, a thread that ran) may be
  // what the loop waits for: it looks again before time moves on. Otherwise a polling
  // loop would lose a turn to the next event at every wait.
  if (delivered) return;
  SpinCore(lk, t, 0);
}
