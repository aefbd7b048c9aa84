// The sound library: entries onto the sound processor's registers, the effect presets,
// and the transfers with their interrupt handlers, on the sound device
// (platform/sound/SoundDevice.h), which keeps the chip on the machine clock.
#include "platform/libsd/libsd.h"
#include "platform/libsd/libsd_Effects.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/iop/iopkernel.h"
#include "platform/machine/EeGameCode.h"
#include "platform/machine/Machine.h"
#include "platform/mem/ConsoleMemory.h"
#include "platform/sound/SoundDevice.h"
#include "platform/spu2/Spu2Registers.h"

namespace {

using std::uint16_t;
using std::uint32_t;
namespace spu2 = host::spu2;

// State the sound registers do not hold: a transfer handler and its argument per channel, the last
// effect attribute per core, and flags that print each unmodelled-mode message once until Reset.
struct Library {
  sceSdTransIntrHandler handler[2] = {nullptr, nullptr};
  void* handlerArg[2] = {nullptr, nullptr};
  int blockHalf[2] = {0, 0};  // the half being sent, as the status reports it
  sceSdEffectAttr effect[2] = {};
  uint16_t spdifMode = 0;
  bool reportedBlockMode = false;
  bool reportedPreset = false;
};

// Cleared whole by host::libsd::Reset; sceSdInit resets only the channel fields and the effect
// attributes.
Library g;

// An entry packs bit 0 as the core, bits 1 to 5 as the voice and bits 8 up as the register index:
// 0x0305 is core 1, voice 2, index 3.
int CoreOf(uint16_t entry) { return entry & 1; }
int VoiceOf(uint16_t entry) { return (entry >> 1) & 0x1F; }
int IndexOf(uint16_t entry) { return entry >> 8; }
uint32_t CoreBase(int core) { return static_cast<uint32_t>(core) * spu2::kCoreStride; }

uint16_t Read(uint32_t offset) { return host::sound::ReadRegister(offset); }
void Write(uint32_t offset, uint16_t value) { host::sound::WriteRegister(offset, value); }

// The register of a parameter entry; false for none (a voice above 23, an unknown index).
bool ParamRegister(uint16_t entry, uint32_t* offset) {
  const int core = CoreOf(entry), index = IndexOf(entry);
  // Indexes 0 to 7 are voice registers, 0x10 bytes per voice and 2 per index: entry 0x0305 gives
  // CoreBase(1) + 2 * 0x10 + 3 * 2, CoreBase(1) + 0x26.
  if (index <= 7) {
    if (VoiceOf(entry) >= spu2::kVoices) return false;
    *offset = CoreBase(core) + static_cast<uint32_t>(VoiceOf(entry)) * 0x10 + static_cast<uint32_t>(index) * 2;
    return true;
  }
  if (index == 8) {
    *offset = CoreBase(core) + spu2::MMIX;
    return true;
  }
  // Indexes 9 to 0x12 sit in the separate core-volume block, 2 bytes each from index 9: entry
  // 0x0A00 is core 0's second volume register.
  if (index <= 0x12) {
    *offset = spu2::kCoreVolumes + static_cast<uint32_t>(core) * spu2::kCoreVolumeStride +
              static_cast<uint32_t>(index - 9) * 2;
    return true;
  }
  return false;
}

// Indexes 0x13 to 0x1B pick from kRegs in order, each a pair of 16-bit registers holding one bit
// per voice.
bool SwitchRegister(uint16_t entry, uint32_t* offset) {
  static constexpr uint32_t kRegs[] = {spu2::PMON,  spu2::NON,    spu2::KON,   spu2::KOFF,  spu2::ENDX,
                                       spu2::VMIXL, spu2::VMIXEL, spu2::VMIXR, spu2::VMIXER};
  // Entry index 0x15 gives 2, KON; anything below 0x13 or above 0x1B goes negative or past the
  // table and names no register.
  const int index = IndexOf(entry) - 0x13;
  if (index < 0 || index >= static_cast<int>(std::size(kRegs))) return false;
  *offset = CoreBase(CoreOf(entry)) + kRegs[index];
  return true;
}

// The hi register of an address entry (lo follows at +2); *voiceAddress for the
// block-aligned voice addresses.
bool AddrRegister(uint16_t entry, uint32_t* offset, bool* voiceAddress) {
  const uint32_t base = CoreBase(CoreOf(entry));
  *voiceAddress = false;
  switch (IndexOf(entry)) {
    case 0x1C: *offset = base + spu2::ESA; return true;
    case 0x1D: *offset = base + spu2::EEA; return true;
    case 0x1E: *offset = base + spu2::TSA; return true;
    case 0x1F: *offset = base + spu2::IRQA; return true;
    // Three address registers per voice, 0x0C bytes apart and 4 bytes per index: entry 0x2103 is
    // core 1, voice 1, index 0x21, at base + kVoiceAddrs + 0x0C + 4.
    case 0x20: case 0x21: case 0x22:
      if (VoiceOf(entry) >= spu2::kVoices) return false;
      *voiceAddress = true;
      *offset = base + spu2::kVoiceAddrs + static_cast<uint32_t>(VoiceOf(entry)) * 0x0C +
                static_cast<uint32_t>(IndexOf(entry) - 0x20) * 4;
      return true;
    default: return false;
  }
}

// Setters then write nothing; getters return 0.
void Unknown(const char* call, uint16_t entry) {
  std::fprintf(stderr, "host: libsd: %s: entry 0x%04x names no register\n", call, entry);
}

// The ATTR bits of a core attribute.
uint16_t AttrMask(uint16_t which) {
  // 0 marks a value that is not an ATTR attribute; the noise clock is a six-bit field in bits 8 to
  // 13, the others single bits.
  switch (which) {
    case SD_C_EFFECT_ENABLE: return 1u << 7;
    case SD_C_IRQ_ENABLE: return 1u << 6;
    case SD_C_MUTE_ENABLE: return 1u << 14;
    case SD_C_NOISE_CLK: return 0x3F00;
    default: return 0;
  }
}

// The I/O-processor address of a pointer the program passes; a pointer outside its
// memory is a device fault.
uint32_t IopAddress(const char* call, int channel, const std::uint8_t* p) {
  const std::uint8_t* ram = host::IopRam();
  if (!ram || p < ram || p >= ram + host::kIopRamSize)
    host::Fault("%s: channel %d: the buffer %p is not in the I/O processor's 2 MB", call, channel,
                static_cast<const void*>(p));
  // The offset into I/O processor memory: a pointer ram + 0x1000 gives 0x1000.
  return static_cast<uint32_t>(p - ram);
}

// The transfer interrupt of a channel (lines 36 and 40): the ended halves of a block
// transfer move the status on, then the program's handler runs.
int TransferInterrupt(void* arg) {
  // The channel number that sceSdInit registered as the handler's argument.
  const int channel = static_cast<int>(reinterpret_cast<std::intptr_t>(arg));
  const int ended = host::sound::TakeEndedHalves(channel);
  // Only the parity of the ended halves counts: one flips the half the status reports, two leave
  // it.
  g.blockHalf[channel] ^= ended & 1;
  if (g.handler[channel]) g.handler[channel](channel, g.handlerArg[channel]);
  return 1;
}

// reg is an index into the core-volume block, 2 bytes per register, like ParamRegister's indexes 9
// to 0x12.
void WriteCoreVolume(int core, int reg, uint16_t value) {
  Write(spu2::kCoreVolumes + static_cast<uint32_t>(core) * spu2::kCoreVolumeStride + static_cast<uint32_t>(reg) * 2,
        value);
}

}  // namespace

