// The I/O processor's sound library (libsd) under its console names: the sound
// processor's two cores through "entries" (parameters, switches, addresses, core
// attributes), the effect unit's presets, voice transfers and the looping block
// transfer that streams PCM into a core's input, with their interrupt handlers. Calls are
// made on the I/O processor (its threads, or its interrupt handlers for the status
// reads). Sound-memory addresses in this interface are byte addresses.
//
// An entry is (index << 8) | selector: selector bit 0 is the core, bits 1-5 the voice
// (SD_VOICE), bit 7 marks the core parameters of the 0x760 register area.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t SD_CORE_0 = 0;
inline constexpr std::uint16_t SD_CORE_1 = 1;
inline constexpr std::uint16_t SD_VOICE(int voice) { return static_cast<std::uint16_t>(voice << 1); }

// Voice parameters (sceSdSetParam / sceSdGetParam).
inline constexpr std::uint16_t SD_VP_VOLL = 0x00 << 8;
inline constexpr std::uint16_t SD_VP_VOLR = 0x01 << 8;
inline constexpr std::uint16_t SD_VP_PITCH = 0x02 << 8;
inline constexpr std::uint16_t SD_VP_ADSR1 = 0x03 << 8;
inline constexpr std::uint16_t SD_VP_ADSR2 = 0x04 << 8;
inline constexpr std::uint16_t SD_VP_ENVX = 0x05 << 8;   // read only
inline constexpr std::uint16_t SD_VP_VOLXL = 0x06 << 8;  // read only
inline constexpr std::uint16_t SD_VP_VOLXR = 0x07 << 8;  // read only
// Core parameters.
inline constexpr std::uint16_t SD_P_MMIX = (0x08 << 8) | 0x80;
inline constexpr std::uint16_t SD_P_MVOLL = (0x09 << 8) | 0x80;
inline constexpr std::uint16_t SD_P_MVOLR = (0x0A << 8) | 0x80;
inline constexpr std::uint16_t SD_P_EVOLL = (0x0B << 8) | 0x80;
inline constexpr std::uint16_t SD_P_EVOLR = (0x0C << 8) | 0x80;
inline constexpr std::uint16_t SD_P_AVOLL = (0x0D << 8) | 0x80;
inline constexpr std::uint16_t SD_P_AVOLR = (0x0E << 8) | 0x80;
inline constexpr std::uint16_t SD_P_BVOLL = (0x0F << 8) | 0x80;
inline constexpr std::uint16_t SD_P_BVOLR = (0x10 << 8) | 0x80;
inline constexpr std::uint16_t SD_P_MVOLXL = (0x11 << 8) | 0x80;  // read only
inline constexpr std::uint16_t SD_P_MVOLXR = (0x12 << 8) | 0x80;  // read only

// Switches: 24-bit voice masks (sceSdSetSwitch / sceSdGetSwitch).
inline constexpr std::uint16_t SD_S_PMON = 0x13 << 8;
inline constexpr std::uint16_t SD_S_NON = 0x14 << 8;
inline constexpr std::uint16_t SD_S_KON = 0x15 << 8;
inline constexpr std::uint16_t SD_S_KOFF = 0x16 << 8;
inline constexpr std::uint16_t SD_S_ENDX = 0x17 << 8;
inline constexpr std::uint16_t SD_S_VMIXL = 0x18 << 8;
inline constexpr std::uint16_t SD_S_VMIXEL = 0x19 << 8;
inline constexpr std::uint16_t SD_S_VMIXR = 0x1A << 8;
inline constexpr std::uint16_t SD_S_VMIXER = 0x1B << 8;

// Addresses, in bytes (sceSdSetAddr / sceSdGetAddr). The chip keeps halfword addresses:
// SSA, LSAX and NAX are block aligned (16 bytes), and EEA keeps only its top bits, so an
// effect area ends at the last byte of its 128 KB granule ((address | 0x1FFFF)).
inline constexpr std::uint16_t SD_A_ESA = 0x1C << 8;
inline constexpr std::uint16_t SD_A_EEA = 0x1D << 8;
inline constexpr std::uint16_t SD_A_TSA = 0x1E << 8;
inline constexpr std::uint16_t SD_A_IRQA = 0x1F << 8;
inline constexpr std::uint16_t SD_VA_SSA = 0x20 << 8;
inline constexpr std::uint16_t SD_VA_LSAX = 0x21 << 8;
inline constexpr std::uint16_t SD_VA_NAX = 0x22 << 8;

