// One loaded texture: its levels, the packets that copy them into VRAM, where it lives
// there, its name and its reference count.
//
// The record starts with its upload chain (room for 11 quadwords of DMA tags): the
// record's address is the chain's address, so the record lives in console memory. The
// chain CALLs the palette packet, then each level's packet, and ends in RET (managed
// textures, CALLed from the frame's chain) or END (resident textures, started alone),
// followed by a TEXFLUSH.
#pragma once

#include "platform/ee/eetypes.h"

// One level of a texture, with the 8-byte header of its file.
struct gfx_TextureLevel {
  s16 width;
  s16 height;
  s16 bitsPerPixel;
  s16 packed;              // non-zero: no palette follows, pixels sent as 32-bit
  s32 secondHalfOffset;    // a large level 0: block offset of its second half
  s32 packetSize;          // bytes of the level's packet
  u8* packet;              // the level's upload packet
  u8* pixels;              // the pixel data inside the packet
  u8* palettePacket;       // level 0: the palette's upload packet
  u8* paletteData;         // level 0: the palette bytes inside it
};

struct alignas(16) gfx_TextureRecord {
  u128 uploadChain[11];
  gfx_TextureRecord* next;
  gfx_TextureRecord* previous;
  gfx_TextureLevel** levels;
  s32 levelCount;          // 1-6
  s32 vramAddress;         // block address (see the placement rules of the loader)
  s32 paletteAddress;      // block address of the palette; 0 for a resident texture
  s32 vramBlocks;          // palette plus every level, in 256-byte blocks
  s32 width;               // level 0, in pixels
  s32 height;
  s32 log2Width;           // floor(log2), -1 for 0
  s32 log2Height;
  s32 bitsPerPixel;
  s32 noSharedPage;
  s32 managed;             // uploaded again whenever its VRAM slot was taken over
  s32 slot;                // VRAM slot (managed and slot-placed textures)
  char name[256];
  s32 refCount;
  s32 singleBlock;         // levels and packets in one heap block
};
