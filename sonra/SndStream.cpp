/*
 * Each of the two channels owns one 64-byte-aligned buffer laid out as two output halves followed
 * by the producer's two input blocks. Open builds the buffer, three binary semaphores and a feeder
 * thread. Start zeroes the halves and begins a looping transfer whose interrupt handler signals
 * endSema. On each signal the feeder converts input into the half just played and calls the fill
 * callback. The server thread only sets the volume, stop and pause flags; the feeder carries them
 * out at its next wake-up.
 */
#include "sonra/SndStream.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "platform/iop/iopkernel.h"
#include "platform/libsd/libsd.h"
#include "sonra/SndIopMem.h"
#include "sonra/SndPcm.h"
#include "sonra/SndSpu.h"

namespace {

// The volatile fields are written by one thread and read by the other (server thread and feeder).
// effective is level × scale / 1024. lock is set from Open until Close or a failed Open resets the
// slot.
struct Channel {
  volatile int open = 0;
  volatile int playing = 0;
  volatile int paused = 0;
  volatile int stopRequest = 0;
  int flags = 0;
  void* block = nullptr;
  std::uint8_t* start = nullptr;
  int padding = 0;
  int size = 0;
  int outputHalf = 0;
  int inputBlock = 0;
  std::uint8_t* input = nullptr;
  int level = 1024;
  int scale = 1024;
  int effective = 1024;
  int hwLeft = 0;
  int hwRight = 0;
  volatile int volumeChanged = 0;
  int invert = 0;
  int thread = -1;
  int endSema = -1;
  int startLock = -1;
  int resumeSema = -1;
  SndStreamFill fill = nullptr;
  SndStreamStopped stopped = nullptr;
  std::uint16_t lock = 0;
};

Channel g_Channels[2];
int g_PanLaw = 0;

bool Valid(int c) { return c == 0 || c == 1; }

// The semaphore has a maximum count of 1, so repeated signals before a wait count as one.
int MakeSema(int initial) {
  iop::SemaParam p{};
  p.attr = 1;
  p.initial = initial;
  p.max = 1;
  return iop::CreateSema(&p);
}

// This is installed only while playing, and it runs from the transfer interrupt, which is why it
// uses the i-variant of signal. Each signal wakes the feeder once.
int Signal(int channel, void*) {
  iop::iSignalSema(g_Channels[channel].endSema);
  return 1;
}

// This is installed while not playing, so transfer interrupts wake nothing.
int Silent(int, void*) { return 1; }

// Mono input gives output halves twice the input block. For example, size 6144 mono gives input
// blocks of 1024 and halves of 2048, which is 4096 + 2048 in all. Size 8192 stereo gives 2048 and
// 2048, which is 4096 + 4096.
void SetSizes(Channel& ch) {
  const int n = ch.size;
  if (ch.flags & kSndStreamMono) {
    ch.inputBlock = n / 6;
    ch.outputHalf = n / 3;
  } else {
    ch.inputBlock = n / 4;
    ch.outputHalf = n / 4;
  }
  ch.input = ch.start + 2 * ch.outputHalf;
}

// The work goes in whole 1024-byte output blocks; a half of 2048 gives 2 blocks, and any tail
// below 1024 is left as it was. Input that has neither the mono nor the stereo flag is copied
// unchanged.
void Convert(Channel& ch, int half) {
  const std::uint8_t* from = ch.input + half * ch.inputBlock;
  std::uint8_t* to = ch.start + half * ch.outputHalf;
  const int blocks = ch.outputHalf / 1024;
  if (ch.flags & kSndStreamMono)
    SndPcm_MonoToDual(from, to, blocks);
  else if (ch.flags & kSndStreamStereo)
    SndPcm_SplitStereo(from, to, blocks);
  else
    std::memcpy(to, from, static_cast<std::size_t>(blocks) * 1024);
}

void WriteVolume(int c) { SndSpu_SetStreamInputVolume(c, g_Channels[c].hwLeft, g_Channels[c].hwRight); }

// Both halves go out as one looping region of 2 × outputHalf bytes, starting at the aligned start.
void StartTransfer(int c) {
  Channel& ch = g_Channels[c];
  sceSdBlockTrans(static_cast<short>(c), SD_TRANS_MODE_WRITE | SD_BLOCK_LOOP, ch.start,
                  static_cast<std::uint32_t>(2 * ch.outputHalf));
}

void Feeder(void* arg) {
  const int c = static_cast<int>(reinterpret_cast<std::intptr_t>(arg));
  Channel& ch = g_Channels[c];
  for (;;) {
    if (iop::WaitSema(ch.endSema) != iop::KE_OK) return;
    // Bit 24 of the status is taken as the half being read now, so the other one is refilled. For
    // example, h = 0 gives b = 1.
    const int h = static_cast<int>((sceSdBlockTransStatus(static_cast<short>(c), 0) >> 24) & 1);
    const int b = 1 - h;
    Convert(ch, b);
    if (ch.stopRequest) {
      // Play out both halves already converted, then stop.
      iop::WaitSema(ch.endSema);
      Convert(ch, h);
      iop::WaitSema(ch.endSema);
      iop::WaitSema(ch.endSema);
      SndSpu_SetStreamInputVolume(c, 0, 0);
      SndStream_StopNow(c);
      ch.stopRequest = 0;
      continue;
    }
    // The volume is written here, right after a half boundary; SndStream_SetVolume only sets the
    // flag.
    if (ch.volumeChanged) {
      WriteVolume(c);
      ch.volumeChanged = 0;
    }
    // A fill that returns 1 skips the pause check for this wake-up. Otherwise a pending pause
    // stops the transfer and blocks until Resume or RequestStop restarts it. The volume is then
    // written again, because Pause zeroed it.
    if (ch.fill != nullptr && ch.fill(b) == 1) continue;
    if (ch.paused) {
      sceSdBlockTrans(static_cast<short>(c), SD_TRANS_MODE_STOP, nullptr, 0);
      iop::WaitSema(ch.resumeSema);
      WriteVolume(c);
    }
  }
}

// The hardware level of one side: the input scaled by the effective level, doubled.
int Scaled(int v, int e) {
  const std::int64_t product = static_cast<std::int64_t>(v) * e;
  // With v = 0x3FFF and e = 1024 the product is 0xFFFC00, so x = 0x3FFF and the result is 0x7FFE.
  // With v = 0x4000 the product exceeds 0xFFFFFF and is clamped to the same 0x7FFE.
  const int x = product > 0xFFFFFF ? 0x3FFF : static_cast<int>(product / 1024);
  return 2 * (x > 0x3FFF ? 0x3FFF : x);
}

}  // namespace

