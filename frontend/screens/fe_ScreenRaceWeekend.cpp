/*
 * Runs the race-weekend page and the season-end page that follows a finished season. The weekend
 * page is a list of session rows: rows 0–6 show a length and a forecast icon, then come a
 * memory-card save row, a row back to the main page and an optional row of standings buttons. Each
 * page is built once by its fe_New…Page function into the file-wide records w and e. Each frame,
 * fe_ScreenRaceWeekend and fe_ScreenRaceWeekend2 are called with a non-zero entering to refresh
 * the gadgets, or with zero to handle input. Yes/no questions open through fe_MessageBox, and
 * their answers are read on a later call through g_WeekendPopup or e.question together with
 * g_PopupAnswer. A chosen session leaves the front end through HandOver, and fe_ForgetRaceWeekend
 * drops every page pointer and all of this state.
 */
#include "frontend/screens/fe_ScreenRaceWeekend.h"

#include <cstdio>

#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/system/SeasonTables.h"
#include "core/text/loc_StringTable.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_Gadget.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/helpers/fe_Prompts.h"
#include "frontend/runtime/fe_Pages.h"
#include "frontend/runtime/fe_PictureNames.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/screens/fe_CardScreens.h"
#include "frontend/screens/fe_ScreenChamp.h"
#include "frontend/screens/fe_ScreenMain.h"
#include "frontend/screens/fe_ScreenOptions.h"
#include "frontend/screens/fe_ScreenPopup.h"
#include "frontend/screens/fe_SetupState.h"
#include "world/weather/wx_Profiles.h"

fe_Gadget* g_PageRaceWeekend = nullptr;
fe_Gadget* g_PageSeasonEnd = nullptr;
// Set by HandOver; while it is 0, choosing the quit row returns to MAIN without asking.
int g_WeekendStarted = 0;
// Weather is generated once per weekend; it is cleared when the weekend is quit or when the last
// session is handed over.
int g_WeekendWeatherMade = 0;
// Which question is open (1 to 4, see AnswerQuestion); 0 when none is.
int g_WeekendPopup = 0;
// 1 from the season-end page's entry until LeaveSeason.
int g_ChampScreenWord = 0;
// The standings button under the cursor, 0 to 2, shared by both pages.
int g_ChampButton = 0;

// Full race lap counts per front-end track, scaled down by fe_WeekendRaceLaps.
const int kWeekendRaceLaps[kFrontEndTrackCount] = {58, 55, 71, 63, 65, 71, 78, 69, 67,
                                                   71, 61, 45, 77, 44, 53, 65, 53};

namespace {

constexpr u32 kCursorColour = 0x00D7FF;
constexpr u32 kWhite = 0x808080;
constexpr u32 kGrey = 0x7F7F7F;
constexpr u32 kButtonColour = 0xFEFEFE;
constexpr int kSessionNames[7] = {478, 480, 478, 480, 481, 482, 483};
// Minutes for rows 0–5, written into the length texts on each entry.
constexpr int kSessionMinutes[6] = {60, 60, 45, 60, 60, 30};
// Index 3 is the page's own button: Dim greys it, and StepChampButton never reaches it.
constexpr int kButtonX[4] = {18, 78, 138, 228};
constexpr int kLabelX[4] = {50, 110, 170, 260};
constexpr const char* kButtonNames[4] = {"racpoi", "driv", "conpoi", "racwee"};
constexpr int kMonaco = 6;

const char16_t* Text(int id) { return loc_StringTable::Get()->GetString(id); }

// The standings buttons of one page: a picture and its ring per button, the label.
struct Buttons {
  fe_Gadget* sprite[4];
  fe_Gadget* ring[4];
  fe_Gadget* label;

