// Drawing speed of the graphics synthesiser model on the game's frame layout: a
// 512 x 256 PSMCT24 frame with a PSMZ24 depth buffer, one case for each pipeline a
// race frame uses, reported in pixels per second. The ceiling is a plain memory fill
// of the same frame.
#include "platform/gs/Gs.h"
#include "platform/gs/GsMemory.h"
#include "platform/gs/GsRegisters.h"
#include "platform/gs/GsSpan.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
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

u64 Prim(int type, bool gouraud, bool textured, bool blended, bool uv) {
  return static_cast<u64>(type) | u64{gouraud} << 3 | u64{textured} << 4 | u64{blended} << 6 | u64{uv} << 8;
}

void CountPixels(benchmark::State& state, double pixelsPerIteration) {
  state.counters["pixels/s"] =
      benchmark::Counter(pixelsPerIteration * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The game's draw environment: frame 0 (PSMCT24, 512 wide), depth page 128 (PSMZ24),
// offset centring the buffer on 2048, 2048, full scissor. The primitives are drawn on
// the calling thread, as each arrives.
void SetUpFrame() {
  SetDrawingThreads(1);
  Reset();
  WriteRegister(kRegFrame1, 0 | u64{8} << 16 | u64{kPsmCt24} << 24);
  WriteRegister(kRegZbuf1, 128 | u64{1} << 24);
  WriteRegister(kRegXyoffset1, u64{1792 * 16} | u64{1920 * 16} << 32);
  WriteRegister(kRegScissor1, 0 | u64{511} << 16 | u64{0} << 32 | u64{255} << 48);
  WriteRegister(kRegPrmodecont, 1);
  WriteRegister(kRegColclamp, 1);
}

enum class TextureFormat { kClut8, kClut4, kCt32 };

// A 128 x 128 texture (PSMT8 with five mipmap levels and a 256-entry palette, PSMT4
// with a 16-entry palette, or PSMCT32), at block 6208.
void SetUpTexture(TextureFormat format, bool mipmapped) {
  const std::uint32_t base[5] = {6208, 6208 + 64, 6208 + 80, 6208 + 84, 6208 + 85};
  u64 tex0 = 6208 | u64{2} << 14 | u64{7} << 26 | u64{7} << 30 | u64{1} << 34;
  if (format == TextureFormat::kCt32) {
    for (std::uint32_t y = 0; y < 128; ++y)
      for (std::uint32_t x = 0; x < 128; ++x)
        WritePixel(kPsmCt32, base[0], 2, x, y, 0x40000000u | ((x * 7 + y * 13) & 0xff) * 0x010305u);
    tex0 |= u64{kPsmCt32} << 20;
  } else if (format == TextureFormat::kClut4) {
    for (std::uint32_t y = 0; y < 128; ++y)
      for (std::uint32_t x = 0; x < 128; ++x) WritePixel(kPsmT4, base[0], 2, x, y, (x / 3 + y / 5) & 0xf);
    for (std::uint32_t i = 0; i < 16; ++i) WritePixel(kPsmCt32, 8000, 1, i & 7, i >> 3, 0x80000000u | i * 0x0f0f0fu);
    tex0 |= u64{kPsmT4} << 20 | u64{8000} << 37 | u64{1} << 61;
  } else {
    for (int level = 0; level < 5; ++level) {
      const std::uint32_t size = 128u >> level;
      for (std::uint32_t y = 0; y < size; ++y)
        for (std::uint32_t x = 0; x < size; ++x) WritePixel(kPsmT8, base[level], 2, x, y, (x * 7 + y * 13) & 0xff);
    }
    for (std::uint32_t i = 0; i < 256; ++i) WritePixel(kPsmCt32, 8000, 1, i & 15, i >> 4, 0x40000000u | i * 0x010305u);
    tex0 |= u64{kPsmT8} << 20 | u64{8000} << 37 | u64{1} << 61;
  }
  WriteRegister(kRegTex0_1, tex0);
  WriteRegister(kRegMiptbp1_1, base[1] | u64{1} << 14 | u64{base[2]} << 20 | u64{1} << 34 | u64{base[3]} << 40 |
                                   u64{1} << 54);
  WriteRegister(kRegMiptbp2_1, base[4] | u64{1} << 14);
  // Bilinear magnification; trilinear minification with four levels, or bilinear only.
  WriteRegister(kRegTex1_1, (mipmapped ? (4 << 2 | 0x160) : 0x60) | u64{0xfc0} << 32);
  WriteRegister(kRegClamp1, 0);
}

// Sets the filter: nearest or bilinear for both magnification and minification.
void SetFilter(bool bilinear) { WriteRegister(kRegTex1_1, bilinear ? 0x60 : 0); }

void BM_MemoryFillCeiling(benchmark::State& state) {
  std::vector<std::uint32_t> frame(kWidth * kHeight);
  std::uint32_t colour = 0;
  for (auto _ : state) {
    std::fill(frame.begin(), frame.end(), ++colour);
    benchmark::DoNotOptimize(frame.data());
  }
  CountPixels(state, double(kWidth) * kHeight);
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
  CountPixels(state, double(kWidth) * kHeight);
}
BENCHMARK(BM_ClearSprites);

// A race's depth-layered haze: ten layers, each 16 untextured sprites of 32 x 256 at
// one depth, blended by a constant alpha where the scene lies behind the layer (depth
// test GREATER) and written to the frame only (the alpha test fails and keeps depth).
// The depth buffer holds a slope, so that the layers pass on parts of the screen. As
// the render device sends them: a column's ten layers, then the next column's.
void BM_HazeSprites(benchmark::State& state) {
  SetUpFrame();
  WriteRegister(kRegTest1, 0x30000);  // the slope: depth ALWAYS
  WriteRegister(kRegPrim, 4);
  WriteRegister(kRegRgbaq, Rgbaq(0x80404040u, 1.0f));
  for (int k = 0; k < 4; ++k) {
    const int x = k & 1 ? kWidth : 0, y = k & 2 ? kHeight : 0;
    WriteRegister(kRegXyz2, Xyz(x * 16, y * 16, static_cast<std::uint32_t>(x * 100 + y * 60)));
  }
  WriteRegister(kRegTest1, 0x1 | 0x1000 | 0x70000);  // alpha NEVER keeping the frame only; depth GREATER
  WriteRegister(kRegAlpha1, 0x44);                   // (Cs - Cd) x As + Cd
  WriteRegister(kRegPrim, 6 | 1 << 6);               // blended sprites
  WriteRegister(kRegRgbaq, Rgbaq(0x05b0a090u, 1.0f));
  for (auto _ : state) {
    for (int i = 0; i < 16; ++i) {
      for (int layer = 0; layer < 10; ++layer) {
        const auto z = static_cast<std::uint32_t>(layer * 7000);
        WriteRegister(kRegXyz2, Xyz(32 * i * 16, 0, z));
        WriteRegister(kRegXyz2, Xyz((32 * i + 32) * 16, kHeight * 16, z));
      }
    }
  }
  CountPixels(state, 10.0 * kWidth * kHeight);
}
BENCHMARK(BM_HazeSprites);

// A 512 x 256 grid of triangles, cells of `cell` pixels, drawn as strips with the
// depth test GEQUAL: per vertex the colour, for perspective texturing S, T and Q.
void DrawGrid(benchmark::State& state, int cell, u64 prim, bool stq) {
  long triangles = 0;
  for (auto _ : state) {
    for (int row = 0; row < kHeight / cell; ++row) {
      WriteRegister(kRegPrim, prim);
      for (int col = 0; col <= kWidth / cell; ++col) {
        for (int k = 0; k < 2; ++k) {
          const int x = col * cell, y = (row + k) * cell;
          const float q = 1.0f / (1.0f + static_cast<float>(kHeight - y) / 64.0f);
          if (stq) WriteRegister(kRegSt, St(static_cast<float>(x) / 128.0f * q, static_cast<float>(y) / 128.0f * q));
          WriteRegister(kRegRgbaq, Rgbaq(0x60808080u + static_cast<std::uint32_t>(x & 0x3f), q));
          WriteRegister(kRegXyz2, Xyz(x * 16, y * 16, static_cast<std::uint32_t>(1000 + y)));
        }
      }
      triangles += 2 * (kWidth / cell);
    }
  }
  CountPixels(state, double(kWidth) * kHeight);
  state.counters["triangles/s"] = benchmark::Counter(double(triangles), benchmark::Counter::kIsRate);
}

// Untextured triangles, flat (0) or Gouraud (1), depth-tested: sky, shadows, the
// car's plain parts.
void BM_Triangles(benchmark::State& state) {
  SetUpFrame();
  WriteRegister(kRegTest1, 0x50000);  // depth test on, GEQUAL
  DrawGrid(state, 32, Prim(4, state.range(0) != 0, false, false, false), false);
}
BENCHMARK(BM_Triangles)->ArgName("gouraud")->Arg(0)->Arg(1);

// Perspective (STQ) textured, Gouraud-modulated, blended, depth-tested triangles: the
// landscape and the cars. Texture 0: PSMT8 with a 256-entry palette, 1: PSMCT32;
// filter 0: nearest, 1: bilinear.
void BM_TexturedTriangles(benchmark::State& state) {
  SetUpFrame();
  SetUpTexture(state.range(0) == 0 ? TextureFormat::kClut8 : TextureFormat::kCt32, false);
  SetFilter(state.range(1) != 0);
  WriteRegister(kRegTest1, 0x50000);
  WriteRegister(kRegAlpha1, 0x44);
  DrawGrid(state, 32, Prim(4, true, true, true, false), true);
}
BENCHMARK(BM_TexturedTriangles)->ArgNames({"ct32", "bilinear"})->ArgsProduct({{0, 1}, {0, 1}});

// The same with trilinear mipmapping (cells of 32 or 8 pixels), or bilinear only.
void BM_TexturedBlendedDepthTriangles(benchmark::State& state) {
  SetUpFrame();
  SetUpTexture(TextureFormat::kClut8, state.range(1) != 0);
  WriteRegister(kRegTest1, 0x50000);
  WriteRegister(kRegAlpha1, 0x44);
  DrawGrid(state, static_cast<int>(state.range(0)), Prim(4, true, true, true, false), true);
}
BENCHMARK(BM_TexturedBlendedDepthTriangles)->Args({32, 1})->Args({8, 1})->Args({32, 0});

// The textured, blended, depth-tested triangles (PSMT8, bilinear) through each build of
// the span kernels: 0 the plain instruction set, 1 SSE4.1, 2 AVX2, 3 AVX-512 (skipped
// where the processor lacks it).
void BM_KernelBuilds(benchmark::State& state) {
  using detail::SpanIsa;
  const SpanIsa isas[4] = {SpanIsa::kPortable, SpanIsa::kSse41, SpanIsa::kAvx2, SpanIsa::kAvx512};
  if (!detail::SetSpanIsa(isas[state.range(0)])) {
    state.SkipWithError("this processor does not run that build");
    return;
  }
  SetUpFrame();
  SetUpTexture(TextureFormat::kClut8, false);
  WriteRegister(kRegTest1, 0x50000);
  WriteRegister(kRegAlpha1, 0x44);
  DrawGrid(state, 32, Prim(4, true, true, true, false), true);
  detail::SetSpanIsa(detail::BestSpanIsa());
}
BENCHMARK(BM_KernelBuilds)->ArgName("isa")->DenseRange(0, 3);

// Screen-filling 16 x 16 textured, blended UV sprites with nearest filtering: text
// (texture 0: PSMT4 font) and the HUD (1: PSMT8, 2: PSMCT32).
void BM_TexturedSprites(benchmark::State& state) {
  SetUpFrame();
  const TextureFormat formats[3] = {TextureFormat::kClut4, TextureFormat::kClut8, TextureFormat::kCt32};
  SetUpTexture(formats[state.range(0)], false);
  SetFilter(false);
  WriteRegister(kRegTest1, 0x30000);
  WriteRegister(kRegAlpha1, 0x44);
  WriteRegister(kRegPrim, Prim(6, false, true, true, true));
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
  CountPixels(state, double(kWidth) * kHeight);
  state.counters["sprites/s"] = benchmark::Counter(double(sprites), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TexturedSprites)->ArgName("format")->DenseRange(0, 2);

}  // namespace
