// The main processor's hardware registers, by their console names.
//
// On the console these registers sit at fixed physical addresses (0x10000000 upwards
// for the DMA controller, VIF, GIF and timers, 0x12000000 for the GS's privileged
// registers), which are not host memory. Game code reaches them through four calls,
// with the register named by its console address constant:
//
//   HwWrite32(D1_CHCR, 0x145);          u32 mark = HwRead32(VIF1_MARK);
//   HwWrite64(GS_CSR, 1 << 9);          u64 csr = HwRead64(GS_CSR);
//
// Every write goes to the device model at once (a write to Dn_CHCR with STR starts the
// channel; VIF1_FBRST with STC resumes a stalled VIF1). An address that no model
// handles is reported once and reads as 0.
#pragma once

#include <cstdint>

// DMA controller: channel n at 0x10008000 + ... (see the table), registers CHCR +0x00,
// MADR +0x10, QWC +0x20, TADR +0x30, ASR0 +0x40, ASR1 +0x50, SADR +0x80.
inline constexpr std::uint32_t D0_CHCR = 0x10008000, D0_MADR = 0x10008010, D0_QWC = 0x10008020,
                               D0_TADR = 0x10008030, D0_ASR0 = 0x10008040, D0_ASR1 = 0x10008050;
inline constexpr std::uint32_t D1_CHCR = 0x10009000, D1_MADR = 0x10009010, D1_QWC = 0x10009020,
                               D1_TADR = 0x10009030, D1_ASR0 = 0x10009040, D1_ASR1 = 0x10009050;
inline constexpr std::uint32_t D2_CHCR = 0x1000a000, D2_MADR = 0x1000a010, D2_QWC = 0x1000a020,
                               D2_TADR = 0x1000a030, D2_ASR0 = 0x1000a040, D2_ASR1 = 0x1000a050;
inline constexpr std::uint32_t D3_CHCR = 0x1000b000, D3_MADR = 0x1000b010, D3_QWC = 0x1000b020;
inline constexpr std::uint32_t D4_CHCR = 0x1000b400, D4_MADR = 0x1000b410, D4_QWC = 0x1000b420,
                               D4_TADR = 0x1000b430;
inline constexpr std::uint32_t D8_CHCR = 0x1000d000, D8_MADR = 0x1000d010, D8_QWC = 0x1000d020,
                               D8_SADR = 0x1000d080;
inline constexpr std::uint32_t D9_CHCR = 0x1000d400, D9_MADR = 0x1000d410, D9_QWC = 0x1000d420,
                               D9_TADR = 0x1000d430, D9_SADR = 0x1000d480;
inline constexpr std::uint32_t D_CTRL = 0x1000e000, D_STAT = 0x1000e010, D_PCR = 0x1000e020,
                               D_SQWC = 0x1000e030, D_RBSR = 0x1000e040, D_RBOR = 0x1000e050;

// VIF0 and VIF1.
inline constexpr std::uint32_t VIF0_STAT = 0x10003800, VIF0_FBRST = 0x10003810, VIF0_ERR = 0x10003820,
                               VIF0_MARK = 0x10003830, VIF0_CYCLE = 0x10003840, VIF0_MODE = 0x10003850,
                               VIF0_NUM = 0x10003860, VIF0_MASK = 0x10003870, VIF0_CODE = 0x10003880,
                               VIF0_ITOPS = 0x10003890, VIF0_ITOP = 0x100038d0;
inline constexpr std::uint32_t VIF1_STAT = 0x10003c00, VIF1_FBRST = 0x10003c10, VIF1_ERR = 0x10003c20,
                               VIF1_MARK = 0x10003c30, VIF1_CYCLE = 0x10003c40, VIF1_MODE = 0x10003c50,
                               VIF1_NUM = 0x10003c60, VIF1_MASK = 0x10003c70, VIF1_CODE = 0x10003c80,
                               VIF1_ITOPS = 0x10003c90, VIF1_BASE = 0x10003ca0, VIF1_OFST = 0x10003cb0,
                               VIF1_TOPS = 0x10003cc0, VIF1_ITOP = 0x10003cd0, VIF1_TOP = 0x10003ce0;

// GIF.
inline constexpr std::uint32_t GIF_CTRL = 0x10003000, GIF_MODE = 0x10003010, GIF_STAT = 0x10003020,
                               GIF_TAG0 = 0x10003040, GIF_TAG1 = 0x10003050, GIF_TAG2 = 0x10003060,
                               GIF_TAG3 = 0x10003070, GIF_CNT = 0x10003080, GIF_P3CNT = 0x10003090,
                               GIF_P3TAG = 0x100030a0;

// The GS's privileged registers (64-bit).
inline constexpr std::uint32_t GS_PMODE = 0x12000000, GS_SMODE1 = 0x12000010, GS_SMODE2 = 0x12000020,
                               GS_DISPFB1 = 0x12000070, GS_DISPLAY1 = 0x12000080,
                               GS_DISPFB2 = 0x12000090, GS_DISPLAY2 = 0x120000a0,
                               GS_BGCOLOR = 0x120000e0, GS_CSR = 0x12001000, GS_IMR = 0x12001010,
                               GS_BUSDIR = 0x12001040, GS_SIGLBLID = 0x12001080;

// The image processing unit (platform/ipu/Ipu.h).
inline constexpr std::uint32_t IPU_CMD = 0x10002000, IPU_CTRL = 0x10002010, IPU_BP = 0x10002020,
                               IPU_TOP = 0x10002030;
// Timer 3's count (read only here; the kernel owns the timers).
inline constexpr std::uint32_t T3_COUNT = 0x10001800;

void HwWrite32(std::uint32_t address, std::uint32_t value);
std::uint32_t HwRead32(std::uint32_t address);
void HwWrite64(std::uint32_t address, std::uint64_t value);
std::uint64_t HwRead64(std::uint32_t address);
