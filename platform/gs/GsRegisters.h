// Addresses of the graphics synthesiser's registers.
#pragma once

#include <cstdint>

namespace host::gs {

// General-purpose registers: the A+D address of each.
enum Reg : std::uint8_t {
  // Each value is the register's address in an A+D write; the addresses skipped between them
  // (0x0B, 0x0E to 0x13 and others) have no register named here.
  kRegPrim = 0x00,
  kRegRgbaq = 0x01,
  kRegSt = 0x02,
  kRegUv = 0x03,
  kRegXyzf2 = 0x04,
  kRegXyz2 = 0x05,
  // Pairs named _1 and _2, here and below, sit at consecutive addresses, with _1 at the even one.
  kRegTex0_1 = 0x06,
  kRegTex0_2 = 0x07,
  kRegClamp1 = 0x08,
  kRegClamp2 = 0x09,
  kRegFog = 0x0A,
  kRegXyzf3 = 0x0C,
  kRegXyz3 = 0x0D,
  kRegTex1_1 = 0x14,
  kRegTex1_2 = 0x15,
  kRegTex2_1 = 0x16,
  kRegTex2_2 = 0x17,
  kRegXyoffset1 = 0x18,
  kRegXyoffset2 = 0x19,
  kRegPrmodecont = 0x1A,
  kRegPrmode = 0x1B,
  kRegTexclut = 0x1C,
  kRegScanmsk = 0x22,
  kRegMiptbp1_1 = 0x34,
  kRegMiptbp1_2 = 0x35,
  kRegMiptbp2_1 = 0x36,
  kRegMiptbp2_2 = 0x37,
  kRegTexa = 0x3B,
  kRegFogcol = 0x3D,
  kRegTexflush = 0x3F,
  kRegScissor1 = 0x40,
  kRegScissor2 = 0x41,
  kRegAlpha1 = 0x42,
  kRegAlpha2 = 0x43,
  kRegDimx = 0x44,
  kRegDthe = 0x45,
  kRegColclamp = 0x46,
  kRegTest1 = 0x47,
  kRegTest2 = 0x48,
  kRegPabe = 0x49,
  kRegFba1 = 0x4A,
  kRegFba2 = 0x4B,
  kRegFrame1 = 0x4C,
  kRegFrame2 = 0x4D,
  kRegZbuf1 = 0x4E,
  kRegZbuf2 = 0x4F,
  kRegBitbltbuf = 0x50,
  kRegTrxpos = 0x51,
  kRegTrxreg = 0x52,
  kRegTrxdir = 0x53,
  kRegHwreg = 0x54,
  kRegSignal = 0x60,
  kRegFinish = 0x61,
  kRegLabel = 0x62,
  // Not a register: one past the highest address above, it sizes State::reg (GsState.h), so every
  // address below it, gaps included, has a slot.
  kRegCount = 0x64,
};

// Privileged registers (main-processor addresses).
enum PrivReg : std::uint32_t {
  // These are spaced 0x10 apart from 0x12000000; from kCsr on they lie in a second group starting
  // at 0x12001000.
  kPmode = 0x12000000,
  kSmode1 = 0x12000010,
  kSmode2 = 0x12000020,
  kSrfsh = 0x12000030,
  kSynch1 = 0x12000040,
  kSynch2 = 0x12000050,
  kSyncv = 0x12000060,
  kDispfb1 = 0x12000070,
  kDisplay1 = 0x12000080,
  kDispfb2 = 0x12000090,
  kDisplay2 = 0x120000A0,
  kExtbuf = 0x120000B0,
  kExtdata = 0x120000C0,
  kExtwrite = 0x120000D0,
  kBgcolor = 0x120000E0,
  kCsr = 0x12001000,
  kImr = 0x12001010,
  kBusdir = 0x12001040,
  kSiglblid = 0x12001080,
};

// CSR bits.
inline constexpr std::uint64_t kCsrSignal = 1u << 0;
// Each constant is a single bit of the CSR value; bits 5 to 8 and 10 to 12 have no name here.
inline constexpr std::uint64_t kCsrFinish = 1u << 1;
inline constexpr std::uint64_t kCsrHsint = 1u << 2;
inline constexpr std::uint64_t kCsrVsint = 1u << 3;
inline constexpr std::uint64_t kCsrEdwint = 1u << 4;
inline constexpr std::uint64_t kCsrReset = 1u << 9;
inline constexpr std::uint64_t kCsrField = 1u << 13;

}  // namespace host::gs
