#include "frontend/movie/Vplayer.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/input/evt_EventQueue.h"
#include "core/input/evt_EventSystem.h"
#include "core/input/inp_WheelManager.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "frontend/movie/VplayerAudio.h"
#include "frontend/runtime/fe_Runtime.h"
#include "platform/cd/libcdvd.h"
#include "platform/ee/eekernel.h"
#include "platform/gslib/libgraph.h"
#include "platform/hwreg/HwRegisters.h"
#include "platform/machine/SpinWait.h"
#include "platform/mem/ConsoleMemory.h"
#include "platform/mpeg/libmpeg.h"
#include "platform/sif/iopheap.h"

namespace {

// ---- Sizes -------------------------------------------------------------------------------
constexpr int kScreenWidth = 512;
constexpr int kFieldHeight = 256;                // one display buffer: a field's lines
constexpr u32 kBuffer1Page = ((256 + 31) / 32) * ((512 + 63) / 64);  // 64
constexpr u32 kTextureBlock = 2 * kBuffer1Page * 32;  // after both buffers (blocks of 256 bytes)
constexpr u32 kReadRingBytes = 0x50000;          // 320 KB of file data
constexpr u32 kReadBytes = 64 * 1024;            // one disc read: 32 sectors
constexpr int kInputBlocks = 256;
constexpr u32 kBlockBytes = 2048;
constexpr int kTimeStamps = 512;
constexpr int kSlots = 2;
constexpr u32 kPictureBytes = 1u << 20;          // 512 x 512 x 4
constexpr int kMaxMacroblocks = static_cast<int>(kPictureBytes / SCE_MPEG_MB_BYTES);
constexpr u32 kPacketBytes = 8192;               // one field packet of a slot
constexpr u32 kStreamSectors = 80;
constexpr u32 kStreamBanks = 5;
constexpr u32 kStreamIopBytes = kStreamSectors * 2048 + 16;
constexpr int kSkipLockFields = 120;
constexpr int kThreadPriority = 32;
constexpr int kThreadStack = 16 * 1024;

enum DecoderState { kRunning = 0, kStopRequested = 1, kInputFinished = 2, kEnded = 3 };
enum SlotState { kFree = 0, kFirstFieldShown = 1, kDecoded = 2 };

// ---- Buffers: from the heap, 64-byte aligned, the offset kept in the byte before ----
u8* AlignedAlloc(u32 bytes) {
  u8* raw = new u8[bytes + 65];
  const uintptr_t base = reinterpret_cast<uintptr_t>(raw);
  u8* aligned = reinterpret_cast<u8*>((base + 65) & ~uintptr_t{63});
  aligned[-1] = static_cast<u8>(aligned - raw);
  return aligned;
}
void AlignedFree(u8* p) {
  if (p) delete[] (p - p[-1]);
}

struct TimeStamp {
  s64 pts, dts;
  u32 position;  // in the input ring
  u32 length;
};
static_assert(sizeof(TimeStamp) == 24);

struct InputRing {
  u8* data = nullptr;        // kInputBlocks blocks
  u64* tags = nullptr;       // kInputBlocks + 1 DMA tags (two words each)
  TimeStamp* stamps = nullptr;
  u32 written = 0;           // bytes added, counted from the reset
  u32 read = 0;              // bytes the image unit has read
  u32 queuedBlocks = 0;      // whole blocks handed to the chain
  int sema = -1;
  bool active = true;        // false while the library borrows the image unit
  // Saved while borrowed.
  u32 d4Madr = 0, d4Qwc = 0, d4Tadr = 0, d4Chcr = 0, d3Madr = 0, d3Qwc = 0, d3Chcr = 0, ipuBp = 0;
};

struct Slot {
  int state = kFree;
  u8* picture = nullptr;  // kPictureBytes of macroblocks
  u8* packet[2] = {nullptr, nullptr};
};

struct Player {
  // Display.
  u64 displayBase = 0;     // DISPLAY1 for the 512 x 256 field buffers, before the offsets
  int displayOn = 0;
  int field = 0;
  int skipLock = 0;
  int framesShown = 0;
  int missed = 0;
  int lastPacketSlot = -1;  // the slot whose last packet is in flight
  // Read ring.
  u8* readRing = nullptr;
  u32 readWrite = 0, readHeld = 0;
  // Decoder.
  sceMpeg mpeg{};
  u8* work = nullptr;
  int decoderState = kRunning;
  bool markerQueued = false;
  InputRing in;
  // Frames.
  Slot slots[kSlots];
  u8* pictures = nullptr;
  int head = 0;
  int count = 0;
  int width = 0, height = 0;
  bool packetsBuilt = false;
  // Stream.
  bool streaming = false;
  u32 fileSize = 0;
  u32 iopStream = 0;
  u32 discLeft = 0, demuxLeft = 0;
  // Threads and handlers.
  int thread = -1;
  u8* threadStack = nullptr;
  int vblankHandler = -1, gifHandler = -1;
  bool skipped = false;
  int pictureCount = 0;
};

Player g;
bool g_MpegInitialised = false;
VplayerStats g_Stats{};

void VideoError(const char* text) { std::printf("Video error %s\n", text); }

// One turn of a wait: the other thread of the movie's priority runs, and the machine's
// interrupts and time move on.
void Yield() {
  RotateThreadReadyQueue(kThreadPriority);
  host_SpinWait();
}

// ---- The display ------------------------------------------------------------------------

u64 DispFb(int buffer) {
  return static_cast<u64>(buffer ? kBuffer1Page : 0) | static_cast<u64>(kScreenWidth / 64) << 9;
}

// The screen offsets of the options record, inside their ranges.
int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

u64 DisplayWithOffsets() {
  // mend: the offsets were written as the options record held them; a damaged record
  // could move the picture out of the display area. They are kept to their ranges
  // (x -64 to 64, y -25 to 25) and the position is never below 0.
  const int dx = static_cast<int>(g.displayBase & 0xfff) + 2 * Clamp(g_Options.screenX, -64, 64);
  const int dy = static_cast<int>((g.displayBase >> 12) & 0x7ff) + 2 * Clamp(g_Options.screenY, -25, 25);
  return (g.displayBase & ~u64{0x7fffff}) | static_cast<u64>(dx < 0 ? 0 : dx) |
         static_cast<u64>(dy < 0 ? 0 : dy) << 12;
}

void Vplayer_SetDisplay() {
  sceGsSyncPath(0, 0);
  sceGsResetGraph(0, 1, 2, 1);  // interlaced NTSC, field mode
  sceGsResetPath();
  sceGsDispEnv env;
  sceGsSetDefDispEnv(&env, SCE_GS_PSMCT32, kScreenWidth, kFieldHeight, 0, 0);
  g.displayBase = env.display;
  env.display = DisplayWithOffsets();
  sceGsPutDispEnv(&env);
}

// Clears both display buffers and the texture area to black by a GIF packet.
void ClearVideoMemory() {
  static constexpr int kQw = 1 + 1 + 6 + 1 + 1 + 1;
  u64* p = reinterpret_cast<u64*>(AlignedAlloc(kQw * 16 * 3 + 64));
  u64* q = p;
  for (int area = 0; area < 3; ++area) {
    const u32 fbp = area == 0 ? 0 : (area == 1 ? kBuffer1Page : 2 * kBuffer1Page);
    const int rows = area == 2 ? 512 : kFieldHeight;
    // GIF tag: A+D, 9 registers.
    *q++ = 9 | (area == 2 ? 1ull << 15 : 0) | 1ull << 60;
    *q++ = 0xE;
    *q++ = static_cast<u64>(fbp) | static_cast<u64>(kScreenWidth / 64) << 16;  // FRAME_1
    *q++ = 0x4C;
    *q++ = 1ull << 32;  // ZBUF_1: no depth writes
    *q++ = 0x4E;
    *q++ = 0;  // XYOFFSET_1
    *q++ = 0x18;
    *q++ = static_cast<u64>(511) << 16 | static_cast<u64>(rows - 1) << 48;  // SCISSOR_1
    *q++ = 0x40;
    *q++ = 0;  // TEST_1: nothing
    *q++ = 0x47;
    *q++ = 6;  // PRIM: sprite
    *q++ = 0x00;
    *q++ = 0x80000000ull;  // RGBAQ: black, alpha 0x80
    *q++ = 0x01;
    *q++ = 0;  // XYZ2 (0, 0)
    *q++ = 0x05;
    *q++ = static_cast<u64>(512 * 16) | static_cast<u64>(rows * 16) << 16;  // XYZ2
    *q++ = 0x05;
  }
  const u32 qwc = static_cast<u32>((q - p) / 2);
  FlushCache(0);
  HwWrite32(D2_QWC, qwc);
  HwWrite32(D2_MADR, host::EeAddress(p));
  HwWrite32(D2_CHCR, 0x101);
  sceGsSyncPath(0, 0);
  AlignedFree(reinterpret_cast<u8*>(p));
}

// ---- Field packets ------------------------------------------------------------------------

u64* PutAd(u64* q, u64 value, u64 reg) {
  q[0] = value;
  q[1] = reg;
  return q + 2;
}

u64 DmaTag(u32 qwc, u32 id, u32 addr) {
  return static_cast<u64>(qwc) | static_cast<u64>(id) << 28 | static_cast<u64>(addr) << 32;
}

// Builds the slot's packet for buffer b: packet 1 (the first sent for a slot) uploads
// the picture's macroblocks column by column into the texture area, and each draws the
// texture as a sprite of w x h/2 with its own half of the lines.
void BuildPacket(Slot& slot, int b) {
  u64* q = reinterpret_cast<u64*>(slot.packet[b]);
  const int mbw = (g.width + 15) / 16, mbh = (g.height + 15) / 16;
  // mend: the upload went with packet 0, the second sent for a slot, so the lines of
  // buffer 1 were drawn from the previous picture; it goes with packet 1 now.
  if (b == 1) {
    for (int c = 0; c < mbw; ++c) {
      *q++ = DmaTag(6, 1, 0);  // CNT
      *q++ = 0;
      *q++ = 4 | 1ull << 60;  // GIF tag: 4 x A+D
      *q++ = 0xE;
      q = PutAd(q, static_cast<u64>(kTextureBlock) << 32 | static_cast<u64>(8) << 48, 0x50);  // BITBLTBUF
      q = PutAd(q, static_cast<u64>(c * 16) << 32, 0x51);                                      // TRXPOS
      q = PutAd(q, 16 | static_cast<u64>(mbh * 16) << 32, 0x52);                               // TRXREG
      q = PutAd(q, 0, 0x53);                                                                   // TRXDIR
      *q++ = static_cast<u64>(mbh * 16 * 16 * 4 / 16) | 2ull << 58;  // GIF tag: IMAGE
      *q++ = 0;
      const u32 column = host::EeAddress(slot.picture) + static_cast<u32>(c * mbh) * SCE_MPEG_MB_BYTES;
      *q++ = DmaTag(static_cast<u32>(mbh * SCE_MPEG_MB_BYTES / 16), 3, column);  // REF
      *q++ = 0;
    }
  }
  u64* end = q;
  q += 2;
  *q++ = 15 | 1ull << 15 | 1ull << 60;  // GIF tag: 15 x A+D, end of packet
  *q++ = 0xE;
  q = PutAd(q, 0, 0x3F);  // TEXFLUSH
  q = PutAd(q, 1, 0x1A);  // PRMODECONT: the primitive's own attributes
  q = PutAd(q, 0x80808080ull, 0x01);  // RGBAQ
  q = PutAd(q, static_cast<u64>(b ? kBuffer1Page : 0) | static_cast<u64>(8) << 16, 0x4C);  // FRAME_1
  q = PutAd(q, 1ull << 32, 0x4E);                                                         // ZBUF_1
  q = PutAd(q, 0, 0x18);                                                                  // XYOFFSET_1
  q = PutAd(q, static_cast<u64>(511) << 16 | static_cast<u64>(kFieldHeight - 1) << 48, 0x40);  // SCISSOR_1
  q = PutAd(q, 0, 0x47);                                                                  // TEST_1
  q = PutAd(q, kTextureBlock | 8ull << 14 | 9ull << 26 | 9ull << 30 | 1ull << 35, 0x06);   // TEX0_1: decal
  q = PutAd(q, 0, 0x14);                                                                  // TEX1_1: nearest
  q = PutAd(q, 0x116, 0x00);                                                              // PRIM: sprite, UV
  const int x0 = (kScreenWidth - g.width) / 2, y0 = (512 - g.height) / 4;
  const u64 v0 = static_cast<u64>(b * 16 + 8);
  q = PutAd(q, 8 | v0 << 16, 0x03);                                                       // UV
  q = PutAd(q, static_cast<u64>(x0 * 16) | static_cast<u64>(y0 * 16) << 16, 0x05);         // XYZ2
  q = PutAd(q, static_cast<u64>(g.width * 16 + 8) | (v0 + static_cast<u64>(g.height * 16)) << 16, 0x03);  // UV
  q = PutAd(q, static_cast<u64>((x0 + g.width) * 16) | static_cast<u64>((y0 + g.height / 2) * 16) << 16, 0x05);
  end[0] = DmaTag(static_cast<u32>((q - end) / 2 - 1), 7, 0);  // END
  end[1] = 0;
}

void SendPacket(const u8* packet) {
  HwWrite32(D2_QWC, 0);
  HwWrite32(D2_TADR, host::EeAddress(packet));
  HwWrite32(D2_CHCR, 0x105);  // source chain, from memory, start
}

// ---- Interrupt handlers ----------------------------------------------------------------

int Vplayer_OnVBlank(int cause) {
  HwWrite64(GS_DISPLAY1, DisplayWithOffsets());
  g.field = static_cast<int>((HwRead64(GS_CSR) >> 13) & 1);
  if (g.skipLock > 0) --g.skipLock;
  if (g.displayOn) {
    ++g.framesShown;
    if ((HwRead32(D2_CHCR) & 0x100) == 0 && g.lastPacketSlot < 0) {
      Slot& s = g.slots[g.head];
      if (g.count > 0 && g.field == 0 && s.state == kDecoded) {
        HwWrite64(GS_DISPFB1, DispFb(0));
        SendPacket(s.packet[1]);
        s.state = kFirstFieldShown;
      } else if (g.count > 0 && g.field == 1 && s.state == kFirstFieldShown) {
        HwWrite64(GS_DISPFB1, DispFb(1));
        g.lastPacketSlot = g.head;
        SendPacket(s.packet[0]);
        s.state = kFree;
      } else {
        ++g.missed;
      }
    } else {
      ++g.missed;
    }
  }
  std::atomic_thread_fence(std::memory_order_seq_cst);
  return 0;
}

int Vplayer_OnGifDmaEnd(int channel) {
  if (g.lastPacketSlot >= 0) {
    g.lastPacketSlot = -1;
    g.head = (g.head + 1) % kSlots;
    --g.count;
  }
  std::atomic_thread_fence(std::memory_order_seq_cst);
  return 0;
}

// ---- The image unit's input ring ----------------------------------------------------------

u32 TagAddress(int i) { return host::EeAddress(g.in.tags) + static_cast<u32>(i) * 16; }
u32 BlockAddress(int i) { return host::EeAddress(g.in.data) + static_cast<u32>(i) * kBlockBytes; }
constexpr u32 kInputBytes = kInputBlocks * kBlockBytes;

// The unit's read position, counted from the reset: channel 4's address less the
// quadwords still in the FIFO.
void UpdateReadPosition() {
  if (!g.in.active) return;
  const u32 madr = HwRead32(D4_MADR);
  const u32 base = host::EeAddress(g.in.data);
  if (madr < base || madr > base + kInputBytes) return;
  const u32 fifo = (HwRead32(IPU_BP) >> 8 & 0xF) * 16;
  const u32 offset = (madr - base + kInputBytes - fifo) % kInputBytes;
  // The largest count up to what was written with this offset.
  // The ring never fills (a block is always kept free), so the count is the one below
  // what was written with this offset.
  const u32 back = (g.in.written % kInputBytes + kInputBytes - offset) % kInputBytes;
  const u32 read = g.in.written - back;
  if (read - g.in.read < 0x80000000u) g.in.read = read;
}

int Vplayer_InputReset(sceMpeg*, sceMpegCbData*, void*) {
  for (int i = 0; i < kTimeStamps; ++i) g.in.stamps[i] = TimeStamp{-1, -1, 0, 0};
  for (int i = 0; i < kInputBlocks; ++i) {
    g.in.tags[2 * i] = DmaTag(kBlockBytes / 16, 0, BlockAddress(i));  // REFE until filled
    g.in.tags[2 * i + 1] = 0;
  }
  g.in.tags[2 * kInputBlocks] = DmaTag(0, 2, TagAddress(0));  // NEXT: back to the first
  g.in.tags[2 * kInputBlocks + 1] = 0;
  HwWrite32(D4_CHCR, 0);
  HwWrite32(D4_QWC, 0);
  HwWrite32(D4_TADR, TagAddress(0));
  HwWrite32(D4_MADR, BlockAddress(0));
  HwWrite32(IPU_CTRL, 1u << 30);
  g.in.written = g.in.read = g.in.queuedBlocks = 0;
  g.in.active = true;
  return 0;
}

// Starts channel 4 when it has stopped and the chain holds blocks the unit has not had.
void InputKick() {
  if (!g.in.active || (HwRead32(D4_CHCR) & 0x100)) return;
  UpdateReadPosition();
  if (g.in.read >= g.in.queuedBlocks * kBlockBytes) return;
  HwWrite32(D4_QWC, 0);
  HwWrite32(D4_CHCR, 0x185);  // source chain, tag interrupt, start
}

// Blocks that became whole join the chain: the tag before them becomes a reference and
// the last new one ends the chain; channel 4 starts again if it had stopped.
void InputDataAdded() {
  WaitSema(g.in.sema);
  const u32 whole = g.in.written / kBlockBytes;
  if (whole > g.in.queuedBlocks) {
    if (g.in.queuedBlocks > 0) {
      const int last = static_cast<int>((g.in.queuedBlocks - 1) % kInputBlocks);
      g.in.tags[2 * last] = DmaTag(kBlockBytes / 16, 3, BlockAddress(last));
    }
    for (u32 b = g.in.queuedBlocks; b < whole; ++b) {
      const int i = static_cast<int>(b % kInputBlocks);
      g.in.tags[2 * i] = DmaTag(kBlockBytes / 16, b + 1 == whole ? 0 : 3, BlockAddress(i));
    }
    g.in.queuedBlocks = whole;
    if (!g.in.active) {
      VideoError("DMA ADD not active\n");
    } else {
      InputKick();
    }
  }
  SignalSema(g.in.sema);
}

int Vplayer_InputSave(sceMpeg*, sceMpegCbData*, void*) {
  WaitSema(g.in.sema);
  const u32 chcr = HwRead32(D4_CHCR);
  HwWrite32(D4_CHCR, chcr & ~0x100u);
  UpdateReadPosition();
  g.in.d4Chcr = chcr;
  g.in.d4Madr = HwRead32(D4_MADR);
  g.in.d4Qwc = HwRead32(D4_QWC);
  g.in.d4Tadr = HwRead32(D4_TADR);
  g.in.d3Chcr = HwRead32(D3_CHCR);
  g.in.d3Madr = HwRead32(D3_MADR);
  g.in.d3Qwc = HwRead32(D3_QWC);
  g.in.ipuBp = HwRead32(IPU_BP);
  g.in.active = false;
  SignalSema(g.in.sema);
  return 0;
}

int Vplayer_InputRestore(sceMpeg*, sceMpegCbData*, void*) {
  WaitSema(g.in.sema);
  const u32 base = host::EeAddress(g.in.data);
  const u32 fifo = (g.in.ipuBp >> 8 & 0xF) * 16;
  if (g.in.d4Madr >= base && g.in.d4Madr <= base + kInputBytes && (fifo > 0 || g.in.d4Qwc > 0 || (g.in.d4Chcr & 0x100))) {
    // Back to the first byte still in the FIFO: its block, the rest of the block to
    // send, and the tag after it next.
    const u32 at = (g.in.d4Madr - base + kInputBytes - fifo) % kInputBytes;
    const int block = static_cast<int>(at / kBlockBytes);
    const u32 rest = (static_cast<u32>(block + 1) * kBlockBytes - at) / 16;
    HwWrite32(D4_MADR, base + at);
    HwWrite32(D4_QWC, rest);
    HwWrite32(D4_TADR, TagAddress(block + 1));
    if (g.in.d3Chcr & 0x100) {
      HwWrite32(D3_MADR, g.in.d3Madr);
      HwWrite32(D3_QWC, g.in.d3Qwc);
      HwWrite32(D3_CHCR, g.in.d3Chcr);
    }
    HwWrite32(IPU_CMD, g.in.ipuBp & 0x7F);  // BCLR with the bit position
    const u32 tag = static_cast<u32>(g.in.tags[2 * block] & 0xffff0000u);
    HwWrite32(D4_CHCR, tag | 0x185);
  }
  g.in.active = true;
  SignalSema(g.in.sema);
  InputKick();
  return 0;
}

int Vplayer_TimeStamp(sceMpeg*, sceMpegCbData* data, void*) {
  WaitSema(g.in.sema);
  UpdateReadPosition();
  const u32 at = g.in.read % kInputBytes;
  for (int i = 0; i < kTimeStamps; ++i) {
    TimeStamp& t = g.in.stamps[i];
    if (t.length == 0) continue;
    if ((at + kInputBytes - t.position) % kInputBytes < t.length) {
      data->ts.pts = t.pts;
      data->ts.dts = t.dts;
      t = TimeStamp{-1, -1, 0, 0};
      break;
    }
  }
  SignalSema(g.in.sema);
  return 0;
}

int Vplayer_LibraryMessage(sceMpeg*, sceMpegCbData* data, void*) {
  std::printf("%s\n", data->error.message);
  return 0;
}

// Copies [from, from + n) of the video payload into the input ring at its write
// position (two pieces when it wraps).
void CopyIn(const u8* from, u32 n) {
  u32 at = g.in.written % kInputBytes;
  while (n > 0) {
    const u32 part = n < kInputBytes - at ? n : kInputBytes - at;
    std::memcpy(g.in.data + at, from, part);
    from += part;
    n -= part;
    g.in.written += part;
    at = 0;
  }
}

int Vplayer_OnVideo(sceMpeg*, sceMpegStrData* data, void*) {
  const u32 bytes = static_cast<u32>(data->size[0] + data->size[1]);
  UpdateReadPosition();
  const u32 used = g.in.written - g.in.read;
  if (used + bytes > kInputBytes - kBlockBytes) return 0;  // no room now
  if (data->pts >= 0) {
    int i = 0;
    while (i < kTimeStamps && g.in.stamps[i].length != 0) ++i;
    if (i == kTimeStamps) {
      VideoError("pts buffer overflow\n");
    } else {
      g.in.stamps[i] = TimeStamp{data->pts, data->dts, g.in.written % kInputBytes, bytes};
    }
  }
  CopyIn(data->piece[0], static_cast<u32>(data->size[0]));
  if (data->size[1] > 0) CopyIn(data->piece[1], static_cast<u32>(data->size[1]));
  InputDataAdded();
  return 1;
}

// All data is in: the sequence end code, and the ring's length up to whole blocks.
bool QueueEndMarker() {
  UpdateReadPosition();
  const u32 pad = (kBlockBytes - (g.in.written + 4) % kBlockBytes) % kBlockBytes;
  if (g.in.written - g.in.read + 4 + pad > kInputBytes - kBlockBytes) return false;
  static const u8 kEnd[4] = {0x00, 0x00, 0x01, 0xB7};
  CopyIn(kEnd, 4);
  static const u8 kZeros[kBlockBytes] = {};
  CopyIn(kZeros, pad);
  if (g.decoderState != kStopRequested) g.decoderState = kInputFinished;
  InputDataAdded();
  g.markerQueued = true;
  return true;
}

// ---- The decode thread -------------------------------------------------------------------

int Vplayer_DecodeLoop(sceMpeg* mp) {
  while (!sceMpegIsEnd(mp)) {
    while (g.count >= kSlots) {
      if (g.decoderState == kStopRequested) return -1;
      Yield();
    }
    if (g.decoderState == kStopRequested) return -1;
    const int index = (g.head + g.count) % kSlots;
    Slot& s = g.slots[index];
    if (sceMpegGetPicture(mp, s.picture, kMaxMacroblocks) < 0) {
      if (sceMpegIsEnd(mp)) break;
      VideoError("sceMpegGetPicture() decode error");
      continue;
    }
    if (!g.packetsBuilt) {
      g.width = mp->width;
      g.height = mp->height;
      for (Slot& slot : g.slots) {
        BuildPacket(slot, 0);
        BuildPacket(slot, 1);
      }
      g.packetsBuilt = true;
    }
    ++g.pictureCount;
    FlushCache(0);
    DI();
    s.state = kDecoded;
    ++g.count;
    EI();
    RotateThreadReadyQueue(kThreadPriority);
  }
  return 1;
}

void Vplayer_DecodeThread(void* arg) {
  sceMpeg* mp = static_cast<sceMpeg*>(arg);
  sceMpegReset(mp);
  g.head = g.count = 0;
  const int result = Vplayer_DecodeLoop(mp);
  if (result == 1) {
    while (g.count > 0 && g.decoderState != kStopRequested) Yield();
  }
  sceMpegReset(mp);
  g.decoderState = kEnded;
  for (;;) Yield();  // until terminated
}

// ---- The stream -------------------------------------------------------------------------

int Vplayer_OpenStream(const char* name) {
  char path[64];
  if (!Vplayer_DiscPath(name, path, sizeof path)) {
    std::fprintf(stderr, "Cannot open '%s'(sceCdSearchFile)\n", name);
    return 0;
  }
  sceSifInitIopHeap();
  const u32 iop = sceSifAllocIopHeap(kStreamIopBytes);
  if (iop == 0) {
    // mend: no I/O-processor memory ended the program; the movie is skipped.
    std::printf("Cannot allocate IOP memory %i\n", 0);
    return 0;
  }
  g.iopStream = iop;
  if (!sceCdStInit(kStreamSectors, kStreamBanks, (iop + 15) & ~15u)) std::printf("Cannot initialise streaming\n");
  sceCdlFILE file{};
  if (!sceCdSearchFile(&file, path)) {
    std::fprintf(stderr, "Cannot open '%s'(sceCdSearchFile)\n", path);
    return 0;
  }
  sceCdRMode mode{};
  if (!sceCdStStart(file.lsn, &mode)) std::printf("Cannot start MPEG stream\n");
  g.streaming = true;
  g.fileSize = file.size;
  return 1;
}

void CloseStream() {
  if (g.streaming) sceCdStStop();
  g.streaming = false;
  if (g.iopStream) sceSifFreeIopHeap(g.iopStream);
  g.iopStream = 0;
}

// ---- The main thread's pass ----------------------------------------------------------------

// The buttons: while the skip lock runs nothing counts as pressed; afterwards, once per
// movie, start or cross (in region 2 circle too) pressed now and not before asks the
// decoder to stop.
void Vplayer_PollSkip() {
  fe_ReadPad();
  inp_WheelManager* wheels = inp_WheelManager::Get();
  while (wheels->PendingCount() > 0) wheels->ServiceRing();
  evt_EventQueue* queue = evt_EventQueue::Get();
  evt_EventSystem::Get()->Poll(queue);
  evt_EventSystem::Get()->Dispatch(queue);
  if (g.skipLock > 0) g_FePrevButtons = g_FeButtons;
  const u32 skip = FE_BUTTON_START | FE_BUTTON_CROSS | (g_Region == 2 ? FE_BUTTON_CIRCLE : 0u);
  if (!g.skipped && (g_FeButtons & skip & ~g_FePrevButtons)) {
    if (g.decoderState != kEnded) g.decoderState = kStopRequested;
    g.skipped = true;
  }
}

// One turn of a wait of the main thread once all data is in. mend: the buttons were read
// only while data remained to demultiplex, so the last seconds of a movie (what the
// decoder's input held) could not be skipped; every wait reads them now.
void MainWait() {
  InputKick();
  VplayerAudio_Send();
  Vplayer_PollSkip();
  Yield();
}

int Vplayer_Step() {
  if (g.demuxLeft > 4 && g.decoderState != kEnded) {
    bool didSomething = false;
    if (kReadRingBytes - g.readHeld >= kReadBytes && g.discLeft > 0) {
      u32 err = 0;
      const int sectors = sceCdStRead(kReadBytes / 2048, g.readRing + g.readWrite, STMBLK, &err);
      u32 got = static_cast<u32>(sectors) * 2048;
      if (got > g.discLeft) got = g.discLeft;
      if (sectors <= 0) {
        // The disc gives nothing more: what is left is all there is.
        g.discLeft = 0;
      } else {
        g.discLeft -= got;
        g.readWrite = (g.readWrite + got) % kReadRingBytes;
        g.readHeld += got;
        didSomething = true;
      }
    }
    RotateThreadReadyQueue(kThreadPriority);
    if (g.readHeld > 0) {
      const u32 start = (g.readWrite + kReadRingBytes - g.readHeld) % kReadRingBytes;
      const int used = sceMpegDemuxPssRing(&g.mpeg, g.readRing + start, static_cast<int>(g.readHeld), g.readRing,
                                           static_cast<int>(kReadRingBytes), g.discLeft == 0);
      if (used > 0) {
        g.readHeld -= static_cast<u32>(used);
        g.demuxLeft -= static_cast<u32>(used) < g.demuxLeft ? static_cast<u32>(used) : g.demuxLeft;
        didSomething = true;
      }
      if (g.discLeft == 0 && g.readHeld == 0) g.demuxLeft = 0;
    } else if (g.discLeft == 0) {
      g.demuxLeft = 0;
    }
    VplayerAudio_Send();
    InputKick();
    if (!didSomething) host_SpinWait();
    return 1;
  }
  VplayerAudio_InputEnded();
  while (!g.markerQueued && g.decoderState != kEnded) {
    if (QueueEndMarker()) break;
    MainWait();
  }
  for (;;) {
    UpdateReadPosition();
    if ((g.in.read >= g.in.written && sceMpegIsEnd(&g.mpeg)) || g.decoderState == kEnded) break;
    MainWait();
  }
  // The pictures still queued are shown before the player stops.
  while (g.decoderState != kEnded) MainWait();
  return 0;
}

}  // namespace

