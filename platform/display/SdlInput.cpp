/*
 * Keeps the host's input snapshot current from SDL. Each Update rescans devices at most every 250
 * ms, builds a fresh snapshot, publishes it, then carries out the queued force requests. Pads are
 * read even when the subsystems failed, since the keyboard needs none of them.
 */
#include "platform/display/SdlInput.h"

#include <cstdio>
#include <type_traits>
#include <variant>

namespace host::display {

namespace {

constexpr Uint32 kSubsystems = SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK | SDL_INIT_HAPTIC;
constexpr auto kScanInterval = std::chrono::milliseconds(250);

}  // namespace

SdlInput::SdlInput() {
  m_Ready = SDL_InitSubSystem(kSubsystems) == 0;
  if (!m_Ready) std::fprintf(stderr, "host: no game controllers or wheels: %s\n", SDL_GetError());
}

SdlInput::~SdlInput() {
  // Cleared before the early return, so the snapshot shows nothing even when the subsystems never
  // opened.
  input::Reset();
  if (!m_Ready) return;
  for (SDL_GameController*& c : m_Controllers) {
    if (c) SDL_GameControllerClose(c);
    c = nullptr;
  }
  for (Wheel& w : m_Wheels) CloseWheel(w);
  m_Wheels.clear();
  SDL_QuitSubSystem(kSubsystems);
}

void SdlInput::Update() {
  const auto now = std::chrono::steady_clock::now();
  if (m_Ready && now >= m_NextScan) {
    ScanControllers();
    ScanWheels();
    m_NextScan = now + kScanInterval;
  }
  input::Snapshot snapshot;
  ReadPads(&snapshot);
  if (m_Ready) ReadWheels(&snapshot);
  input::Publish(snapshot);
  for (const input::Force& force : input::TakeForces()) {
    // Requests are still taken without the subsystems, so the queue drains; each is then dropped.
    if (!m_Ready) continue;
    std::visit(
        [this](const auto& request) {
          using Request = std::decay_t<decltype(request)>;
          if constexpr (std::is_same_v<Request, input::PadRumble>) Rumble(request);
          if constexpr (std::is_same_v<Request, input::WheelEffect>) Effect(request);
          if constexpr (std::is_same_v<Request, input::WheelProperty>) Property(request);
        },
        force);
  }
}

}  // namespace host::display
