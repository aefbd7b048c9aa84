// The front end's pages: the roots that fe_BuildPages makes at every entry and
// fe_ReleasePages frees when the front end hands over, and the choice of the first
// screen.
//
// "MASTER" (no texture, size 0) is the parent of every screen page and of the ring's
// page; "PADBACKDROP" holds the button-prompt strip, "BACKDROP" the backdrop picture with
// its two cloth bands and the flag picture, and "NOISEMASTER" the noise effects; the
// three are built only when they do not exist yet (the language choice at start-up
// builds them first and leaves them for the first entry).
#pragma once

struct fe_Gadget;

extern fe_Gadget* g_PageMaster;
extern fe_Gadget* g_PagePadBackdrop;
extern fe_Gadget* g_PageBackdrop;
extern fe_Gadget* g_PageNoiseMaster;
extern fe_Gadget* g_PageMain;
// The backdrop's two cloth bands (the gallery's full-screen pictures hide them).
extern fe_Gadget* g_BackdropBands[2];

// The pages that fe_BuildPages and the start-up builders share. Each returns 1, or 0
// when its root cannot be made.
int fe_BuildPadBackdrop();
int fe_BuildBackdrop();
// Shows (1) or hides (0) the backdrop's two bands.
void fe_ShowBackdropBands(int shown);
int fe_BuildNoiseMaster();
int fe_BuildMainPage();

// Builds every page, the track outlines and the render buffers, picks the first screen
// and clears both button masks. 1, or 0 with *failed naming what could not be built.
int fe_BuildPages(const char** failed);
// Frees every page the front end built, the outlines and the render buffers.
void fe_ReleasePages();
// Makes the first screen of an entry current: MAIN; during a weekend the weekend screen,
// or after qualifying its grid (QR GRID, read-only, on the qualifying order); after a
// race of the season the next track's SHOW TRACK (the kept garage set-up dropped), or
// after the season's last race its last page.
void fe_ChooseStartScreen();

// host: forgets the previous machine's pages.
void fe_ForgetPages();
