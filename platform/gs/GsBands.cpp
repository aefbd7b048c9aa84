#include "platform/gs/GsBands.h"
#include "platform/gs/GsWaits.h"

#include "platform/gs/GsFront.h"
#include "platform/gs/GsMapped.h"
#include "platform/gs/GsState.h"
#include "platform/gs/GsTexture.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace host::gs::detail {

int g_drawingThreads = 1;

namespace {

using Clock = std::chrono::steady_clock;

// How long a thread that has run out of work watches for more before it sleeps: the
// caller sends a race frame's primitives a few microseconds apart, and a thread's own
// rows come in bursts up to a few hundred microseconds apart; a thread that slept
// between them would be woken for each, a system call on the caller's side and a trip
// through the scheduler on the sleeper's. The caller's system calls are dear (tens of
// microseconds each on a virtual machine): with a watch of 50 microseconds they took a
// sixth of its time in a replayed race frame. Where the workers and the caller are
// more than the processors the process may run on, a watching thread yields its
// processor as it watches, so that one with work runs in its place.
constexpr auto kWatch = std::chrono::microseconds(300);

// ---------------------------------------------------------------------------------
// The queue: records in a ring of bytes, each a multiple of 64 bytes, written by the
// caller and read in order by every worker.

constexpr std::size_t kRingBytes = std::size_t{8} << 20;
constexpr std::size_t kRecordAlign = 64;
// How far past a record the caller fetches the ring's lines for writing (Reserve).
constexpr std::size_t kFetchAhead = 4096;

enum RecordKind : std::uint8_t { kRowsRecord, kStackRecord, kFillRecord, kTriangleRecord, kSkipRecord };

// Followed by its data: rows, the planes and then the rows; a stack, the layers' planes;
// a fill, the BlockFill; triangles, what they share (TriangleShared, in a block of its
// own) and then `count` QueuedTriangles, two lines each.
struct alignas(kRecordAlign) Record {
  std::uint32_t bytes;  // the whole record
  RecordKind kind;
  std::uint16_t count;  // rows or layers
  std::uint32_t workers;  // bit k: worker k may have rows in it
  const SpanSetup* setup;
  SpanKernel kernel;
  StackKernel stack;
  int xa, xb, ya, yb;  // a stack's rectangle
};
static_assert(sizeof(Record) == kRecordAlign);

// A triangles record: the triangles of one set-up and scope in a row, at most this many.
constexpr int kBatchTriangles = 16;
constexpr std::size_t kBatchHead = sizeof(Record) + kRecordAlign;
constexpr std::size_t kBatchBytes = kBatchHead + kBatchTriangles * sizeof(QueuedTriangle);
static_assert(sizeof(TriangleShared) <= kRecordAlign && sizeof(QueuedTriangle) % kRecordAlign == 0);

// A set-up as the workers read it: the caller's SpanSetup copied with its texture unit,
// CLUT buffer and CLUT colours, under a stamp of its own.
struct alignas(64) SetupSlot {
  SpanSetup setup;
  TextureUnit tex;
  std::uint32_t lut[256];
  std::uint16_t clut[512];
  std::uint64_t lastUse = 0;  // the queue position after the last record reading it
};
constexpr int kSetupSlots = 512;

struct alignas(64) Worker {
  std::atomic<std::uint64_t> done{0};  // the queue position up to which it has drawn
  std::atomic<std::uint64_t> busyNs{0};
  std::atomic<std::uint32_t> asleep{0};  // 1 while it sleeps for work (the word it sleeps on)
};

// The workers outlive a change of their number: those beyond the number sleep until a
// later change wants them (setting 1 puts them all to sleep), so that a change costs
// no thread started or ended and no ring made.
struct Bands {
  // The ring's pages are present from the start rather than faulted in one by one while
  // the first busy frames are handed over (a race's first frames, late by tens of
  // milliseconds), and stay so after a fork: no child uses the ring (the fork handler
  // below abandons it there), and the window's opening forks a helper program after
  // the ring is made.
  Bands() : ring(static_cast<std::uint8_t*>(MapPresent(kRingBytes, true))) {}
  ~Bands() { Unmap(ring, kRingBytes); }

