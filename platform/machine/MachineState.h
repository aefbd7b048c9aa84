// The machine's state and the helpers its source files share. Private to
// platform/machine. The machine is one set of state under one lock; its concerns are in
// files of their own:
//   Machine.cpp             lifetime: boot, run, stop, the scheduling trace
//   Machine_Clock.cpp       machine time, the field timing (vertical blanks), timer 3
//   Machine_Events.cpp      timed events
//   Machine_Interrupts.cpp  handlers, raising, delivery points
//   Machine_Scheduler.cpp   ready queues, turns, parking, call entry, the wait loop
//   Machine_Driver.cpp      the driver of virtual time and that of real time
//   Machine_Deadlock.cpp    the deadlock report
//   Machine_Alarms.cpp      the main processor's alarms
//   Machine_Threads.cpp     the host threads behind console threads
//   Kernel.cpp              threads, semaphores and I/O-processor memory: the calls both
//                           kernels share
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/machine/EeGameCode.h"
#include "platform/machine/MachineCore.h"

namespace host::core {

using u64 = std::uint64_t;

class Lock;
struct Thread;
struct Fiber;

// A sleeping owner's wake-up. Two kinds of owner:
// - A host thread of its own: a futex word that every wake bumps. The wake is marked
//   under the machine's lock and the sleeper woken once the waker has released the
//   lock (see Lock), so that the woken thread does not meet the lock still taken.
// - A fiber of the machine's host thread (virtual time, Bind): a wake queues the fiber,
//   and a sleep switches to the next queued fiber; the lock stays taken across the
//   switch and passes to the fiber that resumes.
// Nothing allocates: a parked owner and its waker share only the baton.
class Baton {
 public:
  // Lock held: the owner's next Wait returns (at once when it is not asleep).
  void Wake();
  // Lock held on entry and on return: sleeps until Wake (or, with a deadline, until the
  // deadline; false then). It may return early; callers check what they wait for in a
  // loop.
  void Wait(Lock& lk);
  bool WaitUntil(Lock& lk, std::chrono::steady_clock::time_point deadline);
  // Lock held: the owner runs as fiber f from now on (null: on a host thread of its own).
  void Bind(Fiber* f);

 private:
  friend std::int64_t ExpireTimedBatons();
  bool Sleep(Lock& lk, const timespec* deadline);
  bool FiberSleep(Lock& lk, const timespec* deadline);
  void UnlinkTimed();

  std::atomic<std::uint32_t> m_word{0};
  bool m_sleeping = false;  // under the lock: the owner sleeps or is about to
  Fiber* m_fiber = nullptr;
  // Fibers: a sleep with a deadline is on the list of timed sleepers meanwhile.
  bool m_timedOut = false;
  bool m_timed = false;
  std::int64_t m_deadlineNs = 0;  // steady clock
  Baton* m_nextTimed = nullptr;
};

// Wakes the sleepers that this host thread's wakes have marked since its last release
// of the lock. Lock does it at every release; it is safe under the lock too.
void FlushWakes();

// The machine's lock. Whoever holds one runs the machine's own code, so it carries a
// host-code scope for its lifetime: a console thread inside a kernel call and the
// driver allocate from the host, also while the lock is released to run interrupt
// code. The game's handlers that run meanwhile open a game-code scope of their own.
// Every release wakes the threads this host thread woke under the lock.
class Lock : public std::unique_lock<std::mutex> {
 public:
  Lock() = default;
  explicit Lock(std::mutex& mu) : std::unique_lock<std::mutex>(mu) {}
  // Takes over the lock that this host thread already holds (a fiber that resumes
  // where another left it taken).
  Lock(std::mutex& mu, std::adopt_lock_t) : std::unique_lock<std::mutex>(mu, std::adopt_lock) {}
  Lock(Lock&& other) noexcept : std::unique_lock<std::mutex>(std::move(other)) {}
  Lock& operator=(Lock&& other) noexcept {
    std::unique_lock<std::mutex>::operator=(std::move(other));
    return *this;
  }
  ~Lock() {
    if (owns_lock()) std::unique_lock<std::mutex>::unlock();
    FlushWakes();
  }
  void unlock() {
    std::unique_lock<std::mutex>::unlock();
    FlushWakes();
  }

