// The main processor's transfers into I/O-processor memory over the SIF link.
//
// sceSifSetDma queues a list of transfers that run one after another on the link
// (behind the remote calls already sent, so data sent before a call is in place when
// the call runs). The bytes are read from main memory when the transfer completes:
// the source stays untouched until sceSifDmaStat reports the transfer done.
#pragma once

#include "platform/ee/eetypes.h"

struct sceSifDmaData {
  u32 data;  // source: console address in main memory
  u32 addr;  // destination: I/O-processor address
  u32 size;  // bytes
  u32 mode;  // transfer flags (host: not used; every transfer is alike)
};

// Queues len transfers. -> a nonzero id, or 0 when refused (no list). A transfer whose
// source or destination is not wholly inside console memory is a device fault.
u32 sceSifSetDma(sceSifDmaData* sdd, int len);

// >= 0 while the transfers of id are queued or running; negative once they are done
// (and for an id never handed out).
int sceSifDmaStat(u32 id);
