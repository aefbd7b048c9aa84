/*
 * Turns a steering wheel's 22 bindings into one control record per update, plus view, pit-board
 * and pause requests. The constructor resets the wheel through the wheel manager and lays the
 * bindings out from one of three tables, chosen by device type and region. Update first compares
 * the manager's current device type with the type recorded for this wheel and lays the bindings
 * out again if they differ, so every later read uses the current layout. Steering, throttle and
 * brake values go to Send along with digital flags. The other bindings drive the scheme host, when
 * there is one, and the pause button.
 */
#include "core/input/inp_WheelScheme.h"

#include "core/input/inp_SchemeHost.h"
#include "core/input/inp_WheelManager.h"
#include "core/system/Region.h"

namespace {

constexpr int A = inp_WheelBinding::kNone17;
constexpr int B = inp_WheelBinding::kNone18;
// SetLayout leaves a binding whose entry is kSkip untouched, so binding 5 keeps whatever it held
// before.
constexpr int kSkip = -2;  // binding 5 is never laid out

// Each table has one entry per binding, indexed by binding number; SetLayout passes every entry
// except kSkip to that binding's Set, along with the wheel number.
constexpr int kType17[inp_WheelScheme::kBindings] = {7, 6, 11, 10, A, kSkip, A, A, 1, 0, 11,
                                                     2, 3, 5, 4, 2, 4, 0, 1, 3, A, 5};
constexpr int kType18[inp_WheelScheme::kBindings] = {11, 10, 15, 14, B, kSkip, B, B, 8, 6, 0,
                                                     9, 2, 4, 5, B, B, B, B, B, B, B};
// Differs from kType18 only at binding 20 and is used for device type 18 when g_Region is 2.
constexpr int kType18Japan[inp_WheelScheme::kBindings] = {11, 10, 15, 14, B, kSkip, B, B, 8, 6, 0,
                                                          9, 2, 4, 5, B, B, B, B, B, 1, B};

}  // namespace

inp_WheelScheme::inp_WheelScheme(int wheel, int player) : m_Player(player), m_Wheel(wheel) {
  m_LayoutType[wheel] = 0;
  // The wheel is reset before its device type is read, so the first layout follows the type
  // reported after the reset.
  inp_WheelManager::Get()->Reset(wheel);
  SetLayout(inp_WheelManager::Get()->DeviceType(wheel));
}

int inp_WheelScheme::IsConnected() { return inp_WheelManager::Get()->IsPresent(m_Wheel); }

void inp_WheelScheme::SetLayout(int deviceType) {
  const int* layout = nullptr;
  // Only types 17 and 18 have tables. For any other type the layout stays null, the bindings keep
  // their previous assignment and only the type is recorded, so Update does not lay them out again
  // until the type changes.
  if (deviceType == 17) layout = kType17;
  if (deviceType == 18) layout = g_Region == 2 ? kType18Japan : kType18;
  if (layout != nullptr) {
    for (int i = 0; i < kBindings; ++i)
      if (layout[i] != kSkip) m_Bindings[i].Set(m_Wheel, layout[i]);
  }
  m_LayoutType[m_Wheel] = deviceType;
}

void inp_WheelScheme::Update(int objectId) {
  const int type = inp_WheelManager::Get()->DeviceType(m_Wheel);
  // This runs every update, so a wheel whose reported type changes is laid out again before any
  // binding is read.
  if (type != m_LayoutType[m_Wheel]) SetLayout(type);

  int flags = 0;
  // Bindings 1 and 0 pull in opposite directions: 0.6 on binding 1 and 0.2 on binding 0 give +0.4,
  // and both fully held give 0.
  const float steering = m_Bindings[1].Value() - m_Bindings[0].Value();
  // A RefreshKind of 1 marks the binding as digital. A direction flag is set only when the net
  // steering points that way, so holding both digital sides sets neither direction flag.
  if (m_Bindings[0].RefreshKind() == 1) {
    flags |= kLeftDigital;
    if (steering < 0.0f) flags |= kSteerLeftDigital;
  }
  if (m_Bindings[1].RefreshKind() == 1) {
    flags |= kRightDigital;
    if (steering > 0.0f) flags |= kSteerRightDigital;
  }
  const float t = m_Bindings[2].Value();
  if (m_Bindings[2].RefreshKind() == 1) {
    flags |= kThrottleDigital;
    if (t > 0.0f) flags |= kThrottleOn;
  }
  float b = m_Bindings[3].Value();
  if (m_Bindings[3].RefreshKind() == 1) {
    flags |= kBrakeDigital;
    if (b > 0.0f) flags |= kBrakeOn;
  }
  // Caps the brake at 0.8 and rescales it: 0.4 becomes 0.5, and anything at or above 0.8 becomes
  // 1.0.
  b = (b < 0.8f ? b : 0.8f) * 1.25f;
  // A button counts only when its value is exactly 1.0.
  if (m_Bindings[10].Value() == 1.0f) flags |= kButton10;
  if (m_Bindings[8].Value() == 1.0f) flags |= kButton8;
  if (m_Bindings[9].Value() == 1.0f) flags |= kButton9;
  // Binding 5 is used only when binding 4 reads exactly 0.
  float sixth = m_Bindings[4].Value();
  if (sixth == 0.0f) sixth = m_Bindings[5].Value();
  Send(objectId, 1, steering, t, b, flags, sixth);

  inp_SchemeHost* host = inp_SchemeHost::Get();
  if (host != nullptr) {
    if (m_Bindings[12].Pressed()) host->PreviousView(m_Player);
    // The held view by level; the camera's player index is the wheel number here.
    const float held = m_Bindings[11].Value();
    // Each line acts only when the host's held state differs from the button's, so SetHeldView is
    // called once per change rather than every update.
    if (held < 1.0f && host->IsHeldView(m_Wheel) && host->CanPause() == 1) host->SetHeldView(m_Wheel, 0);
    if (held >= 1.0f && !host->IsHeldView(m_Wheel) && host->CanPause() == 1) host->SetHeldView(m_Wheel, 1);
    // Reported every update as 0 or 1, using a 0.2 threshold.
    host->PitRequestButton(m_Bindings[14].Value() > 0.2f ? 1 : 0);
    if (host->HasPitBoard()) {
      // Checked in priority order: select (binding 19 or 20), then down, then up. Only the first
      // one above 0.2 acts; when none is above it, the board receives a release each update.
      if (m_Bindings[19].Value() > 0.2f || m_Bindings[20].Value() > 0.2f) {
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
  // Outside the host check, so pause still works when there is no scheme host.
  if (m_Bindings[13].Pressed()) PauseButton(m_Player);
}
