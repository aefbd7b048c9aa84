// TEAMSELECT (a team and one of its two drivers for each local player) and ENTER NAME
// (a time-attack player's name of up to ten characters typed on an 8 x 5 grid).
#pragma once

struct fe_Gadget;

extern fe_Gadget* g_PageTeamSelect;
extern fe_Gadget* g_PageEnterName;

fe_Gadget* fe_NewTeamSelectPage(fe_Gadget* master);
fe_Gadget* fe_NewEnterNamePage(fe_Gadget* master);

int fe_ScreenTeamSelect(int entering);
int fe_ScreenEnterName(int entering);

// TEAMSELECT's portraits are still (a seat can be changed only then).
int fe_TeamSelectStill();
// ENTER NAME's state, for tests: the name buffer (10 characters, the marker cell and the
// terminator), its length and the cursor cell.
const char* fe_EnterNameBuffer();
int fe_EnterNameLength();
int fe_EnterNameColumn();
int fe_EnterNameRow();
// The character of a grid cell for the language in the options (0 for the delete and
// end cells).
int fe_EnterNameCell(int column, int row);

// host: forgets the previous machine's pages.
void fe_ForgetTeamPages();