bool Vplayer_DiscPath(const char* name, char* path, int size) {
  const int n = static_cast<int>(std::strlen(name));
  const bool version = std::strchr(name, ';') != nullptr;
  if (6 + n + (version ? 0 : 2) + 1 > size) return false;
  std::strcpy(path, "\\FIFE\\");
  for (int i = 0; i < n; ++i) path[6 + i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
  path[6 + n] = '\0';
  if (!version) std::strcat(path, ";1");
  return true;
}

VplayerStats Vplayer_LastStats() { return g_Stats; }

int Vplayer_Run(const char* name) {
  const u64 displayBase = g.displayBase;  // set by Vplayer_SetDisplay
  g = Player{};
  g.displayBase = displayBase;
  g.skipLock = kSkipLockFields;
  // Buffers.
  g.readRing = AlignedAlloc(kReadRingBytes);
  g.work = AlignedAlloc(SCE_MPEG_WORK_SIZE);
  g.in.data = AlignedAlloc(kInputBytes);
  g.in.tags = reinterpret_cast<u64*>(AlignedAlloc((kInputBlocks + 1) * 16));
  g.in.stamps = reinterpret_cast<TimeStamp*>(AlignedAlloc(kTimeStamps * sizeof(TimeStamp)));
  g.pictures = AlignedAlloc(kSlots * kPictureBytes);
  u8* audioRing = AlignedAlloc(kVplayerAudioRingBytes);
  for (int i = 0; i < kSlots; ++i) {
    g.slots[i].picture = g.pictures + static_cast<u32>(i) * kPictureBytes;
    g.slots[i].packet[0] = AlignedAlloc(kPacketBytes);
    g.slots[i].packet[1] = AlignedAlloc(kPacketBytes);
  }
  g.threadStack = AlignedAlloc(kThreadStack);
  SemaParam sp{};
  sp.init_count = 1;
  sp.max_count = 1;
  g.in.sema = CreateSema(&sp);
  if (!g_MpegInitialised) {
    sceMpegInit();
    g_MpegInitialised = true;
  }
  sceMpegCreate(&g.mpeg, g.work, SCE_MPEG_WORK_SIZE);
  sceMpegAddCallback(&g.mpeg, sceMpegCbError, Vplayer_LibraryMessage, nullptr);
  sceMpegAddCallback(&g.mpeg, sceMpegCbResetInput, Vplayer_InputReset, nullptr);
  sceMpegAddCallback(&g.mpeg, sceMpegCbSaveInput, Vplayer_InputSave, nullptr);
  sceMpegAddCallback(&g.mpeg, sceMpegCbRestoreInput, Vplayer_InputRestore, nullptr);
  sceMpegAddCallback(&g.mpeg, sceMpegCbTimeStamp, Vplayer_TimeStamp, nullptr);
  const int audio = VplayerAudio_Create(audioRing, kVplayerAudioRingBytes, kVplayerAudioIopBytes);
  sceMpegAddStrCallback(&g.mpeg, sceMpegStrM2V, 0, Vplayer_OnVideo, nullptr);
  if (audio) sceMpegAddStrCallback(&g.mpeg, sceMpegStrPCM, 1, VplayerAudio_OnPacket, nullptr);
  g.gifHandler = AddDmacHandler(DMAC_GIF, Vplayer_OnGifDmaEnd, 0);
  EnableDmac(DMAC_GIF);
  g.vblankHandler = AddIntcHandler(INTC_VBLANK_S, Vplayer_OnVBlank, 0);
  EnableIntc(INTC_VBLANK_S);
  ThreadParam tp{};
  tp.func = Vplayer_DecodeThread;
  tp.stack = g.threadStack;
  tp.stackSize = kThreadStack;
  tp.initPriority = kThreadPriority;
  g.thread = CreateThread(&tp);
  StartThread(g.thread, &g.mpeg);
  if (!Vplayer_OpenStream(name)) {
    // mend: a movie that cannot be opened ended the program with code 1; it is
    // reported (on stderr, as the missing file is) and skipped.
    std::fprintf(stderr, "Cannot open PSS file, Vplayer.cpp\n");
    g.decoderState = kStopRequested;
  } else {
    g.discLeft = g.demuxLeft = g.fileSize;
    g_Stats.opened = 1;
    while (sceGsSyncV(0) != 0) {
    }
    g.framesShown = g.missed = 0;
    g.displayOn = 1;
    while (Vplayer_Step()) Vplayer_PollSkip();
  }
  // Teardown.
  VplayerAudio_Stop();
  DisableDmac(DMAC_GIF);
  g.displayOn = 0;
  sceGsSyncPath(0, 0);
  TerminateThread(g.thread);
  DeleteThread(g.thread);
  RemoveDmacHandler(DMAC_GIF, g.gifHandler);
  RemoveIntcHandler(INTC_VBLANK_S, g.vblankHandler);
  CloseStream();
  HwWrite32(D4_CHCR, 0);
  sceMpegDelete(&g.mpeg);
  VplayerAudio_Delete();
  DeleteSema(g.in.sema);
  g_Stats.pictures = g.pictureCount;
  g_Stats.fieldsShown = g.framesShown;
  g_Stats.missed = g.missed;
  g_Stats.skipped = g.skipped ? 1 : 0;
  for (Slot& s : g.slots) {
    AlignedFree(s.packet[0]);
    AlignedFree(s.packet[1]);
  }
  AlignedFree(g.threadStack);
  AlignedFree(audioRing);
  AlignedFree(g.pictures);
  AlignedFree(reinterpret_cast<u8*>(g.in.stamps));
  AlignedFree(reinterpret_cast<u8*>(g.in.tags));
  AlignedFree(g.in.data);
  AlignedFree(g.work);
  AlignedFree(g.readRing);
  EnableDmac(DMAC_GIF);
  return 1;
}

void Vplayer_Play(const char* name, int width, int height) {
  (void)width;
  (void)height;
  g_Stats = VplayerStats{};
  Vplayer_SetDisplay();
  ClearVideoMemory();
  Vplayer_Run(name);
  ClearVideoMemory();
}