namespace host::libsd {

// Registers and interrupt handlers are not touched; only the library's own state goes back to its
// defaults.
void Reset() { g = Library(); }

}  // namespace host::libsd

void sceSdSetParam(uint16_t entry, uint16_t value) {
  host::HostCodeScope hostCode;
  uint32_t offset;
  if (!ParamRegister(entry, &offset)) return Unknown("sceSdSetParam", entry);
  const int index = IndexOf(entry);
  const bool level = index == 0 || index == 1 || index == 9 || index == 0xA;  // VOLL/R, MVOLL/R
  // A negative level -0x4000..-1 goes in as the fixed form's negative value.
  if (level && value >= 0xC000) value &= 0x7FFF;
  Write(offset, value);
}

uint16_t sceSdGetParam(uint16_t entry) {
  host::HostCodeScope hostCode;
  uint32_t offset;
  if (!ParamRegister(entry, &offset)) {
    Unknown("sceSdGetParam", entry);
    return 0;
  }
  return Read(offset);
}

void sceSdSetSwitch(uint16_t entry, uint32_t value) {
  host::HostCodeScope hostCode;
  uint32_t offset;
  if (!SwitchRegister(entry, &offset)) return Unknown("sceSdSetSwitch", entry);
  // Bits 0 to 15 go to the first register, bits 16 to 23 to the second; bits 24 and up are
  // dropped, so 0x00FFFFFF switches all 24 voices.
  Write(offset, static_cast<uint16_t>(value));
  Write(offset + 2, static_cast<uint16_t>((value >> 16) & 0xFF));
}

