/*
 * Simulates a disc drive for two processors on a shared clock: one-shot sector reads, a queue of
 * I/O-processor reads, streaming per processor into a caller's ring, file lookup, open-file slots
 * and injected faults. All state lives in g_drive under g_mutex. A read or a stream fill works out
 * its end time from kCommandNs, kSeekNs and kSectorNs and schedules a completion event, and the
 * data moves only when that event runs. Section holds the lock and defers scheduling, semaphore
 * signals and the I/O callback until it is released, while blocking calls wait in WaitUntil on a
 * semaphore per processor that WakeEvent signals. Every event carries the drive's generation, and
 * stream events also carry an epoch, so events older than a reset or a stream restart do nothing.
 */
#include "platform/cd/CdDrive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/cd/CdDrive_local.h"
#include "platform/cd/cdvdman.h"
#include "platform/cd/ioman.h"
#include "platform/ee/MakeSema.h"
#include "platform/ee/eekernel.h"
#include "platform/machine/EeGameCode.h"
#include "platform/machine/MachineOptions.h"
#include "platform/iop/iopkernel.h"

namespace host::cd {
namespace {

// Index 0 is the EE and 1 the I/O processor; the arrays in Drive use this order.
constexpr int kCpus = 2;
int Index(Cpu cpu) { return cpu == Cpu::Ee ? 0 : 1; }
Cpu CpuOf(int index) { return index == 0 ? Cpu::Ee : Cpu::Iop; }

// A read on the drive. The I/O processor's file reads wait on `done`, which the
// completion fills in; they own the buffer together with the drive, so that a reader
// unwound by a machine stop leaves nothing dangling.
struct FileRead {
  // ReadAndWait sizes it to the whole request; the reader copies out of it only on success.
  std::vector<std::uint8_t> buffer;
  // Stays -1 until CompleteRead stores a code, and ReadAndWait waits until it is no longer
  // negative.
  int result = -1;  // the error code once done
};
struct Request {
  Cpu cpu = Cpu::Ee;
  std::uint32_t lsn = 0;
  std::uint32_t count = 0;
  std::uint8_t* dst = nullptr;
  // Set only by ReadAndWait; StartRead's EE requests leave it null and are written straight to
  // dst.
  std::shared_ptr<FileRead> file;
};

struct Stream {
  bool initialised = false;
  bool active = false;
  std::uint8_t* ring = nullptr;
  std::uint32_t ringSectors = 0;
  // The sectors fetched per fill; StInit sets it to bufmax / bankmax.
  std::uint32_t bankSectors = 0;
  std::uint32_t readPos = 0;  // ring sector the next StRead takes
  std::uint32_t held = 0;     // sectors in the ring
  std::uint32_t nextLsn = 0;  // next disc sector to fetch
  bool seek = true;           // the next bank starts with a seek
  bool filling = false;
  // The time a fill's seek ends; Status reports seek before it and read after it.
  std::uint64_t fillSeekEnd = 0;
  std::uint64_t epoch = 0;    // bumped by start, seek and stop: older bank events are void
  int error = 0;              // an error for the next StRead to report
  bool endOfDisc = false;
};

struct Waiters {
  int sema = -1;
  int count = 0;
};

struct Drive {
  std::unique_ptr<IsoImage> image;
  std::uint64_t generation = 0;  // bumped by every reset: events of an older drive are void

  bool busy = false;
  Request current;
  std::uint64_t seekEnd = 0;
  // A request at exactly this sector skips the seek time.
  std::uint32_t head = 0xffffffffu;  // the sector after the last one read
  // Only ReadAndWait queues; StartRead refuses while the drive is busy.
  std::deque<Request> queue;         // I/O-processor reads waiting for the drive
  // The last result for each processor, as Error reads it: set to no error when a request starts
  // and to its code when it completes.
  int error[kCpus] = {};

