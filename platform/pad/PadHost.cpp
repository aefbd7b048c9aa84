// The host's side of the pads: plugging pads in and working them.
#include "platform/pad/PadHost.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/machine/EeGameCode.h"
#include "platform/machine/Machine.h"
#include "platform/machine/MachineOptions.h"
#include "platform/pad/PadModel_local.h"
#include "platform/pad/PadWait.h"

namespace host::pad {

using namespace detail;

namespace {

// Valid ports are 0 to kPorts - 1.
bool ValidPort(int port) { return port >= 0 && port < kPorts; }

// Null for an out-of-range or empty port, so the setters below silently ignore such ports; callers
// hold the lock.
Pad* PadAt(int port) {
  if (!ValidPort(port) || !PortAt(port).hasPad) return nullptr;
  return &PortAt(port).pad;
}

}  // namespace

// Only kind 7 keeps the PadSpec defaults (modes {4, 7}, pressure, two actuators). Any other kind
// gets an empty mode table, no pressure and no actuators: SpecOfKind(4) is kind 4 without modes.
PadSpec SpecOfKind(int kind) {
  host::HostCodeScope scope;
  PadSpec model;
  model.kind = kind;
  if (kind != 7) {
    model.modeIds.clear();
    model.pressure = false;
    model.actuators = 0;
  }
  return model;
}

namespace {

// A headless run (nobody at its pads), what else drives them, and its wait for a press:
// the machine time the wait began and of its last call (-1: none).
bool s_StopWhenAwaited = false;
ScriptInputToCome s_ScriptInputToCome = nullptr;
// How a replay ended, appended to the halt message when it is not empty.
std::string s_ReplayEnded;
std::int64_t s_WaitBeganNs = -1;
std::int64_t s_LastWaitNs = -1;
// Told of the pads plugged in, pulled out and switched.
PlugWatch s_PlugWatch = nullptr;

}  // namespace

void SetScriptInputToCome(ScriptInputToCome hook) {
  host::HostCodeScope scope;
  s_ScriptInputToCome = hook;
}

void NoteReplayEnded(const std::string& what) {
  host::HostCodeScope scope;
  s_ReplayEnded = what;
}

bool ResetAtBoot(const MachineOptions& options, std::string* error) {
  host::HostCodeScope scope;
  // Read once per boot; host_AwaitPadPress returns at once while it is false.
  s_StopWhenAwaited = options.stopWhenPadsAwaited;
  s_ReplayEnded.clear();
  s_WaitBeganNs = -1;
  s_LastWaitNs = -1;
  Reset();
  return true;
}

void Reset() {
  host::HostCodeScope scope;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  // Assigning a fresh Port closes it, forgets its buffer and drops its pad without telling the
  // plug watch.
  for (int port = 0; port < kPorts; ++port) PortAt(port) = Port{};
}

void AttachPad(int port, int kind) { AttachPad(port, SpecOfKind(kind)); }

void AttachPad(int port, const PadSpec& model) {
  host::HostCodeScope scope;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  if (!ValidPort(port)) return;
  Port& p = PortAt(port);
  // A fresh Pad also resets held buttons, centred sticks, requests and fault counts, so
  // re-attaching replaces every earlier state.
  p.pad = Pad{};
  p.pad.model = model;
  // startOffset is clamped into the mode table: 5 with modes {4, 7} gives 1, and an empty table
  // gives 0.
  p.pad.offset = model.modeIds.empty() ? 0 : std::clamp(model.startOffset, 0, static_cast<int>(model.modeIds.size()) - 1);
  p.hasPad = true;
  NotePlug(port, "attach", model.kind);
}

void RemovePad(int port) {
  host::HostCodeScope scope;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  if (!ValidPort(port) || !PortAt(port).hasPad) return;
  // The pad's state stays in the port, but PadAt no longer returns it; the next AttachPad
  // overwrites it.
  PortAt(port).hasPad = false;
  NotePlug(port, "remove", 0);
}

bool HasPad(int port) {
  host::HostCodeScope scope;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  return PadAt(port) != nullptr;
}

void SetButtons(int port, u16 held) {
  host::HostCodeScope scope;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  if (Pad* pad = PadAt(port)) pad->held = held;
}

void SetStick(int port, int index, u8 value) {
  host::HostCodeScope scope;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  // Indexes outside 0-3 are ignored.
  if (Pad* pad = PadAt(port); pad && index >= 0 && index < 4) pad->sticks[index] = value;
}

void SetPressure(int port, int index, u8 value) {
  host::HostCodeScope scope;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  if (Pad* pad = PadAt(port); pad && index >= 0 && index < 12) pad->pressure[index] = value;
}

void SwitchMode(int port, int offset) {
  host::HostCodeScope scope;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Pad* pad = PadAt(port);
  // The offset must index the mode table, so pads without modes never switch. Switching also turns
  // pressure off.
  if (!pad || offset < 0 || offset >= static_cast<int>(pad->model.modeIds.size())) return;
  pad->offset = offset;
  pad->pressureOn = false;
  NotePlug(port, "mode", offset);
}

void SetPlugWatch(PlugWatch watch) {
  host::HostCodeScope scope;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  s_PlugWatch = watch;
}

void detail::NotePlug(int port, const char* verb, int value) {
  // Takes no lock of its own: every caller here already holds it, and SetPlugWatch sets the watch
  // under the same lock.
  if (s_PlugWatch) s_PlugWatch(port, verb, value);
}

void RefuseRequests(int port, int count) {
  host::HostCodeScope scope;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  // The count replaces any earlier one rather than adding to it.
  if (Pad* pad = PadAt(port)) pad->refuse = count;
}

void FailRequests(int port, int count) {
  host::HostCodeScope scope;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  if (Pad* pad = PadAt(port)) pad->fail = count;
}

PadView View(int port) {
  host::HostCodeScope scope;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  PadView view;
  const Pad* pad = PadAt(port);
  // An absent pad gives the default view, with present false.
  if (!pad) return view;
  view.present = true;
  view.currentId = pad->CurrentId();
  view.offset = pad->offset;
  view.locked = pad->locked;
  view.pressureOn = pad->pressureOn;
  std::memcpy(view.align, pad->align, sizeof view.align);
  std::memcpy(view.values, pad->values, sizeof view.values);
  view.alignRequests = pad->alignRequests;
  view.directSends = pad->directSends;
  return view;
}

}  // namespace host::pad

