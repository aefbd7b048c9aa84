#include "core/input/inp_PadScheme.h"

#include "core/input/inp_PadManager.h"
#include "core/input/inp_SchemeHost.h"
#include "core/system/Region.h"

namespace {

constexpr int N = inp_PadBinding::kNone;

// The driving layouts by terminal ID: analog (7) and digital (4) pads, each in the
// Japanese region (pressure throttle and brake, the second select button) and
// elsewhere.
constexpr int kAnalog[inp_PadScheme::kBindings] = {28, 29, 35, 34, 24, N, 5, 6, 13, 11, 5,
                                                   12, 4, 14, 15, 0, 1, 2, 3, 5, N, 4};
constexpr int kAnalogJapan[inp_PadScheme::kBindings] = {28, 29, 35, 34, 24, N, 22, 23, 13, 11, 5,
                                                        12, 4, 14, 15, 0, 1, 2, 3, 5, 7, 4};
constexpr int kDigital[inp_PadScheme::kBindings] = {2, 3, 5, 6, N, N, N, N, 13, 11, 5,
                                                    12, 4, 14, 15, 0, 1, 2, 3, 5, N, 4};
constexpr int kDigitalJapan[inp_PadScheme::kBindings] = {2, 3, 5, 6, N, N, N, N, 13, 11, 5,
                                                         12, 4, 14, 15, 0, 1, 2, 3, 5, 7, 4};

// The Japanese first-choice curve: nothing up to 0.2, full from 0.9.
float PressureCurve(float v) {
  if (v <= 0.2f) return 0.0f;
  return ((v < 0.9f ? v : 0.9f) - 0.2f) * 1.4285715f;
}

}  // namespace

inp_PadScheme::inp_PadScheme(int port) : m_Port(port) {
  m_LayoutType[port] = 7;
  inp_PadScheme::SetLayout(7);
}

int inp_PadScheme::IsConnected() { return inp_PadManager::Get()->IsConnected(m_Port); }

void inp_PadScheme::SetLayout(int deviceType) {
  const int* layout = nullptr;
  const bool japan = g_Region == 2;
  if (deviceType == 7) layout = japan ? kAnalogJapan : kAnalog;
  if (deviceType == 4) layout = japan ? kDigitalJapan : kDigital;
  if (deviceType == 2) {
    for (inp_PadBinding& b : m_Bindings) b.Set(m_Port, N);
  } else if (layout != nullptr) {
    for (int i = 0; i < kBindings; ++i) m_Bindings[i].Set(m_Port, layout[i]);
  }
  m_LayoutType[m_Port] = deviceType;
}

float inp_PadScheme::ReadSteering(int& flags) {
  const int type = inp_PadManager::Get()->DeviceType(m_Port);
  if (type != m_LayoutType[m_Port]) SetLayout(type);
  const float steering = m_Bindings[1].Value() - m_Bindings[0].Value();
  if (m_Bindings[0].RefreshKind() == 1) {
    flags |= kLeftDigital;
    if (steering < 0.0f) flags |= kSteerLeftDigital;
  }
  if (m_Bindings[1].RefreshKind() == 1) {
    flags |= kRightDigital;
    if (steering > 0.0f) flags |= kSteerRightDigital;
  }
  return steering;
}

void inp_PadScheme::Update(int objectId) {
  int flags = 0;
  const float steering = ReadSteering(flags);

  // Throttle and brake: the first choice, else the fallback pair.
  bool firstChoice = false;
  float t = m_Bindings[6].Value();
  float b = m_Bindings[7].Value();
  if (g_Region == 2 && m_LayoutType[m_Port] == 7) {
    if (t > 0.01f) {
      firstChoice = true;
      t = PressureCurve(t);
    }
    if (b > 0.01f) {
      firstChoice = true;
      b = PressureCurve(b);
    }
  } else {
    if (t > 0.01f) {
      firstChoice = true;
      flags |= kThrottleDigital | kThrottleOn;
    }
    if (b > 0.01f) {
      firstChoice = true;
      flags |= kBrakeDigital | kBrakeOn;
    }
  }
  if (!firstChoice) {
    t = m_Bindings[2].Value();
    if (m_Bindings[2].RefreshKind() == 1) {
      flags |= kThrottleDigital;
      if (t > 0.0f) flags |= kThrottleOn;
    }
    b = m_Bindings[3].Value();
    if (m_Bindings[3].RefreshKind() == 1) {
      flags |= kBrakeDigital;
      if (b > 0.0f) flags |= kBrakeOn;
    }
  }

  float sixth = m_Bindings[4].Value();
  if (sixth == 0.0f) sixth = m_Bindings[5].Value();
  if (m_Bindings[10].Value() == 1.0f) flags |= kButton10;
  if (m_Bindings[8].Value() == 1.0f) flags |= kButton8;
  if (m_Bindings[9].Value() == 1.0f) flags |= kButton9;
  Send(objectId, 0, steering, t, b, flags, sixth);
  PlayerActions(true);
}

void inp_PadScheme::PlayerActions(bool secondSelect) {
  // A poll that presses the pause button is the pause alone: the view button pressed in
  // the same poll does not step the view (the window's Escape key is Start and Triangle
  // at once, so that it also goes back in the front end).
  const bool pause = m_Bindings[13].Pressed() != 0;
  inp_SchemeHost* host = inp_SchemeHost::Get();
  if (host != nullptr) {
    if (!pause && m_Bindings[12].Pressed()) host->PreviousView(m_Port);
    if (m_Bindings[11].Pressed()) host->SetHeldView(m_Port, 1);
    if (m_Bindings[11].Released()) host->SetHeldView(m_Port, 0);
    host->PitRequestButton(m_Bindings[14].Value() > 0.2f ? 1 : 0);
    if (host->HasPitBoard()) {
      if (m_Bindings[19].Value() > 0.2f || (secondSelect && m_Bindings[20].Value() > 0.2f)) {
        host->PitBoardSelect();
      } else if (m_Bindings[17].Value() > 0.2f) {
        host->PitBoardDown();
      } else if (m_Bindings[18].Value() > 0.2f) {
        host->PitBoardUp();
      } else {
        host->PitBoardRelease();
      }
    }
  }
  if (pause) PauseButton(m_Port);
}
