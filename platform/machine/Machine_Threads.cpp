// Host threads: each console thread runs on a host thread of its own, spawned when the
// thread starts; the stop unwinds them one at a time and joins them.
#include "platform/machine/MachineState.h"

#include <pthread.h>

#include <cstdio>
#include <exception>
#include <optional>

namespace host::core {

namespace {

// Host stack of every console thread: large enough for host code and the sanitizers.
constexpr std::size_t kHostStackBytes = 8u << 20;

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
  return nullptr;
}

}  // namespace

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
  lk.unlock();
  for (HostThread* h : all) pthread_join(static_cast<pthread_t>(h->handle), nullptr);
  lk.lock();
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
