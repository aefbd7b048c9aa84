// Drawing speed of the graphics synthesiser model on the game's frame layout: a
// 512 x 256 PSMCT24 frame with a PSMZ24 depth buffer. The ceiling is a plain memory
// fill of the same frame.
#include "platform/gs/Gs.h"
#include "platform/gs/GsMemory.h"
#include "platform/gs/GsRegisters.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

using namespace host::gs;
using u64 = std::uint64_t;

constexpr int kWidth = 512, kHeight = 256;

u64 Xyz(int x16, int y16, std::uint32_t z) {
  return static_cast<std::uint32_t>(x16 + 1792 * 16) | u64(static_cast<std::uint32_t>(y16 + 1920 * 16)) << 16 |
         u64{z} << 32;
}

u64 Rgbaq(std::uint32_t rgba, float q) {
  std::uint32_t qb;
  std::memcpy(&qb, &q, 4);
  return rgba | u64{qb} << 32;
}

u64 St(float s, float t) {
  std::uint32_t sb, tb;
  std::memcpy(&sb, &s, 4);
  std::memcpy(&tb, &t, 4);
  return sb | u64{tb} << 32;
}

// The game's draw environment: frame 0 (PSMCT24, 512 wide), depth page 128 (PSMZ24),
// offset centring the buffer on 2048, 2048, full scissor.
void SetUpFrame() {
  Reset();
  WriteRegister(kRegFrame1, 0 | u64{8} << 16 | u64{kPsmCt24} << 24);
  WriteRegister(kRegZbuf1, 128 | u64{1} << 24);
  WriteRegister(kRegXyoffset1, u64{1792 * 16} | u64{1920 * 16} << 32);
  WriteRegister(kRegScissor1, 0 | u64{511} << 16 | u64{0} << 32 | u64{255} << 48);
  WriteRegister(kRegPrmodecont, 1);
  WriteRegister(kRegColclamp, 1);
}

// A 128 x 128 PSMT8 texture with five mipmap levels and a 256-entry palette.
void SetUpTexture(bool mipmapped) {
  const std::uint32_t base[5] = {6208, 6208 + 64, 6208 + 80, 6208 + 84, 6208 + 85};
  for (int level = 0; level < 5; ++level) {
    const std::uint32_t size = 128u >> level;
    for (std::uint32_t y = 0; y < size; ++y)
      for (std::uint32_t x = 0; x < size; ++x) WritePixel(kPsmT8, base[level], 2, x, y, (x * 7 + y * 13) & 0xff);
  }
  for (std::uint32_t i = 0; i < 256; ++i) WritePixel(kPsmCt32, 8000, 1, i & 15, i >> 4, 0x40000000u | i * 0x010305u);
  WriteRegister(kRegTex0_1, 6208 | u64{2} << 14 | u64{kPsmT8} << 20 | u64{7} << 26 | u64{7} << 30 | u64{1} << 34 |
                                u64{8000} << 37 | u64{1} << 61);
  WriteRegister(kRegMiptbp1_1, base[1] | u64{1} << 14 | u64{base[2]} << 20 | u64{1} << 34 | u64{base[3]} << 40 |
                                   u64{1} << 54);
  WriteRegister(kRegMiptbp2_1, base[4] | u64{1} << 14);
  // Bilinear magnification; trilinear minification with four levels, or bilinear only.
  WriteRegister(kRegTex1_1, (mipmapped ? (4 << 2 | 0x160) : 0x60) | u64{0xfc0} << 32);
  WriteRegister(kRegClamp1, 0);
}

