#include "frontend/card/mc_Manager.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "core/files/fs_FileSystem.h"
#include "core/memory/mem_Heap.h"
#include "core/system/Region.h"
#include "core/system/sys_Thread.h"
#include "frontend/card/mc_SaveFiles.h"
#include "platform/ee/MakeSema.h"
#include "platform/mc/libmc.h"

namespace {

// Request states.
enum : int {
  kIdle = 0,
  kFormat = 2,
  kSaveOptions = 26,
  kLoadOptions = 32,
  kLoadFile = 40,
  kSaveFile = 41,
};

constexpr int kOpenCreate = kMcCreate | kMcReadWrite;  // 0x203
constexpr int kIconChunk = 1024;

struct Port {
  std::atomic<int> request{kIdle};
  int pollSub = 0;
  std::atomic<int> pollEnabled{1};
  int pollFresh = 0;
  int rawType = 0, rawFree = 0, rawFormatted = 0;
  int entryResult = 0;
  std::atomic<int> type{0}, freeClusters{0}, formatted{0}, present{0}, changed{0};
  int formatSub = 0;
  int directoryAttempts = 0;
  // mend: the request's name, pointer and sizes were one record for both ports, so a
  // request posted on one port rewrote the other's; each port keeps its own.
  char name[32] = {};
  void* data = nullptr;
  int saveSize = 0;
  int loadSize = 0;
  // mend: Cancel set the port idle while the thread was inside the request, which then
  // went on with whatever the next request wrote into the record. Now the thread owns a
  // request while it works on it (busy); Cancel then only asks (cancel), and the port
  // becomes idle when the thread lets the request go after its current card call.
  std::atomic<int> busy{0};
  std::atomic<int> cancel{0};
};

Port s_Ports[mc_Manager::kPorts];
// The thread's run word: 0 run, 1 pause asked, 2 stop.
std::atomic<int> s_Run{0};
// The failure flag, shared by both ports.
std::atomic<int> s_Failed{0};
mc_Thread* s_pThread = nullptr;

bool ValidPort(int port) { return port >= 0 && port < mc_Manager::kPorts; }

void CopyName(Port& p, const char* name) {
  std::snprintf(p.name, sizeof p.name, "%s", name ? name : "");
}

// The path of a file of the save directory: the directory without its "/", "/", name.
void PathOf(char* out, int size, const char* name) {
  std::snprintf(out, static_cast<std::size_t>(size), "%s/%s", mc_SaveDirectory(g_Region) + 1, name);
}

// One card call, waited for: its result, or the refusal of the call. The library runs
// one operation at a time; when the other port's poll still has one in flight, that one
// is waited for first (its poll then starts again).
template <class Call>
int Wait(Call call) {
  int cmd = 0, result = 0;
  int accepted = call();
  if (accepted == kMcBusy) {
    sceMcSync(kMcSyncWait, &cmd, &result);
    accepted = call();
  }
  if (accepted != 0) return accepted < 0 ? accepted : kMcErrFault;
  if (sceMcSync(kMcSyncWait, &cmd, &result) != kMcSyncDone) return kMcErrFault;
  return result;
}

int Open(int port, const char* path, int mode) { return Wait([&] { return sceMcOpen(port, 0, path, mode); }); }
int Close(int fd) { return Wait([&] { return sceMcClose(fd); }); }
int Delete(int port, const char* path) { return Wait([&] { return sceMcDelete(port, 0, path); }); }

bool Exists(int port, const char* name) {
  char path[80];
  PathOf(path, sizeof path, name);
  const int fd = Open(port, path, kMcRead);
  if (fd < 0) return false;
  Close(fd);
  return true;
}

void Fail() { s_Failed = 1; }

// Writes size bytes from data to path in chunks of at most chunk bytes (a chunk of
// exactly chunk bytes is followed by another write of what remains, maybe 0 bytes), then
// flushes and closes. A negative result fails it; the file is closed again either way.
bool WriteFile(int port, const char* path, const void* data, int size, int chunk) {
  const int fd = Open(port, path, kOpenCreate);
  if (fd < 0) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  int done = 0;
  bool ok = true;
  while (ok) {
    const int n = size - done < chunk ? size - done : chunk;
    const int wrote = Wait([&] { return sceMcWrite(fd, bytes + done, n); });
    // mend: a write that moved fewer bytes than asked counted as success.
    if (wrote != n) ok = false;
    done += n;
    if (n < chunk) break;
  }
  if (ok && Wait([&] { return sceMcFlush(fd); }) < 0) ok = false;
  if (Close(fd) < 0) ok = false;
  return ok;
}

// A file of size bytes from data (no chunking: one write).
bool WriteWhole(int port, const char* path, const void* data, int size) {
  return WriteFile(port, path, data, size, size + 1);
}

// Placeholders are never read back: their bytes only keep the space.
const std::uint8_t* PlaceholderBytes() {
  static std::uint8_t zeros[6144] = {};
  return zeros;
}

}  // namespace

