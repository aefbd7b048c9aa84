#include "platform/gs/GsTexelCache.h"

#include "platform/gs/GsBands.h"
#include "platform/gs/GsMapped.h"
#include "platform/gs/GsPages.h"
#include "platform/gs/GsState.h"
#include "platform/gs/GsSwizzle.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

namespace host::gs::detail {
namespace {

// A race's textures take a few megabytes decoded; the rest of the budget holds levels
// read from places that are drawn into every frame (a frame buffer read back as a
// texture), each decoded once and not met again.
constexpr std::size_t kBudgetBytes = std::size_t{24} << 20;
// Dropped entries kept for their buffers, so that a level decoded in the place of a
// dropped one of the same size takes no new memory.
constexpr std::size_t kSpareEntries = 4;
constexpr std::uint32_t kBlockBytes = 256;

bool IsIndexed(std::uint32_t psm) {
  return psm == kPsmT8 || psm == kPsmT4 || psm == kPsmT8h || psm == kPsmT4hl || psm == kPsmT4hh;
}
bool Is4Bit(std::uint32_t psm) { return psm == kPsmT4 || psm == kPsmT4hl || psm == kPsmT4hh; }
bool UsesTexa(std::uint32_t psm) { return !IsIndexed(psm) && psm != kPsmCt32 && psm != kPsmZ32; }
// The bits of each 32-bit word a level's texels come from: the formats held in the top
// bits of words share them with a buffer's colour or depth, which may change under the
// texture without changing it.
std::uint32_t TexelBits(std::uint32_t psm) {
  switch (psm) {
    case kPsmT8h: return 0xff000000u;
    case kPsmT4hl: return 0x0f000000u;
    case kPsmT4hh: return 0xf0000000u;
    default: return ~0u;
  }
}

// A decoded level's buffers: vectors whose resize leaves new elements unset (they are
// written whole as they are filled; zeroing them first was a pass over every texture's
// new memory in a race's first frames), and whose large blocks are mapped with their
// pages present (a race's first frames decode megabytes of new textures, and a page
// faulted in on first touch costs a trap of its own, dear on a virtual machine: the GS
// front thread's time at a race's start went mostly to them).
constexpr std::size_t kMappedBytes = std::size_t{64} << 10;
template <typename T>
struct Unset {
  using value_type = T;
  Unset() = default;
  template <typename U>
  Unset(const Unset<U>&) noexcept {}
  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kMappedBytes) return std::allocator<T>().allocate(n);
    return static_cast<T*>(MapPresent(bytes));
  }
  void deallocate(T* p, std::size_t n) noexcept {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kMappedBytes) return std::allocator<T>().deallocate(p, n);
    Unmap(p, bytes);
  }
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  template <typename U>
  bool operator==(const Unset<U>&) const noexcept {
    return true;
  }
};
template <typename T>
using Buffer = std::vector<T, Unset<T>>;

// What a level's texels depend on besides memory and the CLUT colours.
struct Key {
  std::uint32_t psm, bp, bw;
  int w, h;
  std::uint32_t ta0, ta1;
  bool aem;
  bool operator==(const Key& o) const {
    return psm == o.psm && bp == o.bp && bw == o.bw && w == o.w && h == o.h && ta0 == o.ta0 && ta1 == o.ta1 &&
           aem == o.aem;
  }
};
struct KeyHash {
  std::size_t operator()(const Key& k) const {
    std::uint64_t h = k.psm;
    h = h * 0x9E3779B97F4A7C15ull + k.bp;
    h = h * 0x9E3779B97F4A7C15ull + k.bw;
    h = h * 0x9E3779B97F4A7C15ull + static_cast<std::uint32_t>(k.w << 16 | k.h);
    h = h * 0x9E3779B97F4A7C15ull + (k.ta0 << 16 | k.ta1 << 1 | (k.aem ? 1 : 0));
    return static_cast<std::size_t>(h ^ (h >> 29));
  }
};

