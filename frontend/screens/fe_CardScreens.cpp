/*
 * Runs the memory-card screens: choosing a card, listing its game slots, a yes/no confirmation,
 * the load or save itself, and an error page. Each is a handler that the front-end loop calls once
 * with entering 1 and then every frame. They hand over with fe_SetScreen and share file-scope
 * words: the chosen port, slot and operation, a cache of slot records with used flags, and the
 * stored back and next targets. fe_BuildCardPages must run before any screen opens.
 * g_WeekendSession 7 marks a save, and fe_ForgetCardScreens drops pages and targets for a fresh
 * run.
 */
#include "frontend/screens/fe_CardScreens.h"

#include <cstdio>
#include <cstring>

#include "core/maths/math_Float.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/system/SeasonTables.h"
#include "core/text/loc_StringTable.h"
#include "frontend/card/mc_Manager.h"
#include "frontend/card/mc_SaveFiles.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_Gadget.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/helpers/fe_Carousel.h"
#include "frontend/helpers/fe_GameSlot.h"
#include "frontend/helpers/fe_Helpers.h"
#include "frontend/helpers/fe_Prompts.h"
#include "frontend/runtime/fe_Pages.h"
#include "frontend/runtime/fe_Screens.h"
#include "frontend/screens/fe_ScreenMain.h"
#include "frontend/screens/fe_ScreenPopup.h"
#include "frontend/screens/fe_ScreenTrackSelect.h"
#include "frontend/screens/fe_SetupState.h"

// The slot last chosen when saving (word 0) and when loading (word 1). BuildRows starts the list's
// cursor there.
int g_CardFileWord0 = 0;
int g_CardFileWord1 = 0;
// Page roots filled by fe_BuildCardPages. They are null before it runs and after
// fe_ForgetCardScreens.
fe_Gadget* g_PageMemCard = nullptr;
fe_Gadget* g_PageSelectFile = nullptr;
fe_Gadget* g_PageConfirm = nullptr;
fe_Gadget* g_PageConfirmLoad = nullptr;
fe_Gadget* g_PageErrorReport = nullptr;
fe_Gadget* g_PageLoadingScreen = nullptr;