// The card thread: steps both ports, waits while paused, ends when told to stop.
class mc_Thread : public sys_Thread {
 public:
  mc_Thread() : sys_Thread(0) { m_Sema = MakeSema(1, 1); }
  ~mc_Thread() override {
    if (m_Sema >= 0) DeleteSema(m_Sema);
  }
  void Run() override {
    s_Run = 0;
    while (true) {
      mc_Manager::Step(0);
      mc_Manager::Step(1);
      if (s_Run == 1) WaitSema(m_Sema);
      if (s_Run == 2) break;
    }
  }
  int m_Sema = -1;
};

void* mc_Manager::s_pIcon = nullptr;
int mc_Manager::s_IconSize = 0;

namespace {

// One step of a port's poll: 1 when it delivered new card status.
int Poll(int port) {
  Port& p = s_Ports[port];
  int cmd = 0, result = 0;
  switch (p.pollSub) {
    case 0:
      if (sceMcGetInfo(port, 0, &p.rawType, &p.rawFree, &p.rawFormatted) == 0) p.pollSub = 1;
      return 0;
    case 1: {
      const int state = sceMcSync(kMcSyncNoWait, &cmd, &result);
      if (state == kMcSyncNone) p.pollSub = 0;  // a request's call collected it
      if (state != kMcSyncDone) return 0;
      if (result < -2) {
        p.present = 0;
      } else if (result == -1 || result == -2) {
        p.changed = 1;
      } else if (result > 0) {
        p.present = 0;
      } else {
        p.present = p.type.load() == kMcCardType ? 1 : 0;
      }
      char dir[40];
      std::snprintf(dir, sizeof dir, "%s", mc_SaveDirectory(g_Region));
      p.pollSub = sceMcGetEntSpace(port, 0, dir) == 0 ? 2 : 0;
      return 0;
    }
    default: {
      const int state = sceMcSync(kMcSyncNoWait, &cmd, &result);
      if (state == kMcSyncNone) p.pollSub = 0;
      if (state != kMcSyncDone) return 0;
      p.type = p.rawType;
      // A save directory without a free entry needs another cluster for a new file.
      p.freeClusters = result == 0 && p.rawFree >= 1 ? p.rawFree - 1 : p.rawFree;
      p.formatted = p.rawFormatted;
      p.pollSub = 0;
      return 1;
    }
  }
}

// Writes "icon.sys" and the icon into the save directory (made first) and keeps the
// placeholders' space: 1 on success.
int CreateSaveDirectory(int port) {
  Port& p = s_Ports[port];
  const char* dir = mc_SaveDirectory(g_Region);
  Wait([&] { return sceMcMkdir(port, 0, dir + 1); });  // it may exist already
  char path[80];
  PathOf(path, sizeof path, "icon.sys");
  std::uint8_t iconSys[kMcIconSysSize];
  mc_BuildIconSys(iconSys, g_Region);
  if (!WriteWhole(port, path, iconSys, kMcIconSysSize) || p.cancel) return 0;
  if (!mc_Manager::Icon()) return 0;
  PathOf(path, sizeof path, mc_IconFileName(g_Region));
  if (!WriteFile(port, path, mc_Manager::Icon(), mc_Manager::IconSize(), kIconChunk) || p.cancel) return 0;
  // The placeholders: the file about to be written frees its own; every other file
  // keeps its space through its placeholder unless the file itself is there.
  for (const mc_FileEntry& e : mc_FileTable) {
    if (p.cancel) return 0;
    char placeholder[80];
    PathOf(placeholder, sizeof placeholder, e.placeholder);
    if (std::strcmp(e.name, p.name) == 0) {
      if (Exists(port, e.placeholder)) Delete(port, placeholder);
    } else if (!Exists(port, e.name) && !Exists(port, e.placeholder)) {
      WriteWhole(port, placeholder, PlaceholderBytes(), e.placeholderSize);
    }
  }
  return 1;
}

// Whether the card has room for a second copy of a file of size bytes in the save
// directory: its clusters, and one more when the directory has no free entry for it.
bool RoomForCopy(int port, int size) {
  Port& p = s_Ports[port];
  int type = 0, freeClusters = 0, formatted = 0;
  const int info = Wait([&] { return sceMcGetInfo(port, 0, &type, &freeClusters, &formatted); });
  // The card's change, as the poll would have seen it.
  if (info == -1 || info == -2) p.changed = 1;
  if (info != 0 && info != -1) return false;
  char dir[40];
  std::snprintf(dir, sizeof dir, "%s", mc_SaveDirectory(g_Region));
  const int entries = Wait([&] { return sceMcGetEntSpace(port, 0, dir); });
  if (entries < 0) return false;
  const int clusters = (size + 1023) / 1024 + (entries == 0 ? 1 : 0);
  return freeClusters >= clusters;
}

// Writes a file of the save directory so that a card pulled meanwhile keeps the old or
// the new file whole.
// mend: the file was overwritten in place, so a card pulled during a save lost the old
// save as well. A file that exists is now written under its name with "~" added, and
// only once that is whole is the old one deleted and the new one renamed; a load finds
// the "~" file when the card was pulled between the two. A card without room for the
// second copy has its file overwritten in place, as before (the old save is then lost
// if the card is pulled during the write).
bool SaveFile(int port, const char* name, const void* data, int size) {
  char path[80], temp[80], tempName[40];
  PathOf(path, sizeof path, name);
  std::snprintf(tempName, sizeof tempName, "%s~", name);
  PathOf(temp, sizeof temp, tempName);
  if (Exists(port, tempName)) Delete(port, temp);
  if (!Exists(port, name) || !RoomForCopy(port, size)) return WriteWhole(port, path, data, size);
  if (!WriteWhole(port, temp, data, size)) return false;
  if (Delete(port, path) < 0) return false;
  return Wait([&] { return sceMcRename(port, 0, temp, path); }) == 0;
}

// Reads size bytes of a file of the save directory into data: true when all of them came.
bool LoadFile(int port, const char* name, void* data, int size) {
  char path[80], tempName[40];
  PathOf(path, sizeof path, name);
  int fd = Open(port, path, kMcRead);
  if (fd == kMcErrNotFound) {
    // A save pulled between deleting the old file and renaming the new one.
    std::snprintf(tempName, sizeof tempName, "%s~", name);
    PathOf(path, sizeof path, tempName);
    fd = Open(port, path, kMcRead);
  }
  if (fd < 0) return false;
  const int got = Wait([&] { return sceMcRead(fd, data, size); });
  const int closed = Close(fd);
  // mend: a read that returned fewer bytes than asked counted as success.
  return got == size && closed >= 0;
}

// Lets a request go: the port becomes idle.
void Finish(Port& p) {
  p.cancel = 0;
  p.directoryAttempts = 0;
  p.request = kIdle;
}

}  // namespace

