// Flag packet files "fife\FEData\flag%d": the prebuilt drawing packets of a flag gadget
// (a rippling strip of cloth), one file per flag gadget, numbered in the order in which
// flag gadgets are created after each reset of the front end's video memory.
//
// File (little-endian): a 16-byte header {u32 packet count, u32 packet size in 16-byte
// units, 8 bytes not read}, then count packets of size x 16 bytes, one after the other.
// Each packet is a piece of DMA chain that the front end CALLs as it is: a RET tag of
// size - 1 quadwords whose VIF words send them to the GS (NOP, DIRECT size - 1), then
// GIF packets (PACKED, REGLIST or IMAGE) filling them exactly, the last with EOP. The
// packets hold their own screen positions and texture coordinates (in texels of the
// flag's texture); the front end uploads and selects the flag's texture before each
// call, so a packet draws textured primitives and sets no texture of its own.
#pragma once

#include "platform/ee/eetypes.h"

inline constexpr int kFlagHeaderBytes = 16;

struct fe_FlagFile {
  u8* buffer;       // the whole file, 16-byte aligned
  int size;         // bytes
  int count;        // packets
  int qwords;       // packet size in 16-byte units
  u8** packets;     // count pointers into the buffer
};

// Checks a flag file's bytes: 0 when they are usable, else a message naming the fault.
const char* fe_CheckFlagPackets(const u8* data, int size);
// Reads "FEData/flag<number>": the file with its packet table, or null (with a message)
// when it is missing or unusable.
fe_FlagFile* fe_LoadFlagPackets(int number);
// Makes a flag file of bytes already in memory (the buffer is taken over); null when
// they are unusable (the buffer is freed).
fe_FlagFile* fe_MakeFlagFile(u8* buffer, int size, const char* name);
void fe_FreeFlagPackets(fe_FlagFile* file);
