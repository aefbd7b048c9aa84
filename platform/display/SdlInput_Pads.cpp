// The window's pads: the keyboard and SDL game controllers.
#include <cstring>

#include "platform/display/SdlInput.h"

namespace host::display {

namespace {

// Data bits of the buttons (bit n of the 16-bit field).
enum Bit {
  kSelect = 0, kL3 = 1, kR3 = 2, kStart = 3, kUp = 4, kRight = 5, kDown = 6, kLeft = 7,
  kL2 = 8, kR2 = 9, kL1 = 10, kR1 = 11, kTriangle = 12, kCircle = 13, kCross = 14, kSquare = 15,
};
// The pressure byte of each pressure-sensing button, in data order.
constexpr int kPressureBits[12] = {kRight, kLeft, kUp, kDown, kTriangle, kCircle,
                                   kCross, kSquare, kL1, kR1, kL2, kR2};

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
    // Escape is Start and Triangle together: Start opens and closes the pause menu in a
    // race, Triangle is back on every page of the front end (Start acts there only on
    // the title page and in movies, which it skips).
    {SDL_SCANCODE_ESCAPE, kStart},  {SDL_SCANCODE_ESCAPE, kTriangle},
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

std::uint8_t AxisByte(Sint16 v) { return static_cast<std::uint8_t>((static_cast<int>(v) + 32768) >> 8); }

// A pad's input from the keyboard (port 0) and a game controller (either may be absent).
void Fill(input::PadInput* pad, SDL_GameController* c, bool keyboard) {
  std::uint16_t held = 0;
  std::uint8_t pressure[12] = {};
  std::uint8_t sticks[4] = {128, 128, 128, 128};
  if (keyboard) {
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    for (const KeyMap& k : kKeys)
      if (keys[k.key]) held = static_cast<std::uint16_t>(held | (1u << k.bit));
    // The arrows also push the first stick, so steering works from the keyboard.
    if (keys[SDL_SCANCODE_LEFT]) sticks[2] = 0;
    if (keys[SDL_SCANCODE_RIGHT]) sticks[2] = 255;
    if (keys[SDL_SCANCODE_UP]) sticks[3] = 0;
    if (keys[SDL_SCANCODE_DOWN]) sticks[3] = 255;
  }
  if (c) {
    for (const ButtonMap& b : kButtons)
      if (SDL_GameControllerGetButton(c, b.button)) held = static_cast<std::uint16_t>(held | (1u << b.bit));
    const Sint16 lt = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    const Sint16 rt = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    if (lt > 4000) held = static_cast<std::uint16_t>(held | (1u << kL2));
    if (rt > 4000) held = static_cast<std::uint16_t>(held | (1u << kR2));
    pressure[10] = static_cast<std::uint8_t>(lt > 0 ? lt >> 7 : 0);
    pressure[11] = static_cast<std::uint8_t>(rt > 0 ? rt >> 7 : 0);
    const std::uint8_t lx = AxisByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
    const std::uint8_t ly = AxisByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
    if (sticks[2] == 128) sticks[2] = lx;
    if (sticks[3] == 128) sticks[3] = ly;
    sticks[0] = AxisByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX));
    sticks[1] = AxisByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
  }
  for (int i = 0; i < 12; ++i) {
    if (pressure[i] == 0 && (held >> kPressureBits[i] & 1)) pressure[i] = 255;
  }
  pad->present = true;
  pad->held = held;
  std::memcpy(pad->sticks, sticks, sizeof sticks);
  std::memcpy(pad->pressure, pressure, sizeof pressure);
}

}  // namespace

void SdlInput::ScanControllers() {
  for (SDL_GameController*& c : m_Controllers) {
    if (c && !SDL_GameControllerGetAttached(c)) {
      SDL_GameControllerClose(c);
      c = nullptr;
    }
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    bool known = false;
    for (SDL_GameController* c : m_Controllers)
      if (c && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) == id) known = true;
    if (known) continue;
    for (SDL_GameController*& c : m_Controllers) {
      if (c) continue;
      c = SDL_GameControllerOpen(i);
      break;
    }
  }
}

void SdlInput::ReadPads(input::Snapshot* snapshot) const {
  // Port 0 is always there: the keyboard, with the first controller on top.
  Fill(&snapshot->pads[0], m_Controllers[0], true);
  if (m_Controllers[1]) Fill(&snapshot->pads[1], m_Controllers[1], false);
}

void SdlInput::Rumble(const input::PadRumble& request) {
  if (request.port < 0 || request.port >= input::kPads) return;
  SDL_GameController* c = m_Controllers[request.port];
  if (!c) return;
  SDL_GameControllerRumble(c, static_cast<Uint16>(request.large * 257), request.small ? 0xFFFF : 0, 500);
}

}  // namespace host::display
