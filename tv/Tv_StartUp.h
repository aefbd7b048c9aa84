// The TV presentation's start-up: what a fresh machine's program starts with (the
// director cameras' shared seed 0, no animation over the screen).
#pragma once

void Tv_StartUp();