// The thread starts at once but blocks on endSema, which stays unsignalled until Start. Open gives
// -1 for a bad channel or for an open or locked one.
int SndStream_Open(int c, int bytes, SndStreamFill fill, int priority, int flags) {
  if (!Valid(c) || g_Channels[c].open || g_Channels[c].lock) return -1;
  Channel& ch = g_Channels[c];
  ch.lock = 1;
  ch.flags = flags;
  sceSdSetTransIntrHandler(c, Silent, nullptr);
  ch.endSema = MakeSema(0);
  iop::ThreadParam p{};
  p.attr = iop::TH_C;
  p.thread = Feeder;
  p.stacksize = 8192;
  p.priority = priority;
  ch.thread = iop::CreateThread(&p);
  if (ch.thread > 0) iop::StartThread(ch.thread, reinterpret_cast<void*>(static_cast<std::intptr_t>(c)));
  ch.startLock = MakeSema(1);
  ch.resumeSema = MakeSema(0);
  // The 64 extra bytes let start move up to 63 bytes for alignment. For example, an address ending
  // in 40 modulo 64 gives padding 24.
  ch.block = SndIopMem_Alloc(bytes + 64);
  if (ch.block == nullptr || ch.thread <= 0) {
    // Nothing of the channel stays behind.
    if (ch.thread > 0) {
      iop::TerminateThread(ch.thread);
      iop::DeleteThread(ch.thread);
    }
    for (int s : {ch.endSema, ch.startLock, ch.resumeSema})
      if (s >= 0) iop::DeleteSema(s);
    SndIopMem_Free(ch.block);
    ch = Channel{};
    return -1;
  }
  const auto address = reinterpret_cast<std::uintptr_t>(ch.block);
  ch.padding = static_cast<int>((64 - address % 64) % 64);
  ch.start = static_cast<std::uint8_t*>(ch.block) + ch.padding;
  ch.size = bytes;
  SetSizes(ch);
  ch.fill = fill;
  ch.hwLeft = ch.hwRight = 0;
  ch.open = 1;
  return 1;
}