  // Injected faults: refusals make StartRead fail, readErrors make transfers return readErrorCode,
  // notReadyUntil delays commands and Ready, and missing hides files from SearchFile.
  int refusals = 0;
  int readErrors = 0;
  int readErrorCode = SCECdErREAD;
  std::uint64_t notReadyUntil = 0;
  // A positive count hides the file for that many lookups, and a negative count hides it for good.
  std::map<const DiscFile*, int> missing;

  Stream streams[kCpus];
  detail::DriveCallback iopCallback = nullptr;
  Waiters waiters[kCpus];
  // Open-file slots; a descriptor is the slot's index plus one.
  std::vector<std::unique_ptr<detail::OpenFile>> files =
      std::vector<std::unique_ptr<detail::OpenFile>>(::iop::kMaxOpenFiles);
};

std::mutex g_mutex;
Drive g_drive;

void WakeEvent(int cpu, std::uint64_t generation);

// Holds the drive's lock. What must not happen under it (scheduling events, kernel
// calls that wake threads, the I/O processor's drive callback) is queued with After
// and done once the lock is released.
class Section {
 public:
  Section() : lock_(g_mutex) {}
  // The lock is released before the deferred actions run, so an action may take g_mutex again, as
  // WakeEvent does.
  ~Section() {
    lock_.unlock();
    for (auto& action : after_) action();
  }
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;
  void After(std::function<void()> action) { after_.push_back(std::move(action)); }
  // Wakes the waiters of a processor, from an event of that processor.
  void Wake(Cpu cpu) {
    const int i = Index(cpu);
    // With no waiters nothing is scheduled; otherwise a wake event, tagged with the current
    // generation, is scheduled for now on that processor.
    if (g_drive.waiters[i].count == 0) return;
    const std::uint64_t generation = g_drive.generation;
    After([i, generation] { ScheduleEvent(CpuOf(i), Now(), [i, generation] { WakeEvent(i, generation); }); });
  }
  void WakeBoth() {
    Wake(Cpu::Ee);
    Wake(Cpu::Iop);
  }
  void Later(Cpu cpu, std::uint64_t at, std::function<void()> fn) {
    After([cpu, at, fn = std::move(fn)]() mutable { ScheduleEvent(cpu, at, std::move(fn)); });
  }

 private:
  std::unique_lock<std::mutex> lock_;
  std::vector<std::function<void()>> after_;
};

// Reads and zeroes the waiter count under the lock, then signals the semaphore that many times
// outside it, through the kernel of that processor; an event from an older generation does
// nothing.
void WakeEvent(int cpu, std::uint64_t generation) {
  int count = 0;
  int sema = -1;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (generation != g_drive.generation) return;
    count = g_drive.waiters[cpu].count;
    sema = g_drive.waiters[cpu].sema;
    g_drive.waiters[cpu].count = 0;
  }
  for (int i = 0; i < count; ++i) {
    if (cpu == 0) {
      ::iSignalSema(sema);
    } else {
      ::iop::iSignalSema(sema);
    }
  }
}

// The semaphore a processor's threads wait on for the drive, made on first use.
int SemaFor(Cpu cpu) {
  const int i = Index(cpu);
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_drive.waiters[i].sema >= 0) return g_drive.waiters[i].sema;
  }
  int id;
  if (cpu == Cpu::Ee) {
    id = MakeSema(0, 0x7fffffff);
  } else {
    ::iop::SemaParam param{};
    param.initial = 0;
    param.max = 0x7fffffff;
    id = ::iop::CreateSema(&param);
  }
  if (id < 0) Fault("cd: the drive cannot make its semaphore (%d)", id);
  std::lock_guard<std::mutex> lock(g_mutex);
  g_drive.waiters[i].sema = id;
  return id;
}

// Blocks the calling thread of cpu until ready() holds (checked under the lock).
template <class Ready>
void WaitUntil(Cpu cpu, const char* call, Ready ready) {
  const int sema = SemaFor(cpu);
  // The waiter count is raised under the same lock as the check, so a wake scheduled after the
  // check sees it, and ready() is checked again after every wake.
  while (true) {
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      if (ready()) return;
      ++g_drive.waiters[Index(cpu)].count;
    }
    const int result = cpu == Cpu::Ee ? ::WaitSema(sema) : ::iop::WaitSema(sema);
    // A failed wait goes to Fault and returns without ready() holding.
    if (result < 0) {
      Fault("%s: cannot wait for the drive here (a blocking call at interrupt time?)", call);
      return;
    }
  }
}

