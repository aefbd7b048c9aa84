// GALLERY: the credits and four sets of ten pictures, each set unlocked by a bit of the
// options' unlock word (bit n opens row n; the credits are always open). A picture set
// opens the viewer GALLERY2: two strips of thumbnails that scroll under a lit middle
// place, where accept shows the full picture on a page of its own.
#pragma once

struct fe_Gadget;

inline constexpr int kGalleryRows = 5;

extern fe_Gadget* g_PageGallery;
extern fe_Gadget* g_PageGallery2;
extern fe_Gadget* g_PageCredits;
// 1 while no full picture is shown.
extern int g_GalleryWord;

int fe_BuildGalleryPages(fe_Gadget* master);
int fe_ScreenGallery(int entering);
int fe_ScreenPicture(int entering);
// Plays the credits movie full screen (the front-end loop calls it when a screen sets
// g_FeReturnWord to 1), then reloads the fonts, lets the page textures upload again and
// holds the gallery's accept off for 30 frames.
void fe_PlayCredits();

// For the tests: the gallery's cursor row, the picture set shown by the viewer, the
// set entry of the lit thumbnail (-1 none) and the full picture's page (null when
// none is open).
int& fe_GalleryCursor();
int fe_GallerySet();
int fe_GalleryLitEntry();
fe_Gadget* fe_GalleryPicturePage();

// host: forgets the previous machine's pages.
void fe_ForgetGallery();
