/*
 * Moves the movie's PCM stream from the demultiplexer into a looping sound buffer in I/O-processor
 * memory. OnPacket strips each packet's prefix and the 40-byte header and puts the rest into the
 * main-processor ring. Send, called once a pass, copies whole 1024-byte blocks from the ring into
 * the I/O-processor buffer by SIF DMA; once that buffer has been filled once, it starts the
 * looping block transfer. Every function shares the one record g, which Create and Reset set back
 * to defaults. Start, Stop and Send do nothing while Create has no I/O-processor buffer, and Stop
 * saves the play offset so Start resumes there.
 */
#include "frontend/movie/VplayerAudio.h"

#include <cstring>

#include "platform/ee/eekernel.h"
#include "platform/libsd/libsd.h"
#include "platform/machine/SpinWait.h"
#include "platform/mem/ConsoleMemory.h"
#include "platform/sdremote/sdremote.h"
#include "platform/sif/iopheap.h"
#include "platform/sif/sifdma.h"
#include "soundclient/snd_Interface.h"

// Set to 1 once the block transfer has started for the current stream; Create and Reset clear it.
int g_VplayerAudioStarted = 0;

namespace {

constexpr u32 kBlock = 1024;
constexpr u32 kZeroBytes = 2048;

// ringHeld is what waits in the ring, writeOffset is where the next copy lands in the
// I/O-processor buffer, sent counts every byte copied there, and stoppedAt is the play offset
// saved by the last Stop.
struct Audio {
  int state = kAudioHeader;
  u8 header[kVplayerAudioHeaderBytes] = {};
  int headerBytes = 0;
  u8* ring = nullptr;
  u32 ringWrite = 0, ringHeld = 0, ringSize = 0, received = 0;
  u32 iop = 0, iopSize = 0, writeOffset = 0, sent = 0, stoppedAt = 0;
  u32 iopZero = 0;
  u8* zero = nullptr;  // 2048 zero bytes on the main processor
  bool inputEnded = false;
};

Audio g;

// Copies pieces of main memory into I/O-processor memory by SIF DMA and waits.
void SendToIop(const sceSifDmaData* list, int count) {
  // The data cache is written back first so the DMA reads what the processor wrote.
  FlushCache(0);
  sceSifDmaData copy[4];
  for (int i = 0; i < count; ++i) copy[i] = list[i];
  const u32 id = sceSifSetDma(copy, count);
  // An id of 0 means the transfer was not queued, so there is nothing to wait for.
  if (id == 0) return;
  while (sceSifDmaStat(id) >= 0) host_SpinWait();
}

void ZeroSoundMemory() {
  if (g.iopZero == 0) return;
  sceSdRemote(1, rSdVoiceTrans, 1, SD_TRANS_MODE_WRITE | SD_TRANS_BY_IO, g.iopZero, kVplayerAudioZeroSpu, kZeroBytes);
  sceSdRemote(1, rSdVoiceTransStatus, 1, SD_TRANS_STATUS_WAIT);
}

u32 PlayOffset() {
  const u32 status = static_cast<u32>(sceSdRemote(1, rSdBlockTransStatus, 1, 0));
  // An address outside the buffer counts as offset 0.
  const u32 address = status & 0xFFFFFF;
  return address >= g.iop && address < g.iop + g.iopSize ? address - g.iop : 0;
}

// Rounds down to whole blocks: the default 0x6000 is exactly 24 blocks, while 0x6100 would give
// 0x6000.
u32 BufferBytes() { return g.iopSize / kBlock * kBlock; }

}  // namespace

int VplayerAudio_Create(u8* ring, int ringSize, int iopSize) {
  g = Audio{};
  g_VplayerAudioStarted = 0;
  g.ring = ring;
  g.ringSize = static_cast<u32>(ringSize);
  sceSifInitIopHeap();
  g.iop = sceSifAllocIopHeap(static_cast<u32>(iopSize));
  if (g.iop == 0) return 0;
  g.iopSize = static_cast<u32>(iopSize);
  // The sound module clears the buffer, so it holds no stale data before the first copy.
  snd_Interface::Get()->ClearModuleMemory(g.iop, g.iopSize);
  g.iopZero = sceSifAllocIopHeap(kZeroBytes);
  g.zero = new u8[kZeroBytes + 64];
  // Rounds up to a 64-byte boundary inside the 64 spare bytes, e.g. an address ending 0x44 moves
  // to 0x80; Send works out the same address again.
  u8* zero = reinterpret_cast<u8*>((reinterpret_cast<uintptr_t>(g.zero) + 63) & ~uintptr_t{63});
  std::memset(zero, 0, kZeroBytes);
  // Without the zero block, ZeroSoundMemory does nothing.
  if (g.iopZero != 0) {
    const sceSifDmaData d{host::EeAddress(zero), g.iopZero, kZeroBytes, 0};
    SendToIop(&d, 1);
  }
  sceSdRemoteInit();
  ZeroSoundMemory();
  return 1;
}