// No disc, or an injected not-ready period still running, means the drive is not ready.
bool ReadyLocked() { return g_drive.image && Now() >= g_drive.notReadyUntil; }

void CompleteRead(std::uint64_t generation);

// Puts a request on the drive (the drive is idle).
void StartLocked(Section& s, const Request& request) {
  Drive& d = g_drive;
  d.busy = true;
  d.current = request;
  // The start is the later of now and the end of any not-ready period, plus the command time; the
  // seek is skipped when lsn equals head. At time T with head 100, a 16-sector read at 100 ends at
  // T + kCommandNs + 16 × kSectorNs.
  const std::uint64_t start = std::max(Now(), d.notReadyUntil) + kCommandNs;
  d.seekEnd = start + (request.lsn == d.head ? 0 : kSeekNs);
  const std::uint64_t end = d.seekEnd + static_cast<std::uint64_t>(request.count) * kSectorNs;
  // The head moves when the read starts, so a queued request at lsn + count runs without a seek.
  d.head = request.lsn + request.count;
  // The error reads as none while the read runs; CompleteRead stores the real code.
  d.error[Index(request.cpu)] = SCECdErNO;
  const std::uint64_t generation = d.generation;
  s.Later(request.cpu, end, [generation] { CompleteRead(generation); });
}

// The result code of reading count sectors from lsn into dst, with the injected faults.
int TransferLocked(std::uint32_t lsn, std::uint32_t count, std::uint8_t* dst) {
  Drive& d = g_drive;
  // Injected read errors are used up one per transfer, stream fills included, before the image is
  // touched.
  if (d.readErrors > 0) {
    --d.readErrors;
    return d.readErrorCode;
  }
  if (!d.image) return SCECdErTRMOPN;
  switch (d.image->ReadSectors(lsn, count, dst)) {
    case IsoImage::ReadResult::kOk:
      return SCECdErNO;
    case IsoImage::ReadResult::kPastEnd:
      return SCECdErEOM;
    case IsoImage::ReadResult::kIoError:
      return SCECdErREAD;
  }
  return SCECdErREAD;
}

void CompleteRead(std::uint64_t generation) {
  Section s;
  Drive& d = g_drive;
  // A completion from before a reset, or one with no read in flight, does nothing.
  if (generation != d.generation || !d.busy) return;
  const Request request = d.current;
  d.busy = false;
  d.current = Request{};
  // The data moves at completion, not at start, so dst must stay valid until then.
  const int code = TransferLocked(request.lsn, request.count, request.dst);
  d.error[Index(request.cpu)] = code;
  if (request.file) request.file->result = code;
  // The next queued read starts straight from this completion, and the queue is served in order.
  if (!d.queue.empty()) {
    const Request next = d.queue.front();
    d.queue.pop_front();
    StartLocked(s, next);
  }
  // Both processors are woken, because WaitIdle and ReadAndWait callers may be waiting on either
  // one.
  s.WakeBoth();
}

void FillDone(int cpu, std::uint64_t generation, std::uint64_t epoch);

