#include "server/physics/sv_CarStateBlocks.h"

#include <cstring>

#include "platform/dma/libdma.h"
#include "platform/ee/eekernel.h"
#include "platform/hwreg/HwRegisters.h"
#include "platform/machine/SpinWait.h"
#include "platform/mem/ConsoleMemory.h"

std::uint8_t* sv_CarStateBlocks::s_pBlocks = nullptr;
int sv_CarStateBlocks::s_Taken = 0;
bool sv_CarStateBlocks::s_InScratchpad = false;

namespace {

// The polls a wait on a scratchpad channel may take.
constexpr int kDmaPolls = 1000;

static_assert(sv_CarStateBlocks::kBytes <= static_cast<int>(host::kScratchpadSize),
              "the state blocks fit the scratchpad");

// Waits for a scratchpad channel to finish. The transfer's work is done at the machine's
// next delivery point, so a poll point usually ends it at once; only a channel still busy
// after it is waited for in the wait loop, which in virtual time moves the clock on to
// the next timed event (a field of machine time per step went that way, with nothing
// to wait for).
void WaitChannel(sceDmaChan* channel) {
  if (sceDmaSync(channel, 1, 0) != 0) host_PollPoint();
  sceDmaSync(channel, 0, kDmaPolls);
}

}  // namespace

int sv_CarStateBlocks::TakeBlock() {
  if (s_pBlocks == nullptr) {
    s_pBlocks = new std::uint8_t[kBytes];
    std::memset(s_pBlocks, 0, kBytes);
    s_Taken = 0;
  }
  if (s_Taken >= kBlockCount) return -1;
  const int index = s_Taken++;
  std::memset(Block(index), 0, kBlockBytes);
  return index;
}

// mend: each copy moved 1013 quadwords (16208 bytes), one more than the array holds, so
// the copy in read 16 bytes past the array and the copy out wrote 16 bytes past it,
// over whatever the heap had put there. Both move exactly the array's 1012 quadwords.
void sv_CarStateBlocks::ToScratchpad() {
  if (s_pBlocks == nullptr || s_InScratchpad) return;
  FlushCache(0);
  // A copy out of the scratchpad still running (a packet the renderer built there) must
  // be over before the blocks overwrite it.
  WaitChannel(sceDmaGetChan(DMAC_FROM_SPR));
  sceDmaChan* channel = sceDmaGetChan(DMAC_TO_SPR);
  WaitChannel(channel);
  HwWrite32(D9_SADR, 0);
  if (sceDmaSendN(channel, s_pBlocks, kQuadwords) != 0) return;
  WaitChannel(channel);
  s_InScratchpad = true;
}

void sv_CarStateBlocks::FromScratchpad() {
  if (s_pBlocks == nullptr || !s_InScratchpad) return;
  sceDmaChan* channel = sceDmaGetChan(DMAC_FROM_SPR);
  WaitChannel(channel);
  HwWrite32(D8_SADR, 0);
  // A transfer that cannot start leaves the blocks where they are, in the scratchpad.
  if (sceDmaSendN(channel, s_pBlocks, kQuadwords) != 0) return;
  WaitChannel(channel);
  s_InScratchpad = false;
}

void sv_CarStateBlocks::Free() {
  delete[] s_pBlocks;
  s_pBlocks = nullptr;
  s_Taken = 0;
  s_InScratchpad = false;
}

void sv_CarStateBlocks::ForgetMachine() {
  s_pBlocks = nullptr;
  s_Taken = 0;
  s_InScratchpad = false;
}