 private:
  HostCodeScope m_hostCode;  // each Lock object holds its own, moved or not
};

// A queue of threads linked through the threads themselves (Thread::queueNext and
// queuePrev): a ready queue of one priority, or a semaphore's waiters. A thread is in
// at most one queue; pushing and popping allocate nothing.
class ThreadQueue {
 public:
  bool empty() const { return m_head == nullptr; }
  std::size_t size() const { return m_size; }
  Thread* front() const { return m_head; }
  void push_back(Thread* t);
  void push_front(Thread* t);
  Thread* pop_front();  // null when empty
  // Takes t out when it is in this queue; false when it is not.
  bool remove(Thread* t);

 private:
  Thread* m_head = nullptr;
  Thread* m_tail = nullptr;
  std::size_t m_size = 0;
};

// What runs a console thread: a host thread of its own, or a fiber (virtual time).
struct HostThread {
  std::uint64_t handle = 0;  // pthread_t
  Fiber* fiber = nullptr;
  bool finished = false;     // the host thread has left the console thread for good
  bool joined = false;
};

struct Thread {
  int id = 0;
  Cpu cpu = Cpu::Ee;
  ThreadState state = ThreadState::Dormant;
  int priority = 0;
  ThreadCreate params;
  void* arg = nullptr;
  std::function<int()> body;  // the main thread's body (instead of params.entry)

  WaitKind wait = WaitKind::None;
  int waitId = 0;
  u64 waitSeq = 0;       // tells a stale timed wake-up from the current wait
  u64 waitUntil = 0;     // Delay: the machine time it waits for
  int waitResult = kOk;  // what the blocked call returns
  int wakeupCount = 0;
  bool interruptsOff = false;  // DI / CpuSuspendIntr
  bool lowered = false;        // lowered its own priority: goes to the tail when it yields

  bool spinning = false;    // parked in a wait-loop poll point (or ConsumeTime)
  u64 spinMark = 0;         // virtual time: progress count when it began to spin
  bool inSpinLoop = false;  // between host_SpinWait calls: counts as blocked

  bool parked = false;      // the host thread waits on cv inside a kernel call
  bool holding = false;     // parked but keeping its processor (a termination it waits for)
  bool unwind = false;      // told to unwind its host stack (stop or termination)
  bool unwinding = false;   // unwinding: every kernel call just returns
  bool terminated = false;  // the unwind is a TerminateThread, not a stop
  bool deleteOnExit = false;
  Thread* terminator = nullptr;
  HostThread* host = nullptr;
  Baton baton;  // its host thread sleeps on it while parked

  // Links of the queue it is in (ThreadQueue), if any.
  Thread* queueNext = nullptr;
  Thread* queuePrev = nullptr;
  const ThreadQueue* queue = nullptr;
};

struct Sema {
  int id = 0;
  int count = 0;
  int max = 0;
  int init = 0;
  std::uint32_t attr = 0;
  std::uint32_t option = 0;
  ThreadQueue waiters;
};

struct Handler {
  int id;
  std::function<void()> fn;
};

struct DueEvent {
  u64 seq;
  std::function<void()> fn;
};

struct Processor {
  Cpu cpu = Cpu::Ee;
  Thread* running = nullptr;  // holds the processor (state Run); null when idle
  std::array<ThreadQueue, kPriorities> ready;
  u64 readyMask[2] = {0, 0};
  bool delivering = false;     // the driver runs this processor's interrupt code
  bool needResched = false;    // a thread was readied while the running one ran on
  bool rotateRunning = false;  // the running thread rotated its ready queue
  u64 pending = 0;             // raised interrupt sources
  u64 enabled = 0;
  // Each source's handlers, replaced whole when one is added or removed: a delivery
  // holds on to the list it runs without copying it.
  std::array<std::shared_ptr<const std::vector<Handler>>, kSources> handlers;
  int nextHandlerId = 1;
  std::deque<DueEvent> due;  // event callbacks due, waiting for delivery
  bool readT3 = false;       // its thread read timer 3 since it last spun
  u64 sliceCalls = 0;        // virtual time: kernel calls when its slice began
  bool sliceRetry = false;   // the slice began with a spinning thread's retry
  std::map<int, std::unique_ptr<Thread>> threads;
  std::map<int, std::unique_ptr<Sema>> semas;
};

enum class Active { Ee, Iop, Driver };

struct TimedEvent {
  Cpu cpu;
  bool machine;  // runs under the lock at its time (the machine's own work), never held back
  std::function<void()> fn;
};

struct State {
  bool booted = false;
  BootConfig config;
  bool virt = true;
  u64 now = 0;  // virtual time; in real time the time events were processed up to
  std::chrono::steady_clock::time_point base{};
  std::array<Processor, 2> proc;
  Active active = Active::Driver;

