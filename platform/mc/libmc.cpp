// The card library over host directories (McHost.h). One operation runs at a time for
// both ports: a call starts it, a timed event ends it (that is when it acts on the
// card), and sceMcSync collects the result.
#include "platform/mc/libmc.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <system_error>
#include <vector>

#include "platform/ee/MakeSema.h"
#include "platform/machine/EeGameCode.h"
#include "platform/machine/Machine.h"
#include "platform/machine/MachineOptions.h"
#include "platform/machine/SpinWait.h"
#include "platform/mc/McHost.h"

namespace fs = std::filesystem;

namespace host::mc {

namespace {

// Its presence in a card's host directory marks the card unformatted. UsedClusters skips it, and
// sceMcFormat removes it along with everything else.
constexpr const char* kUnformattedMark = ".unformatted";
// There are eight descriptor slots, but kMaxOpenFiles caps how many are open at once across both
// ports. sceMcOpen refuses with kMcErrNoSpace when either limit is reached.
constexpr int kFileSlots = 8;

// Insert resets capacity to kFreshClusters, so a SetCapacity must come after the insertion it is
// meant for.
struct Card {
  bool present = false;
  fs::path dir;
  std::uint64_t generation = 0;  // a new number for each insertion
  int capacity = kFreshClusters;
  std::uint64_t pulledAt = 0;  // machine time of the last pull
};

// seenGeneration lets sceMcGetInfo tell a card it has already reported (result 0) from a newly
// inserted one (-1 or -2).
struct Port {
  Card card;
  std::uint64_t seenGeneration = 0;  // the card the last completed sceMcGetInfo reported
};

// generation ties a descriptor to one insertion of a card. FileOf refuses it once the operation's
// card has another generation, even if the same directory was inserted again.
struct File {
  bool open = false;
  int port = 0;
  std::uint64_t generation = 0;
  fs::path path;  // on the host
  int mode = 0;
  std::int64_t pos = 0;
};

// One operation is shared by both ports. It is active from Start until sceMcSync collects it, and
// done from the moment Complete has run its work.
struct Op {
  bool active = false;  // started and not collected
  bool done = false;
  int cmd = kMcCallNone;
  int result = 0;
  int port = 0;
  std::uint64_t generation = 0;  // of the card the operation started on (0: none)
  fs::path dir;                  // that card's directory
  std::uint64_t start = 0, end = 0;
  bool fault = false;
  std::function<int(double written)> work;  // acts on the card; written: the share a pulled write managed
  // The number of sceMcSync callers blocked on s_Sema. Complete signals the semaphore this many
  // times and then zeroes the count.
  int waiters = 0;
};

// Guards everything below. Complete calls the work closures with it held, so they reach state
// directly (FileOf takes no lock) and must not call anything that locks it.
std::mutex s_Lock;
std::array<Port, kPorts> s_Ports;
std::array<File, kFileSlots> s_Files;
Op s_Op;
// Starts at 1 so that generation 0 can mean "no card" in Op and File.
std::uint64_t s_NextGeneration = 1;
std::array<int, kMcCallCount> s_FailNext{};
// Counts down on each Start of that kind, and the pull happens when it reaches 0. For example,
// skip 2 stores 3, so the third such operation is the one pulled.
std::array<int, kMcCallCount> s_PullNext{};  // 1 + the operations to let pass first
// Made by the first waiting sceMcSync. Reset sets it back to -1, so the next wait makes a new one.
int s_Sema = -1;
void (*s_CueHook)() = nullptr;

// A part with a leading '.' is refused, which covers "." and "..". Control characters, slashes,
// '?' and '*' are also refused; spaces pass.
bool ValidPart(const std::string& s) {
  if (s.empty() || static_cast<int>(s.size()) > kMaxNameLength || s[0] == '.') return false;
  for (char c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == '/' || c == '\\' || c == '?' || c == '*') return false;
  return true;
}

// "dir/file", "/dir/file" or "file" -> its parts; false for a name the card cannot hold.
bool SplitName(const char* name, std::vector<std::string>* parts) {
  if (!name) return false;
  std::string s(name, strnlen(name, 256));
  if (!s.empty() && s[0] == '/') s.erase(0, 1);
  parts->clear();
  std::size_t at = 0;
  while (true) {
    const std::size_t slash = s.find('/', at);
    parts->push_back(s.substr(at, slash == std::string::npos ? std::string::npos : slash - at));
    if (!ValidPart(parts->back())) return false;
    if (slash == std::string::npos) break;
    at = slash + 1;
  }
  return parts->size() <= 2;
}

// Rounds up to whole clusters: 0 bytes gives 0, 1024 gives 1, and 1025 gives 2.
int Clusters(std::uintmax_t bytes) { return static_cast<int>((bytes + kClusterBytes - 1) / kClusterBytes); }
// Counts the entries plus "." and "..", two per cluster, rounded up. So 0 entries take 1 cluster,
// 1 or 2 entries take 2, and 3 take 3.
int DirectoryClusters(int entries) { return (entries + 2 + 1) / 2; }

// An error ends the count quietly, so a missing directory counts 0.
int EntryCount(const fs::path& dir) {
  std::error_code ec;
  int n = 0;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) ++n;
  return n;
}

// Clusters the card's files and directories take.
int UsedClusters(const fs::path& root) {
  std::error_code ec;
  int used = 0;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename() == kUnformattedMark) continue;
    if (it->is_directory(ec)) {
      used += DirectoryClusters(EntryCount(it->path()));
      for (fs::directory_iterator f(it->path(), ec); !ec && f != end; f.increment(ec)) used += Clusters(f->file_size(ec));
    } else {
      used += Clusters(it->file_size(ec));
    }
  }
  return used;
}