  // Makes four 16-frame animated pictures, each with a ring at the same place, then the label. It
  // returns false at the first failure and leaves the gadgets already made in place.
  bool Build(fe_Gadget* page) {
    const int y = g_Region == 2 ? 375 : 385;
    for (int b = 0; b < 4; ++b) {
      char name[16];
      std::snprintf(name, sizeof name, "%s", kButtonNames[b]);
      sprite[b] = fe_NewSprite(page, name, 16, kButtonX[b], y, 64, 64, FE_GADGET_ANIMATE | FE_GADGET_APPEND);
      ring[b] = fe_NewSprite(page, "ring", 1, kButtonX[b], y, 64, 64, FE_GADGET_APPEND);
      if (!sprite[b] || !ring[b]) return false;
    }
    label = fe_NewWideText(page, 600, 445, Text(969), g_FeFonts[0], FE_GADGET_APPEND);
    return label != nullptr;
  }
  // An x of 600 lies beyond the 512-wide page, which hides gadgets without destroying them. The
  // label is always parked there until Label moves it.
  void Place(bool shown) {
    const int y = g_Region == 2 ? 375 : 385;
    for (int b = 0; b < 4; ++b) {
      fe_SendMessage(sprite[b], FE_MSG_SET_POS, shown ? kButtonX[b] : 600, y);
      fe_SendMessage(ring[b], FE_MSG_SET_POS, shown ? kButtonX[b] : 600, y);
    }
    fe_SendMessage(label, FE_MSG_SET_POS, 600, 445);
  }
  // The page's own button stands at alpha 48.
  void Dim(int own) {
    for (int b = 0; b < 4; ++b) fe_SendMessage(sprite[b], FE_MSG_SET_ALPHA, b == own ? 48 : 128);
  }
  // A chosen value of -1 matches no button, so every button and ring goes back to kButtonColour.
  void Colour(int chosen) {
    for (int b = 0; b < 4; ++b) {
      fe_SendMessage(sprite[b], FE_MSG_SET_COLOUR, b == chosen ? kCursorColour : kButtonColour);
      fe_SendMessage(ring[b], FE_MSG_SET_COLOUR, b == chosen ? kCursorColour : kButtonColour);
    }
  }
  // A negative value parks the label off the page. Otherwise the label sits under the chosen
  // button: for example, 1 puts it at x 110.
  void Label(int chosen) {
    if (chosen < 0) {
      fe_SendMessage(label, FE_MSG_SET_POS, 600, 445);
      return;
    }
    fe_SendMessage(label, FE_MSG_SET_WIDE_TEXT, fe_Ptr(Text(969)));
    fe_SendMessage(label, FE_MSG_SET_POS, kLabelX[chosen], 445);
  }
};

// first is the first selectable row; the rows above it are finished sessions and are drawn grey.
// rows is the count the cursor wraps within: 9, or 10 when the standings-button row is shown.
struct Weekend {
  fe_Gadget* mode;
  fe_Gadget* name[kWeekendRows];
  fe_Gadget* length[kWeekendRows];
  fe_Gadget* unit[7];
  fe_Gadget* icon[7];
  fe_Gadget* day[3];
  fe_Gadget* dayLine[3];
  fe_Gadget* circuit[2];
  Buttons buttons;
  int first = 0;
  int rows = kWeekendRows;
};
Weekend w;

// cardState and cardPending are handed to fe_OptionsCardPage, which drives them. leave records
// that the player has chosen to quit, and LeaveSeason waits until cardState is back to 0.
struct SeasonEnd {
  fe_Gadget* mode;
  fe_Gadget* exitRow;
  fe_Gadget* header;
  fe_Gadget* lines[3];
  fe_Gadget* cardLines[5];
  Buttons buttons;
  int visiting = 0;    // the page flag: set for one visit, from entry to leaving
  int skill = 0;       // the season's skill level as it stood on entry
  OptionsRecord kept;  // the options in force before the last-saved copy replaced them
  int leave = 0;
  int question = 0;    // region 2: 1 the save question, 2 the quit question
  int cardState = 0;
  int cardPending = 0;
  int row = 0;         // 0 the exit row, 1 the buttons
};
SeasonEnd e;

// A mode outside 0–5 falls back to the title at index 3.
int ModeTitle(int mode) {
  static constexpr int kModeTitles[6] = {468, 457, 456, 455, 471, 464};
  return kModeTitles[mode >= 0 && mode < 6 ? mode : 3];
}

// An index outside the track tables reads as track 0.
int TrackNow() {
  return g_TrackIndex >= 0 && g_TrackIndex < kFrontEndTrackCount ? g_TrackIndex : 0;
}

void SetText(fe_Gadget* g, const char16_t* text) { fe_SendMessage(g, FE_MSG_SET_WIDE_TEXT, fe_Ptr(text)); }
void SetNumber(fe_Gadget* g, int value) {
  char number[16];
  std::snprintf(number, sizeof number, "%d", value);
  fe_SendMessage(g, FE_MSG_SET_TEXT, fe_Ptr(number));
}

// A word of -1 makes the next entry's first selectable row 0, so a new weekend starts from the
// top.
void ResetWeekendWords() {
  g_WeekendSession = -1;
  g_WeekendWord = -1;
  g_ChampSessions = 0;
  g_QualifyingDone = 0;
}

void ReturnToMain() {
  g_MainMenuActive = 1;
  fe_SetScreen(nullptr, g_PageMain);
}

// Records which question is open so that the next call to fe_ScreenRaceWeekend passes the answer
// to AnswerQuestion instead of reading input.
void Ask(int about, int a, int b, int c) {
  g_WeekendPopup = about;
  fe_MessageBox(Text(a), Text(b), Text(c), 0, -1, -1);
}

// The front end ends and the game flow runs the session.
void HandOver(int session, int garage) {
  // Both words take the session, so the next entry starts one row lower: after session 2, first
  // becomes 3. In mode 4, every handed-over session is also counted in g_ChampSessions.
  g_WeekendWord = g_WeekendSession = session;
  g_GarageBeforeRace = garage;
  g_WeekendStarted = 1;
  if (g_GameMode == 4) ++g_ChampSessions;
  g_FeRunning = 0;
  fe_SetScreen(nullptr, g_PageMain);
}

// The memory-card screen MEM CARD in its save role (g_WeekendSession 7), coming back to
// the current screen.
void OpenMemCardSave() { fe_OpenMemCardSave(); }

// The icon takes only the alpha, while the other gadgets also take the colour. Rows 7 and beyond
// have no unit or icon, and their null entries are skipped.
void ColourRow(int row, u32 colour, int alpha) {
  fe_Gadget* gadgets[4] = {w.name[row], w.length[row], row < 7 ? w.unit[row] : nullptr,
                           row < 7 ? w.icon[row] : nullptr};
  for (fe_Gadget* g : gadgets) {
    if (!g) continue;
    if (g != gadgets[3]) fe_SendMessage(g, FE_MSG_SET_COLOUR, colour);
    fe_SendMessage(g, FE_MSG_SET_ALPHA, alpha);
  }
}

// Left and Right step the standings buttons round their three.
void StepChampButton() {
  // Adding 2 modulo 3 steps back one button with wrap-around, so 0 goes to 2.
  if (fe_Pressed(FE_BUTTON_LEFT)) {
    g_ChampButton = (g_ChampButton + 2) % 3;
    fe_PlaySound(0);
  }
  if (fe_Pressed(FE_BUTTON_RIGHT)) {
    g_ChampButton = (g_ChampButton + 1) % 3;
    fe_PlaySound(0);
  }
}

// An answer of 1 is yes. Case 1 quits the weekend to MAIN. Case 2 hands over session 6 with either
// answer, and the answer only sets the garage flag. Case 3 chains into question 2. Case 4 hands
// over session 5.
void AnswerQuestion() {
  const int about = g_WeekendPopup;
  const int yes = g_PopupAnswer == 1;
  g_WeekendPopup = 0;
  switch (about) {
    case 1:
      if (yes) {
        ResetWeekendWords();
        g_WeekendWeatherMade = 0;
        g_WeekendStarted = 0;
        ReturnToMain();
      }
      break;
    case 2:
      g_WeekendWeatherMade = 0;  // the next weekend draws new weather
      HandOver(6, yes ? 1 : 0);
      break;
    case 3:
      if (yes) Ask(2, 719, 720, 721);
      break;
    case 4:
      if (yes) HandOver(5, 1);
      break;
    default:
      break;
  }
}

}  // namespace

