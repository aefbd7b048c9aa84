#include "platform/machine/EeGameCode.h"

#include <pthread.h>
#include <unistd.h>

#include "platform/machine/MachineState.h"

namespace host {

namespace {

// The kernel's code runs with the machine's lock taken, so a console thread that holds
// it is in host code. glibc records the owning thread of a locked mutex.
bool HoldsMachineLock() {
#if defined(__GLIBC__)
  return core::g_mu.native_handle()->__data.__owner == static_cast<int>(gettid());
#else
  return false;
#endif
}

}  // namespace

bool InEeGameCode() {
  const core::Thread* t = core::t_thread;
  return t && t->cpu == Cpu::Ee && !HoldsMachineLock();
}

}  // namespace host
