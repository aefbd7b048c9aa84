// The run loop: each pass (at most 256 samples, never across an AutoDMA refill point)
// applies the waiting key-ons and key-offs, sums the voices of both cores into their dry
// and wet buffers, then mixes sample by sample: core input, core 0 into core 1,
// reverb, master volume and mute.
#include <algorithm>
#include <cstring>

#include "platform/spu2/Spu2State.h"

namespace host::spu2 {

namespace {

// The input rings of a core (AutoDMA's target): 0x200 samples each, left then right.
u32 RingLeft(int c) { return 0x2000 + static_cast<u32>(c) * 0x400; }
u32 RingRight(int c) { return 0x2200 + static_cast<u32>(c) * 0x400; }
constexpr u32 kRingSize = 0x200;

void AddTo(s32* to, const s32* from, int n) {
  for (int i = 0; i < n; ++i) to[i] += from[i];
}

}  // namespace

void Spu2::State::AdmaRefill(int c) {
  // Fill the half of the rings that is not being read.
  const u32 base = (samples & (kRingSize - 1)) < kRingSize / 2 ? kRingSize / 2 : 0;
  u8 block[kAdmaBlockBytes];
  if (!adma || !adma(c, block)) std::memset(block, 0, sizeof block);
  std::memcpy(&memory[RingLeft(c) + base], block, kAdmaBlockBytes / 2);
  std::memcpy(&memory[RingRight(c) + base], block + kAdmaBlockBytes / 2, kAdmaBlockBytes / 2);
}

void Spu2::State::AdmaClear(int c) {
  std::fill_n(&memory[RingLeft(c)], kRingSize, u16{0});
  std::fill_n(&memory[RingRight(c)], kRingSize, u16{0});
}

void Spu2::State::UpdateTaps(Core& c) {
  ReverbTaps& t = c.taps;
  t.valid = true;
  const u32 end = (u32{c.eea} << 16) | 0xFFFF;
  t.size = c.esa <= end ? end - c.esa + 1 : 0;
  if (t.size == 0) return;
  for (int i = 0; i < kReverbAddrCount; ++i) t.dst[i] = c.reverbAddr[i] % t.size;
  if (c.reverbPos >= t.size) c.reverbPos = 0;
  const int iir[4] = {SAME_L_DST, SAME_R_DST, DIFF_L_DST, DIFF_R_DST};
  for (int i = 0; i < 4; ++i) t.dstPrev[i] = (t.dst[iir[i]] + t.size - 1) % t.size;
  const u32 apf1 = c.reverbAddr[APF1_SIZE] % t.size, apf2 = c.reverbAddr[APF2_SIZE] % t.size;
  t.apfSrc[0] = (t.dst[APF1_L_DST] + t.size - apf1) % t.size;
  t.apfSrc[1] = (t.dst[APF1_R_DST] + t.size - apf1) % t.size;
  t.apfSrc[2] = (t.dst[APF2_L_DST] + t.size - apf2) % t.size;
  t.apfSrc[3] = (t.dst[APF2_R_DST] + t.size - apf2) % t.size;
}

// One 24 kHz step of the reverb on one input pair; leaves its output in reverbL/R.
void Spu2::State::ReverbTick(Core& c, int inL, int inR) {
  if (!c.taps.valid) UpdateTaps(c);
  const ReverbTaps& t = c.taps;
  c.reverbPrevL = c.reverbL;
  c.reverbPrevR = c.reverbR;
  if (t.size == 0) {
    c.reverbL = c.reverbR = 0;
    return;
  }
  const u32 pos = c.reverbPos;
  const u32 base = c.esa;
  const u32 size = t.size;
  auto at = [&](u32 offset) {
    u32 a = pos + offset;
    if (a >= size) a -= size;
    return base + a;
  };
  auto rd = [&](u32 offset) -> int { return static_cast<s16>(memory[at(offset)]); };
  const bool write = c.attr.effectWrite;
  auto wr = [&](u32 offset, int value) {
    if (write) memory[at(offset)] = static_cast<u16>(Clamp16(value));
  };
  auto vol = [&](int reg) -> int { return static_cast<s16>(c.vol[reg]); };

  const int wall = vol(WALL_VOL), iir = vol(IIR_VOL);
  const int lin = inL * vol(IN_COEF_L) >> 15;
  const int rin = inR * vol(IN_COEF_R) >> 15;
  auto reflect = [&](int in, u32 src, u32 dst, u32 dstPrev) {
    const int prev = rd(dstPrev);
    wr(dst, ((in + (rd(src) * wall >> 15) - prev) * iir >> 15) + prev);
  };
  reflect(lin, t.dst[SAME_L_SRC], t.dst[SAME_L_DST], t.dstPrev[0]);
  reflect(rin, t.dst[SAME_R_SRC], t.dst[SAME_R_DST], t.dstPrev[1]);
  reflect(lin, t.dst[DIFF_R_SRC], t.dst[DIFF_L_DST], t.dstPrev[2]);
  reflect(rin, t.dst[DIFF_L_SRC], t.dst[DIFF_R_DST], t.dstPrev[3]);

  int outL = (vol(COMB1_VOL) * rd(t.dst[COMB1_L_SRC]) + vol(COMB2_VOL) * rd(t.dst[COMB2_L_SRC]) +
              vol(COMB3_VOL) * rd(t.dst[COMB3_L_SRC]) + vol(COMB4_VOL) * rd(t.dst[COMB4_L_SRC])) >> 15;
  int outR = (vol(COMB1_VOL) * rd(t.dst[COMB1_R_SRC]) + vol(COMB2_VOL) * rd(t.dst[COMB2_R_SRC]) +
              vol(COMB3_VOL) * rd(t.dst[COMB3_R_SRC]) + vol(COMB4_VOL) * rd(t.dst[COMB4_R_SRC])) >> 15;
  auto allpass = [&](int out, int coef, u32 src, u32 dst) {
    const int delayed = rd(src);
    const int fed = out - (coef * delayed >> 15);
    wr(dst, fed);
    return (Clamp16(fed) * coef >> 15) + delayed;
  };
  outL = allpass(outL, vol(APF1_VOL), t.apfSrc[0], t.dst[APF1_L_DST]);
  outR = allpass(outR, vol(APF1_VOL), t.apfSrc[1], t.dst[APF1_R_DST]);
  outL = allpass(outL, vol(APF2_VOL), t.apfSrc[2], t.dst[APF2_L_DST]);
  outR = allpass(outR, vol(APF2_VOL), t.apfSrc[3], t.dst[APF2_R_DST]);
  c.reverbL = Clamp16(outL);
  c.reverbR = Clamp16(outR);
  c.reverbPos = pos + 1 == size ? 0 : pos + 1;
}

void Spu2::Run(std::uint32_t samplesToRun, std::int16_t* out) {
  State& s = *m_state;
  while (samplesToRun > 0) {
    const int phase = static_cast<int>(s.samples & (kChunk - 1));
    const int n = static_cast<int>(std::min<std::uint32_t>(samplesToRun, static_cast<std::uint32_t>(kChunk - phase)));
    if (phase == 0)
      for (int c = 0; c < kCores; ++c)
        if (s.AdmaActive(c)) s.AdmaRefill(c);

    for (int ci = 0; ci < kCores; ++ci) {
      Core& c = s.core[ci];
      std::fill_n(c.dryL, n, 0);
      std::fill_n(c.dryR, n, 0);
      std::fill_n(c.wetL, n, 0);
      std::fill_n(c.wetR, n, 0);
      for (int v = 0; v < kVoices; ++v) {
        Voice& vc = c.voice[v];
        if (vc.keyOn) s.KeyOn(c, v);
        if (vc.keyOff) {
          vc.keyOff = false;
          if (vc.env.phase != Phase::Off) s.StartPhase(vc, Phase::Release);
        }
        if (vc.env.phase == Phase::Off) {
          s.SkipVoice(c, v, n);
          continue;
        }
        s.RenderVoice(c, v, n);
        const u32 bit = 1u << v;
        if (c.vmixl & bit) AddTo(c.dryL, s.voiceL, n);
        if (c.vmixr & bit) AddTo(c.dryR, s.voiceR, n);
        if (c.vmixel & bit) AddTo(c.wetL, s.voiceL, n);
        if (c.vmixer & bit) AddTo(c.wetR, s.voiceR, n);
      }
    }

    const u32 ring = static_cast<u32>(s.samples & (kRingSize - 1));
    for (int i = 0; i < n; ++i) {
      const bool odd = ((s.samples + static_cast<std::uint64_t>(i)) & 1) != 0;
      int extL = 0, extR = 0;
      for (int ci = 0; ci < kCores; ++ci) {
        Core& c = s.core[ci];
        const Mmix m = c.mmix;
        const int vdl = Clamp16(c.dryL[i]), vdr = Clamp16(c.dryR[i]);
        const int vwl = Clamp16(c.wetL[i]), vwr = Clamp16(c.wetR[i]);
        const int inL = static_cast<s16>(s.memory[RingLeft(ci) + ring + static_cast<u32>(i)]) * c.bvol[0] >> 15;
        const int inR = static_cast<s16>(s.memory[RingRight(ci) + ring + static_cast<u32>(i)]) * c.bvol[1] >> 15;
        int dryL = (m.voiceDryL ? vdl : 0) + (m.inDryL ? inL : 0);
        int dryR = (m.voiceDryR ? vdr : 0) + (m.inDryR ? inR : 0);
        int wetL = (m.voiceWetL ? vwl : 0) + (m.inWetL ? inL : 0);
        int wetR = (m.voiceWetR ? vwr : 0) + (m.inWetR ? inR : 0);
        if (ci == 1) {  // core 0 has no external input
          const int xl = extL * c.avol[0] >> 15, xr = extR * c.avol[1] >> 15;
          dryL += m.extDryL ? xl : 0;
          dryR += m.extDryR ? xr : 0;
          wetL += m.extWetL ? xl : 0;
          wetR += m.extWetR ? xr : 0;
        }
        // The reverb runs on every second sample, on the pair's mean; its output is
        // interpolated between its last two results.
        c.reverbInL += Clamp16(wetL);
        c.reverbInR += Clamp16(wetR);
        int revL, revR;
        if (odd) {
          s.ReverbTick(c, c.reverbInL >> 1, c.reverbInR >> 1);
          c.reverbInL = c.reverbInR = 0;
          revL = (c.reverbPrevL + c.reverbL) >> 1;
          revR = (c.reverbPrevR + c.reverbR) >> 1;
        } else {
          revL = c.reverbL;
          revR = c.reverbR;
        }
        int outL = Clamp16(dryL + (revL * c.evol[0] >> 15));
        int outR = Clamp16(dryR + (revR * c.evol[1] >> 15));
        outL = Clamp16(outL * c.mvol[0] >> 15);
        outR = Clamp16(outR * c.mvol[1] >> 15);
        if (c.attr.mute || !c.attr.enable) outL = outR = 0;
        extL = outL;
        extR = outR;
      }
      if (out) {
        out[2 * i] = static_cast<s16>(extL);
        out[2 * i + 1] = static_cast<s16>(extR);
      }
    }
    s.samples += static_cast<std::uint64_t>(n);
    samplesToRun -= static_cast<std::uint32_t>(n);
    if (out) out += 2 * n;
  }
}

}  // namespace host::spu2