void VplayerAudio_Delete() {
  if (g.iop) sceSifFreeIopHeap(g.iop);
  if (g.iopZero) sceSifFreeIopHeap(g.iopZero);
  delete[] g.zero;
  g.iop = g.iopZero = 0;
  g.zero = nullptr;
}

void VplayerAudio_Reset() {
  VplayerAudio_Stop();
  g.state = kAudioHeader;
  g.headerBytes = 0;
  g.ringWrite = g.ringHeld = g.received = 0;
  g.writeOffset = g.sent = g.stoppedAt = 0;
  g.inputEnded = false;
  g_VplayerAudioStarted = 0;
}

// The input of the block transfer is core 1's memory input, whose volume is BVOL (AVOL
// is core 0's output into core 1).
void VplayerAudio_SetInputVolume(int volume) {
  sceSdRemote(1, rSdSetParam, SD_CORE_1 | SD_P_BVOLL, volume);
  sceSdRemote(1, rSdSetParam, SD_CORE_1 | SD_P_BVOLR, volume);
}

void VplayerAudio_SetMasterVolume(int percent) { snd_Interface::Get()->SetMasterVolume(percent); }

void VplayerAudio_Start() {
  if (g.iop == 0) return;
  VplayerAudio_SetInputVolume(0x7FFF);
  // After a Stop, playback resumes at stoppedAt; on the first start stoppedAt is 0.
  sceSdRemote(1, rSdBlockTrans, 1, SD_TRANS_MODE_WRITE | SD_BLOCK_LOOP, g.iop, BufferBytes(), g.iop + g.stoppedAt);
  g.state = kAudioPlaying;
}

void VplayerAudio_Stop() {
  if (g.iop == 0) return;
  const bool playing = g.state == kAudioPlaying;
  g.state = kAudioStopped;
  VplayerAudio_SetInputVolume(0);
  if (playing) {
    // The offset is read while the transfer still runs, for the next Start.
    g.stoppedAt = PlayOffset();
    sceSdRemote(1, rSdBlockTrans, 1, SD_TRANS_MODE_STOP, 0, 0, 0);
  }
  ZeroSoundMemory();
}

int VplayerAudio_GetWriteArea(u8** piece0, int* size0, u8** piece1, int* size1) {
  const u32 free = g.ringSize - g.ringHeld;
  // The first piece ends at the ring's end: with ringSize 0xC000, write 0xB000 and held 0x2000,
  // free is 0xA000, split as 0x1000 and then 0x9000.
  const u32 first = free < g.ringSize - g.ringWrite ? free : g.ringSize - g.ringWrite;
  *piece0 = g.ring + g.ringWrite;
  *size0 = static_cast<int>(first);
  *piece1 = g.ring;
  *size1 = static_cast<int>(free - first);
  return static_cast<int>(free);
}

void VplayerAudio_Commit(int bytes) {
  g.ringWrite = (g.ringWrite + static_cast<u32>(bytes)) % g.ringSize;
  g.ringHeld += static_cast<u32>(bytes);
  g.received += static_cast<u32>(bytes);
}

int VplayerAudio_OnPacket(sceMpeg*, sceMpegStrData* data, void*) {
  if (g.state == kAudioStopped || g.ring == nullptr) return 1;
  // The payload after its 4-byte prefix, as one run of bytes in up to two pieces.
  const u8* piece[2] = {data->piece[0], data->piece[1]};
  int size[2] = {data->size[0], data->size[1]};
  // The prefix can straddle both pieces, e.g. 2 bytes in the first and 2 in the second.
  int skip = 4;
  for (int i = 0; i < 2 && skip > 0; ++i) {
    const int n = size[i] < skip ? size[i] : skip;
    piece[i] += n;
    size[i] -= n;
    skip -= n;
  }
  auto take = [&](u8* to, int n) {
    for (int i = 0; i < 2 && n > 0; ++i) {
      const int m = size[i] < n ? size[i] : n;
      std::memcpy(to, piece[i], static_cast<std::size_t>(m));
      piece[i] += m;
      size[i] -= m;
      to += m;
      n -= m;
    }
  };
  // The header may take several packets; bytes after it in the same packet fall through to the
  // ring.
  if (g.state == kAudioHeader) {
    const int want = kVplayerAudioHeaderBytes - g.headerBytes;
    const int have = size[0] + size[1];
    const int n = have < want ? have : want;
    take(g.header + g.headerBytes, n);
    g.headerBytes += n;
    if (g.headerBytes == kVplayerAudioHeaderBytes) g.state = kAudioFilling;
  }
  const int rest = size[0] + size[1];
  if (rest == 0) return 1;
  u8* area[2];
  int room[2];
  if (VplayerAudio_GetWriteArea(&area[0], &room[0], &area[1], &room[1]) < rest) return 1;  // dropped
  const int first = rest < room[0] ? rest : room[0];
  take(area[0], first);
  take(area[1], rest - first);
  VplayerAudio_Commit(rest);
  return 1;
}

