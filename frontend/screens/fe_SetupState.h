// What the race set-up screens share: their own words (the RACE cursor, the player being
// set up, the grid page's mode, the page track), the roster's tables, the mode titles
// and the small steps every set-up screen takes (title lines, controller check).
#pragma once

#include "platform/ee/eetypes.h"

struct fe_Gadget;

// The last confirmed position of the RACE icon row, 0-4.
extern int g_RaceCursor;
// The player whose driver or name is being chosen.
extern int g_SetupPlayer;
// 1 while QR GRID shows the grid that qualifying produced (read-only), 0 for the
// editable grid of a single or quick race.
extern int g_QuickRaceWord;
// The track whose texts the track pages are built with.
extern int g_PageTrack;
// The team shown on TEAMSELECT; the highlighted driver of QR GRID.
extern int g_TeamCursor;
extern int g_GridCursor;
// Weekend sessions of the running season handed over (the weekend screen counts them).
extern int g_ChampSessions;

// The roster: 11 teams of two drivers, driver d in team d / 2, seat d & 1.
inline constexpr int kRosterTeams = 11;
inline constexpr int kRosterDrivers = 22;
extern const char* const g_TeamListNames[kRosterTeams];      // the team list's rows
extern const char* const g_TeamDisplayNames[kRosterTeams];
extern const char* const g_DriverDisplayNames[kRosterDrivers];
extern const char* const g_DriverShortNames[kRosterDrivers];
// Each driver's row of the country table (fe_PictureNames.h).
extern const int g_DriverNationality[kRosterDrivers];
// 1 for the teams open in a two-player quick race (3, 4, 6 and 7).
extern const int g_TwoPlayerTeams[kRosterTeams];
// The roster's picture names, printed: team car and logo, driver portrait (by team x 2
// + seat), badge and picture.
const char* fe_TeamCarName(int team);
const char* fe_TeamLogoName(int team);
const char* fe_DriverPortraitName(int index);
const char* fe_DriverBadgeName(int driver);
const char* fe_DriverPictureName(int driver);
// The country-table flag name of a driver's nationality (any index is checked).
const char* fe_DriverFlagName(int driver);

// The title text of a game mode (the second line of the set-up pages).
int fe_ModeTitleText(int mode);

// The flag picture on MAIN (the country flag the set-up screens show); null clears it.
void fe_ShowFlag(const char* name);

// Writes the title and the mode line: the title (a text id, with " %d" of number when
// number > 0) centred between 0 and 512, the mode's title right-aligned to its right
// edge.
void fe_ShowTitleAndMode(fe_Gadget* title, fe_Gadget* modeLine, int titleText, int number, int mode);

// The set-up screens' controller check for a player (0 or 1): 1 when the pad (or the
// wheel, when the options say the player uses one) answers; else an OK box with the
// missing controller's three texts, and 0.
int fe_CheckController(int player);

// The hand-over of a chosen race: the front end stops (g_FeRunning cleared) and the
// frame ends on MAIN without a screen handler; fe_Run then returns.
void fe_HandOver();

// Drops the championship standings: every driver and team in name order, no points;
// then the game's season takes them into its driver and team records and counts as not
// started (g_FeRestoreStandingsHook).
void fe_ResetStandings();
// The game's season hook: the standings tables into the driver and team records, the
// season not started. The game installs it; without it only the tables are reset.
extern void (*g_FeRestoreStandingsHook)();

// The game's garage hook: keep (1) or drop (0) the player's garage set-up between
// sessions. The game installs it; without it nothing is done.
extern void (*g_FeKeepSetupHook)(int keep);
void fe_KeepGarageSetup(int keep);

// host: a fresh machine's program starts with the words' first values again.
void fe_ForgetSetupState();
