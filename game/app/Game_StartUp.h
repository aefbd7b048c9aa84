// The game's module start-ups, run in order on the main thread of every fresh machine
// after the core's (Sys_StartUp) and the renderer's (Render_StartUp): the sound client's
// source list, the application's quit action, and the application's session words.
#pragma once

void Game_StartUp();