// Starts reading the next bank of a stream when the ring has room for it.
void ScheduleFillLocked(Section& s, int cpu) {
  Drive& d = g_drive;
  Stream& st = d.streams[cpu];
  // A fill needs a disc and an active stream with no fill running and no end of disc, plus room
  // for a whole bank: with a ring of 64, a bank of 16 and 50 held, 14 are free, so no fill starts
  // until StRead drains two more.
  if (!st.active || st.filling || st.endOfDisc || !d.image) return;
  if (st.ringSectors - st.held < st.bankSectors) return;
  const std::uint64_t start = std::max(Now(), d.notReadyUntil);
  // Only a fill after a start, a seek or an error pays the command and seek time; the banks that
  // follow each other pay neither.
  st.fillSeekEnd = start + (st.seek ? kCommandNs + kSeekNs : 0);
  const std::uint64_t end = st.fillSeekEnd + static_cast<std::uint64_t>(st.bankSectors) * kSectorNs;
  st.filling = true;
  const std::uint64_t generation = d.generation;
  const std::uint64_t epoch = st.epoch;
  s.Later(CpuOf(cpu), end, [cpu, generation, epoch] { FillDone(cpu, generation, epoch); });
}

void FillDone(int cpu, std::uint64_t generation, std::uint64_t epoch) {
  Section s;
  Drive& d = g_drive;
  Stream& st = d.streams[cpu];
  // A fill from before a reset, or from before the last StStart, StSeek or StStop bumped the
  // epoch, does nothing.
  if (generation != d.generation || epoch != st.epoch || !st.active) return;
  st.filling = false;
  st.seek = false;
  // The sectors left from nextLsn to the end of the disc; 0 with no disc or past the end.
  const std::uint32_t onDisc = d.image && st.nextLsn < d.image->SectorCount() ? d.image->SectorCount() - st.nextLsn : 0;
  const std::uint32_t count = std::min(st.bankSectors, onDisc);
  int code = SCECdErNO;
  // With nothing left, end of disc is reported as the fill's error code and the stream marks its
  // end.
  if (count == 0) {
    code = SCECdErEOM;
    st.endOfDisc = true;
  } else {
    // Into the ring after what it holds, in at most two pieces when it wraps.
    std::vector<std::uint8_t> bank(static_cast<std::size_t>(count) * kSectorSize);
    code = TransferLocked(st.nextLsn, count, bank.data());
    if (code == SCECdErNO) {
      // The write position comes right after the held sectors, modulo the ring: with a ring of 64,
      // readPos 60, held 0 and count 16, the first 4 sectors go to 60 to 63 and the other 12 to 0
      // to 11.
      std::uint32_t at = (st.readPos + st.held) % st.ringSectors;
      const std::uint32_t first = std::min(count, st.ringSectors - at);
      std::memcpy(st.ring + static_cast<std::size_t>(at) * kSectorSize, bank.data(),
                  static_cast<std::size_t>(first) * kSectorSize);
      std::memcpy(st.ring, bank.data() + static_cast<std::size_t>(first) * kSectorSize,
                  static_cast<std::size_t>(count - first) * kSectorSize);
      st.held += count;
      st.nextLsn += count;
      // A short last bank marks end of disc, so no further fill is scheduled.
      if (count < st.bankSectors) st.endOfDisc = true;
    } else {
      st.seek = true;  // the drive tries these sectors again
    }
  }
  // An error reaches StRead through st.error and Error through the drive's entry for the
  // processor.
  if (code != SCECdErNO) {
    st.error = code;
    d.error[cpu] = code;
  }
  // The next bank is scheduled at once if the ring has room for it.
  ScheduleFillLocked(s, cpu);
  s.Wake(CpuOf(cpu));
  // After each of its fills, the I/O processor's callback is told of a read, outside the lock.
  if (cpu == Index(Cpu::Iop) && d.iopCallback) {
    const detail::DriveCallback callback = d.iopCallback;
    s.After([callback] { callback(::iop::SCECdFuncRead); });
  }
}

// The ring, the sizes and initialised are kept, so StStart can restart without StInit; bumping the
// epoch voids a fill in flight.
void StopLocked(Stream& st) {
  st.active = false;
  st.filling = false;
  st.held = 0;
  st.readPos = 0;
  st.error = 0;
  st.endOfDisc = false;
  ++st.epoch;
}

// The whole drive is replaced: image, queue, streams, waiter counts and semaphore ids, open files
// and injected faults. Only the generation carries over, raised by one, so every scheduled event
// of the old drive is ignored.
void ResetLocked() {
  Drive& d = g_drive;
  const std::uint64_t generation = d.generation + 1;
  d = Drive();
  d.generation = generation;
}

}  // namespace

