// The texture loader: texture files read into records, the packets that copy them into
// VRAM, where in VRAM each texture lives, and the list of loaded records.
//
// VRAM is addressed in 256-byte blocks (16384 in all). Blocks 0-6143 hold the frame and
// depth buffers, whose unused top bytes double as six shared pages of 1024 blocks, each
// the home of one 256 x 256 texture (PSMT8H). Above the render device's default image
// the slots and then a bump allocator follow; VRAM from the bump allocator is never
// given back, and an allocation that would run past the end of VRAM stops the game on
// the fatal error screen rather than wrap into the frame buffers.
//
// Files (little-endian), all palettised with 8-bit indices and a palette of 256 R, G,
// B, A entries stored in the GS's CLUT order (index bits 3 and 4 exchanged):
//   "name.dmp": the 1024-byte palette, then up to 6 levels, each an 8-byte header
//     {s16 width, height, bitsPerPixel, packed}, p = 4 << bpp palette bytes when
//     packed is 0 (skipped), and n = width x height x bpp / 8 pixel bytes.
//   "name.clt0" .. "name.clt5": one level each (header, palette unless packed,
//     pixels); only level 0's palette is used. When level 0 is packed the palette is
//     "name.col" (p bytes).
//   A packed level's pixels are arranged to be sent as 32-bit pixels of half the width
//   and half the height.
// Levels are checked before anything is sized from them: 8 bits per pixel, width and
// height 1 to 1024, the pixel bytes a whole number of quadwords (32 bytes for a level
// 0 of 512 x 512 or more, which is sent in two halves).
#pragma once

#include "platform/ee/eetypes.h"

class io_Stream;
struct gfx_TextureRecord;

inline constexpr s32 kVramBlocks = 16384;
inline constexpr s32 kTextureMaxLevels = 6;
inline constexpr int kTextureMaxSide = 1024;

// ---- VRAM ----------------------------------------------------------------------------
// Empties the texture list (records are not freed), sets the bump pointer to
// firstBlock and makes sharedBlocks / 1024 shared pages, all free.
void Vram_Reset(s32 firstBlock, s32 sharedBlocks);
// The next free block; the bump pointer moves on by blocks. Fatal when the blocks do
// not fit below the end of VRAM.
s32 Vram_Alloc(s32 blocks);
// The bump pointer (the next block Vram_Alloc hands out).
s32 Vram_NextFreeBlock();
// The first free shared page, now held by record, as a block address; -1 when all
// are held.
s32 Vram_AllocSharedPage(gfx_TextureRecord* record);
// Frees the shared page the record's vramAddress lies in, when the record holds it (a
// record that shows another's page frees nothing).
void Vram_FreeSharedPage(gfx_TextureRecord* record);
// The record that holds shared page k, or null.
gfx_TextureRecord* Vram_SharedPageOwner(s32 page);

// host: forgets the allocator and the list of the previous machine (its memory went
// with it).
void Vram_ForgetMachine();

// ---- Records -------------------------------------------------------------------------
// The record of that name (exact, case-sensitive) with one reference more, else a new
// one with one reference; null when it cannot be loaded.
gfx_TextureRecord* Texture_FindOrCreate(const char* name, int noSharedPage, int managed);
// A new record read from name's files and placed; null (nothing kept) on failure.
gfx_TextureRecord* Texture_Create(const char* name, int noSharedPage, int managed);
// Reads name's files again into an existing record and places it (a resident texture
// keeps its VRAM). 0 on failure; the record then has no levels and must not be drawn
// until a reload succeeds.
int Texture_LoadInto(const char* name, int noSharedPage, int managed, gfx_TextureRecord* record);
// A one-level 8-bit texture made in memory; its pixels are undefined and its palette a
// copy of the palette last read. The owner writes both.
gfx_TextureRecord* Texture_CreateBlank(const char* name, int width, int height, int noSharedPage, int managed);
// Reads the dump file or else the mip files of record->name. 1 or 0.
int Texture_LoadFile(gfx_TextureRecord* record);
// Reads a dump from the stream into the record (packets built, not placed). 1, or 0
// for a dump without a usable level.
int Texture_ReadDump(gfx_TextureRecord* record, io_Stream* stream);
// Reads a texture embedded in a landscape file and places it in its slot (slotBase +
// the file's slot); an unmanaged one is uploaded at once. Null for a bad entry.
gfx_TextureRecord* Texture_ReadEmbedded(io_Stream* stream, int slotBase);
// The number of leading levels dropped from every dump read from now on.
void Texture_SetMipSkip(int count);
// Sends the record's upload chain (it must end in END) on DMA channel 1 and waits.
void Texture_UploadNow(gfx_TextureRecord* record);
// Writes the palette packet, every level packet and the upload chain of a record whose
// levels are read (halving the palette's alpha).
void Texture_BuildUploadChain(gfx_TextureRecord* record);
// Ends the record's upload chain in RET instead of END, so that the frame's chain can
// CALL it (gfx_Texture::Upload): for a texture outside the slots (a 256 x 256 one in a
// shared page) whose owner rewrites its pixels and palette while the game runs. The
// chain can then no longer be sent alone (Texture_UploadNow).
void Texture_SetUploadReturns(gfx_TextureRecord* record);
// Places a managed record in a VRAM slot: its palette at the slot's address, its levels
// after it. Fatal when the slot is not reserved or the texture does not fit it.
void Texture_PlaceInSlot(gfx_TextureRecord* record, int slot);
// Places a managed record's levels from imageBlock on (each after the blocks of the one
// before) and its palette at paletteBlock: its upload packets write there and its
// addresses say so. The caller has made sure that both fit where they go.
void Texture_PlaceAt(gfx_TextureRecord* record, s32 imageBlock, s32 paletteBlock);
// Blocks of a record's levels alone (its palette not counted).
s32 Texture_ImageBlocks(const gfx_TextureRecord* record);

// Inserts a record right after the list's head.
void Texture_LinkRecord(gfx_TextureRecord* record);
// Takes a record out of the list (a record not in it is left alone).
void Texture_UnlinkRecord(gfx_TextureRecord* record);
// The first record of the list (null when empty) and the one after a record.
gfx_TextureRecord* Texture_FirstRecord();
gfx_TextureRecord* Texture_NextRecord(const gfx_TextureRecord* record);

// One reference less; at 0 the record leaves its slot and the list, and its packets,
// levels and the record itself are freed after the frames that may still read them.
void Texture_Release(gfx_TextureRecord* record);

// The rules every level is read by, for data that carries levels of its own (the
// front end's texture pack): whether a level of this header is usable (level 0 of
// 512 x 512 or more is large: sent in two halves), the bytes of its packet (level 0's
// includes its palette's packet) and where its pixels start in it.
bool Texture_LevelUsable(int width, int height, int bitsPerPixel, int packed, bool large);
s32 Texture_LevelPacketBytes(s32 texels, bool levelZero, bool large);
int Texture_LevelPixelOffset(bool large);
// Where the palette's packet starts after level 0's pixels, and its data after that.
inline constexpr int kTexturePalettePacketHeader = 112;
inline constexpr int kTexturePaletteBytes = 1024;
inline constexpr s32 kTextureLargeTexels = 262144;

// The 8-bit size of a level in blocks, rounded up: ((width + 3) / 4 x height + 63) / 64.
inline s32 Texture_LevelBlocks(s32 width, s32 height) { return ((width + 3) / 4 * height + 63) / 64; }
