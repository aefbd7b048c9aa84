/*
 * Implements the movie library calls over a host-side Library kept in sceMpeg::sys: sceMpegCreate
 * allocates it, sceMpegDelete frees it, and the other calls but sceMpegInit reach it through Lib
 * and fail or do nothing without it. sceMpegDemuxPssRing wraps the caller's ring as a RingWindow
 * and routes each PES packet that DemuxPss offers to the video or PCM stream callback registered
 * for its number. sceMpegGetPicture loops over the decoder's events: it feeds the decoder from the
 * image unit's input in small reads and asks the time-stamp callback at each picture start. On a
 * finished frame it converts the picture and writes it out on channel 3 between the save-input and
 * restore-input callbacks.
 */
#include "platform/mpeg/libmpeg.h"

#include <cstring>
#include <vector>

#include "platform/ee/eekernel.h"
#include "platform/hwreg/HwRegisters.h"
#include "platform/ipu/Ipu.h"
#include "platform/machine/EeGameCode.h"
#include "platform/machine/SpinWait.h"
#include "platform/mem/ConsoleMemory.h"
#include "platform/mpeg/MpegDecoder.h"
#include "platform/mpeg/PssDemux.h"

namespace {

// Bytes the decoder takes from the image unit's input at a time: small, so that the
// unit's read position (what the time-stamp callback looks at) stays close to the
// decoder's.
constexpr std::size_t kReadBytes = 256;
// The largest piece of a picture one channel-3 transfer takes.
constexpr std::size_t kOutputPiece = 0x8000 * 16;

// The caller's function and argument for one sceMpegCbType; a null func means none is set.
struct Callback {
  sceMpegCallback func = nullptr;
  void* arg = nullptr;
};
struct StrCallback {
  sceMpegStrCallback func = nullptr;
  void* arg = nullptr;
};

// Per-decoder state: callbacks is indexed by sceMpegCbType (0-4), and video and pcm by stream
// number (0-15).
struct Library {
  host::mpeg::Decoder decoder;
  Callback callbacks[5];
  StrCallback video[16];
  StrCallback pcm[16];
  // Reused between pictures and resized to each picture's byte count.
  std::vector<std::uint8_t> converted;
  std::uint8_t chunk[kReadBytes];
  // Stamps taken at the latest picture start, held until that picture's frame is delivered.
  s64 pendingPts = -1, pendingDts = -1;
  bool ended = false;
};

Library* Lib(sceMpeg* mp) { return mp ? static_cast<Library*>(mp->sys) : nullptr; }

// Runs a callback of the caller (game code). -> its result, 0 when none is set.
int Call(sceMpeg* mp, sceMpegCbType type, sceMpegCbData* data) {
  Library* lib = Lib(mp);
  const Callback& c = lib->callbacks[type];
  if (!c.func) return 0;
  // Caller callbacks run inside an EeGameCodeScope; the library's own work runs in HostCodeScope
  // blocks.
  host::EeGameCodeScope game;
  return c.func(mp, data, c.arg);
}

void Error(sceMpeg* mp, const char* text) {
  sceMpegCbData data{};
  data.error.message = text;
  Call(mp, sceMpegCbError, &data);
}

// Waits one turn for input: the other threads of the caller's priority run, and the
// machine's interrupts and time move on.
void WaitForInput() {
  ThreadParam self{};
  // The thread's own priority is looked up so that only its ready queue is rotated, then the spin
  // lets machine time and interrupts advance.
  ReferThreadStatus(GetThreadId(), &self);
  RotateThreadReadyQueue(self.currentPriority);
  host_SpinWait();
}

}  // namespace

int sceMpegInit() { return 0; }

int sceMpegCreate(sceMpeg* mp, u8* work, int workSize) {
  host::HostCodeScope hostCode;
  // The work area is only checked for null and size and is not stored; the library's state is a
  // host allocation in sys, which the memset nulls first.
  if (!mp || !work || workSize < SCE_MPEG_WORK_SIZE) return -1;
  std::memset(mp, 0, sizeof *mp);
  // -1 means no time stamp until a picture is delivered.
  mp->pts = mp->dts = -1;
  mp->sys = new Library;
  return 0;
}

int sceMpegDelete(sceMpeg* mp) {
  host::HostCodeScope hostCode;
  if (!Lib(mp)) return -1;
  delete Lib(mp);
  mp->sys = nullptr;
  return 0;
}

