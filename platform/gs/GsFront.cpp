#include "platform/gs/GsFront.h"

#include "platform/gs/GsBands.h"
#include "platform/gs/GsMapped.h"
#include "platform/gs/GsState.h"
#include "platform/gs/GsWaits.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <thread>

namespace host::gs::detail {

bool g_fronted = false;

namespace {

using Clock = std::chrono::steady_clock;

// How long the front thread watches for more writes before it sleeps, and the caller
// for the front thread before it sleeps: a frame's writes come in bursts (one for each
// packet the VU1 sends), microseconds to a few hundred microseconds apart, and a wake
// costs the waker a system call (as the drawing threads' watch, GsBands.cpp).
constexpr auto kWatch = std::chrono::microseconds(300);

using Entry = FrontEntry;
constexpr std::size_t kRingEntries = kFrontRingEntries;
// Image data of more entries than this is taken on the caller's thread once the front
// thread has taken everything before it, and PACKED items of more are sent write by
// write (no frame sends so much in one call).
constexpr std::size_t kMostImageEntries = kRingEntries / 4;
// Every this many batches, and at FrontRelease, the caller looks whether the front
// thread sleeps (which costs an exchange): in between it only moves the published end.
constexpr std::uint64_t kWakeEvery = 8 * kFrontBatch;
// The entries a read-out's display registers take after its own.
constexpr std::size_t kReadOutDataEntries = (sizeof(DisplayRegisters) + sizeof(Entry) - 1) / sizeof(Entry);

struct Front {
  // Mapped with its pages present and kept from child processes, as the drawing
  // threads' ring is (GsBands.cpp), so that its pages are not faulted in during the
  // first busy frames.
  Front() : ring(static_cast<Entry*>(MapPresent(sizeof(Entry) * kRingEntries, true))) {}
  ~Front() { Unmap(ring, sizeof(Entry) * kRingEntries); }
  Entry* const ring;
  std::thread thread;

  alignas(64) std::atomic<std::uint64_t> published{0};
  std::atomic<std::uint32_t> asleep{0};  // 1 while the front thread sleeps for work (the word it sleeps on)
  std::atomic<bool> stop{false};
  std::atomic<bool> yielding{false};  // whether a thread that watches yields its processor

  std::atomic<bool> timed{false};
  std::atomic<std::uint64_t> busyNs{0};

  alignas(64) std::atomic<std::uint64_t> done{0};  // the front thread has taken everything before this
  std::atomic<std::uint64_t> waitFor{~std::uint64_t{0}};  // the caller sleeps until done passes it
  std::atomic<std::uint32_t> doneSeq{0};