// The image is opened before the lock is taken, and the drive is reset whether or not the open
// succeeded, so a failed mount leaves no disc.
bool MountImage(const std::string& path, std::string* error) {
  std::string why;
  std::unique_ptr<IsoImage> image = IsoImage::Open(path, &why);
  std::lock_guard<std::mutex> lock(g_mutex);
  ResetLocked();
  if (!image) {
    *error = "disc image \"" + path + "\": " + why;
    return false;
  }
  g_drive.image = std::move(image);
  return true;
}

void ResetDrive() {
  std::lock_guard<std::mutex> lock(g_mutex);
  ResetLocked();
}

bool ResetAtBoot(const MachineOptions& options, std::string* error) {
  // The clock start is set first, and an empty disc option boots with no disc.
  if (!SetClockStart(options.startDate, error)) return false;
  if (options.disc.empty()) {
    ResetDrive();
    return true;
  }
  return MountImage(options.disc, error);
}

const IsoImage* Image() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_drive.image.get();
}

bool SearchFile(std::string_view path, DiscFile* file) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_drive.image) return false;
  const DiscFile* found = g_drive.image->Find(path);
  if (!found) return false;
  // A file hidden by InjectMissingFile fails the lookup while its count is not zero, and each
  // lookup uses up one of a positive count.
  auto missing = g_drive.missing.find(found);
  if (missing != g_drive.missing.end() && missing->second != 0) {
    if (missing->second > 0) --missing->second;
    return false;
  }
  *file = *found;
  return true;
}

bool FolderExists(std::string_view path) {
  host::HostCodeScope scope;  // game code asks (the folder's key is a host string)
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_drive.image && g_drive.image->HasFolder(path);
}

void InjectRefusedReads(int count) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_drive.refusals = count;
}

void InjectReadErrors(int count, int code) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_drive.readErrors = count;
  g_drive.readErrorCode = code;
}

void InjectNotReady(std::uint64_t ns) {
  Section s;
  // The not-ready period can only grow. Both processors get a wake at its end, so WaitReady
  // callers check again.
  const std::uint64_t until = Now() + ns;
  g_drive.notReadyUntil = std::max(g_drive.notReadyUntil, until);
  const std::uint64_t generation = g_drive.generation;
  for (int cpu = 0; cpu < kCpus; ++cpu) {
    s.Later(CpuOf(cpu), until, [cpu, generation] { WakeEvent(cpu, generation); });
  }
}

void InjectMissingFile(std::string_view path, int count) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!g_drive.image) return;
  // Only files present in the image can be hidden, and a later call replaces the count.
  if (const DiscFile* file = g_drive.image->Find(path)) g_drive.missing[file] = count;
}

namespace detail {

bool Ready() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return ReadyLocked();
}

bool HasDisc() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_drive.image != nullptr;
}

void WaitReady(Cpu cpu, const char* call) { WaitUntil(cpu, call, [] { return ReadyLocked(); }); }

bool Search(const char* name, sceCdlFILE* fp) {
  // Fails on null arguments or a drive that is not ready, before any lookup.
  if (!name || !fp || !Ready()) return false;
  DiscFile file;
  if (!SearchFile(name, &file)) return false;
  std::memset(fp, 0, sizeof *fp);
  fp->lsn = file.lsn;
  fp->size = file.size;
  // The name is cut to leave room for the terminator that the memset has already written.
  std::strncpy(fp->name, file.name.c_str(), sizeof fp->name - 1);
  // The date fields are copied in reverse order, and the year, 1900 plus the first byte, is stored
  // low byte first in two bytes.
  const int year = 1900 + file.date[0];
  fp->date[0] = file.date[5];  // second
  fp->date[1] = file.date[4];  // minute
  fp->date[2] = file.date[3];  // hour
  fp->date[3] = file.date[2];  // day
  fp->date[4] = file.date[1];  // month
  fp->date[5] = static_cast<u8>(year);
  fp->date[6] = static_cast<u8>(year >> 8);
  fp->date[7] = file.date[6];  // offset from GMT
  fp->flag = file.flags;
  return true;
}