uint32_t sceSdGetSwitch(uint16_t entry) {
  host::HostCodeScope hostCode;
  uint32_t offset;
  if (!SwitchRegister(entry, &offset)) {
    Unknown("sceSdGetSwitch", entry);
    return 0;
  }
  // Rebuilds the 24-bit value, keeping only 8 bits of the second register.
  return Read(offset) | (uint32_t{Read(offset + 2)} & 0xFF) << 16;
}

void sceSdSetAddr(uint16_t entry, uint32_t value) {
  host::HostCodeScope hostCode;
  uint32_t offset;
  bool voice;
  if (!AddrRegister(entry, &offset, &voice)) return Unknown("sceSdSetAddr", entry);
  // Addresses come in bytes: the high register takes bits 17 to 20 and the low one bits 1 to 16;
  // 0x12346 gives 0 and 0x91A3.
  Write(offset, static_cast<uint16_t>((value >> 17) & 0xF));
  if (IndexOf(entry) == 0x1D) return;  // EEA: the top bits only
  const uint16_t lo = static_cast<uint16_t>(value >> 1);
  // Voice addresses drop the low three bits of the halfword address: 0x91A3 becomes 0x91A0, a
  // 16-byte boundary.
  Write(offset + 2, voice ? static_cast<uint16_t>(lo & 0xFFF8) : lo);
}

uint32_t sceSdGetAddr(uint16_t entry) {
  host::HostCodeScope hostCode;
  uint32_t offset;
  bool voice;
  if (!AddrRegister(entry, &offset, &voice)) {
    Unknown("sceSdGetAddr", entry);
    return 0;
  }
  const uint32_t hi = uint32_t{Read(offset)} & 0xF;
  // EEA keeps only its top bits, so the area ends at the last byte of a 0x20000-byte region: 0
  // reads as 0x1FFFF, 1 as 0x3FFFF.
  if (IndexOf(entry) == 0x1D) return hi << 17 | 0x1FFFF;
  // Bit 0 of a read-back address is always 0.
  return hi << 17 | uint32_t{Read(offset + 2)} << 1;
}