  // The caller's side (with g_frontInput).
  alignas(64) std::uint64_t reclaimed = 0;  // done, as last read
  std::uint64_t released = 0;  // the published end, as last stored
};

std::unique_ptr<Front> g_front;
FrontStats g_frontStats;

bool Watched(const Front& f, unsigned spin, Clock::time_point start) {
  if (spin % 64 != 63) {
    Pause();
    return false;
  }
  if (Clock::now() - start >= kWatch) return true;
  if (f.yielding.load(std::memory_order_relaxed)) sched_yield();
  return false;
}

std::uint64_t& Write() { return g_frontInput.write; }

void Reclaimed(Front& f, std::uint64_t done) {
  f.reclaimed = done;
  g_frontInput.room = done + kRingEntries;
}

// Publishes what is written; waking: and wakes the front thread if it sleeps.
void Release(Front& f, bool waking = true) {
  f.released = Write();
  if (!waking) {
    f.published.store(Write(), std::memory_order_release);
    return;
  }
  f.published.store(Write(), std::memory_order_seq_cst);
  if (f.asleep.load(std::memory_order_seq_cst) != 0 && f.asleep.exchange(0, std::memory_order_seq_cst) != 0)
    FutexWake(f.asleep);
}

// Waits until the front thread has taken everything before `target`.
void WaitForFront(Front& f, std::uint64_t target) {
  Release(f);
  const auto start = Clock::now();
  for (unsigned spin = 0;; ++spin) {
    if (f.done.load(std::memory_order_seq_cst) >= target) break;
    if (!Watched(f, spin, start)) continue;
    const std::uint32_t seq = f.doneSeq.load(std::memory_order_seq_cst);
    f.waitFor.store(target, std::memory_order_seq_cst);
    if (f.done.load(std::memory_order_seq_cst) < target) FutexWait(f.doneSeq, seq);
    f.waitFor.store(~std::uint64_t{0}, std::memory_order_seq_cst);
  }
  Reclaimed(f, f.done.load(std::memory_order_seq_cst));
  g_frontStats.waitNs += static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
}

// Room for `n` entries in a row at the write position (a skip entry fills the ring's
// end where they would pass it).
Entry* Reserve(Front& f, std::size_t n) {
  auto room = [&f](std::size_t k) {
    if (Write() + k - f.reclaimed <= kRingEntries) return;
    Reclaimed(f, f.done.load(std::memory_order_seq_cst));
    if (Write() + k - f.reclaimed > kRingEntries) {
      ++g_frontStats.roomWaits;
      WaitForFront(f, Write() + k - kRingEntries);
    }
  };
  std::size_t at = Write() % kRingEntries;
  if (at + n > kRingEntries) {
    const std::size_t rest = kRingEntries - at;
    room(rest);
    f.ring[at] = Entry{0, kSkipEntry, 0, 0, static_cast<std::uint32_t>(rest)};
    Write() += rest;
    at = 0;
  }
  room(n);
  return &f.ring[at];
}

void Commit(Front& f, std::size_t n) {
  Write() += n;
  if (Write() - f.released >= kFrontBatch) Release(f);
}

void Put(std::uint8_t kind, std::uint8_t addr, std::uint64_t data) {
  FrontAttributes();
  Front& f = *g_front;
  *Reserve(f, 1) = Entry{data, kind, addr, 0, 0};
  Commit(f, 1);
}

// ---------------------------------------------------------------------------------
// The front thread.

// The published end of the queue once it passes `pos` (pos itself when stopping).
std::uint64_t WaitForWrites(Front& f, std::uint64_t pos) {
  auto start = Clock::now();
  for (unsigned spin = 0;; ++spin) {
    if (f.stop.load(std::memory_order_seq_cst)) return pos;
    const std::uint64_t end = f.published.load(std::memory_order_seq_cst);
    if (end != pos) return end;
    if (!Watched(f, spin, start)) continue;
    f.asleep.store(1, std::memory_order_seq_cst);
    if (f.published.load(std::memory_order_seq_cst) == pos && !f.stop.load(std::memory_order_seq_cst))
      FutexWait(f.asleep, 1);
    f.asleep.store(0, std::memory_order_seq_cst);
    spin = 0;
    start = Clock::now();
  }
}

void Done(Front& f, std::uint64_t from, std::uint64_t pos) {
  f.done.store(pos, std::memory_order_seq_cst);
  const std::uint64_t waited = f.waitFor.load(std::memory_order_seq_cst);
  if (from < waited && pos >= waited) {
    f.doneSeq.fetch_add(1, std::memory_order_seq_cst);
    FutexWake(f.doneSeq);
  }
}

void FrontMain(Front& f) {
  pthread_setname_np(pthread_self(), "gs-front");
  std::uint64_t pos = 0;
  for (;;) {
    const std::uint64_t end = WaitForWrites(f, pos);
    if (end == pos) return;  // stopping
    const bool timed = f.timed.load(std::memory_order_relaxed);
    const Clock::time_point start = timed ? Clock::now() : Clock::time_point{};
    Clock::duration syncWait{};
    std::uint64_t from = pos;
    while (pos != end) {
      const Entry& e = f.ring[pos % kRingEntries];
      // Vertices and single register writes, most of a frame's entries, before the
      // switch over the rest.
      if (e.kind == kVertexEntry) {
        std::uint64_t st;
        std::memcpy(&st, reinterpret_cast<const std::uint8_t*>(&e + 1) + 8, 8);
        TakeVertex(e.addr, e.data, e.nreg, (&e)[1].data, st);
        pos += 2;
      } else if (e.kind == kRegisterEntry) {
        TakeRegister(e.addr, e.data);
        ++pos;
      } else switch (e.kind) {
        case kHeldEntry: TakeHeld(); ++pos; break;
        case kHwregEntry: TakeHwreg(e.data); ++pos; break;
        case kImageEntry:
          TakeHwregWords(reinterpret_cast<const std::uint8_t*>(&e + 1), e.count);
          pos += 1 + (std::size_t{e.count} + 1) / 2;
          break;
        case kPackedEntry:
          TakePacked(e.data, e.nreg, e.addr, static_cast<std::uint32_t>((&e)[1].data),
                     reinterpret_cast<const std::uint8_t*>(&e + 2), e.count);
          pos += 2 + std::size_t{e.count};
          break;
        case kSyncEntry:
          // The caller waits for this one and then uses the model itself: nothing of it
          // is touched here after Done until the next entry.
          if (e.data != 0) {
            DrawHeldSprites();
            // The wait for the drawing threads at a sync is not counted as busy.
            const Clock::time_point wait = timed ? Clock::now() : Clock::time_point{};
            WaitForBands();
            if (timed) syncWait += Clock::now() - wait;
          } else {
            PublishQueued();
          }
          ++pos;
          Done(f, from, pos);
          from = pos;
          break;
        case kReadOutEntry: {
          DisplayRegisters registers;
          std::memcpy(&registers, &e + 1, sizeof registers);
          DrawHeldSprites();
          WaitForBands();
          TakeReadOut(registers);
          pos += 1 + kReadOutDataEntries;
          break;
        }
        default: pos += e.count; break;  // a skip to the ring's start
      }
      // The caller may wait for room.
      if (pos - from >= 1024) {
        Done(f, from, pos);
        from = pos;
      }
    }
    // Out of writes for now: the records queued for the drawing threads are handed over
    // before it watches for more.
    if (from != pos) {
      PublishQueued();
      Done(f, from, pos);
    }
    if (timed)
      f.busyNs.fetch_add(static_cast<std::uint64_t>(
                             std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start - syncWait).count()),
                         std::memory_order_relaxed);
  }
}

}  // namespace

