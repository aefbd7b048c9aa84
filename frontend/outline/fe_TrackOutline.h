// Track outlines: the circuit of each of the 17 tracks as a list of points, read when
// the front end builds its pages, and the outline view that TRACK SELECT and SHOW
// TRACK show: a slowly spinning, tilted, shaded tube along the circuit, morphing from
// one circuit to the next.
//
// Binary form "fife\fedata\trackdat2.bin" (little-endian): u32 n, the point count of
// every outline; a word not read; then 17 blocks of n points (three floats x, y, z),
// each block padded to a multiple of 16 bytes. The points are used as stored.
// Text form "fife\fedata\trackdat2.kgm", read when the binary file is missing: 17
// records, each a line with the point count, then that many lines "c x y z" (c one
// character, not used); each record is centred per axis on the middle of its extent and
// scaled by 0.3 (0.2 for track 15).
#pragma once

#include "platform/ee/eetypes.h"

struct fe_Gadget;

inline constexpr int kOutlineTracks = 17;
inline constexpr int kOutlineMaxPoints = 300;  // more are not drawn

// The point arrays of the tracks (three floats a point), and their count.
extern float* g_TrackOutlines[kOutlineTracks];
extern int g_OutlinePoints;
// The binary file when that form was read (the arrays point into it), else null.
extern u8* g_OutlineFile;

// Reads the outlines: the binary form, else the text form. 1, or 0 when neither can be
// read (with a message naming the fault).
int fe_LoadTrackOutlines();
// Reads outlines from bytes already in memory (for the loader and its tests). The
// binary buffer is taken over; the text is only read. 1, or 0 (nothing kept).
int fe_ReadOutlineBinary(u8* buffer, int size);
int fe_ReadOutlineText(const char* text, int size);
// Frees the outlines.
void fe_ReleaseTrackOutlines();

// The view: show a track at once (entering a screen), or morph from the shape shown now
// to another track's (a carousel step); the tilt, once a frame from the screens.
void fe_OutlineShow(int track);
void fe_OutlineMorphTo(int track);
void fe_OutlineTilt();
// The outline gadget's draw function (a callback gadget with the texture "envmap" at
// (256, 230), its width the viewing distance).
void fe_DrawTrackOutline(fe_Gadget* gadget, int mode, int frame);
// The shown points (n + 1, the loop closed) after the last draw, for tests.
const float* fe_OutlineShownPoints();

// host: forgets the previous machine's outlines and view.
void fe_ForgetTrackOutlines();