  std::map<std::pair<u64, u64>, TimedEvent> timed;  // (time, seq)
  std::unordered_map<u64, u64> timeOf;              // seq -> time, for cancelling
  u64 nextSeq = 1;
  u64 lineEventAt = 0;  // a pending timer-3 line event (virtual time), 0 = none

  u64 progress = 0;     // something happened that a spinning thread may wait for
  u64 kernelCalls = 0;  // thread-context kernel calls and poll points
  u64 lastActivity = 0; // machine time a thread was last made ready or left a spin
  u64 handOvers = 0;    // a host thread resumed the machine's work after sleeping
  u64 wakeUps = 0;      // a host thread returned from sleeping
  std::chrono::steady_clock::time_point lastAdvance{};  // host time of the last time step
  int hostWaits = 0;    // WaitOnHost calls in progress: machine time stands still on purpose

  // Virtual time: every console thread runs as a fiber of the driver's host thread.
  bool fibers = false;
  Fiber* runner = nullptr;  // the driver: the host thread's own stack

  bool stopping = false;
  int status = 0;
  std::string text;
  int executing = 0;  // live host threads not parked
  std::vector<std::unique_ptr<HostThread>> hosts;

  std::map<int, u64> alarms;             // alarm id -> event seq
  std::map<std::uint32_t, std::uint32_t> iopBlocks;  // offset -> size

