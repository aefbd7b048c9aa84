// The host's side of the pads: plugging pads in, working them, and the input script.
#include "platform/machine/EeGameCode.h"
#include "platform/pad/PadHost.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/machine/MachineOptions.h"
#include "platform/lgdev/LgDevHost.h"
#include "platform/machine/Machine.h"
#include "platform/pad/PadModel_local.h"

namespace host::pad {

using namespace detail;

namespace {

std::vector<Cue> s_Cues;    // in field order
std::size_t s_NextCue = 0;  // the first cue not applied yet
std::map<std::string, int> s_ScriptWheels;  // the script's wheel names -> device numbers

bool ValidPort(int port) { return port >= 0 && port < kPorts; }

Pad* PadAt(int port) {
  if (!ValidPort(port) || !PortAt(port).hasPad) return nullptr;
  return &PortAt(port).pad;
}

// A whole word as an integer in [lo, hi] (decimal, or hexadecimal with 0x).
bool Number(const std::string& word, long lo, long hi, long* out) {
  if (word.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 0);
  if (*end != '\0' || errno != 0 || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Checks a cue's words; with apply set also carries it out. False with a message.
bool Cue_(const std::vector<std::string>& w, bool apply, std::string* error) {
  auto bad = [&](const std::string& why) {
    *error = why;
    return false;
  };
  if (w.size() < 4) return bad("expected FIELD pad|wheel WHICH VERB ...");
  const std::string& verb = w[3];
  long a = 0, b = 0;
  if (w[1] == "pad") {
    long port = 0;
    if (!Number(w[2], 0, kPorts - 1, &port)) return bad("pad port must be 0 or 1");
    const int p = static_cast<int>(port);
    if (verb == "attach") {
      if (w.size() != 5 || !Number(w[4], 0, 15, &a)) return bad("attach takes a terminal ID (0 to 15)");
      if (apply) AttachPad(p, static_cast<int>(a));
    } else if (verb == "remove") {
      if (w.size() != 4) return bad("remove takes nothing");
      if (apply) RemovePad(p);
    } else if (verb == "buttons") {
      if (w.size() != 5 || !Number(w[4], 0, 0xFFFF, &a)) return bad("buttons takes a 16-bit mask of held buttons");
      if (apply) SetButtons(p, static_cast<u16>(a));
    } else if (verb == "stick" || verb == "pressure") {
      const long count = verb == "stick" ? 4 : 12;
      if (w.size() != 6 || !Number(w[4], 0, count - 1, &a) || !Number(w[5], 0, 255, &b))
        return bad(verb + " takes an index (0 to " + std::to_string(count - 1) + ") and a value (0 to 255)");
      if (apply && verb == "stick") SetStick(p, static_cast<int>(a), static_cast<u8>(b));
      if (apply && verb == "pressure") SetPressure(p, static_cast<int>(a), static_cast<u8>(b));
    } else if (verb == "mode") {
      if (w.size() != 5 || !Number(w[4], 0, 15, &a)) return bad("mode takes a mode table offset");
      if (apply) SwitchMode(p, static_cast<int>(a));
    } else {
      return bad("unknown pad verb \"" + verb + "\"");
    }
    return true;
  }
  if (w[1] == "wheel") {
    const std::string& name = w[2];
    auto it = s_ScriptWheels.find(name);
    const int device = it == s_ScriptWheels.end() ? 0 : it->second;
    if (verb == "attach") {
      if (w.size() != 6 || !Number(w[4], 0, INT_MAX, &a) || !Number(w[5], 0, 255, &b))
        return bad("attach takes a device type and a USB port");
      if (apply) s_ScriptWheels[name] = lgdev::AttachDevice(static_cast<int>(a), static_cast<int>(b));
    } else if (verb == "remove") {
      if (w.size() != 4) return bad("remove takes nothing");
      if (apply && device) lgdev::RemoveDevice(device);
      if (apply) s_ScriptWheels.erase(name);
    } else if (verb == "byte") {
      if (w.size() != 6 || !Number(w[4], 0, 15, &a) || !Number(w[5], 0, 255, &b))
        return bad("byte takes an offset (0 to 15) and a value (0 to 255)");
      if (apply && device) lgdev::SetRecordByte(device, static_cast<int>(a), static_cast<u8>(b));
    } else if (verb == "buttons") {
      if (w.size() != 5 || !Number(w[4], 0, 0xFFFFFFFFL, &a)) return bad("buttons takes a 32-bit mask");
      if (apply && device) lgdev::SetButtons(device, static_cast<u32>(a));
    } else {
      return bad("unknown wheel verb \"" + verb + "\"");
    }
    return true;
  }
  return bad("expected \"pad\" or \"wheel\", got \"" + w[1] + "\"");
}

}  // namespace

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

bool ResetAtBoot(const MachineOptions& options, std::string* error) {
  host::HostCodeScope scope;
  Reset();
  if (!options.headless) StartWindowPads();
  lgdev::SetCueHook(&ApplyDueCues);
  const std::string script = options.inputScript;
  return script.empty() || LoadScript(script, error);
}

void Reset() {
  host::HostCodeScope scope;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  StopWindowPads();
  for (int port = 0; port < kPorts; ++port) PortAt(port) = Port{};
  s_Cues.clear();
  s_NextCue = 0;
  s_ScriptWheels.clear();
}

void AttachPad(int port, int kind) { AttachPad(port, SpecOfKind(kind)); }

void AttachPad(int port, const PadSpec& model) {
  host::HostCodeScope scope;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  if (!ValidPort(port)) return;
  Port& p = PortAt(port);
  p.pad = Pad{};
  p.pad.model = model;
  p.pad.offset = model.modeIds.empty() ? 0 : std::clamp(model.startOffset, 0, static_cast<int>(model.modeIds.size()) - 1);
  p.hasPad = true;
}

void RemovePad(int port) {
  host::HostCodeScope scope;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  if (ValidPort(port)) PortAt(port).hasPad = false;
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
  if (!pad || offset < 0 || offset >= static_cast<int>(pad->model.modeIds.size())) return;
  pad->offset = offset;
  pad->pressureOn = false;
}

void RefuseRequests(int port, int count) {
  host::HostCodeScope scope;
  std::lock_guard<std::recursive_mutex> guard(Lock());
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

bool LoadScript(const std::string& path, std::string* error) {
  host::HostCodeScope scope;
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read the input script \"" + path + "\"";
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  return ParseScript(text.str(), path, error);
}

bool ParseScript(const std::string& text, const std::string& name, std::string* error) {
  host::HostCodeScope scope;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  std::vector<Cue> cues;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::string body = line.substr(0, line.find('#'));
    std::istringstream words(body);
    Cue cue;
    cue.line = line;
    for (std::string w; words >> w;) cue.words.push_back(w);
    if (cue.words.empty()) continue;
    long field = 0;
    std::string why;
    if (!Number(cue.words[0], 0, LONG_MAX, &field)) why = "a cue starts with its field number";
    else if (!Cue_(cue.words, false, &why)) {}
    if (!why.empty()) {
      *error = name + ":" + std::to_string(number) + ": " + why;
      return false;
    }
    cue.field = static_cast<std::uint64_t>(field);
    cues.push_back(std::move(cue));
  }
  std::stable_sort(cues.begin(), cues.end(), [](const Cue& a, const Cue& b) { return a.field < b.field; });
  s_Cues = std::move(cues);
  s_NextCue = 0;
  return true;
}

void ApplyDueCues() {
  host::HostCodeScope scope;
  std::lock_guard<std::recursive_mutex> guard(Lock());
  if (s_NextCue >= s_Cues.size()) return;
  const std::uint64_t field = host::FieldCount();
  std::string ignored;
  while (s_NextCue < s_Cues.size() && s_Cues[s_NextCue].field <= field) {
    Cue_(s_Cues[s_NextCue].words, true, &ignored);
    ++s_NextCue;
  }
}

}  // namespace host::pad
