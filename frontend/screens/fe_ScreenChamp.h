// The season's standings: RESULTS (the points of the last race), DRIVERCHAMP (the
// drivers' standings) and CONSTRUCT CHAMP (the teams'). They are opened from the
// weekend screen's standings buttons or from the season's last page and lead to one
// another through the same four buttons, the fourth going back. The game flow keeps
// and sorts the standings (core/system/SeasonTables.h); these pages only show them.
#pragma once

struct fe_Gadget;

extern fe_Gadget* g_PageResults;
extern fe_Gadget* g_PageDriverChamp;
extern fe_Gadget* g_PageConstructorChamp;

int fe_NewResultsPage(fe_Gadget* master);
int fe_NewDriverChampPage(fe_Gadget* master);
int fe_NewConstructorChampPage(fe_Gadget* master);
int fe_ScreenResults(int entering);
int fe_ScreenDriverChamp(int entering);
int fe_ScreenConstructorChamp(int entering);

// Opens the page of a standings button: 0 RESULTS, 1 DRIVERCHAMP, 2 CONSTRUCT CHAMP,
// 3 back to the season's last page (while it is the standings' home) or RACE WEEKEND.
void fe_OpenStandingsPage(int button);

// Puts count texts one under another from (x, y), step apart, in the small font, white,
// each showing its 8-bit string.
void fe_PlaceTextColumn(fe_Gadget* const* texts, const char* const* strings, int count, int x, int y, int step);

// The place label of a place 1-6 in the options' language: "1." or, in language 3, the
// digit and the ordinal sign (0xB0).
void fe_PlaceLabel(char* out, int place);

// For the tests: the selected row of the drivers' and the teams' lists, and a RESULTS
// text (table 0 drivers, 1 teams; column 0 place, 1 name, 2 points).
int fe_DriverChampSelected();
int fe_ConstructorChampSelected();
fe_Gadget* fe_ResultsText(int table, int column, int row);

// host: forgets the previous machine's pages.
void fe_ForgetChamp();
