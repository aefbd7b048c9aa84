// The machine's clock: machine time (virtual, or following the host's monotonic clock),
// the field timing that opens each field with the vertical blank, and timer 3.
#include "platform/machine/MachineState.h"

#include <chrono>

namespace host::core {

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

u64 NowLocked() { return g.virt ? g.now : HostClockNs(); }

namespace {

void VblankEnd() {
  RaiseLocked(Cpu::Ee, 3);  // INTC_VBLANK_E
  RaiseLocked(Cpu::Iop, 1);
  for (Processor& p : g.proc)
    for (auto& [id, t] : p.threads)
      if (t->state == ThreadState::Wait && t->wait == WaitKind::VblankEnd) MakeReady(t.get());
}

}  // namespace

// The vertical blank: opens each field on both processors.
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

}  // namespace host::core

namespace host {

using namespace host::core;

std::uint64_t Now() {
  if (g_virtMirror.load(std::memory_order_relaxed)) return g_nowMirror.load(std::memory_order_relaxed);
  Lock lk(g_mu);
  return g.booted ? NowLocked() : 0;
}

std::uint64_t FieldCount() { return g_fields.load(std::memory_order_relaxed); }

bool VirtualTime() { return g_virtMirror.load(std::memory_order_relaxed); }

void WaitOnHost(const std::function<void()>& wait) {
  {
    Lock lk(g_mu);
    ++g.hostWaits;
  }
  struct Done {
    ~Done() {
      Lock lk(g_mu);
      --g.hostWaits;
      // The stall clock starts again from the end of the wait.
      g.lastAdvance = std::chrono::steady_clock::now();
    }
  } done;
  wait();
}

}  // namespace host
