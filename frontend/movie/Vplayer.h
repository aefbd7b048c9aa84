// The movie player: plays one movie of the disc (an MPEG-2 program stream with one video
// and one PCM sound stream, "\FIFE\NAME.PSS;1") full screen until it ends or the player
// skips it. It takes the whole machine while it runs: it streams the file from the disc,
// demultiplexes it on the calling (main) thread, decodes pictures on a thread of its own
// of the same priority (the two hand over by rotating the ready queue), shows them field
// by field from the vertical-blank interrupt and feeds the sound to core 1's input
// (VplayerAudio.h).
#pragma once

#include "platform/ee/eetypes.h"

// Plays the movie name (width and height are the caller's idea of its size; the
// picture's own size is what is shown). Returns when it has ended or was skipped.
void Vplayer_Play(const char* name, int width, int height);
// Plays the movie: 1. A movie that cannot be opened is reported and skipped.
int Vplayer_Run(const char* name);

// The disc path of a movie: "\FIFE\" + the name in upper case + ";1" (no ";1" when the
// name already holds a ';'); false when it does not fit size bytes.
bool Vplayer_DiscPath(const char* name, char* path, int size);

// What the last movie did (tests): pictures decoded, fields shown, fields with no
// picture ready, whether it was skipped.
struct VplayerStats {
  int pictures;
  int fieldsShown;
  int missed;
  int skipped;
  int opened;
};
VplayerStats Vplayer_LastStats();