// After Close, only level and scale survive into the next Open; every other field, including
// callbacks and the invert flag, goes back to its default.
void SndStream_Close(int c) {
  if (!Valid(c) || !g_Channels[c].open) return;
  Channel& ch = g_Channels[c];
  if (ch.playing) SndStream_StopNow(c);
  SndSpu_SetStreamInputVolume(c, 0, 0);
  SndIopMem_Free(ch.block);
  iop::TerminateThread(ch.thread);
  iop::DeleteSema(ch.endSema);
  iop::DeleteSema(ch.startLock);
  iop::DeleteSema(ch.resumeSema);
  iop::DeleteThread(ch.thread);
  const int level = ch.level;
  const int scale = ch.scale;
  ch = Channel{};
  ch.level = level;
  ch.scale = scale;
  ch.effective = level * scale / 1024;
}

// The format must match the masked flag bits exactly, so a combination counts as a different
// format. A change resizes the halves and blocks and zeroes the whole buffer, input included.
int SndStream_SetFormat(int c, int format) {
  if (!Valid(c) || !g_Channels[c].open) return 0;
  Channel& ch = g_Channels[c];
  const int current = ch.flags & (kSndStreamMono | kSndStreamStereo | kSndStreamBlocks);
  if (ch.playing) return current == format ? 1 : 0;
  if (current == format) return 8;
  ch.flags = (ch.flags & ~(kSndStreamMono | kSndStreamStereo | kSndStreamBlocks)) | format;
  SetSizes(ch);
  std::memset(ch.start, 0, static_cast<std::size_t>(ch.size));
  return 1;
}

void SndStream_Start(int c) {
  if (!Valid(c) || !g_Channels[c].open) return;
  Channel& ch = g_Channels[c];
  // startLock lets one play run at a time: Start takes it and StopNow gives it back. A Start while
  // playing therefore waits here until that play stops.
  iop::WaitSema(ch.startLock);
  if (ch.playing) return;
  ch.stopRequest = 0;
  // mend: the looping transfer started on both output halves as they stood, and the
  // producer's first data reaches them only once each has played. On a channel's first
  // play they held whatever the module's memory held before (the bank loader's staging,
  // ADPCM bytes: a burst of full-scale noise when the music started), on later plays the
  // last play's end again. The halves are silence until the feeder converts into them.
  std::memset(ch.start, 0, static_cast<std::size_t>(2 * ch.outputHalf));
  // The handler is installed before the transfer starts, so the first half's interrupt already
  // wakes the feeder.
  sceSdSetTransIntrHandler(c, Signal, nullptr);
  StartTransfer(c);
  WriteVolume(c);
  ch.playing = 1;
}

void SndStream_StopNow(int c) {
  if (!Valid(c)) return;
  Channel& ch = g_Channels[c];
  sceSdBlockTrans(static_cast<short>(c), SD_TRANS_MODE_STOP, nullptr, 0);
  sceSdSetTransIntrHandler(c, Silent, nullptr);
  // The channel reads stopped before its end routine runs, so that a routine which
  // starts the next play (the music's loop) finds the stream free.
  ch.playing = 0;
  if (ch.stopped != nullptr) ch.stopped();
  // This gives back the lock that Start took, which lets a waiting or later Start proceed.
  iop::SignalSema(ch.startLock);
}

void SndStream_RequestStop(int c) {
  if (!Valid(c) || !g_Channels[c].open || !g_Channels[c].playing) return;
  Channel& ch = g_Channels[c];
  ch.stopRequest = 1;
  // A paused feeder is blocked on resumeSema, so the transfer is restarted and the feeder
  // released. Its stop path can then receive the half interrupts it waits for.
  if (ch.paused) {
    ch.paused = 0;
    StartTransfer(c);
    iop::SignalSema(ch.resumeSema);
  }
}

