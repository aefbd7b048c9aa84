// Settings of the session in hand that the game flow keeps and the trackside world reads
// (besides the front end's, FrontEndSettings.h): the quick race's laps, the attract
// race, and the track's far distance. Like the options record they are the program's
// own data, read from every layer above the core, so they live here below all of them.
#pragma once

// Laps of a quick race, 3-10 (5 at program start).
extern int g_QuickRaceLaps;
// 1 while the attract race runs (the front end sets it).
extern int g_DemoRace;
// The current track's "farZ" (its far distance), stored when the track is loaded; the
// sky dome and the clouds scale with it.
extern float g_TrackFarZ;
// A client car draws its driver's helmet only while the value of its transform it
// compares lies below this (50.0 at start); the split screen lowers it while drawing.
extern float g_HelmetDrawThreshold;

// host: a fresh machine's program starts with the first values again. On the core's
// start-up list.
void SessionSettings_StartUp();