// Consecutive memory blocks a level reads.
struct Run {
  std::uint32_t block, count;
};

struct Entry {
  int lutCount = 0;
  std::uint32_t lut[256] = {};
  std::uint64_t lutStamp = 0;  // the stamp of colours last found equal to lut
  std::vector<Run> runs;
  Buffer<std::uint8_t> bytes;  // the blocks of the runs, in order
  std::vector<std::uint32_t> pages;
  Buffer<std::uint32_t> texels;
  Buffer<std::uint32_t> quads;  // indexed formats only (DecodedLevel)
  std::uint32_t texelBits = ~0u;  // the bits of each word compared (TexelBits)
  // The serial of the last write to `page` that may have changed the level's bits.
  std::uint64_t Written(std::uint32_t page) const {
    return texelBits == ~0u ? PageWritten(page) : PageTopWritten(page);
  }
  std::uint64_t checked = 0;  // write serial when its blocks last held `bytes`
  // The block that differed when the blocks were last compared, and its place in `bytes`.
  static constexpr std::size_t kNone = ~std::size_t{0};
  std::size_t differed = kNone;
  std::uint32_t differedBlock = 0;
  std::uint64_t used = 0;
  // The memory it holds (buffers taken over from a dropped entry may be larger than used).
  std::size_t Size() const {
    return sizeof(Entry) + bytes.capacity() + 4 * (texels.capacity() + quads.capacity() + pages.capacity()) +
           8 * runs.capacity();
  }
};

struct Cache {
  std::unordered_map<Key, std::vector<std::unique_ptr<Entry>>, KeyHash> entries;
  std::size_t bytes = 0;
  std::uint64_t tick = 0;
  std::vector<std::unique_ptr<Entry>> spare;  // dropped entries, their buffers kept
};
Cache g_cache;

// Before a level's pages are read from memory: queued drawing into them is drawn first.
void Reading(const std::vector<std::uint32_t>& pages) {
  if (!Banded()) return;
  PageSet set;
  for (std::uint32_t page : pages) set.Add(page);
  ReadingPages(set);
}

// Before a level's buffers are dropped or used again: queued drawing may read them.
void Releasing() {
  if (Banded()) WaitForBands();
}

// Texel coordinates 0, 8, 16, ... below n, and n - 1: one in every block (blocks are
// at least 8 texels wide and high in every format) along a side of n texels.
template <typename F>
void EachEighth(int n, F f) {
  for (int i = 0; i < n; i += 8) f(i);
  if ((n - 1) % 8 != 0) f(n - 1);
}

// Whether the words at a and b agree in `bits` (n bytes, a multiple of 4).
bool SameBits(const std::uint8_t* a, const std::uint8_t* b, std::size_t n, std::uint32_t bits) {
  if (bits == ~0u) return std::memcmp(a, b, n) == 0;
  std::uint32_t differ = 0;
  for (std::size_t i = 0; i < n; i += 4) {
    std::uint32_t x, y;
    std::memcpy(&x, a + i, 4);
    std::memcpy(&y, b + i, 4);
    differ |= x ^ y;
  }
  return (differ & bits) == 0;
}

// Whether the level's blocks still hold its copied bytes (in the bits its texels come
// from). Only blocks in pages written since the entry last matched can differ; the
// block that differed last time is compared first, so that textures taking turns in one
// place tell each other apart with one block's comparison.
bool BlocksHold(Entry& e, const std::uint8_t* mem) {
  auto same = [&](std::uint32_t block, std::size_t at, std::uint32_t count) {
    return SameBits(mem + std::size_t{block} * kBlockBytes, e.bytes.data() + at, std::size_t{count} * kBlockBytes,
                    e.texelBits);
  };
  if (e.differed != Entry::kNone && e.Written(e.differedBlock / 32) > e.checked &&
      !same(e.differedBlock, e.differed, 1))
    return false;
  std::size_t at = 0;
  for (const Run& r : e.runs) {
    const std::uint32_t end = r.block + r.count;
    for (std::uint32_t b = r.block; b < end;) {
      const std::uint32_t page = b / 32;
      const std::uint32_t stop = std::min(end, (page + 1) * 32);
      if (e.Written(page) > e.checked && !same(b, at, stop - b)) {
        // Find the block that differs, to compare it first next time.
        while (same(b, at, 1)) ++b, at += kBlockBytes;
        e.differed = at;
        e.differedBlock = b;
        return false;
      }
      at += std::size_t{stop - b} * kBlockBytes;
      b = stop;
    }
  }
  return true;
}

