#include "sonra/SndCdStream.h"

#include <cstring>
#include <initializer_list>

#include "platform/cd/cdvdman.h"
#include "platform/iop/iopkernel.h"
#include "sonra/SndCd.h"
#include "sonra/SndIopMem.h"
#include "sonra/SndStream.h"
#include "sonra/engine/SndEngine.h"

namespace {

constexpr int kChannel = 1;
constexpr int kBufferBytes = 0x6000;
constexpr int kSector = 2048;
constexpr int kRingSectors = 96;
constexpr int kRingBanks = 6;

struct State {
  SndPlayList* list = nullptr;
  int index = 0;
  SndPlayItem* item = nullptr;
  SndPlayList one = {};
  SndPlayItem* oneItems[1] = {};
  volatile int state = kSndCdIdle;
  int savedState = kSndCdIdle;
  volatile int busy = 0;
  SndCdStreamDone done = nullptr;
  int wake = -1;
  int stateLock = -1;
  int bufferLock = -1;
  int doneSema = -1;
  int thread = -1;
  void* ring = nullptr;
  int open = 0;
  int initialised = 0;
  volatile int quit = 0;
  int left = 0;
  int right = 0;
  std::uint32_t sectors = 0;
};
State g;

int MakeSema(int initial) {
  iop::SemaParam p{};
  p.attr = 1;
  p.initial = initial;
  p.max = 1;
  return iop::CreateSema(&p);
}

void EmptyCallback(int) {}
void WakeCallback(int) { iop::iSignalSema(g.wake); }

std::uint32_t Unread() { return g.item == nullptr ? 0 : g.item->size - g.item->read; }

// Reads up to bytes of the current item into to; zeros while seeking. -> bytes read.
int Read(std::uint8_t* to, int bytes) {
  if (g.state == kSndCdIdle || g.item == nullptr) return 0;
  if (static_cast<std::uint32_t>(bytes) > Unread()) bytes = static_cast<int>(Unread());
  const int sectors = (bytes + kSector - 1) / kSector;
  int got = bytes;
  if (g.state == kSndCdSeeking) {
    std::memset(to, 0, static_cast<std::size_t>(bytes));
    got = 0;
  } else if (sectors > 0) {
    // Whole sectors are read: the destination has room up to the half's end, which is
    // a whole number of sectors.
    static std::uint8_t scratch[kSector];
    u32 err = 0;
    const int whole = bytes / kSector;
    int read = whole > 0 ? iop::sceCdStRead(static_cast<u32>(whole), to, STMBLK, &err) : 0;
    if (err != 0) SndCd_ReportError();
    if (whole < sectors && err == 0) {
      // The item's last, partial sector goes through a sector of scratch.
      if (iop::sceCdStRead(1, scratch, STMBLK, &err) == 1) {
        std::memcpy(to + whole * kSector, scratch, static_cast<std::size_t>(bytes - whole * kSector));
        ++read;
      } else if (err != 0) {
        SndCd_ReportError();
      }
    }
    got = read >= sectors ? bytes : read * kSector;
  }
  g.sectors += static_cast<std::uint32_t>(sectors);
  g.item->read += static_cast<std::uint32_t>(got);
  return got;
}

// The next item of non-zero size becomes current, the drive seeks to it. -> 0 at the end.
int NextItem() {
  if (g.list == nullptr) return 0;
  int i = g.index + 1;
  while (i < g.list->count && g.list->items[i]->size == 0) ++i;
  if (i >= g.list->count) return 0;
  g.index = i;
  g.item = g.list->items[i];
  g.item->read = 0;
  iop::sceCdStSeek(g.item->sector);
  g.savedState = g.state;
  g.state = kSndCdSeeking;
  return 1;
}

// Fills bytes at to from the list: the current item, then (after zero padding to the
// sector boundary) the next ones; the list's end pads with zeros and asks for the stop.
// -> 1 when a read came short.
int FillArea(std::uint8_t* to, int bytes) {
  int at = 0;
  while (at < bytes) {
    if (Unread() > static_cast<std::uint32_t>(bytes - at)) {
      const int want = bytes - at;
      return Read(to + at, want) < want ? 1 : 0;
    }
    const int rest = static_cast<int>(Unread());
    // mend: a short read of the item's rest while seeking went on to the next item, so
    // an item that fitted in the rest of the half right after a seek (a short phrase)
    // was passed over unread; a short read now always ends the fill (the rest of the
    // half silent), and the item is read from where it stands at the next one.
    const int got = Read(to + at, rest);
    if (got < rest) {
      std::memset(to + at + got, 0, static_cast<std::size_t>(bytes - at - got));
      return 1;
    }
    at += rest;
    const int padded = (at + kSector - 1) / kSector * kSector;
    if (NextItem()) {
      std::memset(to + at, 0, static_cast<std::size_t>((padded < bytes ? padded : bytes) - at));
      at = padded;
      continue;
    }
    std::memset(to + at, 0, static_cast<std::size_t>(bytes - at));
    if (g.busy) {
      g.state = kSndCdStop;
      iop::SignalSema(g.wake);
    }
    return 0;
  }
  return 0;
}

int Fill(int half) {
  iop::WaitSema(g.bufferLock);
  const SndStreamLayout layout = SndStream_Layout(kChannel);
  const int result = FillArea(layout.input + half * layout.inputBlock, layout.inputBlock);
  iop::SignalSema(g.bufferLock);
  return result;
}

void ReaderThread(void*) {
  while (!g.quit) {
    iop::WaitSema(g.wake);
    iop::WaitSema(g.stateLock);
    iop::WaitSema(g.bufferLock);
    switch (g.state) {
      case kSndCdStart: {
        g.state = kSndCdPrefill;
        sceCdRMode mode{250, 0, 0, 0};
        iop::sceCdStStart(g.item->sector, &mode);
        break;
      }
      case kSndCdPrefill:
        if (iop::sceCdStStat() >= 24) {
          g.state = kSndCdFirstFill;
          iop::SignalSema(g.wake);
        }
        break;
      case kSndCdFirstFill: {
        const SndStreamLayout layout = SndStream_Layout(kChannel);
        g.state = kSndCdPlaying;
        FillArea(layout.input, 2 * layout.inputBlock);
        iop::SignalSema(g.bufferLock);
        iop::SignalSema(g.stateLock);
        SndStream_Start(kChannel);
        continue;
      }
      case kSndCdSeeking:
        if (iop::sceCdStStat() >= 12) g.state = g.savedState;
        break;
      case kSndCdStop:
        // The channel plays out what it holds, then stops (and reports the end).
        g.busy = 0;
        SndStream_RequestStopIfPlaying(kChannel);
        iop::sceCdCallback(EmptyCallback);
        g.state = kSndCdIdle;
        iop::sceCdStStop();
        break;
      case kSndCdQuit:
        g.quit = 1;
        break;
      default:
        break;
    }
    iop::SignalSema(g.bufferLock);
    iop::SignalSema(g.stateLock);
  }
  iop::SignalSema(g.doneSema);
}

}  // namespace

