// The wheel kit over the host's devices.
#include "platform/machine/EeGameCode.h"
#include "platform/lgdev/lgdev.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ee/MakeSema.h"
#include "platform/ee/eekernel.h"
#include "platform/machine/MachineOptions.h"
#include "platform/lgdev/LgDevHost.h"
#include "platform/lgdev/LgDevModel_local.h"
#include "platform/machine/Machine.h"

namespace host::lgdev {

namespace {

// Delay from an asynchronous call's start to its completion event, added to host::Now(); 1,000,000
// at the header's one millisecond of machine time.
constexpr std::uint64_t kAsyncNs = 1'000'000;  // one USB frame
// Handles are indexes into s_Handles, so a handle is 0 to 7; lgDevOpen answers LGDEV_ERR_ARGUMENT
// once all eight are open.
constexpr int kMaxHandles = 8;
// The completion semaphore's maximum count, given to MakeSema as its second argument with an
// initial count of 0.
constexpr int kMaxWaiters = 64;

// One force effect of a device: id comes from s_NextEffect, block is the 60-byte copy last sent,
// and playing is set by an asynchronous start and cleared by either stop.
struct Effect {
  int id = 0;
  u8 block[kLgDevEffectSize] = {};
  bool playing = false;
};

// The kit's side of an attached device. record is what lgDevARead returns when the window has no
// wheel for this device; property2 and strength back properties 2 and 3; opens and closes only
// count calls, for View.
struct Device {
  int type = 0;
  int usbPort = 0;
  u8 record[kLgDevStateSize] = {};
  int property2 = 0;
  int strength = 255;
  int opens = 0;
  int closes = 0;
  std::vector<Effect> effects;
};

// device holds the device number (the key in s_Devices), not the enumeration index, so a handle
// keeps naming its device when earlier devices are removed.
struct Handle {
  bool open = false;
  int device = 0;
};

// The asynchronous call in progress.
struct Async {
  // Set by StartAsync and cleared by the completion event, both under s_Lock; waiters counts
  // lgDevSync calls blocked in LGDEV_SYNC_WAIT.
  bool busy = false;
  int result = LGDEV_OK;  // of the last one that finished
  int waiters = 0;
};

std::mutex s_Lock;
bool s_Init = false;
// -1 until lgDevInit stores the semaphore it made.
int s_DoneSema = -1;
// Device numbers start at 1 and only grow until Reset, so 0 never names a device and NumberAtIndex
// can use it for none.
int s_NextDevice = 1;
// One counter for every device, starting at 1, so no effect id is 0 and ids are not repeated
// across devices.
int s_NextEffect = 1;
std::map<int, Device> s_Devices;  // by number; iteration order is attach order
Handle s_Handles[kMaxHandles];
// Set by AttachDevice and by a RemoveDevice that erased something; read and cleared by both hint
// calls.
bool s_Changed = false;
Async s_Async;
// Call name to remaining injected failures, set by FailCalls and counted down by Injected.
std::map<std::string, int> s_Failures;
std::vector<std::string> s_Log;
// Called without the lock at the start of every Enter.
void (*s_CueHook)() = nullptr;
PlugWatch s_PlugWatch = nullptr;

// Bytes 1, 2, 3, 4 and 6 go to 128, the axis rest value; bytes 9 and 10 to 0xFF (hat: none);
// everything else, the status byte and buttons included, to 0.
void RestRecord(u8* r) {
  std::memset(r, 0, kLgDevStateSize);
  r[1] = r[2] = r[3] = r[4] = r[6] = 128;
  r[9] = r[10] = 0xFF;
}

// Runs under s_Lock from Reset; the cue hook and plug watch are left as they were.
void ResetState() {
  s_Init = false;
  s_DoneSema = -1;
  s_NextDevice = 1;
  s_NextEffect = 1;
  s_Devices.clear();
  for (Handle& h : s_Handles) h = Handle{};
  s_Changed = false;
  s_Async = Async{};
  s_Failures.clear();
  s_Log.clear();
}

// Runs the cue hook and the window's hot-plug check, then takes the lock.
std::unique_lock<std::mutex> Enter() {
  if (s_CueHook) s_CueHook();
  // Must run before the lock is taken: a refresh calls AttachDevice and RemoveDevice, which lock
  // s_Lock themselves, and std::mutex is not recursive.
  detail::RefreshWindowWheels();
  return std::unique_lock<std::mutex>(s_Lock);
}

// Text longer than 96 characters is cut by snprintf; calls that pass no numbers log them as 0, as
// in "lgDevInit 0 0".
void Log(const char* call, int a = 0, int b = 0) {
  char text[96];
  std::snprintf(text, sizeof text, "%s %d %d", call, a, b);
  s_Log.push_back(text);
}

// Each hit consumes one failure: after FailCalls("lgDevOpen", 2) the next two opens fail and the
// third proceeds; a count of 0 or less injects nothing.
bool Injected(const char* call) {
  auto it = s_Failures.find(call);
  if (it == s_Failures.end() || it->second <= 0) return false;
  --it->second;
  return true;
}

// Walks the map in attach order: with devices 1 and 3 left after 2 was removed, index 1 gives
// device 3.
Device* DeviceAtIndex(int index) {
  if (index < 0) return nullptr;
  for (auto& [number, device] : s_Devices) {
    if (index-- == 0) return &device;
  }
  return nullptr;
}

// 0 for an index past the end, and for a negative one, since index-- then never reaches 0.
int NumberAtIndex(int index) {
  for (auto& [number, device] : s_Devices) {
    if (index-- == 0) return number;
  }
  return 0;
}

// Null for an index out of range, a closed handle, or a handle whose device has been removed;
// *number is written only on success.
Device* DeviceOf(int handle, int* number = nullptr) {
  if (handle < 0 || handle >= kMaxHandles || !s_Handles[handle].open) return nullptr;
  auto it = s_Devices.find(s_Handles[handle].device);
  if (it == s_Devices.end()) return nullptr;
  if (number) *number = it->first;
  return &it->second;
}

Effect* EffectOf(Device& device, int id) {
  for (Effect& e : device.effects)
    if (e.id == id) return &e;
  return nullptr;
}

// Starts the asynchronous call: work runs at its completion, under the lock, and gives
// the call's result.
int StartAsync(std::function<int()> work) {
  // A second asynchronous call while one is running is refused here and nothing is scheduled.
  if (s_Async.busy) return LGDEV_ERR_BUSY;
  s_Async.busy = true;
  host::ScheduleEvent(host::Cpu::Ee, host::Now() + kAsyncNs, [work = std::move(work)] {
    int waiters;
    int sema;
    {
      std::lock_guard<std::mutex> guard(s_Lock);
      // work runs with s_Lock held, so it may use DeviceOf and the other helpers but must not take
      // the lock again.
      s_Async.result = work();
      s_Async.busy = false;
      waiters = s_Async.waiters;
      s_Async.waiters = 0;
      sema = s_DoneSema;
    }
    // No lock is held across the kernel call.
    for (int i = 0; i < waiters; ++i) iSignalSema(sema);
  });
  // LGDEV_OK means only that the call started; its own result is read through lgDevSync.
  return LGDEV_OK;
}

}  // namespace

// options and error go unused; the reset cannot fail.
bool ResetAtBoot(const MachineOptions& options, std::string* error) {
  host::HostCodeScope scope;
  Reset();
  return true;
}

void Reset() {
  host::HostCodeScope scope;
  // Called before s_Lock is taken because it locks its own map; forgetting the window's wheels
  // makes the next refresh attach them again as new device numbers.
  detail::ForgetWindowWheels();
  std::lock_guard<std::mutex> guard(s_Lock);
  ResetState();
}

int AttachDevice(int type, int usbPort) {
  host::HostCodeScope scope;
  int number;
  {
    std::lock_guard<std::mutex> guard(s_Lock);
    number = s_NextDevice++;
    Device& d = s_Devices[number];
    d.type = type;
    d.usbPort = usbPort;
    RestRecord(d.record);
    s_Changed = true;
  }
  // Called after the lock is released so the watcher may call back into the kit.
  if (s_PlugWatch) s_PlugWatch(number, true, type, usbPort);
  return number;
}

void RemoveDevice(int device) {
  host::HostCodeScope scope;
  bool removed;
  {
    std::lock_guard<std::mutex> guard(s_Lock);
    // Removing an unknown number changes nothing and does not raise the hint; handles open on a
    // removed device stay open but DeviceOf no longer finds it.
    removed = s_Devices.erase(device) != 0;
    if (removed) s_Changed = true;
  }
  if (removed && s_PlugWatch) s_PlugWatch(device, false, 0, 0);
}

void SetRecord(int device, const u8 record[16]) {
  host::HostCodeScope scope;
  std::lock_guard<std::mutex> guard(s_Lock);
  auto it = s_Devices.find(device);
  // Ignored for an unknown device.
  if (it != s_Devices.end()) std::memcpy(it->second.record, record, kLgDevStateSize);
}

void SetRecordByte(int device, int offset, u8 value) {
  host::HostCodeScope scope;
  std::lock_guard<std::mutex> guard(s_Lock);
  auto it = s_Devices.find(device);
  // An offset outside 0 to 15 is ignored.
  if (it != s_Devices.end() && offset >= 0 && offset < kLgDevStateSize) it->second.record[offset] = value;
}

void SetButtons(int device, u32 buttons) {
  host::HostCodeScope scope;
  std::lock_guard<std::mutex> guard(s_Lock);
  auto it = s_Devices.find(device);
  if (it == s_Devices.end()) return;
  // Little-endian into bytes 12 to 15: buttons 0x01020304 gives 04 03 02 01.
  for (int i = 0; i < 4; ++i) it->second.record[12 + i] = static_cast<u8>(buttons >> (8 * i));
}

void FailCalls(const std::string& call, int count) {
  host::HostCodeScope scope;
  std::lock_guard<std::mutex> guard(s_Lock);
  // Replaces any earlier count; call must match the exact name the entry point passes to Injected,
  // as "lgDevOpen".
  s_Failures[call] = count;
}

DeviceView View(int device) {
  host::HostCodeScope scope;
  std::lock_guard<std::mutex> guard(s_Lock);
  DeviceView view;
  auto it = s_Devices.find(device);
  // An unknown device gives the default view, with present left false.
  if (it == s_Devices.end()) return view;
  const Device& d = it->second;
  view.present = true;
  for (const Handle& h : s_Handles)
    if (h.open && h.device == device) view.open = true;
  view.opens = d.opens;
  view.closes = d.closes;
  view.property2 = d.property2;
  view.strength = d.strength;
  for (const Effect& e : d.effects) {
    EffectView ev;
    ev.id = e.id;
    std::memcpy(ev.words, e.block, sizeof ev.words);
    ev.playing = e.playing;
    view.effects.push_back(ev);
  }
  return view;
}

const std::vector<std::string>& CallLog() { return s_Log; }

void ClearCallLog() {
  host::HostCodeScope scope;
  std::lock_guard<std::mutex> guard(s_Lock);
  s_Log.clear();
}

void SetCueHook(void (*hook)()) { s_CueHook = hook; }

void SetPlugWatch(PlugWatch watch) { s_PlugWatch = watch; }

}  // namespace host::lgdev

