// The pad library over the host's pads.
#include "platform/machine/EeGameCode.h"
#include "platform/pad/libpad.h"

#include <cstdint>
#include <cstring>

#include "platform/pad/PadModel_local.h"

namespace host::pad::detail {

namespace {

// Both ports' state; PortAt indexes it without a bounds check, so callers check Valid first.
Port s_Ports[kPorts];
// Set by SetCueHook; Refresh runs it before taking the lock.
void (*s_CueHook)() = nullptr;

// Values stored in Pad::request; 0 means no request is in progress.
enum Request { kNone = 0, kMainMode = 1, kPressMode = 2, kActAlign = 3 };

}  // namespace

// Recursive, so a thread that already holds it can take it again without deadlocking; built on
// first use.
std::recursive_mutex& Lock() {
  static std::recursive_mutex lock;
  return lock;
}

// port must be in 0..kPorts-1.
Port& PortAt(int port) { return s_Ports[port]; }

// A model without a mode table reports its kind; otherwise offset indexes the table, and
// scePadSetMainMode only accepts offsets inside it.
int Pad::CurrentId() const {
  if (model.modeIds.empty()) return model.kind;
  return model.modeIds[static_cast<std::size_t>(offset)];
}

// A negative extendedId means the model has none, and the current ID is reported instead.
int Pad::ExtendedId() const { return model.extendedId >= 0 ? model.extendedId : CurrentId(); }

}  // namespace host::pad::detail

namespace host::pad {

void SetCueHook(void (*hook)()) { detail::s_CueHook = hook; }

}  // namespace host::pad

using namespace host::pad::detail;

namespace {

// Only slot 0 of each port is accepted.
bool Valid(int port, int slot) { return port >= 0 && port < host::pad::kPorts && slot == 0; }

// The pad of an open port, or null. The caller holds the lock.
Pad* PadOf(int port, int slot) {
  if (!Valid(port, slot)) return nullptr;
  Port& p = PortAt(port);
  if (!p.open || !p.hasPad) return nullptr;
  return &p.pad;
}

// Applies the cues that are due (no lock held: the cues take it), then brings the
// window pads' input in.
void Refresh() {
  if (s_CueHook) s_CueHook();
  std::lock_guard<std::recursive_mutex> guard(Lock());
  RefreshWindowPads();
}

// Starts a request: refused while another is in progress or when a fault says so.
bool StartRequest(Pad& pad, int kind) {
  // A refuse count turns away that many starts, one per call; a fail count instead accepts the
  // request but marks it to fail when it finishes. Example: fail 1 makes the next accepted request
  // report failure and the one after succeed.
  if (pad.request != 0) return false;
  if (pad.refuse > 0) {
    --pad.refuse;
    return false;
  }
  pad.request = kind;
  pad.requestQueries = 0;
  pad.requestFails = false;
  if (pad.fail > 0) {
    --pad.fail;
    pad.requestFails = true;
  }
  return true;
}

void FinishRequest(Pad& pad) {
  // A failed request changes nothing, but it is cleared either way so a new one can start.
  if (!pad.requestFails) {
    switch (pad.request) {
      case 1:  // main mode
        pad.offset = pad.requestArg;
        pad.locked = pad.requestLock;
        pad.pressureOn = false;  // a new mode starts without pressure values
        break;
      case 2:
        pad.pressureOn = true;
        break;
      case 3:
        std::memcpy(pad.align, pad.requestAlign, sizeof pad.align);
        ++pad.alignRequests;
        break;
      default:
        break;
    }
  }
  pad.request = 0;
}

// ID 7 gives 20 bytes with pressure on (status, mode, buttons, four sticks, twelve pressures) and
// 8 without it; ID 2 gives 8; any other ID gives 4, the status, mode and button bytes.
int DataSize(const Pad& pad) {
  const int id = pad.CurrentId();
  if (id == 7) return pad.pressureOn ? 20 : 8;
  if (id == 2) return 8;
  return 4;
}

}  // namespace

