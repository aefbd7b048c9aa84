// The window's input devices (SDL2): the keyboard, game controllers and joysticks, read
// on the window's thread, which owns SDL and pumps its events. Each update publishes
// what they show in the host's input snapshot (platform/input/HostInput.h) for the pad
// and wheel models, and carries out the force requests the models made.
//
// Pads: the keyboard is pad 0 (arrows are the d-pad and the left stick; X, C, Z, S are
// cross, circle, square, triangle; Q/E are L1/R1, A/D are L2/R2; Enter is Start,
// Backspace is Select), with the first game controller on top; a second controller is
// pad 1. Buttons without pressure sensing give 0 or 255, the triggers their travel;
// rumble requests drive the controllers' rumble.
// Wheels: joysticks that are not game controllers, two at most, in the order they were
// plugged in. Force effects go to the joystick's haptic device where it has one:
// springs, constant forces and vibrations (a sine, or the rumble where the device has
// no periodic effects); dampers as springs.
#pragma once

#include <SDL.h>

#include <chrono>
#include <map>
#include <vector>

#include "platform/input/HostInput.h"

namespace host::display {

class SdlInput {
 public:
  // Opens SDL's controller, joystick and haptic subsystems (the video subsystem is up).
  SdlInput();
  // Closes every device and the subsystems; the snapshot then shows nothing.
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  // After the window's events are pumped: picks devices up and drops them (every 250 ms),
  // publishes their state, and carries out the force requests.
  void Update();

 private:
  struct Wheel {
    int id = 0;  // the snapshot's id
    SDL_Joystick* joystick = nullptr;
    SDL_Haptic* haptic = nullptr;
    std::map<int, int> effects;  // kit effect id -> haptic effect id
    std::map<int, bool> rumble;  // kit effect id -> played through the rumble
  };

  // SdlInput_Pads.cpp
  void ScanControllers();
  void ReadPads(input::Snapshot* snapshot) const;
  void Rumble(const input::PadRumble& request);
  // SdlInput_Wheels.cpp
  void ScanWheels();
  void ReadWheels(input::Snapshot* snapshot) const;
  void Effect(const input::WheelEffect& request);
  void Property(const input::WheelProperty& request);
  static void CloseWheel(Wheel& wheel);

  bool m_Ready = false;
  std::chrono::steady_clock::time_point m_NextScan;
  SDL_GameController* m_Controllers[input::kPads] = {};
  std::vector<Wheel> m_Wheels;  // in plug order
  int m_NextWheelId = 1;
};

}  // namespace host::display
