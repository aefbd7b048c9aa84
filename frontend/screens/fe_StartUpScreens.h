// The start-up screens: the web-address and legal pages, the first loading page, the
// language choice and the memory-card check that the game flow shows at boot, and the
// press-start page that begins every first entry to the front end (its idle time-out
// starts the attract race).
//
// Boot order (the game flow's own steps in brackets): [card manager] and
// fe_RegisterGadgets; regions 1 and 2: [fonts, language list]; region 0: web address and
// legal page (these load the fonts and the language list); [sound]; first loading page;
// language choice; [languages]; card check; regions 1 and 2: web address and both legal
// pages; then fe_Run, whose first entry shows the press-start page.
#pragma once

struct fe_Gadget;

// The web-address page for 180 vertical blanks, the track, team and driver lists (and
// in region 0 the fonts) loading behind it.
void fe_ShowWebAddressScreen();
// The legal page for 180 vertical blanks (in region 0 the language list loads behind it);
// the second legal page, outside region 0, for 300.
void fe_ShowLegalScreen();
void fe_ShowLegalScreenNtsc();
// The press-start page: "pressstart" in region 0, "ntscpressstart" otherwise.
fe_Gadget* fe_NewPressStartPage();
// The press-start page for 30 frames, then the loading phase "firstload".
void fe_ShowFirstLoad();
// Waits for start, pulsing the prompt (text 703); g_AttractCounter is left above 0 when
// start was pressed and at 0 when 3600 frames passed without a button change.
void fe_RunPressStart();
// The language choice (none in region 1: language 0).
void fe_RunLanguageSelect();
// The memory-card check.
void fe_RunBootCardCheck();
int fe_BuildLanguagePages();
int fe_BuildCardCheckPages();

// The loops' flags, cleared by their screens.
extern int g_LanguageLoop;
extern int g_CardCheckLoop;

// The web-address pictures of the regions.
const char* fe_WebAddressPicture(int region);

// host: forgets the previous machine's loop flags.
void fe_ForgetStartUpScreens();
