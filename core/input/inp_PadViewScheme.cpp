#include "core/input/inp_PadViewScheme.h"

#include "core/input/inp_PadManager.h"
#include "core/input/inp_SchemeHost.h"

namespace {

constexpr int kPad[inp_PadViewScheme::kBindings] = {4, 6, 5, 0, 1, 3, 2, 14};

}  // namespace

inp_PadViewScheme::inp_PadViewScheme(int port) : m_Port(port) {
  m_LayoutType[port] = 7;
  SetLayout(7);
}

int inp_PadViewScheme::IsConnected() { return inp_PadManager::Get()->IsConnected(m_Port); }

void inp_PadViewScheme::SetLayout(int deviceType) {
  if (deviceType == 4 || deviceType == 7) {
    for (int i = 0; i < kBindings; ++i) m_Bindings[i].Set(m_Port, kPad[i]);
  } else if (deviceType == 2) {
    for (inp_PadBinding& b : m_Bindings) b.Set(m_Port, inp_PadBinding::kNone);
  }
  m_LayoutType[m_Port] = deviceType;
}

void inp_PadViewScheme::Update(int objectId) {
  const int type = inp_PadManager::Get()->DeviceType(m_Port);
  if (type != m_LayoutType[m_Port]) SetLayout(type);
  // A poll that presses the pause button is the pause alone (as the driving schemes
  // have it): the view and car buttons pressed in the same poll do nothing.
  const bool pause = m_Bindings[7].Pressed() != 0;
  inp_SchemeHost* host = inp_SchemeHost::Get();
  if (host != nullptr && !pause) {
    if (m_Bindings[0].Pressed() || m_Bindings[1].Pressed()) {
      host->NextView(m_Port);
    } else if (m_Bindings[2].Pressed()) {
      host->PreviousView(m_Port);
    }
    if (m_Bindings[3].Pressed()) host->AskNextCar(m_Port);
    if (m_Bindings[4].Pressed()) host->AskPreviousCar(m_Port);
    if (m_Bindings[5].Pressed()) host->AskNextCarAlt(m_Port);
    if (m_Bindings[6].Pressed()) host->AskPreviousCarAlt(m_Port);
  }
  if (pause) PauseButton(m_Port);
}
