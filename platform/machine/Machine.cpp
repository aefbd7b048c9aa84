// The machine's lifetime: its state, boot, the run of the main thread, the stop and the
// scheduling trace. The machine's other concerns are in the Machine_*.cpp files beside.
#include "platform/machine/MachineState.h"

#include "platform/machine/Fiber.h"

#include <pthread.h>

#include <cstdarg>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace host::core {

std::mutex g_mu;
Baton g_driverBaton;
State g;

thread_local Thread* t_thread = nullptr;
thread_local int t_intrDepth = 0;
thread_local bool t_driver = false;
thread_local bool t_fiberHost = false;

std::atomic<u64> g_nowMirror{0};
std::atomic<u64> g_fields{0};
std::atomic<bool> g_virtMirror{true};
std::atomic<bool> g_stoppingMirror{false};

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

void StopLocked(int status, const std::string& text) {
  if (!g.stopping) {
    g.stopping = true;
    g_stoppingMirror.store(true);
    g.status = status;
    g.text = text;
    Tracef("stop %d\n", status);
  }
  g_driverBaton.Wake();
}

bool Booted() {
  Lock lk(g_mu);
  return g.booted;
}

void Boot(const BootConfig& config) {
  Lock lk(g_mu);
  if (g.booted) throw std::logic_error("a machine is already running in this process");
  g = State();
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
  g = State();
}

namespace {

// Drives the machine on the calling host thread until it stops and every console
// thread has ended; the lock held throughout (released while console code runs).
void Drive(Lock& lk, Thread* t, RunOutcome* out) {
  t_driver = true;
  if (g.fibers) {
    g.runner = NewHostFiber();
    g_driverBaton.Bind(g.runner);
    t_fiberHost = true;
  }
  if (!SpawnHost(t)) {
    out->status = kExitDeviceFault;
    out->text = "cannot start the main thread";
  } else {
    MakeReady(t);
    g.active = Active::Driver;
    if (g.virt)
      DriverVirtual(lk);
    else
      DriverReal(lk);
    StopSequence(lk);
    out->status = g.status;
    out->text = g.text;
    out->stopNs = NowLocked();
  }
  if (g.fibers) {
    g_driverBaton.Bind(nullptr);
    DeleteFiber(g.runner);
    g.runner = nullptr;
    t_fiberHost = false;
  }
  t_driver = false;
}

struct DriveArgs {
  Thread* t;
  RunOutcome* out;
};

void* DriveOnHostThread(void* arg) {
  auto* a = static_cast<DriveArgs*>(arg);
  Lock lk(g_mu);
  Drive(lk, a->t, a->out);
  return nullptr;
}

// The host stack of the thread that runs a machine's fibers and drives it.
constexpr std::size_t kDriverStackBytes = 8u << 20;

}  // namespace

RunOutcome Run(int mainPriority, std::function<int()> body) {
  Lock lk(g_mu);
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
  // Virtual time runs one console thread at a time: all of them as fibers of one host
  // thread, which drives the machine between their turns. It is a host thread made for
  // this run, as a console thread's own host thread would be, so that what the host's
  // libraries keep per host thread (made while game code runs, from console memory)
  // ends with the run.
  g.fibers = g.virt && !g.config.hostThreads && FibersAvailable();
  ResetFiberQueue();
  bool driven = false;
  if (g.fibers) {
    DriveArgs args{t, &out};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kDriverStackBytes);
    pthread_t driver;
    lk.unlock();
    if (pthread_create(&driver, &attr, DriveOnHostThread, &args) == 0) {
      pthread_join(driver, nullptr);
      driven = true;
    }
    pthread_attr_destroy(&attr);
    lk.lock();
  }
  if (!driven) Drive(lk, t, &out);
  out.trace = std::move(g.trace);
  if (g.traceFile) std::fclose(g.traceFile);
  g = State();
  g_stoppingMirror.store(false);
  return out;
}

}  // namespace host::core

namespace host {

using namespace host::core;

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