void sceSdSetCoreAttr(uint16_t entry, uint16_t value) {
  host::HostCodeScope hostCode;
  // Bit 0 of the entry picks the core; it is cleared to compare the attribute.
  const uint16_t which = entry & ~1u;
  if (which == SD_C_SPDIF_MODE) {
    g.spdifMode = value;  // S/PDIF output: kept, nothing of it is modelled
    return;
  }
  const uint16_t mask = AttrMask(which);
  if (!mask) return Unknown("sceSdSetCoreAttr", entry);
  const uint32_t attr = CoreBase(CoreOf(entry)) + spu2::ATTR;
  // A boolean attribute sets its bit for any non-zero value; the noise clock takes value & 0x3F
  // into bits 8 to 13. The read-modify-write keeps the other ATTR bits.
  const uint16_t bits = which == SD_C_NOISE_CLK ? static_cast<uint16_t>((value & 0x3F) << 8) : (value ? mask : 0);
  Write(attr, static_cast<uint16_t>((Read(attr) & ~mask) | bits));
}

uint16_t sceSdGetCoreAttr(uint16_t entry) {
  host::HostCodeScope hostCode;
  const uint16_t which = entry & ~1u;
  if (which == SD_C_SPDIF_MODE) return g.spdifMode;
  const uint16_t mask = AttrMask(which);
  if (!mask) {
    Unknown("sceSdGetCoreAttr", entry);
    return 0;
  }
  const uint16_t attr = Read(CoreBase(CoreOf(entry)) + spu2::ATTR);
  // Booleans read back as 0 or 1, the noise clock as its six-bit field.
  return which == SD_C_NOISE_CLK ? static_cast<uint16_t>((attr >> 8) & 0x3F) : (attr & mask) ? 1 : 0;
}

int sceSdInit(int flag) {
  host::HostCodeScope hostCode;
  (void)flag;  // every initialisation is a full one
  for (int channel = 0; channel < 2; ++channel) {
    // Transfers are stopped and handlers cleared before the registers are rewritten.
    host::sound::StopBlockTransfer(channel);
    g.handler[channel] = nullptr;
    g.handlerArg[channel] = nullptr;
    g.blockHalf[channel] = 0;
  }
  for (int core = 0; core < 2; ++core) {
    const uint32_t base = CoreBase(core);
    Write(base + spu2::ATTR, 0x8000);  // enabled; no effect writes, no IRQ, not muted
    // Keys off all voices in both halves of KOFF.
    for (uint32_t half : {0u, 2u}) Write(base + spu2::KOFF + half, 0xFFFF);
    for (uint32_t reg : {spu2::PMON, spu2::NON, spu2::VMIXL, spu2::VMIXEL, spu2::VMIXR, spu2::VMIXER})
      for (uint32_t half : {0u, 2u}) Write(base + reg + half, 0);
    for (int v = 0; v < spu2::kVoices; ++v)
      for (uint32_t reg : {spu2::VOLL, spu2::VOLR, spu2::PITCH, spu2::ADSR1, spu2::ADSR2})
        Write(base + static_cast<uint32_t>(v) * 0x10 + reg, 0);
    Write(base + spu2::MMIX, core == 0 ? 0xFF0 : 0xFFC);
    Write(base + spu2::ADMAS, 0);
    for (int reg = spu2::MVOLL; reg <= spu2::BVOLR; ++reg) WriteCoreVolume(core, reg, 0);
    Write(base + spu2::EEA, static_cast<uint16_t>(core));  // areas ending at 0x1FFFF and 0x3FFFF
    g.effect[core] = sceSdEffectAttr{};
    // Runs after EEA is written because sceSdSetEffectAttr reads EEA to place the effect area
    // below it.
    sceSdSetEffectAttr(core, &g.effect[core]);
  }
  for (int channel = 0; channel < 2; ++channel) {
    const int line = host::sound::kIntrLine[channel];
    // Each line's handler is released before TransferInterrupt is registered on it and the line
    // enabled.
    iop::ReleaseIntrHandler(line);
    iop::RegisterIntrHandler(line, 1, TransferInterrupt, reinterpret_cast<void*>(static_cast<std::intptr_t>(channel)));
    iop::EnableIntr(line);
  }
  return 0;
}

