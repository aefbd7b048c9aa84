/*
 * Runs each port's pad through open, examine, mode request and device creation, then keeps the
 * device until it reports a change or a disconnect. The examination picks a main mode, and a pad
 * that will not hold it sets a fallback flag that both ports share. The created device then
 * answers all queries, commands and journal events. Parse can also create a device straight from
 * an event.
 */
#include "core/input/inp_PadManager.h"

#include "core/input/evt_Event.h"
#include "core/input/inp_AnalogPad.h"
#include "core/input/inp_DigitalPad.h"
#include "core/input/inp_Pad2.h"
#include "core/iop/iop_Modules.h"
#include "core/memory/mem_Heap.h"
#include "platform/pad/libpad.h"

namespace {

inp_PadManager* s_pManager = nullptr;

}  // namespace

inp_PadManager* inp_PadManager::Get() {
  if (!s_pManager) s_pManager = new inp_PadManager;
  return s_pManager;
}

void inp_PadManager::Destroy() {
  delete s_pManager;
  s_pManager = nullptr;
}

// Only clears the pointer: the old manager is neither deleted nor shut down, so the next Get
// builds a fresh one.
void inp_PadManager::StartUp() { s_pManager = nullptr; }

inp_PadManager::inp_PadManager() {
  // The pad library talks to the pad module on the I/O processor: start the modules
  // first (only the first call does anything).
  iop_Modules::Get();
  scePadInit(0);
  for (int port = 0; port < kPorts; ++port) {
    m_pBuffer[port] = static_cast<u8*>(Mem_AllocAligned(kPadBufferSize, kPadBufferAlignment));
    m_ModeIndex[port] = 0;
  }
}

inp_PadManager::~inp_PadManager() {
  for (int port = 0; port < kPorts; ++port) {
    delete m_pDevice[port];
    m_pDevice[port] = nullptr;
    scePadPortClose(port, 0);
    Mem_Free(m_pBuffer[port]);
  }
  scePadEnd();
}

void inp_PadManager::Examine(int port) {
  const int state = scePadGetState(port, 0);
  // A pad still being found, or one that is busy, leaves the port in state 1, so the next Update
  // asks again.
  if (state != kPadStateFindType && state != kPadStateStable) return;
  const int id = scePadInfoMode(port, 0, kPadInfoCurrentId, 0);
  // The current ID must be digital (4) or analog (7); any other pad is examined again on each
  // Update and gets no device here.
  if (id != 4 && id != 7) return;
  const int count = scePadInfoMode(port, 0, kPadInfoIdTable, -1);
  if (count < 0) return;  // the pad went away between the questions
  // Second pass, after a mode request completed: if the pad has modes but its extended ID differs
  // from the current one, the mode did not hold, so the shared fallback flag is set and the first
  // mode is requested.
  if (m_ModeChosen[port]) {
    const int extended = scePadInfoMode(port, 0, kPadInfoExtendedId, 0);
    if (count != 0 && extended != id) {
      m_Fallback = 1;
      m_ModeIndex[port] = 0;
      m_State[port] = 2;
    } else {
      m_TerminalId[port] = extended >= 1 ? extended : id;
      m_State[port] = 4;
    }
  } else if (count == 0) {
    m_TerminalId[port] = id;
    m_State[port] = 4;
  } else {
    // First pass with a mode table: a three-mode table always requests index 1, or 0 once fallback
    // is set. Any other table aims for its last mode, and a pad already in it is taken at once
    // with its extended ID.
    const int offset = scePadInfoMode(port, 0, kPadInfoCurrentOffset, 0);
    m_ModeIndex[port] = count - 1;
    if (count == 3) {
      m_ModeIndex[port] = m_Fallback ? 0 : 1;
      m_State[port] = 2;
    } else if (offset == count - 1) {
      m_TerminalId[port] = scePadInfoMode(port, 0, kPadInfoExtendedId, 0);
      m_State[port] = 4;
    } else {
      m_State[port] = 2;
    }
  }
  m_ModeChosen[port] = 1;
}

