// The trackside world's start-up on every fresh machine: the weather, its profiles and
// the sky (which lay in the previous machine's console memory) are forgotten, the
// weather's random source starts afresh, and the landscape is handed the sky's first
// noise map as the map that lights it. Run from the start routine's list after the
// renderer's; makes no kernel call and allocates nothing.
#pragma once

void World_StartUp();