using namespace host::lgdev;

// Unlike most entry points it does not go through Enter, so it runs no cue hook and no wheel
// refresh.
int lgDevInit() {
  host::HostCodeScope scope;
  // The semaphore is made outside the lock: a kernel call may deliver an interrupt.
  const int sema = MakeSema(0, kMaxWaiters);
  std::lock_guard<std::mutex> guard(s_Lock);
  Log("lgDevInit");
  // A repeated init deletes the semaphore just made and keeps the first, which waiters in
  // lgDevSync may be blocked on.
  if (s_Init) {
    // Already initialised on this machine: keep the first semaphore.
    if (sema >= 0) DeleteSema(sema);
    return LGDEV_OK;
  }
  s_Init = true;
  s_DoneSema = sema;
  return LGDEV_OK;
}

int lgDevEnumerate(int index, lgDevDeviceDesc* desc) {
  host::HostCodeScope scope;
  // Enter's refresh runs first, so a wheel plugged into the window since the last call can show up
  // at the next index.
  auto guard = Enter();
  Log("lgDevEnumerate", index);
  if (!s_Init) return LGDEV_ERR_INIT;
  Device* d = DeviceAtIndex(index);
  if (!d) return LGDEV_ERR_INDEX;
  // Zeroes version and reserved, which are not filled in.
  std::memset(desc, 0, sizeof *desc);
  desc->type = static_cast<u32>(d->type);
  // The model's devices are its own, so they carry no maker's codes: vendor 0, which
  // the USB numbering gives to no maker, and their type as the product number.
  desc->vendor = kModelVendor;
  // A type 18 window wheel thus enumerates as product 18.
  desc->product = static_cast<u16>(d->type);
  desc->port = static_cast<u8>(d->usbPort);
  return LGDEV_OK;
}

