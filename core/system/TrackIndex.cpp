#include "core/system/TrackIndex.h"

std::int32_t g_TrackIndex = 0;

void TrackIndex_StartUp() { g_TrackIndex = 0; }
