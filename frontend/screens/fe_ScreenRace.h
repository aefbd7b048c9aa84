// The race set-up screens: RACE (the game mode: test session, weekend, season, time
// attack, single race), NUM PLAYERS and the two NUM LAPS pages (a dial of dots that
// counts players or laps). With TEAMSELECT, ENTER NAME, TRACK SELECT and QR GRID they
// lead from MAIN to the hand-over of a race.
#pragma once

struct fe_Gadget;

extern fe_Gadget* g_PageRace;
extern fe_Gadget* g_PageNumPlayers;
extern fe_Gadget* g_PageQuickLaps;
extern fe_Gadget* g_PageTimeAttackLaps;
extern fe_Gadget* g_PageQuickRace;
extern fe_Gadget* g_PageSelectMode;
extern fe_Gadget* g_PageSelectCar;

// Page builders (under the master page); each returns the root, or null when a gadget
// cannot be made.
fe_Gadget* fe_NewRacePage(fe_Gadget* master);
fe_Gadget* fe_NewNumPlayersPage(fe_Gadget* master);
fe_Gadget* fe_NewQuickLapsPage(fe_Gadget* master);
fe_Gadget* fe_NewTimeAttackLapsPage(fe_Gadget* master);
fe_Gadget* fe_NewQuickRacePage(fe_Gadget* master);
fe_Gadget* fe_NewSelectModePage(fe_Gadget* master);
fe_Gadget* fe_NewSelectCarPage(fe_Gadget* master);

int fe_ScreenRace(int entering);
int fe_ScreenNumPlayers(int entering);
int fe_ScreenNumLaps(int entering);
int fe_ScreenNumLaps2(int entering);

// The game mode chosen at each RACE position.
int fe_RacePositionMode(int position);

// The dial's angle table: for n = 1 to 16, the n angles (n - 1) x 360 + k x 360 / n.
inline constexpr int kDialAngles = 136;
const int* fe_DialAngles();
// The dial's current angle (settling on (count - 1) x 360 + 359), for tests.
int fe_DialAngle();

// host: forgets the previous machine's pages.
void fe_ForgetRacePages();