// Core attributes (sceSdSetCoreAttr / sceSdGetCoreAttr), with the core in bit 0.
inline constexpr std::uint16_t SD_C_EFFECT_ENABLE = 1 << 1;
inline constexpr std::uint16_t SD_C_IRQ_ENABLE = 2 << 1;
inline constexpr std::uint16_t SD_C_MUTE_ENABLE = 3 << 1;
inline constexpr std::uint16_t SD_C_NOISE_CLK = 4 << 1;
inline constexpr std::uint16_t SD_C_SPDIF_MODE = 5 << 1;

// Initialisation (sceSdInit): 0 resets the chip and every setting.
inline constexpr int SD_INIT_COLD = 0;

void sceSdSetParam(std::uint16_t entry, std::uint16_t value);
std::uint16_t sceSdGetParam(std::uint16_t entry);
void sceSdSetSwitch(std::uint16_t entry, std::uint32_t value);
std::uint32_t sceSdGetSwitch(std::uint16_t entry);
void sceSdSetAddr(std::uint16_t entry, std::uint32_t value);
std::uint32_t sceSdGetAddr(std::uint16_t entry);
void sceSdSetCoreAttr(std::uint16_t entry, std::uint16_t value);
std::uint16_t sceSdGetCoreAttr(std::uint16_t entry);

// Volumes. A voice or master level is written in the chip's fixed form: 0 to 0x3FFF is
// silence to full; -0x4000 to -1 (0xC000-0xFFFF) are the same levels with the phase
// inverted. host: the values 0x8000-0xBFFF would select the chip's volume sweeps, which
// the model does not have (it reports them); the exponential sweeps, whose values are
// the negative levels, cannot be asked for.

// ---- Initialisation ------------------------------------------------------------------

// Resets the chip (every voice keyed off and ended, volumes and switches zero), then:
// both cores enabled, master volume 0 (silence until the program sets it), MMIX 0xFF0
// on core 0 and 0xFFC on core 1, voices routed nowhere, no effect (mode off, areas
// ending at 0x1FFFF and 0x3FFFF), no transfer handler; the transfer interrupt handlers
// are installed on lines 36 and 40 and those lines enabled. -> 0.
int sceSdInit(int flag);

// ---- Effects (reverb) ----------------------------------------------------------------

// Effect modes: the preset in the low byte, SD_EFFECT_MODE_CLEAR to clear the work area
// when the mode is set.
inline constexpr int SD_EFFECT_MODE_OFF = 0;
inline constexpr int SD_EFFECT_MODE_ROOM = 1;
inline constexpr int SD_EFFECT_MODE_STUDIO_1 = 2;
inline constexpr int SD_EFFECT_MODE_STUDIO_2 = 3;
inline constexpr int SD_EFFECT_MODE_STUDIO_3 = 4;
inline constexpr int SD_EFFECT_MODE_HALL = 5;
inline constexpr int SD_EFFECT_MODE_SPACE = 6;
inline constexpr int SD_EFFECT_MODE_ECHO = 7;
inline constexpr int SD_EFFECT_MODE_DELAY = 8;
inline constexpr int SD_EFFECT_MODE_PIPE = 9;
inline constexpr int SD_EFFECT_MODE_CLEAR = 0x100;

// What the library does with them:
// - mode: the work area becomes the preset's size below the core's effect end address
//   (ESA = end - size + 1) and the preset's registers are written. This library has two
//   presets: off (0: a 64-byte area, every reverb volume 0, so the return is silence)
//   and hall (5: a 64 KB area, 1.4 s of delay lines at 24 kHz with reflections of
//   about 180 ms and a decay of about 2 s). host: the other presets are not modelled:
//   they are reported once and act as off.
// - depth_L / depth_R: how strongly the wet voices enter the hall: its input levels
//   (0x7FFF full; 0x4000 half).
// - delay and feedback: the echo and delay presets' parameters; kept (read back by
//   sceSdGetEffectAttr), no part of the hall.
// - SD_EFFECT_MODE_CLEAR: the work area is zeroed at once, so no earlier sound rings on.
// The effect return level is EVOL (SD_P_EVOLL/R); the area is written only while
// SD_C_EFFECT_ENABLE is on.
struct sceSdEffectAttr {
  int mode;
  short depth_L;
  short depth_R;
  int delay;
  int feedback;
};
inline constexpr std::uint32_t kSdEffectHallBytes = 0x10000;
inline constexpr std::uint32_t kSdEffectOffBytes = 0x40;