bool Formatted(const fs::path& root) {
  std::error_code ec;
  return !fs::exists(root / kUnformattedMark, ec);
}

// Clamped at 0 for when SetCapacity has set a capacity below what the card already uses, for
// example capacity 100 against 120 used.
int FreeClusters(const Card& card) { return std::max(0, card.capacity - UsedClusters(card.dir)); }

// Whether a host directory can be a card; a message naming what is wrong when not.
bool CheckCard(const fs::path& dir, std::string* error) {
  std::error_code ec;
  auto bad = [&](const std::string& why) {
    *error = "memory card \"" + dir.string() + "\" is damaged: " + why;
    return false;
  };
  if (!fs::is_directory(dir, ec)) return bad("not a directory");
  // Each single file may be at most 8 MB.
  const auto limit = static_cast<std::uintmax_t>(8) << 20;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name == kUnformattedMark && it->is_regular_file(ec)) continue;
    if (!ValidPart(name)) return bad("\"" + name + "\" is no name a card can hold");
    if (it->is_directory(ec)) {
      for (fs::directory_iterator f(it->path(), ec); !ec && f != end; f.increment(ec)) {
        const std::string inner = f->path().filename().string();
        if (!ValidPart(inner)) return bad("\"" + name + "/" + inner + "\" is no name a card can hold");
        if (!f->is_regular_file(ec) || f->is_symlink(ec)) return bad("\"" + name + "/" + inner + "\" is not a plain file");
        if (f->file_size(ec) > limit) return bad("\"" + name + "/" + inner + "\" is larger than a card");
      }
    } else if (!it->is_regular_file(ec) || it->is_symlink(ec)) {
      return bad("\"" + name + "\" is neither a plain file nor a directory");
    } else if (it->file_size(ec) > limit) {
      return bad("\"" + name + "\" is larger than a card");
    }
  }
  // A directory-iteration error ends the walk early, so it is reported as damage rather than
  // passed over.
  if (ec) return bad(ec.message());
  // The total is checked against 8192 clusters (8 MB of 1 KB clusters), not against
  // kFreshClusters.
  if (UsedClusters(dir) > (8 << 10)) return bad("it holds more than 8 MB");
  return true;
}

