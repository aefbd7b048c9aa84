// The kernel's hand-over of a processor from one thread to another allocates nothing:
// this program counts every host allocation (the global operator new) while threads
// pass the processor back and forth through semaphores and ready-queue rotation, and
// while the I/O processor's threads do the same.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/ee/eekernel.h"
#include "platform/host/Host.h"
#include "platform/iop/iopkernel.h"
#include "platform/machine/Machine.h"
#include "tests/support/KernelPingPong.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using testsupport::g_ping;
using testsupport::g_pong;
using testsupport::NewThread;

int g_iopPing, g_iopPong;

void IopPonger(void*) {
  for (;;) {
    iop::WaitSema(g_iopPing);
    iop::SignalSema(g_iopPong);
  }
}

volatile bool g_iopDone;
volatile bool g_iopReady;

void IopPinger(void*) {
  for (int i = 0; i < 50; ++i) {
    iop::SignalSema(g_iopPing);
    iop::WaitSema(g_iopPong);
  }
  g_iopDone = true;
  iop::SleepThread();
}

int NewIopSema() {
  iop::SemaParam p{};
  p.max = 1;
  return iop::CreateSema(&p);
}

// Allocations made while fn runs, after one warm-up run (threads started, queues made).
template <typename Fn>
long AllocationsOf(Fn fn) {
  fn();
  const long before = g_allocations.load();
  fn();
  return g_allocations.load() - before;
}

TEST(SwitchPath, HandOversAllocateNothing) {
  for (const bool hostThreads : {false, true}) {
    host::MachineOptions o;
    o.hostThreads = hostThreads;
    const auto r = host::RunMachine(o, [hostThreads] {
      testsupport::MakePingPong();
      StartThread(NewThread(testsupport::Ponger, 32), nullptr);
      const host::HandOverCount start = host::HandOvers();
      EXPECT_EQ(AllocationsOf([] {
                  for (int i = 0; i < 50; ++i) {
                    SignalSema(g_ping);
                    WaitSema(g_pong);
                  }
                }),
                0)
          << "semaphore round trips, host threads " << hostThreads;
      StartThread(NewThread(testsupport::Rotator, 32), nullptr);
      EXPECT_EQ(AllocationsOf([] {
                  for (int i = 0; i < 50; ++i) RotateThreadReadyQueue(32);
                }),
                0)
          << "ready-queue rotation, host threads " << hostThreads;
      // About two hand-overs each round trip and each rotation (to the partner and back).
      EXPECT_GE(host::HandOvers().handOvers - start.handOvers, 390u);

      // The I/O processor's threads ping-pong while the main thread waits in a loop.
      g_iopDone = false;
      g_iopReady = false;
      host::LaunchThread(host::Cpu::Iop, [](void*) {
        g_iopPing = NewIopSema();
        g_iopPong = NewIopSema();
        g_iopReady = true;
        iop::SleepThread();
      }, nullptr, 10);
      while (!g_iopReady) host_SpinWait();
      host::LaunchThread(host::Cpu::Iop, IopPonger, nullptr, 40);
      host::LaunchThread(host::Cpu::Iop, IopPinger, nullptr, 40);
      const long before = g_allocations.load();
      while (!g_iopDone) host_SpinWait();
      EXPECT_EQ(g_allocations.load() - before, 0) << "the other processor's turns, host threads " << hostThreads;
      return 0;
    });
    EXPECT_EQ(r.status, 0) << r.text;
  }
}

}  // namespace