// raceLength 0, 1 and 2 give 10%, 25% and 50%, and any other value gives the full count. The
// result is truncated: track 0 (58 laps) at raceLength 1 gives 14.5, which becomes 14.
int fe_WeekendRaceLaps(int track, int raceLength) {
  const float f = raceLength == 0 ? 0.1f : raceLength == 1 ? 0.25f : raceLength == 2 ? 0.5f : 1.0f;
  const int t = track >= 0 && track < kFrontEndTrackCount ? track : 0;
  return static_cast<int>(static_cast<float>(kWeekendRaceLaps[t]) * f);
}

// Returns 1 when every gadget was made and 0 at the first failure. The pointers made before that
// failure stay in g_PageRaceWeekend and w.
int fe_NewRaceWeekendPage(fe_Gadget* master) {
  g_PageRaceWeekend = fe_NewPage(master, nullptr, 0, 0, 512, 512, 0, "RACE WEEKEND");
  fe_Gadget* page = g_PageRaceWeekend;
  if (!page) return 0;
  fe_SendMessage(page, FE_MSG_SET_COLOUR, 0x606060);
  fe_Gadget* title = fe_NewWideText(page, 0, 17, Text(477), g_FeFonts[2], FE_GADGET_APPEND);
  w.mode = fe_NewWideText(page, 0, 45, Text(ModeTitle(3)), g_FeFonts[1], FE_GADGET_APPEND);
  if (!title || !w.mode) return 0;
  fe_SendMessage(title, FE_MSG_CENTRE, 0, 512);
  // Placeholder lengths only; every entry overwrites rows 0–5 with kSessionMinutes and row 6 with
  // the race's lap count.
  static constexpr int kBuiltLengths[7] = {60, 60, 45, 60, 60, 30, 65};
  for (int r = 0; r < kWeekendRows; ++r) {
    // Rows 0–6 are 29 pixels apart, so row 3 sits at y 201. Row 7 sits at y 317, and every later
    // row at y 346.
    const int y = r < 7 ? 114 + 29 * r : r == 7 ? 317 : 346;
    w.name[r] = fe_NewWideText(page, 30, y, Text(r < 7 ? kSessionNames[r] : 485 + (r - 7)), g_FeFonts[1],
                               FE_GADGET_APPEND);
    w.length[r] = fe_NewText(page, 184, y, "", g_FeFonts[1], FE_GADGET_APPEND);
    if (!w.name[r] || !w.length[r]) return 0;
    if (r >= 7) continue;
    SetNumber(w.length[r], kBuiltLengths[r]);
    // Row 6 takes a different unit text, since its number is a lap count, not minutes.
    w.unit[r] = fe_NewWideText(page, 204, y + 7, Text(r == 6 ? 484 : 479), g_FeFonts[0], FE_GADGET_APPEND);
    w.icon[r] = fe_NewSprite(page, kFeForecastIcon[0], 1, 270, y, 32, 32, FE_GADGET_APPEND);
    if (!w.unit[r] || !w.icon[r]) return 0;
  }
  static constexpr int kDayY[3] = {159, 246, 304};
  for (int d = 0; d < 3; ++d) {
    w.day[d] = fe_NewWideText(page, 310, kDayY[d], Text(488 + d), g_FeFonts[1], FE_GADGET_APPEND);
    if (!w.day[d]) return 0;
    // The text's width sets the length of the underline beneath it.
    const int width = static_cast<int>(fe_SendMessage(w.day[d], FE_MSG_GET_WIDTH));
    w.dayLine[d] = fe_NewSprite(page, "thinline", 1, 310, kDayY[d] + 12, width, 2, FE_GADGET_APPEND);
    if (!w.dayLine[d]) return 0;
  }
  for (int i = 0; i < 2; ++i) {
    w.circuit[i] = fe_NewText(page, 481, i == 0 ? 114 : 140, "", g_FeFonts[1], FE_GADGET_APPEND);
    if (!w.circuit[i]) return 0;
  }
  if (!w.buttons.Build(page)) return 0;
  w.buttons.Place(false);
  return 1;
}

