#include "platform/machine/EeGameCode.h"
#include "platform/journal/HostJournal.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/inputscript/InputScript.h"
#include "platform/lgdev/LgDevHost.h"
#include "platform/machine/Machine.h"
#include "platform/machine/MachineOptions.h"
#include "platform/pad/PadHost.h"

namespace host::journal {

namespace {

constexpr int kMaxFiles = 4;

std::mutex s_Lock;
std::string s_Place;
std::FILE* s_Files[kMaxFiles] = {};
// The pads and wheels plugged in, pulled out and switched since the machine's boot, as
// input-script cues, and the notes beside the journal being recorded (null: none).
std::vector<std::string> s_Plugs;
std::FILE* s_Notes = nullptr;

bool PlainName(const char* name) {
  if (!name || !*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  return std::strpbrk(name, "/\\:") == nullptr;
}

std::string PathOf(const char* name) { return s_Place + "/" + name; }

void CloseAll() {
  for (std::FILE*& f : s_Files) {
    if (f) std::fclose(f);
    f = nullptr;
  }
  if (s_Notes) std::fclose(s_Notes);
  s_Notes = nullptr;
}

// "events.jnl" -> "events.devices".
std::string NotesNameOf(const char* journalName) {
  std::string name = journalName;
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name + ".devices";
}

// A plug as a cue of the field it happened in; written out at once while noting, so
// that a run the machine stops keeps its notes as it keeps its journal.
void Note(const std::string& words) {
  const std::string cue = std::to_string(host::FieldCount()) + " " + words;
  std::lock_guard<std::mutex> guard(s_Lock);
  s_Plugs.push_back(cue);
  if (!s_Notes) return;
  std::fprintf(s_Notes, "%s\n", cue.c_str());
  std::fflush(s_Notes);
}

void PadPlugged(int port, const char* verb, int value) {
  char words[64];
  if (std::strcmp(verb, "remove") == 0)
    std::snprintf(words, sizeof words, "pad %d %s", port, verb);
  else
    std::snprintf(words, sizeof words, "pad %d %s %d", port, verb, value);
  Note(words);
}

// A wheel is named after its device number in the notes, so that a replay's wheels
// are told apart as the recording's were.
void WheelPlugged(int device, bool attached, int type, int usbPort) {
  char words[96];
  if (attached)
    std::snprintf(words, sizeof words, "wheel device%d attach %d %d", device, type, usbPort);
  else
    std::snprintf(words, sizeof words, "wheel device%d remove", device);
  Note(words);
}

}  // namespace

bool ResetAtBoot(const MachineOptions& options, std::string* error) {
  host::HostCodeScope scope;
  // The watches are set with no lock of ours held: the pads call them under theirs.
  pad::SetPlugWatch(&PadPlugged);
  lgdev::SetPlugWatch(&WheelPlugged);
  std::lock_guard<std::mutex> guard(s_Lock);
  CloseAll();
  s_Plugs.clear();
  s_Place.clear();
  if (options.journalDir.empty()) return true;
  struct stat st {};
  if (stat(options.journalDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *error = "journal place \"" + options.journalDir + "\" is not a directory";
    return false;
  }
  s_Place = options.journalDir;
  return true;
}

void SetPlace(const std::string& directory) {
  host::HostCodeScope scope;
  std::lock_guard<std::mutex> guard(s_Lock);
  CloseAll();
  s_Place = directory;
}

const std::string& Place() { return s_Place; }

bool HasPlace() {
  host::HostCodeScope scope;
  std::lock_guard<std::mutex> guard(s_Lock);
  return !s_Place.empty();
}

int OpenWrite(const char* name) {
  host::HostCodeScope scope;
  std::lock_guard<std::mutex> guard(s_Lock);
  if (s_Place.empty() || !PlainName(name)) return -1;
  for (int fd = 0; fd < kMaxFiles; ++fd) {
    if (s_Files[fd]) continue;
    s_Files[fd] = std::fopen(PathOf(name).c_str(), "wb");
    return s_Files[fd] ? fd : -1;
  }
  return -1;
}

int Write(int fd, const void* src, int n) {
  host::HostCodeScope scope;
  std::lock_guard<std::mutex> guard(s_Lock);
  if (fd < 0 || fd >= kMaxFiles || !s_Files[fd] || n < 0) return -1;
  return std::fwrite(src, 1, static_cast<std::size_t>(n), s_Files[fd]) == static_cast<std::size_t>(n) ? n : -1;
}

int Flush(int fd) {
  host::HostCodeScope scope;
  std::lock_guard<std::mutex> guard(s_Lock);
  if (fd < 0 || fd >= kMaxFiles || !s_Files[fd]) return -1;
  return std::fflush(s_Files[fd]) == 0 ? 0 : -1;
}

int Close(int fd) {
  host::HostCodeScope scope;
  std::lock_guard<std::mutex> guard(s_Lock);
  if (fd < 0 || fd >= kMaxFiles || !s_Files[fd]) return -1;
  const int r = std::fclose(s_Files[fd]);
  s_Files[fd] = nullptr;
  return r == 0 ? 0 : -1;
}

bool Load(const char* name, std::vector<u8>* bytes, std::string* why) {
  host::HostCodeScope scope;
  std::lock_guard<std::mutex> guard(s_Lock);
  bytes->clear();
  why->clear();
  if (s_Place.empty() || !PlainName(name)) return false;
  std::FILE* f = std::fopen(PathOf(name).c_str(), "rb");
  if (!f) {
    if (errno != ENOENT) *why = std::strerror(errno);
    return false;
  }
  u8 chunk[4096];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes->insert(bytes->end(), chunk, chunk + n);
  // A folder of that name opens and fails its first read.
  if (std::ferror(f)) *why = std::strerror(errno);
  std::fclose(f);
  if (!why->empty()) bytes->clear();
  return why->empty();
}

std::string PathIn(const char* name) {
  host::HostCodeScope scope;
  std::lock_guard<std::mutex> guard(s_Lock);
  return s_Place.empty() ? std::string() : PathOf(name);
}

void NoteDevices(const char* journalName) {
  host::HostCodeScope scope;
  std::lock_guard<std::mutex> guard(s_Lock);
  if (s_Place.empty() || !PlainName(journalName)) return;
  if (s_Notes) std::fclose(s_Notes);
  s_Notes = std::fopen(PathOf(NotesNameOf(journalName).c_str()).c_str(), "w");
  if (!s_Notes) return;
  std::fprintf(s_Notes, "# The pads and wheels plugged in while %s was recorded (input-script cues); its\n"
               "# replay plugs them in again.\n", journalName);
  for (const std::string& cue : s_Plugs) std::fprintf(s_Notes, "%s\n", cue.c_str());
  std::fflush(s_Notes);
}

void EndDeviceNotes() {
  host::HostCodeScope scope;
  std::lock_guard<std::mutex> guard(s_Lock);
  if (s_Notes) std::fclose(s_Notes);
  s_Notes = nullptr;
}

bool PlugNotedDevices(const char* journalName, std::string* why) {
  host::HostCodeScope scope;
  const std::string name = NotesNameOf(journalName);
  std::vector<u8> bytes;
  if (!Load(name.c_str(), &bytes, why)) {
    // None noted (a journal recorded elsewhere, or before the notes were kept): the
    // replay plugs nothing in.
    if (why->empty()) return true;
    *why = "the devices noted beside the input journal, \"" + PathIn(name.c_str()) + "\", cannot be read: " + *why;
    return false;
  }
  std::string error;
  if (!script::AddCues(std::string(bytes.begin(), bytes.end()), PathIn(name.c_str()), &error)) {
    *why = "the devices noted beside the input journal are no cues: " + error;
    return false;
  }
  return true;
}

void RefuseReplay(const std::string& why) {
  host::HostCodeScope scope;
  host::Halt(kExitBadOptions, why);
}

}  // namespace host::journal
