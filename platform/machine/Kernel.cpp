// Threads, semaphores and the I/O processor's system memory: the calls both kernels
// share. Each kernel (platform/ee, platform/iop) maps the results onto its own numbers.
#include <algorithm>

#include "platform/machine/MachineState.h"

namespace host::core {

namespace {

// Enters a call that threads and interrupt handlers may both make. *caller is the
// calling thread, null at interrupt time; false when the context may not make the call.
bool EnterCall(Lock& lk, Cpu cpu, bool intr, Thread** caller) {
  // At interrupt time there is no calling thread, so *caller stays null and only the
  // interrupt-context check decides.
  if (intr) {
    *caller = nullptr;
    return EnterIntrCall(lk);
  }
  *caller = EnterThreadCall(lk, cpu);
  // In thread context a null caller from EnterThreadCall means the context may not make the call.
  return *caller != nullptr;
}

// Semaphore ids are looked up per processor, so one id may name different semaphores on the two
// processors; null when the id is unknown.
Sema* FindSema(Cpu cpu, int id) {
  auto& semas = P(cpu).semas;
  auto it = semas.find(id);
  return it == semas.end() ? nullptr : it->second.get();
}

template <typename Map>
int LowestFreeId(const Map& map, int limit) {
  // Walks the keys in ascending order and stops at the first hole: ids {1, 2, 4} give 3 and an
  // empty map gives 1. With every id 1..limit taken, id ends at limit + 1 and the result is
  // kErrFull, which callers detect as negative.
  int id = 1;
  for (const auto& entry : map) {
    if (entry.first != id) break;
    ++id;
  }
  return id <= limit ? id : kErrFull;
}

// Takes a waiting or ready thread out of every queue it is in.
void Unqueue(Thread* u) {
  // Both tests read the current state and wait kind, so this must run before they change. Sleep,
  // Delay and vblank waits have no queue here; a pending Delay event later finds the thread no
  // longer waiting and does nothing.
  if (u->state == ThreadState::Ready) RemoveReady(u);
  if (u->state == ThreadState::Wait && u->wait == WaitKind::Sema) {
    if (Sema* s = FindSema(u->cpu, u->waitId)) s->waiters.remove(u);
  }
}

// Resolves a thread id for a call made in thread context (t) or at interrupt time
// (t null); 0 names the calling thread.
Thread* Target(Cpu cpu, Thread* t, int id) {
  // At interrupt time t is null, so id 0 yields null and the call returns kErrId.
  if (id == 0) return t;
  return FindThread(cpu, id);
}

// 0 is the highest priority, kPriorities - 1 the lowest.
bool ValidPriority(int priority) { return priority >= 0 && priority < kPriorities; }

}  // namespace

int CreateThread(Cpu cpu, const ThreadCreate& params) {
  // Checked before taking the lock, so bad parameters are refused whatever the context.
  if (!params.entry || !ValidPriority(params.priority) || params.stackSize < 0) return kErrParam;
  Lock lk;
  if (!EnterThreadCall(lk, cpu)) return kErrContext;
  Processor& p = P(cpu);
  // The thread is only recorded here; it gets a host only when StartThread spawns one.
  const int id = LowestFreeId(p.threads, kMaxThreads);
  if (id < 0) return id;
  auto t = std::make_unique<Thread>();
  t->id = id;
  t->cpu = cpu;
  t->params = params;
  t->priority = params.priority;
  p.threads.emplace(id, std::move(t));
  return id;
}

int Launch(Cpu cpu, const ThreadCreate& params, void* arg) {
  if (!params.entry || !ValidPriority(params.priority)) return kErrParam;
  Lock lk;
  // Takes the interrupt-time entry rather than EnterThreadCall, so the caller need not be a
  // console thread of cpu.
  if (!EnterIntrCall(lk)) return kErrContext;
  Processor& p = P(cpu);
  const int id = LowestFreeId(p.threads, kMaxThreads);
  if (id < 0) return id;
  auto owned = std::make_unique<Thread>();
  Thread* u = owned.get();
  u->id = id;
  u->cpu = cpu;
  u->params = params;
  u->priority = params.priority;
  u->arg = arg;
  p.threads.emplace(id, std::move(owned));
  // When no host can be spawned the entry is removed again, leaving the id free, and the call
  // reports kErrFull.
  if (!SpawnHost(u)) {
    p.threads.erase(id);
    return kErrFull;
  }
  Tracef("%s launch %d\n", CpuName(cpu), id);
  MakeReady(u);
  AfterIntrCall(lk, cpu);
  return id;
}

int DeleteThread(Cpu cpu, int id) {
  Lock lk;
  Thread* t = EnterThreadCall(lk, cpu);
  if (!t) return kErrContext;
  Thread* u = FindThread(cpu, id);
  if (!u) return kErrId;
  // Only a dormant thread other than the caller, with no host attached, may be deleted; erasing
  // the map entry destroys the Thread the map owns.
  if (u == t || u->state != ThreadState::Dormant || u->host) return kErrState;
  P(cpu).threads.erase(id);
  return kOk;
}

int StartThread(Cpu cpu, int id, void* arg) {
  Lock lk;
  Thread* t = EnterThreadCall(lk, cpu);
  if (!t) return kErrContext;
  Thread* u = FindThread(cpu, id);
  if (!u) return kErrId;
  // Same condition as deletion: a thread whose host is still attached cannot be started again.
  if (u->state != ThreadState::Dormant || u->host) return kErrState;
  u->arg = arg;
  // Resets what an earlier run may have changed, so a restarted thread begins at its initial
  // priority with no stored wakeups, interrupts on and no delete-on-exit.
  u->priority = u->params.priority;
  u->wakeupCount = 0;
  u->interruptsOff = false;
  u->deleteOnExit = false;
  // On failure the thread stays dormant with only arg changed.
  if (!SpawnHost(u)) return kErrFull;
  Tracef("%s start %d\n", CpuName(cpu), id);
  MakeReady(u);
  Deliver(lk, t);
  return kOk;
}

void ExitThread(Cpu cpu, bool del) {
  Lock lk;
  Thread* t = EnterThreadCall(lk, cpu);
  // Not a console thread of cpu: returns without effect.
  if (!t) return;
  t->deleteOnExit = del;
  t->unwinding = true;
  // The flags are set under the lock; the ThreadExit exception then carries the exit out through
  // the console code's frames.
  lk.unlock();
  throw ThreadExit{};
}

int TerminateThread(Cpu cpu, int id) {
  Lock lk;
  Thread* t = EnterThreadCall(lk, cpu);
  if (!t) return kErrContext;
  Thread* u = FindThread(cpu, id);
  if (!u) return kErrId;
  // A thread cannot terminate itself or one already dormant.
  if (u == t || u->state == ThreadState::Dormant) return kErrState;
  // Unqueue must run while the state is still Ready or Wait, since it reads them to find the
  // queues; setting Dormant first would leave the thread queued.
  Unqueue(u);
  u->state = ThreadState::Dormant;
  u->wait = WaitKind::None;
  Tracef("%s terminate %d\n", CpuName(cpu), id);
  if (u->host && !u->host->finished) {
    // Its host stack unwinds now, while this thread keeps the processor: nothing else
    // of this processor runs meanwhile.
    HostThread* h = u->host;
    // These flags and the baton wake tell the target's host to unwind; terminator records which
    // thread waits for it.
    u->terminated = true;
    u->unwind = true;
    u->terminator = t;
    u->baton.Wake();
    t->holding = true;
    // The caller parks until the target's host has finished and the caller may run again.
    Park(lk, t, [t, h] { return h->finished && CanRun(t); });
    t->holding = false;
  }
  Deliver(lk, t);
  return kOk;
}

int ChangePriority(Cpu cpu, int id, int priority, bool intr) {
  if (!ValidPriority(priority)) return kErrParam;
  Lock lk;
  Thread* t = nullptr;
  if (!EnterCall(lk, cpu, intr, &t)) return kErrContext;
  Thread* u = Target(cpu, t, id);
  if (!u) return kErrId;
  Processor& p = P(cpu);
  // A ready thread is taken out under its old priority and pushed back under the new one, so it
  // lands in the matching ready queue.
  if (u->state == ThreadState::Ready) {
    RemoveReady(u);
    u->priority = priority;
    PushReady(u, false);
    p.needResched = true;
  } else if (u->state == ThreadState::Run) {
    // A larger number is a lower priority: a running thread moved from 10 to 20 is marked lowered,
    // and needResched lets the scheduler reconsider it.
    if (priority > u->priority) u->lowered = true;
    u->priority = priority;
    p.needResched = true;
  } else {
    // A waiting or dormant thread only records the new priority.
    u->priority = priority;
  }
  // Interrupt-time callers finish through AfterIntrCall, thread callers through Deliver.
  if (intr)
    AfterIntrCall(lk, cpu);
  else
    Deliver(lk, t);
  return kOk;
}

int RotateReadyQueue(Cpu cpu, int priority, bool intr) {
  if (!ValidPriority(priority)) return kErrParam;
  Lock lk;
  Thread* t = nullptr;
  if (!EnterCall(lk, cpu, intr, &t)) return kErrContext;
  Processor& p = P(cpu);
  // When the running thread has this priority, the rotation is left to the scheduler through
  // rotateRunning instead of done on the queue.
  if (p.running && p.running->priority == priority) {
    p.rotateRunning = true;
    p.needResched = true;
  } else {
    auto& q = p.ready[priority];
    // A queue of zero or one thread is left alone; otherwise its front moves to the back, so A B C
    // becomes B C A.
    if (q.size() > 1) q.push_back(q.pop_front());
  }
  if (intr)
    AfterIntrCall(lk, cpu);
  else
    Deliver(lk, t);
  return kOk;
}

int CurrentThreadId(Cpu cpu) {
  // Takes g_mu directly instead of an Enter call, so it answers in both thread and interrupt
  // context.
  Lock lk(g_mu);
  if (!g.booted) return kErrContext;
  // In thread context the answer is the calling thread, and only when it belongs to cpu; at
  // interrupt time it is whatever thread cpu is running.
  if (t_intrDepth == 0 && t_thread && t_thread->cpu == cpu) return t_thread->id;
  const Processor& p = P(cpu);
  if (t_intrDepth > 0 && p.running) return p.running->id;
  return kErrContext;
}

int ReferThread(Cpu cpu, int id, ThreadStatus* status, bool intr) {
  if (!status) return kErrParam;
  Lock lk;
  Thread* t = nullptr;
  if (!EnterCall(lk, cpu, intr, &t)) return kErrContext;
  const Thread* u = Target(cpu, t, id);
  if (!u) return kErrId;
  // priority is the current one, possibly changed by ChangePriority; initPriority is the one given
  // at creation.
  status->state = u->state;
  status->wait = u->wait;
  status->waitId = u->waitId;
  status->entry = u->params.entry;
  status->stack = u->params.stack;
  status->stackSize = u->params.stackSize;
  status->gp = u->params.gp;
  status->priority = u->priority;
  status->initPriority = u->params.priority;
  status->attr = u->params.attr;
  status->option = u->params.option;
  status->wakeupCount = u->wakeupCount;
  return kOk;
}

int Sleep(Cpu cpu) {
  Lock lk;
  Thread* t = EnterThreadCall(lk, cpu);
  if (!t) return kErrContext;
  // A Wakeup that found the thread not sleeping was counted, and Sleep uses one up instead of
  // waiting: two such Wakeups let the next two Sleeps return at once.
  if (t->wakeupCount > 0) {
    --t->wakeupCount;
    return kOk;
  }
  BeginWait(t, WaitKind::Sleep, 0);
  FinishWait(lk, t);
  return t->waitResult;
}

int Wakeup(Cpu cpu, int id, bool intr) {
  Lock lk;
  Thread* t = nullptr;
  if (!EnterCall(lk, cpu, intr, &t)) return kErrContext;
  Thread* u = Target(cpu, t, id);
  if (!u) return kErrId;
  // A sleeping thread is made ready; any other live thread, ready, running or waiting on something
  // else, gets its wakeup counted for a later Sleep.
  if (u->state == ThreadState::Dormant) return kErrState;
  if (u->state == ThreadState::Wait && u->wait == WaitKind::Sleep)
    MakeReady(u);
  else
    ++u->wakeupCount;
  if (intr)
    AfterIntrCall(lk, cpu);
  else
    Deliver(lk, t);
  return kOk;
}

int CancelWakeup(Cpu cpu, int id, bool intr) {
  Lock lk;
  Thread* t = nullptr;
  if (!EnterCall(lk, cpu, intr, &t)) return kErrContext;
  Thread* u = Target(cpu, t, id);
  if (!u) return kErrId;
  // Returns the count it cleared; nothing is rescheduled, so there is no delivery step.
  const int count = u->wakeupCount;
  u->wakeupCount = 0;
  return count;
}

int Delay(Cpu cpu, u64 ns) {
  Lock lk;
  Thread* t = EnterThreadCall(lk, cpu);
  if (!t) return kErrContext;
  BeginWait(t, WaitKind::Delay, 0);
  // The event names the wait by thread id and waitSeq rather than by pointer: if the thread is
  // deleted, or its delay ended and it waits again, the stale event finds no match and does
  // nothing.
  const u64 seq = t->waitSeq;
  const int id = t->id;
  // Deadline in machine nanoseconds: called at time 1000 with ns 500, the event falls due at 1500.
  t->waitUntil = NowLocked() + ns;
  AddTimed(cpu, t->waitUntil, true, [cpu, id, seq] {
    Thread* u = FindThread(cpu, id);
    if (u && u->state == ThreadState::Wait && u->wait == WaitKind::Delay && u->waitSeq == seq)
      MakeReady(u);
  });
  FinishWait(lk, t);
  return t->waitResult;
}

int WaitVblank(Cpu cpu, bool end) {
  Lock lk;
  Thread* t = EnterThreadCall(lk, cpu);
  if (!t) return kErrContext;
  // end selects waiting for the vertical-blank end instead of its start.
  BeginWait(t, end ? WaitKind::VblankEnd : WaitKind::VblankStart, 0);
  FinishWait(lk, t);
  return t->waitResult;
}

// Semaphores.

int CreateSema(Cpu cpu, int init, int max, std::uint32_t attr, std::uint32_t option) {
  // Negative counts are refused; the id comes from LowestFreeId over this processor's semaphores.
  if (init < 0 || max < 0) return kErrParam;
  Lock lk;
  if (!EnterThreadCall(lk, cpu)) return kErrContext;
  Processor& p = P(cpu);
  const int id = LowestFreeId(p.semas, kMaxSemas);
  if (id < 0) return id;
  auto s = std::make_unique<Sema>();
  s->id = id;
  s->count = init;
  s->init = init;
  s->max = max;
  s->attr = attr;
  s->option = option;
  p.semas.emplace(id, std::move(s));
  return id;
}

int DeleteSema(Cpu cpu, int id, bool intr) {
  Lock lk;
  Thread* t = nullptr;
  if (!EnterCall(lk, cpu, intr, &t)) return kErrContext;
  Sema* s = FindSema(cpu, id);
  if (!s) return kErrId;
  // Waiters are moved out first because erasing the entry destroys the semaphore; each is then
  // released in queue order with kErrDeleted.
  std::vector<Thread*> waiters;
  waiters.reserve(s->waiters.size());
  while (Thread* w = s->waiters.pop_front()) waiters.push_back(w);
  P(cpu).semas.erase(id);
  for (Thread* w : waiters) {
    w->waitResult = kErrDeleted;
    MakeReady(w);
  }
  if (intr)
    AfterIntrCall(lk, cpu);
  else
    Deliver(lk, t);
  return kOk;
}

int WaitSema(Cpu cpu, int id) {
  Lock lk;
  Thread* t = EnterThreadCall(lk, cpu);
  if (!t) return kErrContext;
  Sema* s = FindSema(cpu, id);
  if (!s) return kErrId;
  // With a count left, the call takes one and returns without waiting.
  if (s->count > 0) {
    --s->count;
    return kOk;
  }
  // Queued before BeginWait; SignalSema later sets kOk for it, DeleteSema kErrDeleted.
  s->waiters.push_back(t);
  BeginWait(t, WaitKind::Sema, id);
  FinishWait(lk, t);
  return t->waitResult;
}

int PollSema(Cpu cpu, int id, bool intr) {
  Lock lk;
  Thread* t = nullptr;
  if (!EnterCall(lk, cpu, intr, &t)) return kErrContext;
  Sema* s = FindSema(cpu, id);
  if (!s) return kErrId;
  // Never waits: a zero count is reported as kErrZero.
  if (s->count == 0) return kErrZero;
  --s->count;
  return kOk;
}

int SignalSema(Cpu cpu, int id, bool intr, bool* released) {
  // Cleared first so it reads false on every error return.
  if (released) *released = false;
  Lock lk;
  Thread* t = nullptr;
  if (!EnterCall(lk, cpu, intr, &t)) return kErrContext;
  Sema* s = FindSema(cpu, id);
  if (!s) return kErrId;
  int result = kOk;
  // A waiter takes the signal directly and the count stays as it was; only with no waiter does the
  // count grow. With max 1 and count 1, a signal with no waiter returns kErrOverflow but still
  // reaches the delivery step.
  if (!s->waiters.empty()) {
    Thread* w = s->waiters.pop_front();
    w->waitResult = kOk;
    MakeReady(w);
    if (released) *released = true;
  } else if (s->count < s->max) {
    ++s->count;
  } else {
    result = kErrOverflow;  // at its maximum: the signal is not stored
  }
  if (intr)
    AfterIntrCall(lk, cpu);
  else
    Deliver(lk, t);
  return result;
}

int ReferSema(Cpu cpu, int id, SemaStatus* status, bool intr) {
  if (!status) return kErrParam;
  Lock lk;
  Thread* caller = nullptr;
  if (!EnterCall(lk, cpu, intr, &caller)) return kErrContext;
  const Sema* s = FindSema(cpu, id);
  if (!s) return kErrId;
  status->count = s->count;
  status->max = s->max;
  status->init = s->init;
  status->waiters = static_cast<int>(s->waiters.size());
  status->attr = s->attr;
  status->option = s->option;
  return kOk;
}

// The I/O processor's system memory: blocks of kIopBlock bytes in [kIopReserved, 2 MB).

namespace {

// The end of the 2 MB memory; gaps run from kIopReserved up to here.
constexpr std::uint32_t kIopEnd = 2u * 1024 * 1024;

// Calls fn(start, size) for each free gap, from low addresses up.
template <typename Fn>
void ForEachGap(Fn fn) {
  // Relies on iopBlocks iterating by ascending offset with blocks that do not overlap: blocks at
  // 0x40000 and 0x40200, each 0x100 long, give a gap of 0x100 at 0x40100 and one from 0x40300 to
  // the end.
  std::uint32_t at = kIopReserved;
  for (const auto& [offset, size] : g.iopBlocks) {
    if (offset > at) fn(at, offset - at);
    at = offset + size;
  }
  if (at < kIopEnd) fn(at, kIopEnd - at);
}

}  // namespace

bool AllocIopMemory(int type, std::uint32_t size, std::uint32_t at, std::uint32_t* offset) {
  // Zero sizes are refused, and the cap keeps the rounding below from overflowing.
  if (size == 0 || size > kIopEnd) return false;
  // Rounds up to whole blocks: 300 bytes need 512.
  const std::uint32_t need = (size + kIopBlock - 1) / kIopBlock * kIopBlock;
  Lock lk;
  if (!EnterIntrCall(lk)) return false;
  bool found = false;
  std::uint32_t place = 0;
  ForEachGap([&](std::uint32_t start, std::uint32_t gap) {
    if (gap < need) return;
    if (type == 0) {  // first fit from low addresses
      if (!found) place = start, found = true;
    } else if (type == 1) {  // from high addresses
      // Each fitting gap overwrites place, so the last and highest gap wins and the block sits at
      // its top.
      place = start + gap - need, found = true;
    } else if (type == 2) {  // at an address
      // The wanted address is rounded down to a block, so 0x40150 gives 0x40100; the end is
      // compared in 64 bits so the sum cannot wrap.
      const std::uint32_t want = at / kIopBlock * kIopBlock;
      if (want >= start && std::uint64_t(want) + need <= std::uint64_t(start) + gap)
        place = want, found = true;
    }
  });
  // Any other type finds nothing and fails.
  if (!found) return false;
  // Keyed by start offset, the only handle FreeIopMemory accepts.
  g.iopBlocks[place] = need;
  *offset = place;
  return true;
}

int FreeIopMemory(std::uint32_t offset) {
  Lock lk;
  if (!EnterIntrCall(lk)) return kErrContext;
  // Only the exact start offset of a block frees it; an offset inside a block gives kErrId.
  auto it = g.iopBlocks.find(offset);
  if (it == g.iopBlocks.end()) return kErrId;
  g.iopBlocks.erase(it);
  return kOk;
}

std::uint32_t IopMaxFreeBlock() {
  Lock lk;
  // 0 also when the context is wrong, the same as having no free memory.
  if (!EnterIntrCall(lk)) return 0;
  std::uint32_t best = 0;
  ForEachGap([&](std::uint32_t, std::uint32_t gap) { best = std::max(best, gap); });
  return best;
}

std::uint32_t IopTotalFree() {
  Lock lk;
  if (!EnterIntrCall(lk)) return 0;
  std::uint32_t total = 0;
  ForEachGap([&](std::uint32_t, std::uint32_t gap) { total += gap; });
  return total;
}

}  // namespace host::core
