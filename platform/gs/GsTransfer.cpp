// Transfers between the host and local memory (BITBLTBUF, TRXPOS, TRXREG, TRXDIR,
// HWREG).
#include "platform/gs/GsBands.h"
#include "platform/gs/GsFront.h"
#include "platform/gs/GsPages.h"
#include "platform/gs/GsState.h"
#include "platform/gs/GsSwizzle.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace host::gs::detail {
namespace {

// Data has reached the open host-to-local transfer since its pages were last marked.
bool g_transferWritten = false;
// The pages of the open host-to-local transfer's rectangle.
PageSet g_openPages;


// The pages of a rectangle of a buffer (every page when it wraps round the 2048-pixel
// coordinate space).
PageSet RectanglePages(std::uint32_t psm, std::uint32_t bp, std::uint32_t bw, std::uint32_t x, std::uint32_t y,
                       std::uint32_t w, std::uint32_t h) {
  PageSet set;
  if (w == 0 || h == 0) return set;
  if (x + w > 2048 || y + h > 2048)
    set.AddAll();
  else
    AddPages(set, psm, bp & 0x3fff, bw, static_cast<int>(x), static_cast<int>(x + w - 1), static_cast<int>(y),
             static_cast<int>(y + h - 1));
  return set;
}

// Marks the pages of a rectangle of a buffer as written.
void MarkRectangle(std::uint32_t psm, std::uint32_t bp, std::uint32_t bw, std::uint32_t x, std::uint32_t y,
                   std::uint32_t w, std::uint32_t h) {
  if (w == 0 || h == 0) return;
  MarkWritten(RectanglePages(psm, bp, bw, x, y, w, h));
}

bool PagesUnwrittenSince(const PageSet& set, std::uint64_t serial) {
  for (int i = 0; i < kPageCount / 64; ++i)
    for (std::uint64_t b = set.bits[i]; b; b &= b - 1)
      if (PageWritten(static_cast<std::uint32_t>(i * 64 + __builtin_ctzll(b))) > serial) return false;
  return true;
}

// ---------------------------------------------------------------------------------
// Transfers sent again. A program that sends the same image to the same place every
// frame (textures that stay in local memory) would rewrite bytes that memory already
// holds. The words of each destination's last transfer are kept, with a copy of the
// memory blocks its pixels lie in as they were when it ended. While a new transfer to
// that destination brings the same words, and memory still holds the copy (none of
// its pages written since, or its blocks compared equal), the words are only
// compared. At the first word that differs, or before any write that may reach its
// pages (a primitive drawn into them, or the caller's own writes), the transfer goes
// on writing from where it is, exactly as if every word before had been written
// again: those words were already in memory.
//
// A record is kept only when nothing but the transfer wrote its pages from its start
// to its end, so that its words alone give what its pixels hold.
//
// Images sent to one place in turn (a texture area that holds each texture of a set
// while it is drawn with) are kept too, as a few earlier images per destination, when
// the rectangle fills every byte of the blocks it lies in: their block bytes are then
// the words' alone, whatever memory held before. A transfer whose words all arrive in
// one call and equal one of them has its block bytes copied in place of its pixels
// written one by one.

struct SentKey {
  std::uint32_t psm, bp, bw, x0, y0, width, height;
  bool operator==(const SentKey& o) const {
    return psm == o.psm && bp == o.bp && bw == o.bw && x0 == o.x0 && y0 == o.y0 && width == o.width &&
           height == o.height;
  }
};
struct SentKeyHash {
  std::size_t operator()(const SentKey& k) const {
    std::uint64_t h = k.psm;
    for (std::uint32_t v : {k.bp, k.bw, k.x0, k.y0, k.width, k.height}) h = h * 0x9E3779B97F4A7C15ull + v;
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

constexpr std::uint32_t kBlockBytes = 256;

// Consecutive memory blocks.
struct BlockRun {
  std::uint32_t block, count;
};

// An earlier image of a destination: its words and the bytes of its blocks they give.
struct Image {
  std::vector<std::uint64_t> words;
  std::vector<std::uint8_t> bytes;
  std::size_t Size() const { return 8 * words.size() + bytes.size(); }
};

// Earlier images kept per destination, at most.
constexpr std::size_t kImagesKept = 16;

struct Sent {
  std::vector<std::uint64_t> words;  // as they arrived, up to the one that reached the last pixel
  bool complete = false;             // the words reached the transfer's last pixel
  PageSet pages;                     // of its rectangle
  std::vector<BlockRun> runs;        // the blocks its pixels lie in
  std::vector<std::uint8_t> bytes;   // what they held when it ended
  std::uint64_t serial = 0;          // write serial when memory last held `bytes`; 0: no copy
  bool wholeBlocks = false;          // its pixels fill every byte of `runs`
  std::vector<Image> earlier;        // images it held before, the latest last
  std::size_t Size() const { return 8 * words.size() + bytes.size(); }
};

// The bytes kept for all destinations, at most; past it every record is dropped.
constexpr std::size_t kSentBudgetBytes = std::size_t{32} << 20;

std::unordered_map<SentKey, Sent, SentKeyHash> g_sent;
std::size_t g_sentBytes = 0;
// The open transfer's record: words compared (matching) or written and kept
// (recording), or neither.
Sent* g_matching = nullptr;
std::size_t g_matched = 0;
// The matching record's words, its word count and whether they reached its last
// pixel, held apart for the per-word comparison.
const std::uint64_t* g_matchWords = nullptr;
std::size_t g_matchCount = 0;
bool g_matchComplete = false;
bool g_matchingOn = true;
std::uint64_t g_wordsMatched = 0;  // by transfers that have stopped matching
std::uint64_t g_imagesTaken = 0;
Sent* g_recording = nullptr;
// While recording: the serial of its own last marks (or of its start), and whether
// nothing else has written its pages since it started.
std::uint64_t g_recordSince = 0;
bool g_recordClean = false;

// The blocks of the pixels [x0, x0 + w) x [y0, y0 + h) (wrapping at 2048): a pixel every
// 8 in each direction and the last row and column meet every block (blocks are at
// least 8 pixels wide and high).
std::vector<BlockRun> BlocksOf(const Transfer& t) {
  std::vector<std::uint32_t> blocks;
  auto each = [](std::uint32_t n, auto f) {
    for (std::uint32_t i = 0; i < n; i += 8) f(i);
    if ((n - 1) % 8 != 0) f(n - 1);
  };
  each(t.height, [&](std::uint32_t j) {
    each(t.width, [&](std::uint32_t i) {
      std::uint32_t a = PixelAddress(t.psm, t.bp & 0x3fff, t.bw, (t.x0 + i) & 2047, (t.y0 + j) & 2047);
      if (t.psm == kPsmT4) a >>= 1;
      blocks.push_back((a / kBlockBytes) % (kLocalMemorySize / kBlockBytes));
    });
  });
  std::sort(blocks.begin(), blocks.end());
  blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
  std::vector<BlockRun> runs;
  for (std::uint32_t b : blocks) {
    if (!runs.empty() && runs.back().block + runs.back().count == b)
      ++runs.back().count;
    else
      runs.push_back(BlockRun{b, 1});
  }
  return runs;
}

// Whether the pixels of a transfer fill every byte of the blocks they lie in: a format
// whose pixels are the whole of what its blocks store, rows within the buffer's width
// (no two pixels at one address) and no wrap, and as many pixels as the blocks hold.
bool FillsBlocks(const Transfer& t, const std::vector<BlockRun>& runs) {
  int bits = 0;
  switch (t.psm) {
    case kPsmCt32:
    case kPsmZ32: bits = 32; break;
    case kPsmCt16:
    case kPsmCt16s:
    case kPsmZ16:
    case kPsmZ16s: bits = 16; break;
    case kPsmT8: bits = 8; break;
    case kPsmT4: bits = 4; break;
    default: return false;
  }
  if (t.x0 + t.width > 2048 || t.y0 + t.height > 2048 || t.x0 + t.width > 64 * t.bw) return false;
  std::uint64_t blocks = 0;
  for (const BlockRun& r : runs) blocks += r.count;
  return blocks * (kBlockBytes * 8 / static_cast<std::uint32_t>(bits)) == std::uint64_t{t.width} * t.height;
}

// Keeps the image memory held for a destination among its earlier ones (when its words
// reached the last pixel and its blocks were copied clean) and forgets it as held.
void Retire(Sent& e) {
  if (e.serial != 0 && e.complete && e.wholeBlocks && !e.bytes.empty()) {
    if (e.earlier.size() == kImagesKept) {
      g_sentBytes -= e.earlier.front().Size();
      e.earlier.erase(e.earlier.begin());
    }
    e.earlier.push_back(Image{std::move(e.words), std::move(e.bytes)});
    e.words.clear();
    e.bytes.clear();
  }
  e.serial = 0;
}

// Whether memory still holds the blocks copied when the record was last held: only the
// blocks in pages written since can differ (the mip levels of a texture sent one after
// the other share pages, and each marks them).
bool BlocksHold(const Sent& e) {
  const std::uint8_t* mem = Mem();
  std::size_t at = 0;
  for (const BlockRun& r : e.runs) {
    const std::uint32_t end = r.block + r.count;
    for (std::uint32_t b = r.block; b < end;) {
      const std::uint32_t page = b / 32;
      const std::uint32_t stop = std::min(end, (page + 1) * 32);
      const std::size_t n = std::size_t{stop - b} * kBlockBytes;
      if (PageWritten(page) > e.serial && std::memcmp(mem + std::size_t{b} * kBlockBytes, e.bytes.data() + at, n) != 0)
        return false;
      at += n;
      b = stop;
    }
  }
  return true;
}

void StartRecording(Sent& e) {
  g_sentBytes -= e.Size();
  e.words.clear();
  e.bytes.clear();
  e.serial = 0;
  e.complete = false;
  g_recording = &e;
  g_recordSince = WriteSerial();
  g_recordClean = true;
}

// Called when the recording's pages have just been marked at the current serial;
// cleanBefore: nothing else had written them since its last marks.
void RecordingMarked(bool cleanBefore) {
  if (!g_recording) return;
  g_recordClean = g_recordClean && cleanBefore;
  g_recordSince = WriteSerial();
}

// Ends the recording: the copy of its blocks is made when nothing else wrote them
// while it was open. Its own writes and every drawing are marked by then.
void FinishRecording() {
  if (!g_recording) return;
  Sent& e = *g_recording;
  g_recording = nullptr;
  if (e.words.empty() || !g_recordClean || !PagesUnwrittenSince(e.pages, g_recordSince)) return;
  const std::uint8_t* mem = Mem();
  for (const BlockRun& r : e.runs) {
    const std::uint8_t* from = mem + std::size_t{r.block} * kBlockBytes;
    e.bytes.insert(e.bytes.end(), from, from + std::size_t{r.count} * kBlockBytes);
  }
  g_sentBytes += e.bytes.size();
  e.serial = WriteSerial();
}

void RecordWord(std::uint64_t data) {
  g_recording->words.push_back(data);
  g_sentBytes += 8;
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
  if (Banded()) {
    ReadingPages(RectanglePages(spsm, sbp, sbw, sx, sy, w, h));
    WritingPages(RectanglePages(dpsm, dbp, dbw, dx, dy, w, h));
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

// One 64-bit word of the open host-to-local transfer, written.
void WriteTransferWord(State& s, std::uint64_t data) {
  Transfer& t = s.trx;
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

}  // namespace

void FlushTransferWrites(const State& s) {
  if (!g_transferWritten) return;
  g_transferWritten = false;
  const Transfer& t = s.trx;
  const bool clean = g_recording && PagesUnwrittenSince(g_recording->pages, g_recordSince);
  MarkRectangle(t.psm, t.bp, t.bw, t.x0, t.y0, t.width, t.height);
  RecordingMarked(clean);
}

void CloseTransfer(State& s) {
  FlushTransferWrites(s);
  FlushDrawingWrites();
  FinishRecording();
  if (g_matching) g_wordsMatched += g_matched;
  g_matching = nullptr;
  s.trx.active = false;
}

void SetTransferMatching(bool on) { g_matchingOn = on; }

std::uint64_t TransferWordsMatched() { return g_wordsMatched + (g_matching ? g_matched : 0); }

std::uint64_t TransferImagesTaken() { return g_imagesTaken; }

const PageSet* MatchingTransferPages() { return g_matching ? &g_matching->pages : nullptr; }

const PageSet* OpenTransferPages() { return GetState().trx.active ? &g_openPages : nullptr; }

void StopMatchingTransfer(State& s) {
  if (!g_matching) return;
  Sent& e = *g_matching;
  g_matching = nullptr;
  g_wordsMatched += g_matched;
  Transfer& t = s.trx;
  // Where the words matched so far have taken the transfer (they did not reach its
  // last pixel, or it would have ended).
  const std::uint64_t bytes = 8 * std::uint64_t{g_matched};
  const int bits = TransferBits(t.psm);
  std::uint64_t pixels = bits == 4 ? 2 * bytes : bytes / static_cast<std::uint64_t>(bits / 8);
  t.pendingBytes = bits == 4 ? 0 : static_cast<int>(bytes % static_cast<std::uint64_t>(bits / 8));
  for (int k = 0; k < t.pendingBytes; ++k)
    t.pending[k] = static_cast<std::uint8_t>(e.words[g_matched - 1] >> (8 * (8 - t.pendingBytes + k)));
  t.x = static_cast<std::uint32_t>(pixels % t.width);
  t.y = static_cast<std::uint32_t>(pixels / t.width);
  t.partRow = ~0u;
  // The record goes on from the words memory holds; the image it held is kept as an
  // earlier one.
  std::vector<std::uint64_t> prefix(e.words.begin(), e.words.begin() + static_cast<std::ptrdiff_t>(g_matched));
  Retire(e);
  StartRecording(e);
  e.words = std::move(prefix);
  g_sentBytes += 8 * e.words.size();
}

void StartTransfer(State& s, std::uint64_t trxdir) {
  PublishQueued();
  CloseTransfer(s);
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
      if (t.active) {
        g_openPages = RectanglePages(t.psm, t.bp, t.bw, t.x0, t.y0, t.width, t.height);
        if (Banded()) {
          // Queued drawing that meets the rectangle is drawn first, and contexts are
          // admitted again: the ones that meet it draw here while it is open.
          WritingPages(g_openPages);
          ForgetAdmissions();
        }
      }
      if (!t.active || !g_matchingOn) return;
      // A transfer to the place of one kept: compared while memory still holds it.
      if (g_sentBytes > kSentBudgetBytes) {
        g_sent.clear();
        g_sentBytes = 0;
      }
      Sent& e = g_sent[SentKey{t.psm, t.bp, t.bw, t.x0, t.y0, t.width, t.height}];
      if (e.serial != 0 && (PagesUnwrittenSince(e.pages, e.serial) || BlocksHold(e))) {
        e.serial = WriteSerial();
        g_matching = &e;
        g_matched = 0;
        g_matchWords = e.words.data();
        g_matchCount = e.words.size();
        g_matchComplete = e.complete;
        return;
      }
      if (e.runs.empty()) {
        e.pages = RectanglePages(t.psm, t.bp, t.bw, t.x0, t.y0, t.width, t.height);
        e.runs = BlocksOf(t);
        e.wholeBlocks = FillsBlocks(t, e.runs);
      }
      Retire(e);
      StartRecording(e);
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

namespace {

// Data that the comparison does not take: the transfer stops matching, or writes.
[[gnu::noinline]] void TransferDataWritten(State& s, std::uint64_t data) {
  Transfer& t = s.trx;
  if (!t.active) return;
  if (g_matching) {
    // The words matched are all of a record that did not reach its last pixel, or this
    // one differs.
    StopMatchingTransfer(s);
  }
  g_transferWritten = true;
  if (g_recording) RecordWord(data);
  WriteTransferWord(s, data);
  if (!t.active && g_recording) g_recording->complete = true;
}

}  // namespace

void TransferData(State& s, std::uint64_t data) {
  // The words of a transfer sent again, compared with the ones memory holds.
  if (g_matching && g_matched < g_matchCount && g_matchWords[g_matched] == data && s.trx.active) {
    if (++g_matched == g_matchCount && g_matchComplete) {
      s.trx.active = false;
      g_matching = nullptr;
      g_wordsMatched += g_matched;
    }
    return;
  }
  TransferDataWritten(s, data);
}

namespace {

// At the start of a transfer whose words all arrive in this call: when they are those of
// an earlier image of its destination (and not of the one memory holds), its block
// bytes are copied where writing the words would put them, and the transfer ends. When
// they are those of the image memory holds, the transfer ends as matched. True when
// the transfer has ended.
bool TakeEarlierImage(State& s, const std::uint8_t* bytes, std::size_t count) {
  Sent* e = g_matching ? g_matching : g_recording;
  if (e == nullptr || e->earlier.empty()) return false;
  if (g_matching) {
    if (g_matched != 0) return false;
    if (g_matchComplete && g_matchCount > 0 && count >= g_matchCount &&
        std::memcmp(bytes, g_matchWords, 8 * g_matchCount) == 0) {
      // The image memory holds, compared whole here: every word matched, and the
      // transfer ends as the word by word comparison would end it.
      g_matched = g_matchCount;
      s.trx.active = false;
      g_matching = nullptr;
      g_wordsMatched += g_matched;
      return true;
    }
  } else if (!e->words.empty() || s.trx.x != 0 || s.trx.y != 0 || s.trx.pendingBytes != 0) {
    return false;
  }
  std::size_t found = e->earlier.size();
  for (std::size_t k = e->earlier.size(); k-- > 0;) {
    const std::vector<std::uint64_t>& w = e->earlier[k].words;
    if (count >= w.size() && std::memcmp(bytes, w.data(), 8 * w.size()) == 0) {
      found = k;
      break;
    }
  }
  if (found == e->earlier.size()) return false;
  Image image = std::move(e->earlier[found]);
  e->earlier.erase(e->earlier.begin() + static_cast<std::ptrdiff_t>(found));
  if (g_matching) {
    g_matching = nullptr;
    Retire(*e);
    g_sentBytes -= e->Size();  // an image that was not complete or not copied
  } else {
    g_recording = nullptr;  // nothing recorded yet: the record is empty
  }
  std::uint8_t* mem = Mem();
  std::size_t at = 0;
  for (const BlockRun& r : e->runs) {
    const std::size_t n = std::size_t{r.count} * kBlockBytes;
    std::memcpy(mem + std::size_t{r.block} * kBlockBytes, image.bytes.data() + at, n);
    at += n;
  }
  const Transfer& t = s.trx;
  MarkRectangle(t.psm, t.bp, t.bw, t.x0, t.y0, t.width, t.height);
  e->words = std::move(image.words);
  e->bytes = std::move(image.bytes);
  e->complete = true;
  e->serial = WriteSerial();
  s.trx.active = false;
  ++g_imagesTaken;
  return true;
}

}  // namespace

void TransferWords(State& s, const std::uint8_t* bytes, std::size_t count) {
  if (s.trx.active && TakeEarlierImage(s, bytes, count)) return;
  std::size_t i = 0;
  while (i < count) {
    if (!s.trx.active) return;  // the rest follows the last pixel, or no transfer is open
    if (g_matching && g_matched < g_matchCount) {
      // As TransferData word by word: the words that match are taken in one comparison,
      // a chunk at a time, and the first that differs is written.
      const std::size_t n = std::min(count - i, g_matchCount - g_matched);
      const std::uint8_t* from = bytes + 8 * i;
      const std::uint64_t* want = g_matchWords + g_matched;
      constexpr std::size_t kChunk = 32;
      std::size_t k = 0;
      while (k < n) {
        const std::size_t m = std::min(kChunk, n - k);
        if (std::memcmp(from + 8 * k, want + k, 8 * m) != 0) break;
        k += m;
      }
      while (k < n) {
        std::uint64_t w;
        std::memcpy(&w, from + 8 * k, 8);
        if (w != want[k]) break;
        ++k;
      }
      g_matched += k;
      i += k;
      if (k > 0 && g_matched == g_matchCount && g_matchComplete) {
        s.trx.active = false;
        g_matching = nullptr;
        g_wordsMatched += g_matched;
        return;
      }
      if (k == n) continue;
    }
    std::uint64_t w;
    std::memcpy(&w, bytes + 8 * i, 8);
    TransferDataWritten(s, w);
    ++i;
  }
}

void TakeHwreg(std::uint64_t data) {
  DrawHeldSprites();
  TransferData(GetState(), data);
}

void TakeHwregWords(const std::uint8_t* bytes, std::size_t count) {
  DrawHeldSprites();
  TransferWords(GetState(), bytes, count);
}

}  // namespace host::gs::detail

namespace host::gs {

void WriteHwreg(std::uint64_t data) {
  if (detail::Fronted()) return detail::FrontHwreg(data);
  detail::TakeHwreg(data);
}

void WriteHwregWords(const std::uint8_t* bytes, std::size_t count) {
  if (detail::Fronted()) return detail::FrontImage(bytes, count);
  detail::TakeHwregWords(bytes, count);
}

}  // namespace host::gs
