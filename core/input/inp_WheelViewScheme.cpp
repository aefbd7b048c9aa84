/*
 * Maps eight wheel bindings to view and car-selection requests for a player who is watching.
 * Construction resets the wheel and lays out the bindings from the table for device type 17 or 18.
 * Each Update lays them out again if the manager now reports a different type, then passes presses
 * on to the scheme host and checks the pause button.
 */
#include "core/input/inp_WheelViewScheme.h"

#include "core/input/inp_SchemeHost.h"
#include "core/input/inp_WheelManager.h"

namespace {

constexpr int A = inp_WheelBinding::kNone17;
constexpr int kType17[inp_WheelViewScheme::kBindings] = {3, A, A, 1, 0, 2, 4, 5};
// SetLayout passes every entry to Set; neither table has a skipped slot.
constexpr int kType18[inp_WheelViewScheme::kBindings] = {2, 3, 0, 16, 20, 18, 22, 4};

}  // namespace

inp_WheelViewScheme::inp_WheelViewScheme(int wheel, int player) : m_Wheel(wheel), m_Player(player) {
  m_LayoutType[wheel] = 0;
  inp_WheelManager::Get()->Reset(wheel);
  SetLayout(inp_WheelManager::Get()->DeviceType(wheel));
}

int inp_WheelViewScheme::IsConnected() { return inp_WheelManager::Get()->IsPresent(m_Wheel); }

void inp_WheelViewScheme::SetLayout(int deviceType) {
  // Any other type leaves the bindings as they were and only records the type.
  const int* layout = deviceType == 17 ? kType17 : deviceType == 18 ? kType18 : nullptr;
  if (layout != nullptr) {
    for (int i = 0; i < kBindings; ++i) m_Bindings[i].Set(m_Wheel, layout[i]);
  }
  m_LayoutType[m_Wheel] = deviceType;
}

void inp_WheelViewScheme::Update(int objectId) {
  const int type = inp_WheelManager::Get()->DeviceType(m_Wheel);
  // Runs before any binding is read, so presses are always taken from the current layout.
  if (type != m_LayoutType[m_Wheel]) SetLayout(type);
  inp_SchemeHost* host = inp_SchemeHost::Get();
  if (host != nullptr) {
    // Bindings 0 and 1 both advance the view. The previous view is checked only when neither of
    // them is pressed in this update.
    if (m_Bindings[0].Pressed() || m_Bindings[1].Pressed()) {
      host->NextView(m_Player);
    } else if (m_Bindings[2].Pressed()) {
      host->PreviousView(m_Player);
    }
    if (m_Bindings[3].Pressed()) host->AskNextCar(m_Player);
    if (m_Bindings[4].Pressed()) host->AskPreviousCar(m_Player);
    if (m_Bindings[5].Pressed()) host->AskNextCarAlt(m_Player);
    if (m_Bindings[6].Pressed()) host->AskPreviousCarAlt(m_Player);
  }
  // Outside the host check, so pause works even without a scheme host.
  if (m_Bindings[7].Pressed()) PauseButton(m_Player);
}
