#include "frontend/movie/Vplayer.h"

void Vplayer_Play(const char*, int, int) {}
