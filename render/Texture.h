// The texture loader's VRAM allocator and the list of loaded texture records.
//
// VRAM is addressed in 256-byte blocks. Blocks 0-6143 hold the frame and depth
// buffers, whose unused top bytes double as six shared pages of 1024 blocks, each the
// home of one 256 x 256 texture (PSMT8H). Above the render device's default image the
// slots and then a bump allocator follow; VRAM from the bump allocator is never given
// back.
#pragma once

#include "platform/ee/eetypes.h"

struct gfx_TextureRecord;

// Empties the texture list (records are not freed), sets the bump pointer to
// firstBlock and makes sharedBlocks / 1024 shared pages, all free.
void Vram_Reset(s32 firstBlock, s32 sharedBlocks);
// The next free block; the bump pointer moves on by blocks.
s32 Vram_Alloc(s32 blocks);
// The first free shared page (marked used) as a block address, -1 when all are used.
s32 Vram_AllocSharedPage();
// Frees the shared page the record's vramAddress lies in.
void Vram_FreeSharedPage(gfx_TextureRecord* record);

// host: forgets the allocator and the list of the previous machine (its memory went
// with it).
void Vram_ForgetMachine();

// Inserts a record right after the list's head.
void Texture_LinkRecord(gfx_TextureRecord* record);
// The first record of the list (null when empty) and the one after a record.
gfx_TextureRecord* Texture_FirstRecord();
gfx_TextureRecord* Texture_NextRecord(const gfx_TextureRecord* record);

// One reference less; at 0 the record leaves its slot and the list, and its packets,
// levels and the record itself are freed after the frames that may still read them.
void Texture_Release(gfx_TextureRecord* record);