// mode is ignored.
int scePadInit(int mode) { return 1; }

int scePadEnd() {
  host::HostCodeScope scope;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  // Closes ports and forgets their buffers, but the pads stay plugged in.
  for (int port = 0; port < host::pad::kPorts; ++port) {
    PortAt(port).open = false;
    PortAt(port).buffer = nullptr;
  }
  return 1;
}

int scePadPortOpen(int port, int slot, void* buffer) {
  host::HostCodeScope scope;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  if (!Valid(port, slot) || !buffer) return 0;
  // kPadBufferAlignment is 64, so the address must be a multiple of 64.
  if (reinterpret_cast<std::uintptr_t>(buffer) % kPadBufferAlignment != 0) return 0;
  Port& p = PortAt(port);
  if (p.open) return 0;
  p.open = true;
  p.buffer = static_cast<u8*>(buffer);
  std::memset(p.buffer, 0, kPadBufferSize);
  return 1;
}

int scePadPortClose(int port, int slot) {
  host::HostCodeScope scope;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  if (!Valid(port, slot) || !PortAt(port).open) return 0;
  PortAt(port).open = false;
  PortAt(port).buffer = nullptr;
  return 1;
}

int scePadGetState(int port, int slot) {
  host::HostCodeScope scope;
  Refresh();
  std::lock_guard<std::recursive_mutex> guard(Lock());
  // A closed port is reported before the pad's presence is checked, so a closed port reads Closed
  // and not Disconnected.
  if (!Valid(port, slot) || !PortAt(port).open) return kPadStateClosed;
  Pad* pad = PadOf(port, slot);
  if (!pad) return kPadStateDisconnected;
  // Each query uses up one pending find and reports FindPad until the count reaches zero.
  if (pad->findQueries > 0) {
    --pad->findQueries;
    return kPadStateFindPad;
  }
  if (pad->request != 0) return kPadStateExecuting;
  return kPadStateStable;
}

int scePadGetReqState(int port, int slot) {
  host::HostCodeScope scope;
  Refresh();
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Pad* pad = PadOf(port, slot);
  if (!pad) return kPadReqFailed;
  if (pad->request == 0) return kPadReqComplete;
  // The first query after a request starts reports Busy; the second finishes it, so every accepted
  // request completes on its second scePadGetReqState.
  if (pad->requestQueries++ == 0) return kPadReqBusy;
  const bool failed = pad->requestFails;
  FinishRequest(*pad);
  return failed ? kPadReqFailed : kPadReqComplete;
}

int scePadInfoMode(int port, int slot, int item, int index) {
  host::HostCodeScope scope;
  Refresh();
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Pad* pad = PadOf(port, slot);
  if (!pad) return -1;
  switch (item) {
    case kPadInfoCurrentId:
      return pad->CurrentId();
    case kPadInfoExtendedId:
      return pad->ExtendedId();
    case kPadInfoCurrentOffset:
      // Without a mode table the offset is always reported as 0.
      return pad->model.modeIds.empty() ? 0 : pad->offset;
    case kPadInfoIdTable: {
      const int count = static_cast<int>(pad->model.modeIds.size());
      if (index == -1) return count;
      return index >= 0 && index < count ? pad->model.modeIds[static_cast<std::size_t>(index)] : -1;
    }
    default:
      return -1;
  }
}

int scePadSetMainMode(int port, int slot, int offset, int lock) {
  host::HostCodeScope scope;
  Refresh();
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Pad* pad = PadOf(port, slot);
  // A pad without a mode table has size 0 here, so it refuses every mode change.
  if (!pad || offset < 0 || offset >= static_cast<int>(pad->model.modeIds.size())) return 0;
  if (!StartRequest(*pad, 1)) return 0;
  pad->requestArg = offset;
  pad->requestLock = lock == kPadModeLock;
  return 1;
}

