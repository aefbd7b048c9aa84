// The championship season: plain functions over the season's tables
// (core/system/SeasonTables.h) and the driver and team records, which hold the points
// while a weekend runs. A driver or team is found from its name index through its file
// name (g_DriverNames, g_TeamNames) in the description lists.
#pragma once

class info_Driver;
class info_Team;

namespace champ_Season {

// A random starting grid into g_GridOrder: each driver of g_SeasonDrivers keyed by its
// garage number plus up to 12 places of spread (the mean of two draws of the program's
// generator times 12), the player's driver 5000 further back; ordered by the keys
// truncated to integers, equal ones in g_SeasonDrivers order.
void RandomGrid();
// 1: RandomGrid, the application's gridFromQualifying 0 and g_QualifyingDone 0.
// Otherwise the grid of the drivers' qualifying places: slot i goes to the first driver
// (g_SeasonDrivers order) whose grid place is i + 1, whose place is then cleared; a slot
// no driver claims keeps its entry.
void SetGrid(int random);
// g_LastRaceTop6 from the drivers' points of the last race (10, 6, 4, 3, 2, 1): the last
// driver in g_SeasonDrivers order with a place's points takes it; a place nobody scored
// keeps its entry.
void LastRaceTopSix();
// The standings by season points, highest first: drivers taken in g_SeasonDrivers order,
// teams in their standings order, equal points after those taken before them.
void SortDriverStandings();
void SortTeamStandings();
// After a championship race: every driver's and team's race words cleared, the season
// points too.
void ResetAfterRace();
// After a single weekend's race: the same, but the season points stay.
void ResetWeekend();
// The standings' points into the records and the grid places from g_GridOrder; then the
// grid built (RestoreDriverStandings) or no grid and g_QualifyingDone 0
// (RestoreStandings).
void RestoreDriverStandings();
void RestoreStandings();

// The records of a name index (null when the description lists lack it).
info_Driver* Driver(int nameIndex);
info_Team* Team(int nameIndex);

}  // namespace champ_Season
