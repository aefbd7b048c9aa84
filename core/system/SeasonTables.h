// The championship season's tables: the starting grid, the top six of the last race and
// the standings of drivers and teams, by driver- or team-name index (g_DriverNames,
// g_TeamNames). The game flow's season functions (champ_Season) keep them between races,
// and the front end shows, saves and loads them, so they live here below both.
#pragma once

// A standings row: a name index and its season points.
struct SeasonStanding {
  int index;
  int points;
};

// Driver-name indices in starting order.
extern int g_GridOrder[22];
// The drivers of places 1 to 6 of the last race.
extern int g_LastRaceTop6[6];
// Drivers and teams by season points, highest first.
extern SeasonStanding g_DriverStandings[22];
extern SeasonStanding g_TeamStandings[11];
// 1 once the weekend's grid has been taken from qualifying.
extern int g_QualifyingDone;

// host: a fresh machine's program starts with the tables' first values again: the
// default grid, no points, teams in name order. On the core's start-up list.
void SeasonTables_StartUp();
