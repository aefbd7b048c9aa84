#include "platform/machine/EeGameCode.h"
#include "platform/journal/HostJournal.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/machine/Machine.h"
#include "platform/machine/MachineOptions.h"

namespace host::journal {

namespace {

constexpr int kMaxFiles = 4;

std::mutex s_Lock;
std::string s_Place;
std::FILE* s_Files[kMaxFiles] = {};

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
}

}  // namespace

bool ResetAtBoot(const MachineOptions& options, std::string* error) {
  host::HostCodeScope scope;
  std::lock_guard<std::mutex> guard(s_Lock);
  CloseAll();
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

void RefuseReplay(const std::string& why) {
  host::HostCodeScope scope;
  host::Halt(kExitBadOptions, why);
}

}  // namespace host::journal