int SndCdStream_Open(int flags) {
  if (g.open) return 1;
  if (SndStream_Open(kChannel, kBufferBytes, Fill, 82, 0x22 | flags) < 0) return -1;
  SndStream_SetVolume(kChannel, 0, 0);
  g.open = 1;
  SndCdStream_Init();
  return 1;
}

void SndCdStream_Init() {
  if (g.initialised) return;
  g.wake = MakeSema(0);
  g.stateLock = MakeSema(1);
  g.bufferLock = MakeSema(1);
  g.doneSema = MakeSema(0);
  iop::ThreadParam p{};
  p.attr = iop::TH_C;
  p.thread = ReaderThread;
  p.stacksize = 2048;
  p.priority = 83;
  g.thread = iop::CreateThread(&p);
  if (g.thread > 0) iop::StartThread(g.thread, nullptr);
  g.state = kSndCdIdle;
  g.ring = SndIopMem_Alloc(kRingSectors * kSector);
  iop::sceCdStInit(kRingSectors, kRingBanks, g.ring);
  iop::sceCdCallback(EmptyCallback);
  g.initialised = 1;
}

void SndCdStream_Close() {
  if (!g.open) return;
  if (g.initialised) {
    iop::WaitSema(g.stateLock);
    iop::sceCdStStop();
    g.state = kSndCdIdle;
    iop::sceCdCallback(EmptyCallback);
    iop::SignalSema(g.stateLock);
    g.state = kSndCdQuit;
    iop::SignalSema(g.wake);
    iop::WaitSema(g.doneSema);
    iop::sceCdCallback(nullptr);
    for (int s : {g.wake, g.stateLock, g.bufferLock, g.doneSema}) iop::DeleteSema(s);
    SndIopMem_Free(g.ring);
    g.initialised = 0;
  }
  SndStream_Close(kChannel);
  g.open = 0;
}

int SndCdStream_Play(SndPlayList* list) {
  if (list == nullptr || list->count <= 0) return 0;
  int first = 0;
  while (first < list->count && list->items[first]->size == 0) ++first;
  if (first >= list->count) {
    if (g.done != nullptr) g.done();
    return 1;
  }
  iop::WaitSema(g.stateLock);
  g.list = list;
  g.index = first;
  g.item = list->items[first];
  g.item->read = 0;
  g.sectors = 0;
  SndEngine_LockSet(1);
  g.busy = 1;
  g.state = kSndCdStart;
  iop::sceCdCallback(WakeCallback);
  iop::SignalSema(g.stateLock);
  iop::SignalSema(g.wake);
  return 1;
}

int SndCdStream_PlayOne(SndPlayItem* item) {
  g.oneItems[0] = item;
  g.one = SndPlayList{1, g.oneItems};
  return SndCdStream_Play(&g.one);
}

void SndCdStream_Stop() {
  if (!g.busy) return;
  iop::WaitSema(g.bufferLock);
  g.state = kSndCdStop;
  iop::SignalSema(g.bufferLock);
  iop::SignalSema(g.wake);
}

bool SndCdStream_IsBusy() {
  if (!g.initialised) return false;
  iop::WaitSema(g.stateLock);
  const bool busy = g.busy || SndStream_IsPlaying(kChannel);
  iop::SignalSema(g.stateLock);
  return busy;
}

// Channel 1's end routine: the engine's set switching is unlocked, then the caller's
// completion callback runs.
static void Ended() {
  SndEngine_LockSet(0);
  if (g.done != nullptr) g.done();
}

void SndCdStream_SetCallback(SndCdStreamDone callback) {
  g.done = callback;
  SndStream_SetStoppedCallback(kChannel, Ended);
}

void SndCdStream_SetVolume(int left, int right) {
  g.left = left;
  g.right = right;
  SndStream_SetVolume(kChannel, left, right);
}

void SndCdStream_SetChannelFlags(int flags) {
  if (g.open) SndStream_SetFormat(kChannel, flags);
}

void SndCdStream_SetBusy(int flag) { g.busy = flag; }

int SndCdStream_State() { return g.state; }

void SndCdStream_ResetData() { g = State{}; }
