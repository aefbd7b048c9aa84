// Module memory: I/O-processor system memory, taken and given back with interrupts
// disabled so that threads and interrupt handlers may both use it.
#pragma once

// -> the block, or null (printing "Couldn't allocate memory size %d!!").
void* SndIopMem_Alloc(int bytes);
// -> 0, or negative when block is not a block of module memory.
int SndIopMem_Free(void* block);
