/*
 * Runs the gallery menu and its picture viewer. fe_BuildGalleryPages makes the GALLERY, GALLERY2
 * and CREDITS pages once. fe_ScreenGallery then picks a row: row 0 asks the front-end loop for the
 * credits through g_FeReturnWord, and rows 1-4 open picture sets 0-3 in fe_ScreenPicture. The
 * viewer keeps its state in the one Gallery record g, where index and offset together decide which
 * entry sits at the lit x, and moving spends a half step over several frames. An opened full
 * picture becomes the screen root; once closed it is kept in closing and destroyed ten viewer
 * calls later.
 */
#include "frontend/screens/fe_ScreenGallery.h"

#include <cstdio>
#include <cstring>

#include "core/system/Options.h"
#include "core/text/loc_StringTable.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_Gadget.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/gadget/fe_Texture.h"
#include "frontend/helpers/fe_Prompts.h"
#include "frontend/movie/Vplayer.h"
#include "frontend/runtime/fe_Pages.h"
#include "frontend/runtime/fe_PictureNames.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/screens/fe_ScreenMain.h"
#include "render/device/RenderDevice_Frame.h"

fe_Gadget* g_PageGallery = nullptr;
fe_Gadget* g_PageGallery2 = nullptr;
fe_Gadget* g_PageCredits = nullptr;
int g_GalleryWord = 1;

namespace {

constexpr int kStripThumbs = 7;  // five shown and one more at each end
constexpr int kStep = 102;       // between two thumbnails of a strip
constexpr int kHalfStep = 51;
constexpr int kLitX = 204;
constexpr int kStripY[2] = {140, 244};  // the upper strip (entries 5-9), the lower (0-4)

const char16_t* Text(int id) { return loc_StringTable::Get()->GetString(id); }

// State of both gallery screens: cursor and set belong to GALLERY, the rest to the viewer. delay
// counts frames before accept is taken again.
struct Gallery {
  fe_Gadget* rows[kGalleryRows];
  fe_Gadget* thumbs[2][kStripThumbs];
  fe_Gadget* frames[2][kStripThumbs];
  int cursor = 0;
  int delay = 0;
  int set = 0;
  int index = 0;    // the picture of the upper strip's middle place
  int offset = 0;   // the strips' shift, -102 to 102
  int moving = 0;   // units still to move (signed)
  fe_Gadget* picture = nullptr;  // the open full picture's page
  fe_Gadget* closing = nullptr;  // a closed picture's page, destroyed later
  int closeCount = 0;
};
Gallery g;

// Wraps into 0-4 for negatives too: Wrap5(-1) is (-1 + 5) % 5 = 4, so the strips cycle through
// five entries as index drops below zero.
int Wrap5(int v) { return ((v % 5) + 5) % 5; }

// The set entry a thumbnail of a strip shows.
int EntryOf(int strip, int j) { return (strip == 0 ? 5 : 0) + Wrap5(g.index + j - 3); }

// With offset 0 only the upper strip's j = 3 stands at kLitX. With offset 51 the lower strip's j =
// 3 does (204 + 51 - 51), and with -51 the lower strip's j = 4 does (204 + 102 - 51 - 51).
int ThumbX(int strip, int j) { return kLitX + kStep * (j - 3) + g.offset - (strip == 1 ? kHalfStep : 0); }

// A picture of the open set; its thumbnail is the same name followed by "thb".
void PictureName(char* out, int size, int entry, bool thumbnail) {
  // An out-of-range set or entry falls back to 0. "thb" and its terminator are appended only when
  // the formatted name plus 4 bytes fits; a truncated name (n >= size) stays as formatted.
  const int set = g.set >= 0 && g.set < kFeGallerySets ? g.set : 0;
  const int e = entry >= 0 && entry < kFeGalleryPictures ? entry : 0;
  const int n = std::snprintf(out, static_cast<std::size_t>(size), kFeGalleryPicture, set, e);
  if (thumbnail && n >= 0 && n + 4 <= size) std::memcpy(out + n, "thb", 4);
}

// Retextures all 14 thumbnails; needed whenever set or index changes, since EntryOf depends on
// both.
void LoadThumbnails() {
  for (int strip = 0; strip < 2; ++strip) {
    for (int j = 0; j < kStripThumbs; ++j) {
      char name[32];
      PictureName(name, sizeof name, EntryOf(strip, j), true);
      fe_SendMessage(g.thumbs[strip][j], FE_MSG_SET_TEXTURE, fe_Ptr(name), 1);
    }
  }
}

// Moves every thumbnail and its frame to ThumbX. The one at kLitX is drawn brighter (alpha 128,
// colour 0x808080), the others at 32 and 0x404040.
void PlaceStrips() {
  for (int strip = 0; strip < 2; ++strip) {
    for (int j = 0; j < kStripThumbs; ++j) {
      const int x = ThumbX(strip, j);
      const bool lit = x == kLitX;
      fe_SendMessage(g.thumbs[strip][j], FE_MSG_SET_POS, x, kStripY[strip]);
      fe_SendMessage(g.thumbs[strip][j], FE_MSG_SET_ALPHA, lit ? 128 : 32);
      fe_SendMessage(g.thumbs[strip][j], FE_MSG_SET_COLOUR, lit ? 0x808080 : 0x404040);
      fe_SendMessage(g.frames[strip][j], FE_MSG_SET_POS, x, kStripY[strip]);
    }
  }
}

// Unlinks the page before destroying it and nulls the caller's pointer, so a second call does
// nothing.
void DestroyPage(fe_Gadget*& page) {
  if (!page) return;
  fe_UnlinkGadget(page);
  fe_SendMessage(page, FE_MSG_DESTROY);
  page = nullptr;
}

}  // namespace

