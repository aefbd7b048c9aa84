// The game's module start-ups, run in order on the main thread of every fresh machine
// after the core's (Sys_StartUp) and the renderer's (Render_StartUp): the sound client's
// source list, the application's quit action, and the application's session words.
#pragma once

void Game_StartUp();

// Every module start-up a fresh machine runs before GameMain, in this order, on its main
// thread (never in C++ static constructors: they may make kernel calls and allocate
// console memory): the core's list, the renderer's, the trackside world's, the server's,
// then the game's own. The program's start routine runs it; so do whole-machine tests
// and benchmarks.
void RunModuleStartups();