  // The configuration, changed only while nothing is queued (Configure) and read by a
  // worker after it has seen configSeq renewed.
  std::atomic<int> count{0};  // the workers drawing
  std::atomic<std::uint64_t> base{0};  // the queue position the configuration starts at
  std::atomic<bool> yielding{false};  // whether threads that watch yield their processor
  std::uint8_t owner[256] = {};
  int cycle = 1;  // 8-row units before the owners repeat

  std::uint8_t* const ring;
  SetupSlot slots[kSetupSlots];
  Worker workers[kMaxDrawingThreads];
  std::vector<std::thread> threads;

  alignas(64) std::atomic<std::uint64_t> published{0};
  std::atomic<std::uint32_t> configSeq{0};  // renewed by each configuration (and stop)
  alignas(64) std::atomic<std::uint64_t> waitFor{~std::uint64_t{0}};  // the caller sleeps until all have done it
  std::atomic<std::uint32_t> doneSeq{0};
  std::atomic<bool> stop{false};
  std::atomic<bool> timed{false};

  // The caller's side.
  alignas(64) std::uint64_t write = 0;  // the end of the last record written
  std::uint64_t reclaimed = 0;  // every worker has drawn up to here, as last read
  int unpublished = 0;  // records written since the last publication
  int unwoken = 0;  // records published since sleeping workers were last looked for
  std::uint64_t fetched = 0;  // the queue position up to which lines have been fetched for writing
  int nextSlot = 0;
  SetupSlot* current = nullptr;
  std::uint64_t currentStamp = 0;  // the stamp of the caller's set-up `current` copies
  // The triangles record being written at the write position (null: none), and what its
  // triangles share.
  Record* open = nullptr;
  TriangleShared openShared{};
};

std::unique_ptr<Bands> g_bands;
BandStats g_stats;

int Count(const Bands& b) { return b.count.load(std::memory_order_relaxed); }

std::uint64_t MinDone(const Bands& b) {
  std::uint64_t m = ~std::uint64_t{0};
  for (int k = 0, n = Count(b); k < n; ++k) m = std::min(m, b.workers[k].done.load(std::memory_order_seq_cst));
  return m;
}

// Wakes worker k if it sleeps for work.
bool Wake(Bands& b, int k) {
  Worker& w = b.workers[k];
  if (w.asleep.load(std::memory_order_seq_cst) == 0 || w.asleep.exchange(0, std::memory_order_seq_cst) == 0)
    return false;
  FutexWake(w.asleep);
  return true;
}

// Wakes one sleeping worker after `after` (in turn, from the next): the caller wakes
// one and each woken worker the next, so that the caller pays for one system call
// however many sleep.
void WakeOne(Bands& b, int after) {
  const int n = Count(b);
  for (int i = 1; i <= n; ++i)
    if (Wake(b, (after + i) % n)) return;
}

// While it queues, the caller looks for sleeping workers once this many records have
// been published since the last look, and wakes one (which wakes the next): a worker
// woken for each publication would cost the caller a system call every few records.
// Before it waits for them, or turns to other work, it wakes all.
constexpr int kWakeEvery = 64;

enum class Waking { kNone, kOne, kAll };

void CloseTriangles(Bands& b);

void Publish(Bands& b, Waking waking = Waking::kAll) {
  CloseTriangles(b);
  b.unpublished = 0;
  if (waking == Waking::kNone) {
    // A plain store: a locked one would wait for every store before it, the records'
    // own lines among them (each one the workers read a ring ago, and so slow to own).
    // The sleeping workers are looked for (after a locked store) by a later publication.
    b.published.store(b.write, std::memory_order_release);
    return;
  }
  b.published.store(b.write, std::memory_order_seq_cst);
  b.unwoken = 0;
  const int n = Count(b);
  for (int k = 0; k < n; ++k) {
    if (Wake(b, k)) {
      ++g_stats.wakes;
      if (waking == Waking::kOne) return;
    }
  }
}

// Whether a thread that watches for work has watched long enough, given its `spin`
// count and when it began: it pauses between looks, and where threads outnumber the
// processors yields its processor every few looks.
bool Watched(const Bands& b, unsigned spin, Clock::time_point start) {
  if (spin % 64 != 63) {
    Pause();
    return false;
  }
  if (Clock::now() - start >= kWatch) return true;
  if (b.yielding.load(std::memory_order_relaxed)) sched_yield();
  return false;
}

// Waits until every worker has drawn up to `target` (at most what was written).
void WaitForDone(Bands& b, std::uint64_t target) {
  Publish(b);
  const auto start = Clock::now();
  ++g_stats.waits;
  for (unsigned spin = 0;; ++spin) {
    if (MinDone(b) >= target) break;
    if (!Watched(b, spin, start)) continue;
    const std::uint32_t seq = b.doneSeq.load(std::memory_order_seq_cst);
    b.waitFor.store(target, std::memory_order_seq_cst);
    if (MinDone(b) < target) FutexWait(b.doneSeq, seq);
    b.waitFor.store(~std::uint64_t{0}, std::memory_order_seq_cst);
  }
  b.reclaimed = std::max(b.reclaimed, target);
  g_stats.waitNs += static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
}

// Room for a record of `bytes` (a multiple of kRecordAlign) at the write position:
// where it would pass the ring's end, a skip record fills the rest first.
std::uint8_t* Reserve(Bands& b, std::size_t bytes) {
  auto room = [&b](std::size_t n) {
    if (b.write + n - b.reclaimed <= kRingBytes) return;
    b.reclaimed = MinDone(b);
    if (b.write + n - b.reclaimed > kRingBytes) {
      ++g_stats.roomWaits;
      WaitForDone(b, b.write + n - kRingBytes);
    }
  };
  std::size_t at = b.write % kRingBytes;
  if (at + bytes > kRingBytes) {
    const std::size_t rest = kRingBytes - at;
    room(rest);
    Record* skip = new (b.ring + at) Record{};
    skip->bytes = static_cast<std::uint32_t>(rest);
    skip->kind = kSkipRecord;
    skip->workers = 0;
    b.write += rest;
    at = 0;
  }
  room(bytes);
  // The lines a little past the record are fetched for writing meanwhile: the workers
  // read them last, a ring ago, and each store to a line not yet the caller's would
  // wait for it (most of the caller's time in handing triangles over).
  const std::uint64_t ahead = b.write + bytes + kFetchAhead;
  b.fetched = std::max(b.fetched, b.write + bytes);
  for (; b.fetched < ahead; b.fetched += kRecordAlign) PrefetchForWrite(b.ring + b.fetched % kRingBytes);
  return b.ring + at;
}

// Records are published a few at a time: each publication moves the line the workers
// watch to the caller's core and back.
constexpr int kPublishEvery = 8;

void Commit(Bands& b, std::size_t bytes) {
  b.write += bytes;
  ++g_stats.records;
  if (++b.unpublished == kPublishEvery) {
    b.unwoken += kPublishEvery;
    Publish(b, b.unwoken >= kWakeEvery ? Waking::kOne : Waking::kNone);
  }
}

constexpr std::size_t RecordBytes(std::size_t payload) {
  return (sizeof(Record) + payload + kRecordAlign - 1) / kRecordAlign * kRecordAlign;
}

// Commits the triangles record being written, if any.
void CloseTriangles(Bands& b) {
  Record* r = b.open;
  if (!r) return;
  b.open = nullptr;
  const std::size_t bytes = kBatchHead + r->count * sizeof(QueuedTriangle);
  r->bytes = static_cast<std::uint32_t>(bytes);
  Commit(b, bytes);
  b.current->lastUse = b.write;
}

// The workers' copy of the caller's set-up, made anew for each new stamp.
const SpanSetup* SetupFor(Bands& b, const SpanSetup& p) {
  if (b.current && p.stamp != 0 && b.currentStamp == p.stamp) return &b.current->setup;
  SetupSlot& s = b.slots[b.nextSlot];
  b.nextSlot = (b.nextSlot + 1) % kSetupSlots;
  if (s.lastUse > b.reclaimed) {
    b.reclaimed = MinDone(b);
    if (s.lastUse > b.reclaimed) {
      ++g_stats.slotWaits;
      WaitForDone(b, s.lastUse);
    }
  }
  s.setup = p;
  if (p.tex) {
    s.tex = *p.tex;
    // The CLUT buffer is read by the indexed formats alone.
    const std::uint32_t psm = p.tex->psm;
    if (p.tex->clut && (psm == kPsmT8 || psm == kPsmT4 || psm == kPsmT8h || psm == kPsmT4hl || psm == kPsmT4hh)) {
      std::memcpy(s.clut, p.tex->clut, sizeof s.clut);
      s.tex.clut = s.clut;
    } else {
      s.tex.clut = nullptr;
    }
    s.setup.tex = &s.tex;
  }
  if (p.lut) {
    std::memcpy(s.lut, p.lut, sizeof s.lut);
    s.setup.lut = s.lut;
  }
  // A stamp of its own: a worker keeps what it works out from a set-up by its stamp, and
  // this copy's addresses are not the caller's.
  s.setup.stamp = NewStamp();
  // The next copy's lines, read by the workers last, fetched for writing meanwhile.
  const SetupSlot& next = b.slots[b.nextSlot];
  for (std::size_t k = 0; k < sizeof next; k += 64) PrefetchForWrite(reinterpret_cast<const char*>(&next) + k);
  b.current = &s;
  b.currentStamp = p.stamp;
  return &s.setup;
}

// The workers whose bands rows [lo, hi] (in 8-row units) meet.
std::uint32_t WorkersOf(const Bands& b, int lo, int hi) {
  if (hi - lo + 1 >= b.cycle) return (std::uint32_t{1} << Count(b)) - 1;
  std::uint32_t m = 0;
  for (int i = lo; i <= hi; ++i) m |= std::uint32_t{1} << b.owner[i & 255];
  return m;
}

// ---------------------------------------------------------------------------------
// The workers.

// The published end of the queue once it passes `pos` under configuration `config`
// (pos itself when stopping or configured anew).
std::uint64_t WaitForWork(Bands& b, int me, std::uint64_t pos, std::uint32_t config) {
  Worker& w = b.workers[me];
  auto start = Clock::now();
  for (unsigned spin = 0;; ++spin) {
    const std::uint64_t end = b.published.load(std::memory_order_seq_cst);
    // Records published after a new configuration are that configuration's.
    const bool moved = b.stop.load(std::memory_order_seq_cst) || b.configSeq.load(std::memory_order_seq_cst) != config;
    if (moved) return pos;
    if (end != pos) return end;
    if (!Watched(b, spin, start)) continue;
    w.asleep.store(1, std::memory_order_seq_cst);
    if (b.published.load(std::memory_order_seq_cst) == pos && !b.stop.load(std::memory_order_seq_cst) &&
        b.configSeq.load(std::memory_order_seq_cst) == config)
      FutexWait(w.asleep, 1);
    w.asleep.store(0, std::memory_order_seq_cst);
    WakeOne(b, me);
    spin = 0;
    start = Clock::now();
  }
}

void Draw(const Bands& b, const Record& r, int me, SpanRow* mine, TriangleWork& work) {
  const std::uint8_t* data = reinterpret_cast<const std::uint8_t*>(&r) + sizeof(Record);
  switch (r.kind) {
    case kRowsRecord: {
      const Planes& planes = *reinterpret_cast<const Planes*>(data);
      const SpanRow* rows = reinterpret_cast<const SpanRow*>(data + sizeof(Planes));
      if (r.workers == std::uint32_t{1} << me) {
        r.kernel(*r.setup, planes, rows, r.count);  // every row is this worker's
        return;
      }
      int n = 0;
      for (int i = 0; i < r.count; ++i) {
        mine[n] = rows[i];
        n += b.owner[(rows[i].y >> 3) & 255] == me;
      }
      if (n) r.kernel(*r.setup, planes, mine, n);
      return;
    }
    case kStackRecord: {
      const Planes* layers = reinterpret_cast<const Planes*>(data);
      int n = 0;
      for (int y = r.ya; y < r.yb; ++y) {
        if (b.owner[(y >> 3) & 255] != me) {
          y |= 7;  // on to the next 8-row unit
          continue;
        }
        mine[n++] = SpanRow{y, r.xa, r.xb};
        if (n == 256) {
          r.stack(*r.setup, layers, r.count, mine, n);
          n = 0;
        }
      }
      if (n) r.stack(*r.setup, layers, r.count, mine, n);
      return;
    }
    case kFillRecord: FillBlocks(*reinterpret_cast<const BlockFill*>(data), b.owner, me); return;
    case kTriangleRecord: {
      const TriangleShared& shared = *reinterpret_cast<const TriangleShared*>(data);
      const QueuedTriangle* t = reinterpret_cast<const QueuedTriangle*>(data + kRecordAlign);
      for (int i = 0; i < r.count; ++i) {
        if (!(WorkersOf(b, t[i].yStart >> 3, t[i].yEnd >> 3) >> me & 1)) continue;
        DrawQueuedTriangle(*r.setup, shared, t[i], work, b.owner, me);
      }
      return;
    }
    case kSkipRecord: return;
  }
}

void WorkerMain(Bands& b, int me) {
  SpanRow mine[256];
  auto work = std::make_unique<TriangleWork>();
  Worker& w = b.workers[me];
  for (;;) {
    const std::uint32_t config = b.configSeq.load(std::memory_order_seq_cst);
    if (b.stop.load(std::memory_order_seq_cst)) return;
    if (me >= Count(b)) {
      FutexWait(b.configSeq, config);  // not wanted: sleeps until the next configuration
      continue;
    }
    std::uint64_t pos = b.base.load(std::memory_order_relaxed);
    for (;;) {
      const std::uint64_t end = WaitForWork(b, me, pos, config);
      if (end == pos) break;  // stopping or configured anew
      while (pos != end) {
        const Record& r = *reinterpret_cast<const Record*>(b.ring + pos % kRingBytes);
        if (r.workers >> me & 1) {
          if (b.timed.load(std::memory_order_relaxed)) {
            const auto start = Clock::now();
            Draw(b, r, me, mine, *work);
            w.busyNs.fetch_add(static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   Clock::now() - start).count()),
                               std::memory_order_relaxed);
          } else {
            Draw(b, r, me, mine, *work);
          }
        }
        const std::uint64_t from = pos;
        pos += r.bytes;
        w.done.store(pos, std::memory_order_seq_cst);
        // mend: a worker woke the caller at most once for each position waited for, and
        // so never again for a later wait that happened to end at the same position (a
        // wait for room in the ring can): the caller could sleep on with everything
        // drawn. It wakes the caller when it passes the position waited for and finds
        // every other worker past it too (of two that pass it together, one finds the
        // other's); one that passed it before the caller said it would wait is seen by
        // the caller's own look after saying so.
        const std::uint64_t waited = b.waitFor.load(std::memory_order_seq_cst);
        if (from < waited && pos >= waited && MinDone(b) >= waited) {
          b.doneSeq.fetch_add(1, std::memory_order_seq_cst);
          FutexWake(b.doneSeq);
        }
      }
    }
  }
}