int fe_ScreenRaceWeekend(int entering) {
  // An open question is answered first, and nothing else runs on that call, not even an entry.
  if (g_WeekendPopup != 0) {
    AnswerQuestion();
    return 0;
  }
  if (entering) {
    wx_Profiles* profiles = wx_GetProfiles();
    // In region 2, a track index one past the last track means the season is over, so the
    // season-end page is shown instead.
    if (g_Region == 2 && g_TrackIndex == kFrontEndTrackCount) {
      fe_SetScreen(fe_ScreenRaceWeekend2, g_PageSeasonEnd);
      return 0;
    }
    const int track = TrackNow();
    if (!g_WeekendWeatherMade) {
      wx_GenerateProfiles(profiles);
      g_WeekendWeatherMade = 1;
    }
    for (int r = 0; r < 7; ++r) {
      const int forecast = profiles->forecast[r];
      // A forecast outside the icon table shows icon 0.
      fe_SendMessage(w.icon[r], FE_MSG_SET_TEXTURE,
                     fe_Ptr(kFeForecastIcon[forecast >= 0 && forecast < kFeForecastIcons ? forecast : 0]), 1);
    }
    g_ChampButton = 0;
    g_FePrevButtons = g_FeButtons;
    fe_SetButtonPrompts(Text(755), nullptr, nullptr, Text(738));
    // mend: the first selectable row was taken from the weekend word as it stood, and a
    // word from a damaged save (below -1 or above 7) put the cursor on no row or past the
    // rows' gadgets; it is kept within the weekend's rows.
    int word = g_WeekendWord < -1 ? -1 : g_WeekendWord > 7 ? 7 : g_WeekendWord;
    // first is one below the last finished session: word -1 gives row 0, and word 7 gives row 8.
    w.first = word + 1;
    // In mode 3, once the row-6 session is done, the save row is skipped too and only the rows
    // from 8 stay selectable.
    if (g_GameMode == 3 && w.first >= 7) {
      g_WeekendWord = 7;
      w.first = 8;
    }
    // g_WeekendSession doubles as the cursor, so the cursor starts on the first selectable row.
    g_WeekendSession = w.first;
    for (int r = 0; r < kWeekendRows; ++r) ColourRow(r, r < w.first ? kGrey : kWhite, r < w.first ? 64 : 128);
    for (int d = 0; d < 2; ++d) {
      // Day 0 dims once first reaches 2, and day 1 once it reaches 5. Day 2 is never dimmed.
      const int alpha = w.first >= (d == 0 ? 2 : 5) ? 64 : 128;
      fe_SendMessage(w.day[d], FE_MSG_SET_ALPHA, alpha);
      fe_SendMessage(w.dayLine[d], FE_MSG_SET_ALPHA, alpha);
    }
    SetText(w.mode, Text(ModeTitle(g_GameMode)));
    fe_SendMessage(w.mode, FE_MSG_CENTRE, 0, 512);
    SetText(w.circuit[0], Text(531 + track));
    SetText(w.circuit[1], Text(577 + track));
    for (fe_Gadget* g : w.circuit) fe_SendMessage(g, FE_MSG_ALIGN_RIGHT, 0, 481);
    for (int r = 0; r < 6; ++r) SetNumber(w.length[r], kSessionMinutes[r]);
    SetNumber(w.length[6], fe_WeekendRaceLaps(track, g_Options.raceLength));
    // Track 6 takes a different day-0 text, so the underline is measured again to fit it.
    SetText(w.day[0], Text(track == kMonaco ? 487 : 488));
    const int width = static_cast<int>(fe_SendMessage(w.day[0], FE_MSG_GET_WIDTH));
    fe_SendMessage(w.dayLine[0], FE_MSG_SET_SIZE, width, 2);
    // The track's country on the flag picture (the backdrop's, under this screen).
    fe_ShowFlag(kFeCountryFlags[track]);
    SetText(w.name[7], Text(485));
    SetText(w.name[8], Text(486));
    // The standings-button row (row 9) is offered only when the mode is not 3 and the track index
    // is not 0.
    w.rows = g_GameMode != 3 && g_TrackIndex != 0 ? 10 : 9;
    w.buttons.Place(w.rows == 10);
    w.buttons.Dim(3);
    return 0;
  }
  int& cursor = g_WeekendSession;
  if (fe_Pressed(FE_BUTTON_UP)) {
    // Moving up from the first selectable row wraps to the last row, and moving down from the last
    // row wraps back to first.
    if (--cursor < w.first) cursor = w.rows - 1;
    fe_PlaySound(0);
  }
  if (fe_Pressed(FE_BUTTON_DOWN)) {
    if (++cursor >= w.rows) cursor = w.first;
    fe_PlaySound(0);
  }
  for (int r = w.first; r < kWeekendRows; ++r) ColourRow(r, r == cursor ? kCursorColour : kWhite, 128);
  // On the button row, button 0 opens the standings in every mode, but buttons 1 and 2 open them
  // only in mode 4.
  if (cursor == 9) {
    fe_SetButtonPrompts(Text(755), Text(749), nullptr, Text(738));
    StepChampButton();
    w.buttons.Colour(g_ChampButton);
    w.buttons.Label(g_ChampButton);
    if (fe_AcceptPressed()) {
      fe_PlaySound(1);
      if (g_ChampButton == 0) {
        g_MainMenuActive = 0;
        fe_OpenStandingsPage(0);
      } else if (g_GameMode == 4) {
        g_MainMenuActive = 0;
        fe_OpenStandingsPage(g_ChampButton);
      }
    }
    return 0;
  }
  w.buttons.Colour(-1);
  w.buttons.Label(-1);
  fe_SetButtonPrompts(Text(755), nullptr, nullptr, Text(738));
  if (!fe_AcceptPressed()) return 0;
  fe_PlaySound(1);
  if (cursor == 7) {
    g_MainMenuActive = 0;
    OpenMemCardSave();
  } else if (cursor == 8) {
    // With no question needed, a yes is faked, so the next call takes AnswerQuestion's case 1 path
    // and quits.
    if (!g_WeekendStarted || (g_GameMode == 3 && w.first == 8)) {
      g_PopupAnswer = 1;  // no question: the next frame quits
      g_WeekendPopup = 1;
    } else {
      Ask(1, 704, 705, 706);
    }
  } else if (cursor == 5 && w.first < 5) {
    Ask(4, 915, 916, 917);
  } else if (cursor == 6) {
    // While rows before 5 are still open, row 6 first asks question 3, whose yes leads on to
    // question 2.
    if (w.first < 5)
      Ask(3, 915, 916, 917);
    else
      Ask(2, 719, 720, 721);
  } else if (cursor >= 0 && cursor <= 5) {
    HandOver(cursor, 1);
  }
  return 0;
}