int mc_Manager::HasFailed() { return s_Failed.load(); }

void mc_Manager::Start() {
  sceMcInit();
  for (Port& p : s_Ports) {
    p.present = 0;
    p.changed = 0;
    p.pollFresh = 0;
    p.pollSub = 0;
    p.request = kIdle;
    p.pollEnabled = 1;
    p.busy = 0;
    p.cancel = 0;
  }
  if (!s_pThread) {
    s_pThread = new mc_Thread();
    s_pThread->Start();
  }
}

void mc_Manager::Stop() {
  if (!s_pThread) return;
  s_Run = 2;
  SignalSema(s_pThread->m_Sema);
  s_pThread->Join();
  delete s_pThread;
  s_pThread = nullptr;
}

void mc_Manager::Pause() { s_Run = 1; }

void mc_Manager::Resume() {
  s_Run = 0;
  if (s_pThread) SignalSema(s_pThread->m_Sema);
}

int mc_Manager::IsPaused() { return s_Run == 1 ? 1 : 0; }

void mc_Manager::LoadIcon() {
  if (s_pIcon) return;
  s_pIcon = fs_FileSystem::Get().Load("ICONS\\VANTRA.ICO", &s_IconSize);
  if (!s_pIcon) s_IconSize = 0;
}

void mc_Manager::FreeIcon() {
  Mem_Free(s_pIcon);
  s_pIcon = nullptr;
  s_IconSize = 0;
}

void mc_Manager::RequestSave(int port, const char* name, int kind, const void* data, int size) {
  if (!ValidPort(port)) return;
  Port& p = s_Ports[port];
  p.saveSize = size;
  p.data = const_cast<void*>(data);
  s_Failed = 0;
  CopyName(p, name);
  p.request = kind == kKindGame ? kSaveFile : kSaveOptions;
}

void mc_Manager::RequestLoad(int port, const char* name, int kind, void* buffer, int size) {
  if (!ValidPort(port)) return;
  Port& p = s_Ports[port];
  p.loadSize = size;
  p.data = buffer;
  s_Failed = 0;
  CopyName(p, name);
  p.request = kind == kKindGame ? kLoadFile : kLoadOptions;
}