int sceMpegReset(sceMpeg* mp) {
  Library* lib = Lib(mp);
  if (!lib) return -1;
  {
    host::HostCodeScope hostCode;
    lib->decoder.Reset();
    lib->ended = false;
    lib->pendingPts = lib->pendingDts = -1;
    mp->width = mp->height = mp->frameCount = 0;
    mp->pts = mp->dts = -1;
  }
  // The reset-input callback runs after the host state is cleared and outside the host scope, so
  // the caller can empty its input. Registered callbacks are kept.
  sceMpegCbData data{};
  Call(mp, sceMpegCbResetInput, &data);
  return 0;
}

sceMpegCallback sceMpegAddCallback(sceMpeg* mp, sceMpegCbType type, sceMpegCallback func, void* arg) {
  Library* lib = Lib(mp);
  // The 0-4 range check keeps type inside callbacks[5]; the previous function is returned so the
  // caller can put it back.
  if (!lib || type < sceMpegCbError || type > sceMpegCbTimeStamp) return nullptr;
  const sceMpegCallback before = lib->callbacks[type].func;
  lib->callbacks[type] = {func, arg};
  return before;
}

int sceMpegAddStrCallback(sceMpeg* mp, sceMpegStrType type, int number, sceMpegStrCallback func, void* arg) {
  Library* lib = Lib(mp);
  // number indexes the 16-entry video and pcm tables.
  if (!lib || number < 0 || number > 15) return -1;
  if (type == sceMpegStrM2V) {
    lib->video[number] = {func, arg};
  } else if (type == sceMpegStrPCM) {
    lib->pcm[number] = {func, arg};
  } else {
    return -1;
  }
  return 0;
}

int sceMpegDemuxPssRing(sceMpeg* mp, u8* start, int size, u8* ring, int ringSize, int final) {
  Library* lib = Lib(mp);
  // start must lie inside the ring and size must not exceed ringSize, which DemuxPss also
  // requires; otherwise nothing is consumed.
  if (!lib || !start || !ring || size <= 0 || ringSize <= 0 || start < ring || start >= ring + ringSize ||
      size > ringSize)
    return 0;
  host::mpeg::DemuxHandlers handlers;
  handlers.packet = [mp, lib](const host::mpeg::PesPacket& p) {
    const StrCallback* c = nullptr;
    // Video ids 0xE0-0xEF go to video[0-15]; for private stream 1 a sub-stream byte of 0xA3, for
    // example, goes to pcm[3], and other sub-streams match nothing.
    if (p.streamId >= host::mpeg::kVideoStream0 && p.streamId <= host::mpeg::kVideoStream0 + 15) {
      c = &lib->video[p.streamId - host::mpeg::kVideoStream0];
    } else if (p.subStream >= host::mpeg::kPcmSubStream0 && p.subStream <= host::mpeg::kPcmSubStream0 + 15) {
      c = &lib->pcm[p.subStream - host::mpeg::kPcmSubStream0];
    }
    // Returning true counts the packet as consumed, so demultiplexing goes on past it.
    if (!c || !c->func) return true;  // a stream nobody asked for is passed over
    sceMpegStrData data{};
    for (int i = 0; i < 2; ++i) {
      data.piece[i] = p.piece[i];
      data.size[i] = static_cast<int>(p.size[i]);
    }
    data.pts = p.pts;
    data.dts = p.dts;
    host::EeGameCodeScope game;
    // A zero result makes DemuxPss stop and return this packet's position, so the caller's next
    // call offers it again.
    return c->func(mp, &data, c->arg) != 0;
  };
  handlers.error = [mp](const char* text) { Error(mp, text); };
  host::HostCodeScope hostCode;
  // Example: a 0x1000-byte ring with start at ring + 0xF00 and size 0x200 gives offset 0xF00; the
  // last 0x100 bytes wrap to the ring's beginning.
  const host::mpeg::RingWindow window{ring, static_cast<std::uint32_t>(ringSize),
                                      static_cast<std::uint32_t>(start - ring), static_cast<std::uint32_t>(size)};
  return static_cast<int>(host::mpeg::DemuxPss(window, final != 0, handlers));
}

int sceMpegIsEnd(sceMpeg* mp) {
  Library* lib = Lib(mp);
  return lib && lib->ended ? 1 : 0;
}