// The caller holds s_Lock. pulledAt gives Complete the share a write in flight managed, and
// dropping the port's descriptors makes PortOfFile refuse them from then on. An empty port keeps
// its earlier pulledAt.
void RemoveLocked(int port) {
  Card& card = s_Ports[port].card;
  if (!card.present) return;
  card.present = false;
  card.pulledAt = host::Now();
  for (File& f : s_Files)
    if (f.open && f.port == port) f = File{};
}

int SemaLocked() { return s_Sema; }

// The event that ends the operation in flight.
void Complete() {
  host::HostCodeScope scope;
  int wake = 0, sema = -1;
  {
    std::lock_guard<std::mutex> guard(s_Lock);
    if (!s_Op.active || s_Op.done) return;
    const Card& card = s_Ports[s_Op.port].card;
    // The card must be the very insertion the operation started on. Pulling it and reinserting the
    // same directory still counts as a change.
    const bool same = s_Op.generation != 0 && card.present && card.generation == s_Op.generation;
    if (s_Op.cmd == kMcCallGetInfo) {
      s_Op.result = s_Op.work(1.0);
    } else if (s_Op.generation == 0) {
      s_Op.result = kMcErrNoCard;
    } else if (!same) {
      // Pulled meanwhile: a write leaves what it had written by the pull.
      if (s_Op.cmd == kMcCallWrite && s_Op.end > s_Op.start && card.pulledAt > s_Op.start) {
        // Example: a 1000-byte write costs 1 ms + 8 ms = 9 ms. Pulled halfway at 4.5 ms, the share
        // is 0.5, so 500 bytes land in the file.
        s_Op.work(static_cast<double>(std::min(card.pulledAt, s_Op.end) - s_Op.start) /
                  static_cast<double>(s_Op.end - s_Op.start));
      }
      s_Op.result = kMcErrNoCard;
    } else if (s_Op.fault) {
      s_Op.result = kMcErrFault;
    } else {
      s_Op.result = s_Op.work(1.0);
    }
    // Dropping the closure releases what it captured, such as a write's copied bytes, before the
    // result is collected.
    s_Op.work = nullptr;
    s_Op.done = true;
    wake = s_Op.waiters;
    s_Op.waiters = 0;
    sema = SemaLocked();
  }
  // The signals go out after the lock is released. The interrupt-time form is used because this
  // runs as a machine event.
  for (int i = 0; i < wake; ++i) ::iSignalSema(sema);
}

// Starts an operation on port's card: kMcBusy while the last one is uncollected.
int Start(int port, McCall cmd, int bytes, std::function<int(double)> work) {
  if (s_CueHook) s_CueHook();
  host::HostCodeScope scope;
  std::uint64_t end = 0, pullAt = 0;
  {
    std::lock_guard<std::mutex> guard(s_Lock);
    // The call is also refused when the last operation has ended but sceMcSync has not yet
    // collected it.
    if (s_Op.active) return kMcBusy;
    const Card& card = s_Ports[port].card;
    // Clearing the whole Op drops the collected result and any stale waiter count.
    s_Op = Op{};
    s_Op.active = true;
    s_Op.cmd = cmd;
    s_Op.port = port;
    // With no card, generation is 0, and Complete then fails every kind except sceMcGetInfo with
    // kMcErrNoCard.
    s_Op.generation = card.present ? card.generation : 0;
    s_Op.dir = card.dir;
    s_Op.start = host::Now();
    s_Op.end = end = s_Op.start + CostNs(cmd, bytes);
    s_Op.work = std::move(work);
    // An injected fault is used up when the operation starts, even if the card is missing. The
    // fault only shows in the result when the card is still there at the end.
    if (s_FailNext[cmd] > 0) {
      --s_FailNext[cmd];
      s_Op.fault = true;
    }
    if (s_PullNext[cmd] > 0 && --s_PullNext[cmd] == 0) {
      // The pull lands halfway through the operation's cost, always before its Complete event.
      pullAt = s_Op.start + (end - s_Op.start) / 2;
    }
  }
  if (pullAt) {
    host::ScheduleEvent(host::Cpu::Ee, pullAt, [port] {
      host::HostCodeScope inner;
      std::lock_guard<std::mutex> guard(s_Lock);
      RemoveLocked(port);
    });
  }
  host::ScheduleEvent(host::Cpu::Ee, end, &Complete);
  return 0;
}

