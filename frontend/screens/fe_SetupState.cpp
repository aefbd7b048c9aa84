/*
 * Keeps the words the race set-up screens share, the roster's name tables and the small helpers
 * those screens call. The picture-name helpers clamp a team or driver index and print it into a
 * format from fe_PictureNames through a ring of eight static buffers, so a name stays valid only
 * until eight more names have been printed. The flag lookup goes from driver to nationality row to
 * country flag, clamping at each step. fe_ShowTitleAndMode reads the title's right edge after
 * centring it, so the mode line follows the title's final place. Standings reset and garage
 * keeping pass on to hooks the game installs; with no hook they only clear the tables or do
 * nothing.
 */
#include "frontend/screens/fe_SetupState.h"

#include <cstdio>

#include "core/input/inp_PadManager.h"
#include "core/input/inp_WheelManager.h"
#include "core/system/Options.h"
#include "core/system/SeasonTables.h"
#include "core/text/loc_StringTable.h"
#include "frontend/gadget/fe_Gadget.h"
#include "frontend/helpers/fe_Helpers.h"
#include "frontend/runtime/fe_Pages.h"
#include "frontend/runtime/fe_PictureNames.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/screens/fe_ScreenMain.h"

int g_RaceCursor = 0;
int g_SetupPlayer = 0;
int g_QuickRaceWord = 0;
int g_PageTrack = 0;
int g_TeamCursor = 0;
int g_GridCursor = 0;
int g_ChampSessions = 0;
void (*g_FeKeepSetupHook)(int keep) = nullptr;
void (*g_FeRestoreStandingsHook)() = nullptr;

const char* const g_TeamListNames[kRosterTeams] = {"ARCADIA", "BOREALIS", "CORVANE", "DELMARO", "ESTRADA", "FALKNER", "GALDERA", "HALVERN", "IRONVALE", "JUNIPER", "KESTREL"};
const char* const g_TeamDisplayNames[kRosterTeams] = {"Arcadia", "Borealis", "Corvane", "Delmaro", "Estrada", "Falkner", "Galdera", "Halvern", "Ironvale", "Juniper", "Kestrel"};
const char* const g_DriverDisplayNames[kRosterDrivers] = {"A. Aldana", "B. Brevik", "C. Castell", "D. Duvane", "E. Eklund", "F. Farrow", "G. Galvani", "H. Holtz", "I. Iriarte", "J. Jansky", "K. Korvela", "L. Lavelle", "M. Moravec", "N. Nordahl", "O. Oakes", "P. Pellan", "Q. Quarles", "R. Rasmus", "S. Solano", "T. Tavener", "U. Ulmann", "V. Varga"};
const char* const g_DriverShortNames[kRosterDrivers] = {"ALD", "BRE", "CAS", "DUV", "EKL", "FAR", "GAL", "HOL", "IRI", "JAN", "KOR", "LAV", "MOR", "NOR", "OAK", "PEL", "QUA", "RAS", "SOL", "TAV", "ULM", "VAR"};
// Rows of the country table; nationalities without a flag of their own show the
// European one.
const int g_DriverNationality[kRosterDrivers] = {4, 8, 14, 9, 8, 10, 14, 11, 17, 8, 18, 9, 8, 8, 0, 13, 15, 8, 2, 10, 5, 12};
const int g_TwoPlayerTeams[kRosterTeams] = {0, 0, 0, 1, 1, 0, 1, 1, 0, 0, 0};

namespace {

// The ninth call reuses the first buffer, and snprintf cuts any name longer than 31 characters.
const char* Printed(const char* format, int n) {
  // Several names are in use at once (a page builder passes them straight on), so each
  // call has its own buffer of a small ring.
  static char buffers[8][32];
  static int next = 0;
  char* out = buffers[next];
  next = (next + 1) % 8;
  std::snprintf(out, sizeof buffers[0], format, n);
  return out;
}

// An index out of range falls back to 0, so team 11 or -1 shows team 0's pictures.
int ClampTeam(int team) { return team >= 0 && team < kRosterTeams ? team : 0; }
int ClampDriver(int driver) { return driver >= 0 && driver < kRosterDrivers ? driver : 0; }

}  // namespace