int inp_PadManager::Update(int port) {
  switch (m_State[port]) {
    case 0:
      if (scePadPortOpen(port, 0, m_pBuffer[port]) == 1) m_State[port] = 1;
      return 0;
    case 1:
      Examine(port);
      return 0;
    case 2:
      if (scePadSetMainMode(port, 0, m_ModeIndex[port], kPadModeLock) == 1) m_State[port] = 3;
      return 0;
    case 3: {
      const int request = scePadGetReqState(port, 0);
      // A failed request asks again for the same mode; a completed one goes back to examining, now
      // on the second-pass branch.
      if (request == kPadReqFailed) m_State[port] = 2;
      else if (request == kPadReqComplete) m_State[port] = 1;
      return 0;
    }
    case 4:
      // Any earlier device is replaced; a terminal ID without a device class sends the port back
      // to examining.
      delete m_pDevice[port];
      m_pDevice[port] = nullptr;
      switch (m_TerminalId[port]) {
        case 2: m_pDevice[port] = new inp_Pad2(port, 0); break;
        case 4: m_pDevice[port] = new inp_DigitalPad(port, 0); break;
        case 7: m_pDevice[port] = new inp_AnalogPad(port, 0); break;
        default:
          m_State[port] = 1;
          return 0;
      }
      m_State[port] = 5;
      return 0;
    default:
      switch (m_pDevice[port]->Update()) {
        case inp_Controller::kReady:
          return 1;
        // Changed keeps the old device answering queries until state 4 replaces it, and keeps the
        // mode as chosen. Disconnected deletes the device and forgets the mode, so the next pad is
        // examined from scratch. Both clear the shared fallback flag.
        case inp_Controller::kChanged:
          m_State[port] = 1;
          m_ModeChosen[port] = 1;
          m_Fallback = 0;
          return 0;
        case inp_Controller::kDisconnected:
          m_State[port] = 1;
          m_ModeChosen[port] = 0;
          m_Fallback = 0;
          delete m_pDevice[port];
          m_pDevice[port] = nullptr;
          return 0;
        default:
          return 0;
      }
  }
}

int inp_PadManager::IsConnected(int port) { return scePadGetState(port, 0) != kPadStateDisconnected ? 1 : 0; }

float inp_PadManager::Value(int port, int control) { return m_pDevice[port] ? m_pDevice[port]->Value(control) : 0.0f; }
int inp_PadManager::Pressed(int port, int control) { return m_pDevice[port] ? m_pDevice[port]->Pressed(control) : 0; }
int inp_PadManager::Released(int port, int control) { return m_pDevice[port] ? m_pDevice[port]->Released(control) : 0; }
int inp_PadManager::AnyPressed(int port) { return m_pDevice[port] ? m_pDevice[port]->AnyPressed() : 0; }
int inp_PadManager::AnyReleased(int port) { return m_pDevice[port] ? m_pDevice[port]->AnyReleased() : 0; }
int inp_PadManager::Kind(int port, int control) { return m_pDevice[port] ? m_pDevice[port]->Kind(control) : 0; }

void inp_PadManager::Read(int port, evt_Event* event) {
  if (m_pDevice[port]) m_pDevice[port]->Read(event);
}

evt_Event* inp_PadManager::MakeSnapshot(int port) { return m_pDevice[port] ? m_pDevice[port]->MakeSnapshot() : nullptr; }

int inp_PadManager::Parse(int port, evt_Event* event) {
  // mend: a replayed journal's pad events were dropped when the port had no device (a
  // run replayed from its start, where only the live poll, which a replay skips, makes
  // the devices): the race went differently. A pad event for a port without a device
  // makes the device of the kind the event's ID byte names.
  if (m_pDevice[port] == nullptr && event != nullptr) {
    // The port's state is left alone, so a live poll still examines the port, and state 4 would
    // replace this device.
    const int id = static_cast<const evt_PadEvent*>(event)->m_Data[1] >> 4;
    switch (id) {
      case 2: m_pDevice[port] = new inp_Pad2(port, 0); break;
      case 4: m_pDevice[port] = new inp_DigitalPad(port, 0); break;
      case 7: m_pDevice[port] = new inp_AnalogPad(port, 0); break;
      default: return 0;
    }
    m_TerminalId[port] = id;
  }
  return m_pDevice[port] ? m_pDevice[port]->Parse(event) : 0;
}

void inp_PadManager::Reset(int port) {
  if (m_pDevice[port]) m_pDevice[port]->Reset();
}

void inp_PadManager::ResetAll() {
  Reset(0);
  Reset(1);
}

void inp_PadManager::SetMotor(int port, int motor, int value) {
  // Vibration starts off on each port, so motor values are dropped until SetPortVibration turns it
  // on.
  if (m_VibrationOn[port] && m_pDevice[port]) m_pDevice[port]->SetMotor(motor, value);
}

void inp_PadManager::SendActuators(int port) {
  if (m_VibrationOn[port] && m_pDevice[port]) m_pDevice[port]->SendActuators(m_Suppress);
}

void inp_PadManager::StopMotors() {
  for (inp_Controller* device : m_pDevice)
    if (device) device->StopMotors();
}

void inp_PadManager::SetVibration(int suppress) {
  if (suppress) StopMotors();
  m_Suppress = suppress;
}

int inp_PadManager::DeviceCount() const { return (m_pDevice[0] ? 1 : 0) + (m_pDevice[1] ? 1 : 0); }
