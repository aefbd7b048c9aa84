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
  // The sums of full-scale products can pass 32 bits: they are taken in 64.
  auto reflect = [&](int in, u32 src, u32 dst, u32 dstPrev) {
    const int prev = rd(dstPrev);
    wr(dst, static_cast<int>((std::int64_t{in} + (rd(src) * wall >> 15) - prev) * iir >> 15) + prev);
  };
  auto comb = [&](u32 a, u32 b, u32 c3, u32 d) {
    const std::int64_t sum = std::int64_t{vol(COMB1_VOL)} * rd(a) + std::int64_t{vol(COMB2_VOL)} * rd(b) +
                             std::int64_t{vol(COMB3_VOL)} * rd(c3) + std::int64_t{vol(COMB4_VOL)} * rd(d);
    return static_cast<int>(sum >> 15);
  };
  reflect(lin, t.dst[SAME_L_SRC], t.dst[SAME_L_DST], t.dstPrev[0]);
  reflect(rin, t.dst[SAME_R_SRC], t.dst[SAME_R_DST], t.dstPrev[1]);
  reflect(lin, t.dst[DIFF_R_SRC], t.dst[DIFF_L_DST], t.dstPrev[2]);
  reflect(rin, t.dst[DIFF_L_SRC], t.dst[DIFF_R_DST], t.dstPrev[3]);

  int outL = comb(t.dst[COMB1_L_SRC], t.dst[COMB2_L_SRC], t.dst[COMB3_L_SRC], t.dst[COMB4_L_SRC]);
  int outR = comb(t.dst[COMB1_R_SRC], t.dst[COMB2_R_SRC], t.dst[COMB3_R_SRC], t.dst[COMB4_R_SRC]);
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

// One core over a pass: its voices' sums (already in dryL..wetR), the core input and,
// on core 1, core 0's output, gated by MMIX into dry and wet; the reverb on the wet;
// then the return, the master volume and mute. The result is left in outL/outR.
void Spu2::State::MixCore(int ci, int n, u32 ring) {
  Core& c = core[ci];
  const Mmix m = c.mmix;
  const s32 vdl = m.voiceDryL ? -1 : 0, vdr = m.voiceDryR ? -1 : 0, vwl = m.voiceWetL ? -1 : 0,
            vwr = m.voiceWetR ? -1 : 0;
  const s32 idl = m.inDryL ? -1 : 0, idr = m.inDryR ? -1 : 0, iwl = m.inWetL ? -1 : 0, iwr = m.inWetR ? -1 : 0;
  const s16* ringL = reinterpret_cast<const s16*>(&memory[RingLeft(ci) + ring]);
  const s16* ringR = reinterpret_cast<const s16*>(&memory[RingRight(ci) + ring]);
  const s32 bl = c.bvol[0], br = c.bvol[1];
  for (int i = 0; i < n; ++i) {
    const s32 inL = ringL[i] * bl >> 15, inR = ringR[i] * br >> 15;
    const s32 dl = Clamp16(c.dryL[i]), dr = Clamp16(c.dryR[i]);
    const s32 wl = Clamp16(c.wetL[i]), wr = Clamp16(c.wetR[i]);
    c.dryL[i] = (dl & vdl) + (inL & idl);
    c.dryR[i] = (dr & vdr) + (inR & idr);
    c.wetL[i] = (wl & vwl) + (inL & iwl);
    c.wetR[i] = (wr & vwr) + (inR & iwr);
  }
  if (ci == 1) {  // core 0 has no external input: core 1's is core 0's output
    const Core& c0 = core[0];
    const s32 xdl = m.extDryL ? -1 : 0, xdr = m.extDryR ? -1 : 0, xwl = m.extWetL ? -1 : 0, xwr = m.extWetR ? -1 : 0;
    const s32 al = c.avol[0], ar = c.avol[1];
    for (int i = 0; i < n; ++i) {
      const s32 xl = c0.outL[i] * al >> 15, xr = c0.outR[i] * ar >> 15;
      c.dryL[i] += xl & xdl;
      c.dryR[i] += xr & xdr;
      c.wetL[i] += xl & xwl;
      c.wetR[i] += xr & xwr;
    }
  }
  const s32 el = c.evol[0], er = c.evol[1], ml = c.mvol[0], mr = c.mvol[1];
  const bool silent = c.attr.mute || !c.attr.enable;
  std::uint64_t at = samples;
  for (int i = 0; i < n; ++i, ++at) {
    // The reverb runs on every second sample, on the pair's mean; its output is
    // interpolated between its last two results.
    c.reverbInL += Clamp16(c.wetL[i]);
    c.reverbInR += Clamp16(c.wetR[i]);
    s32 revL, revR;
    if (at & 1) {
      ReverbTick(c, c.reverbInL >> 1, c.reverbInR >> 1);
      c.reverbInL = c.reverbInR = 0;
      revL = (c.reverbPrevL + c.reverbL) >> 1;
      revR = (c.reverbPrevR + c.reverbR) >> 1;
    } else {
      revL = c.reverbL;
      revR = c.reverbR;
    }
    const s32 outL = Clamp16(Clamp16(c.dryL[i] + (revL * el >> 15)) * ml >> 15);
    const s32 outR = Clamp16(Clamp16(c.dryR[i] + (revR * er >> 15)) * mr >> 15);
    c.outL[i] = silent ? 0 : outL;
    c.outR[i] = silent ? 0 : outR;
  }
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
    for (int ci = 0; ci < kCores; ++ci) s.MixCore(ci, n, ring);
    if (out) {
      const Core& c1 = s.core[1];
      for (int i = 0; i < n; ++i) {
        out[2 * i] = static_cast<s16>(c1.outL[i]);
        out[2 * i + 1] = static_cast<s16>(c1.outR[i]);
      }
    }
    s.samples += static_cast<std::uint64_t>(n);
    samplesToRun -= static_cast<std::uint32_t>(n);
    if (out) out += 2 * n;
  }
}

}  // namespace host::spu2