const char* fe_TeamCarName(int team) { return Printed(kFeTeamCarPicture, ClampTeam(team)); }
const char* fe_TeamLogoName(int team) { return Printed(kFeTeamLogoPicture, ClampTeam(team)); }
const char* fe_DriverPortraitName(int index) { return Printed(kFeDriverPortraitPicture, ClampDriver(index)); }
const char* fe_DriverBadgeName(int driver) { return Printed(kFeDriverBadgePicture, ClampDriver(driver)); }
const char* fe_DriverPictureName(int driver) { return Printed(kFeDriverPicture, ClampDriver(driver)); }

const char* fe_DriverFlagName(int driver) {
  // Both lookups are clamped: driver 30 reads driver 0's row, and a row outside kFeCountryRows
  // gives flag 0.
  const int row = g_DriverNationality[ClampDriver(driver)];
  return kFeCountryFlags[row >= 0 && row < kFeCountryRows ? row : 0];
}

int fe_ModeTitleText(int mode) {
  static constexpr int kTitles[6] = {468, 457, 456, 455, 471, 464};
  // A mode outside 0-5 gets mode 0's title.
  return kTitles[mode >= 0 && mode < 6 ? mode : 0];
}

void fe_ShowFlag(const char* name) { fe_SendMessage(g_MainFlag, FE_MSG_SET_TEXTURE, fe_Ptr(name), 1); }

void fe_ShowTitleAndMode(fe_Gadget* title, fe_Gadget* modeLine, int titleText, int number, int mode) {
  loc_StringTable* strings = loc_StringTable::Get();
  char16_t text[100];
  fe_WStrCopy(text, 100, strings->GetString(titleText));
  // Zero or a negative number adds no suffix; with number 3 the title reads "<title> 3".
  if (number > 0) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, " %d", number);
    fe_WStrCatNarrow(text, 100, suffix);
  }
  fe_SendMessage(title, FE_MSG_SET_WIDE_TEXT, fe_Ptr(text));
  fe_SendMessage(title, FE_MSG_CENTRE, 0, 512);
  if (modeLine) {
    fe_SendMessage(modeLine, FE_MSG_SET_WIDE_TEXT, fe_Ptr(strings->GetString(fe_ModeTitleText(mode))));
    // This runs after the CENTRE message above, so the right edge it reads is the centred one.
    fe_SendMessage(modeLine, FE_MSG_ALIGN_RIGHT, 0, fe_SendMessage(title, FE_MSG_GET_RIGHT));
  }
}

int fe_CheckController(int player) {
  // Only a controller value of 1 selects the wheel manager; any other value uses the pad.
  const bool wheel = g_Options.controller[player] == 1;
  const int ready = wheel ? inp_WheelManager::Get()->Update(player) : inp_PadManager::Get()->Update(player);
  if (ready == 1) return 1;
  // Player 1: wheel 716-718, pad 713-715; player 2: wheel 710-712, pad 707-709.
  const int first = player == 0 ? (wheel ? 716 : 713) : (wheel ? 710 : 707);
  loc_StringTable* strings = loc_StringTable::Get();
  fe_MessageBox(strings->GetString(first), strings->GetString(first + 1), strings->GetString(first + 2), 1, -1, -1);
  return 0;
}

void fe_HandOver() {
  // Clearing the flag before the screen change lets the run loop stop once this frame ends.
  g_FeRunning = 0;
  fe_SetScreen(nullptr, g_PageMain);
}

void fe_ResetStandings() {
  // Each entry pairs an index with zero points; 22 and 11 are the roster's driver and team counts.
  for (int d = 0; d < 22; ++d) g_DriverStandings[d] = {d, 0};
  for (int t = 0; t < 11; ++t) g_TeamStandings[t] = {t, 0};
  // mend: only the tables were cleared, so the driver and team records kept the points
  // of an earlier season and the next season in the same run started with them.
  if (g_FeRestoreStandingsHook) g_FeRestoreStandingsHook();
}

void fe_KeepGarageSetup(int keep) {
  if (g_FeKeepSetupHook) g_FeKeepSetupHook(keep);
}

// Only the seven words defined here are reset; the roster tables are constant.
void fe_ForgetSetupState() {
  g_RaceCursor = 0;
  g_SetupPlayer = 0;
  g_QuickRaceWord = 0;
  g_PageTrack = 0;
  g_TeamCursor = 0;
  g_GridCursor = 0;
  g_ChampSessions = 0;
}
