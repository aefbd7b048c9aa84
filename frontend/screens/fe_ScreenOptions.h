// OPTIONS: the options record edited in place, 23 settings in six groups that fold open
// around the cursor, two action rows (keep and save to a card, or leave without
// keeping), and the memory-card sub-page that saves the record as "options", which the
// season's last page borrows too.
//
// Volume changes are sent to the sound module at once; everything else takes effect
// when the race reads the record. Back, and the "leave" row, restore the record as it
// was when the screen was entered.
#pragma once

#include "core/system/Options.h"

struct fe_Gadget;

inline constexpr int kOptionRows = 29;
inline constexpr int kOptionGroups = 6;

extern fe_Gadget* g_PageOptions;
// The record as last saved to (or loaded from) a card.
extern OptionsRecord g_OptionsLastSaved;

// Builds the page under the master page; 1, or 0 when a gadget cannot be made.
int fe_BuildOptionsPage(fe_Gadget* master);
int fe_ScreenOptions(int entering);
// Changes the setting of a row by delta (+1 or -1), clamped silently to its range, and
// applies what follows from it: volumes sent at once, the skill level's switches and
// driving aids. Rows without a setting only refresh the controller-dependent labels.
void fe_ChangeOption(int row, int delta);
// Writes every value text from g_Options.
void fe_RefreshOptionTexts();
// One frame of a group's heading and rows folding open or shut.
void fe_AnimateOptionGroup(int group, int openGroup);

// The cursor row (kept across visits), the heading row of a row's group, and a row's
// label, value and underline gadgets (null where the row has none), for the screens'
// tests.
int& fe_OptionsCursor();
int fe_OptionGroupOf(int row);
fe_Gadget* fe_OptionGadget(int row, int which);
// The heading's target y of each group for each open group.
extern const int kOptionHeadingY[kOptionGroups][kOptionGroups];

// The memory-card sub-page: saves g_Options as "options" on the card of g_SaveCardPort,
// drawn on five text gadgets of the calling page (title, subtitle, three lines).
// *state is 0 when off; the caller sets 1 to start it. *popupPending is set while a
// yes/no box it opened is open; the caller, once the box has closed with the answer
// no, sets *state to 15. Returns *state.
int fe_OptionsCardPage(int* state, int* popupPending, fe_Gadget* const lines[5]);
// The sub-page's three-choice menu: a call with no title resets the choice to 0;
// returns the choice on accept, else -1.
int fe_CardMenu(fe_Gadget* const lines[5], const char16_t* title, const char16_t* first, const char16_t* second,
                const char16_t* third, const char16_t* subtitle);
void fe_ClearDialogLines(fe_Gadget* const lines[5]);
void fe_ShowDialogLines(fe_Gadget* const lines[5], const char16_t* a, const char16_t* b, const char16_t* c);

// host: forgets the previous machine's page and cursor.
void fe_ForgetOptions();
