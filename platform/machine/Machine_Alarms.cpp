// Alarms of the main processor: handlers called after a number of lines (horizontal
// blanks), at interrupt time.
#include "platform/machine/MachineState.h"

#include <algorithm>

namespace host::core {

int SetAlarm(std::uint32_t lines, std::function<void(int, std::uint16_t)> fn) {
  Lock lk;
  if (!EnterIntrCall(lk)) return kErrContext;
  if (static_cast<int>(g.alarms.size()) >= kMaxAlarms) return kErrFull;
  int id = 1;
  while (g.alarms.count(id)) ++id;
  // host: an alarm of 0 ticks fires at the next line, like one of 1.
  const u64 at = (NowLocked() / kLineNs + std::max<std::uint32_t>(lines, 1)) * kLineNs;
  g.alarms[id] = AddTimed(Cpu::Ee, at, false, [id, fn] {
    {
      Lock inner(g_mu);
      g.alarms.erase(id);
    }
    fn(id, static_cast<std::uint16_t>(T3Count()));
  });
  return id;
}

int ReleaseAlarm(int id) {
  Lock lk;
  if (!EnterIntrCall(lk)) return kErrContext;
  auto it = g.alarms.find(id);
  if (it == g.alarms.end()) return kErrId;
  CancelTimed(it->second);
  g.alarms.erase(it);
  return kOk;
}

}  // namespace host::core
