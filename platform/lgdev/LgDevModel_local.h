// Internals shared by the wheel kit's files.
#pragma once

#include "platform/ee/eetypes.h"
#include "platform/input/HostInput.h"

namespace host::lgdev::detail {

// The window's wheels, from the host's input snapshot (platform/input/HostInput.h).
// Attaches and removes them as they come and go in the snapshot. Called without the
// kit's lock held.
void RefreshWindowWheels();
// Forgets every window wheel (the kit's reset).
void ForgetWindowWheels();
// The window wheel's present state; false when device is not a window wheel.
bool WindowRecord(int device, u8 record[16]);
// Force effects and properties of a window wheel go to the window as requests (ignored
// for other devices).
using EffectOp = input::EffectOp;
void WindowEffect(int device, EffectOp op, int id, const u8* block);
void WindowProperty(int device, int property, int value);

}  // namespace host::lgdev::detail
