// The DMA library's calls, under their console names.
//
// A channel is named by the handle sceDmaGetChan returns. The scratchpad channels take
// their scratchpad address from the channel's SADR register, which the caller sets
// first (HwWrite32(D9_SADR, offset), platform/hwreg/HwRegisters.h).
#pragma once

#include "platform/ee/eetypes.h"

struct sceDmaChan {
  int id;  // channel number 0..9
};

// The handle of channel id (0..9); null for any other number.
sceDmaChan* sceDmaGetChan(int id);

// Resets the DMA controller: every channel stopped, the end flags cleared, DMA enabled.
// mode 1 enables the controller afterwards, 0 leaves it disabled. Returns 0.
int sceDmaReset(int mode);

// Starts a source-chain transfer at the tag (with tag transfer on the VIF channels).
// Returns 0, or -1 when the channel is busy or the tag is not in console memory.
int sceDmaSend(sceDmaChan* channel, const void* tag);

// Starts a normal-mode transfer of qwc quadwords from (to, for the from-scratchpad
// channel) addr. Returns 0, or -1 when the channel is busy or addr is not in console
// memory.
int sceDmaSendN(sceDmaChan* channel, const void* addr, int qwc);

// Waits for the channel's transfer to end. mode 0 waits, mode 1 only looks. timeout:
// 0 waits as long as it takes, otherwise at most that many turns of the wait loop.
// Returns 0 when the channel is idle, -1 when it is still busy.
int sceDmaSync(sceDmaChan* channel, int mode, int timeout);
