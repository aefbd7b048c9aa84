// The front end's texture pack "fife\FeData\fetex": textures loaded in one read at every
// entry into the front end, so that name look-ups find them without reading the disc.
//
// The pack is a relocatable image of the texture loader's own records (gfx_TextureRecord,
// render/texture/gfx_TextureRecord.h), used in place: entries follow one another to the
// end of the file, each starting on a 16-byte boundary:
//   - the record, sizeof(gfx_TextureRecord) = 512 bytes, as the loader holds it: name
//     ("fife/textures/NAME", terminated), level count, sizes; its pointer fields, list
//     links, upload chain, addresses and reference count are written by the pack's
//     loader and their stored bytes do not matter;
//   - level count level blocks, each a level header (gfx_TextureLevel, 48 bytes) and the
//     level's data right after it. In the header the width, height, bits per pixel,
//     packed flag and packet size are used as stored; its packet pointer holds the
//     data's address as the pack tool wrote it, and its pixel pointer (and on level 0 its
//     palette-packet and palette pointers) addresses inside the data on the same base.
//     The data is the level's packet as the texture loader lays it out: room for the
//     transfer's tags, the pixels and, on level 0, room for the palette's packet and the
//     palette (256 RGBA entries in CLUT order, alpha as in the texture files).
// Loading moves every pointer to where the data lies now and checks it against the
// layout the loader expects, builds the upload packets and places the texture in its
// front-end video-memory area. The records keep a reference count of -9999, which keeps
// them from ever being released; they stay linked in the loader's list until the
// front end's video-memory layout is reset.
#pragma once

#include "platform/ee/eetypes.h"

inline constexpr int kTexturePackRecordBytes = 512;
inline constexpr int kTexturePackLevelHeaderBytes = 48;
inline constexpr s32 kTexturePackRefCount = -9999;

// Loads and links the pack once per front-end entry (nothing when it is loaded). 1, or 0
// when the file is missing; damaged entries end the reading with a message, the entries
// before them are kept.
int fe_LoadTexturePack();
// Relocates, checks and links the entries of a pack image already in memory (the
// buffer is taken over, 16-byte aligned). The number of entries linked.
int fe_LinkTexturePack(u8* buffer, int size);
// Frees the level tables of every pack record in the loader's list and the pack.
void fe_UnloadTexturePack();
int fe_TexturePackLoaded();
// Checks a pack image without linking it: the number of usable entries before the
// first damaged one, and the fault (null when the image is whole).
int fe_CheckTexturePack(const u8* data, int size, const char** fault);
// host: forgets the previous machine's pack.
void fe_ForgetTexturePack();
