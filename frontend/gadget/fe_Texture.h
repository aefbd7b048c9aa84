// The front end's textures and files.
//
// Every front-end file is read whole from the "fife" folder (fe_OpenFile). Gadget
// textures are "fife/textures/NAME" (the loader finds NAME.dmp, or its mip files), held
// through the texture loader with reference counts. They live in main memory and share
// two areas of video memory that the front-end layout reserves (TextureManager_ResetVram
// mode 0): textures 512 texels wide use the large area, all others the general one
// (texture slot 0). A draw uploads its texture into its area first, unless the area's
// record says that the texture is there already.
//
// A frame set is a gadget's textures: none, one, or an animation of two or more frames
// named "NAME01", "NAME02", ...
#pragma once

#include "platform/ee/eetypes.h"

struct gfx_TextureRecord;

struct fe_FrameSet {
  int next;                    // the frame the next advance shows (half frames under FE_GADGET_HALFRATE)
  int count;                   // 0 none, 1 one texture, 2 or more an animation
  gfx_TextureRecord* shown;
  gfx_TextureRecord** table;   // count entries, only for two frames or more
};

// The two video-memory areas of the front end's textures.
enum : int {
  FE_AREA_GENERAL = 0,   // texture slot 0's block
  FE_AREA_WIDE = 1,      // the 512-texel-wide textures
};

// "fife\NAME" loaded whole from the file system: a heap block the caller frees, null
// when there is no such file.
void* fe_OpenFile(const char* name, int* size);

// The record of "fife/textures/NAME", loaded when needed; one reference more. A record
// this call loaded for the first time is placed in its area. Null when it cannot load.
gfx_TextureRecord* fe_LoadTexture(const char* name);
// Places an already loaded record in its area again.
void fe_ReplaceTexture(gfx_TextureRecord* record);
// The area a record is placed in (by its width).
int fe_TextureArea(const gfx_TextureRecord* record);
// Appends a call of the record's upload and records it as its area's occupant.
void fe_UploadTexture(gfx_TextureRecord* record);
// The same, only when the area does not hold the record already.
void fe_EnsureTexture(gfx_TextureRecord* record);
// The record whose data the area holds now (null after a video-memory reset).
const gfx_TextureRecord* fe_AreaOccupant(int area);
// Releases one reference of a record (null is ignored); a record released for good
// stops being its area's occupant.
void fe_ReleaseTexture(gfx_TextureRecord* record);

// Loads count frames of name into the set (next position 0; a null name leaves it
// empty), then advances it once so that frame 0 shows.
void fe_LoadFrames(fe_FrameSet* set, const char* name, int count);
// 1 when the animation wrapped: nothing for fewer than two frames; otherwise the shown
// texture becomes table[position] (table[position / 2] under FE_GADGET_HALFRATE) and
// the position moves on, back to 0 at the end.
int fe_AdvanceFrame(fe_FrameSet* set, u32 flags);
// Releases every texture of the set; it is empty afterwards.
void fe_ReleaseFrames(fe_FrameSet* set);

// host: forgets the areas' occupants of the previous machine.
void fe_ForgetTextureAreas();