int lgDevOpen(int index, int* handle) {
  host::HostCodeScope scope;
  auto guard = Enter();
  Log("lgDevOpen", index);
  if (!s_Init) return LGDEV_ERR_INIT;
  // The injected failure is checked before the index, so it is consumed even for an index with no
  // device.
  if (Injected("lgDevOpen")) return LGDEV_ERR_ARGUMENT;
  const int number = NumberAtIndex(index);
  if (number == 0) return LGDEV_ERR_INDEX;
  for (int h = 0; h < kMaxHandles; ++h) {
    if (s_Handles[h].open) continue;
    s_Handles[h] = Handle{true, number};
    // number came from NumberAtIndex, so operator[] finds an existing device here and adds none.
    ++s_Devices[number].opens;
    *handle = h;
    return LGDEV_OK;
  }
  return LGDEV_ERR_ARGUMENT;
}

int lgDevClose(int handle) {
  host::HostCodeScope scope;
  auto guard = Enter();
  Log("lgDevClose", handle);
  // Checked apart from DeviceOf so that a handle whose device was removed can still be closed and
  // its slot freed.
  if (handle < 0 || handle >= kMaxHandles || !s_Handles[handle].open) return LGDEV_ERR_HANDLE;
  int number = 0;
  if (Device* d = DeviceOf(handle, &number)) {
    // Effects belong to the device, not the handle: closing any handle destroys every effect of
    // the device, including those made through another handle on it.
    for (const Effect& e : d->effects) detail::WindowEffect(number, detail::EffectOp::Destroy, e.id, nullptr);
    d->effects.clear();
    ++d->closes;
  }
  s_Handles[handle] = Handle{};
  return LGDEV_OK;
}

