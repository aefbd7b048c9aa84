// QR GRID: the starting grid as a staggered line of slots that scrolls to keep the
// highlighted car in view. Before a single or quick race the player rearranges it and
// confirming hands the race over; after a weekend's qualifying it is read-only and
// confirming goes on to the weekend page.
#pragma once

struct fe_Gadget;

extern fe_Gadget* g_PageQrGrid;

fe_Gadget* fe_NewQrGridPage(fe_Gadget* master);
int fe_ScreenQrGrid(int entering);

// The grid list the screen edits (g_SeasonDrivers, or the first 8 of g_QuickRaceField
// in a two-player quick race) and its length.
int* fe_GridList();
int fe_GridLength();
// The slot of a driver in the list, or -1.
int fe_GridSlotOf(int driver);

// host: forgets the previous machine's page.
void fe_ForgetQrGridPage();
