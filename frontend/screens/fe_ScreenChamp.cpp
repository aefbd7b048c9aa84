/*
 * Builds and runs three standings pages: the last race's top six (RESULTS), the drivers'
 * championship and the constructors' championship. NewTitledPage gives each page a title, a mode
 * line, four buttons with rings and a label, and records in a Page which button is its own and
 * which three Left and Right cycle through. Entering a screen fills its text from the season
 * tables; each later frame runs ButtonRow, then either lays out the RESULTS columns again or
 * scrolls the carousels. fe_OpenStandingsPage maps a button index to its screen, and
 * fe_ForgetChamp clears the pages and lists.
 */
#include "frontend/screens/fe_ScreenChamp.h"

#include <cstdio>

#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/system/SeasonTables.h"
#include "core/text/loc_StringTable.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_Gadget.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/helpers/fe_Carousel.h"
#include "frontend/helpers/fe_Prompts.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/screens/fe_ScreenMain.h"
#include "frontend/screens/fe_ScreenRaceWeekend.h"
#include "frontend/screens/fe_SetupState.h"

fe_Gadget* g_PageResults = nullptr;
fe_Gadget* g_PageDriverChamp = nullptr;
fe_Gadget* g_PageConstructorChamp = nullptr;

namespace {

// The chosen button and its ring take kCursorColour; the other three take kButtonColour.
constexpr u32 kCursorColour = 0x00D7FF;
constexpr u32 kButtonColour = 0xFEFEFE;
// Both arrays are indexed by button 0-3; the label follows the chosen button to its kLabelX.
constexpr int kButtonX[4] = {18, 78, 138, 228};
constexpr int kLabelX[4] = {50, 110, 170, 260};
constexpr const char* kButtonNames[4] = {"racpoi", "driv", "conpoi", "racwee"};
// kListRows rows are visible at once, out of 22 drivers or 11 teams.
constexpr int kListRows = 11;
constexpr int kDrivers = 22;
constexpr int kTeams = 11;

const char16_t* Text(int id) { return loc_StringTable::Get()->GetString(id); }

// The names the pages show for a driver or team index; an index outside the roster
// shows as nothing.
// mend: the pages showed the drivers' and teams' file names ("aldana"); they show the
// roster's display names.
const char* DriverName(int d) { return d >= 0 && d < kDrivers ? g_DriverDisplayNames[d] : ""; }
const char* TeamName(int t) { return t >= 0 && t < kTeams ? g_TeamDisplayNames[t] : ""; }

// One standings page: its four buttons with their rings, the label and the mode line.
struct Page {
  fe_Gadget* sprite[4];
  fe_Gadget* ring[4];
  fe_Gadget* label;
  fe_Gadget* mode;
  int own;          // the page's own button
  // Holds the three buttons other than own, in ascending order: own 1 gives {0, 2, 3}.
  int order[3];     // the buttons Left and Right cycle through
};

Page s_Pages[3];  // RESULTS, DRIVERCHAMP, CONSTRUCT CHAMP

// Returns null as soon as any gadget fails, leaving p partly filled. The page's own button is
// drawn faint (alpha 48), the other three at 128.
fe_Gadget* NewTitledPage(fe_Gadget* master, const char* name, int title, Page* p, int own) {
  fe_Gadget* page = fe_NewPage(master, nullptr, 0, 0, 512, 512, 0, name);
  if (!page) return nullptr;
  fe_SendMessage(page, FE_MSG_SET_COLOUR, 0x606060);
  fe_Gadget* t = fe_NewWideText(page, 0, 17, Text(title), g_FeFonts[2], FE_GADGET_APPEND);
  p->mode = fe_NewText(page, 0, 45, "", g_FeFonts[1], FE_GADGET_APPEND);
  if (!t || !p->mode) return nullptr;
  fe_SendMessage(t, FE_MSG_CENTRE, 0, 512);
  // Japan's button row sits 10 pixels higher.
  const int y = g_Region == 2 ? 375 : 385;
  for (int b = 0; b < 4; ++b) {
    p->sprite[b] = fe_NewSprite(page, kButtonNames[b], 16, kButtonX[b], y, 64, 64, FE_GADGET_ANIMATE | FE_GADGET_APPEND);
    p->ring[b] = fe_NewSprite(page, "ring", 1, kButtonX[b], y, 64, 64, FE_GADGET_APPEND);
    if (!p->sprite[b] || !p->ring[b]) return nullptr;
    fe_SendMessage(p->sprite[b], FE_MSG_SET_ALPHA, b == own ? 48 : 128);
  }
  p->label = fe_NewWideText(page, 50, 445, Text(969), g_FeFonts[0], FE_GADGET_APPEND);
  if (!p->label) return nullptr;
  p->own = own;
  int n = 0;
  for (int b = 0; b < 4; ++b)
    if (b != own) p->order[n++] = b;
  return page;
}

void ModeLine(Page* p) {
  static constexpr int kModeTitles[6] = {468, 457, 456, 455, 471, 464};
  // A game mode outside 0-5 shows mode 4's title.
  fe_SendMessage(p->mode, FE_MSG_SET_WIDE_TEXT, fe_Ptr(Text(kModeTitles[g_GameMode >= 0 && g_GameMode < 6 ? g_GameMode : 4])));
  fe_SendMessage(p->mode, FE_MSG_CENTRE, 0, 512);
}

// The button row, active while the weekend session word says the buttons are chosen.
void ButtonRow(Page* p, const char16_t* upDown) {
  // Any other session value leaves the row inert: no prompts, no colours, no accept.
  if (g_WeekendSession != 9) return;
  fe_SetButtonPrompts(upDown, Text(749), nullptr, Text(738));
  // If g_ChampButton is not among the three cycled buttons, at stays 0, so this frame moves the
  // choice to order[0].
  int at = 0;
  for (int i = 0; i < 3; ++i)
    if (p->order[i] == g_ChampButton) at = i;
  if (fe_Pressed(FE_BUTTON_LEFT)) {
    // Adding 2 modulo 3 steps back with wrap-around: from 0 to 2.
    at = (at + 2) % 3;
    fe_PlaySound(0);
  }
  if (fe_Pressed(FE_BUTTON_RIGHT)) {
    at = (at + 1) % 3;
    fe_PlaySound(0);
  }
  g_ChampButton = p->order[at];
  for (int b = 0; b < 4; ++b) {
    const u32 colour = b == g_ChampButton ? kCursorColour : kButtonColour;
    fe_SendMessage(p->sprite[b], FE_MSG_SET_COLOUR, colour);
    fe_SendMessage(p->ring[b], FE_MSG_SET_COLOUR, colour);
  }
  fe_SendMessage(p->label, FE_MSG_SET_POS, kLabelX[g_ChampButton], 445);
  if (fe_AcceptPressed()) {
    fe_PlaySound(1);
    // Button 0 opens RESULTS in any mode; the other buttons switch screens only in game mode 4.
    if (g_ChampButton == 0 || g_GameMode == 4) {
      g_MainMenuActive = 0;
      fe_OpenStandingsPage(g_ChampButton);
    }
  }
}

// RESULTS: two tables of six rows, the drivers' and the teams'.
fe_Gadget* s_Results[2][3][6];
char s_ResultNames[2][6][32];
char s_Places[6][8];
// Points per finishing place are fixed here, not read from the standings.
const char* const kPoints[6] = {"10", "6", "4", "3", "2", "1"};

// The lists: names and points as strings, the carousels over their row gadgets.
struct List {
  fe_Gadget* names[kListRows];
  fe_Gadget* points[kListRows];
  char nameText[kDrivers][32];
  char pointText[kDrivers][16];
  const char* nameItems[kDrivers];
  const char* pointItems[kDrivers];
  fe_Carousel nameList;
  fe_Carousel pointList;
};
List s_Drivers, s_Teams;

bool BuildList(fe_Gadget* page, List* l) {
  for (int r = 0; r < kListRows; ++r) {
    l->names[r] = fe_NewText(page, 35, fe_CarouselRowY(r), "", g_FeFonts[1], FE_GADGET_APPEND);
    l->points[r] = fe_NewText(page, 300, fe_CarouselRowY(r), "", g_FeFonts[1], FE_GADGET_APPEND);
    if (!l->names[r] || !l->points[r]) return false;
  }
  return true;
}

// Opens both carousels on the standings and moves them to the player's row.
void OpenList(List* l, const SeasonStanding* rows, int count, bool teams, int player) {
  for (int i = 0; i < count; ++i) {
    std::snprintf(l->nameText[i], sizeof l->nameText[i], "%s", teams ? TeamName(rows[i].index) : DriverName(rows[i].index));
    std::snprintf(l->pointText[i], sizeof l->pointText[i], "%d", rows[i].points);
    l->nameItems[i] = l->nameText[i];
    l->pointItems[i] = l->pointText[i];
  }
  fe_CarouselInit(&l->nameList, l->names, kListRows, l->nameItems, count, 0, 3, 1, 0);
  fe_CarouselInit(&l->pointList, l->points, kListRows, l->pointItems, count, 0, 10, 1, 0);
  for (int passed = 0; passed < count && rows[l->nameList.selected].index != player; ++passed) {
    fe_CarouselNext(&l->nameList);
    fe_CarouselNext(&l->pointList);
  }
}

// Both carousels move together so a driver's name and points stay on the same row.
void RunList(List* l) {
  if (fe_Pressed(FE_BUTTON_UP)) {
    fe_CarouselPrev(&l->nameList);
    fe_CarouselPrev(&l->pointList);
  }
  if (fe_Pressed(FE_BUTTON_DOWN)) {
    fe_CarouselNext(&l->nameList);
    fe_CarouselNext(&l->pointList);
  }
  fe_CarouselUpdateRight(&l->pointList);
  fe_CarouselUpdate(&l->nameList);
}

}  // namespace