int sceSdSetEffectAttr(int core, const sceSdEffectAttr* attr) {
  host::HostCodeScope hostCode;
  if (core < 0 || core > 1 || !attr) return -1;
  // Only the low 8 bits are the mode; other bits, SD_EFFECT_MODE_CLEAR among them, are flags.
  const int mode = attr->mode & 0xFF;
  if (mode != SD_EFFECT_MODE_OFF && mode != SD_EFFECT_MODE_HALL && !g.reportedPreset) {
    g.reportedPreset = true;
    std::fprintf(stderr, "host: libsd: effect mode %d is not modelled: it acts as off\n", mode);
  }
  const host::libsd::EffectPreset& p = host::libsd::Preset(mode);
  const uint16_t eea = SD_A_EEA | static_cast<uint16_t>(core);
  const uint32_t end = sceSdGetAddr(eea);
  // The area ends at EEA and holds p.bytes bytes: with EEA 0x1FFFF and 0x4000 bytes it starts at
  // 0x1C000.
  const uint32_t start = end - p.bytes + 1;
  sceSdSetAddr(SD_A_ESA | static_cast<uint16_t>(core), start);
  const uint32_t base = CoreBase(core);
  for (int i = 0; i < spu2::kReverbAddrCount; ++i) {
    const uint32_t reg = base + spu2::kReverbAddrs + static_cast<uint32_t>(i) * 4;
    // The preset addresses are split into 4 high and 16 low bits and written as they are, without
    // the halving sceSdSetAddr applies.
    Write(reg, static_cast<uint16_t>((p.addr[i] >> 16) & 0xF));
    Write(reg + 2, static_cast<uint16_t>(p.addr[i]));
  }
  const int volumes[8] = {spu2::IIR_VOL,  spu2::COMB1_VOL, spu2::COMB2_VOL, spu2::COMB3_VOL,
                          spu2::COMB4_VOL, spu2::WALL_VOL,  spu2::APF1_VOL,  spu2::APF2_VOL};
  for (int i = 0; i < 8; ++i) WriteCoreVolume(core, volumes[i], p.volume[i]);
  const bool on = mode == SD_EFFECT_MODE_HALL;
  // Input depths are masked to 15 bits and written only for the hall mode; every other mode gets
  // 0, so no signal enters the effect.
  WriteCoreVolume(core, spu2::IN_COEF_L, on ? static_cast<uint16_t>(attr->depth_L & 0x7FFF) : 0);
  WriteCoreVolume(core, spu2::IN_COEF_R, on ? static_cast<uint16_t>(attr->depth_R & 0x7FFF) : 0);
  if (attr->mode & SD_EFFECT_MODE_CLEAR) {
    host::sound::WithChip([&](spu2::Spu2& chip) {
      // Clears end - start + 1 bytes, the area from ESA through EEA, inside the chip access.
      std::memset(chip.Memory() + start / 2, 0, end - start + 1);
    });
  }
  // Kept even for an unmodelled mode, so sceSdGetEffectAttr returns what the program set.
  g.effect[core] = *attr;
  return 0;
}

void sceSdGetEffectAttr(int core, sceSdEffectAttr* attr) {
  host::HostCodeScope hostCode;
  if (core < 0 || core > 1 || !attr) return;
  *attr = g.effect[core];
}

int sceSdVoiceTrans(short channel, uint16_t mode, std::uint8_t* iopAddress, uint32_t spuAddress, uint32_t size) {
  host::HostCodeScope hostCode;
  if (channel < 0 || channel > 1) return -1;
  // The low two mode bits give the direction; anything but write or read is refused before the
  // buffer is checked.
  const int direction = mode & 3;
  if (direction != SD_TRANS_MODE_WRITE && direction != SD_TRANS_MODE_READ) return -1;
  const uint32_t address = IopAddress("sceSdVoiceTrans", channel, iopAddress);
  if (host::sound::StartVoiceTransfer(channel, direction == SD_TRANS_MODE_WRITE, address, spuAddress, size) < 0)
    return -1;
  // The size passed in is the result once the transfer has started; a refusal from the sound
  // device gives -1.
  return static_cast<int>(size);
}