  bool traceOn = false;
  std::string trace;
  std::FILE* traceFile = nullptr;
};

extern std::mutex g_mu;
extern Baton g_driverBaton;  // the driver sleeps on it
extern State g;

// Mirrors of machine state that are read without the lock.
extern std::atomic<u64> g_nowMirror;  // virtual time
extern std::atomic<u64> g_fields;     // vertical blanks since boot
extern std::atomic<bool> g_virtMirror;
extern std::atomic<bool> g_stoppingMirror;

// Real time: the longest a spinning thread sleeps without looking round.
inline constexpr u64 kRealSpinSliceNs = 200'000;

// Calling context of this host thread.
extern thread_local Thread* t_thread;   // the console thread it runs, if any
extern thread_local int t_intrDepth;    // > 0 while it runs interrupt code
extern thread_local bool t_driver;      // the driver (RunMachine's caller)
// The host thread that runs the machine's fibers (not switched with them).
extern thread_local bool t_fiberHost;

inline Processor& P(Cpu cpu) { return g.proc[static_cast<int>(cpu)]; }
inline const char* CpuName(Cpu cpu) { return cpu == Cpu::Ee ? "ee" : "iop"; }
inline Active ActiveOf(Cpu cpu) { return cpu == Cpu::Ee ? Active::Ee : Active::Iop; }

// Clock (lock held).
u64 NowLocked();
u64 HostClockNs();  // host time since boot
void SetNow(u64 t);  // moves machine time forward to t
// The vertical blank that opens the field starting at machine time at; it schedules
// the field's vertical-blank end and the next field.
void VblankStart(u64 at);

void Tracef(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Ready queues.
Thread* BestReady(Processor& p);
void PushReady(Thread* t, bool front);
void RemoveReady(Thread* t);

// Interrupts or events of p wait for delivery.
inline bool HasDeliverable(const Processor& p) { return (p.pending & p.enabled) != 0 || !p.due.empty(); }
// The driver may run a processor's interrupt code when no thread of it runs code: it
// is idle, or its running thread waits in a wait-loop poll point with interrupts on.
inline bool DriverMayDeliver(const Processor& p) {
  if (p.delivering) return false;
  if (!p.running) return true;
  const Thread* t = p.running;
  return t->parked && t->spinning && !t->interruptsOff;
}

// Scheduling (lock held).
bool CanRun(const Thread* t);
bool Runnable(const Processor& p);
void Reschedule(Processor& p);
void Kick(Processor& p);
void MakeReady(Thread* t);
void Activity();
void AfterBlock(Processor& p);
void PassMachineTurn(Processor& p);
// A console thread stops running code / runs code again after parking (slept: its
// host thread or fiber slept meanwhile: a hand-over).
void StopExecuting(Thread* t);
void ResumeExecuting(Thread* t, bool slept);
// Parks t until pred holds (or t must unwind). pred runs under the lock.
template <typename Pred>
void Park(Lock& lk, Thread* t, Pred pred) {
  StopExecuting(t);
  bool slept = false;
  while (!t->unwind && (g.stopping || !pred())) {
    t->baton.Wait(lk);
    slept = true;
  }
  ResumeExecuting(t, slept);
}
// A delivery point of t: true when it ran an interrupt or event, or t gave its processor
// up to another thread and has it back.
bool Deliver(Lock& lk, Thread* t);
// The calling console thread of cpu at a thread-context call, with delivery done; null
// (lock still taken) when the caller may not make one. countCall: counts as a kernel
// call (host_SpinWait does not). delivered (optional): whether that delivery did anything.
Thread* EnterThreadCall(Lock& lk, Cpu cpu, bool countCall = true, bool* delivered = nullptr);
// Interrupt-time calls: false when no machine runs or the caller is unwinding.
bool EnterIntrCall(Lock& lk);
// After an interrupt-time call: a console thread of cpu outside handlers switches at once.
void AfterIntrCall(Lock& lk, Cpu cpu);
void BeginWait(Thread* t, WaitKind kind, int id);
void FinishWait(Lock& lk, Thread* t);
// Real time: parks like Park, but returns once deadlineNs has passed and t holds its turn.
void ParkUntil(Lock& lk, Thread* t, const std::function<bool()>& pred, u64 deadlineNs);
// Gives the processor up when a thread of higher priority was readied; true when t
// parked (and holds its processor again).
bool PreemptCheck(Lock& lk, Thread* t);
// The wait loop's turn (host_SpinWait, ConsumeTime); deadline 0 = none.
void SpinCore(Lock& lk, Thread* t, u64 deadline);

// Fibers (virtual time, lock held): a fiber to run, queued to run once; the next one
// to run (while none is queued, the host thread sleeps until one is).
void QueueFiber(Fiber* f);
Fiber* NextFiber(Lock& lk);
void ResetFiberQueue();

// Host threads.
bool SpawnHost(Thread* t);
void ReapHosts(Lock& lk);     // joins the host threads that have finished
void StopSequence(Lock& lk);  // unwinds every console thread in turn and joins all

// Timed events.
u64 AddTimed(Cpu cpu, u64 at, bool machine, std::function<void()> fn);
bool CancelTimed(u64 seq);
void AdvanceTime();              // virtual time: takes the next event, moving the clock to it
void ProcessDueEvents(u64 now);  // real time: takes every event due by now

// Interrupts.
void RaiseLocked(Cpu cpu, int source);
// Runs one due interrupt or event of p on this host thread; false when none is due.
bool DeliverOne(Lock& lk, Processor& p);

// The drivers: run the machine on the booting host thread until it stops.
void DriverVirtual(Lock& lk);
void DriverReal(Lock& lk);

// Deadlocks.
bool NoBusyThread();               // no processor's running thread computes
void DeadlockStop(const char* why);  // prints the report and stops (status 5)

void StopLocked(int status, const std::string& text);
Thread* FindThread(Cpu cpu, int id);

// Thrown through a console thread's stack when it exits or is terminated.
struct ThreadExit {};

}  // namespace host::core
