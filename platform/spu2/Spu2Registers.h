// The sound processor's registers: offsets from the register base (IOP 0x1F900000) and
// the bit layouts of the ones with fields, named as the chip's documentation names them.
#pragma once

#include <cstdint>

namespace host::spu2 {

// Per core: core c's registers are at kCoreStride * c + offset.
inline constexpr std::uint32_t kCoreStride = 0x400;

// Voice v's eight registers at kVoiceRegs + v * 0x10.
inline constexpr std::uint32_t kVoiceRegs = 0x000;
enum VoiceReg : std::uint32_t {
  VOLL = 0x0,
  VOLR = 0x2,
  PITCH = 0x4,
  ADSR1 = 0x6,
  ADSR2 = 0x8,
  ENVX = 0xA,
  VOLXL = 0xC,
  VOLXR = 0xE,
};

// Switches: a 24-bit voice mask as lo (voices 0-15) and hi (16-23) halves.
enum CoreReg : std::uint32_t {
  PMON = 0x180,
  NON = 0x184,
  VMIXL = 0x188,
  VMIXEL = 0x18C,
  VMIXR = 0x190,
  VMIXER = 0x194,
  MMIX = 0x198,
  ATTR = 0x19A,
  IRQA = 0x19C,  // hi, lo
  KON = 0x1A0,
  KOFF = 0x1A4,
  TSA = 0x1A8,   // hi, lo
  DATA = 0x1AC,  // the data port
  ADMAS = 0x1B0,
  ESA = 0x2E0,   // hi, lo
  EEA = 0x33C,   // hi only: the work area ends at (EEA << 16) | 0xFFFF
  ENDX = 0x340,
  STATX = 0x344,
};

// Voice v's addresses (hi, lo pairs) at kVoiceAddrs + v * 0x0C.
inline constexpr std::uint32_t kVoiceAddrs = 0x1C0;
enum VoiceAddr : std::uint32_t {
  SSA = 0x0,
  LSAX = 0x4,
  NAX = 0x8,
};

// The reverb's addresses, hi/lo pairs from 0x2E4 in this order (halfword offsets from
// the buffer position).
enum ReverbAddr : int {
  APF1_SIZE, APF2_SIZE, SAME_L_DST, SAME_R_DST, COMB1_L_SRC, COMB1_R_SRC, COMB2_L_SRC,
  COMB2_R_SRC, SAME_L_SRC, SAME_R_SRC, DIFF_L_DST, DIFF_R_DST, COMB3_L_SRC, COMB3_R_SRC,
  COMB4_L_SRC, COMB4_R_SRC, DIFF_L_SRC, DIFF_R_SRC, APF1_L_DST, APF1_R_DST, APF2_L_DST,
  APF2_R_DST,
  kReverbAddrCount
};
inline constexpr std::uint32_t kReverbAddrs = 0x2E4;

// Per-core volumes at kCoreVolumes + core * 0x28, in this order.
inline constexpr std::uint32_t kCoreVolumes = 0x760;
inline constexpr std::uint32_t kCoreVolumeStride = 0x28;
enum CoreVolume : int {
  MVOLL, MVOLR, EVOLL, EVOLR, AVOLL, AVOLR, BVOLL, BVOLR, MVOLXL, MVOLXR,
  IIR_VOL, COMB1_VOL, COMB2_VOL, COMB3_VOL, COMB4_VOL, WALL_VOL, APF1_VOL, APF2_VOL,
  IN_COEF_L, IN_COEF_R,
  kCoreVolumeCount
};

// Shared S/PDIF registers.
inline constexpr std::uint32_t kSpdifRegs = 0x7C0;
inline constexpr std::uint32_t kSpdifRegsEnd = 0x7CE;

// ATTR: the core's attributes.
union Attr {
  std::uint16_t raw;
  struct {
    std::uint16_t extInput : 1;     // reported as external input enable
    std::uint16_t unknown1 : 3;
    std::uint16_t dmaMode : 2;      // 0 none, 1 manual write, 2 DMA write, 3 DMA read
    std::uint16_t irqEnable : 1;
    std::uint16_t effectWrite : 1;  // the reverb writes its work area
    std::uint16_t noiseClock : 6;   // shift bits 10-13, step bits 8-9
    std::uint16_t mute : 1;
    std::uint16_t enable : 1;
  };
};

// MMIX: the core's mixer gates (1 = the path is on).
union Mmix {
  std::uint16_t raw;
  struct {
    std::uint16_t extWetR : 1;
    std::uint16_t extWetL : 1;
    std::uint16_t extDryR : 1;
    std::uint16_t extDryL : 1;
    std::uint16_t inWetR : 1;
    std::uint16_t inWetL : 1;
    std::uint16_t inDryR : 1;
    std::uint16_t inDryL : 1;
    std::uint16_t voiceWetR : 1;
    std::uint16_t voiceWetL : 1;
    std::uint16_t voiceDryR : 1;
    std::uint16_t voiceDryL : 1;
    std::uint16_t unused : 4;
  };
};

// ADSR1: attack and decay, sustain level.
union Adsr1 {
  std::uint16_t raw;
  struct {
    std::uint16_t sustainLevel : 4;  // target (level + 1) * 0x800
    std::uint16_t decayShift : 4;    // step fixed at -8, exponential
    std::uint16_t attackRate : 7;    // shift << 2 | step
    std::uint16_t attackExp : 1;
  };
};

// ADSR2: sustain and release.
union Adsr2 {
  std::uint16_t raw;
  struct {
    std::uint16_t releaseShift : 5;  // step fixed at -8
    std::uint16_t releaseExp : 1;
    std::uint16_t sustainRate : 7;   // shift << 2 | step
    std::uint16_t unused : 1;
    std::uint16_t sustainDecrease : 1;
    std::uint16_t sustainExp : 1;
  };
};

// The header of a 16-byte ADPCM block: 28 4-bit samples follow, the earlier one of
// each byte in its low nibble.
union AdpcmHeader {
  std::uint16_t raw;
  struct {
    std::uint16_t shift : 4;
    std::uint16_t filter : 3;
    std::uint16_t unused : 1;
    std::uint16_t loopEnd : 1;    // LOOP_END
    std::uint16_t loop : 1;       // LOOP: go on at LSAX (else the voice falls silent)
    std::uint16_t loopStart : 1;  // LOOP_START: LSAX := this block
    std::uint16_t flagsUnused : 5;
  };
};

}  // namespace host::spu2
