/*
 * Builds and runs the starting-grid page: one mark and one number per slot, one picture, short
 * name and team name per driver, two player markers, a column of eight sprites and twelve carousel
 * rows. Each frame, fe_ScreenQrGrid reads input and moves the highlight through a driver carousel.
 * Where editing is allowed, it swaps the highlighted driver with a neighbouring slot. StepScroll
 * then eases the horizontal scroll, and Layout places and colours every gadget from s_Grid. The
 * grid list is fetched on every call through fe_GridList, so the page and the race flow edit the
 * same array. fe_NewQrGridPage must succeed before the handler runs, because Layout sends messages
 * to the gadgets it stored.
 */
#include "frontend/screens/fe_ScreenQrGrid.h"

#include <cmath>
#include <cstdio>

#include "core/maths/crt_Random.h"
#include "core/maths/math_Float.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/text/loc_StringTable.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_Gadget.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/helpers/fe_Carousel.h"
#include "frontend/helpers/fe_Prompts.h"
#include "frontend/runtime/fe_Pages.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/runtime/fe_Screens.h"
#include "frontend/screens/fe_ScreenMain.h"
#include "frontend/screens/fe_SetupState.h"

// Root of the page; it is set only when every gadget was made, and fe_ForgetQrGridPage clears it.
fe_Gadget* g_PageQrGrid = nullptr;

