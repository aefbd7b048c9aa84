// The window's pads: the keyboard and SDL game controllers.
//
// Port 0 always has a pad while the window is up: the keyboard, with the first game
// controller on top of it. A second game controller becomes the pad in port 1. Both are
// analog pads with pressure values (kind 7); buttons without pressure sensing give 0 or
// 255, the triggers their travel. The actuators drive the controller's rumble.
//
// host: the window's thread owns SDL's event pump; the controller and keyboard state it
// keeps current is read here, from the console's threads, through SDL's own locking.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/pad/PadModel_local.h"

namespace host::pad::detail {

namespace {

// Data bits of the buttons (bit n of the 16-bit field).
enum Bit {
  kSelect = 0, kL3 = 1, kR3 = 2, kStart = 3, kUp = 4, kRight = 5, kDown = 6, kLeft = 7,
  kL2 = 8, kR2 = 9, kL1 = 10, kR1 = 11, kTriangle = 12, kCircle = 13, kCross = 14, kSquare = 15,
};
// The pressure byte of each pressure-sensing button, in data order.
constexpr int kPressureBits[12] = {kRight, kLeft, kUp, kDown, kTriangle, kCircle,
                                   kCross, kSquare, kL1, kR1, kL2, kR2};

bool s_Window = false;
bool s_SdlReady = false;
SDL_GameController* s_Controllers[kPorts] = {};
std::chrono::steady_clock::time_point s_NextScan;

struct KeyMap {
  SDL_Scancode key;
  int bit;
};
constexpr KeyMap kKeys[] = {
    {SDL_SCANCODE_UP, kUp},         {SDL_SCANCODE_DOWN, kDown},     {SDL_SCANCODE_LEFT, kLeft},
    {SDL_SCANCODE_RIGHT, kRight},   {SDL_SCANCODE_X, kCross},       {SDL_SCANCODE_C, kCircle},
    {SDL_SCANCODE_Z, kSquare},      {SDL_SCANCODE_S, kTriangle},    {SDL_SCANCODE_Q, kL1},
    {SDL_SCANCODE_E, kR1},          {SDL_SCANCODE_A, kL2},          {SDL_SCANCODE_D, kR2},
    {SDL_SCANCODE_RETURN, kStart},  {SDL_SCANCODE_BACKSPACE, kSelect},
};

struct ButtonMap {
  SDL_GameControllerButton button;
  int bit;
};
constexpr ButtonMap kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, kCross},           {SDL_CONTROLLER_BUTTON_B, kCircle},
    {SDL_CONTROLLER_BUTTON_X, kSquare},          {SDL_CONTROLLER_BUTTON_Y, kTriangle},
    {SDL_CONTROLLER_BUTTON_BACK, kSelect},       {SDL_CONTROLLER_BUTTON_START, kStart},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, kL3},      {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kR3},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kL1},   {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kR1},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, kUp},        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kLeft},    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kRight},
};

u8 AxisByte(Sint16 v) { return static_cast<u8>((static_cast<int>(v) + 32768) >> 8); }

bool EnsureSdl() {
  if (s_SdlReady) return true;
  // The window's thread brings SDL up; the controllers join once it has.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
  s_SdlReady = true;
  return true;
}

void ScanControllers() {
  for (SDL_GameController*& c : s_Controllers) {
    if (c && !SDL_GameControllerGetAttached(c)) {
      SDL_GameControllerClose(c);
      c = nullptr;
    }
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    bool known = false;
    for (SDL_GameController* c : s_Controllers)
      if (c && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) known = true;
    if (known) continue;
    for (SDL_GameController*& c : s_Controllers) {
      if (c) continue;
      c = SDL_GameControllerOpen(i);
      break;
    }
  }
}

void Plug(int port, bool present) {
  Port& p = PortAt(port);
  if (p.hasPad && !p.pad.live) return;  // a scripted pad keeps the port
  if (present && !p.hasPad) {
    p.pad = Pad{};
    p.pad.model = SpecOfKind(7);
    p.pad.live = true;
    p.hasPad = true;
  } else if (!present && p.hasPad) {
    p.hasPad = false;
  }
}

void Fill(Pad& pad, SDL_GameController* c, bool keyboard) {
  u16 held = 0;
  u8 pressure[12] = {};
  u8 sticks[4] = {128, 128, 128, 128};
  if (keyboard) {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    for (const KeyMap& k : kKeys)
      if (keys[k.key]) held = static_cast<u16>(held | (1u << k.bit));
    // The arrows also push the first stick, so steering works from the keyboard.
    if (keys[SDL_SCANCODE_LEFT]) sticks[2] = 0;
    if (keys[SDL_SCANCODE_RIGHT]) sticks[2] = 255;
    if (keys[SDL_SCANCODE_UP]) sticks[3] = 0;
    if (keys[SDL_SCANCODE_DOWN]) sticks[3] = 255;
  }
  if (c) {
    for (const ButtonMap& b : kButtons)
      if (SDL_GameControllerGetButton(c, b.button)) held = static_cast<u16>(held | (1u << b.bit));
    const Sint16 lt = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    const Sint16 rt = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    if (lt > 4000) held = static_cast<u16>(held | (1u << kL2));
    if (rt > 4000) held = static_cast<u16>(held | (1u << kR2));
    pressure[10] = static_cast<u8>(lt > 0 ? lt >> 7 : 0);
    pressure[11] = static_cast<u8>(rt > 0 ? rt >> 7 : 0);
    const u8 lx = AxisByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
    const u8 ly = AxisByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    if (sticks[2] == 128) sticks[2] = lx;
    if (sticks[3] == 128) sticks[3] = ly;
    sticks[0] = AxisByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX));
    sticks[1] = AxisByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
  }
  for (int i = 0; i < 12; ++i) {
    if (pressure[i] == 0 && (held >> kPressureBits[i] & 1)) pressure[i] = 255;
  }
  pad.held = held;
  std::memcpy(pad.sticks, sticks, sizeof sticks);
  std::memcpy(pad.pressure, pressure, sizeof pressure);
}

}  // namespace

void StartWindowPads() { s_Window = true; }

void StopWindowPads() {
  if (s_SdlReady) {
    for (SDL_GameController*& c : s_Controllers) {
      if (c) SDL_GameControllerClose(c);
      c = nullptr;
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  s_SdlReady = false;
  s_Window = false;
}

void RefreshWindowPads() {
  if (!s_Window || !EnsureSdl()) return;
  const auto now = std::chrono::steady_clock::now();
  if (now >= s_NextScan) {
    ScanControllers();
    s_NextScan = now + std::chrono::milliseconds(250);
  }
  Plug(0, true);
  Plug(1, s_Controllers[1] != nullptr);
  for (int port = 0; port < kPorts; ++port) {
    Port& p = PortAt(port);
    if (p.hasPad && p.pad.live) Fill(p.pad, s_Controllers[port], port == 0);
  }
}

void WindowRumble(int port, const u8 values[6], const u8 align[6]) {
  SDL_GameController* c = s_SdlReady ? s_Controllers[port] : nullptr;
  if (!c) return;
  int small = 0, large = 0;
  for (int i = 0; i < 6; ++i) {
    if (align[i] == 0) small = values[i];
    if (align[i] == 1) large = values[i];
  }
  SDL_GameControllerRumble(c, static_cast<Uint16>(large * 257), small ? 0xFFFF : 0, 500);
}

}  // namespace host::pad::detail
