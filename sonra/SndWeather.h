// The module's weather level history (command 18): the level, its five-entry history and
// what kind of change was last seen. Levels above 2 count as wet.
#pragma once

void SndWeather_SetLevel(int level);
void SndWeather_Reset();
// The current level (-1 before any), the first level of the session.
int SndWeather_Level();
int SndWeather_FirstLevel();
bool SndWeather_ChangedFromWet();
bool SndWeather_ChangedFromDry();
bool SndWeather_ChangedFromZero();
bool SndWeather_JustTurnedDry();
bool SndWeather_JustTurnedWet();
// The number of history entries written since the reset (tests).
int SndWeather_Entries();

// host: the module's fresh state.
void SndWeather_ResetData();