namespace {

// Slots and drivers share this count: 22 drivers, with the team of driver d being d / 2 for the
// team names and the logo.
constexpr int kSlots = 22;
// Bit of g_Options.unlockBits that marks the grid hint as already shown, so the hint box opens
// only while the bit is clear.
constexpr unsigned kHintBit = 0x20;

// Slot-indexed arrays (marks, numbers) follow grid position, and driver-indexed arrays (pictures,
// names, slot) follow driver id. A swap in the list therefore changes which driver's gadgets
// Layout puts at a slot without moving any gadget pointer.
struct GridPage {
  fe_Gadget* title;
  fe_Gadget* modeLine;
  fe_Gadget* marks[kSlots];
  fe_Gadget* numbers[kSlots];
  fe_Gadget* pictures[kSlots];   // by driver
  fe_Gadget* shortNames[kSlots];
  fe_Gadget* teamNames[kSlots];
  fe_Gadget* markers[2];
  fe_Gadget* column[8];
  fe_Gadget* rows[12];
  fe_Carousel list;
  // scroll is the pixel offset added to every slot's x, scrollTarget comes from TargetFor, and
  // scrollSpeed is the change per frame.
  float scroll, scrollSpeed, scrollTarget;
  // slot[d] is the fractional grid position where driver d's picture is drawn; it is eased towards
  // the driver's index in the list so that swapped cars glide.
  float slot[kSlots], slotSpeed[kSlots];  // by driver
  // pulse drives the highlight's sine brightness and restarts when the highlight moves; hint
  // counts the first frames before the hint box; sparkle counts down the frames to the next logo
  // burst.
  int pulse;
  int hint;
  int sparkle;
} s_Grid;

// The only case where the grid is the 8-entry g_QuickRaceField instead of the 22-entry season
// list.
bool TwoPlayerQuickRace() { return g_GameMode == 5 && g_NumPlayers == 2; }

// Scroll that puts a slot at x 263: slot s is drawn at h + 143 + 76s, and with h = 120 - 76s that
// is 263. For example, slot 0 gives 120 and slot 3 gives -108.
float TargetFor(int slot) { return 120.0f - 76.0f * static_cast<float>(slot); }

// Clamps a driver id to 0..21; a negative id or one of 22 and above becomes driver 0, so the
// per-driver arrays are never indexed outside kSlots.
int ValidDriver(int d) { return d >= 0 && d < kSlots ? d : 0; }

void Sparkle() {
  // The highlighted driver's team logo bursts at a random place.
  const int a = (crt::rand() & 0x3FFF00) / 16383;
  // a and b are random integers from 0 to 256, since 0x3FFF00 is 16383 * 256, and c runs from 0 to
  // 10.
  const int b = (crt::rand() & 0x3FFF00) / 16383;
  const int c = (crt::rand() & 0x27FF6) / 16383;
  // The logo comes from the 11-entry team table for every team, also in a two-player
  // quick race (whose teams 3, 4, 6 and 7 lie beyond a table of four).
  const fe_TweenValues from = {128 + a, 110 + b, 1, 1, 0x80, 0x80, 0x80, 16};
  // The logo moves exactly 200 pixels left and up, from (128 + a, 110 + b) to (a - 72, b - 90).
  // Over 40 to 50 frames it grows from 1x1 to 400x400 while its last value fades from 16 to 0.
  const fe_TweenValues to = {a - 72, b - 90, 400, 400, 0x80, 0x80, 0x80, 0};
  // The burst is made on g_PageNoiseMaster, not on the grid page, using the logo of the
  // highlighted driver's team.
  fe_NewSimpleTween(g_PageNoiseMaster, fe_TeamLogoName(ValidDriver(g_GridCursor) / 2), from, to, 40 + c, 0);
}

// Accelerates the scroll by 0.75 pixels per frame towards the target. When a step reaches or
// crosses the target, the speed is quartered, and once it is below 2 the scroll snaps to the
// target and stops, so a long move overshoots and swings back a few times.
void StepScroll() {
  GridPage& g = s_Grid;
  // At rest on the target nothing changes, so most frames return here.
  if (g.scroll == g.scrollTarget && g.scrollSpeed == 0.0f) return;
  const float dir = g.scrollTarget > g.scroll ? 1.0f : -1.0f;
  g.scrollSpeed += 0.75f * dir;
  const float before = g.scroll;
  g.scroll += g.scrollSpeed;
  // The signed distances before and after the step have opposite signs (or one is zero) exactly
  // when the step crossed or landed on the target.
  const bool passed = (before - g.scrollTarget) * (g.scroll - g.scrollTarget) <= 0.0f;
  if (passed) {
    g.scrollSpeed *= 0.25f;
    if (std::fabs(g.scrollSpeed) < 2.0f) {
      g.scroll = g.scrollTarget;
      g.scrollSpeed = 0.0f;
    }
  }
}

// Everything is first parked off screen and then placed only where needed. This order keeps the
// pictures and names of drivers missing from an 8-entry quick-race list parked, because the second
// loop never reaches them.
void Layout() {
  GridPage& g = s_Grid;
  const int h = static_cast<int>(g.scroll);
  const int length = fe_GridLength();
  int* list = fe_GridList();
  for (int i = 0; i < kSlots; ++i) {
    const int x = h + 143 + 76 * i;
    const bool odd = (i & 1) != 0;
    // A slot is drawn only when it is within the list and its offset h + 76i lies in -250..392;
    // all others are parked at (512, 512).
    if (i < length && h + 76 * i >= -250 && h + 76 * i <= 392) {
      // Odd slots sit in the upper row and even slots in the lower row, which gives the staggered
      // grid.
      fe_SendMessage(g.marks[i], FE_MSG_SET_POS, x, odd ? 170 : 280);
      fe_SendMessage(g.numbers[i], FE_MSG_SET_POS, x, odd ? 140 : 338);
      fe_SendMessage(g.numbers[i], FE_MSG_ALIGN_RIGHT, 0, x - 2);
    } else {
      fe_SendMessage(g.marks[i], FE_MSG_SET_POS, 512, 512);
      fe_SendMessage(g.numbers[i], FE_MSG_SET_POS, 512, 512);
    }
  }
  for (fe_Gadget* p : g.pictures) fe_SendMessage(p, FE_MSG_SET_POS, 1024, 512);
  for (fe_Gadget* t : g.shortNames) fe_SendMessage(t, FE_MSG_SET_POS, 1024, 512);
  for (fe_Gadget* t : g.teamNames) fe_SendMessage(t, FE_MSG_SET_POS, 1024, 512);
  // Player markers are used in every mode except 0. g_NumPlayers is cut to 2 here because only two
  // markers exist.
  const bool markers = g_GameMode != 0;
  if (markers) {
    if (g_NumPlayers > 2) g_NumPlayers = 2;
    for (fe_Gadget* m : g.markers) fe_SendMessage(m, FE_MSG_SET_POS, 512, 512);
  } else {
    for (fe_Gadget* m : g.markers) fe_SendMessage(m, FE_MSG_SET_POS, 600, 600);
  }
  for (int i = 0; i < length; ++i) {
    const int d = ValidDriver(list[i]);
    const bool lit = d == g_GridCursor;
    // The car glides towards its slot.
    float& s = g.slot[d];
    float& v = g.slotSpeed[d];
    const float goal = static_cast<float>(i);
    if (s != goal) {
      v += s < goal ? 0.05f : -0.05f;
      const float before = s;
      s += v;
      if ((before - goal) * (s - goal) <= 0.0f) {
        s = goal;
        v = 0.0f;
      }
    }
    // The y position blends the two rows by the fractional slot. For example, at s = 2.5 the base
    // is 2 (even), and y = 280 + (170 - 280) * 0.5 = 225, halfway between the rows.
    const int base = static_cast<int>(std::floor(s));
    const float frac = s - static_cast<float>(base);
    const int yEven = (base & 1) == 0 ? 280 : 170;
    const int yOdd = (base & 1) == 0 ? 170 : 280;
    const int y = static_cast<int>(static_cast<float>(yEven) + (static_cast<float>(yOdd - yEven)) * frac);
    // The picture's x follows the fractional slot, 5 pixels right of its mark (148 against 143),
    // so it slides between marks.
    const int x = h + 148 + static_cast<int>(76.0f * s);
    if (x >= -108 && x <= 511)
      fe_SendMessage(g.pictures[d], FE_MSG_SET_POS, x, y);
    else
      fe_SendMessage(g.pictures[d], FE_MSG_SET_POS, 512, 512);
    // The highlighted picture pulses from grey 64 to 192 (128 ± 64 by sin(pulse / 7)), with the
    // same value in all three colour bytes; the others stay at 0x40.
    const int grey = lit ? 128 + static_cast<int>(64.0 * Double_Sin(g.pulse / 7.0)) : 0x40;
    fe_SendMessage(g.pictures[d], FE_MSG_SET_COLOUR, lit ? (grey | grey << 8 | grey << 16) : 0x404040);
    fe_SendMessage(g.marks[i], FE_MSG_SET_COLOUR, lit ? 0x7F7F7F : 0x404040);
    const unsigned text = lit ? 0x00D7FF : 0x808080;
    fe_SendMessage(g.numbers[i], FE_MSG_SET_COLOUR, text);
    fe_SendMessage(g.shortNames[d], FE_MSG_SET_COLOUR, text);
    fe_SendMessage(g.teamNames[d], FE_MSG_SET_COLOUR, text);
    const int slotX = h + 143 + 76 * i;
    // Names are moved only for slots in view; otherwise they keep the parked position set at the
    // top of this call.
    if (h + 76 * i >= -250 && h + 76 * i <= 392) {
      const bool odd = (i & 1) != 0;
      fe_SendMessage(g.shortNames[d], FE_MSG_SET_POS, slotX, odd ? 144 : 342);
      fe_SendMessage(g.teamNames[d], FE_MSG_SET_POS, slotX, odd ? 157 : 355);
    }
    // Player p's icon sits 34 pixels left of and 12 below the picture of the driver
    // g_HumanDrivers[p]; it stays parked if that driver is not in the list.
    if (markers) {
      for (int p = 0; p < g_NumPlayers && p < 2; ++p) {
        if (g_HumanDrivers[p] != d) continue;
        fe_Gadget* m = g.markers[p];
        if (x - 34 >= -32 && x - 34 <= 511) {
          fe_SendMessage(m, FE_MSG_SET_POS, x - 34, y + 12);
          fe_SendMessage(m, FE_MSG_SET_COLOUR, lit ? 0x006B7F : 0x808080);
        }
      }
    }
  }
  // The eight column sprites scroll with the grid at h + 103 and are parked once h leaves
  // -118..408.
  for (int k = 0; k < 8; ++k) {
    if (h >= -118 && h <= 408)
      fe_SendMessage(g.column[k], FE_MSG_SET_POS, h + 103, 132 + 32 * k);
    else
      fe_SendMessage(g.column[k], FE_MSG_SET_POS, 512, 512);
  }
}

// Moves the highlight to the driver at slot (the list wraps, so backward steps reach
// any driver).
void HighlightSlot(int slot) {
  // The walk is capped at kSlots steps, so it ends even if the carousel's selected value never
  // equals driver.
  const int driver = ValidDriver(fe_GridList()[slot]);
  for (int guard = 0; guard < kSlots && s_Grid.list.selected != driver; ++guard) fe_CarouselPrev(&s_Grid.list);
  fe_ShowFlag(fe_DriverFlagName(driver));
}

}  // namespace