int lgDevEnumHint(int* hint) {
  host::HostCodeScope scope;
  auto guard = Enter();
  Log("lgDevEnumHint");
  if (!s_Init) return LGDEV_ERR_INIT;
  *hint = s_Changed ? 1 : 0;
  s_Changed = false;
  return LGDEV_OK;
}

int lgDevAEnumHint(int* hint, int wheel) {
  host::HostCodeScope scope;
  auto guard = Enter();
  Log("lgDevAEnumHint", wheel);
  if (!s_Init) return LGDEV_ERR_INIT;
  // hint is written only at completion, so the pointer must stay valid until then; wheel is only
  // logged.
  return StartAsync([hint] {
    *hint = s_Changed ? 1 : 0;
    s_Changed = false;
    return LGDEV_OK;
  });
}

int lgDevGetDeviceProperty(int handle, int property, int* value) {
  host::HostCodeScope scope;
  auto guard = Enter();
  Log("lgDevGetDeviceProperty", handle, property);
  Device* d = DeviceOf(handle);
  if (!d) return LGDEV_ERR_HANDLE;
  // Injected after the handle check, so a bad handle does not consume a failure.
  if (Injected("lgDevGetDeviceProperty")) return LGDEV_ERR_ARGUMENT;
  if (property == 2) *value = d->property2;
  else if (property == 3) *value = d->strength;
  else return LGDEV_ERR_ARGUMENT;
  return LGDEV_OK;
}

