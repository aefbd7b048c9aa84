// The host's own input devices, handed from the thread that owns them to the console's
// pad and wheel models through one lock.
//
// One host thread owns the devices (the window's thread, which pumps SDL's events): it
// publishes a snapshot of the pads and wheels it drives and takes back the force
// requests (rumble, wheel effects) the models make. The models (platform/pad,
// platform/lgdev) run on the console's threads and see the devices only through the
// snapshot; neither side reaches into the other's state. Headless, nothing publishes,
// so no host device is present.
#pragma once

#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

namespace host::input {

inline constexpr int kPads = 2;
inline constexpr int kWheels = 2;
inline constexpr int kRecordBytes = 16;  // a wheel's state record, as the kit's read delivers it
inline constexpr int kEffectBytes = 60;  // a wheel kit's force-effect block

// A pad the source drives: port 0 is the keyboard with the first game controller on
// top, port 1 the second controller. An analog pad with pressure values (kind 7).
struct PadInput {
  bool present = false;
  std::uint16_t held = 0;                         // held buttons: bit n = data bit n
  std::uint8_t sticks[4] = {128, 128, 128, 128};  // data bytes 4 to 7
  std::uint8_t pressure[12] = {};                 // data bytes 8 to 19
};

// A wheel the source drives (a joystick that is not a game controller).
struct WheelInput {
  int id = 0;  // the source's number for it, not reused while the source runs; 0 = none
  std::uint8_t record[kRecordBytes] = {};
};

struct Snapshot {
  PadInput pads[kPads];
  WheelInput wheels[kWheels];  // present wheels first, in the order they were plugged in
};

// Force requests, from the models to the source.
struct PadRumble {
  int port = 0;
  int small = 0;  // the small motor: 0 off, else on
  int large = 0;  // the large motor's speed, 0 to 255
};
enum class EffectOp { Create, Update, Start, Stop, Destroy };
struct WheelEffect {
  int wheel = 0;  // WheelInput::id
  EffectOp op = EffectOp::Create;
  int effect = 0;  // the kit's effect id
  std::uint8_t block[kEffectBytes] = {};  // the effect as the kit holds it (Create, Update, Start)
};
struct WheelProperty {
  int wheel = 0;
  int property = 0;  // 2 autocentre, 3 strength
  int value = 0;
};
using Force = std::variant<PadRumble, WheelEffect, WheelProperty>;

// The source's side: publishes what its devices show now, and takes the requests made
// since it last took them (oldest first).
void Publish(const Snapshot& snapshot);
std::vector<Force> TakeForces();

// The models' side: the last snapshot published, and a request for the source. While
// no source publishes, requests are dropped.
Snapshot Read();
void Request(const Force& force);

// No source: nothing present, no requests (every boot, and when the source stops).
void Reset();

// Changes of what the pads and wheels show (a key, button, stick or wheel moved, a
// device came or went, the source stopped), counted from 0 as snapshots are published.
std::uint64_t Changes();
// Waits until Changes() is past seen, looking at stop() every few milliseconds: true
// when it changed, false when stop() ended the wait.
bool AwaitChange(std::uint64_t seen, const std::function<bool()>& stop);

}  // namespace host::input