void StartFront(bool on) {
  if (g_fronted == on) return;
  if (!on) {
    SyncFront(true);
    g_fronted = false;
    return;
  }
  if (!g_front) {
    g_front = std::make_unique<Front>();
    g_frontInput = FrontInput{g_front->ring, 0, kRingEntries};
    Front& f = *g_front;
    f.thread = std::thread([&f] { FrontMain(f); });
  }
  // The caller, the front thread and the drawing threads.
  g_front->yielding.store(g_drawingThreads + 2 > Processors(), std::memory_order_relaxed);
  g_fronted = true;
}

void StopFront() {
  if (!g_front) return;
  SyncFront(true);
  g_fronted = false;
  Front& f = *g_front;
  f.stop.store(true, std::memory_order_seq_cst);
  f.asleep.store(0, std::memory_order_seq_cst);
  FutexWake(f.asleep);
  f.thread.join();
  g_front.reset();
  g_frontInput = FrontInput{};
}

void AbandonFront() {
  (void)g_front.release();  // its thread is the parent's
  g_frontInput = FrontInput{};
  g_fronted = false;
}

FrontInput g_frontInput;

void FrontBatch() {
  Front& f = *g_front;
  // The lines two batches on are fetched for writing meanwhile: the front thread read
  // them last, a ring ago.
  for (std::uint64_t k = 2 * kFrontBatch; k < 3 * kFrontBatch; k += 64 / sizeof(Entry))
    PrefetchForWrite(&f.ring[(Write() + k) % kRingEntries]);
  // Writes go in one or two entries at a time: a batch's end may be passed by one.
  Release(f, Write() / kWakeEvery != f.released / kWakeEvery);
}

