// The sound processor (SPU2) of the host layer: a software model of the I/O
// processor's sound chip, with no kernel, DMA controller, clock or audio device inside.
// Whoever owns it (platform/sound) brings it up to the present before each register
// access, feeds its AutoDMA inputs and takes its output.
//
// Modelled:
// - 2 MB of sound memory, addressed in halfwords (0x00000-0xFFFFF);
// - two cores of 24 voices: 4-bit ADPCM blocks with their loop flags (LOOP_START sets
//   LSAX unless software wrote it after the key-on; LOOP_END sets ENDX and returns to
//   LSAX; LOOP_END without LOOP silences the voice), KON/KOFF, ENDX (cleared by KON and
//   by any write), ADSR with a readable level (ENVX), pitch up to 0x3FFF and 4-point
//   interpolation with the model's own kernel (a cubic B-spline in 256 steps, each row's
//   taps summing to 0x7F80, close to the chip's Gaussian table, which is not here);
// - volumes in their register formats: the voice and master volumes' fixed form (bit 15
//   clear: bits 0-14 are half the level, signed) and the plain signed EVOL, AVOL and
//   BVOL; a level of 0x7FFE or 0x7FFF (negative: -0x7FFE, -0x8000) counts as exactly one,
//   so full levels pass a signal unchanged; a negative level inverts the phase;
// - the voice switches (VMIXL/R, VMIXEL/R), MMIX, the core input (MEMIN: the AutoDMA
//   rings at 0x2000 + core * 0x400) with BVOL, core 0's output into core 1's external
//   input with AVOL, reverb in the effects work area (ESA to EEA) with EVOL, the master
//   volume, mute and the core enable bit (a disabled core is silent);
// - transfers at TSA: DMA in and out and the data port (0x1AC), TSA advancing.
//
// Reported once (with the register and value) and otherwise left out: noise (NON),
// pitch modulation (PMON), volume sweeps (a sweep leaves the volume where it was) and
// the IRQ address (an enabled IRQA never interrupts). Offsets no register lives at read
// 0, ignore writes and are reported once.
//
// Left out: the memory outputs of the voice and mix areas (0x0400-0x1FFF are never
// written by the chip), S/PDIF (its registers are stored), STATX (reads 0: never busy).
//
// The model's own choices where the chip is not documented:
// - ADPCM shifts 13-15 act as 9, filters 5-7 as filter 4;
// - a key-on takes effect at the next sample (the chip waits two);
// - voices that are not playing (released to 0, or past a one-shot's end) keep stepping
//   through their blocks, so they read ended once past a loop end, but decode nothing;
// - the reverb runs at 24 kHz on the mean of each pair of input samples, and its output
//   is interpolated linearly back to 48 kHz (the chip uses a 39-tap filter);
// - AutoDMA: when a core's ADMAS bit is set the model takes one 1024-byte block (256
//   left samples, then 256 right) into the half of the core's input rings that is not
//   being read (unless the next sample enters a half, which takes it anyway), and then
//   one more each time the reading enters a half; when the bit is cleared the rings are
//   cleared, so a stopped stream falls silent.
//
// Every step is integer arithmetic, so the output is the same on every host.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace host::spu2 {

inline constexpr std::uint32_t kMemoryHalfwords = 0x100000;   // 2 MB
inline constexpr std::uint32_t kAddressMask = kMemoryHalfwords - 1;
inline constexpr int kCores = 2;
inline constexpr int kVoices = 24;
inline constexpr int kSampleRate = 48000;
inline constexpr std::uint32_t kRegisterSpan = 0x800;         // offsets 0x000-0x7FF
inline constexpr int kAdmaBlockBytes = 1024;                  // 256 left + 256 right samples
inline constexpr int kAdmaBlockSamples = 256;

class Spu2 {
 public:
  Spu2();
  ~Spu2();
  Spu2(const Spu2&) = delete;
  Spu2& operator=(const Spu2&) = delete;

  // Power-on state: memory zeroed, every register 0 except that every voice reads ended
  // (ENDX all ones) with level 0; no AutoDMA; the sample count 0. The once-only reports
  // are not repeated.
  void Reset();

  // A 16-bit register by its offset from the register base (IOP 0x1F900000): core 0 at
  // 0x000, core 1 at 0x400, the per-core volumes at 0x760 + core * 0x28.
  std::uint16_t Read(std::uint32_t offset);
  void Write(std::uint32_t offset, std::uint16_t value);

  // DMA in and out of sound memory at the core's TSA, which advances by the halfwords
  // moved (wrapping at 2 MB). An odd byte count ends with the low byte of a halfword (a
  // write keeps that halfword's high byte).
  void DmaWrite(int core, const std::uint8_t* data, std::uint32_t bytes);
  void DmaRead(int core, std::uint8_t* data, std::uint32_t bytes);

  // Runs the chip for `samples` output samples. When out is not null it receives core
  // 1's output, the console's output: `samples` stereo frames, left first.
  void Run(std::uint32_t samples, std::int16_t* out);

  // Samples run since Reset.
  std::uint64_t SampleCount() const;

  // AutoDMA: called when a core whose ADMAS bit is set wants its next block; it fills
  // the 1024 bytes (16-bit little-endian: 256 left samples, then 256 right) and returns
  // true, or returns false to leave silence. The next call for a core comes at the
  // first sample n >= SampleCount() with n % 256 == 0 (see NextAdmaSample).
  using AdmaSource = std::function<bool(int core, std::uint8_t* block)>;
  void SetAdmaSource(AdmaSource source);
  static std::uint64_t NextAdmaSample(std::uint64_t sampleCount) {
    return (sampleCount + kAdmaBlockSamples - 1) / kAdmaBlockSamples * kAdmaBlockSamples;
  }

  // Where the once-only reports go (default: the standard error stream).
  using Reporter = std::function<void(const char* text)>;
  void SetReporter(Reporter reporter);

  // Sound memory, 0x100000 halfwords.
  std::uint16_t* Memory();
  const std::uint16_t* Memory() const;

  struct State;

 private:
  std::unique_ptr<State> m_state;
};

}  // namespace host::spu2
