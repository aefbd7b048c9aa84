// Register-level helpers for the graphics synthesiser tests: each builds a register
// value from named fields, so a test reads as the packet a game would send.
#pragma once

#include "platform/gs/Gs.h"
#include "platform/gs/GsMemory.h"
#include "platform/gs/GsRegisters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace gst {

using u64 = std::uint64_t;
using u32 = std::uint32_t;
using namespace host::gs;

// Forwards to WriteRegister unchanged, so each helper below only has to build the 64-bit value.
inline void Put(std::uint8_t addr, u64 data) { WriteRegister(addr, data); }

inline u64 Frame(u32 fbp, u32 fbw, u32 psm, u32 fbmsk = 0) {
  return fbp | u64{fbw} << 16 | u64{psm} << 24 | u64{fbmsk} << 32;
}
// Only the low four bits of psm are kept; the model ORs 0x30 back when reading ZBUF, so a Z format
// keeps its identity.
inline u64 Zbuf(u32 zbp, u32 psm, bool zmsk = false) { return zbp | u64{psm & 0xf} << 24 | u64{zmsk} << 32; }
// Bounds are inclusive, so Scissor(0, 2047, 0, 2047) admits every pixel from 0 through 2047 on
// each axis.
inline u64 Scissor(u32 x0, u32 x1, u32 y0, u32 y1) { return x0 | u64{x1} << 16 | u64{y0} << 32 | u64{y1} << 48; }
// The parameter order differs from the bit order: date and datm sit at bits 14 and 15, below zte
// at bit 16.
inline u64 TestBits(bool ate, u32 atst, u32 aref, u32 afail, bool zte, u32 ztst, bool date = false, bool datm = false) {
  return u64{ate} | u64{atst} << 1 | u64{aref} << 4 | u64{afail} << 12 | u64{date} << 14 | u64{datm} << 15 |
         u64{zte} << 16 | u64{ztst} << 17;
}
// a, b, c and d are shifted in 32 bits and must each fit in two bits; fix lands at bit 32.
inline u64 Alpha(u32 a, u32 b, u32 c, u32 d, u32 fix = 0) { return a | b << 2 | c << 4 | d << 6 | u64{fix} << 32; }
// q is stored as its raw float bits in the high word. r, g and b are not masked, so a value above
// 255 spills into the next field.
inline u64 Rgbaq(u32 r, u32 g, u32 b, u32 a, float q = 1.0f) {
  u32 qb;
  std::memcpy(&qb, &q, 4);
  return r | g << 8 | b << 16 | u64{a} << 24 | u64{qb} << 32;
}
inline u64 St(float s, float t) {
  u32 sb, tb;
  std::memcpy(&sb, &s, 4);
  std::memcpy(&tb, &t, 4);
  return sb | u64{tb} << 32;
}
inline u64 Uv(u32 u16, u32 v16) { return u16 | u64{v16} << 16; }
// Window position in 1/16 pixel (XYOFFSET is 0 in these tests), 32-bit Z.
inline u64 Xyz(u32 x16, u32 y16, u32 z = 0) { return x16 | u64{y16} << 16 | u64{z} << 32; }
// Bit 7 (antialiasing) is never set; ctxt at bit 9 picks the second set of FRAME, ZBUF, TEST and
// similar registers.
inline u64 Prim(u32 type, bool iip, bool tme, bool fge, bool abe, bool fst, bool ctxt = false) {
  return type | u64{iip} << 3 | u64{tme} << 4 | u64{fge} << 5 | u64{abe} << 6 | u64{fst} << 8 | u64{ctxt} << 9;
}
// The defaults give a 1 x 1 texel CT32 texture (tw = th = 0) in decal mode with alpha taken from
// the texture.
struct Tex0 {
  u32 tbp = 0, tbw = 1, psm = kPsmCt32, tw = 0, th = 0, tcc = 1, tfx = 1, cbp = 0, cpsm = 0, csm = 0, csa = 0,
      cld = 0;
  u64 Value() const {
    return tbp | u64{tbw} << 14 | u64{psm} << 20 | u64{tw} << 26 | u64{th} << 30 | u64{tcc} << 34 |
           u64{tfx} << 35 | u64{cbp} << 37 | u64{cpsm} << 51 | u64{csm} << 55 | u64{csa} << 56 | u64{cld} << 61;
  }
};
inline u64 Tex1(u32 lcm, u32 mxl, u32 mmag, u32 mmin, u32 l, int k16) {
  // k16 is signed and is truncated to a 12-bit two's-complement field, so -16 becomes 0xff0.
  return lcm | mxl << 2 | mmag << 5 | mmin << 6 | u64{l} << 19 | (u64(static_cast<u32>(k16)) & 0xfff) << 32;
}
inline u64 Clamp(u32 wms, u32 wmt, u32 minu = 0, u32 maxu = 0, u32 minv = 0, u32 maxv = 0) {
  return wms | wmt << 2 | minu << 4 | u64{maxu} << 14 | u64{minv} << 24 | u64{maxv} << 34;
}

