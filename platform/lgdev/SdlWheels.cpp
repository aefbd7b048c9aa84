// The window's wheels: SDL joysticks that are not game controllers (those are pads)
// become type-18 wheels, the first on USB port 2 (wheel 0), the next on port 1. Force
// effects go to the joystick's haptic device where it has one: springs, constant
// forces and vibrations (a sine, or the rumble where the device has no periodic
// effects); dampers as springs.
//
// host: the window's thread owns SDL's event pump, which keeps the joysticks' state
// current; it is read here from the console's threads.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/lgdev/LgDevHost.h"
#include "platform/lgdev/LgDevModel_local.h"
#include "platform/lgdev/lgdev.h"

namespace host::lgdev::detail {

namespace {

// One window wheel: its open joystick, its haptic device (null when it has none) and where each of
// the kit's effects went.
struct Wheel {
  SDL_Joystick* joystick = nullptr;
  SDL_Haptic* haptic = nullptr;
  // Filled only for effects the haptic device accepted as a real effect.
  std::map<int, int> effects;  // kit effect id -> haptic effect id
  // Effects the device could not describe and that run through its rumble instead.
  std::map<int, bool> rumble;  // kit effect id -> played through the rumble
};

std::mutex s_Lock;
bool s_Window = false;
bool s_SdlReady = false;
std::map<int, Wheel> s_Wheels;  // by device number
// Rescans of the joystick list are at least 250 ms apart.
std::chrono::steady_clock::time_point s_NextScan;

// Starts SDL's joystick and haptic parts lazily and only after the window has started SDL's video.
bool EnsureSdl() {
  if (s_SdlReady) return true;
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC) != 0) return false;
  s_SdlReady = true;
  return true;
}

// The i-th 32-bit little-endian word of a kit effect block, read by memcpy because the block's
// alignment is unknown.
s32 Word(const u8* block, int i) {
  u32 v;
  std::memcpy(&v, block + 4 * i, 4);
  return static_cast<s32>(v);
}

// Maps a 0..255 kit level onto SDL's 0..32767, for example 128 gives 4194176 / 255 = 16447.
Sint16 Level(int v) { return static_cast<Sint16>(std::clamp(v, 0, 255) * 32767 / 255); }

// The haptic description of a kit effect block; false when the device cannot play it.
bool Describe(SDL_Haptic* haptic, const u8* block, SDL_HapticEffect* e) {
  std::memset(e, 0, sizeof *e);
  const unsigned supported = SDL_HapticQuery(haptic);
  const int type = block[0];
  const s32 duration = Word(block, 1);
  // A negative duration plays until stopped.
  const Uint32 length = duration < 0 ? SDL_HAPTIC_INFINITY : static_cast<Uint32>(duration);
  const Uint16 delay = static_cast<Uint16>(std::clamp(Word(block, 2), 0, 65535));
  SDL_HapticDirection dir{};
  dir.type = SDL_HAPTIC_POLAR;
  // Normalises degrees into 0..359 and scales them to hundredths, for example -90 gives 270 and
  // then 27000.
  dir.dir[0] = (Word(block, 4) % 360 + 360) % 360 * 100;
  // Type 0 becomes a spring and type 7 a damper; both are condition effects that set all three
  // axes alike.
  if (type == 0 || type == 7) {
    const Uint16 kind = type == 0 ? SDL_HAPTIC_SPRING : SDL_HAPTIC_DAMPER;
    if (!(supported & kind)) return false;
    e->type = kind;
    e->condition.type = kind;
    e->condition.length = length;
    e->condition.delay = delay;
    for (int axis = 0; axis < 3; ++axis) {
      const int coefficient = type == 0 ? Word(block, 8) : Word(block, 5);
      e->condition.right_coeff[axis] = e->condition.left_coeff[axis] = Level(coefficient);
      // Doubling Level's 0..32767 fills most of the Uint16 range, up to 65534.
      e->condition.right_sat[axis] = e->condition.left_sat[axis] = static_cast<Uint16>(Level(type == 0 ? Word(block, 7) : Word(block, 7)) * 2);
      // The signed centre -128..127 is scaled by 256, giving -32768..32512.
      e->condition.center[axis] = static_cast<Sint16>(std::clamp(type == 0 ? Word(block, 5) : 0, -128, 127) * 256);
      // Multiplying by 257 maps 0..255 exactly onto 0..65535.
      e->condition.deadband[axis] = static_cast<Uint16>(std::clamp(type == 0 ? Word(block, 6) : 0, 0, 255) * 257);
    }
    return true;
  }
  if (type == 1) {
    if (!(supported & SDL_HAPTIC_CONSTANT)) return false;
    e->type = SDL_HAPTIC_CONSTANT;
    e->constant.type = SDL_HAPTIC_CONSTANT;
    e->constant.direction = dir;
    e->constant.length = length;
    e->constant.delay = delay;
    e->constant.level = Level(Word(block, 3));
    return true;
  }
  // Every other type becomes a sine.
  if (!(supported & SDL_HAPTIC_SINE)) return false;
  e->type = SDL_HAPTIC_SINE;
  e->periodic.type = SDL_HAPTIC_SINE;
  e->periodic.direction = dir;
  e->periodic.length = length;
  e->periodic.delay = delay;
  // The period is kept at 1 or more.
  e->periodic.period = static_cast<Uint16>(std::clamp(Word(block, 8), 1, 65535));
  // Word 9 gives the magnitude; when it is 0, word 3 is used.
  e->periodic.magnitude = Level(Word(block, 9) ? Word(block, 9) : Word(block, 3));
  e->periodic.attack_length = static_cast<Uint16>(std::clamp(Word(block, 5), 0, 65535));
  e->periodic.fade_length = static_cast<Uint16>(std::clamp(Word(block, 6), 0, 65535));
  return true;
}