void SndStream_RequestStopIfPlaying(int c) { SndStream_RequestStop(c); }

void SndStream_StopIfPlaying(int c) {
  // A stop already requested is left to the feeder's stop path.
  if (!Valid(c) || !g_Channels[c].open || !g_Channels[c].playing || g_Channels[c].stopRequest) return;
  SndSpu_SetStreamInputVolume(c, 0, 0);
  SndStream_StopNow(c);
}

int SndStream_IsPlaying(int c) { return Valid(c) ? g_Channels[c].playing : 0; }

void SndStream_Pause(int c) {
  if (!Valid(c) || !g_Channels[c].playing) return;
  g_Channels[c].paused = 1;
  // The output is muted at once; the transfer itself is stopped by the feeder at its next wake-up.
  SndSpu_SetStreamInputVolume(c, 0, 0);
}

void SndStream_Resume(int c) {
  if (!Valid(c) || !g_Channels[c].paused) return;
  g_Channels[c].paused = 0;
  StartTransfer(c);
  iop::SignalSema(g_Channels[c].resumeSema);
}

void SndStream_SetLevel(int c, int level) {
  if (!Valid(c)) return;
  g_Channels[c].level = level;
  // For example, level 512 and scale 1024 give 512. The hardware volume changes only at the next
  // SndStream_SetVolume.
  g_Channels[c].effective = g_Channels[c].level * g_Channels[c].scale / 1024;
}

void SndStream_SetScale(int c, int scale) {
  if (!Valid(c)) return;
  g_Channels[c].scale = scale;
  g_Channels[c].effective = g_Channels[c].level * g_Channels[c].scale / 1024;
}

// Take law 0 with e = 1024, left 0x2000 and right 0x1000: this gives 0x4000 and 0x2000. Inversion
// negates the left value before law 1 swaps the sides, so it lands on the right. Law 2 averages
// both inputs into one level.
void SndStream_SetVolume(int c, int left, int right) {
  if (!Valid(c)) return;
  Channel& ch = g_Channels[c];
  const int e = ch.effective;
  int l = 0;
  int r = 0;
  if (g_PanLaw == 2) {
    l = r = Scaled((left + right) / 2, e);
  } else {
    const int fromLeft = Scaled(left, e);
    const int fromRight = Scaled(right, e);
    const int inverted = ch.invert ? -fromLeft : fromLeft;
    if (g_PanLaw == 1) {
      l = fromRight;
      r = inverted;
    } else {
      l = inverted;
      r = fromRight;
    }
  }
  ch.hwLeft = l;
  ch.hwRight = r;
  ch.volumeChanged = 1;
}

void SndStream_SelectPanLaw(int mode) {
  // Any other mode leaves the law as it was; this law is separate from SndSpu's.
  if (mode >= 0 && mode <= 2) g_PanLaw = mode;
}

void SndStream_SetEffectSend(int c, int on) { SndSpu_SetMixBits(c, on, 0x30); }

void SndStream_SetStoppedCallback(int c, SndStreamStopped fn) {
  if (Valid(c)) g_Channels[c].stopped = fn;
}

void SndStream_SetPhaseInvert(int c, int flag) {
  if (Valid(c)) g_Channels[c].invert = flag;
}

SndStreamLayout SndStream_Layout(int c) {
  // c & 1 maps any channel number onto 0 or 1, so no check is needed.
  const Channel& ch = g_Channels[c & 1];
  return {ch.start, ch.outputHalf, ch.inputBlock, ch.input};
}

void SndStream_HardwareVolume(int c, int* left, int* right) {
  *left = g_Channels[c & 1].hwLeft;
  *right = g_Channels[c & 1].hwRight;
}

// This clears both slots without touching their threads, semaphores or buffers.
void SndStream_ResetData() {
  g_Channels[0] = Channel{};
  g_Channels[1] = Channel{};
  g_PanLaw = 0;
}