int fe_BuildGalleryPages(fe_Gadget* master) {
  g.picture = g.closing = nullptr;
  g_PageGallery = fe_NewPage(master, nullptr, 0, 0, 512, 512, 0, "GALLERY");
  g_PageGallery2 = fe_NewPage(master, nullptr, 0, 0, 512, 512, 0, "GALLERY2");
  g_PageCredits = fe_NewPage(master, nullptr, 0, 0, 512, 512, 0, "CREDITS");
  if (!g_PageGallery || !g_PageGallery2 || !g_PageCredits) return 0;
  struct Titled {
    fe_Gadget* page;
    int title;
  } pages[3] = {{g_PageGallery, 666}, {g_PageGallery2, 666}, {g_PageCredits, 746}};
  for (const Titled& t : pages) {
    fe_SendMessage(t.page, FE_MSG_SET_COLOUR, 0x606060);
    fe_Gadget* title = fe_NewWideText(t.page, 0, 21, Text(t.title), g_FeFonts[2], FE_GADGET_APPEND);
    if (!title) return 0;
    fe_SendMessage(title, FE_MSG_CENTRE, 0, 512);
  }
  for (int r = 0; r < kGalleryRows; ++r) {
    g.rows[r] = fe_NewWideText(g_PageGallery, 80, 130 + 52 * r, Text(741 + r), g_FeFonts[1], FE_GADGET_APPEND);
    if (!g.rows[r]) return 0;
  }
  for (int strip = 0; strip < 2; ++strip) {
    for (int j = 0; j < kStripThumbs; ++j) {
      char name[32];
      std::snprintf(name, sizeof name, "gallery0%dthb", Wrap5(j));
      // Thumbnails and frames start at x 600, beyond the 512-wide page, until PlaceStrips places
      // them on entering the viewer; LoadThumbnails replaces these first textures when a set
      // opens.
      g.thumbs[strip][j] = fe_NewSprite(g_PageGallery2, name, 1, 600, kStripY[strip], 96, 96, FE_GADGET_APPEND);
      g.frames[strip][j] = fe_NewSprite(g_PageGallery2, "ring", 1, 600, kStripY[strip], 96, 96, FE_GADGET_APPEND);
      if (!g.thumbs[strip][j] || !g.frames[strip][j]) return 0;
    }
  }
  return 1;
}