// Renews the configuration, waking every worker to read it: `count` workers draw from
// the write position on (0: none). Nothing may be queued.
void Configure(Bands& b, int count) {
  // Band b (rows 8b .. 8b + 7 in 8-row units) belongs to worker (b / rows) mod count.
  constexpr int unit = kBandRows / 8;
  if (count > 0) {
    for (int i = 0; i < 256; ++i) b.owner[i] = static_cast<std::uint8_t>((i / unit) % count);
    b.cycle = unit * count;
  }
  // The workers, the front thread and the caller.
  b.yielding.store(count + 2 > Processors(), std::memory_order_relaxed);
  for (int k = 0; k < count; ++k) b.workers[k].done.store(b.write, std::memory_order_seq_cst);
  b.reclaimed = b.write;
  b.unpublished = b.unwoken = 0;
  b.current = nullptr;
  b.base.store(b.write, std::memory_order_relaxed);
  b.count.store(count, std::memory_order_relaxed);
  b.configSeq.fetch_add(1, std::memory_order_seq_cst);
  FutexWake(b.configSeq);
  for (int k = 0; k < kMaxDrawingThreads; ++k) Wake(b, k);
  for (int k = static_cast<int>(b.threads.size()); k < count; ++k) {
    b.threads.emplace_back([&b, k] {
      const std::string name = "gs-draw-" + std::to_string(k);
      pthread_setname_np(pthread_self(), name.c_str());
      WorkerMain(b, k);
    });
  }
}

