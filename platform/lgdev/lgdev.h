// The USB wheel kit lgDev: up to several USB devices found by index, opened into
// handles, read and given force effects. Calls marked asynchronous start the work and
// return; only one asynchronous call may be in progress, and lgDevSync waits for it.
//
// Results: 0 (LGDEV_OK) or a negative error. Device types 17 and 18 are steering
// wheels; 33 and 34 are other devices of the kit's maker. A description's port byte
// (offset 12) is the USB port the device hangs on.
//
// Wheel state (lgDevARead, 16 bytes): byte 0 status (0xFF: no valid data), byte 1
// steering, byte 2 both pedals on one axis (accelerator below 128, brake above),
// bytes 3, 4 and 6 further axes, byte 9 the hat (0 up, then clockwise to 7; 0xFF
// none), bytes 12 to 15 the buttons (little-endian; type 17 uses bits 0 to 5, type 18
// bits 16 to 25). Axes are 0 to 255 with 128 at rest.
//
// Force effect (60 bytes, fifteen little-endian 32-bit words): byte 0 of word 0 the
// type; word 1 the duration in milliseconds (-1: until stopped); word 2 the start
// delay in milliseconds; word 3 the level (0 to 255); word 4 the direction in degrees
// (90: towards the right). By type:
//   0 spring: word 5 the centre (-128 to 127), word 6 the dead band, word 7 the
//     saturation, word 8 the coefficient (0 to 255);
//   1 constant force: word 5 a second direction word, kept;
//   2, 3, 4 vibration (sine, square, triangle): words 5 and 6 attack and fade times,
//     word 7 the offset, word 8 the period in milliseconds, word 9 the magnitude,
//     word 10 the phase, word 11 the envelope level;
//   7 damper: words 5 and 6 the coefficients, words 7 and 8 the saturations.
// Device properties: 2 the autocentre strength (0 off), 3 the force strength (0 to 255).
//
// host: the devices are the host's (platform/lgdev/LgDevHost.h): scripted wheels, or
// SDL joysticks with force feedback in a window. An asynchronous call completes one
// millisecond of machine time after it starts.
#pragma once

#include "platform/ee/eetypes.h"

inline constexpr int LGDEV_OK = 0;
inline constexpr int LGDEV_ERR_INDEX = -1;     // no device at that index
inline constexpr int LGDEV_ERR_HANDLE = -2;    // not an open handle (or its device is gone)
inline constexpr int LGDEV_ERR_BUSY = -3;      // an asynchronous call is in progress
inline constexpr int LGDEV_ERR_EFFECT = -4;    // no such effect, or the device has no room
inline constexpr int LGDEV_ERR_ARGUMENT = -5;  // a bad argument
inline constexpr int LGDEV_ERR_INIT = -6;      // lgDevInit has not been called

inline constexpr int kLgDevTypeWheel17 = 17;
inline constexpr int kLgDevTypeWheel18 = 18;
inline constexpr int kLgDevEffectSize = 60;
inline constexpr int kLgDevStateSize = 16;
inline constexpr int kLgDevMaxEffects = 16;  // per open device

struct lgDevDeviceDesc {
  u32 type;
  u16 vendor;
  u16 product;
  u32 version;
  u8 port;
  u8 reserved[3];
};
static_assert(sizeof(lgDevDeviceDesc) == 16, "a device description is 16 bytes");

int lgDevInit();
// Describes device index (0, 1, ...); LGDEV_ERR_INDEX after the last.
int lgDevEnumerate(int index, lgDevDeviceDesc* desc);
int lgDevOpen(int index, int* handle);
int lgDevClose(int handle);
// *hint becomes non-zero when devices were attached or removed since the last hint.
int lgDevEnumHint(int* hint);
int lgDevAEnumHint(int* hint, int wheel);  // asynchronous
int lgDevGetDeviceProperty(int handle, int property, int* value);
int lgDevSetDeviceProperty(int handle, int property, int value);
// Creates an effect from the 60-byte block; its id (never 0) goes to *id.
int lgDevSetForceEffect(int handle, int* id, const void* block);
int lgDevStopForceEffect(int handle, int id);
int lgDevDestroyForceEffect(int handle, int id);
// Asynchronous: reads count 16-byte states into buffer; sends a new block to an
// effect; starts or stops an effect.
int lgDevARead(int handle, int count, void* buffer);
int lgDevASetForceEffect(int handle, int id, const void* block);
int lgDevAStartForceEffect(int handle, int id);
int lgDevAStopForceEffect(int handle, int id);
// The asynchronous call in progress. mode LGDEV_SYNC_WAIT blocks the calling thread
// until it has finished and returns its result; LGDEV_SYNC_POLL returns
// LGDEV_SYNC_BUSY while it runs, else the result of the last one that finished.
inline constexpr int LGDEV_SYNC_WAIT = 0;
inline constexpr int LGDEV_SYNC_POLL = 1;
inline constexpr int LGDEV_SYNC_BUSY = 1;
int lgDevSync(int mode);