// Only slot 0 exists on each port.
bool ValidPort(int port, int slot) { return port >= 0 && port < kPorts && slot == 0; }

// The descriptor's file when it is open on the card the operation runs on.
File* FileOf(int fd) {
  if (fd < 0 || fd >= kFileSlots || !s_Files[fd].open) return nullptr;
  File& f = s_Files[fd];
  if (f.generation != s_Op.generation) return nullptr;
  return &f;
}

// Takes s_Lock itself. Calls taking a descriptor use it before Start to learn the descriptor's
// port.
int PortOfFile(int fd) {
  std::lock_guard<std::mutex> guard(s_Lock);
  if (fd < 0 || fd >= kFileSlots || !s_Files[fd].open) return -1;
  return s_Files[fd].port;
}

}  // namespace

std::uint64_t CostNs(McCall call, int bytes) {
  constexpr std::uint64_t kMs = 1000000;
  const std::uint64_t n = bytes > 0 ? static_cast<std::uint64_t>(bytes) : 0;
  switch (call) {
    case kMcCallGetInfo: return 5 * kMs;
    case kMcCallGetEntSpace: return 3 * kMs;
    case kMcCallOpen: return 4 * kMs;
    case kMcCallRead: return 1 * kMs + 4000 * n;
    case kMcCallWrite: return 1 * kMs + 8000 * n;
    case kMcCallFlush: return 2 * kMs;
    case kMcCallClose: return 2 * kMs;
    case kMcCallMkdir: return 4 * kMs;
    case kMcCallDelete: return 4 * kMs;
    case kMcCallRename: return 4 * kMs;
    case kMcCallFormat: return 400 * kMs;
    default: return kMs;
  }
}

// A missing directory is created empty, which makes a formatted blank card because there is no
// mark. A creation error is left for Insert to report, and a failure on port 0 leaves port 1
// empty.
bool ResetAtBoot(const MachineOptions& options, std::string* error) {
  Reset();
  for (int port = 0; port < kPorts; ++port) {
    if (options.card[port].empty()) continue;
    std::error_code ec;
    const fs::path dir(options.card[port]);
    if (!fs::exists(dir, ec)) fs::create_directory(dir, ec);
    if (!Insert(port, options.card[port], error)) return false;
  }
  return true;
}

// s_NextGeneration and the cue hook survive a reset, so generations keep rising across boots.
// Events already scheduled find the operation inactive and do nothing.
void Reset() {
  host::HostCodeScope scope;
  std::lock_guard<std::mutex> guard(s_Lock);
  s_Ports = {};
  s_Files = {};
  s_Op = Op{};
  s_FailNext = {};
  s_PullNext = {};
  s_Sema = -1;
}

// The directory walk in CheckCard runs before s_Lock is taken. Any card already in the port is
// pulled first, which drops its descriptors.
bool Insert(int port, const std::string& dir, std::string* error) {
  host::HostCodeScope scope;
  if (port < 0 || port >= kPorts) {
    *error = "memory card port must be 0 or 1";
    return false;
  }
  if (!CheckCard(dir, error)) return false;
  std::lock_guard<std::mutex> guard(s_Lock);
  RemoveLocked(port);
  Card& card = s_Ports[port].card;
  card.present = true;
  card.dir = dir;
  card.generation = s_NextGeneration++;
  card.capacity = kFreshClusters;
  return true;
}

void Remove(int port) {
  host::HostCodeScope scope;
  std::lock_guard<std::mutex> guard(s_Lock);
  if (port >= 0 && port < kPorts) RemoveLocked(port);
}

