// The demo disc's sounds, generated: the 74 effect banks (.vag) at their tables' rates,
// looping where the car and ambience sounds hold them; the music tracks as short
// seamless loops in the sound processor's block layout; the engine sample sets, one
// loop each at its reference engine speed, made of the engine's firing harmonics over a
// whole number of engine cycles. Every sound is made by integer and plain floating-point
// arithmetic from fixed seeds, so the disc is the same on every host.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/iso/IsoTree.h"

namespace sound {

// Whether an in-game (0-55) or front-end (0-17) bank loops.
bool GameBankLoops(int bank);
bool FrontEndBankLoops(int bank);

// The 16-bit samples of a bank at its rate (before encoding).
std::vector<std::int16_t> GameBankSamples(int bank);
std::vector<std::int16_t> FrontEndBankSamples(int bank);

// A music track's file (the tables' index in kSndMusicAmerica: 0 is "frontend.pcm", 1-8
// the songs; fejap.pcm has its own) and an engine loop's file (set 0-11, loop 0 low or 1
// high), as written to the disc.
std::vector<std::uint8_t> MusicFile(int track);
std::vector<std::uint8_t> JapanMusicFile();
std::vector<std::uint8_t> EngineFile(int set, int loop);

// Adds every sound file to the disc.
void AddDemoSounds(iso::Tree& tree);

}  // namespace sound