void host_AwaitPadPress() {
  using namespace host::pad;
  if (!s_StopWhenAwaited) return;
  host::HostCodeScope scope;
  std::string script;
  // While the script has cues to come, the wait clock is cleared, so a halt needs a full
  // kPadWaitSeconds of waiting after the cues end.
  if (s_ScriptInputToCome && s_ScriptInputToCome(&script)) {
    // The script's cues still to come may press a button.
    s_WaitBeganNs = s_LastWaitNs = -1;
    return;
  }
  const auto now = static_cast<std::int64_t>(host::Now());
  // A wait window starts at the first call, or anew when more than kPadWaitGapSeconds passed since
  // the previous call; calls that come often keep one window running until it reaches
  // kPadWaitSeconds.
  if (s_WaitBeganNs < 0 || static_cast<double>(now - s_LastWaitNs) > kPadWaitGapSeconds * 1e9) s_WaitBeganNs = now;
  s_LastWaitNs = now;
  if (static_cast<double>(now - s_WaitBeganNs) < kPadWaitSeconds * 1e9) return;
  // The text the hook filled in names what drove the pads.
  std::string drove = script.empty() ? "no input script" : script;
  if (!s_ReplayEnded.empty()) drove += " and " + s_ReplayEnded;
  const std::string text =
      "headless with " + drove + ", the program waited " + std::to_string(static_cast<int>(kPadWaitSeconds)) +
      " s for a pad button that nothing can press: give --input-script=FILE (pads and wheels worked on cue), "
      "console commands that run without a person (+runsession, +play; --help lists them), or run it in a window";
  std::fprintf(stderr, "%s\n", text.c_str());
  // The message goes to stderr and to Halt with the nobody-at-the-pads exit code.
  host::Halt(host::kExitNobodyAtThePads, text);
}