int sceMpegGetPicture(sceMpeg* mp, u8* out, int mbCount) {
  Library* lib = Lib(mp);
  if (!lib || !out) return -1;
  // Once the end is reached, later calls return -1 without decoding.
  if (lib->ended) return -1;
  using Event = host::mpeg::Decoder::Event;
  for (;;) {
    Event event;
    {
      host::HostCodeScope hostCode;
      event = lib->decoder.Parse();
    }
    switch (event) {
      case Event::NeedData: {
        std::size_t n;
        {
          host::HostCodeScope hostCode;
          // Reads at most kReadBytes; when nothing is read, WaitForInput lets the caller's threads
          // feed the unit before Parse runs again.
          n = host::ipu::ReadInput(lib->chunk, sizeof lib->chunk);
          if (n > 0) lib->decoder.Give(lib->chunk, n);
        }
        if (n == 0) WaitForInput();
        break;
      }
      case Event::Picture: {
        sceMpegCbData data{};
        // Left at -1 when no callback is set or the callback does not fill them in, so the picture
        // then has no stamps.
        data.ts.pts = data.ts.dts = -1;
        Call(mp, sceMpegCbTimeStamp, &data);
        lib->pendingPts = data.ts.pts;
        lib->pendingDts = data.ts.dts;
        break;
      }
      case Event::Invalid:
        Error(mp, "damaged picture data skipped");
        break;
      case Event::End:
        lib->ended = true;
        return -1;
      case Event::Frame: {
        const int count = lib->decoder.MacroblockCount();
        if (count > mbCount) {
          Error(mp, "picture larger than the buffer");
          return -1;
        }
        // Example: a 640 x 448 picture is 40 x 28 = 1120 macroblocks, or 0x118000 bytes.
        const std::size_t bytes = static_cast<std::size_t>(count) * SCE_MPEG_MB_BYTES;
        // The whole output range must map to console memory before anything is written.
        if (!host::EePointer(host::EeAddress(out), static_cast<std::uint32_t>(bytes))) return -1;
        // The library borrows the image unit for the colour conversion: the caller
        // stops feeding it, the unit's input is cleared, the picture goes out on
        // channel 3, and the caller resumes the input where it stood.
        sceMpegCbData data{};
        Call(mp, sceMpegCbSaveInput, &data);
        HwWrite32(IPU_CTRL, 1u << 30);
        {
          host::HostCodeScope hostCode;
          lib->converted.resize(bytes);
          lib->decoder.ConvertMacroblocks(lib->converted.data(), bytes);
        }
        // Channel 3 counts at most 0xFFFF quadwords: a large picture goes in pieces.
        std::size_t sent = 0;
        while (sent < bytes) {
          // Each piece is at most 0x80000 bytes (0x8000 quadwords): 0x118000 bytes go as 0x80000,
          // 0x80000 and 0x18000.
          const std::size_t piece = bytes - sent < kOutputPiece ? bytes - sent : kOutputPiece;
          HwWrite32(D3_MADR, host::EeAddress(out + sent));
          HwWrite32(D3_QWC, static_cast<u32>(piece / 16));
          HwWrite32(D3_CHCR, 0x100);
          std::size_t taken;
          {
            host::HostCodeScope hostCode;
            taken = host::ipu::WriteOutput(lib->converted.data() + sent, piece);
          }
          sent += taken;
          // A short write ends the loop; sent then differs from bytes and is reported after the
          // input is restored.
          if (taken != piece) break;
        }
        {
          host::HostCodeScope hostCode;
          // A pending sequence end marks the stream ended here, so this picture still returns 0
          // and the next call returns -1.
          if (lib->decoder.EndPending()) lib->ended = true;
        }
        // Runs on both the full and the cut-short path, so the caller always gets its input back
        // after the save.
        Call(mp, sceMpegCbRestoreInput, &data);
        if (sent != bytes) {
          Error(mp, "picture output cut short");
          return -1;
        }
        mp->width = lib->decoder.Width();
        mp->height = lib->decoder.Height();
        // The stamps from this picture's start, not from any later picture start.
        mp->pts = lib->pendingPts;
        mp->dts = lib->pendingDts;
        ++mp->frameCount;
        return 0;
      }
      default:
        break;
    }
  }
}