bool HasCard(int port) {
  std::lock_guard<std::mutex> guard(s_Lock);
  return port >= 0 && port < kPorts && s_Ports[port].card.present;
}

std::string CardDirectory(int port) {
  host::HostCodeScope scope;
  std::lock_guard<std::mutex> guard(s_Lock);
  if (port < 0 || port >= kPorts || !s_Ports[port].card.present) return "";
  return s_Ports[port].card.dir.string();
}

// Replaces any earlier count rather than adding to it. A count of 0 or less disables the fault.
void FailNext(McCall call, int count) {
  std::lock_guard<std::mutex> guard(s_Lock);
  if (call > kMcCallNone && call < kMcCallCount) s_FailNext[call] = count;
}

// A negative skip counts as 0.
void PullDuringNext(McCall call, int skip) {
  std::lock_guard<std::mutex> guard(s_Lock);
  if (call > kMcCallNone && call < kMcCallCount) s_PullNext[call] = 1 + (skip > 0 ? skip : 0);
}

// Lasts only until the next Insert into that port.
void SetCapacity(int port, int clusters) {
  std::lock_guard<std::mutex> guard(s_Lock);
  if (port >= 0 && port < kPorts) s_Ports[port].card.capacity = clusters;
}

// Stored without s_Lock. A null hook turns the cue calls off.
void SetCueHook(void (*hook)()) { s_CueHook = hook; }

}  // namespace host::mc

using namespace host::mc;

// There is nothing to set up here; the state is prepared by Reset and ResetAtBoot.
int sceMcInit() { return 0; }

// The output pointers are written when the operation ends, so they must stay valid until then;
// null ones are skipped. An empty port clears seenGeneration, so the next card inserted reports as
// new.
int sceMcGetInfo(int port, int slot, int* type, int* free, int* format) {
  if (!ValidPort(port, slot)) return kMcErrBadArgument;
  return Start(port, kMcCallGetInfo, 0, [port, type, free, format](double) {
    Port& p = s_Ports[port];
    int t = 0, f = 0, formatted = 0, result = kMcErrNoCard;
    if (p.card.present) {
      formatted = Formatted(p.card.dir) ? 1 : 0;
      t = kMcCardType;
      f = formatted ? FreeClusters(p.card) : 0;
      // Example: the first call after inserting a formatted card gives -1, and the next call gives
      // 0.
      result = p.seenGeneration == p.card.generation ? 0 : formatted ? -1 : -2;
      p.seenGeneration = p.card.generation;
    } else {
      p.seenGeneration = 0;
    }
    if (type) *type = t;
    if (free) *free = f;
    if (format) *format = formatted;
    return result;
  });
}

// The name is checked now, but the result is reported at the end, after the format test. An
// unformatted card therefore reports kMcErrUnformatted even for a bad name.
int sceMcGetEntSpace(int port, int slot, const char* path) {
  if (!ValidPort(port, slot)) return kMcErrBadArgument;
  std::vector<std::string> parts;
  const bool ok = SplitName(path, &parts) && parts.size() == 1;
  return Start(port, kMcCallGetEntSpace, 0, [ok, parts](double) {
    if (!Formatted(s_Op.dir)) return kMcErrUnformatted;
    if (!ok) return kMcErrBadName;
    std::error_code ec;
    const fs::path dir = s_Op.dir / parts[0];
    if (!fs::is_directory(dir, ec)) return kMcErrNotFound;
    const int n = EntryCount(dir) + 2;
    // n counts the entries plus "." and "..". With 3 entries, n is 5 and DirectoryClusters(3) is
    // 3, so 6 − 5 = 1 entry is free.
    return DirectoryClusters(n - 2) * 2 - n;
  });
}

