// The devices behind the wheel kit: what tests and the input script
// (platform/inputscript) use to plug wheels in, move them and see what the kit did with
// them. The window's wheels come from the host's input snapshot
// (platform/input/HostInput.h).
#pragma once

#include <string>
#include <vector>

#include "platform/ee/eetypes.h"

namespace host {
struct MachineOptions;
}

namespace host::lgdev {

// Boot: no devices, no handles, nothing in progress.
bool ResetAtBoot(const MachineOptions& options, std::string* error);
// No devices, and the window's wheels forgotten (tests).
void Reset();

// What the model's devices describe themselves as: no maker's vendor code (0 is given
// to none), and the device type as the product number, so a type is 16 bits.
inline constexpr u16 kModelVendor = 0;
inline constexpr int kMaxDeviceType = 0xFFFF;
inline constexpr int kMaxUsbPort = 255;

// Plugs a device of that type (0 to kMaxDeviceType) in on a USB port (0 to kMaxUsbPort,
// the description's port byte): its number (>= 1), which stays its name until it is
// removed. Sets the change hint.
int AttachDevice(int type, int usbPort);
// Unplugs it: its handles stop working. Sets the change hint.
void RemoveDevice(int device);

// Who is told of each device plugged in or pulled out, as it happens, with no lock of
// the kit held (the input journal's recording writes them down): the device's number,
// whether it was plugged in, and then its type and USB port. Null: nobody.
using PlugWatch = void (*)(int device, bool attached, int type, int usbPort);
void SetPlugWatch(PlugWatch watch);

// The device's state as the next read delivers it (byte 0 status, 1 steering, 2 pedals,
// 9 hat, 12..15 buttons; see lgdev.h). A new device is at rest: status 0, axes 128,
// hat 0xFF, no buttons.
void SetRecord(int device, const u8 record[16]);
void SetRecordByte(int device, int offset, u8 value);
void SetButtons(int device, u32 buttons);

// Faults: the next count calls of the kit with that name ("lgDevOpen",
// "lgDevSetDeviceProperty", "lgDevARead", ...) fail with LGDEV_ERR_ARGUMENT.
void FailCalls(const std::string& call, int count);

struct EffectView {
  int id = 0;
  u32 words[15] = {};
  bool playing = false;
};
struct DeviceView {
  bool present = false;
  bool open = false;     // an open handle refers to it
  int opens = 0;         // lgDevOpen calls that succeeded
  int closes = 0;        // lgDevClose calls that succeeded
  int property2 = 0;
  int strength = 255;    // property 3
  std::vector<EffectView> effects;
};
DeviceView View(int device);

// Every kit call, in order, as "name handle id" (the arguments that matter), for tests.
const std::vector<std::string>& CallLog();
void ClearCallLog();

// Called before each kit call with no lock held (the input script's cues).
void SetCueHook(void (*hook)());

}  // namespace host::lgdev
