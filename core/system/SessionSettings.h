// The settings of the session in hand that the game flow keeps and the trackside world
// reads: the weekend session, the quick race's laps, the attract race, the track, and
// the track's far distance. Like the options record they are the program's own data,
// read from every layer above the core, so they live here below all of them.
#pragma once

// -1 while no weekend runs; in game modes 3 and 4 the session to run: 0-3 free practice,
// 4 qualifying, 5 warm-up, 6 race (the weekend pages keep their cursor row, 7-9, in it).
extern int g_WeekendSession;
// Laps of a quick race, 3-10 (5 at program start).
extern int g_QuickRaceLaps;
// 1 while the attract race runs.
extern int g_DemoRace;
// The track in calendar order, 0-16; 17 marks a finished season.
extern int g_TrackIndex;
// The current track's "farZ" (its far distance), stored when the track is loaded; the
// sky dome and the clouds scale with it.
extern float g_TrackFarZ;

// host: a fresh machine's program starts with the first values again. On the core's
// start-up list.
void SessionSettings_StartUp();