void StopBands() {
  StopFront();
  if (!g_bands) return;
  FinishDrawing();
  Bands& b = *g_bands;
  b.stop.store(true, std::memory_order_seq_cst);
  b.configSeq.fetch_add(1, std::memory_order_seq_cst);
  FutexWake(b.configSeq);
  for (int k = 0; k < kMaxDrawingThreads; ++k) Wake(b, k);
  for (std::thread& t : b.threads) t.join();
  g_bands.reset();
  g_drawingThreads = 1;
}

// ---------------------------------------------------------------------------------
// What queued drawing writes and reads, since the workers were last waited for.

struct PendingBuffer {
  BufferLayout layout;
  PageSet pages;
};
constexpr int kPendingBuffers = 8;
struct Pending {
  bool any = false;
  int count = 0;
  PendingBuffer buffers[kPendingBuffers];
  PageSet writes, reads;
};
Pending g_pending;
std::uint64_t g_generation = 1;

}  // namespace

void StartDrawingThreads(int count) {
  count = std::clamp(count, 1, kMaxDrawingThreads);
  if (count == g_drawingThreads) return;
  if (Banded()) FinishDrawing();
  StartFront(false);
  g_pending = Pending{};
  ++g_generation;
  if (!g_bands) {
    if (count == 1) return;
    static const bool registered = [] {
      // Workers end before the model's statics do; a child process has none of them (a
      // fork waits for the queue first).
      std::atexit(StopBands);
      pthread_atfork([] {
        SyncFront(false);
        WaitForBands();
      }, nullptr, [] {
        AbandonFront();
        (void)g_bands.release();  // its threads are the parent's
        g_drawingThreads = 1;
        g_pending = Pending{};
      });
      return true;
    }();
    (void)registered;
    g_bands = std::make_unique<Bands>();
  }
  Configure(*g_bands, count == 1 ? 0 : count);
  g_drawingThreads = count;
  StartFront(count > 1);
}