uint32_t sceSdVoiceTransStatus(short channel, short flag) {
  host::HostCodeScope hostCode;
  if (channel < 0 || channel > 1) return 1;
  // Without a wait, or inside an interrupt, it does not block: 1 when the transfer is done, 0
  // while busy.
  if (flag != SD_TRANS_STATUS_WAIT || iop::QueryIntrContext()) return host::sound::VoiceTransferBusy(channel) ? 0 : 1;
  while (host::sound::VoiceTransferBusy(channel)) {
    const std::uint64_t end = host::sound::VoiceTransferEnd(channel);
    const std::uint64_t now = host::Now();
    // Sleeps the remaining time rounded up to microseconds: 1500 ns left gives 2; an end already
    // passed while still busy gives 1.
    const std::uint64_t us = end > now ? (end - now + 999) / 1000 : 1;
    iop::DelayThread(static_cast<uint32_t>(us));
  }
  return 1;
}

int sceSdBlockTrans(short channel, uint16_t mode, std::uint8_t* iopAddress, uint32_t size, std::uint8_t* startAddress) {
  host::HostCodeScope hostCode;
  if (channel < 0 || channel > 1) return -1;
  if ((mode & 3) == SD_TRANS_MODE_STOP) {
    host::sound::StopBlockTransfer(channel);
    return 0;
  }
  // Only a looping write is modelled; anything else returns -1, with a message once per reset.
  if ((mode & 3) != SD_TRANS_MODE_WRITE || !(mode & SD_BLOCK_LOOP)) {
    if (!g.reportedBlockMode) {
      g.reportedBlockMode = true;
      std::fprintf(stderr, "host: libsd: block transfer mode 0x%x is not modelled (only a looping write)\n", mode);
    }
    return -1;
  }
  const uint32_t address = IopAddress("sceSdBlockTrans", channel, iopAddress);
  // Refused while a block or voice transfer is already running on the channel.
  if (host::sound::BlockTransferRunning(channel) || host::sound::VoiceTransferBusy(channel)) return -1;
  // Discards ended halves left from an earlier transfer so the first interrupt counts only this
  // one's.
  host::sound::TakeEndedHalves(channel);
  g.blockHalf[channel] = 0;
  // The offset of startAddress within the buffer: iopAddress + 0x800 in a 0x1000-byte buffer gives
  // 0x800; null or outside gives 0.
  const uint32_t start =
      startAddress && startAddress >= iopAddress && startAddress < iopAddress + size
          ? static_cast<uint32_t>(startAddress - iopAddress)
          : 0;
  return host::sound::StartBlockTransfer(channel, address, size, start);
}

uint32_t sceSdBlockTransStatus(short channel, short flag) {
  host::HostCodeScope hostCode;
  (void)flag;
  if (channel < 0 || channel > 1) return 0;
  // The half in bit 24 above the 24-bit transfer address: half 1 at 0x12000 gives 0x01012000; flag
  // is not used.
  return static_cast<uint32_t>(g.blockHalf[channel]) << 24 | (host::sound::BlockTransferAddress(channel) & 0xFFFFFF);
}

sceSdTransIntrHandler sceSdSetTransIntrHandler(int channel, sceSdTransIntrHandler handler, void* arg) {
  host::HostCodeScope hostCode;
  if (channel < 0 || channel > 1) return nullptr;
  // Returns the handler it replaces; the new one runs from TransferInterrupt after the half has
  // been updated.
  const sceSdTransIntrHandler previous = g.handler[channel];
  g.handler[channel] = handler;
  g.handlerArg[channel] = arg;
  return previous;
}
