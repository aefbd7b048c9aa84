// The sound processor model: reset, the registers by offset, transfers at TSA and the
// once-only reports.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/spu2/Spu2State.h"

namespace host::spu2 {

namespace {

// A 20-bit word address is split across two registers: 0x12345 has Hi 0x1 and Lo 0x2345.
u32 Hi(u32 address) { return (address >> 16) & 0xF; }
u32 Lo(u32 address) { return address & 0xFFFF; }
u32 SetHi(u32 address, u16 value) { return ((value & 0xFu) << 16) | (address & 0xFFFF); }
u32 SetLo(u32 address, u16 value) { return (address & 0xF0000) | value; }

// A 24-bit switch mask written half by half.
u32 SetMaskHalf(u32 mask, bool hi, u16 value) {
  // The high half keeps 8 bits, giving 24 voices. Writing 0x0105 to the high half of 0x001234
  // gives 0x051234.
  return hi ? ((mask & 0xFFFF) | (u32{value} & 0xFF) << 16) : ((mask & 0xFF0000) | value);
}
u16 MaskHalf(u32 mask, bool hi) { return static_cast<u16>(hi ? (mask >> 16) & 0xFF : mask & 0xFFFF); }

}  // namespace

// Messages longer than 255 characters are truncated. They go to the reporter when one is set,
// otherwise to stderr.
void Spu2::State::Say(const char* format, ...) {
  char text[256];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  if (reporter)
    reporter(text);
  else
    std::fprintf(stderr, "host: spu2: %s\n", text);
}

void Spu2::State::ReportOnce(u32 kind, const char* format, ...) {
  // Each kind is a bit in reported, so the first message of a kind is reported and later ones are
  // not.
  if (reported & kind) return;
  reported |= kind;
  char text[256];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  // The text is passed as an argument, not as the format, so a % in it is printed as it is.
  Say("%s", text);
}

// Reset runs at construction, so a new chip already has voice rates and ENDX set.
Spu2::Spu2() : m_state(std::make_unique<State>()) { Reset(); }
Spu2::~Spu2() = default;

void Spu2::Reset() {
  State& s = *m_state;
  std::fill(s.memory.begin(), s.memory.end(), u16{0});
  for (Core& c : s.core) {
    c = Core();
    c.endx = 0xFFFFFF;  // every voice reads ended
    // Rates derived from the cleared ADSR registers are computed now, because writes recompute
    // them only on change.
    for (Voice& vc : c.voice) SetRate(vc);
  }
  std::memset(s.spdif, 0, sizeof s.spdif);
  s.samples = 0;
}

std::uint64_t Spu2::SampleCount() const { return m_state->samples; }
void Spu2::SetAdmaSource(AdmaSource source) { m_state->adma = std::move(source); }
void Spu2::SetReporter(Reporter reporter) { m_state->reporter = std::move(reporter); }
std::uint16_t* Spu2::Memory() { return m_state->memory.data(); }
const std::uint16_t* Spu2::Memory() const { return m_state->memory.data(); }

std::uint16_t Spu2::Read(std::uint32_t offset) {
  State& s = *m_state;
  // Odd or out-of-range offsets read 0, and each distinct offset is reported once through
  // reportedOffsets.
  if (offset >= kRegisterSpan || (offset & 1)) {
    if (s.reportedOffsets.insert(offset).second) s.Say("read of register offset 0x%03x, which is not modelled", offset);
    return 0;
  }
  if (offset >= kCoreVolumes && offset < kCoreVolumes + kCores * kCoreVolumeStride) {
    const Core& c = s.core[(offset - kCoreVolumes) / kCoreVolumeStride];
    const int reg = static_cast<int>((offset - kCoreVolumes) % kCoreVolumeStride / 2);
    // MVOLX reads back the current master gain as a register value.
    if (reg == MVOLXL || reg == MVOLXR) return GainRegister(c.mvol[reg - MVOLXL]);
    return c.vol[reg];
  }
  if (offset >= kSpdifRegs && offset <= kSpdifRegsEnd) return s.spdif[(offset - kSpdifRegs) / 2];
  const int ci = offset >= kCoreStride ? 1 : 0;
  const Core& c = s.core[ci];
  const u32 r = offset - static_cast<u32>(ci) * kCoreStride;
  // Voice register slots not handled by this switch fall through to the later ranges and end as
  // unmodelled.
  if (r < kVoiceRegs + kVoices * 0x10) {
    const Voice& vc = c.voice[r >> 4];
    switch (r & 0xF) {
      case VOLL: return vc.voll;
      case VOLR: return vc.volr;
      case PITCH: return vc.pitch;
      case ADSR1: return vc.adsr1.raw;
      case ADSR2: return vc.adsr2.raw;
      case ENVX: return static_cast<u16>(vc.env.level);
      case VOLXL: return GainRegister(vc.gain[0]);
      case VOLXR: return GainRegister(vc.gain[1]);
    }
  }
  if (r >= kVoiceAddrs && r < kVoiceAddrs + kVoices * 0x0C) {
    const Voice& vc = c.voice[(r - kVoiceAddrs) / 0x0C];
    const u32 reg = (r - kVoiceAddrs) % 0x0C;
    const u32 address = reg < LSAX ? vc.ssa : reg < NAX ? vc.lsax : vc.nax;
    // Within each pair, the register with bit 1 set holds the low 16 bits and the other holds the
    // top 4.
    return static_cast<u16>(reg & 2 ? Lo(address) : Hi(address));
  }
  if (r >= kReverbAddrs && r < EEA) {
    const u32 address = c.reverbAddr[(r - kReverbAddrs) / 4];
    return static_cast<u16>(r & 2 ? Lo(address) : Hi(address));
  }
  switch (r) {
    case PMON: case PMON + 2: return MaskHalf(c.pmon, r & 2);
    case NON: case NON + 2: return MaskHalf(c.non, r & 2);
    case VMIXL: case VMIXL + 2: return MaskHalf(c.vmixl, r & 2);
    case VMIXEL: case VMIXEL + 2: return MaskHalf(c.vmixel, r & 2);
    case VMIXR: case VMIXR + 2: return MaskHalf(c.vmixr, r & 2);
    case VMIXER: case VMIXER + 2: return MaskHalf(c.vmixer, r & 2);
    case KON: case KON + 2: return MaskHalf(c.kon, r & 2);
    case KOFF: case KOFF + 2: return MaskHalf(c.koff, r & 2);
    case ENDX: case ENDX + 2: return MaskHalf(c.endx, r & 2);
    case MMIX: return c.mmix.raw;
    case ATTR: return c.attr.raw;
    case IRQA: return static_cast<u16>(Hi(c.irqa));
    case IRQA + 2: return static_cast<u16>(Lo(c.irqa));
    case TSA: return static_cast<u16>(Hi(c.tsa));
    case TSA + 2: return static_cast<u16>(Lo(c.tsa));
    case ADMAS: return c.admas;
    case ESA: return static_cast<u16>(Hi(c.esa));
    case ESA + 2: return static_cast<u16>(Lo(c.esa));
    case EEA: return c.eea;
    // STATX and DATA read as 0.
    case STATX: return 0;
    case DATA: return 0;
    default: break;
  }
  if (s.reportedOffsets.insert(offset).second) s.Say("read of register offset 0x%03x, which is not modelled", offset);
  return 0;
}

void Spu2::Write(std::uint32_t offset, std::uint16_t value) {
  State& s = *m_state;
  // Each unknown offset is reported once, with the first value written to it.
  auto unknown = [&] {
    if (s.reportedOffsets.insert(offset).second)
      s.Say("write of 0x%04x to register offset 0x%03x, which is not modelled", value, offset);
  };
  if (offset >= kRegisterSpan || (offset & 1)) return unknown();
  if (offset >= kCoreVolumes && offset < kCoreVolumes + kCores * kCoreVolumeStride) {
    const int ci = static_cast<int>((offset - kCoreVolumes) / kCoreVolumeStride);
    Core& c = s.core[ci];
    const int reg = static_cast<int>((offset - kCoreVolumes) % kCoreVolumeStride / 2);
    if (reg == MVOLXL || reg == MVOLXR) return;  // read-only
    c.vol[reg] = value;
    switch (reg) {
      case MVOLL:
      case MVOLR:
        // With the sweep bit set, the register keeps the value but the applied gain stays as
        // before.
        if (value & 0x8000)
          s.ReportOnce(kReportSweep, "volume sweeps are not modelled (core %d MVOL%c 0x%04x): the volume stays", ci,
                       reg == MVOLL ? 'L' : 'R', value);
        else
          c.mvol[reg - MVOLL] = FixedGain(value);
        break;
      case EVOLL: case EVOLR: c.evol[reg - EVOLL] = PlainGain(value); break;
      case AVOLL: case AVOLR: c.avol[reg - AVOLL] = PlainGain(value); break;
      case BVOLL: case BVOLR: c.bvol[reg - BVOLL] = PlainGain(value); break;
      default: break;  // the reverb's volumes are read as they stand
    }
    return;
  }
  if (offset >= kSpdifRegs && offset <= kSpdifRegsEnd) {
    s.spdif[(offset - kSpdifRegs) / 2] = value;
    return;
  }
  const int ci = offset >= kCoreStride ? 1 : 0;
  Core& c = s.core[ci];
  const u32 r = offset - static_cast<u32>(ci) * kCoreStride;
  if (r < kVoiceRegs + kVoices * 0x10) {
    const int v = static_cast<int>(r >> 4);
    Voice& vc = c.voice[v];
    switch (r & 0xF) {
      case VOLL:
      case VOLR: {
        const int side = (r & 0xF) == VOLL ? 0 : 1;
        (side ? vc.volr : vc.voll) = value;
        if (value & 0x8000)
          s.ReportOnce(kReportSweep, "volume sweeps are not modelled (core %d voice %d VOL%c 0x%04x): the volume stays",
                       ci, v, side ? 'R' : 'L', value);
        else
          vc.gain[side] = FixedGain(value);
        break;
      }
      case PITCH: vc.pitch = value; break;
      // A new ADSR value recomputes the voice's derived rates.
      case ADSR1: vc.adsr1.raw = value; SetRate(vc); break;
      case ADSR2: vc.adsr2.raw = value; SetRate(vc); break;
      default: break;  // ENVX and VOLX are read-only
    }
    return;
  }
  if (r >= kVoiceAddrs && r < kVoiceAddrs + kVoices * 0x0C) {
    Voice& vc = c.voice[(r - kVoiceAddrs) / 0x0C];
    const u32 reg = (r - kVoiceAddrs) % 0x0C;
    u32& address = reg < LSAX ? vc.ssa : reg < NAX ? vc.lsax : vc.nax;
    // Clearing the low 3 bits aligns to an 8-word block: 0x1235 becomes 0x1230.
    address = (reg & 2 ? SetLo(address, value) : SetHi(address, value)) & ~7u;  // block aligned
    // Records that the loop address was set by a write.
    if (reg >= LSAX && reg < NAX) vc.lsaxWritten = true;
    return;
  }
  if (r >= kReverbAddrs && r < EEA) {
    u32& address = c.reverbAddr[(r - kReverbAddrs) / 4];
    address = r & 2 ? SetLo(address, value) : SetHi(address, value);
    // A changed reverb address marks the derived taps stale, and the same happens for ATTR, ESA
    // and EEA below.
    c.taps.valid = false;
    return;
  }
  const bool hi = r & 2;
  switch (r) {
    case PMON: case PMON + 2:
      c.pmon = SetMaskHalf(c.pmon, hi, value);
      if (c.pmon)
        s.ReportOnce(kReportPitchModulation, "pitch modulation is not modelled (core %d PMON 0x%06x)", ci, c.pmon);
      return;
    case NON: case NON + 2:
      c.non = SetMaskHalf(c.non, hi, value);
      if (c.non) s.ReportOnce(kReportNoise, "noise is not modelled (core %d NON 0x%06x)", ci, c.non);
      return;
    case VMIXL: case VMIXL + 2: c.vmixl = SetMaskHalf(c.vmixl, hi, value); return;
    case VMIXEL: case VMIXEL + 2: c.vmixel = SetMaskHalf(c.vmixel, hi, value); return;
    case VMIXR: case VMIXR + 2: c.vmixr = SetMaskHalf(c.vmixr, hi, value); return;
    case VMIXER: case VMIXER + 2: c.vmixer = SetMaskHalf(c.vmixer, hi, value); return;
    case KON: case KON + 2: {
      c.kon = SetMaskHalf(c.kon, hi, value);
      // Only the voices named in this write are keyed. A high-half write of 0x0003 keys voices 16
      // and 17, whatever the other half of kon holds.
      const u32 bits = hi ? (u32{value} & 0xFF) << 16 : value;
      for (int v = 0; v < kVoices; ++v)
        if (bits & (1u << v)) {
          c.voice[v].keyOn = true;
          // A key-on cancels a pending key-off.
          c.voice[v].keyOff = false;
        }
      // Voices keyed on no longer read as ended.
      c.endx &= ~bits;
      return;
    }
    case KOFF: case KOFF + 2: {
      c.koff = SetMaskHalf(c.koff, hi, value);
      const u32 bits = hi ? (u32{value} & 0xFF) << 16 : value;
      for (int v = 0; v < kVoices; ++v)
        if (bits & (1u << v)) c.voice[v].keyOff = true;
      return;
    }
    case ENDX: case ENDX + 2:
      c.endx &= hi ? 0xFFFFu : 0xFF0000u;  // a write clears the half it names
      return;
    case MMIX: c.mmix.raw = value; return;
    case ATTR: {
      const bool irqBefore = c.attr.irqEnable;
      c.attr.raw = value;
      c.taps.valid = false;
      // Reported only when the enable bit goes from clear to set.
      if (c.attr.irqEnable && !irqBefore)
        s.ReportOnce(kReportIrq, "the IRQ address is not modelled (core %d ATTR 0x%04x, IRQA 0x%05x): it never interrupts",
                     ci, value, c.irqa);
      return;
    }
    case IRQA: c.irqa = SetHi(c.irqa, value); return;
    case IRQA + 2: c.irqa = SetLo(c.irqa, value); return;
    case TSA: c.tsa = SetHi(c.tsa, value); return;
    case TSA + 2: c.tsa = SetLo(c.tsa, value); return;
    case DATA:
      // Each DATA write stores one word at TSA and steps TSA on, wrapping through kAddressMask.
      s.memory[c.tsa] = value;
      c.tsa = (c.tsa + 1) & kAddressMask;
      return;
    case ADMAS: {
      const bool before = s.AdmaActive(ci);
      c.admas = value;
      const bool after = s.AdmaActive(ci);
      // At a refill point the run's own refill takes the first block.
      if (after && !before && s.samples % kAdmaBlockSamples != 0) s.AdmaRefill(ci);
      // Turning AutoDMA off clears the core's AutoDMA state.
      if (before && !after) s.AdmaClear(ci);
      return;
    }
    case ESA: c.esa = SetHi(c.esa, value); c.taps.valid = false; return;
    case ESA + 2: c.esa = SetLo(c.esa, value); c.taps.valid = false; return;
    // Only 4 bits are kept: EEA is the top of a 20-bit address.
    case EEA: c.eea = value & 0xF; c.taps.valid = false; return;
    case STATX: return;
    default: break;
  }
  unknown();
}

void Spu2::DmaWrite(int core, const std::uint8_t* data, std::uint32_t bytes) {
  State& s = *m_state;
  Core& c = s.core[core & 1];
  // Bytes are packed little-endian into words. With an odd count, the last word keeps its existing
  // high byte, so 3 bytes write one full word and the low byte of the next.
  for (u32 i = 0; i < bytes; i += 2) {
    const u16 lo = data[i];
    const u16 hi = i + 1 < bytes ? data[i + 1] : (s.memory[c.tsa] >> 8);
    s.memory[c.tsa] = static_cast<u16>(lo | hi << 8);
    c.tsa = (c.tsa + 1) & kAddressMask;
  }
}

void Spu2::DmaRead(int core, std::uint8_t* data, std::uint32_t bytes) {
  State& s = *m_state;
  Core& c = s.core[core & 1];
  for (u32 i = 0; i < bytes; i += 2) {
    const u16 h = s.memory[c.tsa];
    data[i] = static_cast<u8>(h);
    // With an odd count, the last word's high byte is not copied, but TSA still advances past that
    // word.
    if (i + 1 < bytes) data[i + 1] = static_cast<u8>(h >> 8);
    c.tsa = (c.tsa + 1) & kAddressMask;
  }
}

}  // namespace host::spu2
