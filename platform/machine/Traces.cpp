// The switch of the program's own traces (platform/machine/Traces.h).
#include "platform/machine/Traces.h"

#include <atomic>

namespace host {

namespace {

// Read by the threads of both processors.
std::atomic<bool> g_tracesOn{false};

}  // namespace

bool TracesOn() { return g_tracesOn.load(std::memory_order_relaxed); }

void SetTraces(bool on) { g_tracesOn.store(on, std::memory_order_relaxed); }

}  // namespace host
