/*
 * Fills a game slot record from the season's globals and the console clock, and hands it to the
 * memory-card manager as the save "game slot<n>". fe_SaveGameSlot is called once a frame until it
 * returns 0 or 1, and s_Checking and s_Asked carry it from one call to the next. An unformatted
 * card first shows a question; the next call reads g_PopupAnswer and then either requests a format
 * or stops. The record lives in s_Record so the card thread can read it after the call returns.
 */
#include "frontend/helpers/fe_GameSlot.h"

#include <cstdio>
#include <cstring>

#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/system/SeasonTables.h"
#include "core/text/loc_StringTable.h"
#include "frontend/card/mc_Manager.h"
#include "frontend/helpers/fe_Helpers.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/screens/fe_ScreenPopup.h"
#include "platform/cd/libcdvd.h"

namespace {

// The record the card thread reads while it saves: it stays put until the next save.
fe_GameSlotRecord s_Record = {};
// A format check is in progress; the question is shown.
int s_Checking = 0;
// Set while the question is on screen and its answer has not been read; the call that reads
// g_PopupAnswer clears it.
int s_Asked = 0;

// Converts one BCD clock byte on a local copy, for example 0x23 gives 23.
int Binary(u8 bcd) {
  fe_BcdToBinary(&bcd);
  return bcd;
}

}  // namespace

void fe_FillGameSlot(fe_GameSlotRecord* r, int first, int second, int third) {
  std::memset(r, 0, sizeof *r);
  r->first = first;
  r->one = 1;
  r->season = g_GameMode == 4 ? 1 : 0;
  // Any mode outside 0 to kFeGameModes-1 stores track 0 instead of indexing g_ModeTrack.
  r->track = g_GameMode >= 0 && g_GameMode < kFeGameModes ? g_ModeTrack[g_GameMode] : 0;
  r->weekendWord = g_WeekendWord;
  r->driver = g_PlayerDriver;
  r->seed = g_SeasonSeed;
  for (int i = 0; i < 22; ++i) {
    r->grid[i] = g_GridOrder[i];
    r->driverRows[i] = g_DriverStandings[i].index;
    r->driverPoints[i] = g_DriverStandings[i].points;
  }
  for (int i = 0; i < 6; ++i) r->top6[i] = g_LastRaceTop6[i];
  for (int i = 0; i < 11; ++i) {
    r->teamRows[i] = g_TeamStandings[i].index;
    r->teamPoints[i] = g_TeamStandings[i].points;
  }
  // The console's clock, already in local time here, two decimal digits a byte.
  sceCdCLOCK clock{};
  sceCdReadClock(&clock);
  const u8 fields[6] = {clock.year, clock.month, clock.day, clock.hour, clock.minute, clock.second};
  for (int i = 0; i < 6; ++i) r->date[i] = Binary(fields[i]);
  r->second = second;
  r->third = third;
  r->qualifyingDone = g_QualifyingDone;
}

// Every call refills s_Record, including the calls that return -1, so the date in the record is
// the one from the call that posts the save.
int fe_SaveGameSlot(int port, int slot, int first, int second, int third) {
  fe_FillGameSlot(&s_Record, first, second, third);
  char name[16];
  std::snprintf(name, sizeof name, "game slot%i", slot);
  // There are three paths: no check in progress, an answer to read, or a requested format to wait
  // out.
  if (!s_Checking) {
    if (!mc_Manager::IsFormatted(port)) {
      s_Checking = 1;
      s_Asked = 1;
      loc_StringTable* strings = loc_StringTable::Get();
      fe_MessageBox(strings->GetString(722), strings->GetString(g_Region == 2 && port == 1 ? 724 : 723),
                    strings->GetString(725), 0, port, -1);
      return -1;
    }
  } else if (s_Asked) {
    s_Asked = 0;
    // Answer 1 formats the card while s_Checking stays set. Any other answer ends the check with 1
    // and writes nothing.
    if (g_PopupAnswer == 1) {
      mc_Manager::RequestFormat(port);
      return -1;
    }
    s_Checking = 0;
    return 1;
  } else {
    // After a format request, each call waits here until the port is idle, then falls through to
    // the save.
    if (!mc_Manager::IsIdle(port)) return -1;
    s_Checking = 0;
  }
  std::memcpy(s_Record.options, &g_Options, sizeof s_Record.options);
  mc_Manager::RequestSave(port, name, mc_Manager::kKindGame, &s_Record, static_cast<int>(sizeof s_Record));
  return 0;
}

const fe_GameSlotRecord& fe_LastGameSlot() { return s_Record; }

void fe_ForgetGameSlot() {
  s_Record = {};
  s_Checking = 0;
  s_Asked = 0;
}
