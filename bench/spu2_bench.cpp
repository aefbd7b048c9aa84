// Host time the sound processor model takes for one second of output (48,000 samples)
// in the heaviest mix the game makes: all 48 voices playing looped samples at assorted
// pitches, sent dry and to the reverb, the hall preset on both cores, and both cores'
// PCM streams (AutoDMA) playing. The budget is 20 ms a second (2 % of a host core).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/libsd/libsd_Effects.h"
#include "platform/spu2/Spu2.h"
#include "platform/spu2/Spu2Registers.h"

namespace {

using namespace host::spu2;
using u16 = std::uint16_t;
using u32 = std::uint32_t;

// Each core's registers sit at the same offsets, kCoreStride apart, so core 1's copy of reg is at
// kCoreStride + reg.
u32 CoreReg(int core, u32 reg) { return static_cast<u32>(core) * kCoreStride + reg; }
// Volume registers live in a separate block with one stretch per core; reg indexes halfwords,
// hence the factor of two.
u32 CoreVol(int core, int reg) { return kCoreVolumes + static_cast<u32>(core) * kCoreVolumeStride + static_cast<u32>(reg) * 2; }

// The high half goes to reg and the low half to reg + 2, so a 32-bit value always takes two
// writes.
void Write32(Spu2& chip, u32 reg, u32 value) {
  chip.Write(reg, static_cast<u16>(value >> 16));
  chip.Write(reg + 2, static_cast<u16>(value));
}

void SetUp(Spu2& chip, std::vector<std::uint8_t>& stream) {
  chip.Reset();
  // 48 looped samples of 800 blocks (22,400 samples) each, filled with seeded blocks.
  std::uint32_t seed = 12345;
  // A fixed-seed linear congruential generator, so every run fills memory with the same blocks and
  // stream bytes.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(chip.Memory());
  const u32 base = 0x5000;  // halfwords
  constexpr u32 kBlocks = 800;
  for (int s = 0; s < 48; ++s) {
    for (u32 b = 0; b < kBlocks; ++b) {
      // Each block is 8 halfwords (16 bytes) and base counts halfwords, so sample s's block b
      // starts at byte 2 * (0x5000 + (s * 800 + b) * 8).
      std::uint8_t* block = bytes + 2 * (base + (static_cast<u32>(s) * kBlocks + b) * 8);
      block[0] = static_cast<std::uint8_t>((next() >> 8) % 5 << 4 | ((next() >> 8) % 4 + 8));
      // Only the first and the last block carry flags, which make each sample loop; the middle
      // blocks carry none.
      block[1] = b == 0 ? 0x04 : b == kBlocks - 1 ? 0x03 : 0;
      for (int i = 2; i < 16; ++i) block[i] = static_cast<std::uint8_t>(next() >> 16);
    }
  }
  const auto& hall = host::libsd::kEffectHall;
  for (int c = 0; c < 2; ++c) {
    chip.Write(CoreReg(c, ATTR), 0x8080);  // enabled, effect writes
    for (int v = 0; v < kVoices; ++v) {
      const u32 voice = CoreReg(c, static_cast<u32>(v) * 0x10);
      chip.Write(voice + VOLL, static_cast<u16>(0x0800 + v * 0x100));
      chip.Write(voice + VOLR, static_cast<u16>(0x2000 - v * 0x100));
      // Pitches spread over 0x0600 to 0x1DFF; for example, core 0's voice 1 gets 0x0600 + 977 =
      // 0x09D1.
      chip.Write(voice + PITCH, static_cast<u16>(0x0600 + (v * 977 + c * 331) % 0x1800));
      chip.Write(voice + ADSR1, 0x002D);
      chip.Write(voice + ADSR2, 0x0000);
      // Core c's voice v starts at sample c * 24 + v, so core 1's voices begin at sample 24.
      Write32(chip, CoreReg(c, kVoiceAddrs + static_cast<u32>(v) * 0x0C + SSA), base + static_cast<u32>(c * 24 + v) * kBlocks * 8);
    }
    // All 24 bits set, so every voice is sent dry and to the reverb on both sides.
    for (u32 sw : {VMIXL, VMIXR, VMIXEL, VMIXER}) Write32(chip, CoreReg(c, sw), 0xFFFFFF);
    chip.Write(CoreReg(c, MMIX), c == 0 ? 0xFF0 : 0xFFC);
    for (int r : {MVOLL, MVOLR}) chip.Write(CoreVol(c, r), 0x3FFF);
    for (int r : {EVOLL, EVOLR, AVOLL, AVOLR, BVOLL, BVOLR}) chip.Write(CoreVol(c, r), 0x7FFE);
    chip.Write(CoreReg(c, EEA), static_cast<u16>(0xE + c));
    // The work area ends at halfword (0xE + c) << 16 | 0xFFFF, matching EEA, and starts just far
    // enough below it to hold the hall preset's area.
    Write32(chip, CoreReg(c, ESA), ((u32{0xE} + static_cast<u32>(c)) << 16 | 0xFFFF) - hall.bytes / 2 + 1);
    for (int i = 0; i < kReverbAddrCount; ++i) Write32(chip, CoreReg(c, kReverbAddrs + static_cast<u32>(i) * 4), hall.addr[i]);
    const int vols[8] = {IIR_VOL, COMB1_VOL, COMB2_VOL, COMB3_VOL, COMB4_VOL, WALL_VOL, APF1_VOL, APF2_VOL};
    for (int i = 0; i < 8; ++i) chip.Write(CoreVol(c, vols[i]), hall.volume[i]);
    chip.Write(CoreVol(c, IN_COEF_L), 0x4000);
    chip.Write(CoreVol(c, IN_COEF_R), 0x4000);
  }
  stream.resize(0x6000);
  for (std::uint8_t& b : stream) b = static_cast<std::uint8_t>(next() >> 16);
  // Static because the lambda captures only stream; each core keeps its own read offset, reset
  // here and wrapping at the stream's size.
  static u32 position[2];
  position[0] = position[1] = 0;
  // The callback holds stream by reference, so stream must outlive every Run of chip.
  chip.SetAdmaSource([&stream](int core, std::uint8_t* block) {
    std::memcpy(block, stream.data() + position[core], kAdmaBlockBytes);
    position[core] = (position[core] + kAdmaBlockBytes) % static_cast<u32>(stream.size());
    return true;
  });
  for (int c = 0; c < 2; ++c) {
    // Bit c turns on core c's PCM stream.
    chip.Write(CoreReg(c, ADMAS), static_cast<u16>(1 << c));
    Write32(chip, CoreReg(c, KON), 0xFFFFFF);
  }
}

void BM_Spu2SecondOfFullMix(benchmark::State& state) {
  Spu2 chip;
  std::vector<std::uint8_t> stream;
  SetUp(chip, stream);
  // Interleaved stereo, with two values per output sample.
  std::vector<std::int16_t> out(2 * kSampleRate);
  // One untimed second, so the envelopes have finished their attacks before measuring.
  chip.Run(kSampleRate, out.data());  // past the attacks
  for (auto _ : state) {
    chip.Run(kSampleRate, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel("one second of 48-voice output with reverb and both streams");
}
BENCHMARK(BM_Spu2SecondOfFullMix)->Unit(benchmark::kMillisecond);

}  // namespace
