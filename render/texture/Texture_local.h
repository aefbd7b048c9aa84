// What the texture loader's two source files share (render/texture/Texture.cpp places and
// lists records, render/texture/Texture_Read.cpp reads files and builds packets).
#pragma once

#include "platform/ee/eetypes.h"

struct gfx_TextureRecord;

namespace texture_detail {

// Writes the BITBLTBUF of the palette packet (at palette) and of every level packet
// (level 0 at firstLevel, each further level after the blocks of those before it):
// PSMT8, PSMT8H when page is set, PSMCT32 at half the width for a packed level; a large
// level 0's second half at palette + its second-half offset.
void SetLevelAddresses(gfx_TextureRecord* record, s32 palette, s32 firstLevel, bool page);
// Gives back the levels, their headers and packets (after the frame when deferred, at
// once otherwise) and clears the levels pointer.
void FreeLevels(gfx_TextureRecord* record, bool deferred);
// Builds a one-level blank texture in the record. false for an unusable size.
bool InitBlank(gfx_TextureRecord* record, int width, int height);
// Uploads an unmanaged embedded texture.
void UploadEmbedded(gfx_TextureRecord* record);
void UnlinkRecord(gfx_TextureRecord* record);

}  // namespace texture_detail