// The blocks, pages, bytes and texels of a level as memory holds it now.
std::unique_ptr<Entry> Decode(const TextureUnit& t, int level, const Key& k, const std::uint32_t* lut,
                              std::uint64_t lutStamp) {
  // A dropped entry's buffers are used again (the one whose texels fit best) rather than
  // new ones: a level read from a frame buffer is decoded afresh every frame.
  std::unique_ptr<Entry> e;
  std::vector<std::unique_ptr<Entry>>& spare = g_cache.spare;
  const std::size_t texelCount = static_cast<std::size_t>(k.w) * static_cast<std::size_t>(k.h) + 1;
  std::size_t best = spare.size();
  for (std::size_t i = 0; i < spare.size(); ++i) {
    const std::size_t room = spare[i]->texels.capacity();
    if (room >= texelCount && (best == spare.size() || room < spare[best]->texels.capacity())) best = i;
  }
  if (best < spare.size()) {
    Releasing();
    e = std::move(spare[best]);
    spare.erase(spare.begin() + static_cast<std::ptrdiff_t>(best));
    e->lutCount = 0;
    e->lutStamp = 0;
    e->differed = Entry::kNone;
    e->runs.clear();
    e->pages.clear();
    e->quads.clear();
    // bytes, texels and quads are sized below and then written whole: their old
    // contents are not cleared first.
  } else {
    e = std::make_unique<Entry>();
  }
  std::vector<std::uint32_t> blocks;
  EachEighth(k.h, [&](int y) {
    const TexelRow row = RowOfTexels(t.psm, k.bp, k.bw, static_cast<std::uint32_t>(y) & 2047);
    EachEighth(k.w, [&](int x) {
      std::uint32_t a = TexelAddress(row, static_cast<std::uint32_t>(x) & 2047);
      if (t.psm == kPsmT4) a >>= 1;
      blocks.push_back((a / kBlockBytes) & 0x3fff);
    });
  });
  std::sort(blocks.begin(), blocks.end());
  blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
  for (std::uint32_t b : blocks) {
    if (!e->runs.empty() && e->runs.back().block + e->runs.back().count == b)
      ++e->runs.back().count;
    else
      e->runs.push_back(Run{b, 1});
    if (e->pages.empty() || e->pages.back() != b / 32) e->pages.push_back(b / 32);
  }
  Reading(e->pages);
  const std::uint8_t* mem = Mem();
  e->texelBits = TexelBits(t.psm);
  e->bytes.resize(blocks.size() * kBlockBytes);
  std::size_t at = 0;
  for (const Run& r : e->runs) {
    const std::size_t n = std::size_t{r.count} * kBlockBytes;
    std::memcpy(e->bytes.data() + at, mem + std::size_t{r.block} * kBlockBytes, n);
    at += n;
  }
  if (IsIndexed(t.psm)) {
    e->lutCount = Is4Bit(t.psm) ? 16 : 256;
    std::memcpy(e->lut, lut, sizeof(std::uint32_t) * static_cast<std::size_t>(e->lutCount));
    e->lutStamp = lutStamp;
  }
  // One texel more than the level holds: a 64-bit read at its last texel stays inside.
  e->texels.resize(texelCount);
  e->texels.back() = 0;
  DecodeLevel(t, level, e->texels.data());
  if (IsIndexed(t.psm)) {
    // Each texel's index with those of its neighbours to the right and below (sizes are
    // powers of two: the coordinates past the edge wrap by a mask).
    Buffer<std::uint8_t> index(texelCount - 1);
    DecodeLevelIndices(t, level, index.data());
    e->quads.resize(texelCount - 1);
    const int w = k.w, h = k.h;
    for (int v = 0; v < h; ++v) {
      const std::uint8_t* row = index.data() + static_cast<std::size_t>(v) * static_cast<std::size_t>(w);
      const std::uint8_t* below = index.data() + static_cast<std::size_t>((v + 1) & (h - 1)) * static_cast<std::size_t>(w);
      std::uint32_t* out = e->quads.data() + static_cast<std::size_t>(v) * static_cast<std::size_t>(w);
      for (int u = 0; u < w; ++u) {
        const int u1 = (u + 1) & (w - 1);
        out[u] = std::uint32_t{row[u]} | std::uint32_t{row[u1]} << 8 | std::uint32_t{below[u]} << 16 |
                 std::uint32_t{below[u1]} << 24;
      }
    }
  }
  e->checked = WriteSerial();
  return e;
}

}  // namespace