int lgDevSetDeviceProperty(int handle, int property, int value) {
  host::HostCodeScope scope;
  auto guard = Enter();
  Log("lgDevSetDeviceProperty", handle, property);
  int number = 0;
  Device* d = DeviceOf(handle, &number);
  if (!d) return LGDEV_ERR_HANDLE;
  if (Injected("lgDevSetDeviceProperty")) return LGDEV_ERR_ARGUMENT;
  // Property 2 takes any value; property 3 only 0 to 255, so 256 is refused with nothing stored or
  // sent to the window.
  if (property == 2) d->property2 = value;
  else if (property == 3 && value >= 0 && value <= 255) d->strength = value;
  else return LGDEV_ERR_ARGUMENT;
  detail::WindowProperty(number, property, value);
  return LGDEV_OK;
}

int lgDevSetForceEffect(int handle, int* id, const void* block) {
  host::HostCodeScope scope;
  auto guard = Enter();
  Log("lgDevSetForceEffect", handle);
  int number = 0;
  Device* d = DeviceOf(handle, &number);
  if (!d) return LGDEV_ERR_HANDLE;
  // The limit is per device: with 16 effects already created the 17th fails with LGDEV_ERR_EFFECT.
  if (Injected("lgDevSetForceEffect") || d->effects.size() >= kLgDevMaxEffects) return LGDEV_ERR_EFFECT;
  Effect e;
  e.id = s_NextEffect++;
  std::memcpy(e.block, block, kLgDevEffectSize);
  d->effects.push_back(e);
  // Stored for every device; WindowEffect sends it on only when the device is one of the window's
  // wheels.
  detail::WindowEffect(number, detail::EffectOp::Create, e.id, e.block);
  *id = e.id;
  return LGDEV_OK;
}

int lgDevStopForceEffect(int handle, int id) {
  host::HostCodeScope scope;
  auto guard = Enter();
  Log("lgDevStopForceEffect", handle, id);
  int number = 0;
  Device* d = DeviceOf(handle, &number);
  if (!d) return LGDEV_ERR_HANDLE;
  Effect* e = EffectOf(*d, id);
  if (!e) return LGDEV_ERR_EFFECT;
  e->playing = false;
  // The synchronous stop: the effect is marked stopped at once, unlike lgDevAStopForceEffect.
  detail::WindowEffect(number, detail::EffectOp::Stop, id, nullptr);
  return LGDEV_OK;
}

int lgDevDestroyForceEffect(int handle, int id) {
  host::HostCodeScope scope;
  auto guard = Enter();
  Log("lgDevDestroyForceEffect", handle, id);
  int number = 0;
  Device* d = DeviceOf(handle, &number);
  if (!d) return LGDEV_ERR_HANDLE;
  for (auto it = d->effects.begin(); it != d->effects.end(); ++it) {
    if (it->id != id) continue;
    // Returns right after the erase, so the invalidated iterator is not used again.
    d->effects.erase(it);
    detail::WindowEffect(number, detail::EffectOp::Destroy, id, nullptr);
    return LGDEV_OK;
  }
  return LGDEV_ERR_EFFECT;
}

