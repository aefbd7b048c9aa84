// What the start lights ask of the race above the trackside world: the camera under a
// dialog, the player camera's view and its car's race position, the race server's
// start mode and the track's fountain flag. Set once at start-up.
#pragma once

void Game_LinkStartLights();