const std::uint32_t* DecodedLevel(const TextureUnit& t, int level, const std::uint32_t* lut, std::uint64_t lutStamp,
                                  const std::uint32_t** quads) {
  if (quads) *quads = nullptr;
  Key k;
  k.psm = t.psm;
  k.bp = t.tbp[level] & 0x3fff;
  k.bw = t.tbw[level];
  k.w = std::max(1, (1 << t.tw) >> level);
  k.h = std::max(1, (1 << t.th) >> level);
  if (k.w * k.h > kMaxDecodedTexels) return nullptr;
  const bool texa = UsesTexa(t.psm);
  k.ta0 = texa ? t.ta0 : 0;
  k.ta1 = texa ? t.ta1 : 0;
  k.aem = texa && t.aem;

  Cache& c = g_cache;
  std::vector<std::unique_ptr<Entry>>& list = c.entries[k];
  const std::uint8_t* mem = Mem();
  for (const std::unique_ptr<Entry>& e : list) {
    if (e->lutCount && e->lutStamp != lutStamp) {
      if (std::memcmp(e->lut, lut, sizeof(std::uint32_t) * static_cast<std::size_t>(e->lutCount)) != 0) continue;
      e->lutStamp = lutStamp;
    }
    bool written = false;
    for (std::uint32_t page : e->pages) written = written || e->Written(page) > e->checked;
    if (written) {
      Reading(e->pages);
      if (!BlocksHold(*e, mem)) continue;
      e->differed = Entry::kNone;
      e->checked = WriteSerial();
    }
    e->used = ++c.tick;
    if (quads && !e->quads.empty()) *quads = e->quads.data();
    return e->texels.data();
  }

  std::unique_ptr<Entry> e = Decode(t, level, k, lut, lutStamp);
  e->used = ++c.tick;
  c.bytes += e->Size();
  if (quads && !e->quads.empty()) *quads = e->quads.data();
  list.push_back(std::move(e));
  return list.back()->texels.data();
}

void TrimDecodedLevels() {
  Cache& c = g_cache;
  while (c.bytes > kBudgetBytes) {
    // The entry used least lately.
    std::vector<std::unique_ptr<Entry>>* oldestList = nullptr;
    std::size_t oldest = 0;
    for (auto& [key, list] : c.entries)
      for (std::size_t i = 0; i < list.size(); ++i)
        if (!oldestList || list[i]->used < (*oldestList)[oldest]->used) oldestList = &list, oldest = i;
    if (!oldestList) return;
    c.bytes -= (*oldestList)[oldest]->Size();
    std::unique_ptr<Entry> dropped = std::move((*oldestList)[oldest]);
    oldestList->erase(oldestList->begin() + static_cast<std::ptrdiff_t>(oldest));
    if (c.spare.size() == kSpareEntries) {
      Releasing();
      c.spare.erase(c.spare.begin());
    }
    c.spare.push_back(std::move(dropped));
  }
}

}  // namespace host::gs::detail