void fe_PlaceLabel(char* out, int place) {
  // In language 3 the label is one digit followed by the 0xB0 character, which holds only for
  // places 1-9; elsewhere it is "N.". out must hold 8 bytes.
  if (g_Options.language == 3) {
    out[0] = static_cast<char>('0' + place);
    out[1] = static_cast<char>(0xB0);
    out[2] = '\0';
  } else {
    std::snprintf(out, 8, "%d.", place);
  }
}

// Sets position, font, colour, alpha and text of every gadget each call, so a column can be moved
// or refilled on any frame.
void fe_PlaceTextColumn(fe_Gadget* const* texts, const char* const* strings, int count, int x, int y, int step) {
  for (int i = 0; i < count; ++i) {
    fe_SendMessage(texts[i], FE_MSG_SET_POS, x, y + step * i);
    fe_SendMessage(texts[i], FE_MSG_SET_FONT, fe_Ptr(g_FeFonts[0]));
    fe_SendMessage(texts[i], FE_MSG_SET_COLOUR, 0x808080);
    fe_SendMessage(texts[i], FE_MSG_SET_ALPHA, 128);
    fe_SendMessage(texts[i], FE_MSG_SET_TEXT, fe_Ptr(strings[i]));
  }
}

void fe_OpenStandingsPage(int button) {
  switch (button) {
    case 0:
      fe_SetScreen(fe_ScreenResults, g_PageResults);
      break;
    case 1:
      fe_SetScreen(fe_ScreenDriverChamp, g_PageDriverChamp);
      break;
    case 2:
      fe_SetScreen(fe_ScreenConstructorChamp, g_PageConstructorChamp);
      break;
    // Button 3 and any other value go back to the weekend: the season-end page when
    // g_ChampScreenWord is set.
    default:
      if (g_ChampScreenWord)
        fe_SetScreen(fe_ScreenRaceWeekend2, g_PageSeasonEnd);
      else
        fe_SetScreen(fe_ScreenRaceWeekend, g_PageRaceWeekend);
      break;
  }
}

