// The region word of the module: 0 Europe, 1 America, 2 Japan; 2 until the game sets it.
#pragma once

// Command 6: stores the region.
void SndCmd_SetRegion(int region);
int SndRegion_Get();

// host: the module's fresh state.
void SndRegion_ResetData();
