// The window's wheels: SDL joysticks that are not game controllers, and their haptic
// devices.
#include <algorithm>
#include <cstring>

#include "platform/display/SdlInput.h"

namespace host::display {

namespace {

// The i-th 32-bit word of an effect block, in host byte order; i = 3 reads bytes 12 to 15. memcpy
// allows any alignment of the block.
std::int32_t Word(const std::uint8_t* block, int i) {
  std::uint32_t v;
  std::memcpy(&v, block + 4 * i, 4);
  return static_cast<std::int32_t>(v);
}

// Maps 0..255 onto 0..32767, clamping first; 128 gives 128 * 32767 / 255 = 16447, and 255 gives
// 32767.
Sint16 Level(int v) { return static_cast<Sint16>(std::clamp(v, 0, 255) * 32767 / 255); }

// The haptic description of a kit effect block; false when the device cannot play it.
bool Describe(SDL_Haptic* haptic, const std::uint8_t* block, SDL_HapticEffect* e) {
  // Zeroed so the fields of the effect union that a type leaves unset are 0.
  std::memset(e, 0, sizeof *e);
  const unsigned supported = SDL_HapticQuery(haptic);
  const int type = block[0];
  const std::int32_t duration = Word(block, 1);
  // A negative duration plays until stopped; any other is passed to SDL unchanged.
  const Uint32 length = duration < 0 ? SDL_HAPTIC_INFINITY : static_cast<Uint32>(duration);
  const Uint16 delay = static_cast<Uint16>(std::clamp(Word(block, 2), 0, 65535));
  SDL_HapticDirection dir{};
  dir.type = SDL_HAPTIC_POLAR;
  // Wrapped into 0..359 degrees, then into SDL's hundredths of a degree: -90 gives (-90 + 360) %
  // 360 = 270, so 27000.
  dir.dir[0] = (Word(block, 4) % 360 + 360) % 360 * 100;
  // Type 0 (spring) and type 7 (damper) share the condition layout. The coefficient is word 8 for
  // springs and word 5 for dampers; center and deadband come from words 5 and 6 for springs only
  // and are 0 for dampers.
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
      // Doubled into the unsigned range: a saturation word of 255 gives 32767 * 2 = 65534.
      e->condition.right_sat[axis] = e->condition.left_sat[axis] = static_cast<Uint16>(Level(Word(block, 7)) * 2);
      // -128..127 scaled by 256: 127 gives 32512, -128 gives -32768.
      e->condition.center[axis] = static_cast<Sint16>(std::clamp(type == 0 ? Word(block, 5) : 0, -128, 127) * 256);
      // 0..255 scaled by 257 so that 255 reaches 65535.
      e->condition.deadband[axis] = static_cast<Uint16>(std::clamp(type == 0 ? Word(block, 6) : 0, 0, 255) * 257);
    }
    return true;
  }
  // Type 1 is a constant force whose level is word 3.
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
  // Every other type is played as a sine. The period is word 8, at least 1; the magnitude is word
  // 9, or word 3 when word 9 is 0.
  if (!(supported & SDL_HAPTIC_SINE)) return false;
  e->type = SDL_HAPTIC_SINE;
  e->periodic.type = SDL_HAPTIC_SINE;
  e->periodic.direction = dir;
  e->periodic.length = length;
  e->periodic.delay = delay;
  e->periodic.period = static_cast<Uint16>(std::clamp(Word(block, 8), 1, 65535));
  e->periodic.magnitude = Level(Word(block, 9) ? Word(block, 9) : Word(block, 3));
  e->periodic.attack_length = static_cast<Uint16>(std::clamp(Word(block, 5), 0, 65535));
  e->periodic.fade_length = static_cast<Uint16>(std::clamp(Word(block, 6), 0, 65535));
  return true;
}

}  // namespace

// Closes the haptic device, opened from the joystick, first, then resets the slot to an empty
// Wheel.
void SdlInput::CloseWheel(Wheel& w) {
  if (w.haptic) SDL_HapticClose(w.haptic);
  if (w.joystick) SDL_JoystickClose(w.joystick);
  w = Wheel{};
}

// Drops detached joysticks, then opens new non-controller ones. Ids come from m_NextWheelId and
// are never reused, so a replugged wheel gets a new id and requests for its old id find no wheel.
void SdlInput::ScanWheels() {
  for (auto it = m_Wheels.begin(); it != m_Wheels.end();) {
    if (SDL_JoystickGetAttached(it->joystick)) {
      ++it;
      continue;
    }
    CloseWheel(*it);
    it = m_Wheels.erase(it);
  }
  // The size is checked on each pass, so at most input::kWheels wheels are opened.
  for (int i = 0; i < SDL_NumJoysticks() && m_Wheels.size() < input::kWheels; ++i) {
    if (SDL_IsGameController(i)) continue;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    bool known = false;
    for (const Wheel& w : m_Wheels)
      if (SDL_JoystickInstanceID(w.joystick) == id) known = true;
    if (known) continue;
    SDL_Joystick* j = SDL_JoystickOpen(i);
    if (!j) continue;
    Wheel w;
    w.id = m_NextWheelId++;
    w.joystick = j;
    // May be null; Effect and Property then ignore this wheel.
    w.haptic = SDL_HapticOpenFromJoystick(j);
    m_Wheels.push_back(std::move(w));
  }
}

