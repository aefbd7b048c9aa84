/*
 * Ends the session on the first input found, testing pad button releases first, then the two
 * pressure controls, then the wheel. Each later test runs only when the earlier ones found
 * nothing.
 */
#include "core/input/inp_PadRawScheme.h"

#include "core/input/inp_PadManager.h"
#include "core/input/inp_WheelManager.h"
#include "core/system/sys_Application.h"

namespace {

constexpr int kButtons[16] = {7, 6, 4, 5, 3, 2, 0, 1, 12, 10, 13, 11, 9, 8, 14, 15};

}  // namespace

// Resetting clears the stored presses and releases of the port's device, if it has one.
inp_PadRawScheme::inp_PadRawScheme(int port) : m_Port(port) { inp_PadManager::Get()->Reset(port); }

void inp_PadRawScheme::Update(int objectId) {
  inp_PadManager* pads = inp_PadManager::Get();
  bool end = false;
  for (int button : kButtons) {
    if (pads->Released(m_Port, button)) {
      end = true;
      break;
    }
  }
  if (!end) end = pads->Value(m_Port, 22) > 0.1f || pads->Value(m_Port, 23) > 0.1f;
  // The range test keeps ports without a wheel away from the wheel manager.
  if (!end && m_Port >= 0 && m_Port < inp_WheelManager::kWheels) end = inp_WheelManager::Get()->AnyReleased(m_Port) != 0;
  if (end && sys_Application::Get() != nullptr) sys_Application::Get()->SetSessionEnd(1);
}