int Status() {
  std::lock_guard<std::mutex> lock(g_mutex);
  const Drive& d = g_drive;
  // The checks go in order: no disc means stopped, a not-ready period means spinning, a one-shot
  // read reports seek and then read, then any stream that is filling, and otherwise paused.
  if (!d.image) return SCECdStatStop;
  const std::uint64_t now = Now();
  if (now < d.notReadyUntil) return SCECdStatSpin;
  if (d.busy) return now < d.seekEnd ? SCECdStatSeek : SCECdStatRead;
  for (const Stream& st : d.streams) {
    if (st.filling) return now < st.fillSeekEnd ? SCECdStatSeek : SCECdStatRead;
  }
  return SCECdStatPause;
}

int Error(Cpu cpu) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_drive.error[Index(cpu)];
}

bool StartRead(std::uint32_t lsn, std::uint32_t count, void* dst) {
  Section s;
  Drive& d = g_drive;
  // Each call uses up one refusal, whatever state the drive is in.
  if (d.refusals > 0) {
    --d.refusals;
    return false;
  }
  // The EE's reads are not queued; a busy drive turns them down.
  if (!d.image || d.busy) return false;
  StartLocked(s, Request{Cpu::Ee, lsn, count, static_cast<std::uint8_t*>(dst), nullptr});
  return true;
}

bool ReadInFlight() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_drive.busy;
}

// Waits only for the one-shot read, not for stream fills.
void WaitIdle(Cpu cpu, const char* call) { WaitUntil(cpu, call, [] { return !g_drive.busy; }); }

int ReadAndWait(std::uint32_t lsn, std::uint32_t count, std::uint8_t* dst) {
  auto file = std::make_shared<FileRead>();
  file->buffer.resize(static_cast<std::size_t>(count) * kSectorSize);
  {
    Section s;
    Drive& d = g_drive;
    if (!d.image) return SCECdErTRMOPN;
    const Request request{Cpu::Iop, lsn, count, file->buffer.data(), file};
    // The request joins the queue behind a busy drive or starts at once; dst is filled only after
    // a completion with no error.
    if (d.busy) {
      d.queue.push_back(request);
    } else {
      StartLocked(s, request);
    }
  }
  WaitUntil(Cpu::Iop, "read", [&file] { return file->result >= 0; });
  if (file->result == SCECdErNO && !file->buffer.empty()) std::memcpy(dst, file->buffer.data(), file->buffer.size());
  return file->result;
}

bool StInit(Cpu cpu, std::uint8_t* ring, std::uint32_t bufmax, std::uint32_t bankmax) {
  // Rejects a null ring, a bankmax of zero, or a bufmax below bankmax. The bank is bufmax /
  // bankmax sectors, so bufmax 80 with bankmax 5 gives 16-sector banks.
  if (!ring || bankmax == 0 || bufmax < bankmax) return false;
  Section s;
  Stream& st = g_drive.streams[Index(cpu)];
  // Initialising again stops any running stream first.
  StopLocked(st);
  st.initialised = true;
  st.ring = ring;
  st.ringSectors = bufmax;
  st.bankSectors = bufmax / bankmax;
  s.Wake(cpu);
  return true;
}

bool StStart(Cpu cpu, std::uint32_t lsn) {
  Section s;
  Stream& st = g_drive.streams[Index(cpu)];
  if (!st.initialised) return false;
  StopLocked(st);
  st.active = true;
  st.nextLsn = lsn;
  st.seek = true;
  // The first bank is scheduled at once, with a seek.
  ScheduleFillLocked(s, Index(cpu));
  return true;
}