void QueueRows(const SpanSetup& setup, SpanKernel kernel, const Planes& planes, const SpanRow* rows, int count) {
  Bands& b = *g_bands;
  CloseTriangles(b);
  const SpanSetup* s = SetupFor(b, setup);
  const std::size_t bytes = RecordBytes(sizeof(Planes) + sizeof(SpanRow) * static_cast<std::size_t>(count));
  std::uint8_t* at = Reserve(b, bytes);
  Record* r = new (at) Record{};
  r->bytes = static_cast<std::uint32_t>(bytes);
  r->kind = kRowsRecord;
  r->count = static_cast<std::uint16_t>(count);
  r->setup = s;
  r->kernel = kernel;
  int lo = rows[0].y, hi = rows[0].y;
  for (int i = 1; i < count; ++i) lo = std::min(lo, rows[i].y), hi = std::max(hi, rows[i].y);
  r->workers = WorkersOf(b, lo >> 3, hi >> 3);
  std::memcpy(at + sizeof(Record), &planes, sizeof planes);
  std::memcpy(at + sizeof(Record) + sizeof(Planes), rows, sizeof(SpanRow) * static_cast<std::size_t>(count));
  Commit(b, bytes);
  b.current->lastUse = b.write;
}

void QueueStack(const SpanSetup& setup, StackKernel kernel, const Planes* layers, int layerCount, int xa, int xb,
                int ya, int yb) {
  Bands& b = *g_bands;
  CloseTriangles(b);
  const SpanSetup* s = SetupFor(b, setup);
  const std::size_t bytes = RecordBytes(sizeof(Planes) * static_cast<std::size_t>(layerCount));
  std::uint8_t* at = Reserve(b, bytes);
  Record* r = new (at) Record{};
  r->bytes = static_cast<std::uint32_t>(bytes);
  r->kind = kStackRecord;
  r->count = static_cast<std::uint16_t>(layerCount);
  r->setup = s;
  r->stack = kernel;
  r->xa = xa, r->xb = xb, r->ya = ya, r->yb = yb;
  r->workers = WorkersOf(b, ya >> 3, (yb - 1) >> 3);
  std::memcpy(at + sizeof(Record), layers, sizeof(Planes) * static_cast<std::size_t>(layerCount));
  Commit(b, bytes);
  b.current->lastUse = b.write;
}