// The card lines start at x 700, off the page; they are passed to fe_OptionsCardPage. Returns 1 on
// success and 0 at the first failed gadget.
int fe_NewSeasonEndPage(fe_Gadget* master) {
  g_PageSeasonEnd = fe_NewPage(master, nullptr, 0, 0, 512, 512, 0, "RACE WEEKEND");
  fe_Gadget* page = g_PageSeasonEnd;
  if (!page) return 0;
  fe_SendMessage(page, FE_MSG_SET_COLOUR, 0x606060);
  fe_Gadget* title = fe_NewWideText(page, 0, 17, Text(477), g_FeFonts[2], FE_GADGET_APPEND);
  e.mode = fe_NewWideText(page, 0, 45, Text(ModeTitle(4)), g_FeFonts[1], FE_GADGET_APPEND);
  e.exitRow = fe_NewWideText(page, 30, 346, Text(g_Region == 2 ? 499 : 486), g_FeFonts[1], FE_GADGET_APPEND);
  fe_Gadget* line = fe_NewSprite(page, "thinline", 1, 0, 340, 512, 2, FE_GADGET_APPEND);
  e.header = fe_NewWideText(page, 0, 160, Text(855), g_FeFonts[1], FE_GADGET_APPEND);
  if (!title || !e.mode || !e.exitRow || !line || !e.header) return 0;
  fe_SendMessage(title, FE_MSG_CENTRE, 0, 512);
  fe_SendMessage(e.header, FE_MSG_CENTRE, 0, 512);
  fe_SendMessage(e.header, FE_MSG_SET_COLOUR, 0x006B7F);
  for (int i = 0; i < 3; ++i) {
    e.lines[i] = fe_NewText(page, 30, 220 + 30 * i, "", g_FeFonts[1], FE_GADGET_APPEND);
    if (!e.lines[i]) return 0;
  }
  if (!e.buttons.Build(page)) return 0;
  for (fe_Gadget*& l : e.cardLines) {
    l = fe_NewText(page, 700, 200, "", g_FeFonts[1], FE_GADGET_APPEND);
    if (!l) return 0;
  }
  return 1;
}