// -> 0, or -1 for a core other than 0 and 1.
int sceSdSetEffectAttr(int core, const sceSdEffectAttr* attr);
void sceSdGetEffectAttr(int core, sceSdEffectAttr* attr);

// ---- Transfers ------------------------------------------------------------------------

// Transfer modes.
inline constexpr std::uint16_t SD_TRANS_MODE_WRITE = 0;
inline constexpr std::uint16_t SD_TRANS_MODE_READ = 1;
inline constexpr std::uint16_t SD_TRANS_MODE_STOP = 2;
inline constexpr std::uint16_t SD_TRANS_BY_DMA = 0x0;
inline constexpr std::uint16_t SD_TRANS_BY_IO = 0x8;
inline constexpr std::uint16_t SD_BLOCK_LOOP = 0x10;
// Status reads.
inline constexpr short SD_TRANS_STATUS_CHECK = 0;
inline constexpr short SD_TRANS_STATUS_WAIT = 1;

// A voice transfer on channel 0 or 1 (the channel's DMA, whatever core's voices use the
// data): size bytes between I/O-processor memory at iopAddress and sound memory at
// spuAddress (mode SD_TRANS_MODE_WRITE or _READ, by DMA or I/O: the same here). It takes
// 10 us plus 50 ns a byte of machine time, after which the channel's transfer handler
// runs. -> the size, or -1 while the channel is busy (a transfer of either kind runs) or
// for a bad mode. A range outside the I/O processor's 2 MB is a device fault.
int sceSdVoiceTrans(short channel, std::uint16_t mode, std::uint8_t* iopAddress, std::uint32_t spuAddress, std::uint32_t size);
// SD_TRANS_STATUS_CHECK: 1 when the channel's voice transfer has ended (or none ran), 0
// while it runs. SD_TRANS_STATUS_WAIT: blocks the calling thread until it has ended; 1.
std::uint32_t sceSdVoiceTransStatus(short channel, short flag);

// Block transfer on channel c into core c's input: mode SD_TRANS_MODE_WRITE |
// SD_BLOCK_LOOP plays the buffer [iopAddress, iopAddress + size) in a loop, each 1024
// bytes being 256 left then 256 right samples (16-bit, 48 kHz); the channel's transfer
// handler runs each time the core has taken the last block of one half. size must be a
// multiple of 2048. startAddress (null: the buffer's start) is the block inside the buffer
// the transfer begins with (rounded down to a whole 1024-byte block). SD_TRANS_MODE_STOP
// stops it. -> 0, or -1 while the channel is busy,
// for a bad size, or for a mode this library does not have (a block transfer without
// SD_BLOCK_LOOP, or a read; reported once). A range outside the I/O processor's 2 MB is
// a device fault.
int sceSdBlockTrans(short channel, std::uint16_t mode, std::uint8_t* iopAddress, std::uint32_t size,
                    std::uint8_t* startAddress = nullptr);
// The half being sent in the top byte (0 or 1; it becomes the next one when the ended
// half's interrupt runs), the I/O-processor address of the next block in the low 24 bits.
std::uint32_t sceSdBlockTransStatus(short channel, short flag);

// The transfer handler of a channel: runs at interrupt time with the channel and arg;
// its result is not used. -> the previous handler.
using sceSdTransIntrHandler = int (*)(int channel, void* arg);
sceSdTransIntrHandler sceSdSetTransIntrHandler(int channel, sceSdTransIntrHandler handler, void* arg);

namespace host::libsd {
// A fresh machine: no transfers, no handlers, nothing initialised.
void Reset();
}  // namespace host::libsd
