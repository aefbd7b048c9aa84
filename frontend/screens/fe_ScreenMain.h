// MAIN, the front end's home: a ring of six choices (quick load, gallery, quick race,
// race, options, memory card; another order in Japan) that fade in one after another,
// and fade out towards the sides when a choice is taken. MAIN has no screen handler:
// the ring runs in fe_UpdateMainMenu, which the front-end tick calls every frame, while
// g_MainMenuActive is set. Idling on MAIN for 3600 frames starts the attract race.
#pragma once

struct fe_Gadget;

inline constexpr int kRingItems = 6;

// 1 while the ring is the displayed screen.
extern int g_MainMenuActive;
// The ring's cursor 0-5, kept across visits.
extern int g_RingCursor;
// The flag picture at the top left of MAIN (the language's, or the country a set-up
// screen shows). It lies on the backdrop with the two cloth bands, so that it shows
// under every screen.
extern fe_Gadget* g_MainFlag;
// The page of the ring's sprites, under the master page, drawn over every screen.
extern fe_Gadget* g_PageRing;

// What each ring position does.
enum fe_RingAction : int {
  FE_RING_QUICKLOAD,
  FE_RING_GALLERY,
  FE_RING_QUICKRACE,
  FE_RING_RACE,
  FE_RING_OPTIONS,
  FE_RING_MEMCARD,
};
// The action of a ring position in the current region.
int fe_RingAction(int position);
// The caption text of a ring position.
int fe_RingCaption(int position);

// Builds the ring's page under master with the ring's sprites, and the memory-card
// icon on the noise page; 1, or 0 when a sprite cannot be made. The appearance
// fractions start again at 0.
int fe_BuildMainRing(fe_Gadget* master);
// The ring's caption and (in Japan) its title on the MAIN page; 1, or 0.
int fe_BuildMainCaption(fe_Gadget* page);
// The ring's page drawn over the screen (the front-end tick's step after the screen),
// except while g_WeekendSession is 0-9: after a choice its fade-out goes on over the
// next screen.
void fe_DrawMainRing();
// Every front-end frame: the ring while g_MainMenuActive is set, else its fade-out;
// the noise streaks; the memory-card icon.
void fe_UpdateMainMenu();

// The textures the front-end pages share, loaded once the pages are built and released
// with them, so that a screen changing pictures finds them in memory: 1, or 0 when one
// cannot be loaded (those loaded are kept until fe_FreeSharedTextures).
int fe_LoadSharedTextures();
void fe_FreeSharedTextures();
// Whether the ring stands still: every fraction 1 while the menu is active, 0 otherwise
// (the front-end tick reads the pad only then).
int fe_MainMenuAtRest();
// The appearance fraction of an item (tests).
float fe_RingFraction(int item);

// The memory-card icon: a card picture with the two card numbers that rises from the
// foot of the screen while a card is in use and flies off when a card operation starts.
// Flag 2 shows it (MEM CARD sets it when it hands a card to SELECT FILE, QUICKLOAD on
// entry; MEM CARD's entry and the ring clear it); flag 4 sends it away (LOADING SCREEN),
// after which both flags clear. It lives on the noise page, over every screen.
inline constexpr int kCardIconShow = 2;
inline constexpr int kCardIconSendAway = 4;
extern int g_CardIconFlags;
// The icon's place and alpha (tests).
void fe_CardIconState(float* x, float* y, int* alpha);

// host: forgets the previous machine's ring.
void fe_ForgetMainMenu();
