// Vertices per second through each VU1 program kind: full batches on the unit itself,
// kicked to a GIF output that discards the register writes.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/gif/Gif.h"
#include "platform/vu/Vu.h"
#include "render/microcode/vu1_Microcode.h"

namespace {

using host::vu::Quad;

// Drops every register write, so the timing covers the unit's own work and not a consumer's.
class Discard : public host::gif::Output {
 public:
  void WriteRegister(std::uint8_t, std::uint64_t) override {}
  void WriteHwreg(std::uint64_t) override {}
};

Quad F(float x, float y, float z, float w) {
  Quad q{};
  q.SetF(0, x);
  q.SetF(1, y);
  q.SetF(2, z);
  q.SetF(3, w);
  return q;
}

// kind and variant pick the program, inQwords is the number of quadwords per vertex, count is the
// vertices per batch, and prim, nreg and regs go into the batch header.
struct KindCase {
  int kind, variant;
  std::uint32_t inQwords, count, prim, nreg, regs;
};
const KindCase kCases[] = {
    {0, 0, 3, 33, 0x1c, 3, 0x412}, {0, 1, 3, 33, 0x1c, 3, 0x412}, {1, 0, 4, 24, 0x1c, 3, 0x412},
    {1, 1, 4, 24, 0x1c, 3, 0x412}, {2, 0, 4, 24, 0x1c, 3, 0x412}, {2, 1, 4, 24, 0x1c, 3, 0x412},
    {3, 0, 4, 24, 0x1c, 3, 0x412}, {3, 1, 4, 24, 0x1c, 3, 0x412}, {4, 0, 2, 19, 0x156, 5, 0x43431},
    {5, 0, 2, 49, 0x0c, 2, 0x41},  {6, 0, 3, 33, 0x1c, 3, 0x412},
};

void Vu1Kind(benchmark::State& state) {
  const KindCase& k = kCases[state.range(0)];
  state.SetLabel("kind " + std::to_string(k.kind) + " variant " + std::to_string(k.variant));
  Discard discard;
  host::vu::ResetVectorUnits();
  host::gif::Reset();
  host::gif::SetOutput(&discard);
  host::vu::VuUnit& vu = host::vu::Vu1();
  // The whole microcode is copied into VU1's micro memory from address 0.
  std::vector<std::uint64_t> code(kVu1_MicrocodeInstructions);
  for (std::uint32_t a = 0; a < kVu1_MicrocodeInstructions; ++a) code[a] = vu1_MicrocodeInstruction(a);
  vu.WriteMicro(0, code.data(), kVu1_MicrocodeInstructions);
  // A view with near 1 and far 3; lights and fan tags as the render queue sends them.
  const Quad block[] = {F(1, 0, 0, 0), F(0, 1, 0, 0), F(0, 0, 1, 0), F(0, 0, 0, 1), F(0.3f, 0, 0, 0),
                        F(-0.5f, 0, 0, 0), F(-0.8f, 0, 0, 0), F(0.2f, 0.2f, 0.2f, 0), F(0.8f, 0.8f, 0.8f, 0),
                        F(0, 0, 0, 0), F(0, 0, 0, 0), F(0, 0, 0, 0), F(256, 0, 0, 0), F(0, 128, 0, 0),
                        F(2048, 2048, 0, 1), F(0, 0, 12582912.0f, 0), F(1, 0, 0, 0), F(0, 1, 0, 0),
                        F(0, 0, 2, 1), F(0, 0, -3, 0), F(256, 0, 0, 0), F(0, 128, 0, 0),
                        F(0, 0, -4194304.0f, 0), F(2048, 2048, 8388608.0f, 1), Quad{{127, 127, 127, 127}},
                        Quad{}, F(-1, 1, 0, 0), Quad{{1024, 1024, 0x457ff000, 0x41200000}}};
  for (std::uint32_t i = 0; i < std::size(block); ++i) vu.Data(i) = block[i];
  for (std::uint32_t i = 0; i < 256; ++i) vu.Data(31 + i) = Quad{{0x8000, 1u << 14 | ((i & 0xf8) | 5) << 15 | 3u << 28, 0, 0}};
  const std::uint32_t top = 639;
  vu.SetTopForStart(top, 0);
  // The program is entry 32 + 2 * kind + variant; for example, kind 2 variant 1 uses entry 37. The
  // batch is written afterwards and run by Continue.
  vu.Start(static_cast<std::uint32_t>(vu1_ProgramTable[32 + 2 * k.kind + k.variant]));
  // A strip that zigzags across the view; with clipping, a quarter of it crosses the
  // right edge.
  vu.Data(top) = Quad{{k.count | 0x8000, 1u << 14 | k.prim << 15 | k.nreg << 28, k.regs, k.prim & 0xff}};
  for (std::uint32_t i = 0; i < k.count; ++i) {
    // Vertex i takes inQwords quadwords after the header; for kind 1, vertex 2 starts at 639 + 1 +
    // 8 = 648.
    const std::uint32_t at = top + 1 + i * k.inQwords;
    // x runs from -1.8 up to just under 2.8 while y alternates between -0.5 and 0.5, giving the
    // zigzag.
    const float x = -1.8f + 4.6f * static_cast<float>(i) / static_cast<float>(k.count);
    vu.Data(at) = F(x, (i & 1) ? 0.5f : -0.5f, 2.0f, 0.1f);
    vu.Data(at + 1) = Quad{{200, 100, 50, 128}};
    if (k.inQwords > 2) vu.Data(at + 2) = F(0.5f * static_cast<float>(i), (i & 1) ? 1.0f : 0.0f, 1, 0);
    if (k.inQwords > 3) vu.Data(at + 3) = F(0.6f, 0, -0.8f, 1);
  }
  // A copy of the header and vertices, restored before each run because some programs overwrite
  // them.
  std::vector<Quad> batch(1 + k.count * k.inQwords);
  std::memcpy(static_cast<void*>(batch.data()), &vu.Data(top), batch.size() * sizeof(Quad));
  for (auto _ : state) {
    // The lit and reflection kinds write their first pass back into the batch.
    std::memcpy(static_cast<void*>(&vu.Data(top)), batch.data(), batch.size() * sizeof(Quad));
    vu.SetTopForStart(top, 0);
    vu.Continue();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * k.count);
  // Detached before discard goes out of scope.
  host::gif::SetOutput(nullptr);
}
// One benchmark per row of kCases.
BENCHMARK(Vu1Kind)->DenseRange(0, static_cast<int>(std::size(kCases)) - 1);

}  // namespace