void QueueFill(const BlockFill& fill) {
  Bands& b = *g_bands;
  CloseTriangles(b);
  const std::size_t bytes = RecordBytes(sizeof(BlockFill));
  std::uint8_t* at = Reserve(b, bytes);
  Record* r = new (at) Record{};
  r->bytes = static_cast<std::uint32_t>(bytes);
  r->kind = kFillRecord;
  r->workers = WorkersOf(b, fill.by0, fill.by1 - 1);
  std::memcpy(at + sizeof(Record), &fill, sizeof fill);
  Commit(b, bytes);
}

void QueueTriangle(const SpanSetup& setup, const TriangleShared& shared, int yStart, int yEnd, const Vertex* v) {
  Bands& b = *g_bands;
  Record* r = b.open;
  // The record being written takes the triangle where it has room and the triangle's
  // set-up (the one `current` copies) and scope are its own.
  if (!r || r->count == kBatchTriangles || setup.stamp == 0 || b.currentStamp != setup.stamp ||
      !(b.openShared == shared)) {
    CloseTriangles(b);
    const SpanSetup* s = SetupFor(b, setup);
    std::uint8_t* at = Reserve(b, kBatchBytes);
    r = new (at) Record{};
    r->kind = kTriangleRecord;
    r->setup = s;
    r->workers = 0;
    std::memcpy(at + sizeof(Record), &shared, sizeof shared);
    b.openShared = shared;
    b.open = r;
  }
  QueuedTriangle& t = reinterpret_cast<QueuedTriangle*>(reinterpret_cast<std::uint8_t*>(r) + kBatchHead)[r->count++];
  t.yStart = yStart;
  t.yEnd = yEnd;
  std::memcpy(t.v, v, sizeof t.v);
  r->workers |= WorkersOf(b, yStart >> 3, yEnd >> 3);
}

