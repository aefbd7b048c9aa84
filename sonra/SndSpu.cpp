/*
 * Drives the console sound processor through libsd while keeping shadow copies of what it writes:
 * the two cores' mix words, and per-core masks of pending key-ons, key-offs and effect sends.
 * SndSpu_KeyOn, SndSpu_KeyOff and SndSpu_SetEffectSend only set bits; SndSpu_CommitSwitches writes
 * them, key-ons before key-offs, then any changed effect sends. Pause and resume save and restore
 * the pitch of voice entries 0-47. SndSpu_Pan turns a pair of volumes into left and right levels
 * through the effects factor and the pan law.
 */
#include "sonra/SndSpu.h"

#include "platform/libsd/libsd.h"

namespace {

constexpr std::uint16_t kMixInit[2] = {0xFC0, 0xFCC};

struct State {
  std::uint16_t mix[2] = {0, 0};
  std::uint32_t keyOn[2] = {0, 0};
  std::uint32_t keyOff[2] = {0, 0};
  std::uint32_t effectSend[2] = {0, 0};
  std::uint32_t effectWritten[2] = {0, 0};
  int effectsReady = 0;
  int paused = 0;
  std::uint16_t savedPitch[48] = {};
  // Effects factor in 1024ths; 1024 leaves levels unscaled in SndSpu_Pan.
  int effectsFactor = 1024;
  int panLaw = 0;
};
State g;

std::uint16_t VoiceEntry(int id) { return static_cast<std::uint16_t>(id & 0x3F); }

}  // namespace

void SndSpu_InitMixer() {
  sceSdSetCoreAttr(SD_C_SPDIF_MODE, 0x880);
  for (int core = 0; core < 2; ++core) {
    g.mix[core] = kMixInit[core];
    sceSdSetParam(static_cast<std::uint16_t>(SD_P_MMIX | core), g.mix[core]);
  }
  sceSdSetParam(SD_P_AVOLL | SD_CORE_1, 0x7FFF);
  sceSdSetParam(SD_P_AVOLR | SD_CORE_1, 0x7FFF);
}

void SndSpu_SetMixBits(int core, int on, std::uint16_t bits) {
  if (core < 0 || core > 1) return;
  // The input from core 0 exists on core 1 only.
  if (core == 0 && (bits & 0xF) != 0) return;
  const std::uint16_t mix = static_cast<std::uint16_t>(on ? g.mix[core] | bits : g.mix[core] & ~bits);
  // Skips the hardware write when no bit changes.
  if (mix == g.mix[core]) return;
  g.mix[core] = mix;
  sceSdSetParam(static_cast<std::uint16_t>(SD_P_MMIX | core), mix);
}

void SndSpu_SetStreamInputVolume(int core, int left, int right) {
  sceSdSetParam(static_cast<std::uint16_t>(SD_P_BVOLL | core), static_cast<std::uint16_t>(left));
  sceSdSetParam(static_cast<std::uint16_t>(SD_P_BVOLR | core), static_cast<std::uint16_t>(right));
}

void SndSpu_SetMaster(int core, int left, int right) {
  sceSdSetParam(static_cast<std::uint16_t>(SD_P_MVOLL | core), static_cast<std::uint16_t>(left));
  sceSdSetParam(static_cast<std::uint16_t>(SD_P_MVOLR | core), static_cast<std::uint16_t>(right));
}

void SndSpu_SetEffectReturn(int left, int right) {
  // Masked to 15 bits then doubled, so 0x3FFF becomes 0x7FFE.
  const auto l = static_cast<std::uint16_t>((left & 0x7FFF) * 2);
  const auto r = static_cast<std::uint16_t>((right & 0x7FFF) * 2);
  for (int core = 0; core < 2; ++core) {
    sceSdSetParam(static_cast<std::uint16_t>(SD_P_EVOLL | core), l);
    sceSdSetParam(static_cast<std::uint16_t>(SD_P_EVOLR | core), r);
  }
}

void SndSpu_SetEffectAttrBoth(const sceSdEffectAttr& attr) {
  sceSdSetEffectAttr(0, &attr);
  sceSdSetEffectAttr(1, &attr);
}

void SndSpu_InitEffects() {
  if (g.effectsReady) return;
  // Set before the work so any later call returns at once; only SndSpu_ResetData clears it.
  g.effectsReady = 1;
  sceSdSetAddr(SD_A_EEA | SD_CORE_0, 0x1CFFFF);
  sceSdSetAddr(SD_A_EEA | SD_CORE_1, 0x1FFFFF);
  sceSdSetCoreAttr(SD_C_EFFECT_ENABLE | SD_CORE_0, 1);
  sceSdSetCoreAttr(SD_C_EFFECT_ENABLE | SD_CORE_1, 1);
  sceSdEffectAttr attr{};
  attr.mode = SD_EFFECT_MODE_CLEAR;
  attr.depth_L = 0x400;
  attr.depth_R = 0x400;
  attr.delay = 50;
  attr.feedback = 50;
  SndSpu_SetEffectAttrBoth(attr);
  SndSpu_SetEffectReturn(0x3FFF, 0x3FFF);
}