int fe_NewResultsPage(fe_Gadget* master) {
  g_PageResults = NewTitledPage(master, "RESULTS", 905, &s_Pages[0], 0);
  if (!g_PageResults) return 0;
  // 36 texts are made off the page at x 600; the frame handler places them.
  for (auto& table : s_Results)
    for (auto& column : table)
      for (fe_Gadget*& g : column) {
        g = fe_NewText(g_PageResults, 600, 0, "", g_FeFonts[0], FE_GADGET_APPEND);
        if (!g) return 0;
      }
  return 1;
}

int fe_NewDriverChampPage(fe_Gadget* master) {
  g_PageDriverChamp = NewTitledPage(master, "DRIVERCHAMP", 906, &s_Pages[1], 1);
  return g_PageDriverChamp && BuildList(g_PageDriverChamp, &s_Drivers) ? 1 : 0;
}

int fe_NewConstructorChampPage(fe_Gadget* master) {
  g_PageConstructorChamp = NewTitledPage(master, "CONSTRUCT CHAMP", 907, &s_Pages[2], 2);
  return g_PageConstructorChamp && BuildList(g_PageConstructorChamp, &s_Teams) ? 1 : 0;
}

int fe_ScreenResults(int entering) {
  Page* p = &s_Pages[0];
  if (entering) {
    // Button 1 (the drivers' page) starts chosen, since RESULTS is the page's own.
    g_ChampButton = 1;
    g_FePrevButtons = g_FeButtons;
    fe_SetButtonPrompts(nullptr, Text(749), nullptr, Text(738));
    ModeLine(p);
    for (int i = 0; i < 6; ++i) {
      // mend: the top six were used as roster indices unchecked; a damaged save's index
      // read past the name tables. An index outside the roster shows no name.
      const int d = g_LastRaceTop6[i];
      std::snprintf(s_ResultNames[0][i], sizeof s_ResultNames[0][i], "%s", DriverName(d));
      // Teams are two drivers each, so driver 7 belongs to team 3; a bad index leaves both names
      // empty.
      std::snprintf(s_ResultNames[1][i], sizeof s_ResultNames[1][i], "%s", d >= 0 && d < kDrivers ? TeamName(d / 2) : "");
      // Place labels run 1 to 6.
      fe_PlaceLabel(s_Places[i], i + 1);
    }
    return 0;
  }
  ButtonRow(p, nullptr);
  const char* places[6];
  const char* drivers[6];
  const char* teams[6];
  for (int i = 0; i < 6; ++i) {
    places[i] = s_Places[i];
    drivers[i] = s_ResultNames[0][i];
    teams[i] = s_ResultNames[1][i];
  }
  // The drivers' table is on the left from y 100, the teams' on the right from y 220, 25 apart:
  // team row 2 sits at y 270.
  fe_PlaceTextColumn(s_Results[0][0], places, 6, 35, 100, 25);
  fe_PlaceTextColumn(s_Results[0][1], drivers, 6, 80, 100, 25);
  fe_PlaceTextColumn(s_Results[0][2], kPoints, 6, 200, 100, 25);
  fe_PlaceTextColumn(s_Results[1][0], places, 6, 336, 220, 25);
  fe_PlaceTextColumn(s_Results[1][1], teams, 6, 381, 220, 25);
  fe_PlaceTextColumn(s_Results[1][2], kPoints, 6, 461, 220, 25);
  return 0;
}

