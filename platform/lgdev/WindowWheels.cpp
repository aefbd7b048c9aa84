// The window's wheels: joysticks that are not game controllers (those are pads), as the
// window's thread publishes them in the host's input snapshot. Each becomes a type-18
// wheel, the first on USB port 2 (wheel 0), the next on port 1. Their force effects and
// properties go back to the window as requests.
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/lgdev/LgDevHost.h"
#include "platform/lgdev/LgDevModel_local.h"
#include "platform/lgdev/lgdev.h"

namespace host::lgdev::detail {

static_assert(kLgDevEffectSize == input::kEffectBytes && kLgDevStateSize == input::kRecordBytes);

namespace {

std::mutex s_Lock;
std::map<int, int> s_Wheels;  // device number -> the snapshot's wheel id

// The snapshot's wheel of a device; false when it is not a window wheel (or has gone).
bool Find(int device, input::WheelInput* wheel) {
  int id;
  {
    std::lock_guard<std::mutex> guard(s_Lock);
    auto it = s_Wheels.find(device);
    if (it == s_Wheels.end()) return false;
    id = it->second;
  }
  const input::Snapshot now = input::Read();
  for (const input::WheelInput& w : now.wheels) {
    if (w.id != id) continue;
    *wheel = w;
    return true;
  }
  return false;
}

int WheelId(int device) {
  std::lock_guard<std::mutex> guard(s_Lock);
  auto it = s_Wheels.find(device);
  return it == s_Wheels.end() ? 0 : it->second;
}

}  // namespace

void RefreshWindowWheels() {
  const input::Snapshot now = input::Read();
  auto present = [&now](int id) {
    for (const input::WheelInput& w : now.wheels)
      if (w.id == id) return true;
    return false;
  };
  std::vector<int> gone;
  std::vector<int> found;
  {
    std::lock_guard<std::mutex> guard(s_Lock);
    for (auto it = s_Wheels.begin(); it != s_Wheels.end();) {
      if (present(it->second)) {
        ++it;
        continue;
      }
      gone.push_back(it->first);
      it = s_Wheels.erase(it);
    }
    for (const input::WheelInput& w : now.wheels) {
      if (w.id == 0) continue;
      bool known = false;
      for (const auto& [device, id] : s_Wheels) known = known || id == w.id;
      if (!known) found.push_back(w.id);
    }
  }
  // The kit's own calls take its lock; none is held here.
  for (int device : gone) RemoveDevice(device);
  for (int id : found) {
    std::size_t have;
    {
      std::lock_guard<std::mutex> guard(s_Lock);
      have = s_Wheels.size();
    }
    const int device = AttachDevice(kLgDevTypeWheel18, have == 0 ? 2 : 1);
    std::lock_guard<std::mutex> guard(s_Lock);
    s_Wheels[device] = id;
  }
}

void ForgetWindowWheels() {
  std::lock_guard<std::mutex> guard(s_Lock);
  s_Wheels.clear();
}

bool WindowRecord(int device, u8 record[16]) {
  input::WheelInput wheel;
  if (!Find(device, &wheel)) return false;
  std::memcpy(record, wheel.record, sizeof wheel.record);
  return true;
}

void WindowEffect(int device, EffectOp op, int id, const u8* block) {
  input::WheelEffect effect;
  effect.wheel = WheelId(device);
  if (effect.wheel == 0) return;
  effect.op = op;
  effect.effect = id;
  if (block) std::memcpy(effect.block, block, sizeof effect.block);
  input::Request(effect);
}

void WindowProperty(int device, int property, int value) {
  input::WheelProperty request;
  request.wheel = WheelId(device);
  if (request.wheel == 0) return;
  request.property = property;
  request.value = value;
  input::Request(request);
}

}  // namespace host::lgdev::detail
