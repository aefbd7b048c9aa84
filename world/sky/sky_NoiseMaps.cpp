#include "world/sky/sky_NoiseMaps.h"

#include <cstring>
#include <utility>

#include "core/memory/mem_Heap.h"
#include "world/weather/wx_Random.h"

namespace {

sky_NoiseMaps* s_pMaps = nullptr;

// The scratch maps of a build: a pass works on A or B and writes each refinement into
// C, whose map then changes places with the pass's own.
struct Scratch {
  u8* a = nullptr;
  u8* b = nullptr;
  u8* c = nullptr;
};
Scratch* s_pScratch = nullptr;

constexpr int kSize = sky_NoiseMaps::kSize;
constexpr int kMask = kSize - 1;

inline u8 At(const u8* m, int x, int y) { return m[(y & kMask) * kSize + (x & kMask)]; }

void Fill(u8* m, int x, int y, int size, u8 value) {
  for (int row = y; row < y + size; ++row) std::memset(m + row * kSize + x, value, size);
}

// A fractal pass on *map with a coarse grid of n cells a side and amplitude amp.
void NoisePass(u8** map, u8** scratch, int n, int amp) {
  int s = kSize / n;
  // Cells column block by column block, each top to bottom; one draw a cell. The draw
  // divided by 8,388,607 reaches 256 for the topmost draws: that stores as 0.
  for (int x = 0; x < kSize; x += s)
    for (int y = 0; y < kSize; y += s) Fill(*map, x, y, s, static_cast<u8>(wx_Random() / 8388607));

  while (n < kSize) {
    n *= 2;
    s = kSize / n;
    const int half = amp / 2;
    const int quarter = amp / 4;
    const u8* m = *map;
    for (int x = 0; x < kSize; x += s) {
      for (int y = 0; y < kSize; y += s) {
        const int centre = At(m, x, y);
        const int edges = At(m, x - s, y) + At(m, x + s, y) + At(m, x, y - s) + At(m, x, y + s);
        const int corners = At(m, x - s, y - s) + At(m, x + s, y - s) + At(m, x - s, y + s) + At(m, x + s, y + s);
        const int value = (4 * centre + 2 * edges + corners) / 16 + wx_Random() % half - quarter;
        Fill(*scratch, x, y, s, static_cast<u8>(value & 0xff));
      }
    }
    std::swap(*map, *scratch);
    amp = half;
  }
}

}  // namespace

sky_NoiseMaps* sky_NoiseMaps::Get() {
  if (!s_pMaps) s_pMaps = new sky_NoiseMaps;
  return s_pMaps;
}

void sky_NoiseMaps::Destroy() {
  delete s_pMaps;
  s_pMaps = nullptr;
}

void sky_NoiseMaps::ForgetMachine() {
  s_pMaps = nullptr;
  s_pScratch = nullptr;
}

sky_NoiseMaps::sky_NoiseMaps() {
  if (!s_pScratch) {
    s_pScratch = new Scratch;
    s_pScratch->a = static_cast<u8*>(Mem_Alloc(kBytes));
    s_pScratch->b = static_cast<u8*>(Mem_Alloc(kBytes));
    s_pScratch->c = static_cast<u8*>(Mem_Alloc(kBytes));
  }
  for (auto& map : m_Maps) Generate(map, 16, 96, 16, 64, 0.5f, 0.6f);
}

sky_NoiseMaps::~sky_NoiseMaps() {
  if (s_pScratch) {
    Mem_Free(s_pScratch->a);
    Mem_Free(s_pScratch->b);
    Mem_Free(s_pScratch->c);
    delete s_pScratch;
    s_pScratch = nullptr;
  }
}

const u8* sky_NoiseMaps::GetMap(int i) const { return i >= 0 && i < kMapCount ? m_Maps[i] : nullptr; }

void sky_NoiseMaps::Generate(u8* out, int gridA, int ampA, int gridB, int ampB, float weightA, float weightB) {
  NoisePass(&s_pScratch->a, &s_pScratch->c, gridA, ampA);
  NoisePass(&s_pScratch->b, &s_pScratch->c, gridB, ampB);
  const u8* a = s_pScratch->a;
  const u8* b = s_pScratch->b;
  // No saturation: 255 x 0.5 + 255 x 0.6 = 280.5 stores as 24.
  for (int i = 0; i < kBytes; ++i)
    out[i] = static_cast<u8>(static_cast<int>(a[i] * weightA + b[i] * weightB) & 0xff);
}
