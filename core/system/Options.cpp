#include "core/system/Options.h"

namespace {

constexpr OptionsRecord kStartOptions = {
    0,                              // skill level
    0, 0, 0, 0, 0,                  // the five switches
    {1, 1, 1, 1, 1, 1, 1},          // driving aids
    0,                              // weather generated
    1,                              // race length
    3,                              // quick-race laps
    1,                              // camera view
    100, 100, 100,                  // volumes
    1, 1,                           // commentary, team radio
    0,                              // stereo
    {0, 0},                         // pad switches
    {110, 10},                      // kept words
    0, 0,                           // screen offsets
    {0, 0},                         // controllers
    0,                              // miles per hour
    -1,                             // no language chosen
    1,                              // the gallery's credits unlocked
    1,                              // music on
    {1, 1},                         // wheel switches
    0,                              // music track
};

}  // namespace

OptionsRecord g_Options = kStartOptions;

const OptionsRecord& Options_StartValues() { return kStartOptions; }

void Options_StartUp() { g_Options = kStartOptions; }
