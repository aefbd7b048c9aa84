// The main processor's client of the I/O processor's heap: blocks of the I/O
// processor's system memory that the main processor fills over the link (sceSifSetDma)
// and hands to I/O-processor code by address.
#pragma once

#include "platform/ee/eetypes.h"

// Initialises the client (again after a reboot). -> 0.
int sceSifInitIopHeap();

// A block of size bytes, first fit from low addresses. -> its I/O-processor address,
// or 0 when no block fits or the client is not initialised.
// host: the console returns the address as a pointer; here it is the 32-bit address
// (an offset into the I/O processor's RAM), which is all its callers use it as.
u32 sceSifAllocIopHeap(u32 size);

// Frees a block. -> 0, or negative when addr is not a block (or not initialised).
int sceSifFreeIopHeap(u32 addr);