// The mode must contain the read or write bit. An existing file opens at position 0 without
// truncation. The result is the descriptor's slot index.
int sceMcOpen(int port, int slot, const char* name, int mode) {
  if (!ValidPort(port, slot)) return kMcErrBadArgument;
  if ((mode & kMcReadWrite) == 0) return kMcErrBadArgument;
  std::vector<std::string> parts;
  const bool ok = SplitName(name, &parts);
  return Start(port, kMcCallOpen, 0, [ok, parts, port, mode](double) {
    if (!Formatted(s_Op.dir)) return kMcErrUnformatted;
    if (!ok) return kMcErrBadName;
    int slotFree = -1, open = 0;
    for (int i = 0; i < kFileSlots; ++i) {
      if (s_Files[i].open) ++open;
      else if (slotFree < 0) slotFree = i;
    }
    if (open >= kMaxOpenFiles || slotFree < 0) return kMcErrNoSpace;
    std::error_code ec;
    fs::path path = s_Op.dir;
    for (const std::string& p : parts) path /= p;
    if (fs::is_directory(path, ec)) return kMcErrNotFound;
    if (!fs::exists(path, ec)) {
      if (!(mode & kMcCreate)) return kMcErrNotFound;
      const fs::path parent = path.parent_path();
      if (!fs::is_directory(parent, ec)) return kMcErrNotFound;
      // A new entry in a directory without a free one takes another cluster.
      const int entries = EntryCount(parent);
      // Only entries inside a root directory are charged. Example: a parent with 2 entries uses 2
      // clusters, but with 3 it needs 3, so one must be free. A new empty file takes no cluster of
      // its own.
      const bool needCluster = parts.size() == 2 && DirectoryClusters(entries + 1) > DirectoryClusters(entries);
      if (needCluster && FreeClusters(s_Ports[port].card) < 1) return kMcErrNoSpace;
      std::ofstream made(path, std::ios::binary);
      if (!made) return kMcErrFault;
    }
    File& f = s_Files[slotFree];
    f = File{};
    f.open = true;
    f.port = port;
    f.generation = s_Op.generation;
    f.path = path;
    f.mode = mode;
    return slotFree;
  });
}

// The buffer is filled when the operation ends, so it must stay valid until then. Reading near the
// end of the file returns the short count actually read.
int sceMcRead(int fd, void* buffer, int size) {
  const int port = PortOfFile(fd);
  if (port < 0) return kMcErrBadFile;
  if (!buffer || size < 0) return kMcErrBadArgument;
  return Start(port, kMcCallRead, size, [fd, buffer, size](double) {
    File* f = FileOf(fd);
    if (!f) return kMcErrBadFile;
    if (!(f->mode & kMcRead)) return kMcErrBadArgument;
    std::ifstream in(f->path, std::ios::binary);
    if (!in) return kMcErrFault;
    in.seekg(f->pos);
    in.read(static_cast<char*>(buffer), size);
    const auto n = static_cast<int>(in.gcount());
    f->pos += n;
    return n;
  });
}

