// The sound library's effect presets: for each mode, the size of its work area and the
// values it writes to the reverb's registers. Addresses are halfword offsets from the
// reverb's buffer position (which steps at 24 kHz), volumes in 1/32768.
#pragma once

#include <cstdint>

#include "platform/libsd/libsd.h"
#include "platform/spu2/Spu2Registers.h"

namespace host::libsd {

struct EffectPreset {
  std::uint32_t bytes;                                 // the work area
  std::uint32_t addr[spu2::kReverbAddrCount];          // APF1_SIZE .. APF2_R_DST
  std::uint16_t volume[8];                             // IIR, COMB1-4, WALL, APF1, APF2
};

// Off: a 64-byte area and every volume 0, so the reverb returns silence.
inline constexpr EffectPreset kEffectOff = {kSdEffectOffBytes, {}, {}};

// Hall: a 32768-halfword area (1.4 s at 24 kHz). Its delay lines, from the top down:
// the same-side and the cross-side reflections, 6000 steps apart, fed back through
// WALL_VOL after 3700-4400 steps (about 180 ms, so the hall decays in about 2 s) and
// read by the four combs after 1100-3050 steps; then the two all-pass stages of 1000
// and 700 steps. Every read lies within the span its line keeps before the next line
// down overwrites it.
inline constexpr EffectPreset kEffectHall = {
    kSdEffectHallBytes,
    {/* APF1_SIZE */ 1000, /* APF2_SIZE */ 700, /* SAME_L_DST */ 32000, /* SAME_R_DST */ 26000,
     /* COMB1_L_SRC */ 29100, /* COMB1_R_SRC */ 22950, /* COMB2_L_SRC */ 17700, /* COMB2_R_SRC */ 11550,
     /* SAME_L_SRC */ 27600, /* SAME_R_SRC */ 21700, /* DIFF_L_DST */ 20000, /* DIFF_R_DST */ 14000,
     /* COMB3_L_SRC */ 30300, /* COMB3_R_SRC */ 24450, /* COMB4_L_SRC */ 18900, /* COMB4_R_SRC */ 12750,
     /* DIFF_L_SRC */ 15900, /* DIFF_R_SRC */ 10300, /* APF1_L_DST */ 8000, /* APF1_R_DST */ 6800,
     /* APF2_L_DST */ 5600, /* APF2_R_DST */ 4800},
    {/* IIR */ 0x6000, /* COMB1 */ 0x4C00, /* COMB2 */ 0xCC00, /* COMB3 */ 0x3000, /* COMB4 */ 0xDC00,
     /* WALL */ 0x4800, /* APF1 */ 0x5C00, /* APF2 */ 0x4800},
};

// The preset of a mode's low byte: hall for SD_EFFECT_MODE_HALL, off for every other.
inline constexpr const EffectPreset& Preset(int mode) {
  return (mode & 0xFF) == SD_EFFECT_MODE_HALL ? kEffectHall : kEffectOff;
}

}  // namespace host::libsd