void fe_PlayCredits() {
  // An empty frame closes the front end's picture before the movie takes the display.
  RenderDevice_BeginFrame();
  RenderDevice_EndFrame(1, 1);
  Vplayer_Play("Credits.pss", 512, 512);
  RenderDevice_BeginFrame();
  RenderDevice_EndFrame(1, 1);
  // The movie used the video memory: the fonts' resident textures are loaded again, and
  // the texture areas hold nothing now, so every page texture is uploaded at its next draw.
  for (FEGFont* font : g_FeFonts)
    if (font) FEGFont::Reload(font);
  fe_ForgetTextureAreas();
  // The button that skipped the movie is not taken by the gallery as well.
  g.delay = 30;
}

int fe_ScreenGallery(int entering) {
  if (entering) {
    fe_StartMusic(0);
    // Row texts are fetched from the string table again on each entry, and accept waits 30 frames.
    for (int r = 0; r < kGalleryRows; ++r) fe_SendMessage(g.rows[r], FE_MSG_SET_WIDE_TEXT, fe_Ptr(Text(741 + r)));
    g.delay = 30;
    fe_SetButtonPrompts(Text(755), nullptr, Text(736), Text(738));
  } else if (g.delay > 0) {
    --g.delay;
  }
  if (!entering && fe_Pressed(FE_BUTTON_UP)) {
    // Adding kGalleryRows - 1 keeps the value non-negative: from row 0, up gives (0 + 4) % 5 = 4.
    g.cursor = (g.cursor + kGalleryRows - 1) % kGalleryRows;
    fe_PlaySound(0);
  }
  if (!entering && fe_Pressed(FE_BUTTON_DOWN)) {
    g.cursor = (g.cursor + 1) % kGalleryRows;
    fe_PlaySound(0);
  }
  // Row 0, the credits, is always open; row n needs bit n of the unlock word, so row 2 opens when
  // unlockBits & 4 is set.
  auto unlocked = [](int row) { return row == 0 || (g_Options.unlockBits >> row & 1) != 0; };
  for (int r = 0; r < kGalleryRows; ++r)
    fe_SendMessage(g.rows[r], FE_MSG_SET_COLOUR, r == g.cursor ? 0x6B7F : unlocked(r) ? 0x7F7F7F : 0x202020);
  // Rows 1-4 map to sets 0-3, and a new set starts at index 0, offset 0, so entry 5 is lit first.
  // Returning right after accept keeps triangle from also being handled in the same frame.
  if (!entering && g.delay == 0 && fe_AcceptPressed()) {
    if (g.cursor == 0) {
      fe_PlaySound(1);
      g_FeReturnWord = 1;  // the front-end loop plays the credits
    } else if (unlocked(g.cursor)) {
      fe_PlaySound(1);
      g.set = g.cursor - 1;
      g.index = 0;
      g.offset = g.moving = 0;
      LoadThumbnails();
      fe_SetScreen(fe_ScreenPicture, g_PageGallery2);
    } else {
      fe_PlaySound(15);
      // The third text of the locked message is 899 + set, one for each picture set.
      fe_MessageBox(Text(897), Text(898), Text(899 + g.cursor - 1), 1, -1, -1);
    }
    return 0;
  }
  if (!entering && fe_Pressed(FE_BUTTON_TRIANGLE)) {
    fe_PlaySound(2);
    fe_StartMusic(1);
    fe_ApplyVolumes();
    g_MainMenuActive = 1;
    fe_SetScreen(nullptr, g_PageMain);
  }
  return 0;
}