void SndSpu_ResetSwitches() {
  for (int core = 0; core < 2; ++core) {
    sceSdSetSwitch(static_cast<std::uint16_t>(SD_S_PMON | core), 0);
    sceSdSetSwitch(static_cast<std::uint16_t>(SD_S_NON | core), 0);
    sceSdSetSwitch(static_cast<std::uint16_t>(SD_S_KON | core), 0);
    sceSdSetSwitch(static_cast<std::uint16_t>(SD_S_KOFF | core), 0);
    sceSdSetSwitch(static_cast<std::uint16_t>(SD_S_VMIXL | core), 0xFFFFFF);
    sceSdSetSwitch(static_cast<std::uint16_t>(SD_S_VMIXR | core), 0xFFFFFF);
    sceSdSetSwitch(static_cast<std::uint16_t>(SD_S_VMIXEL | core), 0);
    sceSdSetSwitch(static_cast<std::uint16_t>(SD_S_VMIXER | core), 0);
    // The shadows are cleared to match the zeroed hardware switches, so the next commit writes no
    // stale mask.
    g.keyOn[core] = g.keyOff[core] = g.effectSend[core] = g.effectWritten[core] = 0;
  }
}

void SndSpu_CommitSwitches() {
  for (int core = 0; core < 2; ++core) {
    if (g.keyOn[core] != 0) sceSdSetSwitch(static_cast<std::uint16_t>(SD_S_KON | core), g.keyOn[core]);
    g.keyOn[core] = 0;
  }
  for (int core = 0; core < 2; ++core) {
    if (g.keyOff[core] != 0) sceSdSetSwitch(static_cast<std::uint16_t>(SD_S_KOFF | core), g.keyOff[core]);
    g.keyOff[core] = 0;
  }
  for (int core = 0; core < 2; ++core) {
    // Effect sends are written only when they differ from the last written masks; key masks go out
    // whenever nonzero and are cleared afterwards.
    if (g.effectSend[core] == g.effectWritten[core]) continue;
    sceSdSetSwitch(static_cast<std::uint16_t>(SD_S_VMIXEL | core), g.effectSend[core]);
    sceSdSetSwitch(static_cast<std::uint16_t>(SD_S_VMIXER | core), g.effectSend[core]);
    g.effectWritten[core] = g.effectSend[core];
  }
}

// Clears only the pending masks; the zeros reach the hardware at the next commit if the last
// written masks were nonzero.
void SndSpu_ClearEffectSends() { g.effectSend[0] = g.effectSend[1] = 0; }

// Bit 0 of id picks the core and the rest picks the bit: id 5 sets bit 2 of core 1's mask.
void SndSpu_KeyOn(int id) { g.keyOn[id & 1] |= 1u << ((id >> 1) & 31); }

void SndSpu_KeyOff(int id) { g.keyOff[id & 1] |= 1u << ((id >> 1) & 31); }

void SndSpu_SetEffectSend(int id, int on) {
  const std::uint32_t bit = 1u << ((id >> 1) & 31);
  if (on)
    g.effectSend[id & 1] |= bit;
  else
    g.effectSend[id & 1] &= ~bit;
}

std::uint32_t SndSpu_PendingKeyOn(int core) { return g.keyOn[core & 1]; }
std::uint32_t SndSpu_PendingKeyOff(int core) { return g.keyOff[core & 1]; }
std::uint32_t SndSpu_PendingEffectSend(int core) { return g.effectSend[core & 1]; }

void SndSpu_PauseVoices() {
  // A second pause returns here, so the saved pitches are not overwritten by the zeros just
  // written.
  if (g.paused) return;
  g.paused = 1;
  for (int id = 0; id < 48; ++id) {
    g.savedPitch[id] = sceSdGetParam(static_cast<std::uint16_t>(SD_VP_PITCH | VoiceEntry(id)));
    sceSdSetParam(static_cast<std::uint16_t>(SD_VP_PITCH | VoiceEntry(id)), 0);
  }
}

void SndSpu_ResumeVoices() {
  if (!g.paused) return;
  g.paused = 0;
  for (int id = 0; id < 48; ++id) {
    sceSdSetParam(static_cast<std::uint16_t>(SD_VP_PITCH | VoiceEntry(id)), g.savedPitch[id]);
    g.savedPitch[id] = 0;
  }
}

void SndSpu_SetEffectsFactor(int factor) { g.effectsFactor = factor; }
int SndSpu_EffectsFactor() { return g.effectsFactor; }

void SndSpu_SelectPanLaw(int mode) {
  // Out-of-range modes keep the previous law.
  if (mode >= 0 && mode <= 2) g.panLaw = mode;
}
int SndSpu_PanLaw() { return g.panLaw; }

void SndSpu_Pan(int left, int right, int level, int invert, std::int16_t* outLeft, std::int16_t* outRight) {
  // Two divisions by 1024, each rounding toward zero.
  const std::int64_t f = g.effectsFactor;
  auto scale = [&](int v) {
    // Example: v 0x3FFF, level 1024 and factor 512 give 16383 * 1024 / 1024 * 512 / 1024 = 8191;
    // results are clamped to -0x4000..0x3FFF.
    const std::int64_t x = static_cast<std::int64_t>(v) * level / 1024 * f / 1024;
    return x > 0x3FFF ? 0x3FFF : static_cast<int>(x < -0x4000 ? -0x4000 : x);
  };
  int l = 0;
  int r = 0;
  // Law 2 plays the average of both inputs on both sides; law 1 swaps the sides and law 0 keeps
  // them, and invert negates only the left-derived level.
  if (g.panLaw == 2) {
    l = r = scale((left + right) / 2);
  } else {
    const int fromLeft = scale(left);
    const int fromRight = scale(right);
    const int inverted = invert ? -fromLeft : fromLeft;
    if (g.panLaw == 1) {
      l = fromRight;
      r = inverted;
    } else {
      l = inverted;
      r = fromRight;
    }
  }
  *outLeft = static_cast<std::int16_t>(l);
  *outRight = static_cast<std::int16_t>(r);
}

// Restores every field, including the effects-ready and paused flags, the factor of 1024 and pan
// law 0.
void SndSpu_ResetData() { g = State{}; }
