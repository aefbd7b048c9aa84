// The chosen track's index in the championship's circuit order (core/files/
// RaceNames.h), written by the front end when the player picks a track. The renderer
// reads it every frame: the landscape treats one track specially and the LOD meshes
// allow fewer fine models on another. It lives here, below every layer that reads it.
#pragma once

#include <cstdint>

extern std::int32_t g_TrackIndex;

// host: a fresh machine's program starts with track 0 again, whatever the previous
// machine of this process chose. On the core's start-up list.
void TrackIndex_StartUp();
