// The settings the front end writes for the game it hands over and the race reads: the
// game mode, the local players' drivers and names, the memory-card port and the time
// attack's settings. Like the options record they are the program's own data, read
// from every layer above the core, so they live here below all of them.
#pragma once

#include <cstdint>

// The game to run when the front end returns: 0 single race, 1 time attack, 2 test
// session, 3 race weekend at a chosen track, 4 season, 5 quick race.
extern int g_GameMode;
// Each local player's driver-name index (all 8 at program start).
extern int g_HumanDrivers[16];
// One name per time-attack player, 25 bytes each: bytes 0-9 the name, zero-terminated
// when shorter than 10.
extern char g_PlayerNames[16][25];
// The memory-card port chosen at start-up; 255 for none.
extern std::uint8_t g_SaveCardPort;
// 1 makes the time attack run its result-code sub-mode.
extern int g_TimeAttackCodeMode;
// Laps per player of a time attack with two or more players, 1-3.
extern int g_TimeAttackSetting;

// The track to race, 0-16 in calendar order.
extern int g_TrackIndex;
// In a race weekend or season the session to run (0-3 free practice, 4 qualifying, 5
// warm-up, 6 race); -1 outside a weekend, 7-9 while the weekend pages show their rows.
extern int g_WeekendSession;
// Local players (1-2 in a quick race, 1-16 in a time attack).
extern int g_NumPlayers;
// Cars in a race: the driver lists the game builds take this many entries (console
// variable "numcars", 22 at start).
extern int g_NumCars;
// The player's driver-name index (driver d drives for team d / 2).
extern int g_PlayerDriver;
// Driver-name indices in starting order: the grid of single races, quick races and
// weekends (the front end's grid page rearranges it in place).
extern int g_SeasonDrivers[22];
// A second driver order: in a two-player quick race its first 8 entries are the field.
extern int g_QuickRaceField[22];
// 1 makes a weekend session start in the garage screen.
extern int g_GarageBeforeRace;
// The track cursor of each game mode; the season (4) keeps its next track here, 17 when
// the season is over.
inline constexpr int kFeGameModes = 6;
extern int g_ModeTrack[kFeGameModes];
// The last weekend session handed over: -1 before the first, 7 a finished weekend.
extern int g_WeekendWord;
// The season's random seed (14 bits, drawn when a season starts).
extern int g_SeasonSeed;
// The 22 driver and 11 team file names, by name index (the description lists' record
// names).
extern const char* const g_DriverNames[22];
extern const char* const g_TeamNames[11];
// The default starting order of a quick race, which g_SeasonDrivers holds at start.
extern const int g_DefaultGridOrder[22];
// The tracks' short names in calendar order (loading phases are named after them).
inline constexpr int kFrontEndTracks = 17;
extern const char* const g_TrackNames[kFrontEndTracks];

// host: a fresh machine's program starts with the settings' first values again. On the
// core's start-up list.
void FrontEndSettings_StartUp();
