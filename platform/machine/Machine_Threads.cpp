// What runs console threads: in virtual time a fiber each on the driver's host thread
// (Fiber.h), in real time a host thread each; made when the thread starts. The stop
// unwinds them one at a time and frees or joins them.
#include "platform/machine/MachineState.h"

#include "platform/machine/Fiber.h"

#include <pthread.h>

#include <cstdio>
#include <exception>
#include <optional>

namespace host::core {

namespace {

// Host stack of every console thread: large enough for host code and the sanitizers.
constexpr std::size_t kHostStackBytes = 8u << 20;

// How a console thread's run ended.
struct Ending {
  int status = 0;
  bool returned = false;  // the main thread's body returned status
  bool isMain = false;
  std::string failure;
};

// The console thread's life: waits for its first turn, then runs its code. It enters
// holding the lock when adopt (a fiber started by a switch), else it takes it; it
// returns without it.
Ending RunConsoleThread(Thread* t, bool adopt) {
  t_thread = t;
  Ending end;
  end.isMain = static_cast<bool>(t->body);
  try {
    {
      Lock lk = adopt ? Lock(g_mu, std::adopt_lock) : Lock(g_mu);
      Park(lk, t, [t] { return CanRun(t); });
      Deliver(lk, t);
    }
    // The thread's own code: the game's on the main processor (the I/O processor's
    // modules allocate from the host).
    std::optional<EeGameCodeScope> game;
    if (t->cpu == Cpu::Ee) game.emplace();
    if (end.isMain) {
      end.status = t->body();
      end.returned = true;
    } else {
      t->params.entry(t->arg);
    }
  } catch (const ThreadExit&) {
  } catch (const MachineStop&) {
  } catch (const std::exception& e) {
    end.failure = std::string("uncaught host exception: ") + e.what();
  }
  return end;
}

// Lock held: the console thread has left its code for good; h is what ran it.
void FinishConsoleThread(Thread* t, HostThread* h, const Ending& end) {
  t_thread = nullptr;
  if (!end.failure.empty()) {
    std::fprintf(stderr, "%s\n", end.failure.c_str());
    StopLocked(kExitDeviceFault, end.failure);
  }
  if (end.isMain && end.returned) StopLocked(end.status, std::string());
  Processor& p = P(t->cpu);
  --g.executing;
  t->baton.Bind(nullptr);
  if (t->terminated) {
    // The terminating thread has already made it dormant and waits for this.
    t->host = nullptr;
    t->unwind = t->unwinding = t->terminated = false;
    if (t->terminator) t->terminator->baton.Wake();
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
  g_driverBaton.Wake();
}

void* HostMain(void* arg) {
  Thread* t = static_cast<Thread*>(arg);
  HostThread* h = t->host;
  const Ending end = RunConsoleThread(t, false);
  Lock lk(g_mu);
  FinishConsoleThread(t, h, end);
  return nullptr;
}

// A console thread's fiber: started by a switch that hands it the lock; it ends by
// switching away for good, the lock still taken for the fiber that resumes.
void FiberMain(void* arg) {
  Thread* t = static_cast<Thread*>(arg);
  HostThread* h = t->host;
  Fiber* self = h->fiber;
  Fiber* next = nullptr;
  {
    const Ending end = RunConsoleThread(t, true);
    Lock lk(g_mu);
    FinishConsoleThread(t, h, end);
    next = NextFiber(lk);
    lk.release();
  }
  SwitchAway(self, next);
}

// Frees what ran finished console threads: fibers at once (none of them runs: the
// caller does), host threads once joined, with the lock released meanwhile.
void JoinHosts(Lock& lk, const std::vector<HostThread*>& done) {
  bool threads = false;
  for (HostThread* h : done) {
    if (h->fiber) {
      DeleteFiber(h->fiber);
      h->fiber = nullptr;
    } else {
      threads = true;
    }
  }
  if (!threads) return;
  lk.unlock();
  for (HostThread* h : done)
    if (h->handle) pthread_join(static_cast<pthread_t>(h->handle), nullptr);
  lk.lock();
}

}  // namespace

void ReapHosts(Lock& lk) {
  std::vector<HostThread*> done;
  for (auto& h : g.hosts)
    if (h->finished && !h->joined) {
      h->joined = true;
      done.push_back(h.get());
    }
  if (!done.empty()) JoinHosts(lk, done);
}

// Ends every console thread: waits until none runs code, then lets each unwind in
// turn (threads of the main processor first, by id), so that no two run at once.
void StopSequence(Lock& lk) {
  for (;;) {
    while (g.executing > 0) g_driverBaton.Wait(lk);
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
    next->baton.Wake();
    while (!h->finished) g_driverBaton.Wait(lk);
  }
  // Threads of deleted records (none should remain) and finished ones: join all.
  std::vector<HostThread*> all;
  for (auto& h : g.hosts)
    if (!h->joined) {
      h->joined = true;
      all.push_back(h.get());
    }
  JoinHosts(lk, all);
}

bool SpawnHost(Thread* t) {
  auto h = std::make_unique<HostThread>();
  t->host = h.get();
  if (g.fibers) {
    // It starts at once, as a host thread would, and parks until its first turn.
    h->fiber = NewFiber(FiberMain, t, kHostStackBytes);
    if (!h->fiber) {
      t->host = nullptr;
      return false;
    }
    t->baton.Bind(h->fiber);
    ++g.executing;
    QueueFiber(h->fiber);
    g.hosts.push_back(std::move(h));
    return true;
  }
  t->baton.Bind(nullptr);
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

}  // namespace host::core

namespace host {

using namespace host::core;

int LaunchThread(Cpu cpu, void (*entry)(void*), void* arg, int priority) {
  ThreadCreate params;
  params.entry = entry;
  params.priority = priority;
  return core::Launch(cpu, params, arg);
}

}  // namespace host
