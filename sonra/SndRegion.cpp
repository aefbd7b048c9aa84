/*
 * Stores the region word, 2 until set and again after SndRegion_ResetData.
 */
#include "sonra/SndRegion.h"

namespace {

int g_Region = 2;

}  // namespace

void SndCmd_SetRegion(int region) { g_Region = region; }

int SndRegion_Get() { return g_Region; }

void SndRegion_ResetData() { g_Region = 2; }
