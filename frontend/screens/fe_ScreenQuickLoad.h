// QUICKLOAD, the main menu's quick load: searches the game slots of both memory cards for
// the newest saved season and offers it through CONFIRM LOAD (returning to MAIN), or
// shows ERROR REPORT when there is no card (594) or no save (599). A card put in, pulled
// or swapped during the search starts it again.
#pragma once

struct fe_Gadget;

extern fe_Gadget* g_PageQuickLoad;

// Builds the page "QUICKLOAD" under master: its root, or null.
fe_Gadget* fe_NewQuickLoadPage(fe_Gadget* master);
int fe_ScreenQuickLoad(int entering);

// The search's state (0-6) and the card of the best save so far (-1 none), for tests.
int fe_QuickLoadState();
int fe_QuickLoadBestPort();

// host: forgets the previous machine's page.
void fe_ForgetQuickLoad();
