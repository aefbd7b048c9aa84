// host: the front end's module state belongs to the program, so a fresh machine starts
// with it as a fresh boot would (no registered kinds, no fonts, no texture pack). On
// the game's start-up list.
#pragma once

void FrontEnd_StartUp();
