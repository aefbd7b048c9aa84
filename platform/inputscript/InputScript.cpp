#include "platform/inputscript/InputScript.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/lgdev/LgDevHost.h"
#include "platform/machine/EeGameCode.h"
#include "platform/machine/Machine.h"
#include "platform/machine/MachineOptions.h"
#include "platform/mc/McHost.h"
#include "platform/pad/PadHost.h"
#include "platform/pad/PadWait.h"

namespace host::script {

namespace {

// Guards the cues. The pads' and wheels' calls it makes take their own locks after it;
// they never call back into it.
std::mutex s_Lock;
std::vector<Cue> s_Cues;    // in field order
std::size_t s_NextCue = 0;  // the first cue not applied yet
std::map<std::string, int> s_ScriptWheels;  // the script's wheel names -> device numbers
std::string s_Name;         // the script's file ("" = none loaded)
std::size_t s_ScriptCues = 0;        // of the cues, the script's own (not added ones)
std::uint64_t s_ScriptLastField = 0;  // the field of the script's last cue

// A whole word as an integer in [lo, hi]: decimal digits (leading zeros are zeros, not
// an octal mark), or hexadecimal digits after "0x".
bool Number(const std::string& word, long lo, long hi, long* out) {
  const char* first = word.data();
  const char* last = first + word.size();
  int base = 10;
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    first += 2;
    base = 16;
  }
  if (first == last || *first == '-' || *first == '+') return false;
  long v = 0;
  const auto [end, error] = std::from_chars(first, last, v, base);
  if (error != std::errc() || end != last || v < lo || v > hi) return false;
  *out = v;
  return true;
}

// Checks a cue's words; with apply set also carries it out. False with a message.
bool Cue_(const std::vector<std::string>& w, bool apply, std::string* error) {
  auto bad = [&](const std::string& why) {
    *error = why;
    return false;
  };
  if (w.size() < 4) return bad("expected FIELD pad|wheel|card WHICH VERB ...");
  const std::string& verb = w[3];
  long a = 0, b = 0;
  if (w[1] == "pad") {
    long port = 0;
    if (!Number(w[2], 0, pad::kPorts - 1, &port)) return bad("pad port must be 0 or 1");
    const int p = static_cast<int>(port);
    if (verb == "attach") {
      if (w.size() != 5 || !Number(w[4], 0, 15, &a)) return bad("attach takes a terminal ID (0 to 15)");
      if (apply) pad::AttachPad(p, static_cast<int>(a));
    } else if (verb == "remove") {
      if (w.size() != 4) return bad("remove takes nothing");
      if (apply) pad::RemovePad(p);
    } else if (verb == "buttons") {
      if (w.size() != 5 || !Number(w[4], 0, 0xFFFF, &a)) return bad("buttons takes a 16-bit mask of held buttons");
      if (apply) pad::SetButtons(p, static_cast<u16>(a));
    } else if (verb == "stick" || verb == "pressure") {
      const long count = verb == "stick" ? 4 : 12;
      if (w.size() != 6 || !Number(w[4], 0, count - 1, &a) || !Number(w[5], 0, 255, &b))
        return bad(verb + " takes an index (0 to " + std::to_string(count - 1) + ") and a value (0 to 255)");
      if (apply && verb == "stick") pad::SetStick(p, static_cast<int>(a), static_cast<u8>(b));
      if (apply && verb == "pressure") pad::SetPressure(p, static_cast<int>(a), static_cast<u8>(b));
    } else if (verb == "mode") {
      if (w.size() != 5 || !Number(w[4], 0, 15, &a)) return bad("mode takes a mode table offset");
      if (apply) pad::SwitchMode(p, static_cast<int>(a));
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
      if (w.size() != 6 || !Number(w[4], 0, lgdev::kMaxDeviceType, &a) || !Number(w[5], 0, lgdev::kMaxUsbPort, &b))
        return bad("attach takes a device type (0 to " + std::to_string(lgdev::kMaxDeviceType) + ") and a USB port (0 to " +
                   std::to_string(lgdev::kMaxUsbPort) + ")");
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
  if (w[1] == "card") {
    long port = 0;
    if (!Number(w[2], 0, mc::kPorts - 1, &port)) return bad("card port must be 0 or 1");
    const int p = static_cast<int>(port);
    if (verb == "insert" || verb == "swap") {
      // A swap is a pull and an insertion at once: the port never reports an empty slot.
      if (w.size() != 5) return bad(verb + " takes the card's host directory");
      if (apply) {
        std::string why;
        if (!mc::Insert(p, w[4], &why)) std::fprintf(stderr, "input script: %s\n", why.c_str());
      }
    } else if (verb == "remove") {
      if (w.size() != 4) return bad("remove takes nothing");
      if (apply) mc::Remove(p);
    } else {
      return bad("unknown card verb \"" + verb + "\"");
    }
    return true;
  }
  return bad("expected \"pad\", \"wheel\" or \"card\", got \"" + w[1] + "\"");
}

// The pads' wait for a press: whether cues are still to come, else what the script was.
bool CuesToCome(std::string* what) {
  host::HostCodeScope scope;
  std::lock_guard<std::mutex> guard(s_Lock);
  if (s_NextCue < s_Cues.size()) return true;
  if (s_Name.empty()) {
    what->clear();
  } else if (s_ScriptCues == 0) {
    *what = "the input script \"" + s_Name + "\", which has no cues";
  } else {
    *what = "the input script \"" + s_Name + "\" played to its last cue (field " +
            std::to_string(s_ScriptLastField) + ")";
  }
  return false;
}

// The whole file; false with a message when it cannot be read.
bool ReadText(const std::string& path, std::string* text, std::string* error) {
  // A folder opens as a file does and fails its first read: it is no script.
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f) {
    char chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text->append(chunk, n);
    const bool failed = std::ferror(f) != 0;
    const int why = errno;
    std::fclose(f);
    if (!failed) return true;
    errno = why;
  }
  *error = "cannot read the input script \"" + path + "\": " + std::strerror(errno);
  return false;
}

// Reads a script's cues (caller holds the lock); false with "name:line: message".
bool ParseCues(const std::string& text, const std::string& name, std::vector<Cue>* out, std::string* error) {
  std::vector<Cue> cues;
  std::istringstream lines(text);
  std::string line;
  int lastNumber = 0;  // the line of the last cue
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::string body = line.substr(0, line.find('#'));
    std::istringstream words(body);
    Cue cue;
    cue.line = line;
    for (std::string w; words >> w;) cue.words.push_back(w);
    if (cue.words.empty()) continue;
    long field = 0;
    std::string why;
    if (!Number(cue.words[0], 0, LONG_MAX, &field)) {
      why = "a cue starts with its field number";
    } else if (!cues.empty() && static_cast<std::uint64_t>(field) < cues.back().field) {
      // A cue of an earlier field than the line before it is a slip (a field mistyped, a
      // line put in the wrong place): played in field order it would move away from the
      // cues around it, so the script is refused.
      why = "the cue's field " + std::to_string(field) + " comes before field " +
            std::to_string(cues.back().field) + " of line " + std::to_string(lastNumber) +
            ": the cues go in field order";
    } else {
      Cue_(cue.words, false, &why);
    }
    if (!why.empty()) {
      *error = name + ":" + std::to_string(number) + ": " + why;
      return false;
    }
    cue.field = static_cast<std::uint64_t>(field);
    cues.push_back(std::move(cue));
    lastNumber = number;
  }
  *out = std::move(cues);
  return true;
}

}  // namespace

