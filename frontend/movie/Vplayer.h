// The movie player: plays a movie file of the disc to its end or until the player skips
// it. The disc carries no movies yet, so a movie is over at once.
#pragma once

// Plays the movie name at width x height; returns when it is over.
void Vplayer_Play(const char* name, int width, int height);
