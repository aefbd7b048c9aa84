// The texture registers the frame end rewrites: the TEX1 level-of-detail tables, whose
// K values follow the current view's field of view, and the "monitor" textures, which
// show the last displayed frame.
//
// The TEX1 tables: 7 tables x 265 entries, each entry a ready GIF packet of two
// quadwords (GIF tag NLOOP 1, EOP, A+D; TEX1_1 with MXL = the table's index, bilinear
// magnification and trilinear minification, K in bits 32-43, signed with 4 fractional
// bits). Table 0 keeps K = the entry's index; tables 1-6 are rewritten per view.
#pragma once

#include "platform/ee/eetypes.h"

inline constexpr int kTex1Tables = 7;
inline constexpr int kTex1Entries = 265;
inline constexpr int kMonitorListSize = 702;

// Allocates and fills the tables (K = the entry's index). 1, or 0 when out of memory.
int TextureManager_BuildTex1Packets();
// The entry's packet (two quadwords), null before the tables are built or for an index
// outside them.
u64* TextureManager_Tex1Entry(int table, int entry);
// Nothing when fov equals the last value (0.0 at start); else d = trunc((fov -
// 0.4636476) x 96) and every entry e of tables 1-6 gets K = clamp(trunc(d - e), -300,
// -25).
void TextureManager_UpdateLodK(float fov);
// Points every listed monitor texture at the frame buffer at frameBlock.
void TextureManager_UpdateMonitorTextures(s32 frameBlock);
// Lists a TEX0_1, MIPTBP1_1, MIPTBP2_1 triple (three A+D quadwords) as a monitor
// texture; 0 when the list is full (the triple then keeps its values).
int TextureManager_AddMonitorTexture(u64* triple);
void TextureManager_ClearMonitorList();
int TextureManager_MonitorCount();
// host: forgets the previous machine's tables and list.
void TextureManager_ForgetRegisters();
