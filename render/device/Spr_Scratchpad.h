// Transfers between main memory and the 16 KB scratchpad by DMA (channel 9 into it,
// channel 8 out of it), two shorthands for a lit transform upload, a cached pointer to
// the scene, and a running statistic of timing samples for tuning.
#pragma once

#include "core/maths/Matrix44.h"
#include "platform/ee/eetypes.h"

class scn_Scene;

// Wait (at most 1000 turns) for the to-scratchpad / from-scratchpad channel.
void Spr_WaitIn();
void Spr_WaitOut();
// scratchpadAddress: the scratchpad address (0x70000000 + offset) or the offset.
void Spr_CopyIn(const void* source, u32 scratchpadAddress, int quadwords);
void Spr_CopyOut(u32 scratchpadAddress, void* destination, int quadwords);

// SetTransformAndLights with kind 1, variant 1 (or variant 1 only when mode is 1).
void Mesh_SetLitTransform(const Matrix44& matrix, const Matrix44& lightDirections, const Matrix44& lightColours);
void Mesh_SetLitTransformMode(const Matrix44& matrix, const Matrix44& lightDirections, const Matrix44& lightColours,
                              int mode);
void Mesh_CacheScene();
scn_Scene* Mesh_GetCachedScene();

// Adds a sample; from the 200th on, every 100th prints the average, best and worst.
void Timing_AddSample(int sample);

// host: forgets the module state of the previous machine.
void Spr_ForgetMachine();