namespace {

constexpr int kSlots = kFeGameSlots;
// Only compared with s_Operation to tell a load from a save.
constexpr int kOpLoad = 8;
constexpr int kOpSave = 38;
constexpr u32 kHighlight = 0x00D7FF;
// Capacity, in char16_t units, of every card-text buffer handed to the wide copy and append
// helpers.
constexpr int kLineChars = 160;

// The slot cache and its scan.
fe_GameSlotRecord s_Slots[kSlots];
// 1 for a slot whose record the scan accepted; a slot at 0 has its record zeroed.
int s_Used[kSlots];
// The scan alternates per slot between posting a load request (s_ScanPosted 1) and collecting its
// result, then moves s_ScanSlot on.
int s_ScanSlot = 0;
int s_ScanPosted = 0;

// The screens' words.
int s_Port = 0;        // the chosen card
int s_Slot = 0;        // the chosen slot
int s_Operation = kOpLoad;
// Set by fe_OpenMemCardSave to the screen that was current when saving began.
fe_ScreenHandler s_MemCardBack = nullptr;  // where MEM CARD's back goes when saving
fe_Gadget* s_MemCardBackRoot = nullptr;
fe_ScreenHandler s_ConfirmBack = nullptr;  // CONFIRM LOAD's "no" and a lost card
fe_Gadget* s_ConfirmBackRoot = nullptr;
fe_ScreenHandler s_ConfirmNext = nullptr;  // CONFIRM LOAD's "yes"
fe_Gadget* s_ConfirmNextRoot = nullptr;
fe_ScreenHandler s_ErrorBack = nullptr;
fe_Gadget* s_ErrorBackRoot = nullptr;
// -1 means the error page watches no card and treats it as present.
int s_ErrorPort = -1;
int s_ErrorText = 0;
// g_MainMenuActive as it was when the error page opened; restored on OK.
int s_ErrorMainMenu = 0;
// Where a finished load or save continues, installed by fe_SetWeekendEntry. Null targets fall back
// to MAIN.
fe_ScreenHandler s_Weekend = nullptr, s_SeasonEnd = nullptr;
fe_Gadget* s_WeekendRoot = nullptr;
fe_Gadget* s_SeasonEndRoot = nullptr;
void (*s_RestoreStandings)() = nullptr;

// Gadgets.
fe_Gadget* s_McCards[2] = {};
fe_Gadget* s_McNumbers[2] = {};
fe_Gadget* s_McStatus = nullptr;
// Per card, 0 to 1: how far its highlight has moved toward "selected".
float s_McTween[2] = {};
// -1 while no card is selected.
int s_McSelected = -1;
fe_Gadget* s_SfLines[3] = {};
// The eleven visible rows the carousel scrolls over all kSlots items; s_SfItems points into
// s_SfRowText.
fe_Gadget* s_SfRows[11] = {};
fe_Carousel s_SfList;
char s_SfRowText[kSlots][48];
const char* s_SfItems[kSlots];
fe_Gadget* s_ClLines[9] = {};
fe_Gadget* s_ClQuestion = nullptr;
fe_Gadget* s_ClAnswers[2] = {};
fe_Gadget* s_ClMarkers[2] = {};
int s_ClAnswer = 1;  // 0 yes (525), 1 no (526)
fe_Gadget* s_ErCard = nullptr;
fe_Gadget* s_ErLines[2] = {};
fe_Gadget* s_ErMarkers[2] = {};
fe_Gadget* s_ErOk = nullptr;
fe_Gadget* s_ErPage = nullptr;
fe_Gadget* s_LsMessage = nullptr;
fe_Gadget* s_LsLine = nullptr;

// SELECT FILE's progress: 0 slots, 1 free space, 2 icon, 3 rows built.
int s_SfPhase = 0;
int s_SfFree = 0;
int s_SfNeeds = 0;       // free bytes a save needs (81920 without the save directory)
// Receives the icon file's load only to learn whether the load fails; the bytes are not read.
u8 s_IconProbe[kMcIconSysSize];
int s_SfAsked = 0;       // 1 format question, 2 format running, 3 format failed pause, 4 the failure's popup
// Frames left in the pause after a failed format.
int s_SfWait = 0;
// Advanced by every screen each frame; drives Wobble's swing.
int s_Frame = 0;
int s_LsStep = 0;
int s_LsWait = 0;

bool Japan() { return g_Region == 2; }
// g_WeekendSession 7 is the save mode: fe_OpenMemCardSave sets it and fe_OpenMemCardLoad clears
// it.
bool Saving() { return g_WeekendSession == 7; }

const char16_t* Text(int id) { return loc_StringTable::Get()->GetString(id); }

void SetWide(fe_Gadget* g, const char16_t* s) { fe_SendMessage(g, FE_MSG_SET_WIDE_TEXT, fe_Ptr(s)); }

// A text that names a card: the number (port + 1) appended with fmt, or in Japan the
// text of that port (jp0 for port 0, jp1 for port 1).
void CardText(char16_t* out, int id, int jp0, int jp1, int port, const char* fmt) {
  // With jp0 of 0 or less the numbered form is kept even in region 2. Example: id 596, port 1, fmt
  // " %d\n" gives text 596 followed by " 2\n"; in region 2 it gives text 598 instead.
  if (Japan() && jp0 > 0) {
    fe_WStrCopy(out, kLineChars, Text(port == 1 ? jp1 : jp0));
    return;
  }
  fe_WStrCopy(out, kLineChars, Text(id));
  char number[16];
  std::snprintf(number, sizeof number, fmt, port + 1);
  fe_WStrCatNarrow(out, kLineChars, number);
}

void SetCardText(fe_Gadget* g, int id, int jp0, int jp1, int port, const char* fmt) {
  // One buffer shared by every call, so each call overwrites the previous text.
  static char16_t line[kLineChars];
  CardText(line, id, jp0, jp1, port, fmt);
  SetWide(g, line);
}

void Clear(fe_Gadget* const* lines, int n) {
  // A null text pointer clears the line.
  for (int i = 0; i < n; ++i) fe_SendMessage(lines[i], FE_MSG_SET_WIDE_TEXT, 0);
}

fe_Gadget* Title(fe_Gadget* page, int id) {
  fe_Gadget* g = fe_NewWideText(page, 0, 21, Text(id), g_FeFonts[2], FE_GADGET_APPEND);
  fe_SendMessage(g, FE_MSG_CENTRE, 0, 512);
  return g;
}

fe_Gadget* Line(fe_Gadget* page, int y) { return fe_NewText(page, 40, y, "", g_FeFonts[1], FE_GADGET_APPEND); }

fe_Gadget* Page(const char* name) {
  // A failed page creation returns null, which makes fe_BuildCardPages stop with 0.
  fe_Gadget* page = fe_NewPage(g_PageMaster, nullptr, 0, 0, 512, 512, 0, name);
  if (page) fe_SendMessage(page, FE_MSG_SET_COLOUR, 0x606060);
  return page;
}

void Wobble(fe_Gadget* const* markers, int leftX, int rightX, int y) {
  // d swings between -6 and 6 with a period of about 31 frames (2π / 0.2), so the two markers move
  // apart and together symmetrically. Example: s_Frame 8 gives 6 × sin(1.6) ≈ 5.997, truncated to
  // 5.
  const int d = static_cast<int>(6.0 * Double_Sin(s_Frame * 0.2));
  fe_SendMessage(markers[0], FE_MSG_SET_POS, leftX - d, y);
  fe_SendMessage(markers[1], FE_MSG_SET_POS, rightX + d, y);
}

// mend: the way back to MAIN chose the front end's first screen again, which after a
// season's end is the season's last page (awarding its reward once more); it is MAIN
// with its ring.
void ToMain() { fe_GoToScreen(FE_SCREEN_MAIN); }

// A return to a stored screen; MAIN (no handler) brings the ring back.
void GoBack(fe_ScreenHandler handler, fe_Gadget* root) {
  // Returning through the table rather than fe_SetScreen also sets g_MainMenuActive when the
  // target is MAIN.
  if (!handler && (!root || root == g_PageMain)) {
    fe_GoToScreen(FE_SCREEN_MAIN);
    return;
  }
  fe_SetScreen(handler, root);
}

void ErrorReport(int port, int textId, fe_ScreenHandler back, fe_Gadget* backRoot) {
  fe_ShowErrorReport(port, textId, back, backRoot);
}

// The slot scan's one step on port.
int ScanStep(int port) {
  // Returns 1 once every slot is done. Each slot takes at least two calls, and both posting and
  // collecting wait for the port to be idle.
  if (s_ScanSlot >= kSlots) return 1;
  if (!mc_Manager::IsIdle(port)) return 0;
  const int i = s_ScanSlot;
  if (s_ScanPosted) {
    // mend: a slot's record was taken as it came from the card; one that fails the
    // checks (mc_GameSlotValid) now shows as empty.
    s_Used[i] = !mc_Manager::HasFailed() && mc_GameSlotValid(s_Slots[i], g_Region) ? 1 : 0;
    if (!s_Used[i]) std::memset(&s_Slots[i], 0, sizeof s_Slots[i]);
    s_ScanPosted = 0;
    ++s_ScanSlot;
    return s_ScanSlot >= kSlots ? 1 : 0;
  }
  char name[16];
  // Slot i is read from the file "game slot<i>", for example "game slot0".
  std::snprintf(name, sizeof name, "game slot%d", i);
  mc_Manager::RequestLoad(port, name, mc_Manager::kKindGame, &s_Slots[i], static_cast<int>(sizeof s_Slots[i]));
  s_ScanPosted = 1;
  return 0;
}

// CONFIRM LOAD's summary of a cached slot.
void FillSummary(int slot) {
  const fe_GameSlotRecord& r = s_Slots[slot];
  Clear(s_ClLines, 9);
  SetWide(s_ClLines[0], Text(r.first ? 601 : 600));
  SetWide(s_ClLines[1], Text(r.season & 1 ? 602 : 604));
  // mend: the summary showed the driver's, team's and track's file names ("aldana",
  // "melbourn"); it shows their display names and the track list's text.
  const int driver = ((r.driver % 22) + 22) % 22;
  fe_SendMessage(s_ClLines[2], FE_MSG_SET_TEXT, fe_Ptr(g_DriverDisplayNames[driver]));
  fe_SendMessage(s_ClLines[3], FE_MSG_SET_TEXT, fe_Ptr(g_TeamDisplayNames[driver / 2]));
  if (!(Japan() && r.track == 17)) {
    const int track = ((r.track % kFrontEndTracks) + kFrontEndTracks) % kFrontEndTracks;
    SetWide(s_ClLines[4], Text(g_TrackListTexts[track]));
    SetWide(s_ClLines[5], Text(fe_NextSessionText(r.weekendWord)));
  }
}

void BuildRows() {
  for (int i = 0; i < kSlots; ++i) {
    // For an empty slot fe_SlotRowText writes only "0N: ", and the empty-slot text is appended
    // here.
    fe_SlotRowText(s_SfRowText[i], sizeof s_SfRowText[i], i, s_Used[i] ? &s_Slots[i] : nullptr, g_Region);
    if (!s_Used[i]) {
      // The empty slot's text follows the row number.
      char empty[32] = {};
      fe_WStrToNarrow(empty, sizeof empty, Text(904));
      // The bound leaves room for the terminator after whatever the row already holds.
      std::strncat(s_SfRowText[i], empty, sizeof s_SfRowText[i] - std::strlen(s_SfRowText[i]) - 1);
    }
    s_SfItems[i] = s_SfRowText[i];
  }
  // A remembered cursor outside 0..kSlots-1 starts the list at 0.
  const int cursor = Saving() ? g_CardFileWord0 : g_CardFileWord1;
  fe_CarouselInit(&s_SfList, s_SfRows, 11, s_SfItems, kSlots, cursor >= 0 && cursor < kSlots ? cursor : 0, 0, 1, 1);
}

// From SELECT FILE, "no" returns to the slot list and "yes" goes to LOADING SCREEN.
void GoConfirm(int slot) {
  s_Slot = slot;
  FillSummary(slot);
  s_ConfirmBack = fe_ScreenSelectFile;
  s_ConfirmBackRoot = g_PageSelectFile;
  s_ConfirmNext = fe_ScreenLoadSave;
  s_ConfirmNextRoot = g_PageLoadingScreen;
  fe_SetScreen(fe_ScreenConfirmLoad, g_PageConfirmLoad);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The slot cache.

void fe_ResetSlotScan() {
  // A request already posted is not cancelled; the next ScanStep posts slot 0 afresh.
  s_ScanSlot = 0;
  s_ScanPosted = 0;
}

int fe_ScanGameSlots(int port) { return ScanStep(port); }

// Any slot outside the range reads as unused.
int fe_SlotUsed(int slot) { return slot >= 0 && slot < kSlots ? s_Used[slot] : 0; }

const fe_GameSlotRecord* fe_SlotRecord(int slot) { return slot >= 0 && slot < kSlots ? &s_Slots[slot] : nullptr; }

// The six fields are compared in order from date[0], which the row text shows as the year, and the
// first difference decides. Equal dates give 0, as an older record does.
int fe_IsSaveNewer(const fe_GameSlotRecord& record, const int date[6]) {
  for (int i = 0; i < 6; ++i)
    if (record.date[i] != date[i]) return record.date[i] > date[i] ? 1 : 0;
  return 0;
}

// Indexed by (word + 1) mod 8, kept non-negative. Word -1 gives index 0 (607), word 3 gives index
// 4 (481), and word -2 gives index 7 (530).
int fe_NextSessionText(int weekendWord) {
  static const int kSessions[8] = {607, 608, 609, 610, 481, 482, 483, 530};
  // mend: (word + 1) modulo 8 of a word below -1 was a negative index before the table.
  return kSessions[((weekendWord + 1) % 8 + 8) % 8];
}

// Region 0 writes day/month/year; any other region writes year/month/day. The year is stored as an
// offset from 2000.
void fe_SlotRowText(char* out, int size, int slot, const fe_GameSlotRecord* r, int region) {
  const auto n = static_cast<std::size_t>(size);
  if (!r) {
    std::snprintf(out, n, "0%d: ", slot + 1);
    return;
  }
  if (region == 0) {
    std::snprintf(out, n, "0%d: %02d/%02d/%d %02d:%02d:%02d", slot + 1, r->date[2], r->date[1], 2000 + r->date[0],
                  r->date[3], r->date[4], r->date[5]);
  } else {
    std::snprintf(out, n, "0%d: %d/%02d/%02d %02d:%02d:%02d", slot + 1, 2000 + r->date[0], r->date[1], r->date[2],
                  r->date[3], r->date[4], r->date[5]);
  }
}

void fe_RestoreGameSlot(const fe_GameSlotRecord& r, int region) {
  // A record with a nonzero season restores mode 4, and any other record mode 3.
  g_GameMode = r.season ? 4 : 3;
  g_PlayerDriver = ((r.driver % 22) + 22) % 22;
  g_HumanDrivers[0] = g_PlayerDriver;
  g_WeekendWord = r.weekendWord;
  // In region 2 any track but 17 sets session 7, which Saving() reads as save mode.
  g_WeekendSession = region == 2 && r.track != 17 ? 7 : 0;
  // Outside region 2 the track is wrapped into 0..16; region 2 keeps it as stored, so 17 can come
  // back.
  const int track = region == 2 ? r.track : ((r.track % 17) + 17) % 17;
  g_TrackIndex = track;
  g_ModeTrack[g_GameMode] = track;
  g_SeasonSeed = r.seed;
  g_QualifyingDone = r.qualifyingDone;
  // mend: the season's session counter stayed as it was (0 after a start-up), so the
  // return after the loaded season's next race took the season for over and went to
  // MAIN instead of the next track; a loaded season counts as begun.
  if (g_GameMode == 4) g_ChampSessions = 1;
  for (int i = 0; i < 6; ++i) g_LastRaceTop6[i] = r.top6[i];
  for (int i = 0; i < 22; ++i) {
    g_GridOrder[i] = r.grid[i];
    g_DriverStandings[i] = {r.driverRows[i], r.driverPoints[i]};
  }
  for (int i = 0; i < 11; ++i) g_TeamStandings[i] = {r.teamRows[i], r.teamPoints[i]};
  // The race options kept in the slot: all of them in Japan, elsewhere the words up to
  // the starting camera view (skill, switches, aids, weather, race length, laps, view).
  const std::size_t bytes = region == 2 ? sizeof(OptionsRecord) : 0x44;
  std::memcpy(&g_Options, r.options, bytes);
}

// ---------------------------------------------------------------------------------------
// Ways in and hooks.

void fe_OpenMemCardSave() {
  // Session 7 switches SELECT FILE and LOADING SCREEN to saving, and the current screen becomes
  // MEM CARD's way back.
  g_WeekendSession = 7;
  s_MemCardBack = g_ScreenHandler;
  s_MemCardBackRoot = g_ScreenRoot;
  fe_SetScreen(fe_ScreenMemCard, g_PageMemCard);
}

void fe_OpenMemCardLoad() {
  // Opened from the main menu: the ring stops taking the pad until the card screens
  // hand back to it.
  g_MainMenuActive = 0;
  if (g_WeekendSession == 7) g_WeekendSession = 0;
  fe_SetScreen(fe_ScreenMemCard, g_PageMemCard);
}

void fe_OpenConfirmLoad(int port, int slot, const fe_GameSlotRecord& record, fe_ScreenHandler back,
                        fe_Gadget* backRoot) {
  // A slot outside the cache is ignored entirely: no state changes and the screen does not switch.
  if (slot < 0 || slot >= kSlots) return;
  s_Port = port;
  s_Operation = kOpLoad;
  s_Slot = slot;
  // The record goes into the cache that LOADING SCREEN loads from: the search of the
  // other card may have refilled it since this one was found.
  s_Slots[slot] = record;
  s_Used[slot] = 1;
  FillSummary(slot);
  SetWide(s_ClLines[0], Text(601));
  SetWide(s_ClLines[6], Text(port == 1 ? 962 : 961));
  SetWide(s_ClQuestion, Text(605));
  s_ConfirmBack = back;
  s_ConfirmBackRoot = backRoot;
  s_ConfirmNext = fe_ScreenLoadSave;
  s_ConfirmNextRoot = g_PageLoadingScreen;
  fe_SetScreen(fe_ScreenConfirmLoad, g_PageConfirmLoad);
}

void fe_ShowErrorReport(int port, int textId, fe_ScreenHandler back, fe_Gadget* backRoot) {
  s_ErrorPort = port;
  s_ErrorBack = back;
  s_ErrorBackRoot = backRoot;
  s_ErrorMainMenu = g_MainMenuActive;
  s_ErrorText = textId;
  // A textId of 0 or less clears the first line.
  SetWide(s_ErLines[0], textId > 0 ? Text(textId) : nullptr);
  fe_SetScreen(fe_ScreenErrorReport, g_PageErrorReport);
}

void fe_SetWeekendEntry(fe_ScreenHandler weekend, fe_Gadget* weekendRoot, fe_ScreenHandler seasonEnd,
                        fe_Gadget* seasonEndRoot) {
  s_Weekend = weekend;
  s_WeekendRoot = weekendRoot;
  s_SeasonEnd = seasonEnd;
  s_SeasonEndRoot = seasonEndRoot;
}

void fe_SetRestoreStandings(void (*restore)()) { s_RestoreStandings = restore; }

// ---------------------------------------------------------------------------------------
// Pages.

int fe_BuildCardPages() {
  // Pages are created in order, and the first that cannot be created ends the build with 0.
  const bool japan = Japan();
  // MEM CARD: the card choice.
  if (!(g_PageMemCard = Page("MEM CARD"))) return 0;
  Title(g_PageMemCard, 522);
  for (int port = 0; port < 2; ++port) {
    // The cards sit at x 138 and 286 (126 and 274 in region 2), each with its number picture 28
    // pixels in.
    const int x = (japan ? 126 : 138) + 148 * port;
    s_McCards[port] = fe_NewPicture(g_PageMemCard, "memcard2", x, 192, 88, 64, FE_GADGET_APPEND);
    s_McNumbers[port] = fe_NewPicture(g_PageMemCard, port == 0 ? "one" : "two", x + 28, 264, 32, 32, FE_GADGET_APPEND);
  }
  s_McStatus = fe_NewText(g_PageMemCard, 60, 340, "", g_FeFonts[1], FE_GADGET_APPEND);
  // SELECT FILE: the slot list.
  if (!(g_PageSelectFile = Page("SELECT FILE"))) return 0;
  Title(g_PageSelectFile, 523);
  for (int i = 0; i < 11; ++i) s_SfRows[i] = fe_NewText(g_PageSelectFile, 80, fe_CarouselRowY(i), "", g_FeFonts[1], FE_GADGET_APPEND);
  for (int i = 0; i < 3; ++i) s_SfLines[i] = Line(g_PageSelectFile, 244 + 24 * i);
  // CONFIRM is created with no gadgets of its own.
  if (!(g_PageConfirm = Page("CONFIRM"))) return 0;
  // CONFIRM LOAD: a save's summary and the question.
  if (!(g_PageConfirmLoad = Page("CONFIRM LOAD"))) return 0;
  Title(g_PageConfirmLoad, 524);
  s_ClQuestion = Line(g_PageConfirmLoad, 126);
  static const int kSummaryY[9] = {178, 204, 236, 256, 276, 295, 314, 0, 0};
  for (int i = 0; i < 9; ++i) s_ClLines[i] = Line(g_PageConfirmLoad, kSummaryY[i] ? kSummaryY[i] : 295);
  s_ClAnswers[0] = fe_NewWideText(g_PageConfirmLoad, 120, 340, Text(525), g_FeFonts[1], FE_GADGET_APPEND);
  s_ClAnswers[1] = fe_NewWideText(g_PageConfirmLoad, 300, 340, Text(526), g_FeFonts[1], FE_GADGET_APPEND);
  fe_SendMessage(s_ClAnswers[1], FE_MSG_ALIGN_RIGHT, 0, 392);
  // Both animated markers start at the same spot; Wobble places them each frame.
  for (int i = 0; i < 2; ++i) s_ClMarkers[i] = fe_NewSprite(g_PageConfirmLoad, "lodsav", 60, 90, 340, 24, 24, FE_GADGET_APPEND | FE_GADGET_ANIMATE);
  // ERROR REPORT.
  if (!(g_PageErrorReport = s_ErPage = Page("ERROR REPORT"))) return 0;
  s_ErCard = fe_NewPicture(g_PageErrorReport, "memcard1", 212, 140, 88, 64, FE_GADGET_APPEND);
  for (int i = 0; i < 2; ++i) s_ErLines[i] = Line(g_PageErrorReport, 244 + 24 * i);
  fe_Gadget* ok = s_ErOk = fe_NewWideText(g_PageErrorReport, 0, 346, Text(527), g_FeFonts[1], FE_GADGET_APPEND);
  fe_SendMessage(ok, FE_MSG_CENTRE, 0, 512);
  fe_SendMessage(ok, FE_MSG_SET_COLOUR, kHighlight);
  for (int i = 0; i < 2; ++i) s_ErMarkers[i] = fe_NewPicture(g_PageErrorReport, "ring", 200, 346, 24, 24, FE_GADGET_APPEND);
  // LOADING SCREEN.
  if (!(g_PageLoadingScreen = Page("LOADING SCREEN"))) return 0;
  Title(g_PageLoadingScreen, 528);
  s_LsMessage = Line(g_PageLoadingScreen, 244);
  s_LsLine = fe_NewWideText(g_PageLoadingScreen, 40, 268, Text(529), g_FeFonts[1], FE_GADGET_APPEND);
  return 1;
}

// ---------------------------------------------------------------------------------------
// MEM CARD.

int fe_ScreenMemCard(int entering) {
  ++s_Frame;
  // Entering cancels any card request on both ports, hides the card icon and preselects the last
  // port if its card is still in.
  if (entering) {
    fe_SetButtonPrompts(nullptr, Text(758), Text(736), Text(738));
    for (int port = 0; port < 2; ++port) mc_Manager::Cancel(port);
    g_CardIconFlags &= ~kCardIconShow;
    s_McSelected = mc_Manager::PeekCardPresent(s_Port) ? s_Port : -1;
    s_McTween[0] = s_McTween[1] = 0.0f;
    return 0;
  }
  const int present[2] = {mc_Manager::PeekCardPresent(0), mc_Manager::PeekCardPresent(1)};
  for (int port = 0; port < 2; ++port) fe_SendMessage(s_McCards[port], FE_MSG_SET_TEXTURE, fe_Ptr(present[port] ? "memcard1" : "memcard2"), 1);
  // Left and right can only select a card that is present.
  if (fe_Pressed(FE_BUTTON_LEFT) && present[0] && s_McSelected != 0) s_McSelected = 0, fe_PlaySound(13);
  if (fe_Pressed(FE_BUTTON_RIGHT) && present[1] && s_McSelected != 1) s_McSelected = 1, fe_PlaySound(13);
  // If the selected card is pulled, the selection moves to the other card if it is there,
  // otherwise to none. With none selected, the first present card is taken, port 0 first.
  if (s_McSelected >= 0 && !present[s_McSelected]) s_McSelected = present[1 - s_McSelected] ? 1 - s_McSelected : -1;
  if (s_McSelected < 0 && (present[0] || present[1])) s_McSelected = present[0] ? 0 : 1;
  SetWide(s_McStatus, s_McSelected < 0 ? Text(594) : nullptr);
  for (int port = 0; port < 2; ++port) {
    float& t = s_McTween[port];
    const float target = port == s_McSelected ? 1.0f : 0.0f;
    // The tween moves 0.15 per frame, clamped, so it takes 7 frames to go from 0 to 1. Alpha runs
    // from 64 to 128 (96 with no card selected), and the colour switches once t passes 0.5, after
    // 4 frames.
    t += t < target ? 0.15f : t > target ? -0.15f : 0.0f;
    if (t < 0.0f) t = 0.0f;
    if (t > 1.0f) t = 1.0f;
    const bool none = s_McSelected < 0;
    const int alpha = none ? 96 : static_cast<int>(64 + 64 * t);
    const u32 colour = none || t < 0.5f ? 0x7F7F7F : 0x23667F;
    for (fe_Gadget* g : {s_McCards[port], s_McNumbers[port]}) {
      fe_SendMessage(g, FE_MSG_SET_COLOUR, colour);
      fe_SendMessage(g, FE_MSG_SET_ALPHA, alpha);
    }
  }
  // Accept with a card opens SELECT FILE. Accept without one falls through to the back path, with
  // the accept sound instead of the back sound.
  if (fe_AcceptPressed()) {
    fe_PlaySound(1);
    if (s_McSelected >= 0) {
      s_Port = s_McSelected;
      g_CardIconFlags |= kCardIconShow;
      fe_SetScreen(fe_ScreenSelectFile, g_PageSelectFile);
      return 0;
    }
  } else if (!fe_Pressed(FE_BUTTON_TRIANGLE)) {
    return 0;
  } else {
    fe_PlaySound(2);
  }
  // Back (or accept without a card).
  if (Saving() && s_MemCardBack) fe_SetScreen(s_MemCardBack, s_MemCardBackRoot);
  else ToMain();
  return 0;
}

// ---------------------------------------------------------------------------------------
// SELECT FILE.

int fe_ScreenSelectFile(int entering) {
  ++s_Frame;
  const int port = s_Port;
  if (entering) {
    fe_SetButtonPrompts(Text(757), nullptr, Text(736), Text(738));
    // Every entry rescans the card from slot 0 and blanks the rows until phase 3 rebuilds them.
    fe_ResetSlotScan();
    s_SfPhase = 0;
    s_SfAsked = 0;
    for (fe_Gadget* row : s_SfRows) fe_SendMessage(row, FE_MSG_SET_TEXT, 0);
    Clear(s_SfLines, 3);
    return 0;
  }
  // A format question or its run.
  if (s_SfAsked == 1) {
    s_SfAsked = 0;
    // mend: "no" left the card as it was and the same question came back the next
    // frame, so only a format or pulling the card got out; "no" goes back to MEM CARD,
    // as the save's own format question does.
    if (g_PopupAnswer == 0) {
      fe_SetScreen(fe_ScreenMemCard, g_PageMemCard);
      return 0;
    }
    if (g_PopupAnswer == 1) {
      SetCardText(s_SfLines[1], 772, 772, 773, port, " %d\n");
      SetWide(s_SfLines[0], Text(771));
      SetWide(s_SfLines[2], Text(774));
      mc_Manager::RequestFormat(port);
      s_SfAsked = 2;
    }
    return 0;
  }
  // The format is polled until the port is idle. A failure waits 60 frames before its pop-up;
  // success rescans the card.
  if (s_SfAsked == 2) {
    if (!mc_Manager::IsIdle(port)) return 0;
    if (mc_Manager::HasFailed()) {
      s_SfAsked = 3;
      s_SfWait = 60;
      return 0;
    }
    s_SfAsked = 0;
    fe_ResetSlotScan();
    s_SfPhase = 0;
    return 0;
  }
  if (s_SfAsked == 3) {
    // After the pause an OK box reports the failure, and the next frame it is handled (state 4)
    // returns to MEM CARD.
    if (--s_SfWait > 0) return 0;
    static char16_t l1[kLineChars];
    CardText(l1, 965, 965, 966, port, " %d?");
    s_SfAsked = 4;
    fe_MessageBox(Text(828), l1, Text(967), 1, -1, -1);
    return 0;
  }
  if (s_SfAsked == 4) {
    s_SfAsked = 0;
    fe_SetScreen(fe_ScreenMemCard, g_PageMemCard);
    return 0;
  }
  // A card swap restarts the scan and keeps the list hidden until the rows are rebuilt.
  if (mc_Manager::IsCardChanged(port)) {
    mc_Manager::ClearCardChanged(port);
    fe_ResetSlotScan();
    s_SfPhase = 0;
  }
  const bool present = mc_Manager::PeekCardPresent(port);
  if (s_SfPhase < 3) {
    if (present) {
      Clear(s_SfLines, 3);
      SetCardText(s_SfLines[0], 596, 597, 598, port, " %d\n");
    }
    if (s_SfPhase == 0 && fe_ScanGameSlots(port)) s_SfPhase = 1;
    // Phase 1 reads the free space and posts the icon load. Phase 2 waits for it: a failed icon
    // load sets the needed space for a save; then the rows are built.
    if (s_SfPhase == 1) {
      s_SfFree = mc_Manager::GetFreeBytes(port);
      mc_Manager::RequestLoad(port, mc_IconFileName(g_Region), mc_Manager::kKindGame, s_IconProbe, sizeof s_IconProbe);
      s_SfPhase = 2;
    } else if (s_SfPhase == 2 && mc_Manager::IsIdle(port)) {
      s_SfNeeds = mc_Manager::HasFailed() ? 81920 : 0;
      BuildRows();
      s_SfPhase = 3;
    }
    return 0;
  }
  fe_CarouselUpdate(&s_SfList);
  if (fe_Pressed(FE_BUTTON_UP)) fe_CarouselPrev(&s_SfList), fe_PlaySound(0);
  if (fe_Pressed(FE_BUTTON_DOWN)) fe_CarouselNext(&s_SfList), fe_PlaySound(0);
  int used = 0;
  for (int v : s_Used) used += v;
  Clear(s_SfLines, 3);
  // Free space only matters when saving; a load never counts as too small.
  const bool tooSmall = Saving() && s_SfFree < s_SfNeeds;
  if (!present) {
    SetCardText(s_SfLines[0], 649, 650, 651, port, " %d.\n");
  } else if (!Saving() && used == 0) {
    SetCardText(s_SfLines[0], 727, 727, 728, port, " %d.\n");
    SetWide(s_SfLines[1], Text(729));
  } else if (tooSmall) {
    // A card too small and not formatted asks the format question (yes/no, following this port)
    // and returns before any input is handled. The answer is read at the top the next time the
    // handler runs.
    if (!mc_Manager::IsFormatted(port)) {
      static char16_t l1[kLineChars];
      CardText(l1, 723, 723, 724, port, " %d ");
      s_SfAsked = 1;
      fe_MessageBox(Text(722), l1, Text(725), 0, port, -1);
      return 0;
    }
    SetCardText(s_SfLines[0], 766, 766, 767, port, " %d.");
    SetWide(s_SfLines[1], Text(768));
  }
  // Accept needs a present card with room. Loading from an empty slot only plays sound 15 and
  // stays on the list.
  if (fe_AcceptPressed() && present && !tooSmall) {
    const int slot = s_SfList.selected;
    if (!Saving() && !s_Used[slot]) {
      fe_PlaySound(15);
      return 0;
    }
    fe_PlaySound(1);
    (Saving() ? g_CardFileWord0 : g_CardFileWord1) = slot;
    s_Operation = Saving() ? kOpSave : kOpLoad;
    // Saving to an empty slot skips the confirmation; overwriting asks text 652, and loading asks
    // 605.
    if (Saving() && !s_Used[slot]) {
      s_Slot = slot;
      fe_SetScreen(fe_ScreenLoadSave, g_PageLoadingScreen);
      return 0;
    }
    SetWide(s_ClQuestion, Text(Saving() ? 652 : 605));
    GoConfirm(slot);
    return 0;
  }
  if (fe_Pressed(FE_BUTTON_TRIANGLE)) {
    fe_PlaySound(2);
    fe_SetScreen(fe_ScreenMemCard, g_PageMemCard);
  }
  return 0;
}

// ---------------------------------------------------------------------------------------
// CONFIRM LOAD.

int fe_ScreenConfirmLoad(int entering) {
  ++s_Frame;
  if (entering) {
    fe_SetButtonPrompts(nullptr, Text(755), Text(736), Text(738));
    // Every entry starts on "no".
    s_ClAnswer = 1;
  }
  if (fe_Pressed(FE_BUTTON_LEFT) && s_ClAnswer != 0) s_ClAnswer = 0, fe_PlaySound(0);
  if (fe_Pressed(FE_BUTTON_RIGHT) && s_ClAnswer != 1) s_ClAnswer = 1, fe_PlaySound(0);
  for (int i = 0; i < 2; ++i) fe_SendMessage(s_ClAnswers[i], FE_MSG_SET_COLOUR, i == s_ClAnswer ? kHighlight : 0x808080);
  Wobble(s_ClMarkers, s_ClAnswer == 0 ? 90 : 250, s_ClAnswer == 0 ? 200 : 400, 340);
  // The entering frame sets the markers and colours but takes no input.
  if (entering) return 0;
  // If the card is pulled, the error page's OK returns wherever this screen's "no" would.
  if (!mc_Manager::PeekCardPresent(s_Port)) {
    ErrorReport(s_Port, 594, s_ConfirmBack, s_ConfirmBackRoot);
    return 0;
  }
  if (fe_AcceptPressed()) {
    fe_PlaySound(1);
    // "Yes" follows s_ConfirmNext, which both GoConfirm and fe_OpenConfirmLoad set to LOADING
    // SCREEN.
    if (s_ClAnswer == 0) fe_SetScreen(s_ConfirmNext, s_ConfirmNextRoot);
    else GoBack(s_ConfirmBack, s_ConfirmBackRoot);
  } else if (fe_Pressed(FE_BUTTON_TRIANGLE)) {
    fe_PlaySound(2);
    GoBack(s_ConfirmBack, s_ConfirmBackRoot);
  }
  return 0;
}

// ---------------------------------------------------------------------------------------
// LOADING SCREEN.

int fe_ScreenLoadSave(int entering) {
  ++s_Frame;
  const int port = s_Port;
  const bool load = s_Operation == kOpLoad;
  if (entering) {
    fe_SetButtonPrompts(nullptr, nullptr, nullptr, nullptr);
    s_LsStep = 0;
    s_LsWait = 60;
    // A missing card on entry shows the error page, whose OK leads back to MEM CARD.
    if (!mc_Manager::PeekCardPresent(port)) {
      ErrorReport(port, load ? 662 : 663, fe_ScreenMemCard, g_PageMemCard);
      return 0;
    }
    // Language 3 uses a format that ends the card number with "...".
    const char* fmt = g_Options.language == 3 ? " %d...\n" : " %d\n";
    if (load) SetCardText(s_LsMessage, 656, 657, 658, port, fmt);
    else SetCardText(s_LsMessage, 659, 660, 661, port, fmt);
    SetWide(s_LsLine, Text(load ? 908 : 529));
    g_CardIconFlags |= kCardIconSendAway;
    if (load) mc_Manager::IsCardPresent(port);  // clears the failure flag
    return 0;
  }
  // Any failure after step 0 cancels the port's work and reports through the error page, whose OK
  // returns to MEM CARD.
  if (mc_Manager::HasFailed() && s_LsStep != 0) {
    mc_Manager::Cancel(port);
    mc_Manager::IsCardPresent(port);  // clears the failure flag
    ErrorReport(port, load ? 662 : 663, fe_ScreenMemCard, g_PageMemCard);
    return 0;
  }
  switch (s_LsStep) {
    case 0:
      if (load) {
        s_LsStep = 1;  // the slot is in the cache already
      } else {
        // fe_SaveGameSlot returning 1 goes back to MEM CARD and 0 advances to step 1. Any other
        // value stays in step 0, so the call is repeated next frame.
        const int r = fe_SaveGameSlot(port, s_Slot, 0, 0, 0);
        if (r == 1) fe_SetScreen(fe_ScreenMemCard, g_PageMemCard);
        if (r == 0) s_LsStep = 1;
      }
      return 0;
    case 1:
      // Saving waits for the port to be idle. Loading waits out the 60 frames set on entry, since
      // its record is already cached. Both then show their last line and wait another 60 frames,
      // plus an idle port, in step 2.
      if (!load && !mc_Manager::IsIdle(port)) return 0;
      if (load && --s_LsWait > 0) return 0;
      SetWide(s_LsLine, Text(load ? 820 : 821));
      s_LsWait = 60;
      s_LsStep = 2;
      return 0;
    default:
      if (--s_LsWait > 0 || !mc_Manager::IsIdle(port)) return 0;
      break;
  }
  // Done: the season goes on from the record.
  const fe_GameSlotRecord& record = load ? s_Slots[s_Slot] : fe_LastGameSlot();
  if (load) {
    fe_RestoreGameSlot(record, g_Region);
    if (s_RestoreStandings) s_RestoreStandings();
  }
  // A record with first set hands over to the game (g_FeRunning 0 and a null handler on MAIN).
  // Otherwise the season end page for track 17 in region 2, then the weekend page, then MAIN is
  // taken, each only if its target is set.
  if (record.first != 0) {
    g_FeRunning = 0;
    fe_SetScreen(nullptr, g_PageMain);
  } else if (Japan() && record.track == 17 && s_SeasonEnd) {
    fe_SetScreen(s_SeasonEnd, s_SeasonEndRoot);
  } else if (s_Weekend) {
    fe_SetScreen(s_Weekend, s_WeekendRoot);
  } else {
    ToMain();
  }
  return 0;
}

// ---------------------------------------------------------------------------------------
// ERROR REPORT.

int fe_ScreenErrorReport(int entering) {
  ++s_Frame;
  static int fade = 0;
  if (entering) {
    fe_SetButtonPrompts(nullptr, nullptr, nullptr, Text(736));
    fade = 0;
  }
  // The alpha rises by 4 per frame to 128, fully in after 32 frames, and restarts from 0 on each
  // entry.
  fade = fade + 4 > 128 ? 128 : fade + 4;
  // mend: the fade was given to the page, which has no picture of its own, so nothing
  // faded; the card, the lines, the "OK" line and its markers fade in.
  for (fe_Gadget* g : {s_ErCard, s_ErLines[0], s_ErLines[1], s_ErOk, s_ErMarkers[0], s_ErMarkers[1]})
    fe_SendMessage(g, FE_MSG_SET_ALPHA, fade);
  // A port below 0 counts as present, so the second line stays empty.
  const bool present = s_ErrorPort < 0 || mc_Manager::PeekCardPresent(s_ErrorPort);
  fe_SendMessage(s_ErCard, FE_MSG_SET_TEXTURE, fe_Ptr(present ? "memcard1" : "memcard2"), 1);
  if (present) SetWide(s_ErLines[1], nullptr);
  else SetCardText(s_ErLines[1], 653, 654, 655, s_ErrorPort, " %d\n");
  Wobble(s_ErMarkers, 160, 330, 346);
  // OK restores g_MainMenuActive as it was when the page opened. It then returns to the stored
  // handler, or through GoBack for a root alone, or to MAIN.
  if (!entering && fe_AcceptPressed()) {
    fe_PlaySound(1);
    g_MainMenuActive = s_ErrorMainMenu;
    // A card that is still missing stops being watched, so this page shows no card line if it
    // opens again without a new port.
    if (s_ErrorPort >= 0 && !mc_Manager::PeekCardPresent(s_ErrorPort)) s_ErrorPort = -1;
    if (s_ErrorBack) fe_SetScreen(s_ErrorBack, s_ErrorBackRoot);
    else if (s_ErrorBackRoot) GoBack(nullptr, s_ErrorBackRoot);
    else ToMain();
  }
  return 0;
}

int fe_ErrorReportText() { return s_ErrorText; }

fe_Gadget* fe_ConfirmLoadLine(int line) { return line >= 0 && line < 9 ? s_ClLines[line] : nullptr; }

void fe_ForgetCardScreens() {
  // Null pages make fe_GoToScreen refuse and the builders' checks fail until fe_BuildCardPages
  // runs again. Slot records stay in memory, but all slots read as unused.
  g_PageMemCard = g_PageSelectFile = g_PageConfirm = g_PageConfirmLoad = g_PageErrorReport = g_PageLoadingScreen = nullptr;
  s_ErPage = s_ErOk = nullptr;
  g_CardFileWord0 = g_CardFileWord1 = 0;
  s_Port = s_Slot = 0;
  s_Operation = kOpLoad;
  s_MemCardBack = s_ConfirmBack = s_ConfirmNext = s_ErrorBack = nullptr;
  s_Weekend = s_SeasonEnd = nullptr;
  s_RestoreStandings = nullptr;
  std::memset(s_Used, 0, sizeof s_Used);
  fe_ResetSlotScan();
}
