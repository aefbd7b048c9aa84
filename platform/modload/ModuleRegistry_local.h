// The module loader's state. Private to platform/modload.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/modload/ModuleRegistry.h"

namespace host::modload::detail {

struct State {
  bool rebooting = false;
  std::uint64_t generation = 0;  // raised by every reboot
  int nextModuleId = 1;
  bool refusalNoted = false;  // a refused reboot has been reported on this machine
};

extern std::mutex g_mutex;
extern State g_state;
using Guard = std::lock_guard<std::mutex>;

// The entry registered for a module file name (upper case), or null.
IopModuleEntry FindEntry(const std::string& upperName);

}  // namespace host::modload::detail