void mc_Manager::RequestLoadPlaceholder(int port, const char* name, int kind, void* buffer, int size) {
  const int entry = mc_FindFile(name);
  if (entry < 0) {
    s_Failed = 1;
    return;
  }
  // mend: the placeholder was loaded with the caller's kind, and kind 22 always reads
  // "options", so the options' placeholder could never be found; it is read as a file
  // of the table by its own name.
  RequestLoad(port, mc_FileTable[entry].placeholder, kKindGame, buffer, size);
  (void)kind;
}

void mc_Manager::RequestFormat(int port) {
  if (!ValidPort(port)) return;
  s_Failed = 0;
  s_Ports[port].formatSub = 0;
  s_Ports[port].request = kFormat;
}

int mc_Manager::IsIdle(int port) { return !ValidPort(port) || s_Ports[port].request == kIdle ? 1 : 0; }

void mc_Manager::Cancel(int port) {
  if (!ValidPort(port)) return;
  Port& p = s_Ports[port];
  if (p.busy) {
    p.cancel = 1;
  } else {
    p.request = kIdle;
  }
}

int mc_Manager::IsCardPresent(int port) {
  s_Failed = 0;
  return PeekCardPresent(port);
}

int mc_Manager::PeekCardPresent(int port) { return ValidPort(port) && s_Ports[port].present ? 1 : 0; }

int mc_Manager::IsFormatted(int port) {
  s_Failed = 0;
  return ValidPort(port) && s_Ports[port].formatted ? 1 : 0;
}

int mc_Manager::GetFreeBytes(int port) {
  s_Failed = 0;
  return ValidPort(port) ? s_Ports[port].freeClusters * 1024 : 0;
}

int mc_Manager::IsCardChanged(int port) { return ValidPort(port) && s_Ports[port].changed ? 1 : 0; }

void mc_Manager::ClearCardChanged(int port) {
  if (ValidPort(port)) s_Ports[port].changed = 0;
}

void mc_Manager::MarkCardChanged(int port) {
  if (ValidPort(port)) s_Ports[port].changed = 1;
}

mc_Manager::CardInfo mc_Manager::Info(int port) {
  if (!ValidPort(port)) return {};
  const Port& p = s_Ports[port];
  return {p.type.load(), p.freeClusters.load(), p.formatted.load(), p.present.load(), p.changed.load()};
}

void mc_Manager::Step(int port) {
  if (!ValidPort(port)) return;
  Port& p = s_Ports[port];
  if (p.pollEnabled) p.pollFresh = Poll(port);
  p.busy = 1;
  const int request = p.request;
  if (request == kIdle || p.cancel) {
    if (p.cancel) Finish(p);
    p.pollEnabled = 1;
    p.busy = 0;
    return;
  }
  if (!p.pollFresh) {
    p.busy = 0;
    return;
  }
  p.pollEnabled = 0;
  switch (request) {
    case kFormat: {
      if (p.formatSub == 0) {
        if (sceMcFormat(port, 0) == 0) p.formatSub = 1;
        else Fail(), Finish(p);
        break;
      }
      int cmd = 0, result = 0;
      if (sceMcSync(kMcSyncWait, &cmd, &result) != kMcSyncDone || result != 0) Fail();
      p.formatSub = 0;
      Finish(p);
      break;
    }
    case kSaveOptions:
    case kSaveFile: {
      if (!CreateSaveDirectory(port)) {
        Fail();
        // mend: a directory that could not be made was tried again at every pass until
        // the caller cancelled; now it is tried kDirectoryAttempts times, then the save
        // fails and the port goes idle.
        if (p.cancel || ++p.directoryAttempts >= mc_Manager::kDirectoryAttempts) Finish(p);
        break;
      }
      if (!p.cancel && !SaveFile(port, request == kSaveFile ? p.name : "options", p.data, p.saveSize)) Fail();
      Finish(p);
      break;
    }
    case kLoadOptions:
    case kLoadFile:
      if (!LoadFile(port, request == kLoadFile ? p.name : "options", p.data, p.loadSize)) Fail();
      Finish(p);
      break;
    default:
      break;
  }
  p.busy = 0;
}

void mc_Manager::ForgetMachine() {
  s_pIcon = nullptr;
  s_IconSize = 0;
  s_Failed = 0;
  s_pThread = nullptr;
  s_Run = 0;
  for (Port& p : s_Ports) {
    p.request = kIdle;
    p.pollSub = 0;
    p.pollEnabled = 1;
    p.pollFresh = 0;
    p.type = p.freeClusters = p.formatted = p.present = p.changed = 0;
    p.busy = 0;
    p.cancel = 0;
    p.directoryAttempts = 0;
  }
}