int lgDevARead(int handle, int count, void* buffer) {
  host::HostCodeScope scope;
  auto guard = Enter();
  Log("lgDevARead", handle, count);
  // A count below 1 is reported with the bad-handle code.
  if (!DeviceOf(handle) || count < 1) return LGDEV_ERR_HANDLE;
  if (Injected("lgDevARead")) return LGDEV_ERR_ARGUMENT;
  // buffer must hold count times 16 bytes and stay valid until completion; the handle is checked
  // again then, since it may have been closed meanwhile.
  return StartAsync([handle, count, buffer] {
    int number = 0;
    Device* d = DeviceOf(handle, &number);
    if (!d) return LGDEV_ERR_HANDLE;
    u8 record[kLgDevStateSize];
    // A window wheel's snapshot record wins; otherwise the record set through SetRecord and
    // friends; every one of the count slots gets the same record.
    if (!detail::WindowRecord(number, record)) std::memcpy(record, d->record, sizeof record);
    for (int i = 0; i < count; ++i) std::memcpy(static_cast<u8*>(buffer) + i * kLgDevStateSize, record, sizeof record);
    return LGDEV_OK;
  });
}

namespace {

// Runs under the lock taken by the caller's Enter. Handle and effect are checked now and again at
// completion, since the effect may be destroyed in between.
int StartEffectCall(const char* call, int handle, int id, const void* block, detail::EffectOp op) {
  Device* d = DeviceOf(handle);
  if (!d) return LGDEV_ERR_HANDLE;
  if (!EffectOf(*d, id)) return LGDEV_ERR_EFFECT;
  if (Injected(call)) return LGDEV_ERR_ARGUMENT;
  u8 copy[kLgDevEffectSize] = {};
  // The block is copied now so the caller's buffer need not outlive the call; without one the copy
  // stays zero and only Update uses it.
  if (block) std::memcpy(copy, block, sizeof copy);
  return StartAsync([handle, id, op, copy] {
    int number = 0;
    Device* dev = DeviceOf(handle, &number);
    if (!dev) return LGDEV_ERR_HANDLE;
    Effect* e = EffectOf(*dev, id);
    if (!e) return LGDEV_ERR_EFFECT;
    if (op == detail::EffectOp::Update) std::memcpy(e->block, copy, sizeof copy);
    if (op == detail::EffectOp::Start) e->playing = true;
    if (op == detail::EffectOp::Stop) e->playing = false;
    // Start and Stop also send the stored block, not the zeroed copy.
    detail::WindowEffect(number, op, id, e->block);
    return LGDEV_OK;
  });
}

}  // namespace

int lgDevASetForceEffect(int handle, int id, const void* block) {
  host::HostCodeScope scope;
  auto guard = Enter();
  Log("lgDevASetForceEffect", handle, id);
  // The stored block is replaced only at completion, not when this call returns.
  return StartEffectCall("lgDevASetForceEffect", handle, id, block, detail::EffectOp::Update);
}

int lgDevAStartForceEffect(int handle, int id) {
  host::HostCodeScope scope;
  auto guard = Enter();
  Log("lgDevAStartForceEffect", handle, id);
  // View reports the effect as playing only after the completion event has run.
  return StartEffectCall("lgDevAStartForceEffect", handle, id, nullptr, detail::EffectOp::Start);
}

int lgDevAStopForceEffect(int handle, int id) {
  host::HostCodeScope scope;
  auto guard = Enter();
  Log("lgDevAStopForceEffect", handle, id);
  return StartEffectCall("lgDevAStopForceEffect", handle, id, nullptr, detail::EffectOp::Stop);
}

// Goes straight to the lock without Enter. With nothing in progress it returns the last finished
// result, LGDEV_OK after a reset; LGDEV_SYNC_BUSY is 1, which no result can equal since results
// are 0 or negative.
int lgDevSync(int mode) {
  host::HostCodeScope scope;
  int sema;
  {
    std::lock_guard<std::mutex> guard(s_Lock);
    if (!s_Async.busy) return s_Async.result;
    if (mode == LGDEV_SYNC_POLL) return LGDEV_SYNC_BUSY;
    // Counted under the lock so the completion, which reads and clears waiters under the same
    // lock, signals once for this caller.
    ++s_Async.waiters;
    sema = s_DoneSema;
  }
  // The completion signals once for every waiter counted; a signal that comes before
  // the wait is kept by the semaphore.
  WaitSema(sema);
  std::lock_guard<std::mutex> guard(s_Lock);
  return s_Async.result;
}