// The list is chosen on every call, so its target changes as soon as the game mode or player count
// changes.
int* fe_GridList() { return TwoPlayerQuickRace() ? g_QuickRaceField : g_SeasonDrivers; }
int fe_GridLength() { return TwoPlayerQuickRace() ? 8 : kSlots; }

// Linear search that returns the first matching slot; with duplicate entries, later ones are never
// found. The result is -1 when the driver is absent.
int fe_GridSlotOf(int driver) {
  const int* list = fe_GridList();
  for (int i = 0; i < fe_GridLength(); ++i)
    if (list[i] == driver) return i;
  return -1;
}

fe_Gadget* fe_NewQrGridPage(fe_Gadget* master) {
  // Clears every stored gadget pointer and all glide state before building, so a failed build
  // leaves no pointers from an earlier page.
  s_Grid = {};
  GridPage& g = s_Grid;
  fe_Gadget* page = fe_NewPage(master, nullptr, 0, 0, 512, 512, 0, "QR GRID");
  if (!page) return nullptr;
  fe_SendMessage(page, FE_MSG_SET_COLOUR, 0x606060);
  g.title = fe_NewWideText(page, 0, 17, loc_StringTable::Get()->GetString(467), g_FeFonts[2], FE_GADGET_APPEND);
  g.modeLine = fe_NewText(page, 0, 49, "", g_FeFonts[0], FE_GADGET_APPEND);
  if (!g.title || !g.modeLine) return nullptr;
  // mend: each slot's gridmark and each driver's picture were made before the slot's
  // number and the driver's names, so they were drawn over them: in the top row the team
  // name, which reaches down into the picture and the gridmark, was hidden behind them.
  // The texts are made first, so that they are drawn above every picture.
  for (int i = 0; i < kSlots; ++i) {
    char number[8];
    // The slot numbers run from "1" to "22", created at their unscrolled positions.
    std::snprintf(number, sizeof number, "%d", i + 1);
    g.numbers[i] = fe_NewText(page, 148 + 76 * i, 140, number, g_FeFonts[0], FE_GADGET_APPEND);
    if (!g.numbers[i]) return nullptr;
  }
  for (int d = 0; d < kSlots; ++d) {
    g.shortNames[d] = fe_NewText(page, 1024, 512, g_DriverShortNames[d], g_FeFonts[0], FE_GADGET_APPEND);
    // Each driver's team name is entry d / 2 of g_TeamDisplayNames, so drivers 0 and 1 share team
    // 0.
    g.teamNames[d] = fe_NewText(page, 1024, 512, g_TeamDisplayNames[d / 2], g_FeFonts[0], FE_GADGET_APPEND);
    if (!g.shortNames[d] || !g.teamNames[d]) return nullptr;
  }
  for (int i = 0; i < kSlots; ++i) {
    g.marks[i] = fe_NewSprite(page, "gridmark", 1, 143 + 76 * i, (i & 1) ? 186 : 264, 50, 62, FE_GADGET_APPEND);
    if (!g.marks[i]) return nullptr;
  }
  for (int d = 0; d < kSlots; ++d) {
    g.pictures[d] = fe_NewSprite(page, fe_DriverPictureName(d), 1, 1024, 512, 98, 62, FE_GADGET_APPEND);
    if (!g.pictures[d]) return nullptr;
  }
  // Flags 0 instead of FE_GADGET_APPEND put the markers at the front of the children; the dial
  // page notes that the first child is drawn last, so the markers draw over the pictures.
  g.markers[0] = fe_NewSprite(page, "p1icon", 1, 600, 512, 32, 32, 0);
  g.markers[1] = fe_NewSprite(page, "p2icon", 1, 600, 512, 32, 32, 0);
  if (!g.markers[0] || !g.markers[1]) return nullptr;
  for (int k = 0; k < 8; ++k) {
    // Seven "grid" sprites and a final "grid2", stacked 32 pixels apart from y 132.
    g.column[k] = fe_NewSprite(page, k < 7 ? "grid" : "grid2", 1, 113, 132 + 32 * k, 32, 32, FE_GADGET_APPEND);
    if (!g.column[k]) return nullptr;
    fe_SendMessage(g.column[k], FE_MSG_SET_COLOUR, 0x404040);
  }
  // The twelve carousel rows are created at x 600, off the 512-pixel page.
  for (fe_Gadget*& row : g.rows)
    if (!(row = fe_NewText(page, 600, 0, "", g_FeFonts[1], FE_GADGET_APPEND))) return nullptr;
  return g_PageQrGrid = page;
}

