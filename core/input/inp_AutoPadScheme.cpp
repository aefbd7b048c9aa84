/*
 * Lays out a pad scheme's bindings by the device type in its port, and each frame turns those
 * bindings into a mode-2 driving record.
 */
#include "core/input/inp_AutoPadScheme.h"

#include "core/input/inp_PadManager.h"

namespace {

constexpr int N = inp_PadBinding::kNone;
constexpr int kSkip = -2;  // bindings 5 and 20: left as they are

// Entry i is the pad control that binding i gets, and N leaves it unbound; with an analog pad,
// binding 2 gets control 35 and binding 6 gets control 5.
constexpr int kAnalog[inp_PadScheme::kBindings] = {28, 29, 35, 34, N, kSkip, 5, 6, 1, 0, 5,
                                                   12, 4, 14, 15, 0, 1, 2, 3, 5, kSkip, 4};
constexpr int kOther[inp_PadScheme::kBindings] = {N, N, N, N, N, kSkip, N, N, N, N, N,
                                                  N, N, N, N, 0, 1, 2, 3, 5, kSkip, 4};

}  // namespace

inp_AutoPadScheme::inp_AutoPadScheme(int port) : inp_PadScheme(port) {
  inp_AutoPadScheme::SetLayout(inp_PadManager::Get()->DeviceType(port));
}

void inp_AutoPadScheme::SetLayout(int deviceType) {
  // Any other device type sets no binding but is still recorded as the port's layout type.
  const int* layout = deviceType == 7 ? kAnalog : (deviceType == 4 || deviceType == 2) ? kOther : nullptr;
  if (layout != nullptr) {
    for (int i = 0; i < kBindings; ++i)
      if (layout[i] != kSkip) m_Bindings[i].Set(m_Port, layout[i]);
  }
  m_LayoutType[m_Port] = deviceType;
}

void inp_AutoPadScheme::Update(int objectId) {
  int flags = 0;
  const float steering = ReadSteering(flags);

  // A positive binding 6 wins as digital; otherwise binding 2 counts as digital only if its kind
  // refreshes to 1, so an analog 0.6 passes through as 0.6 with no throttle flags.
  float t = m_Bindings[6].Value();
  if (t > 0.0f) {
    flags |= kThrottleDigital | kThrottleOn;
  } else {
    t = m_Bindings[2].Value();
    if (m_Bindings[2].RefreshKind() == 1) {
      flags |= kThrottleDigital;
      if (t > 0.0f) flags |= kThrottleOn;
    }
  }
  // The brake follows the same rule with bindings 7 and 3.
  float b = m_Bindings[7].Value();
  if (b > 0.0f) {
    flags |= kBrakeDigital | kBrakeOn;
  } else {
    b = m_Bindings[3].Value();
    if (m_Bindings[3].RefreshKind() == 1) {
      flags |= kBrakeDigital;
      if (b > 0.0f) flags |= kBrakeOn;
    }
  }

  float sixth = m_Bindings[4].Value();
  // Binding 5 is read only when binding 4 reads exactly 0.
  if (sixth == 0.0f) sixth = m_Bindings[5].Value();
  // These buttons count only at exactly 1.0.
  if (m_Bindings[10].Value() == 1.0f) flags |= kButton10;
  if (m_Bindings[8].Value() == 1.0f) flags |= kButton8;
  if (m_Bindings[9].Value() == 1.0f) flags |= kButton9;
  Send(objectId, 2, steering, t, b, flags, sixth);
  PlayerActions(false);
}