// Copies what the ring holds, up to the request, then schedules a refill. When short, it stops at
// an error, at end of disc with an empty ring, or when not blocking; otherwise it waits and goes
// round again. It returns the sectors copied, and err gets the code.
int StRead(Cpu cpu, std::uint32_t sectors, std::uint8_t* dst, bool block, std::uint32_t* err) {
  const int i = Index(cpu);
  std::uint32_t done = 0;
  int code = SCECdErNO;
  while (true) {
    {
      Section s;
      Stream& st = g_drive.streams[i];
      // A stopped stream returns what has been copied so far, with no error.
      if (!st.active) break;
      const std::uint32_t count = std::min(st.held, sectors - done);
      for (std::uint32_t k = 0; k < count; ++k) {
        std::memcpy(dst + static_cast<std::size_t>(done + k) * kSectorSize,
                    st.ring + static_cast<std::size_t>((st.readPos + k) % st.ringSectors) * kSectorSize, kSectorSize);
      }
      st.readPos = (st.readPos + count) % st.ringSectors;
      st.held -= count;
      done += count;
      ScheduleFillLocked(s, i);
      if (done == sectors) break;
      // A stored error is reported once and then cleared.
      if (st.error != SCECdErNO) {
        code = st.error;
        st.error = SCECdErNO;
        break;
      }
      if (st.endOfDisc && st.held == 0) {
        code = SCECdErEOM;
        break;
      }
      if (!block) break;
    }
    // Wakes on a stop, new data, an error or end of disc, and the loop above sorts out which.
    WaitUntil(cpu, "sceCdStRead", [i] {
      const Stream& st = g_drive.streams[i];
      return !st.active || st.held > 0 || st.error != SCECdErNO || st.endOfDisc;
    });
  }
  if (err) *err = static_cast<std::uint32_t>(code);
  return static_cast<int>(done);
}

bool StStop(Cpu cpu) {
  Section s;
  StopLocked(g_drive.streams[Index(cpu)]);
  // Waiters are woken so a blocked StRead sees the stop.
  s.Wake(cpu);
  return true;
}

bool StSeek(Cpu cpu, std::uint32_t lsn) {
  Section s;
  Stream& st = g_drive.streams[Index(cpu)];
  // Seeking needs a running stream; the buffered data is dropped and filling starts again at lsn.
  if (!st.active) return false;
  StopLocked(st);
  st.active = true;
  st.nextLsn = lsn;
  st.seek = true;
  ScheduleFillLocked(s, Index(cpu));
  s.Wake(cpu);
  return true;
}

int StStat(Cpu cpu) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const Stream& st = g_drive.streams[Index(cpu)];
  // The sectors held, or 0 while the stream is stopped.
  return st.active ? static_cast<int>(st.held) : 0;
}

DriveCallback SetIopCallback(DriveCallback callback) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const DriveCallback previous = g_drive.iopCallback;
  g_drive.iopCallback = callback;
  return previous;
}

int OpenSlot(const OpenFile& file) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (std::size_t i = 0; i < g_drive.files.size(); ++i) {
    if (!g_drive.files[i]) {
      g_drive.files[i] = std::make_unique<OpenFile>(file);
      // Descriptors start at 1; the result is -1 when every slot is taken.
      return static_cast<int>(i) + 1;
    }
  }
  return -1;
}

bool GetFile(int fd, OpenFile* file) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (fd < 1 || static_cast<std::size_t>(fd) > g_drive.files.size() || !g_drive.files[fd - 1]) return false;
  *file = *g_drive.files[fd - 1];
  return true;
}

bool SetFilePos(int fd, std::int64_t pos) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (fd < 1 || static_cast<std::size_t>(fd) > g_drive.files.size() || !g_drive.files[fd - 1]) return false;
  g_drive.files[fd - 1]->pos = pos;
  return true;
}

bool CloseSlot(int fd) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (fd < 1 || static_cast<std::size_t>(fd) > g_drive.files.size() || !g_drive.files[fd - 1]) return false;
  // The slot becomes free for OpenSlot to reuse.
  g_drive.files[fd - 1].reset();
  return true;
}

}  // namespace detail
}  // namespace host::cd
