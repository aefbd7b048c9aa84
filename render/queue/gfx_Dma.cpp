#include "render/queue/gfx_Dma.h"

#include "platform/ee/eetypes.h"
#include "platform/hwreg/HwRegisters.h"
#include "platform/mem/ConsoleMemory.h"

namespace {

constexpr u32 kChannel1Status = 1u << 1;  // D_STAT: writing 1 clears channel 1's bit
// D1_CHCR: DIR from memory, MOD chain, TTE (the tag's upper half goes to VIF1), STR.
constexpr u32 kChainStart = 1u << 0 | 1u << 2 | 1u << 6 | 1u << 8;

}  // namespace

void Dma_StartChannel1(const void* firstTag) {
  HwWrite32(D1_QWC, 0);
  HwWrite32(D1_TADR, host::EeAddress(firstTag));
  HwWrite32(D_STAT, kChannel1Status);
  HwWrite32(D1_CHCR, kChainStart);
}