void FrontAttributes() {
  FrontInput& in = g_frontInput;
  if (in.attributes == 0) return;
  const std::uint32_t attributes = in.attributes;
  in.attributes = 0;  // so that Put sends nothing before them
  if (attributes & 1) Put(kRegisterEntry, kRegRgbaq, in.rgbaq);
  if (attributes & 2) Put(kRegisterEntry, kRegSt, in.st);
}

void FrontRegisterWaiting(std::uint8_t addr, std::uint64_t data) {
  if (!IsVertexWrite(addr)) return Put(kRegisterEntry, addr, data);
  // A vertex where the ring has no room for its entry of two in a row.
  Front& f = *g_front;
  WriteVertexEntry(Reserve(f, 2), addr, data);
  Commit(f, 2);
}

void FrontHeld() { Put(kHeldEntry, 0, 0); }

void FrontHwreg(std::uint64_t data) { Put(kHwregEntry, 0, data); }

void FrontImage(const std::uint8_t* bytes, std::size_t count) {
  const std::size_t n = 1 + (count + 1) / 2;
  if (n > kMostImageEntries) {
    SyncFront(false);
    TakeHwregWords(bytes, count);
    return;
  }
  FrontAttributes();
  Front& f = *g_front;
  Entry* e = Reserve(f, n);
  *e = Entry{0, kImageEntry, 0, 0, static_cast<std::uint32_t>(count)};
  std::memcpy(e + 1, bytes, 8 * count);
  Commit(f, n);
}

bool FrontPacked(std::uint64_t regs, std::uint32_t nreg, std::uint32_t reg, std::uint32_t q,
                 const std::uint8_t* items, std::size_t count) {
  const std::size_t n = 2 + count;
  if (n > kMostImageEntries) return false;
  FrontAttributes();
  Front& f = *g_front;
  Entry* e = Reserve(f, n);
  e[0] = Entry{regs, kPackedEntry, static_cast<std::uint8_t>(reg), static_cast<std::uint16_t>(nreg),
               static_cast<std::uint32_t>(count)};
  e[1] = Entry{q, kSkipEntry, 0, 0, 0};
  std::memcpy(e + 2, items, 16 * count);
  Commit(f, n);
  return true;
}

void FrontReadOut(const DisplayRegisters& registers) {
  FrontAttributes();
  Front& f = *g_front;
  Entry* e = Reserve(f, 1 + kReadOutDataEntries);
  *e = Entry{0, kReadOutEntry, 0, 0, 0};
  std::memcpy(e + 1, &registers, sizeof registers);
  Commit(f, 1 + kReadOutDataEntries);
  // Handed over now: the picture is wanted while the caller goes on with its own work.
  Release(f);
}

void FrontRelease() {
  if (g_fronted && (g_front->released != Write() || g_front->asleep.load(std::memory_order_relaxed) != 0))
    Release(*g_front);
}

void SyncFront(bool finish) {
  if (!g_fronted) return;
  Front& f = *g_front;
  ++g_frontStats.syncs;
  Put(kSyncEntry, 0, finish ? 1 : 0);
  WaitForFront(f, Write());
}

FrontStats FrontStatistics() {
  FrontStats s = g_frontStats;
  if (g_front) s.busyNs = g_front->busyNs.load();
  return s;
}

void TimeFront(bool on) {
  g_frontStats = FrontStats{};
  if (!g_front) return;
  g_front->timed.store(on);
  g_front->busyNs.store(0);
}

}  // namespace host::gs::detail
