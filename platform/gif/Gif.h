// The GIF: the graphics synthesiser's interface, which takes GIF packets from three
// paths and turns them into GS register writes.
//
// Modelled: GIF tags (NLOOP, EOP, PRE with PRIM, FLG, NREG, REGS) in PACKED, REGLIST
// and IMAGE modes; the PACKED descriptors PRIM, RGBAQ (with the Q of the last ST), ST,
// UV, XYZF2 and XYZ2 (the ADC bit turns them into XYZF3 / XYZ3, which add a vertex
// without drawing), TEX0, CLAMP, FOG, XYZF3, XYZ3, A+D and NOP; PATH1 (VU1 XGKICK),
// PATH2 (VIF1 DIRECT, DIRECTHL) and PATH3 (DMA channel 2) with arbitration: a path
// that has started a packet keeps the GIF until the tag with EOP is done, the others
// wait, and then the highest waiting path (PATH1 first) goes on; PATH3 masking (VIF1
// MSKPATH3) at packet boundaries; GIF_CTRL reset and pause; the status registers.
//
// host: transfers are instantaneous; data from a path that has to wait is held in that
// path's queue (of any length) and sent as soon as the GIF is granted to it, so the
// order of register writes is the console's. Intermittent mode (GIF_MODE.IMT) does not
// split PATH3 image transfers. A REGLIST descriptor A+D or NOP writes nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host::gif {

inline constexpr int kPath1 = 1;
inline constexpr int kPath2 = 2;
inline constexpr int kPath3 = 3;

inline constexpr std::uint32_t kFlgPacked = 0;
inline constexpr std::uint32_t kFlgReglist = 1;
inline constexpr std::uint32_t kFlgImage = 2;

struct GifTag {
  std::uint32_t nloop;
  bool eop;
  bool pre;
  std::uint32_t prim;
  std::uint32_t flg;   // 0 PACKED, 1 REGLIST, 2 and 3 IMAGE
  std::uint32_t nreg;  // 1..16
  std::uint64_t regs;

  static GifTag Decode(std::uint64_t lo, std::uint64_t hi) {
    GifTag t{};
    t.nloop = static_cast<std::uint32_t>(lo & 0x7fff);
    t.eop = (lo >> 15) & 1;
    t.pre = (lo >> 46) & 1;
    t.prim = static_cast<std::uint32_t>((lo >> 47) & 0x7ff);
    t.flg = static_cast<std::uint32_t>((lo >> 58) & 3);
    if (t.flg == 3) t.flg = kFlgImage;
    const std::uint32_t n = static_cast<std::uint32_t>(lo >> 60);
    t.nreg = n == 0 ? 16 : n;
    t.regs = hi;
    return t;
  }
  // Quadwords of data that follow the tag.
  std::uint32_t DataQwords() const {
    switch (flg) {
      case kFlgPacked: return nloop * nreg;
      case kFlgReglist: return (nloop * nreg + 1) / 2;
      default: return nloop;
    }
  }
};

// Where the GIF's register writes go: the GS model unless a test sets its own.
class Output {
 public:
  virtual ~Output() = default;
  // A general register write (A+D address and 64-bit value).
  virtual void WriteRegister(std::uint8_t address, std::uint64_t value) = 0;
  // One 64-bit word of an image transfer.
  virtual void WriteHwreg(std::uint64_t value) = 0;
};
void SetOutput(Output* output);  // null: the GS model

// Sends quadwords through a path; data holds two 64-bit words per quadword (low first).
void Feed(int path, const std::uint64_t* data, std::size_t quadwords);
// The same from 32-bit words, four a quadword, lowest first (the VIF's DIRECT data).
void FeedWords(int path, const std::uint32_t* words, std::size_t quadwords);

// True when the path has no packet open and nothing waiting.
bool PathIdle(int path);
bool Idle();

// VIF1 MSKPATH3: held PATH3 data waits at the next packet boundary until unmasked.
void SetPath3Mask(bool masked);

// GIF registers at their console addresses (GIF_CTRL, GIF_MODE, GIF_STAT, GIF_TAG0..3,
// GIF_CNT, GIF_P3CNT, GIF_P3TAG).
void WriteRegister32(std::uint32_t address, std::uint32_t value);
std::uint32_t ReadRegister32(std::uint32_t address);

// A fresh machine (and GIF_CTRL RST): nothing open, nothing waiting.
void Reset();

}  // namespace host::gif