int VplayerAudio_Send() {
  if (g.iop == 0 || g.state == kAudioHeader || g.state == kAudioStopped) return 0;
  const u32 size = BufferBytes();
  u32 free;
  if (g.state == kAudioFilling) {
    // While filling, only the part of the buffer not yet written once counts as free.
    free = g.sent < size ? size - g.sent : 0;
  } else {
    // The limit is one block behind the play position. With size 0x6000, play offset 0x1000 and
    // writeOffset 0x3000: the limit is 0x0C00 and free is (0x0C00+0x6000-0x3000)%0x6000 = 0x3C00.
    const u32 limit = (PlayOffset() + size - kBlock) % size;
    free = (limit + size - g.writeOffset) % size / kBlock * kBlock;
  }
  // Only whole blocks leave the ring; a partial block waits for more data.
  u32 n = g.ringHeld / kBlock * kBlock;
  // mend (with VplayerAudio_InputEnded): once the stream is over, the space behind the
  // play position is filled with silence, so a short sound plays once instead of
  // looping its buffer.
  const bool silence = g.inputEnded && g.state == kAudioPlaying && n == 0;
  if (silence) n = free;
  if (free < kBlock || n < kBlock) return 0;
  if (n > free) n = free;
  sceSifDmaData list[4];
  int count = 0;
  u32 done = 0;
  u32 from = (g.ringWrite + g.ringSize - g.ringHeld) % g.ringSize;
  u32 to = g.writeOffset;
  // A piece ends at the buffer's end, at the ring's end or after the 2048-byte zero block. At most
  // four pieces go per call, and the rest waits for the next one.
  while (done < n && count < 4) {
    u32 part = n - done;
    if (part > size - to) part = size - to;
    if (silence) {
      if (part > kZeroBytes) part = kZeroBytes;
      const u8* zero = reinterpret_cast<u8*>((reinterpret_cast<uintptr_t>(g.zero) + 63) & ~uintptr_t{63});
      list[count++] = sceSifDmaData{host::EeAddress(zero), g.iop + to, part, 0};
    } else {
      if (part > g.ringSize - from) part = g.ringSize - from;
      list[count++] = sceSifDmaData{host::EeAddress(g.ring + from), g.iop + to, part, 0};
      from = (from + part) % g.ringSize;
    }
    to = (to + part) % size;
    done += part;
  }
  SendToIop(list, count);
  // Silence comes from the zero block, so the ring keeps its bytes.
  if (!silence) g.ringHeld -= done;
  g.sent += done;
  g.writeOffset = (g.writeOffset + done) % size;
  // sent reaches the buffer size when the buffer has been filled once, and only then does the loop
  // start.
  if (!g_VplayerAudioStarted && g.sent >= size) {
    g_VplayerAudioStarted = 1;
    VplayerAudio_Start();
  }
  return static_cast<int>(done);
}

void VplayerAudio_InputEnded() {
  if (g.inputEnded) return;
  g.inputEnded = true;
  // mend: a sound stream shorter than the I/O-processor buffer never started; it
  // starts once the stream is over.
  if (g.state == kAudioFilling && !g_VplayerAudioStarted && (g.sent > 0 || g.ringHeld >= kBlock)) {
    VplayerAudio_Send();
    if (!g_VplayerAudioStarted) {
      g_VplayerAudioStarted = 1;
      VplayerAudio_Start();
    }
  }
}

int VplayerAudio_State() { return g.state; }
u32 VplayerAudio_BytesSent() { return g.sent; }
u32 VplayerAudio_IopBuffer() { return g.iop; }
u32 VplayerAudio_WriteOffset() { return g.writeOffset; }
// While not playing, this reports the offset saved at the last Stop.
u32 VplayerAudio_PlayOffset() { return g.state == kAudioPlaying ? PlayOffset() : g.stoppedAt; }