void SdlInput::ReadWheels(input::Snapshot* snapshot) const {
  for (std::size_t n = 0; n < m_Wheels.size() && n < input::kWheels; ++n) {
    SDL_Joystick* j = m_Wheels[n].joystick;
    input::WheelInput& wheel = snapshot->wheels[n];
    wheel.id = m_Wheels[n].id;
    std::uint8_t* record = wheel.record;
    std::memset(record, 0, input::kRecordBytes);
    auto axis = [j](int a) {
      return a < SDL_JoystickNumAxes(j) ? static_cast<int>(SDL_JoystickGetAxis(j, a)) : 0;
    };
    // Steering axis 0 shifted into 0..255: centered 0 gives 128, full left gives 0.
    record[1] = static_cast<std::uint8_t>((axis(0) + 32768) >> 8);
    // Accelerator (axis 1 pressed towards negative) below 128, brake (axis 2) above.
    const int accel = std::max(0, -axis(1)) >> 8;
    // Full accelerator (axis 1 at -32768) gives 32768 >> 8 = 128, so the byte is 128 - 128 = 0;
    // full brake alone gives 128 + 128 = 256, clamped to 255.
    const int brake = std::max(0, -axis(2)) >> 8;
    record[2] = static_cast<std::uint8_t>(std::clamp(128 - accel + brake, 0, 255));
    record[3] = record[4] = record[6] = 128;
    // 0xFF stays when there is no hat, the hat is centered, or its value is not one of the eight
    // directions.
    record[9] = 0xFF;
    record[10] = 0xFF;
    if (SDL_JoystickNumHats(j) > 0) {
      static constexpr struct {
        Uint8 hat;
        std::uint8_t dir;
      } kHats[] = {{SDL_HAT_UP, 0},   {SDL_HAT_RIGHTUP, 1},  {SDL_HAT_RIGHT, 2}, {SDL_HAT_RIGHTDOWN, 3},
                   {SDL_HAT_DOWN, 4}, {SDL_HAT_LEFTDOWN, 5}, {SDL_HAT_LEFT, 6},  {SDL_HAT_LEFTUP, 7}};
      // Only the first hat is read; directions count clockwise from up, 0 to 7.
      const Uint8 hat = SDL_JoystickGetHat(j, 0);
      for (const auto& h : kHats)
        if (hat == h.hat) record[9] = h.dir;
    }
    std::uint32_t buttons = 0;
    // Only the first ten buttons are read, into bits 16 to 25.
    for (int b = 0; b < SDL_JoystickNumButtons(j) && b < 10; ++b)
      if (SDL_JoystickGetButton(j, b)) buttons |= 1u << (16 + b);
    // Bytes 12 to 15 take the word low byte first: buttons 0 to 7 land in byte 14, buttons 8 and 9
    // in byte 15.
    for (int i = 0; i < 4; ++i) record[12 + i] = static_cast<std::uint8_t>(buttons >> (8 * i));
  }
}

// Requests name wheels by snapshot id; an unknown wheel or one without a haptic device is ignored.
void SdlInput::Effect(const input::WheelEffect& request) {
  auto it = std::find_if(m_Wheels.begin(), m_Wheels.end(), [&](const Wheel& w) { return w.id == request.wheel; });
  if (it == m_Wheels.end() || !it->haptic) return;
  Wheel& w = *it;
  const int id = request.effect;
  const std::uint8_t* block = request.block;
  SDL_HapticEffect effect;
  switch (request.op) {
    case input::EffectOp::Create:
      if (Describe(w.haptic, block, &effect)) {
        const int h = SDL_HapticNewEffect(w.haptic, &effect);
        // A failed SDL effect leaves the id unmapped, so later operations on it do nothing.
        if (h >= 0) w.effects[id] = h;
      } else if (SDL_HapticRumbleSupported(w.haptic) && SDL_HapticRumbleInit(w.haptic) == 0) {
        w.rumble[id] = true;
      }
      break;
    case input::EffectOp::Update:
      if (w.effects.count(id) && Describe(w.haptic, block, &effect))
        SDL_HapticUpdateEffect(w.haptic, w.effects[id], &effect);
      break;
    // A rumble-backed effect plays at word 3 of the block (0..255 mapped to 0..1) until stopped.
    case input::EffectOp::Start:
      if (w.effects.count(id))
        SDL_HapticRunEffect(w.haptic, w.effects[id], 1);
      else if (w.rumble.count(id))
        SDL_HapticRumblePlay(w.haptic, std::clamp(Word(block, 3), 0, 255) / 255.0f, SDL_HAPTIC_INFINITY);
      break;
    case input::EffectOp::Stop:
      if (w.effects.count(id))
        SDL_HapticStopEffect(w.haptic, w.effects[id]);
      else if (w.rumble.count(id))
        SDL_HapticRumbleStop(w.haptic);
      break;
    // Both maps lose the id, so the same kit id can be created again.
    case input::EffectOp::Destroy:
      if (w.effects.count(id))
        SDL_HapticDestroyEffect(w.haptic, w.effects[id]);
      else if (w.rumble.count(id))
        SDL_HapticRumbleStop(w.haptic);
      w.effects.erase(id);
      w.rumble.erase(id);
      break;
  }
}

// Property 3 sets the gain in percent (255 gives 100, 128 gives 50); property 2 sets autocenter,
// clamped to 0..100. Other properties, or ones the device lacks, are ignored.
void SdlInput::Property(const input::WheelProperty& request) {
  auto it = std::find_if(m_Wheels.begin(), m_Wheels.end(), [&](const Wheel& w) { return w.id == request.wheel; });
  if (it == m_Wheels.end() || !it->haptic) return;
  SDL_Haptic* h = it->haptic;
  if (request.property == 3 && (SDL_HapticQuery(h) & SDL_HAPTIC_GAIN)) SDL_HapticSetGain(h, request.value * 100 / 255);
  if (request.property == 2 && (SDL_HapticQuery(h) & SDL_HAPTIC_AUTOCENTER))
    SDL_HapticSetAutocenter(h, std::clamp(request.value, 0, 100));
}

}  // namespace host::display