void CloseWheel(Wheel& w) {
  if (w.haptic) SDL_HapticClose(w.haptic);
  if (w.joystick) SDL_JoystickClose(w.joystick);
  // Leaves the slot empty, so that a second close does nothing.
  w = Wheel{};
}

}  // namespace

void StartWindowWheels() {
  std::lock_guard<std::mutex> guard(s_Lock);
  s_Window = true;
}

// Closes every wheel and shuts SDL's joystick and haptic parts down; the next refresh after a
// restart reinitialises them.
void StopWindowWheels() {
  std::lock_guard<std::mutex> guard(s_Lock);
  for (auto& [number, w] : s_Wheels) CloseWheel(w);
  s_Wheels.clear();
  if (s_SdlReady) SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC);
  s_SdlReady = false;
  s_Window = false;
}

// Works in two phases. Under the lock it drops joysticks that were unplugged and opens new ones,
// never holding more than two wheels. Then, with the lock released, it tells the kit through
// RemoveDevice and AttachDevice, whose plug watches run without locks held.
void RefreshWindowWheels() {
  std::vector<int> gone;
  std::vector<SDL_Joystick*> found;
  {
    std::lock_guard<std::mutex> guard(s_Lock);
    if (!s_Window || !EnsureSdl()) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < s_NextScan) return;
    s_NextScan = now + std::chrono::milliseconds(250);
    for (auto it = s_Wheels.begin(); it != s_Wheels.end();) {
      if (SDL_JoystickGetAttached(it->second.joystick)) {
        ++it;
        continue;
      }
      gone.push_back(it->first);
      CloseWheel(it->second);
      it = s_Wheels.erase(it);
    }
    for (int i = 0; i < SDL_NumJoysticks() && s_Wheels.size() + found.size() < 2; ++i) {
      // Game controllers are served as pads, so only plain joysticks become wheels.
      if (SDL_IsGameController(i)) continue;
      const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
      bool known = false;
      for (auto& [number, w] : s_Wheels)
        if (SDL_JoystickInstanceID(w.joystick) == id) known = true;
      if (!known)
        if (SDL_Joystick* j = SDL_JoystickOpen(i)) found.push_back(j);
    }
  }
  // The kit's own calls take its lock; none is held here.
  for (int number : gone) RemoveDevice(number);
  for (SDL_Joystick* j : found) {
    std::size_t have;
    {
      std::lock_guard<std::mutex> guard(s_Lock);
      have = s_Wheels.size();
    }
    // The first wheel goes on USB port 2 and a second on port 1; have is read under the lock just
    // before.
    const int number = AttachDevice(kLgDevTypeWheel18, have == 0 ? 2 : 1);
    std::lock_guard<std::mutex> guard(s_Lock);
    // Creates the map entry under the number the kit just assigned.
    Wheel& w = s_Wheels[number];
    w.joystick = j;
    w.haptic = SDL_HapticOpenFromJoystick(j);
  }
}

