// The landscape's render trees: quad-trees of axis-aligned boxes inside the landscape's
// blob, whose leaves are prebuilt DMA packets. A tree is prepared once after loading
// (offsets relocated, each node's two visitors chosen, the leaves' packets bound to
// the landscape's textures) and walked every frame: culled against a frustum, its
// visible leaves collected into the frame's item list, the sorted leaves (alpha-tested
// cards) far to near.
//
// Tree header (little-endian 32-bit words; offsets from the blob's start):
//   0 "STRE"; after preparation 1 when it matched, else 0
//   1 offset of the node array; after preparation its address
//   2 N, the index of the last node (nodes 0 .. N; node 1 is the root)
//   3 not read
//   4-11 offsets of the eight corner arrays (relocated when N > 0): corner array j
//        holds corner j of node i's box at entry i, as (x, y, z, 1)
// Node (16 bytes): word 0 the kind (0 empty, 1 inner, 2 leaf, 3 sorted leaf), after
// preparation the culling visitor; word 1 not read, after preparation the visitor that
// works without culling; inner: four 16-bit child indices; leaf: the offsets of its
// packet and of its texture list (1-based indices into the landscape's textures, ended
// by 0), after preparation their addresses. Corner numbers are gfx_Frustum's.
//
// Preparation checks every offset and index against the blob before it writes
// anything, and refuses a tree whose walk could leave the blob, meet a node twice or go
// deeper than kMaxTreeDepth. Main thread only.
#pragma once

#include "platform/ee/eetypes.h"
#include "render/queue/gfx_Frustum.h"

struct gfx_TextureRecord;
struct tm_ModelRecord;

inline constexpr u32 kLandscapeTreeMagic = 0x45525453;  // "STRE"
inline constexpr int kLandscapeTreeHeaderBytes = 48;
inline constexpr int kMaxTreeDepth = 32;
// The plane bits of the culling test: near, far, and the four sides.
inline constexpr u32 kLandscapePlanesAll = 0x157;

// The plane bits for which a leaf that still crosses the plane is drawn with clipping.
extern u32 g_LandscapeClipMask;

struct LandscapeItem {
  const u8* textures;  // the texture list
  const void* packet;
  s32 clipFlag;
};

// The frame's items, in the order they are pushed: a heap array that grows by doubling.
void LandscapeItem_Push(const u8* textures, const void* packet, int clipFlag);
void LandscapeItem_Clear();
int LandscapeItem_Count();
const LandscapeItem* LandscapeItem_Items();
// Frees the array (the landscape's destruction).
void LandscapeItem_Free();

// Checks the tree at treeOffset of the blob without writing: its header, nodes, corner
// arrays, children, packets and texture lists (bytes 1..textureCount) lie inside the
// blob, and its walk from the root meets no node twice and stays within kMaxTreeDepth.
// 1, or 0 with a message naming what is wrong.
int LandscapeTree_Check(const u8* blob, int blobBytes, int treeOffset, int textureCount);
// Prepares one checked tree in place. Each leaf's packet is bound with the texture
// binding (type fixFlag) against textures; 0 when a packet fails to bind (the blob is
// then damaged and must be dropped).
int LandscapeTree_Init(u8* tree, u8* blob, int blobBytes, tm_ModelRecord* textures, int fixFlag, int noCull);
// Culls the tree against the planes and pushes its visible leaves. cameraPosition (x,
// y, z) gives the sorted leaves' distances.
void LandscapeTree_Draw(u8* tree, const float* cameraPosition, const gfx_Frustum& planes);

// The sorted-leaf list's capacity in the scratchpad; a leaf that finds it full is
// pushed at once, unsorted.
int LandscapeTree_SortCapacity();
// The sorted-leaf entries a walk found the list full for (since the last reset).
int LandscapeTree_Overflowed();

// The result of the culling test of one box against the planes in the scratchpad: -1
// wholly outside one plane, else the planes of the set it still crosses.
int LandscapeTree_TestBox(const Vec4 corners[8], u32 planeSet);
// Copies a frustum's planes into the scratchpad (the culling test's plane block).
void LandscapeTree_LoadPlanes(const gfx_Frustum& planes);

// The noise map the preparation lights the landscape's vertex colours with, and which the
// scene keeps as the track's light grid (256 x 256 bytes, row-major): the sky's first
// noise map, from the source the trackside world hands in; null without a source.
using LandscapeNoiseMapSource = const u8* (*)();
void LandscapeTree_SetNoiseMapSource(LandscapeNoiseMapSource source);
const u8* LandscapeTree_NoiseMap();

// host: forgets the frame items of the previous machine.
void LandscapeTree_ForgetMachine();
