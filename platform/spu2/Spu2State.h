// Internal state of the sound processor model, shared by its source files:
//   Spu2.cpp        reset, registers, transfers, reports
//   Spu2_Voice.cpp  key-on and key-off, ADPCM stepping, envelopes, one voice's output
//   Spu2_Mix.cpp    the run loop: voices into the cores, core input, reverb, output
#pragma once

#include <bit>
#include <cstdint>
#include <set>
#include <vector>

#include "platform/spu2/Spu2.h"
#include "platform/spu2/Spu2Adpcm.h"
#include "platform/spu2/Spu2Registers.h"

namespace host::spu2 {

static_assert(std::endian::native == std::endian::little, "sound memory is read as little-endian bytes");

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using s16 = std::int16_t;
using s32 = std::int32_t;

inline constexpr int kChunk = kAdmaBlockSamples;  // samples per pass; never crosses a refill point
inline constexpr int kPitchMax = 0x3FFF;
inline constexpr int kLevelMax = 0x7FFF;
inline constexpr int kUnity = 0x8000;  // a gain of one in 1/32768

inline constexpr int Clamp16(int v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }

// A gain from a plain signed 16-bit volume (EVOL, AVOL, BVOL): full levels count as one.
inline constexpr s32 PlainGain(u16 reg) {
  const int v = static_cast<s16>(reg);
  return v >= 0x7FFE ? kUnity : v <= -0x7FFE ? -kUnity : v;
}

// A gain from a fixed-form voice or master volume (bit 15 clear): bits 0-14 are half
// the level as a signed 15-bit number.
inline constexpr s32 FixedGain(u16 reg) {
  const int half = (reg & 0x4000) ? static_cast<int>(reg & 0x7FFF) - 0x8000 : (reg & 0x3FFF);
  return PlainGain(static_cast<u16>(static_cast<s16>(half * 2)));
}

// A gain as the current-volume registers read it.
inline constexpr u16 GainRegister(s32 gain) {
  return static_cast<u16>(gain >= kUnity ? 0x7FFF : gain);
}

enum class Phase : u8 { Off, Attack, Decay, Sustain, Release };

struct Envelope {
  Phase phase = Phase::Off;
  bool settled = false;   // a sustain that can no longer change: nothing to step
  int level = 0;          // 0-0x7FFF (ENVX)
  int counter = 0;        // counts to 0x8000 between steps
  // The current phase's rate, worked out when the phase or the ADSR registers change.
  int inc = 0;            // the step before the exponential scaling
  int counterInc = 0;
  bool exponential = false;
  bool decrease = false;
  bool never = false;     // an all-ones rate: never steps
};

struct Voice {
  u16 voll = 0, volr = 0, pitch = 0;
  Adsr1 adsr1{0};
  Adsr2 adsr2{0};
  s32 gain[2] = {0, 0};   // the current volumes as gains
  u32 ssa = 0, lsax = 0, nax = 0;  // halfword addresses; nax is the block being read
  bool lsaxWritten = false;        // software wrote LSAX since the key-on
  bool keyOn = false, keyOff = false;  // waiting for the next sample

  u32 counter = 0;        // pitch counter: 0x1000 is one source sample
  int index = 0;          // samples taken from the current block (0-28)
  u16 header = 0;         // the current block's header and flags
  s16 decoded[kAdpcmBlockSamples] = {};
  int s1 = 0, s2 = 0;     // ADPCM history
  s16 hist[4] = {};       // the last four source samples, oldest first
  Envelope env;
};

// The reverb's working offsets, reduced into the work area once per change.
struct ReverbTaps {
  bool valid = false;
  u32 size = 0;           // work area halfwords; 0 = no area (ESA past the end)
  u32 dst[kReverbAddrCount] = {};     // each address register modulo size
  u32 dstPrev[4] = {};    // SAME_L, SAME_R, DIFF_L, DIFF_R destinations minus one
  u32 apfSrc[4] = {};     // APF1_L, APF1_R, APF2_L, APF2_R destinations minus their size
};

struct Core {
  Voice voice[kVoices];
  u32 pmon = 0, non = 0, vmixl = 0, vmixel = 0, vmixr = 0, vmixer = 0, kon = 0, koff = 0;
  u32 endx = 0;
  Mmix mmix{0};
  Attr attr{0};
  u32 irqa = 0, tsa = 0, esa = 0;
  u16 eea = 0;
  u16 admas = 0;
  u32 reverbAddr[kReverbAddrCount] = {};
  u16 vol[kCoreVolumeCount] = {};
  s32 mvol[2] = {0, 0}, evol[2] = {0, 0}, avol[2] = {0, 0}, bvol[2] = {0, 0};

  // Reverb: the buffer position, the input pair's sum and the last two outputs.
  ReverbTaps taps;
  u32 reverbPos = 0;
  s32 reverbInL = 0, reverbInR = 0;
  s32 reverbPrevL = 0, reverbPrevR = 0, reverbL = 0, reverbR = 0;

  // One pass's voice sums (then the core's dry and wet mixes) and the core's output.
  s32 dryL[kChunk], dryR[kChunk], wetL[kChunk], wetR[kChunk];
  s32 outL[kChunk], outR[kChunk];
};

enum Report : u32 {
  kReportNoise = 1u << 0,
  kReportPitchModulation = 1u << 1,
  kReportSweep = 1u << 2,
  kReportIrq = 1u << 3,
};

struct Spu2::State {
  std::vector<u16> memory = std::vector<u16>(kMemoryHalfwords);
  Core core[kCores];
  u16 spdif[8] = {};
  std::uint64_t samples = 0;
  AdmaSource adma;
  Reporter reporter;
  u32 reported = 0;
  std::set<u32> reportedOffsets;
  // One voice's output in a pass, and the source samples it reads (four before the
  // pass and at most four a sample).
  s32 voiceL[kChunk], voiceR[kChunk];
  s32 voiceSource[4 + 4 * kChunk];

  void Say(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void ReportOnce(u32 kind, const char* format, ...) __attribute__((format(printf, 3, 4)));

  bool AdmaActive(int c) const { return (core[c].admas >> c) & 1; }
  void AdmaRefill(int c);
  void AdmaClear(int c);

  // Spu2_Voice.cpp
  void KeyOn(Core& c, int v);
  void RenderVoice(Core& c, int v, int n);  // into voiceL/voiceR
  void SkipVoice(Core& c, int v, int n);    // a voice that is not playing: steps only
  // Moves to the voice's next block; true when the block left was a one-shot's end.
  bool NextBlock(Core& c, int v, bool decode);
  void LoadBlock(Voice& vc, bool decode);
  void StartPhase(Voice& vc, Phase phase);

  // Spu2_Mix.cpp
  void MixCore(int ci, int n, u32 ring);
  void UpdateTaps(Core& c);
  void ReverbTick(Core& c, int inL, int inR);
};

// The rate of the voice's current phase (after ADSR changes).
void SetRate(Voice& vc);

}  // namespace host::spu2