int fe_ScreenDriverChamp(int entering) {
  Page* p = &s_Pages[1];
  if (entering) {
    g_ChampButton = 0;
    // The double modulo keeps the track in 0-16 even for a negative value: -1 gives 16.
    g_TrackIndex = ((g_ModeTrack[g_GameMode >= 0 && g_GameMode < kFeGameModes ? g_GameMode : 4] % 17) + 17) % 17;
    ModeLine(p);
    g_FePrevButtons = g_FeButtons;
    // mend: the standings' name indices (from a loaded save) indexed the roster
    // unchecked; an index outside it shows no name.
    OpenList(&s_Drivers, g_DriverStandings, kDrivers, false, g_PlayerDriver);
    return 0;
  }
  ButtonRow(p, Text(748));
  RunList(&s_Drivers);
  return 0;
}

int fe_ScreenConstructorChamp(int entering) {
  Page* p = &s_Pages[2];
  if (entering) {
    g_ChampButton = 0;
    g_TrackIndex = ((g_ModeTrack[g_GameMode >= 0 && g_GameMode < kFeGameModes ? g_GameMode : 4] % 17) + 17) % 17;
    ModeLine(p);
    g_FePrevButtons = g_FeButtons;
    // The player's team is the player's driver index halved, matching the pairing used on RESULTS.
    OpenList(&s_Teams, g_TeamStandings, kTeams, true, g_PlayerDriver / 2);
    return 0;
  }
  ButtonRow(p, Text(747));
  RunList(&s_Teams);
  return 0;
}

// The index of the row each name carousel has selected.
int fe_DriverChampSelected() { return s_Drivers.nameList.selected; }
int fe_ConstructorChampSelected() { return s_Teams.nameList.selected; }

// Out-of-range coordinates give null rather than reading outside the table.
fe_Gadget* fe_ResultsText(int table, int column, int row) {
  if (table < 0 || table > 1 || column < 0 || column > 2 || row < 0 || row > 5) return nullptr;
  return s_Results[table][column][row];
}

// Value-initialising clears every gadget pointer, string and carousel, so nothing from the
// previous pages survives.
void fe_ForgetChamp() {
  g_PageResults = g_PageDriverChamp = g_PageConstructorChamp = nullptr;
  for (Page& p : s_Pages) p = Page{};
  s_Drivers = List{};
  s_Teams = List{};
}
