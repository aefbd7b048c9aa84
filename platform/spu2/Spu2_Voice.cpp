// The voices: key-on and key-off, stepping through ADPCM blocks with their loop flags,
// the envelope (ADSR) and one voice's output over a pass.
#include <algorithm>

#include "platform/spu2/Spu2Interp.h"
#include "platform/spu2/Spu2State.h"

namespace host::spu2 {

namespace {

// sustainLevel 0-15 gives a target of 0x800 to 0x8000; at 15 the target is above kLevelMax, so a
// decay that starts at 0x7FFF passes straight to sustain.
int SustainTarget(const Voice& vc) { return (vc.adsr1.sustainLevel + 1) * 0x800; }

// Moves on from a phase whose end the level has reached.
void CheckPhaseEnd(Voice& vc);

// The counter restarts and the rate is worked out again, then the phase's end is checked at once,
// so a phase whose end the level already meets is skipped; this can chain, for example Attack to
// Decay to Sustain in one call.
void EnterPhase(Voice& vc, Phase phase) {
  vc.env.phase = phase;
  vc.env.counter = 0;
  SetRate(vc);
  CheckPhaseEnd(vc);
}

void CheckPhaseEnd(Voice& vc) {
  Envelope& e = vc.env;
  switch (e.phase) {
    case Phase::Attack:
      if (e.level >= kLevelMax) EnterPhase(vc, Phase::Decay);
      break;
    case Phase::Decay:
      if (e.level <= SustainTarget(vc)) EnterPhase(vc, Phase::Sustain);
      break;
    case Phase::Sustain:
      // A falling sustain ends the voice at 0; a rising one that reaches the top is marked
      // settled, so StepEnvelope stops stepping it.
      if (e.decrease && e.level == 0) {
        EnterPhase(vc, Phase::Off);
      } else if (!e.decrease && e.level == kLevelMax) {
        e.settled = true;
      }
      break;
    case Phase::Release:
      if (e.level == 0) EnterPhase(vc, Phase::Off);
      break;
    case Phase::Off:
      break;
  }
}

// One envelope step (one output sample).
inline void StepEnvelope(Voice& vc) {
  Envelope& e = vc.env;
  if (e.never || e.settled) return;
  int counterInc = e.counterInc;
  // An exponential rise above 0x6000 steps a quarter as often.
  if (e.exponential && !e.decrease && e.level > 0x6000) counterInc >>= 2;
  // The counter gains at least 1 a sample, so a counterInc of 0 still steps once every 0x8000
  // samples.
  e.counter += counterInc < 1 ? 1 : counterInc;
  if (e.counter < 0x8000) return;
  e.counter = 0;
  int inc = e.inc;
  // An exponential fall scales the step by the level: -8 at level 0x4000 becomes -4.
  if (e.exponential && e.decrease) inc = inc * e.level >> 15;
  const int level = e.level + inc;
  e.level = level < 0 ? 0 : level > kLevelMax ? kLevelMax : level;
  CheckPhaseEnd(vc);
}

}  // namespace

void SetRate(Voice& vc) {
  Envelope& e = vc.env;
  int rate = 0;
  bool sevenBit = false;
  e.settled = false;
  switch (e.phase) {
    case Phase::Off:
      e.never = true;
      return;
    case Phase::Attack:
      rate = vc.adsr1.attackRate;
      e.exponential = vc.adsr1.attackExp;
      e.decrease = false;
      sevenBit = true;
      break;
    case Phase::Decay:
      rate = vc.adsr1.decayShift << 2;
      e.exponential = true;
      e.decrease = true;
      break;
    case Phase::Sustain:
      rate = vc.adsr2.sustainRate;
      e.exponential = vc.adsr2.sustainExp;
      e.decrease = vc.adsr2.sustainDecrease;
      sevenBit = true;
      break;
    case Phase::Release:
      rate = vc.adsr2.releaseShift << 2;
      e.exponential = vc.adsr2.releaseExp;
      e.decrease = true;
      break;
  }
  // Example: rising rate 0x20 gives shift 8 and step 0, so inc = 7 * 8 = 56 every sample. A
  // falling rate 0x35 gives shift 13 and step 1, so inc = -7 and counterInc = 0x2000: one step
  // every 4 samples.
  const int shift = rate >> 2;
  const int step = rate & 3;
  int inc = e.decrease ? -(8 - step) : 7 - step;
  if (shift < 11) inc *= 1 << (11 - shift);
  e.inc = inc;
  e.counterInc = shift > 11 ? (shift - 11 >= 16 ? 0 : 0x8000 >> (shift - 11)) : 0x8000;
  // Only the 7-bit rates (attack, sustain) can be all ones; decay and release always step.
  e.never = sevenBit && rate == 0x7F;
  if (e.phase == Phase::Sustain && !e.decrease && e.level == kLevelMax) e.settled = true;
}

void Spu2::State::StartPhase(Voice& vc, Phase phase) { EnterPhase(vc, phase); }

void Spu2::State::LoadBlock(Voice& vc, bool decode) {
  // The block address is rounded down to 8 halfwords (16 bytes) and wrapped into sound memory.
  const u16* block = &memory[vc.nax & kAddressMask & ~7u];
  vc.header = block[0];
  const AdpcmHeader h{vc.header};
  if (h.loopStart && !vc.lsaxWritten) vc.lsax = vc.nax;
  if (decode) AdpcmDecodeBlock(reinterpret_cast<const u8*>(block), vc.decoded, vc.s1, vc.s2);
}

bool Spu2::State::NextBlock(Core& c, int v, bool decode) {
  Voice& vc = c.voice[v];
  const AdpcmHeader h{vc.header};
  bool silence = false;
  if (h.loopEnd) {
    c.endx |= 1u << v;
    // LOOP_END always returns to LSAX and sets ENDX, with or without LOOP; only the silence
    // depends on LOOP.
    vc.nax = vc.lsax;
    silence = !h.loop;  // a one-shot's end: the voice falls silent; it keeps stepping
  } else {
    vc.nax = (vc.nax + 8) & kAddressMask;
  }
  LoadBlock(vc, decode);
  return silence;
}

void Spu2::State::KeyOn(Core& c, int v) {
  Voice& vc = c.voice[v];
  vc.keyOn = false;
  // The pitch counter, ADPCM history and interpolation history all restart, so nothing from the
  // last sound leaks into the new one.
  vc.nax = vc.ssa;
  vc.lsaxWritten = false;
  vc.counter = 0;
  vc.s1 = vc.s2 = 0;
  for (s16& h : vc.hist) h = 0;
  LoadBlock(vc, true);
  vc.index = 0;
  vc.env.level = 0;
  EnterPhase(vc, Phase::Attack);
}

void Spu2::State::RenderVoice(Core& c, int v, int n) {
  Voice& vc = c.voice[v];
  const u32 step = vc.pitch > kPitchMax ? kPitchMax : vc.pitch;
  // The source samples the pass takes, after the four it starts with: source[k .. k + 3]
  // are the last four once k have been taken.
  const int take = static_cast<int>((vc.counter + step * static_cast<u32>(n)) >> 12);
  s32* source = voiceSource;
  for (int i = 0; i < 4; ++i) source[i] = vc.hist[i];
  int silentFrom = -1;  // taking this sample ends a one-shot: silence from there on
  int index = vc.index;
  for (int got = 0; got < take;) {
    if (index == kAdpcmBlockSamples) {
      // silentFrom is the count taken when the one-shot's end was passed.
      if (NextBlock(c, v, true) && silentFrom < 0) silentFrom = got;
      index = 0;
    }
    const int now = std::min(take - got, kAdpcmBlockSamples - index);
    for (int i = 0; i < now; ++i) source[4 + got + i] = vc.decoded[index + i];
    index += now;
    got += now;
  }
  vc.index = index;
  for (int i = 0; i < 4; ++i) vc.hist[i] = static_cast<s16>(source[take + i]);

  const s32 gainL = vc.gain[0], gainR = vc.gain[1];
  u32 counter = vc.counter;
  int i = 0;
  for (; i < n; ++i) {
    // Output stops at the first sample whose window would reach past the one-shot's end; the rest
    // of the pass is zero.
    if (silentFrom >= 0 && static_cast<int>((counter + step) >> 12) > silentFrom) {
      vc.env.level = 0;
      EnterPhase(vc, Phase::Off);
      break;
    }
    StepEnvelope(vc);
    counter += step;
    // The whole part of the counter picks the four-sample window and bits 4-11 pick the kernel
    // row.
    const s32* s = source + (counter >> 12);
    const auto& k = kInterp.row[(counter >> 4) & 0xFF];
    int sample = (k[0] * s[0] + k[1] * s[1] + k[2] * s[2] + k[3] * s[3]) >> 15;
    const int level = vc.env.level;
    // A full level counts as exactly one, so 0x7FFF passes the sample unchanged.
    sample = sample * (level == kLevelMax ? kUnity : level) >> 15;
    voiceL[i] = sample * gainL >> 15;
    voiceR[i] = sample * gainR >> 15;
  }
  for (; i < n; ++i) voiceL[i] = voiceR[i] = 0;
  // Only the fraction is kept; the whole samples were taken above.
  vc.counter = (vc.counter + step * static_cast<u32>(n)) & 0xFFF;
}

void Spu2::State::SkipVoice(Core& c, int v, int n) {
  Voice& vc = c.voice[v];
  const u32 step = vc.pitch > kPitchMax ? kPitchMax : vc.pitch;
  // The same counter arithmetic as RenderVoice, without decoding; NextBlock still sets ENDX and
  // follows the loops.
  const u32 total = vc.counter + step * static_cast<u32>(n);
  vc.counter = total & 0xFFF;
  u32 take = total >> 12;
  while (take > 0) {
    if (vc.index == kAdpcmBlockSamples) {
      NextBlock(c, v, false);  // not playing: a one-shot's end changes nothing
      vc.index = 0;
    }
    const u32 now = std::min<u32>(take, static_cast<u32>(kAdpcmBlockSamples - vc.index));
    vc.index += static_cast<int>(now);
    take -= now;
  }
}

}  // namespace host::spu2
