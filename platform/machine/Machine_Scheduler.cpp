// The turns: each processor's ready queues and running thread, the machine's turn in
// virtual time, parking and waking console threads, the entry of kernel calls, and the
// wait loop (host_SpinWait) that lets the other processor and time move on.
#include "platform/machine/MachineState.h"

#include <algorithm>

namespace host::core {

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
void ParkUntil(Lock& lk, Thread* t, const std::function<bool()>& pred, u64 deadlineNs) {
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

bool PreemptCheck(Lock& lk, Thread* t) {
  Processor& p = P(t->cpu);
  if (!p.needResched && !p.rotateRunning) return false;
  Reschedule(p);
  if (p.running == t) return false;
  Park(lk, t, [t] { return CanRun(t); });
  return true;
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
  Thread* t = EnterThreadCall(lk, self->cpu, false);
  if (!t) return;
  t->inSpinLoop = true;
  SpinCore(lk, t, 0);
}