// A fresh GS drawing into a CT32 buffer at page 0 of width 64 * fbw, Z32 at page zbp,
// whole-screen scissor, no offset, depth test off, attributes from PRIM.
inline void Begin(u32 fbw = 1, u32 fpsm = kPsmCt32, u32 zbp = 256, u32 zpsm = kPsmZ32) {
  Reset();
  Put(kRegFrame1, Frame(0, fbw, fpsm));
  Put(kRegZbuf1, Zbuf(zbp, zpsm));
  Put(kRegXyoffset1, 0);
  Put(kRegScissor1, Scissor(0, 2047, 0, 2047));
  // ztst 1 passes every pixel, even when a test later turns zte on without setting ztst.
  Put(kRegTest1, TestBits(false, 0, 0, 0, false, 1));
  // Bit 0 of PRMODECONT makes the model take attributes from PRIM rather than PRMODE.
  Put(kRegPrmodecont, 1);
  Put(kRegColclamp, 1);
}

// Host-to-local transfer of raw stream bytes (zero-padded to whole 64-bit words).
inline void Upload(u32 psm, u32 bp, u32 bw, u32 x, u32 y, u32 w, u32 h, const std::vector<std::uint8_t>& bytes) {
  Put(kRegBitbltbuf, u64{bp} << 32 | u64{bw} << 48 | u64{psm} << 56);
  Put(kRegTrxpos, u64{x} << 32 | u64{y} << 48);
  Put(kRegTrxreg, w | u64{h} << 32);
  // TRXDIR 0 starts a host-to-local transfer, so it must follow the three registers above.
  Put(kRegTrxdir, 0);
  for (std::size_t i = 0; i < bytes.size(); i += 8) {
    u64 word = 0;
    // Bytes are packed little-endian: byte i + k goes to bits 8k, and a short last word stays zero
    // above them.
    for (std::size_t k = 0; k < 8 && i + k < bytes.size(); ++k) word |= u64{bytes[i + k]} << (8 * k);
    WriteHwreg(word);
  }
}

inline void Upload32(u32 bp, u32 bw, u32 w, u32 h, const std::vector<u32>& pixels) {
  std::vector<std::uint8_t> bytes(pixels.size() * 4);
  std::memcpy(bytes.data(), pixels.data(), bytes.size());
  Upload(kPsmCt32, bp, bw, 0, 0, w, h, bytes);
}

// The second XYZ2 write completes the sprite. The rectangle is half-open, so Sprite(0, 0, 256, 32)
// fills columns 0 to 255.
inline void Sprite(u32 x0, u32 y0, u32 x1, u32 y1, u32 z = 0) {
  Put(kRegXyz2, Xyz(x0 * 16, y0 * 16, z));
  Put(kRegXyz2, Xyz(x1 * 16, y1 * 16, z));
}

inline u32 Pixel(u32 x, u32 y, u32 fbw = 1, u32 psm = kPsmCt32) { return ReadPixel(psm, 0, fbw, x, y); }

}  // namespace gst