void BM_MemoryFillCeiling(benchmark::State& state) {
  std::vector<std::uint32_t> frame(kWidth * kHeight);
  std::uint32_t colour = 0;
  for (auto _ : state) {
    std::fill(frame.begin(), frame.end(), ++colour);
    benchmark::DoNotOptimize(frame.data());
  }
  state.counters["pixels/s"] = benchmark::Counter(double(kWidth) * kHeight * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MemoryFillCeiling);

void BM_ClearSprites(benchmark::State& state) {
  // The render device's clear: 16 untextured sprites of 32 x 256 writing colour and depth.
  SetUpFrame();
  WriteRegister(kRegTest1, 0x30000);  // depth test ALWAYS
  WriteRegister(kRegPrim, 6);
  WriteRegister(kRegRgbaq, Rgbaq(0xff000000, 1.0f));
  for (auto _ : state) {
    for (int i = 0; i < 16; ++i) {
      WriteRegister(kRegXyz2, Xyz(32 * i * 16, 0, 0));
      WriteRegister(kRegXyz2, Xyz((32 * i + 32) * 16, kHeight * 16, 0));
    }
  }
  state.counters["pixels/s"] = benchmark::Counter(double(kWidth) * kHeight * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClearSprites);

// A 512 x 256 grid of perspective (STQ) textured, blended, depth-tested triangles,
// cells of state.range(0) pixels, drawn as strips.
void BM_TexturedBlendedDepthTriangles(benchmark::State& state) {
  const int cell = static_cast<int>(state.range(0));
  const bool mipmapped = state.range(1) != 0;
  SetUpFrame();
  SetUpTexture(mipmapped);
  WriteRegister(kRegTest1, 0x60000 | 0x10000);  // depth test on, GEQUAL
  WriteRegister(kRegAlpha1, 0x44);
  long triangles = 0;
  for (auto _ : state) {
    for (int row = 0; row < kHeight / cell; ++row) {
      WriteRegister(kRegPrim, 4 | 1 << 3 | 1 << 4 | 1 << 6);  // strip, Gouraud, textured, blended
      for (int col = 0; col <= kWidth / cell; ++col) {
        for (int k = 0; k < 2; ++k) {
          const int x = col * cell, y = (row + k) * cell;
          const float q = 1.0f / (1.0f + static_cast<float>(kHeight - y) / 64.0f);
          WriteRegister(kRegSt, St(static_cast<float>(x) / 128.0f * q, static_cast<float>(y) / 128.0f * q));
          WriteRegister(kRegRgbaq, Rgbaq(0x60808080u + static_cast<std::uint32_t>(x & 0x3f), q));
          WriteRegister(kRegXyz2, Xyz(x * 16, y * 16, static_cast<std::uint32_t>(1000 + y)));
        }
      }
      triangles += 2 * (kWidth / cell);
    }
  }
  state.counters["pixels/s"] = benchmark::Counter(double(kWidth) * kHeight * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["triangles/s"] = benchmark::Counter(double(triangles), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TexturedBlendedDepthTriangles)->Args({32, 1})->Args({8, 1})->Args({32, 0});

// Screen-filling 16 x 16 textured, blended UV sprites (text and HUD).
void BM_TexturedSprites(benchmark::State& state) {
  SetUpFrame();
  SetUpTexture(false);
  WriteRegister(kRegTex1_1, 0);  // nearest, as the fonts use
  WriteRegister(kRegTest1, 0x30000);
  WriteRegister(kRegAlpha1, 0x44);
  WriteRegister(kRegPrim, 6 | 1 << 4 | 1 << 6 | 1 << 8);
  WriteRegister(kRegRgbaq, Rgbaq(0x80808080, 1.0f));
  long sprites = 0;
  for (auto _ : state) {
    for (int y = 0; y < kHeight; y += 16) {
      for (int x = 0; x < kWidth; x += 16) {
        WriteRegister(kRegUv, 8);
        WriteRegister(kRegXyz2, Xyz(x * 16, y * 16, 0));
        WriteRegister(kRegUv, (16 * 16 + 8) | u64{16 * 16} << 16);
        WriteRegister(kRegXyz2, Xyz((x + 16) * 16, (y + 16) * 16, 0));
        ++sprites;
      }
    }
  }
  state.counters["pixels/s"] = benchmark::Counter(double(kWidth) * kHeight * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["sprites/s"] = benchmark::Counter(double(sprites), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TexturedSprites);

}  // namespace
