// Thread switches and semaphore round trips per second on the main processor's kernel,
// in virtual time (one machine per benchmark run; the timed loop runs on its main
// thread).
#include <benchmark/benchmark.h>

#include "platform/ee/eekernel.h"
#include "platform/host/Host.h"
#include "platform/machine/Machine.h"
#include "tests/support/KernelPingPong.h"

namespace {

using testsupport::g_ping;
using testsupport::g_pong;
using testsupport::NewThread;

// One iteration: main signals, the partner wakes and signals back, main wakes.
void BM_SemaphoreRoundTrip(benchmark::State& state) {
  host::RunMachine(host::MachineOptions{}, [&state] {
    testsupport::MakePingPong();
    StartThread(NewThread(testsupport::Ponger, 32), nullptr);
    for (auto _ : state) {
      SignalSema(g_ping);
      WaitSema(g_pong);
    }
    state.SetItemsProcessed(state.iterations());
    return 0;
  });
}
BENCHMARK(BM_SemaphoreRoundTrip)->UseRealTime();

// One iteration: one thread switch (main rotates to the partner, which rotates back:
// two switches per pair of iterations counted as two items).
void BM_ThreadSwitch(benchmark::State& state) {
  host::RunMachine(host::MachineOptions{}, [&state] {
    StartThread(NewThread(testsupport::Rotator, 32), nullptr);
    for (auto _ : state) RotateThreadReadyQueue(32);
    state.SetItemsProcessed(state.iterations() * 2);
    return 0;
  });
}
BENCHMARK(BM_ThreadSwitch)->UseRealTime();

// A kernel call that switches nothing, for comparison.
void BM_PollPoint(benchmark::State& state) {
  host::RunMachine(host::MachineOptions{}, [&state] {
    for (auto _ : state) host_PollPoint();
    state.SetItemsProcessed(state.iterations());
    return 0;
  });
}
BENCHMARK(BM_PollPoint);

}  // namespace
