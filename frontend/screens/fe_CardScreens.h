// The memory-card screens: the save and load of championship game slots (MEM CARD,
// SELECT FILE, CONFIRM LOAD, LOADING SCREEN) and ERROR REPORT, with the slot scan the
// quick load shares. Each is a page built with the others and a handler under the front
// end's screen protocol. g_WeekendSession 7 means the screens save the season (the race
// weekend opens them so); any other value means they load one.
#pragma once

#include "frontend/runtime/fe_Runtime.h"

struct fe_Gadget;
struct fe_GameSlotRecord;

// The list cursors of SELECT FILE when saving and when loading, kept between visits.
extern int g_CardFileWord0;
extern int g_CardFileWord1;

extern fe_Gadget* g_PageMemCard;
extern fe_Gadget* g_PageSelectFile;
extern fe_Gadget* g_PageConfirm;
extern fe_Gadget* g_PageConfirmLoad;
extern fe_Gadget* g_PageErrorReport;
extern fe_Gadget* g_PageLoadingScreen;

// Builds the six pages under the master page: 1, or 0 when one cannot be made.
int fe_BuildCardPages();

int fe_ScreenMemCard(int entering);
int fe_ScreenSelectFile(int entering);
int fe_ScreenConfirmLoad(int entering);
int fe_ScreenLoadSave(int entering);
int fe_ScreenErrorReport(int entering);

// The ways in. Saving (the race weekend's save row): g_WeekendSession becomes 7 and the
// current screen is where MEM CARD's back returns. Loading (the main menu): back returns
// to MAIN.
void fe_OpenMemCardSave();
void fe_OpenMemCardLoad();
// The quick load's way to a found save: CONFIRM LOAD of record (put into the slot cache
// as slot) with its card named, returning to the given screen on "no" or when the card
// goes (a null handler with MAIN's page: MAIN and its ring).
void fe_OpenConfirmLoad(int port, int slot, const fe_GameSlotRecord& record, fe_ScreenHandler back,
                        fe_Gadget* backRoot);
// ERROR REPORT with a text about port (-1 none); accept returns to the given screen (a
// null handler with MAIN's page: MAIN and its ring).
void fe_ShowErrorReport(int port, int textId, fe_ScreenHandler back, fe_Gadget* backRoot);
// Where a loaded season that does not start its race at once goes: the race weekend's
// first page, and its second (the season's end, Japan's track 17). Null: MAIN.
void fe_SetWeekendEntry(fe_ScreenHandler weekend, fe_Gadget* weekendRoot, fe_ScreenHandler seasonEnd,
                        fe_Gadget* seasonEndRoot);
// The season's standings taken into the game once a slot is loaded (the game flow's).
void fe_SetRestoreStandings(void (*restore)());

// The slot scan: the nine "game slot" files of a card into the slot cache, one step a
// call; 1 when all nine are read. A slot that does not load, or whose record fails the
// checks, is empty.
void fe_ResetSlotScan();
int fe_ScanGameSlots(int port);
int fe_SlotUsed(int slot);
const fe_GameSlotRecord* fe_SlotRecord(int slot);
// Whether a record's save date and time (year, month, day, hour, minute, second) is
// later than date.
int fe_IsSaveNewer(const fe_GameSlotRecord& record, const int date[6]);
// The text id of the session that follows a weekend word: (word + 1) modulo 8 of the
// eight session names (607, 608, 609, 610, 481, 482, 483, 530).
int fe_NextSessionText(int weekendWord);
// A slot's row in the list: "0N: " and its date and time by region, or the empty text.
void fe_SlotRowText(char* out, int size, int slot, const fe_GameSlotRecord* record, int region);
// Puts a loaded season into the game's state (the game mode, the player, the track, the
// season's tables and the race options kept in it).
void fe_RestoreGameSlot(const fe_GameSlotRecord& record, int region);

// The text id ERROR REPORT shows last (tests).
int fe_ErrorReportText();
// CONFIRM LOAD's summary lines 0-8 (tests): the save's kind, the mode, the driver, the
// team, the track, the next session, the card.
fe_Gadget* fe_ConfirmLoadLine(int line);

// host: forgets the previous machine's pages and words.
void fe_ForgetCardScreens();