int fe_ScreenPicture(int entering) {
  // Runs before the entering check, so a closed page's 10-call countdown also goes on during an
  // entering frame.
  if (g.closing && --g.closeCount <= 0) DestroyPage(g.closing);
  if (entering) {
    fe_SetButtonPrompts(nullptr, Text(749), Text(736), Text(738));
    PlaceStrips();
    return 0;
  }
  // While a full picture is open only triangle is handled. Closing hands the page to closing
  // rather than destroying it at once, shows the backdrop bands again and makes GALLERY2 the
  // screen root.
  if (g.picture) {
    if (fe_Pressed(FE_BUTTON_TRIANGLE)) {
      fe_PlaySound(2);
      g.closing = g.picture;
      g.closeCount = 10;
      g.picture = nullptr;
      g_GalleryWord = 1;
      fe_ShowBackdropBands(1);
      g_ScreenRoot = g_PageGallery2;
    }
    return 0;
  }
  // New moves are taken only when idle. Left shifts the strips right by a half step and right
  // shifts them left; with both pressed, right wins.
  if (g.moving == 0) {
    if (fe_Pressed(FE_BUTTON_LEFT)) g.moving = kHalfStep;
    if (fe_Pressed(FE_BUTTON_RIGHT)) g.moving = -kHalfStep;
  }
  if (g.moving != 0) {
    // The move is spent at most 5 units a frame: 51 takes ten steps of 5 and one of 1, eleven
    // frames.
    const int step = g.moving > 5 ? 5 : g.moving < -5 ? -5 : g.moving;
    g.offset += step;
    g.moving -= step;
    // At offset ±102 each thumbnail stands where its neighbour stood at offset 0, so index shifts
    // by one and offset returns to 0, and the shown pictures stay put. From index 0, two lefts
    // light entry 5, then 0 (offset 51), then 9 (index -1).
    if (g.offset >= kStep || g.offset <= -kStep) {
      // A whole step: the strips show the next (or previous) pictures.
      g.index += g.offset > 0 ? -1 : 1;
      g.offset = 0;
      LoadThumbnails();
    }
  }
  PlaceStrips();
  // Accept opens a picture only when the strips are still, an entry is lit and no closed page is
  // still waiting to be destroyed.
  if (g.moving == 0 && fe_AcceptPressed() && fe_GalleryLitEntry() >= 0 && !g.closing) {
    fe_PlaySound(1);
    char name[32];
    PictureName(name, sizeof name, fe_GalleryLitEntry(), false);
    // The page is made under the master page with the picture's name. A black box at alpha 48 sits
    // in its lower right, and g_GalleryWord 0 marks a picture as shown.
    g.picture = fe_NewPage(g_PageMaster, name, 0, 0, 512, 512, 0, "PICTURE");
    if (g.picture) {
      fe_Gadget* box = fe_NewBox(g.picture, 317, 380, 195, 69, 0);
      fe_SendMessage(box, FE_MSG_SET_COLOUR, 0);
      fe_SendMessage(box, FE_MSG_SET_ALPHA, 48);
      g_GalleryWord = 0;
      // mend: the backdrop's bands stayed over the picture; they are hidden while it
      // is open.
      fe_ShowBackdropBands(0);
      g_ScreenRoot = g.picture;
    }
    return 0;
  }
  if (fe_Pressed(FE_BUTTON_TRIANGLE)) {
    fe_PlaySound(2);
    fe_SetScreen(fe_ScreenGallery, g_PageGallery);
  }
  return 0;
}

// Returns a reference, so tests can also set the cursor.
int& fe_GalleryCursor() { return g.cursor; }
int fe_GallerySet() { return g.set; }

// Searches for the thumbnail standing at kLitX; during a move none stands there and -1 results.
int fe_GalleryLitEntry() {
  for (int strip = 0; strip < 2; ++strip)
    for (int j = 0; j < kStripThumbs; ++j)
      if (ThumbX(strip, j) == kLitX) return EntryOf(strip, j);
  return -1;
}

fe_Gadget* fe_GalleryPicturePage() { return g.picture; }

// Resets all gallery state and page pointers without destroying any page.
void fe_ForgetGallery() {
  g_PageGallery = g_PageGallery2 = g_PageCredits = nullptr;
  g = Gallery{};
  g_GalleryWord = 1;
}