int fe_ScreenQrGrid(int entering) {
  GridPage& g = s_Grid;
  loc_StringTable* strings = loc_StringTable::Get();
  int* list = fe_GridList();
  const int length = fe_GridLength();
  if (entering) {
    // mend: grid entries from a loaded slot or qualifying indexed the per-driver
    // gadgets unchecked; an entry outside the roster becomes driver 0.
    for (int i = 0; i < length; ++i) list[i] = ValidDriver(list[i]);
    // In a two-player quick race, the player's driver is taken from the first grid entry.
    if (TwoPlayerQuickRace()) g_PlayerDriver = list[0];
    fe_ShowTitleAndMode(g.title, g.modeLine, g_QuickRaceWord ? 936 : 467, 0, g_GameMode);
    if (g_GameMode == 0) g_PlayerDriver = 0;
    g_PlayerDriver = ValidDriver(g_PlayerDriver);
    g_GridCursor = g_PlayerDriver;
    // Each listed driver's glide position starts at its own slot, with no speed, so nothing glides
    // on entry.
    for (int d = 0; d < kSlots; ++d) g.slotSpeed[d] = 0.0f;
    for (int i = 0; i < length; ++i) g.slot[ValidDriver(list[i])] = static_cast<float>(i);
    const int slot = fe_GridSlotOf(g_GridCursor);
    // The scroll starts already on its target, so the grid opens centred on the player's car
    // without scrolling in.
    g.scroll = g.scrollTarget = TargetFor(slot < 0 ? 0 : slot);
    g.scrollSpeed = 0.0f;
    g_FePrevButtons = g_FeButtons;
    // The carousel holds all 22 display names, starting on the player's driver; its selection is
    // what g_GridCursor follows.
    fe_CarouselInit(&g.list, g.rows, 12, g_DriverDisplayNames, kSlots, g_PlayerDriver, 3, 0, 1);
    fe_ShowFlag(fe_DriverFlagName(g_PlayerDriver));
    g.sparkle = 1;
    g.pulse = 0;
    g.hint = 0;
    // In regions 1 and 2, the hint bit is cleared on every entry, so the hint can appear again
    // each time.
    if (g_Region == 1 || g_Region == 2) g_Options.unlockBits &= ~static_cast<int>(kHintBit);
    Layout();
    return 0;
  }
  if (g.hint < 10) {
    ++g.hint;
    // On the tenth frame, if the hint has never been shown, the bit is set, the message box opens,
    // and hint becomes 11 so the count stops; the rest of this frame is skipped.
    if (g.hint == 10 && g_QuickRaceWord == 0 && !(g_Options.unlockBits & kHintBit)) {
      g.hint = 11;
      g_Options.unlockBits |= kHintBit;
      fe_MessageBox(strings->GetString(937), strings->GetString(938), strings->GetString(939), 1, -1, -1);
      return 0;
    }
  }
  if (g_QuickRaceWord)
    fe_SetButtonPrompts(nullptr, strings->GetString(935), nullptr, strings->GetString(934));
  else
    fe_SetButtonPrompts(strings->GetString(748), strings->GetString(751), strings->GetString(736),
                        strings->GetString(750));
  // With g_QuickRaceWord set, Left and Right move the highlight and the grid cannot be edited;
  // otherwise Up and Down move it, and Left and Right swap.
  const bool previous = g_QuickRaceWord ? fe_Pressed(FE_BUTTON_LEFT) : fe_Pressed(FE_BUTTON_UP);
  const bool next = g_QuickRaceWord ? fe_Pressed(FE_BUTTON_RIGHT) : fe_Pressed(FE_BUTTON_DOWN);
  int slot = fe_GridSlotOf(g_GridCursor);
  bool moved = false;
  // Previous on slot 0 or next on the last slot does nothing; a cursor outside the list (slot -1)
  // blocks both directions.
  if (previous && slot > 0) {
    HighlightSlot(slot - 1);
    moved = true;
  } else if (next && slot >= 0 && slot < length - 1) {
    HighlightSlot(slot + 1);
    moved = true;
  }
  fe_CarouselUpdate(&g.list);
  // g_GridCursor is always reread from the carousel after its update, so the highlight follows the
  // carousel's selection.
  g_GridCursor = ValidDriver(g.list.selected);
  slot = fe_GridSlotOf(g_GridCursor);
  if (!g_QuickRaceWord && slot >= 0) {
    if (fe_Pressed(FE_BUTTON_LEFT) && slot > 0) {
      // Swap with the left neighbour. For example, with list {5, 9, …} and cursor 9 at slot 1,
      // Left gives {9, 5, …}, and the scroll heads for TargetFor(0) = 120 while both pictures
      // glide to their new slots.
      list[slot] = list[slot - 1];
      list[slot - 1] = g_GridCursor;
      fe_PlaySound(14);
      g.scrollTarget = TargetFor(slot - 1);
    } else if (fe_Pressed(FE_BUTTON_RIGHT) && slot < length - 1) {
      list[slot] = list[slot + 1];
      list[slot + 1] = g_GridCursor;
      fe_PlaySound(14);
      g.scrollTarget = TargetFor(slot + 1);
    }
  }
  // A highlight move restarts the pulse and recentres the scroll on the new slot (slot 0 if the
  // driver is not in the list).
  if (moved) {
    g.pulse = 0;
    const int now = fe_GridSlotOf(g_GridCursor);
    g.scrollTarget = TargetFor(now < 0 ? 0 : now);
    fe_PlaySound(0);
  }
  if (--g.sparkle <= 0) {
    // The next burst comes after 1 to 32 frames.
    g.sparkle = 1 + (crt::rand() & 31);
    Sparkle();
  }
  StepScroll();
  ++g.pulse;
  Layout();
  if (fe_AcceptPressed()) {
    fe_PlaySound(1);
    // Accept leaves the menu; with g_QuickRaceWord set it goes to the race weekend page, otherwise
    // it hands the edited grid over.
    g_MainMenuActive = 0;
    if (g_QuickRaceWord) {
      fe_GoToScreen(FE_SCREEN_RACE_WEEKEND);
    } else {
      // The hand-over: the game flow races the edited grid.
      fe_HandOver();
    }
    return 0;
  }
  if (fe_Pressed(FE_BUTTON_TRIANGLE) && !g_QuickRaceWord) {
    fe_PlaySound(2);
    // Back leads to track select only in modes 0 and 5; in other modes it only plays a sound.
    if (g_GameMode == 0 || g_GameMode == 5) {
      g_MainMenuActive = 0;
      fe_GoToScreen(FE_SCREEN_TRACK_SELECT);
    } else {
      fe_PlaySound(2);
    }
  }
  return 0;
}

// Clears the root and all grid state, so a new machine starts with no pointers into old gadgets.
void fe_ForgetQrGridPage() {
  g_PageQrGrid = nullptr;
  s_Grid = {};
}