bool WindowRecord(int device, u8 record[16]) {
  std::lock_guard<std::mutex> guard(s_Lock);
  auto it = s_Wheels.find(device);
  if (it == s_Wheels.end()) return false;
  SDL_Joystick* j = it->second.joystick;
  std::memset(record, 0, 16);
  auto axis = [j](int a) {
    return a < SDL_JoystickNumAxes(j) ? static_cast<int>(SDL_JoystickGetAxis(j, a)) : 0;
  };
  // Steering: -32768 gives 0, 0 gives 128 and 32767 gives 255.
  record[1] = static_cast<u8>((axis(0) + 32768) >> 8);
  // Accelerator (axis 1 pressed towards negative) below 128, brake (axis 2) above.
  const int accel = std::max(0, -axis(1)) >> 8;
  const int brake = std::max(0, -axis(2)) >> 8;
  // Both pedals share byte 2. A fully pressed accelerator (axis 1 at -32768) gives 128 - 128 = 0;
  // a full brake gives 256, clamped to 255.
  record[2] = static_cast<u8>(std::clamp(128 - accel + brake, 0, 255));
  // Axes the joystick does not supply rest at the centre.
  record[3] = record[4] = record[6] = 128;
  // 0xFF means the hat is not pressed; it stays so when there is no hat or it sits in the centre.
  record[9] = 0xFF;
  record[10] = 0xFF;
  if (SDL_JoystickNumHats(j) > 0) {
    // Hat positions numbered clockwise from up (0) to up-left (7).
    static constexpr struct { Uint8 hat; u8 dir; } kHats[] = {
        {SDL_HAT_UP, 0}, {SDL_HAT_RIGHTUP, 1}, {SDL_HAT_RIGHT, 2}, {SDL_HAT_RIGHTDOWN, 3},
        {SDL_HAT_DOWN, 4}, {SDL_HAT_LEFTDOWN, 5}, {SDL_HAT_LEFT, 6}, {SDL_HAT_LEFTUP, 7}};
    const Uint8 hat = SDL_JoystickGetHat(j, 0);
    for (const auto& h : kHats)
      if (hat == h.hat) record[9] = h.dir;
  }
  u32 buttons = 0;
  // The first ten buttons go to bits 16..25 of the button word. Written out low byte first into
  // bytes 12..15, button 0 lands in byte 14.
  for (int b = 0; b < SDL_JoystickNumButtons(j) && b < 10; ++b)
    if (SDL_JoystickGetButton(j, b)) buttons |= 1u << (16 + b);
  for (int i = 0; i < 4; ++i) record[12 + i] = static_cast<u8>(buttons >> (8 * i));
  return true;
}

void WindowEffect(int device, EffectOp op, int id, const u8* block) {
  std::lock_guard<std::mutex> guard(s_Lock);
  auto it = s_Wheels.find(device);
  if (it == s_Wheels.end() || !it->second.haptic) return;
  Wheel& w = it->second;
  SDL_HapticEffect effect;
  switch (op) {
    case EffectOp::Create:
      // When the device cannot describe the block, the effect falls back to the rumble where one
      // exists; otherwise it is not recorded and later ops on its id do nothing.
      if (Describe(w.haptic, block, &effect)) {
        const int h = SDL_HapticNewEffect(w.haptic, &effect);
        if (h >= 0) w.effects[id] = h;
      } else if (SDL_HapticRumbleSupported(w.haptic) && SDL_HapticRumbleInit(w.haptic) == 0) {
        w.rumble[id] = true;
      }
      break;
    case EffectOp::Update:
      if (w.effects.count(id) && Describe(w.haptic, block, &effect))
        SDL_HapticUpdateEffect(w.haptic, w.effects[id], &effect);
      break;
    case EffectOp::Start:
      if (w.effects.count(id)) SDL_HapticRunEffect(w.haptic, w.effects[id], 1);
      else if (w.rumble.count(id)) SDL_HapticRumblePlay(w.haptic, std::clamp(Word(block, 3), 0, 255) / 255.0f, SDL_HAPTIC_INFINITY);
      break;
    case EffectOp::Stop:
      if (w.effects.count(id)) SDL_HapticStopEffect(w.haptic, w.effects[id]);
      else if (w.rumble.count(id)) SDL_HapticRumbleStop(w.haptic);
      break;
    case EffectOp::Destroy:
      if (w.effects.count(id)) SDL_HapticDestroyEffect(w.haptic, w.effects[id]);
      else if (w.rumble.count(id)) SDL_HapticRumbleStop(w.haptic);
      // Both maps are erased, so a reused id starts clean.
      w.effects.erase(id);
      w.rumble.erase(id);
      break;
  }
}

void WindowProperty(int device, int property, int value) {
  std::lock_guard<std::mutex> guard(s_Lock);
  auto it = s_Wheels.find(device);
  if (it == s_Wheels.end() || !it->second.haptic) return;
  SDL_Haptic* h = it->second.haptic;
  // Gain: the kit's 0..255 becomes a percentage, for example 255 gives 100 and 128 gives 50.
  if (property == 3 && (SDL_HapticQuery(h) & SDL_HAPTIC_GAIN)) SDL_HapticSetGain(h, value * 100 / 255);
  // Autocentre takes the value as a percentage, clamped to 0..100.
  if (property == 2 && (SDL_HapticQuery(h) & SDL_HAPTIC_AUTOCENTER)) SDL_HapticSetAutocenter(h, std::clamp(value, 0, 100));
}

}  // namespace host::lgdev::detail