int scePadRead(int port, int slot, u8* data) {
  host::HostCodeScope scope;
  Refresh();
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Pad* pad = PadOf(port, slot);
  if (!pad) {
    // Marks the data invalid for a closed port or an empty one.
    data[0] = 0xFF;
    return 0;
  }
  u8 bytes[kPadDataSize] = {};
  const int size = DataSize(*pad);
  bytes[0] = 0;
  // High nibble the ID, low nibble the 16-bit words after the first two bytes. Example: ID 7 with
  // pressure gives a size of 20, (20-2)/2 = 9, so the byte is 0x79; without pressure the size is
  // 8, giving 0x73.
  bytes[1] = static_cast<u8>((pad->CurrentId() << 4) | ((size - 2) / 2));
  // Inverted because a held button reads 0 in the data.
  const u16 field = static_cast<u16>(~pad->held);
  bytes[2] = static_cast<u8>(field & 0xFF);
  bytes[3] = static_cast<u8>(field >> 8);
  std::memcpy(bytes + 4, pad->sticks, 4);
  std::memcpy(bytes + 8, pad->pressure, 12);
  // Only the first size bytes are copied; for a short mode the sticks and pressures stay out of
  // the data.
  std::memcpy(data, bytes, static_cast<std::size_t>(size));
  // The library's own copy, as its transfer would have left it.
  Port& p = PortAt(port);
  if (p.buffer) std::memcpy(p.buffer, bytes, static_cast<std::size_t>(size));
  return size;
}

int scePadInfoPressMode(int port, int slot) {
  host::HostCodeScope scope;
  Refresh();
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Pad* pad = PadOf(port, slot);
  // Both conditions are needed: a model that senses pressure and a pad in analog mode.
  return pad && pad->model.pressure && pad->AnalogMode() ? 1 : 0;
}

int scePadEnterPressMode(int port, int slot, u32 mask) {
  host::HostCodeScope scope;
  Refresh();
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Pad* pad = PadOf(port, slot);
  if (!pad || !pad->model.pressure || !pad->AnalogMode()) return 0;
  // mask is ignored; the request, once finished, turns pressure on for every button.
  return StartRequest(*pad, 2) ? 1 : 0;
}

int scePadExitPressMode(int port, int slot) {
  host::HostCodeScope scope;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Pad* pad = PadOf(port, slot);
  if (!pad) return 0;
  // Takes effect at once, without a request, and skips Refresh.
  pad->pressureOn = false;
  return 1;
}

int scePadInfoAct(int port, int slot, int actuator, int item) {
  host::HostCodeScope scope;
  Refresh();
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Pad* pad = PadOf(port, slot);
  if (!pad) return -1;
  if (actuator == -1) return pad->model.actuators;
  if (actuator < 0 || actuator >= pad->model.actuators) return -1;
  // Actuator 0 reports function 1 and any other reports 2; items other than kPadActFunction give
  // 0.
  return item == kPadActFunction ? (actuator == 0 ? 1 : 2) : 0;
}

int scePadSetActAlign(int port, int slot, const u8* align) {
  host::HostCodeScope scope;
  Refresh();
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Pad* pad = PadOf(port, slot);
  if (!pad || pad->model.actuators == 0) return 0;
  if (!StartRequest(*pad, 3)) return 0;
  // The alignment waits in requestAlign and only reaches align when the request finishes
  // successfully.
  std::memcpy(pad->requestAlign, align, sizeof pad->requestAlign);
  return 1;
}

int scePadSetActDirect(int port, int slot, const u8* values) {
  host::HostCodeScope scope;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Pad* pad = PadOf(port, slot);
  if (!pad || pad->model.actuators == 0) return 0;
  std::memcpy(pad->values, values, sizeof pad->values);
  // The values are kept for every pad, but only a live pad's go to the window, mapped through the
  // alignment already applied.
  ++pad->directSends;
  if (pad->live) WindowRumble(port, pad->values, pad->align);
  return 1;
}
