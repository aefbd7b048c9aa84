// RACE WEEKEND: the seven sessions of a weekend (four free practices, qualifying, the
// warm-up, the race) with their lengths and forecasts, the save and quit rows and, in a
// season from its second track on, the standings buttons. Choosing a session hands it to
// the game flow one at a time; the front end comes back here after it. After the
// season's last race a second page of the same name closes the season.
#pragma once

#include "frontend/screens/fe_SetupState.h"  // g_ChampSessions

struct fe_Gadget;

inline constexpr int kWeekendRows = 9;   // sessions 0-6, save, quit
inline constexpr int kFrontEndTrackCount = 17;

extern fe_Gadget* g_PageRaceWeekend;
extern fe_Gadget* g_PageSeasonEnd;

// A session of this weekend has been handed over.
extern int g_WeekendStarted;
// The weather of this weekend has been drawn.
extern int g_WeekendWeatherMade;
// What the open yes/no question is about: 0 none, 1 quit, 2 the garage before the race,
// 3 the race without qualifying, 4 the warm-up without qualifying.
extern int g_WeekendPopup;
// 1 while the season's last page is where the standings pages go back to.
extern int g_ChampScreenWord;
// The standings buttons' cursor (0 results, 1 drivers, 2 teams, 3 back), shared by the
// weekend pages and the standings pages.
extern int g_ChampButton;

// The race laps of each track (calendar order) and the laps shown for a race-length
// setting (0-3: 10, 25, 50, 100 per cent).
extern const int kWeekendRaceLaps[kFrontEndTrackCount];
int fe_WeekendRaceLaps(int track, int raceLength);

int fe_NewRaceWeekendPage(fe_Gadget* master);
int fe_NewSeasonEndPage(fe_Gadget* master);
int fe_ScreenRaceWeekend(int entering);
int fe_ScreenRaceWeekend2(int entering);

// The weekend screen's state for the tests: the first selectable row, the number of
// rows (9, or 10 with the standings buttons), a session row's gadgets (0 name, 1 length,
// 2 unit, 3 forecast icon) and the day labels (0-2).
int fe_WeekendFirstRow();
int fe_WeekendRowCount();
fe_Gadget* fe_WeekendRowGadget(int row, int which);
fe_Gadget* fe_WeekendDayLabel(int day);
// The season's last page: its three message lines.
fe_Gadget* fe_SeasonEndLine(int line);

// host: forgets the previous machine's pages and weekend.
void fe_ForgetRaceWeekend();
