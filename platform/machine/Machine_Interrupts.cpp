// Interrupts: handlers, raising and enabling sources, interrupts on and off per thread,
// and the delivery points where due interrupts and events run.
#include "platform/machine/MachineState.h"

namespace host::core {

namespace {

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

}  // namespace

// The lock is released while console code runs.
bool DeliverOne(Lock& lk, Processor& p) {
  const u64 ready = p.pending & p.enabled;
  std::shared_ptr<const std::vector<Handler>> handlers;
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
    if (handlers)
      for (const Handler& h : *handlers) h.fn();
  } else if (fn) {
    fn();
  }
  return true;
}

// A delivery point of the running thread t: runs the due interrupts and events of its
// processor on t's host thread, then gives the processor up when a thread of higher
// priority was readied.
bool Deliver(Lock& lk, Thread* t) {
  bool delivered = false;
  for (;;) {
    Processor& p = P(t->cpu);
    while (!t->interruptsOff && !g.stopping && DeliverOne(lk, p)) delivered = true;
    if (!PreemptCheck(lk, t)) return delivered;
    delivered = true;
  }
}

void RaiseLocked(Cpu cpu, int source) {
  if (source < 0 || source >= kSources) return;
  P(cpu).pending |= 1ull << source;
  if (!g.virt) {
    g_driverBaton.Wake();
    Processor& p = P(cpu);
    if (p.running && p.running->spinning) p.running->baton.Wake();
  }
}

bool InInterrupt() { return t_intrDepth > 0; }

int AddHandler(Cpu cpu, int source, bool atHead, std::function<void()> fn) {
  if (source < 0 || source >= kSources || !fn) return kErrParam;
  Lock lk;
  if (!EnterIntrCall(lk)) return kErrContext;
  Processor& p = P(cpu);
  const int id = p.nextHandlerId++;
  auto list = p.handlers[source] ? std::make_shared<std::vector<Handler>>(*p.handlers[source])
                                 : std::make_shared<std::vector<Handler>>();
  if (atHead)
    list->insert(list->begin(), Handler{id, std::move(fn)});
  else
    list->push_back(Handler{id, std::move(fn)});
  p.handlers[source] = std::move(list);
  return id;
}

int RemoveHandler(Cpu cpu, int source, int handlerId) {
  if (source < 0 || source >= kSources) return kErrParam;
  Lock lk;
  if (!EnterIntrCall(lk)) return kErrContext;
  auto& list = P(cpu).handlers[source];
  if (!list) return kErrId;
  for (auto it = list->begin(); it != list->end(); ++it)
    if (it->id == handlerId) {
      auto rest = std::make_shared<std::vector<Handler>>(*list);
      rest->erase(rest->begin() + (it - list->begin()));
      list = std::move(rest);
      return kOk;
    }
  return kErrId;
}

int RemoveHandlers(Cpu cpu, int source) {
  if (source < 0 || source >= kSources) return kErrParam;
  Lock lk;
  if (!EnterIntrCall(lk)) return kErrContext;
  auto& list = P(cpu).handlers[source];
  const int n = list ? static_cast<int>(list->size()) : 0;
  list.reset();
  return n;
}

bool HasHandler(Cpu cpu, int source) {
  if (source < 0 || source >= kSources) return false;
  Lock lk(g_mu);
  const auto& list = P(cpu).handlers[source];
  return g.booted && list && !list->empty();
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
    if (!g.virt) g_driverBaton.Wake();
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

}  // namespace host::core

namespace host {

using namespace host::core;

void RaiseIntc(int cause) {
  if (cause >= 0 && cause < kDmacSource) Raise(Cpu::Ee, cause);
}

void RaiseDmac(int channel) {
  if (channel >= 0 && channel < kSources - kDmacSource) Raise(Cpu::Ee, kDmacSource + channel);
}

namespace iop {
void RaiseIntr(int line) { Raise(Cpu::Iop, line); }
}  // namespace iop

}  // namespace host

void host_PollPoint() { host::core::PollPoint(); }