bool ResetAtBoot(const MachineOptions& options, std::string* error) {
  host::HostCodeScope scope;
  Reset();
  pad::SetCueHook(&ApplyDueCues);
  lgdev::SetCueHook(&ApplyDueCues);
  mc::SetCueHook(&ApplyDueCues);
  pad::SetScriptInputToCome(&CuesToCome);
  return options.inputScript.empty() || LoadScript(options.inputScript, error);
}

void Reset() {
  host::HostCodeScope scope;
  std::lock_guard<std::mutex> guard(s_Lock);
  s_Cues.clear();
  s_NextCue = 0;
  s_ScriptWheels.clear();
  s_Name.clear();
  s_ScriptCues = 0;
  s_ScriptLastField = 0;
}

bool LoadScript(const std::string& path, std::string* error) {
  host::HostCodeScope scope;
  std::string text;
  if (!ReadText(path, &text, error)) return false;
  return ParseScript(text, path, error);
}

bool ParseScript(const std::string& text, const std::string& name, std::string* error) {
  host::HostCodeScope scope;
  std::lock_guard<std::mutex> guard(s_Lock);
  std::vector<Cue> cues;
  if (!ParseCues(text, name, &cues, error)) return false;
  s_ScriptCues = cues.size();
  s_ScriptLastField = cues.empty() ? 0 : cues.back().field;
  s_Cues = std::move(cues);
  s_NextCue = 0;
  s_Name = name;
  return true;
}

bool AddCues(const std::string& text, const std::string& name, std::string* error) {
  host::HostCodeScope scope;
  std::lock_guard<std::mutex> guard(s_Lock);
  std::vector<Cue> cues;
  if (!ParseCues(text, name, &cues, error)) return false;
  // The cues still to come and the new ones, in field order; of one field the cues
  // that were there first go first.
  s_Cues.insert(s_Cues.end(), std::make_move_iterator(cues.begin()), std::make_move_iterator(cues.end()));
  std::stable_sort(s_Cues.begin() + static_cast<std::ptrdiff_t>(s_NextCue), s_Cues.end(),
                   [](const Cue& x, const Cue& y) { return x.field < y.field; });
  return true;
}

void ApplyDueCues() {
  host::HostCodeScope scope;
  std::lock_guard<std::mutex> guard(s_Lock);
  if (s_NextCue >= s_Cues.size()) return;
  const std::uint64_t field = host::FieldCount();
  std::string ignored;
  while (s_NextCue < s_Cues.size() && s_Cues[s_NextCue].field <= field) {
    Cue_(s_Cues[s_NextCue].words, true, &ignored);
    ++s_NextCue;
  }
}

}  // namespace host::script
