// The window's pads: the keyboard and game controllers, as the window's thread
// publishes them in the host's input snapshot.
//
// Port 0 has a pad while the window is up (the keyboard, with the first game controller
// on top of it); a second game controller becomes the pad in port 1. Both are analog
// pads with pressure values (kind 7). A scripted or test pad keeps its port. The
// actuators' values go back to the window as rumble requests.
#include <cstring>

#include "platform/input/HostInput.h"
#include "platform/pad/PadModel_local.h"

namespace host::pad::detail {

namespace {

void Plug(int port, bool present) {
  Port& p = PortAt(port);
  if (p.hasPad && !p.pad.live) return;  // a scripted pad keeps the port
  if (present && !p.hasPad) {
    p.pad = Pad{};
    p.pad.model = SpecOfKind(7);
    p.pad.live = true;
    p.hasPad = true;
    NotePlug(port, "attach", p.pad.model.kind);
  } else if (!present && p.hasPad) {
    p.hasPad = false;
    NotePlug(port, "remove", 0);
  }
}

}  // namespace

void RefreshWindowPads() {
  const input::Snapshot now = input::Read();
  for (int port = 0; port < kPorts; ++port) {
    const input::PadInput& in = now.pads[port];
    Plug(port, in.present);
    Port& p = PortAt(port);
    if (!p.hasPad || !p.pad.live) continue;
    p.pad.held = in.held;
    std::memcpy(p.pad.sticks, in.sticks, sizeof p.pad.sticks);
    std::memcpy(p.pad.pressure, in.pressure, sizeof p.pad.pressure);
  }
}

void WindowRumble(int port, const u8 values[6], const u8 align[6]) {
  input::PadRumble rumble;
  rumble.port = port;
  for (int i = 0; i < 6; ++i) {
    if (align[i] == 0) rumble.small = values[i];
    if (align[i] == 1) rumble.large = values[i];
  }
  input::Request(rumble);
}

}  // namespace host::pad::detail