namespace {

void ShowSeasonButtons(bool shown) {
  e.buttons.Place(shown);
  e.buttons.Dim(3);
}

void LeaveSeason() {
  if (g_Region != 2) {
    // The season's reward is saved on top of the card's settings: those become the
    // last-saved copy, and the options in force before come back with its unlock word.
    g_OptionsLastSaved = g_Options;
    g_Options = e.kept;
    g_Options.unlockBits = g_OptionsLastSaved.unlockBits;
  }
  // Clearing visiting lets the next season's entry store the skill and options afresh.
  e.visiting = 0;
  ResetWeekendWords();
  g_ChampScreenWord = 0;
  ReturnToMain();
}

}  // namespace

int fe_ScreenRaceWeekend2(int entering) {
  if (entering) {
    // Later entries in the same visit, such as returning from a standings page, skip the options
    // swap and keep the stored skill.
    if (!e.visiting) {
      e.visiting = 1;
      e.skill = g_Options.skillLevel;
      if (g_Region != 2) {
        e.kept = g_Options;
        g_Options = g_OptionsLastSaved;
      }
    }
    g_ChampScreenWord = 1;
    e.leave = e.question = e.cardState = e.cardPending = e.row = 0;
    g_ChampButton = 0;
    fe_SetButtonPrompts(Text(755), nullptr, nullptr, Text(738));
    SetText(e.mode, Text(ModeTitle(g_GameMode)));
    fe_SendMessage(e.mode, FE_MSG_CENTRE, 0, 512);
    SetText(e.exitRow, Text(g_Region == 2 ? 499 : 486));
    SetText(e.header, Text(855));
    fe_SendMessage(e.header, FE_MSG_CENTRE, 0, 512);
    fe_SendMessage(e.header, FE_MSG_SET_COLOUR, 0x006B7F);
    // The third line has text only in region 2; outside it, the id -1 leaves the line empty.
    int ids[3] = {856, 857, g_Region == 2 ? 858 : -1};
    // When the player's driver heads the standings, the lines switch to 859–861, or to 862–864 at
    // skill 3. Skill 2 sets bit 1 << 3 = 8, and re-entering ORs the same bit again.
    if (g_DriverStandings[0].index == g_PlayerDriver) {
      const bool top = e.skill == 3;
      for (int i = 0; i < 3; ++i) ids[i] = (top ? 862 : 859) + i;
      // mend: the reward bit was 1 << (skill + 1) for whatever skill word the record
      // held; a skill outside 0-3 shifted past the word. Only levels 0-3 earn one.
      if (e.skill >= 0 && e.skill <= 3) g_Options.unlockBits |= 1 << (e.skill + 1);
    }
    for (int i = 0; i < 3; ++i) {
      SetText(e.lines[i], ids[i] >= 0 ? Text(ids[i]) : nullptr);
      fe_SendMessage(e.lines[i], FE_MSG_CENTRE, 0, 512);
    }
    ShowSeasonButtons(true);
    return 0;
  }
  // A no to question 1 opens question 2 at once. A yes to question 2 sets leave.
  if (e.question != 0) {
    // Region 2's questions, answered now that the box has closed.
    const int asked = e.question;
    e.question = 0;
    if (asked == 1) {
      if (g_PopupAnswer == 1) {
        g_WeekendSession = 7;
        OpenMemCardSave();
        return 0;
      }
      e.question = 2;
      fe_MessageBox(Text(704), Text(705), Text(706), 0, -1, -1);
      return 0;
    }
    if (asked == 2 && g_PopupAnswer == 1) e.leave = 1;
  }
  // An answer of 0 to a question from the card page moves the card sequence to state 15.
  if (e.cardPending) {
    e.cardPending = 0;
    if (g_PopupAnswer == 0) e.cardState = 15;
  }
  if (e.cardState != 0) {
    // On the card sequence's first step, the buttons and the three lines are cleared from the
    // page.
    if (e.cardState == 1) {
      ShowSeasonButtons(false);
      for (fe_Gadget* l : e.lines) fe_SendMessage(l, FE_MSG_SET_TEXT, 0);
    }
    fe_OptionsCardPage(&e.cardState, &e.cardPending, e.cardLines);
  } else if (!e.leave) {
    // There are only two rows, so either direction flips between them.
    if (fe_Pressed(FE_BUTTON_UP) || fe_Pressed(FE_BUTTON_DOWN)) {
      e.row ^= 1;
      fe_PlaySound(0);
    }
    if (e.row == 1) {
      // The session word mirrors the weekend page's row numbers: 9 for the buttons and 8 for the
      // exit row.
      g_WeekendSession = 9;
      fe_SetButtonPrompts(Text(755), Text(749), nullptr, Text(738));
      fe_SendMessage(e.exitRow, FE_MSG_SET_COLOUR, kWhite);
      // The label follows the chosen button only in region 0.
      e.buttons.Label(g_Region == 0 ? g_ChampButton : -1);
      StepChampButton();
      e.buttons.Colour(g_ChampButton);
      if (fe_AcceptPressed()) {
        fe_PlaySound(1);
        g_MainMenuActive = 0;
        fe_OpenStandingsPage(g_ChampButton);
        return 0;
      }
    } else {
      g_WeekendSession = 8;
      fe_SetButtonPrompts(Text(755), nullptr, nullptr, Text(738));
      fe_SendMessage(e.exitRow, FE_MSG_SET_COLOUR, kCursorColour);
      e.buttons.Colour(-1);
      e.buttons.Label(-1);
      if (fe_AcceptPressed()) {
        fe_PlaySound(1);
        if (g_Region == 2) {
          e.question = 1;
          fe_MessageBox(Text(704), Text(976), Text(968), 0, -1, -1);
          return 0;
        }
        // Outside region 2, leaving starts the options-card sequence. LeaveSeason runs only once
        // that sequence returns cardState to 0.
        e.leave = 1;
        e.cardState = 1;
      }
    }
  }
  if (e.leave && e.cardState == 0) LeaveSeason();
  return 0;
}

