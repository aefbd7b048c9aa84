#include "core/system/TrackIndex.h"

// g_TrackIndex itself is defined with the front end's settings (core/system/FrontEndSettings).

void TrackIndex_StartUp() { g_TrackIndex = 0; }
