// Transfers between the host and local memory (BITBLTBUF, TRXPOS, TRXREG, TRXDIR,
// HWREG).
#include "platform/gs/GsPages.h"
#include "platform/gs/GsState.h"
#include "platform/gs/GsSwizzle.h"

#include <algorithm>

namespace host::gs::detail {
namespace {

// Data has reached the open host-to-local transfer since its pages were last marked.
bool g_transferWritten = false;

// Marks the pages of a rectangle of a buffer as written (every page when it wraps
// round the 2048-pixel coordinate space).
void MarkRectangle(std::uint32_t psm, std::uint32_t bp, std::uint32_t bw, std::uint32_t x, std::uint32_t y,
                   std::uint32_t w, std::uint32_t h) {
  if (w == 0 || h == 0) return;
  PageSet set;
  if (x + w > 2048 || y + h > 2048)
    set.AddAll();
  else
    AddPages(set, psm, bp & 0x3fff, bw, static_cast<int>(x), static_cast<int>(x + w - 1), static_cast<int>(y),
             static_cast<int>(y + h - 1));
  MarkWritten(set);
}

// Bits per pixel in the transfer stream (the 24-bit formats arrive packed in 3 bytes).
int TransferBits(std::uint32_t psm) {
  switch (psm) {
    case kPsmCt24:
    case kPsmZ24: return 24;
    default: return BitsPerPixel(psm);
  }
}

void StorePixel(State& s, std::uint32_t value) {
  Transfer& t = s.trx;
  WritePixel(Mem(), t.psm, t.bp, t.bw, (t.x0 + t.x) & 2047, (t.y0 + t.y) & 2047, value);
  if (++t.x == t.width) {
    t.x = 0;
    if (++t.y == t.height) t.active = false;
  }
}

// The whole pixels of one 64-bit word of a PSMCT32, PSMZ32 or PSMT8 transfer with no
// bytes pending: stored straight at their addresses (as WritePixel stores them), the
// address part of the row worked out once a row. False for the other formats.
bool StoreWordFast(State& s, std::uint64_t data) {
  Transfer& t = s.trx;
  std::uint8_t* mem = Mem();
  const std::uint32_t bp = t.bp & 0x3fff;
  auto advance = [&t] {
    if (++t.x == t.width) {
      t.x = 0;
      if (++t.y == t.height) t.active = false;
    }
  };
  if (t.psm == kPsmT8) {
    // Address8 split as in the texture sampler: high parts summed, low bytes XORed.
    const std::uint32_t x = t.x0 + t.x;
    if ((x & 7) == 0 && t.x + 8 <= t.width && x + 8 <= 2048) {
      // Eight pixels from a multiple of eight on one row lie in one block row of one
      // block; their column parts are the first one's with bits 2, 4 and 5 set as
      // bits 0-2 of x are (Column8X).
      static constexpr std::uint32_t kColumn[8] = {0, 4, 16, 20, 32, 36, 48, 52};
      if (t.partRow != t.y) {  // the row's address part, worked out once a row
        const std::uint32_t py = (t.y0 + t.y) & 2047;
        t.part = bp * 256 + (py >> 6) * NarrowPagesPerRow(t.bw) * 8192 + BlockY32((py >> 4) & 3) * 256 +
                 Column8Y(py & 15);
        t.partRow = t.y;
      }
      const std::uint32_t part = t.part;
      const std::uint32_t xp = kTableX8[x];
      const std::uint32_t high = ((xp & ~0xffu) + (part & ~0xffu)) & (kLocalMemorySize - 1);
      const std::uint32_t low = (xp ^ part) & 0xff;
      for (int k = 0; k < 8; ++k) mem[high | (low ^ kColumn[k])] = static_cast<std::uint8_t>(data >> (8 * k));
      t.x += 8;
      if (t.x == t.width) {
        t.x = 0;
        if (++t.y == t.height) t.active = false;
      }
      return true;
    }
    int i = 0;
    while (i < 8 && t.active) {
      const std::uint32_t py = (t.y0 + t.y) & 2047;
      const std::uint32_t part = bp * 256 + (py >> 6) * NarrowPagesPerRow(t.bw) * 8192 +
                                 BlockY32((py >> 4) & 3) * 256 + Column8Y(py & 15);
      // The word's pixels on this row.
      const int n = static_cast<int>(std::min<std::uint32_t>(8 - i, t.width - t.x));
      for (int k = 0; k < n; ++k, ++i) {
        const std::uint32_t xp = kTableX8[(t.x0 + t.x + static_cast<std::uint32_t>(k)) & 2047];
        const std::uint32_t a = (((xp & ~0xffu) + (part & ~0xffu)) & (kLocalMemorySize - 1)) | ((xp ^ part) & 0xff);
        mem[a] = static_cast<std::uint8_t>(data >> (8 * i));
      }
      t.x += static_cast<std::uint32_t>(n);
      if (t.x == t.width) {
        t.x = 0;
        if (++t.y == t.height) t.active = false;
      }
    }
    return true;
  }
  if (t.psm != kPsmCt32 && t.psm != kPsmZ32) return false;
  const Family family = t.psm == kPsmZ32 ? Family::kZ32 : Family::k32;
  const std::uint32_t* table = t.psm == kPsmZ32 ? kTableXZ32.data() : kTableX32.data();
  for (int i = 0; i < 2 && t.active; ++i) {
    const std::uint32_t a = (table[(t.x0 + t.x) & 2047] + RowPartOf(family, bp, t.bw, (t.y0 + t.y) & 2047)) &
                            (kLocalMemorySize - 4);
    const auto v = static_cast<std::uint32_t>(data >> (32 * i));
    std::memcpy(mem + a, &v, 4);
    advance();
  }
  return true;
}

void CopyLocalToLocal(State& s) {
  const std::uint64_t buf = s.reg[kRegBitbltbuf];
  const std::uint64_t pos = s.reg[kRegTrxpos];
  const std::uint64_t size = s.reg[kRegTrxreg];
  const auto sbp = static_cast<std::uint32_t>(Field(buf, 0, 14));
  const auto sbw = static_cast<std::uint32_t>(Field(buf, 16, 6));
  const auto spsm = static_cast<std::uint32_t>(Field(buf, 24, 6));
  const auto dbp = static_cast<std::uint32_t>(Field(buf, 32, 14));
  const auto dbw = static_cast<std::uint32_t>(Field(buf, 48, 6));
  const auto dpsm = static_cast<std::uint32_t>(Field(buf, 56, 6));
  const auto sx = static_cast<std::uint32_t>(Field(pos, 0, 11));
  const auto sy = static_cast<std::uint32_t>(Field(pos, 16, 11));
  const auto dx = static_cast<std::uint32_t>(Field(pos, 32, 11));
  const auto dy = static_cast<std::uint32_t>(Field(pos, 48, 11));
  const auto dir = static_cast<int>(Field(pos, 59, 2));
  const auto w = static_cast<std::uint32_t>(Field(size, 0, 12));
  const auto h = static_cast<std::uint32_t>(Field(size, 32, 12));
  if (!IsKnownPsm(spsm) || !IsKnownPsm(dpsm) || TransferBits(spsm) != TransferBits(dpsm)) {
    ReportOnce("local-to-local transfer between formats of different sizes", buf);
    return;
  }
  // The scan order matters only when source and destination overlap; it follows DIR.
  const bool upward = dir == 1 || dir == 3;
  const bool leftward = dir == 2 || dir == 3;
  std::uint8_t* mem = Mem();
  for (std::uint32_t j = 0; j < h; ++j) {
    const std::uint32_t row = upward ? h - 1 - j : j;
    for (std::uint32_t i = 0; i < w; ++i) {
      const std::uint32_t col = leftward ? w - 1 - i : i;
      std::uint32_t v = ReadPixel(mem, spsm, sbp, sbw, (sx + col) & 2047, (sy + row) & 2047);
      WritePixel(mem, dpsm, dbp, dbw, (dx + col) & 2047, (dy + row) & 2047, v);
    }
  }
  MarkRectangle(dpsm, dbp, dbw, dx, dy, w, h);
}

}  // namespace

void FlushTransferWrites(const State& s) {
  if (!g_transferWritten) return;
  g_transferWritten = false;
  const Transfer& t = s.trx;
  MarkRectangle(t.psm, t.bp, t.bw, t.x0, t.y0, t.width, t.height);
}

void StartTransfer(State& s, std::uint64_t trxdir) {
  FlushTransferWrites(s);
  s.trx.active = false;
  s.trx.pendingBytes = 0;
  switch (trxdir & 3) {
    case 0: {
      const std::uint64_t buf = s.reg[kRegBitbltbuf];
      Transfer& t = s.trx;
      t.bp = static_cast<std::uint32_t>(Field(buf, 32, 14));
      t.bw = static_cast<std::uint32_t>(Field(buf, 48, 6));
      t.psm = static_cast<std::uint32_t>(Field(buf, 56, 6));
      t.x0 = static_cast<std::uint32_t>(Field(s.reg[kRegTrxpos], 32, 11));
      t.y0 = static_cast<std::uint32_t>(Field(s.reg[kRegTrxpos], 48, 11));
      t.width = static_cast<std::uint32_t>(Field(s.reg[kRegTrxreg], 0, 12));
      t.height = static_cast<std::uint32_t>(Field(s.reg[kRegTrxreg], 32, 12));
      t.x = t.y = 0;
      t.partRow = ~0u;
      if (!IsKnownPsm(t.psm)) {
        ReportOnce("host-to-local transfer of an unknown storage mode", buf);
        return;
      }
      t.active = t.width > 0 && t.height > 0;
      return;
    }
    case 1:
      // host: nothing reads local memory back through the GIF; the data is not produced.
      ReportOnce("local-to-host transfer", trxdir);
      return;
    case 2: CopyLocalToLocal(s); return;
    default: return;  // transfer off
  }
}

void TransferData(State& s, std::uint64_t data) {
  Transfer& t = s.trx;
  if (!t.active) return;
  g_transferWritten = true;
  if (t.pendingBytes == 0 && StoreWordFast(s, data)) return;
  for (int i = 0; i < 8; ++i) t.pending[t.pendingBytes++] = static_cast<std::uint8_t>(data >> (8 * i));
  const int bits = TransferBits(t.psm);
  int used = 0;
  if (bits == 4) {
    while (used < t.pendingBytes && t.active) {
      const std::uint8_t b = t.pending[used++];
      StorePixel(s, b & 0xf);
      if (t.active) StorePixel(s, b >> 4);
    }
  } else {
    const int bytes = bits / 8;
    while (t.pendingBytes - used >= bytes && t.active) {
      std::uint32_t v = 0;
      for (int k = 0; k < bytes; ++k) v |= static_cast<std::uint32_t>(t.pending[used + k]) << (8 * k);
      used += bytes;
      StorePixel(s, v);
    }
  }
  if (!t.active) {
    t.pendingBytes = 0;  // the rest of the word follows the last pixel and is dropped
    return;
  }
  for (int k = used; k < t.pendingBytes; ++k) t.pending[k - used] = t.pending[k];
  t.pendingBytes -= used;
}

}  // namespace host::gs::detail