// Once the card is pulled, the partial write goes to the captured path at the captured position
// without checking any descriptor, and the position is not advanced because the descriptor was
// dropped.
int sceMcWrite(int fd, const void* buffer, int size) {
  const int port = PortOfFile(fd);
  if (port < 0) return kMcErrBadFile;
  if ((!buffer && size > 0) || size < 0) return kMcErrBadArgument;
  // The bytes are taken now, as the card's transfer would; so are the file and its
  // position, which a pulled card's write in flight still reaches.
  std::vector<char> data(static_cast<const char*>(buffer), static_cast<const char*>(buffer) + size);
  fs::path path;
  std::int64_t pos = 0;
  {
    std::lock_guard<std::mutex> guard(s_Lock);
    path = s_Files[fd].path;
    pos = s_Files[fd].pos;
  }
  return Start(port, kMcCallWrite, size, [fd, port, path, pos, data = std::move(data)](double share) {
    File* f = nullptr;
    std::size_t n = data.size();
    if (share < 1.0) {
      n = static_cast<std::size_t>(static_cast<double>(n) * share);
    } else {
      f = FileOf(fd);
      if (!f || f->path != path) return kMcErrBadFile;
      if (!(f->mode & kMcWrite)) return kMcErrBadArgument;
    }
    std::error_code ec;
    const std::uintmax_t old = fs::file_size(path, ec);
    if (ec) return kMcErrFault;
    const std::uintmax_t grown = std::max<std::uintmax_t>(old, static_cast<std::uintmax_t>(pos) + n);
    // Only growth is charged. Example: a 1500-byte file (2 clusters) written with 1000 bytes at
    // 1200 becomes 2200 bytes (3 clusters), so it needs 1 free cluster.
    if (Clusters(grown) - Clusters(old) > FreeClusters(s_Ports[port].card)) return kMcErrNoSpace;
    // Opening with in|out requires the file to exist. A file removed from the host meanwhile gives
    // kMcErrFault.
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    if (!out) return kMcErrFault;
    out.seekp(pos);
    out.write(data.data(), static_cast<std::streamsize>(n));
    if (!out) return kMcErrFault;
    if (f) f->pos = pos + static_cast<std::int64_t>(n);
    return static_cast<int>(n);
  });
}

int sceMcFlush(int fd) {
  const int port = PortOfFile(fd);
  if (port < 0) return kMcErrBadFile;
  // Nothing is buffered, so a flush only confirms that the descriptor still belongs to the card.
  return Start(port, kMcCallFlush, 0, [fd](double) { return FileOf(fd) ? 0 : kMcErrBadFile; });
}

int sceMcClose(int fd) {
  const int port = PortOfFile(fd);
  if (port < 0) return kMcErrBadFile;
  // Clearing the slot frees it for the next sceMcOpen.
  return Start(port, kMcCallClose, 0, [fd](double) {
    File* f = FileOf(fd);
    if (!f) return kMcErrBadFile;
    *f = File{};
    return 0;
  });
}

// Only root-level directories can be made, each needing DirectoryClusters(0) = 1 free cluster.
int sceMcMkdir(int port, int slot, const char* name) {
  if (!ValidPort(port, slot)) return kMcErrBadArgument;
  std::vector<std::string> parts;
  const bool ok = SplitName(name, &parts) && parts.size() == 1;
  return Start(port, kMcCallMkdir, 0, [ok, parts, port](double) {
    if (!Formatted(s_Op.dir)) return kMcErrUnformatted;
    if (!ok) return kMcErrBadName;
    std::error_code ec;
    const fs::path dir = s_Op.dir / parts[0];
    if (fs::exists(dir, ec)) return kMcErrExists;
    if (FreeClusters(s_Ports[port].card) < DirectoryClusters(0)) return kMcErrNoSpace;
    return fs::create_directory(dir, ec) ? 0 : kMcErrFault;
  });
}

// A non-empty directory reports kMcErrExists, and a file that any descriptor holds open reports
// kMcErrFault.
int sceMcDelete(int port, int slot, const char* name) {
  if (!ValidPort(port, slot)) return kMcErrBadArgument;
  std::vector<std::string> parts;
  const bool ok = SplitName(name, &parts);
  return Start(port, kMcCallDelete, 0, [ok, parts](double) {
    if (!Formatted(s_Op.dir)) return kMcErrUnformatted;
    if (!ok) return kMcErrBadName;
    std::error_code ec;
    fs::path path = s_Op.dir;
    for (const std::string& p : parts) path /= p;
    if (!fs::exists(path, ec)) return kMcErrNotFound;
    if (fs::is_directory(path, ec) && EntryCount(path) > 0) return kMcErrExists;
    for (const File& f : s_Files)
      if (f.open && f.path == path) return kMcErrFault;
    return fs::remove(path, ec) ? 0 : kMcErrFault;
  });
}