void PublishQueued() {
  if (Banded() && (g_bands->open || g_bands->unpublished != 0 || g_bands->unwoken != 0)) Publish(*g_bands);
}

void WaitForBands() {
  if (!Banded()) return;
  Bands& b = *g_bands;
  CloseTriangles(b);
  if (b.reclaimed != b.write || MinDone(b) != b.write) WaitForDone(b, b.write);
  if (g_pending.any) {
    g_pending = Pending{};
    ++g_generation;
  }
}

void FinishDrawing() {
  if (Fronted()) return SyncFront(true);  // the front thread draws the held sprites and waits
  DrawHeldSprites();
  WaitForBands();
}

std::uint64_t BandGeneration() { return g_generation; }

void ForgetAdmissions() { ++g_generation; }

void AdmitDrawing(const BufferLayout* layouts, const PageSet* const* pages, int count, const PageSet& reads) {
  Pending& q = g_pending;
  auto meets = [&] {
    if (reads.Meets(q.writes)) return true;
    for (int i = 0; i < count; ++i) {
      if (pages[i]->Meets(q.reads)) return true;
      for (int j = 0; j < q.count; ++j)
        if (!(q.buffers[j].layout == layouts[i]) && pages[i]->Meets(q.buffers[j].pages)) return true;
    }
    return false;
  };
  auto slotOf = [&](const BufferLayout& l) {
    for (int j = 0; j < q.count; ++j)
      if (q.buffers[j].layout == l) return j;
    return -1;
  };
  if (q.any && meets()) WaitForBands();
  int added = 0;
  for (int i = 0; i < count; ++i) added += slotOf(layouts[i]) < 0;
  if (q.count + added > kPendingBuffers) WaitForBands();
  for (int i = 0; i < count; ++i) {
    int j = slotOf(layouts[i]);
    if (j < 0) {
      j = q.count++;
      q.buffers[j] = PendingBuffer{layouts[i], PageSet{}};
    }
    q.buffers[j].pages.Add(*pages[i]);
    q.writes.Add(*pages[i]);
  }
  q.reads.Add(reads);
  q.any = true;
}

void ReadingPages(const PageSet& pages) {
  if (g_pending.any && pages.Meets(g_pending.writes)) WaitForBands();
}

void WritingPages(const PageSet& pages) {
  if (g_pending.any && (pages.Meets(g_pending.writes) || pages.Meets(g_pending.reads))) WaitForBands();
}

BandStats Stats() {
  BandStats s = g_stats;
  if (Banded()) {
    s.timed = g_bands->timed.load();
    for (int k = 0; k < Count(*g_bands); ++k) s.busyNs[k] = g_bands->workers[k].busyNs.load();
  }
  return s;
}

void TimeBands(bool on) {
  g_stats = BandStats{};
  if (!Banded()) return;
  g_bands->timed.store(on);
  for (int k = 0; k < Count(*g_bands); ++k) g_bands->workers[k].busyNs.store(0);
}

}  // namespace host::gs::detail
