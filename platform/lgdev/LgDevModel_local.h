// Internals shared by the wheel kit's files.
#pragma once

#include <mutex>

#include "platform/ee/eetypes.h"

namespace host::lgdev::detail {

// The window's devices (SDL joysticks with force feedback).
void StartWindowWheels();
void StopWindowWheels();
// Attaches and removes window wheels as the host's joysticks come and go. Called
// without the kit's lock held.
void RefreshWindowWheels();
// The window wheel's present state; false when device is not a window wheel.
bool WindowRecord(int device, u8 record[16]);
// Force effects and properties of a window wheel (ignored for other devices).
enum class EffectOp { Create, Update, Start, Stop, Destroy };
void WindowEffect(int device, EffectOp op, int id, const u8* block);
void WindowProperty(int device, int property, int value);

}  // namespace host::lgdev::detail