int sceMcRename(int port, int slot, const char* from, const char* to) {
  if (!ValidPort(port, slot)) return kMcErrBadArgument;
  std::vector<std::string> a, b;
  // Two-part names must keep their directory. "A/x" to "A/y" is accepted, but "A/x" to "B/x" is
  // kMcErrBadName.
  const bool ok = SplitName(from, &a) && SplitName(to, &b) && a.size() == b.size() &&
                  (a.size() == 1 || a[0] == b[0]);
  return Start(port, kMcCallRename, 0, [ok, a, b](double) {
    if (!Formatted(s_Op.dir)) return kMcErrUnformatted;
    if (!ok) return kMcErrBadName;
    std::error_code ec;
    fs::path pa = s_Op.dir, pb = s_Op.dir;
    for (const std::string& p : a) pa /= p;
    for (const std::string& p : b) pb /= p;
    if (!fs::exists(pa, ec)) return kMcErrNotFound;
    if (fs::exists(pb, ec)) return kMcErrExists;
    fs::rename(pa, pb, ec);
    return ec ? kMcErrFault : 0;
  });
}

// Removing every entry, the mark included, leaves the card formatted and empty. It also drops this
// card's descriptors.
int sceMcFormat(int port, int slot) {
  if (!ValidPort(port, slot)) return kMcErrBadArgument;
  return Start(port, kMcCallFormat, 0, [](double) {
    // Only what a card holds is there (the insertion checked it): its directories with
    // their files, its files, and the mark.
    std::error_code ec;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(s_Op.dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    for (const fs::path& p : entries) {
      if (fs::is_directory(p, ec)) {
        std::vector<fs::path> inner;
        for (fs::directory_iterator f(p, ec), end; !ec && f != end; f.increment(ec)) inner.push_back(f->path());
        // A directory's files go first because fs::remove deletes only empty directories.
        for (const fs::path& q : inner) fs::remove(q, ec);
      }
      fs::remove(p, ec);
    }
    for (File& f : s_Files)
      if (f.open && f.generation == s_Op.generation) f = File{};
    return 0;
  });
}

// In no-wait mode, a done operation is collected at once. Otherwise this spins once and looks
// again. In wait mode, the caller counts itself among the waiters under s_Lock before blocking, so
// Complete signals each of them.
int sceMcSync(int mode, int* cmd, int* result) {
  if (s_CueHook) s_CueHook();
  host::HostCodeScope scope;
  // Called with s_Lock held. Clearing active lets the next Start through.
  auto collect = [&] {
    s_Op.active = false;
    if (cmd) *cmd = s_Op.cmd;
    if (result) *result = s_Op.result;
    return kMcSyncDone;
  };
  if (mode != kMcSyncWait) {
    {
      std::lock_guard<std::mutex> guard(s_Lock);
      if (!s_Op.active) return kMcSyncNone;
      if (s_Op.done) return collect();
    }
    // A spin-wait point: machine time runs on to the operation's end meanwhile.
    host_SpinWait();
    std::lock_guard<std::mutex> guard(s_Lock);
    if (!s_Op.active) return kMcSyncNone;
    return s_Op.done ? collect() : kMcSyncBusy;
  }
  int sema = -1;
  {
    std::lock_guard<std::mutex> guard(s_Lock);
    sema = s_Sema;
  }
  if (sema < 0) {
    // The semaphore starts at 0, so a wait blocks until Complete signals it.
    sema = MakeSema(0, 0x7fffffff);
    if (sema < 0) host::Fault("mc: the card library cannot make its semaphore (%d)", sema);
    std::lock_guard<std::mutex> guard(s_Lock);
    s_Sema = sema;
  }
  while (true) {
    {
      std::lock_guard<std::mutex> guard(s_Lock);
      if (!s_Op.active) return kMcSyncNone;
      if (s_Op.done) return collect();
      ++s_Op.waiters;
    }
    // A negative return means this context cannot block, so it is reported as a fault.
    if (::WaitSema(sema) < 0) {
      host::Fault("mc: sceMcSync cannot wait here (a waiting call at interrupt time?)");
      return kMcSyncNone;
    }
  }
}