int fe_WeekendFirstRow() { return w.first; }
int fe_WeekendRowCount() { return w.rows; }

// which selects the gadget: 0 is the name, 1 the length, 2 the unit, and any other value the icon.
// Rows 7 and beyond have only a name and a length.
fe_Gadget* fe_WeekendRowGadget(int row, int which) {
  if (row < 0 || row >= kWeekendRows) return nullptr;
  if (which == 0) return w.name[row];
  if (which == 1) return w.length[row];
  if (row >= 7) return nullptr;
  return which == 2 ? w.unit[row] : w.icon[row];
}

fe_Gadget* fe_WeekendDayLabel(int day) { return day >= 0 && day < 3 ? w.day[day] : nullptr; }
fe_Gadget* fe_SeasonEndLine(int line) { return line >= 0 && line < 3 ? e.lines[line] : nullptr; }

// Value-initialising the records nulls every gadget pointer, puts first back to 0 and rows back to
// kWeekendRows.
void fe_ForgetRaceWeekend() {
  g_PageRaceWeekend = g_PageSeasonEnd = nullptr;
  w = Weekend{};
  e = SeasonEnd{};
  g_WeekendStarted = g_WeekendWeatherMade = g_WeekendPopup = 0;
  g_ChampScreenWord = g_ChampButton = 0;
}
