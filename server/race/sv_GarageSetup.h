// The garage's view of a car's set-up entry: the player's track part (wings, ride height,
// steering, brakes, springs, dampers, anti-roll bars, cambers), the team part's gears, the
// tyre choice of the aids part, the pit plan and the car's fuel load.
#pragma once

#include "hud/garage/garage_SetupRecord.h"

struct sim_SetupEntry;

// Null pointers throughout for a null entry or one without its parts.
garage_CarSetup sv_GarageCarSetup(sim_SetupEntry* entry);
