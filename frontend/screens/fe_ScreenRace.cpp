/*
 * Builds the RACE menu, the dial pages for the number of players and for lap counts, and the
 * QUICKRACE, SELECT MODE and SELECT CAR pages, and runs the handlers of RACE, NUM PLAYERS and the
 * two lap dials. RACE shows five icon groups taken from kRaceGadgets, split by kGroupFirst and
 * placed by kGroupX. Its handler moves the focus and animates the icons; on accept it starts zoom
 * tweens, turns the position into a game mode through kPositionMode and goes on. The three dial
 * pages share s_DialCurrent, s_DialTarget and one angle table, so only one dial animates at a time
 * and EnterDial must restart it on each entry. Every handler reads gadgets stored by its page
 * builder, so the builder must run first.
 */
#include "frontend/screens/fe_ScreenRace.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "core/maths/crt_Random.h"
#include "core/maths/math_Float.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
#include "core/system/Region.h"
#include "core/system/SessionSettings.h"
#include "core/text/loc_StringTable.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_Gadget.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/helpers/fe_Prompts.h"
#include "frontend/outline/fe_TrackOutline.h"
#include "frontend/runtime/fe_Pages.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/runtime/fe_Screens.h"
#include "frontend/screens/fe_ScreenMain.h"
#include "frontend/screens/fe_SetupState.h"

// Page roots, each set only when its builder made every gadget; fe_ForgetRacePages clears all
// seven.
fe_Gadget* g_PageRace = nullptr;
fe_Gadget* g_PageNumPlayers = nullptr;
fe_Gadget* g_PageQuickLaps = nullptr;
fe_Gadget* g_PageTimeAttackLaps = nullptr;
fe_Gadget* g_PageQuickRace = nullptr;
fe_Gadget* g_PageSelectMode = nullptr;
fe_Gadget* g_PageSelectCar = nullptr;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A full 512x512 page coloured 0x606060; it is null when the page cannot be made.
fe_Gadget* NewScreenPage(fe_Gadget* master, const char* name) {
  fe_Gadget* page = fe_NewPage(master, nullptr, 0, 0, 512, 512, 0, name);
  if (page) fe_SendMessage(page, FE_MSG_SET_COLOUR, 0x606060);
  return page;
}

// ---- RACE ----

constexpr int kRacePositions = 5;
constexpr int kRaceGadgetCount = 19;
// Left edge of each group, 101 pixels apart.
constexpr int kGroupX[kRacePositions] = {-9, 92, 193, 294, 395};
// Group p owns gadgets kGroupFirst[p] up to kGroupFirst[p + 1] - 1; for example, time attack (3)
// owns 11..15. The trailing 19 closes the last group.
constexpr int kGroupFirst[kRacePositions + 1] = {0, 4, 8, 11, 16, 19};
// The sound played whenever the focus lands on a position.
constexpr int kFocusSound[kRacePositions] = {6, 7, 8, 5, 3};
// The game mode chosen by each position: for example, the single race (4) becomes mode 0 and time
// attack (3) becomes mode 1.
constexpr int kPositionMode[kRacePositions] = {2, 3, 4, 1, 0};
// Point counts of the two dot paths; the dot indices wrap at these values.
constexpr int kDotPath0 = 76;
constexpr int kDotPath1 = 56;

struct RaceGadget {
  const char* texture;
  int frames;
};
// The 19 gadgets of the icon row, in group order.
constexpr RaceGadget kRaceGadgets[kRaceGadgetCount] = {
    {"race", 48}, {"practspl", 1}, {"bigring", 1}, {"dot", 1},                       // 0: test session
    {"race", 48}, {"snglespl", 1}, {"bigring", 1}, {"dot", 1},                       // 1: weekend
    {"race", 48}, {"champi", 60},  {"bigring", 1},                                   // 2: season
    {"race", 48}, {"clock", 1},    {"bigring", 1}, {"hand", 30}, {"hand", 30},       // 3: time attack
    {"race", 48}, {"spctv", 16},   {"bigring", 1},                                   // 4: single race
};

struct RacePage {
  fe_Gadget* gadgets[kRaceGadgetCount];
  fe_Gadget* title;
  fe_Gadget* description;
  // dot0 and dot1 index the two paths, champi is the frame (0..59) of gadget 9, and hand0 and
  // hand1 are the frames (0..29) of gadgets 14 and 15.
  int dot0, dot1, champi, hand0, hand1;
} s_Race;

// The dots' paths round the icons: small closed circuits inside the icon's box
// 40-87 x 54-73, a wide oval for the test session and a rounded hairpin for the weekend.
struct PathPoint {
  int x, y;
};
PathPoint s_Path0[kDotPath0];
PathPoint s_Path1[kDotPath1];

void MakePaths() {
  for (int i = 0; i < kDotPath0; ++i) {
    const double t = 2.0 * kPi * i / kDotPath0;
    s_Path0[i] = {static_cast<int>(std::lround(63.5 + 23.0 * Double_Cos(t))),
                  static_cast<int>(std::lround(63.5 + 9.0 * Double_Sin(t)))};
  }
  for (int i = 0; i < kDotPath1; ++i) {
    const double t = 2.0 * kPi * i / kDotPath1;
    const double r = 1.0 + 0.25 * Double_Cos(2.0 * t);
    s_Path1[i] = {static_cast<int>(std::lround(63.5 + 18.0 * r * Double_Cos(t))),
                  static_cast<int>(std::lround(63.5 + 7.5 * r * Double_Sin(t)))};
  }
}

// The description text of a position; in region 2 the season uses 603 instead of 602.
int RaceDescription(int position) {
  static constexpr int kTexts[kRacePositions] = {615, 616, 602, 617, 618};
  if (position == 2 && g_Region == 2) return 603;
  return kTexts[position];
}

void RaceFocus(int position) { fe_PlaySound(kFocusSound[position]); }

// ---- the dial of NUM PLAYERS and NUM LAPS ----

int s_DialTable[kDialAngles];
// The table is built once on first use by any dial page or fe_DialAngles.
bool s_DialTableMade = false;

// Block n (1..16) holds n angles evenly round one turn, offset by n - 1 turns: n = 1 gives 0, n =
// 2 gives 360 and 540, and n = 3 gives 720, 840 and 960. 136 entries are written in all, so
// kDialAngles must be at least that.
void MakeDialTable() {
  int i = 0;
  for (int n = 1; n <= 16; ++n)
    for (int k = 0; k < n; ++k) s_DialTable[i++] = (n - 1) * 360 + k * 360 / n;
  s_DialTableMade = true;
}

// The first four sprites of a dial are the pointer and its trail, drawn faint; the rest show the
// marks of the current turn.
constexpr int kPointers = 4;

struct DialPage {
  fe_Gadget* page;
  fe_Gadget* title;
  fe_Gadget* modeLine;
  fe_Gadget* number;
  fe_Gadget* sprites[20];
  int spriteCount;
};
DialPage s_Players, s_QuickLaps, s_TaLaps;
// A value v maps to angle (v - 1) * 360 + 359, the last degree of turn v - 1; for example, 3 gives
// 1079.
int s_DialCurrent = 0;
int s_DialTarget = 0;

// Angle 0 is the top of an ellipse with half-widths 56.25 and 75 around (256, 256), going
// clockwise: 0 gives (256, 181) and 90 gives (312, 256). The rotation uses angle % 360.
void PlaceOnEllipse(fe_Gadget* sprite, int angle) {
  const double a = angle * kPi / 180.0;
  const int x = static_cast<int>(256.0 + 56.25 * Double_Sin(a));
  const int y = static_cast<int>(256.0 - 75.0 * Double_Cos(a));
  // A rotated sprite's position is its pivot's: the pivot (48, 96) stands on the ellipse.
  fe_SendMessage(sprite, FE_MSG_SET_POS, x, y);
  fe_SendMessage(sprite, FE_MSG_SET_ANGLE, angle % 360);
}

// Jumps straight to the value, so the dial appears settled on entry.
void DialStart(int value) { s_DialCurrent = s_DialTarget = (value - 1) * 360 + 359; }

// Parks every sprite, moves the angle up to 20 degrees towards the target, draws the pointers only
// on frames where it moved, then draws the marks whose turn contains the angle.
void DialUpdate(DialPage& d, int value) {
  s_DialTarget = (value - 1) * 360 + 359;
  for (int i = 0; i < d.spriteCount; ++i) fe_SendMessage(d.sprites[i], FE_MSG_SET_POS, 600, 600);
  const int before = s_DialCurrent;
  if (s_DialCurrent < s_DialTarget) {
    s_DialCurrent = s_DialCurrent + 20 > s_DialTarget ? s_DialTarget : s_DialCurrent + 20;
  } else if (s_DialCurrent > s_DialTarget) {
    s_DialCurrent = s_DialCurrent - 20 < s_DialTarget ? s_DialTarget : s_DialCurrent - 20;
  }
  if (s_DialCurrent != before) {
    // The pointer and its trail behind it.
    const int behind = s_DialCurrent > before ? -1 : 1;
    for (int p = 0; p < kPointers && p < d.spriteCount; ++p)
      PlaceOnEllipse(d.sprites[p], s_DialCurrent + behind * 2 * p);
  }
  const bool settled = s_DialCurrent == s_DialTarget;
  // Marks use the sprites after the pointers and stop when those run out: 16 on NUM PLAYERS, 10 on
  // the lap dials.
  int next = kPointers;
  for (int i = 0; i < kDialAngles && next < d.spriteCount; ++i) {
    const int a = s_DialTable[i];
    // Mark a is shown while the angle lies in a..a + 359. At 1079 (value 3), this selects exactly
    // block 3: 720, 840 and 960.
    if (!(a <= s_DialCurrent && s_DialCurrent < a + 360)) continue;
    // Only the first angle of a block has a % 360 of 9 or less, since the smallest other step is
    // 360 / 16 = 22. That mark is drawn upright at the top, (256, 181), and only once the dial has
    // settled.
    if (a % 360 > 9) {
      PlaceOnEllipse(d.sprites[next++], a);
    } else if (settled && s_DialTarget % 360 == 359) {
      fe_SendMessage(d.sprites[next], FE_MSG_SET_POS, 256, 181);
      fe_SendMessage(d.sprites[next++], FE_MSG_SET_ANGLE, 0);
    }
  }
}

void ShowNumber(DialPage& d, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  fe_SendMessage(d.number, FE_MSG_SET_TEXT, fe_Ptr(text));
  fe_SendMessage(d.number, FE_MSG_CENTRE, 2, 512);
}

// d is cleared first so that no pointer survives from an earlier build; any failure returns null.
fe_Gadget* NewDialPage(fe_Gadget* master, DialPage& d, const char* name, int titleText, const char* dotTexture,
                       int sprites) {
  d = {};
  d.page = NewScreenPage(master, name);
  if (!d.page) return nullptr;
  loc_StringTable* strings = loc_StringTable::Get();
  d.title = fe_NewWideText(d.page, 0, 17, strings->GetString(titleText), g_FeFonts[2], FE_GADGET_APPEND);
  d.modeLine = fe_NewText(d.page, 0, 45, "", g_FeFonts[0], FE_GADGET_APPEND);
  // The animation, "lapsel" and the ring share the centre 256 (146 + 110 and 144 + 112).
  fe_Gadget* race = fe_NewSprite(d.page, "race", 48, 146, 146, 220, 220, FE_GADGET_ANIMATE | FE_GADGET_APPEND);
  fe_Gadget* lapsel = fe_NewSprite(d.page, "lapsel", 1, 144, 144, 224, 224, FE_GADGET_APPEND);
  fe_Gadget* ring = fe_NewSprite(d.page, "bigring", 1, 144, 144, 224, 224, FE_GADGET_APPEND);
  // The count is the page's first child, drawn last: over the dial's pictures.
  d.number = fe_NewText(d.page, 0, 236, "", g_FeFonts[4], 0);
  if (!d.title || !d.modeLine || !race || !lapsel || !ring || !d.number) return nullptr;
  d.spriteCount = sprites;
  for (int i = 0; i < sprites; ++i) {
    // Dial sprites start parked at (600, 600) and rotate about their pivot (48, 96) in a 96x96
    // box.
    d.sprites[i] = fe_NewPivotSprite(d.page, dotTexture, 600, 600, 96, 96, 48, 96, 0, FE_GADGET_ROTATED | FE_GADGET_APPEND);
    if (!d.sprites[i]) return nullptr;
    if (i < kPointers) fe_SendMessage(d.sprites[i], FE_MSG_SET_ALPHA, 32);
  }
  if (!s_DialTableMade) MakeDialTable();
  return d.page;
}

// Sets the prompts and the title (473 for the players page, 472 otherwise), shows the value and
// snaps the shared dial to it.
void EnterDial(DialPage& d, int value, const char16_t* leftRight) {
  g_FePrevButtons = g_FeButtons;
  loc_StringTable* strings = loc_StringTable::Get();
  fe_SetButtonPrompts(nullptr, leftRight, strings->GetString(736), strings->GetString(738));
  if (!s_DialTableMade) MakeDialTable();
  fe_ShowTitleAndMode(d.title, d.modeLine, &d == &s_Players ? 473 : 472, 0, g_GameMode);
  ShowNumber(d, value);
  DialStart(value);
}

// Steps a value by Left and Right inside [low, high]; 1 when it moved.
bool StepValue(int* value, int low, int high) {
  // Left is checked first, so when both are pressed only Left acts.
  if (fe_Pressed(FE_BUTTON_LEFT) && *value > low) {
    --*value;
    fe_PlaySound(10);
    return true;
  }
  if (fe_Pressed(FE_BUTTON_RIGHT) && *value < high) {
    ++*value;
    fe_PlaySound(9);
    return true;
  }
  return false;
}

}  // namespace

// Builds the shared table if no dial page has done so yet.
const int* fe_DialAngles() {
  if (!s_DialTableMade) MakeDialTable();
  return s_DialTable;
}

int fe_DialAngle() { return s_DialCurrent; }

// Out-of-range positions give mode 0.
int fe_RacePositionMode(int position) {
  return position >= 0 && position < kRacePositions ? kPositionMode[position] : 0;
}

// ---- pages ----

fe_Gadget* fe_NewRacePage(fe_Gadget* master) {
  // Clears the stored gadgets before building.
  s_Race = {};
  fe_Gadget* page = NewScreenPage(master, "RACE");
  if (!page) return nullptr;
  loc_StringTable* strings = loc_StringTable::Get();
  s_Race.title = fe_NewWideText(page, 0, 21, strings->GetString(469), g_FeFonts[2], FE_GADGET_APPEND);
  if (!s_Race.title) return nullptr;
  fe_SendMessage(s_Race.title, FE_MSG_CENTRE, 0, 512);
  for (int position = 0; position < kRacePositions; ++position) {
    const int x = kGroupX[position];
    for (int i = kGroupFirst[position]; i < kGroupFirst[position + 1]; ++i) {
      const RaceGadget& g = kRaceGadgets[i];
      const std::string_view texture = g.texture;
      fe_Gadget* gadget = nullptr;
      // "race" rings are 124x124 at (x, 194) and animated; dots are 16x16 and moved by the
      // handler; the hands sit at (x + 30, 224); "spctv" plays once until the handler restarts it;
      // every other icon is 128x128 at (x - 2, 192).
      if (texture == "race") {
        gadget = fe_NewSprite(page, g.texture, g.frames, x, 194, 124, 124, FE_GADGET_ANIMATE | FE_GADGET_APPEND);
      } else if (texture == "dot") {
        gadget = fe_NewSprite(page, g.texture, 1, x, 194, 16, 16, FE_GADGET_APPEND);
      } else if (texture == "hand") {
        gadget = fe_NewSprite(page, g.texture, g.frames, x + 30, 224, 64, 64, FE_GADGET_APPEND);
      } else if (texture == "spctv") {
        gadget = fe_NewSprite(page, g.texture, g.frames, x - 2, 192, 128, 128,
                              FE_GADGET_ANIMATE | FE_GADGET_ONCE | FE_GADGET_APPEND);
      } else {
        gadget = fe_NewSprite(page, g.texture, g.frames, x - 2, 192, 128, 128, FE_GADGET_APPEND);
      }
      if (!gadget) return nullptr;
      s_Race.gadgets[i] = gadget;
    }
  }
  s_Race.description = fe_NewText(page, 35, 395, "", g_FeFonts[1], FE_GADGET_APPEND);
  if (!s_Race.description) return nullptr;
  // The dot paths are computed here, once per page build.
  MakePaths();
  return g_PageRace = page;
}

fe_Gadget* fe_NewNumPlayersPage(fe_Gadget* master) {
  // 20 sprites: 4 pointer sprites and 16 marks, one for each possible player.
  return g_PageNumPlayers = NewDialPage(master, s_Players, "NUM PLAYERS", 473, "player2x", 20);
}

fe_Gadget* fe_NewQuickLapsPage(fe_Gadget* master) {
  // 14 sprites: 4 pointer sprites and 10 marks, enough for 10 laps.
  return g_PageQuickLaps = NewDialPage(master, s_QuickLaps, "NUM LAPS", 472, "lap2x", 14);
}

fe_Gadget* fe_NewTimeAttackLapsPage(fe_Gadget* master) {
  return g_PageTimeAttackLaps = NewDialPage(master, s_TaLaps, "NUM LAPS", 472, "lap2x", 14);
}

fe_Gadget* fe_NewQuickRacePage(fe_Gadget* master) {
  fe_Gadget* page = NewScreenPage(master, "QUICKRACE");
  if (!page) return nullptr;
  loc_StringTable* strings = loc_StringTable::Get();
  // The gadgets are not stored; the && chain stops at the first one that fails.
  bool ok = fe_NewWideText(page, 0, 17, strings->GetString(463), g_FeFonts[2], FE_GADGET_APPEND) &&
            fe_NewWideText(page, 0, 45, strings->GetString(464), g_FeFonts[0], FE_GADGET_APPEND) &&
            fe_NewCallbackGadget(page, fe_DrawTrackOutline);
  // Twelve text rows created at y 600, below the page.
  for (int r = 0; ok && r < 12; ++r) ok = fe_NewText(page, 35, 600, "", g_FeFonts[1], FE_GADGET_APPEND) != nullptr;
  ok = ok && fe_NewSprite(page, fe_TeamCarName(0), 1, 256, 128, 256, 256, FE_GADGET_APPEND) &&
       fe_NewText(page, 120, 386, "", g_FeFonts[2], FE_GADGET_APPEND) &&
       fe_NewText(page, 120, 413, "", g_FeFonts[1], FE_GADGET_APPEND);
  return ok ? (g_PageQuickRace = page) : nullptr;
}

fe_Gadget* fe_NewSelectModePage(fe_Gadget* master) {
  fe_Gadget* page = NewScreenPage(master, "SELECT MODE");
  if (!page) return nullptr;
  loc_StringTable* strings = loc_StringTable::Get();
  bool ok = fe_NewWideText(page, 0, 21, strings->GetString(474), g_FeFonts[2], FE_GADGET_APPEND) != nullptr;
  const char* const kIcons[2] = {"tanormal", "tachall"};
  const int kX[2] = {129, 257};
  for (int i = 0; ok && i < 2; ++i) {
    // Each mode icon gets a clock face and two hands on top, with the hands offset 32 pixels into
    // the icon.
    ok = fe_NewSprite(page, kIcons[i], 1, kX[i], 192, 128, 128, FE_GADGET_APPEND) &&
         fe_NewSprite(page, "clock", 1, kX[i], 192, 128, 128, FE_GADGET_APPEND) &&
         fe_NewSprite(page, "hand", 30, kX[i] + 32, 224, 64, 64, FE_GADGET_APPEND) &&
         fe_NewSprite(page, "hand", 30, kX[i] + 32, 224, 64, 64, FE_GADGET_APPEND);
  }
  ok = ok && fe_NewWideText(page, 35, 395, strings->GetString(475), g_FeFonts[1], FE_GADGET_APPEND);
  return ok ? (g_PageSelectMode = page) : nullptr;
}

fe_Gadget* fe_NewSelectCarPage(fe_Gadget* master) {
  fe_Gadget* page = NewScreenPage(master, "SELECT CAR");
  if (!page) return nullptr;
  bool ok = fe_NewText(page, 0, 17, "", g_FeFonts[2], FE_GADGET_APPEND) &&
            fe_NewText(page, 0, 45, "", g_FeFonts[0], FE_GADGET_APPEND);
  // One rotatable car sprite for each of the 11 teams, turning about its centre (32, 32).
  for (int i = 0; ok && i < 11; ++i)
    ok = fe_NewPivotSprite(page, fe_TeamCarName(i), 256, 256, 64, 64, 32, 32, 0, FE_GADGET_ROTATED | FE_GADGET_APPEND);
  ok = ok && fe_NewText(page, 120, 426, "", g_FeFonts[2], FE_GADGET_APPEND) &&
       fe_NewText(page, 120, 453, "", g_FeFonts[1], FE_GADGET_APPEND) &&
       fe_NewSprite(page, fe_DriverPictureName(0), 1, 16, 426, 98, 62, FE_GADGET_APPEND);
  return ok ? (g_PageSelectCar = page) : nullptr;
}

// ---- handlers ----

int fe_ScreenRace(int entering) {
  loc_StringTable* strings = loc_StringTable::Get();
  if (entering) {
    g_FePrevButtons = g_FeButtons;
    s_Race.dot0 = s_Race.dot1 = 0;
    // The focus is restored from g_RaceCursor and clamped to 0..4. While this screen runs,
    // g_GameMode holds the position, not a mode.
    g_GameMode = g_RaceCursor >= 0 && g_RaceCursor < kRacePositions ? g_RaceCursor : 0;
    RaceFocus(g_GameMode);
    return 0;
  }
  int position = g_GameMode >= 0 && g_GameMode < kRacePositions ? g_GameMode : 0;
  fe_SetButtonPrompts(nullptr, strings->GetString(749), strings->GetString(736), strings->GetString(738));
  if (fe_Pressed(FE_BUTTON_LEFT)) {
    // Left and Right wrap round the five positions.
    position = position == 0 ? kRacePositions - 1 : position - 1;
    RaceFocus(position);
  } else if (fe_Pressed(FE_BUTTON_RIGHT)) {
    position = position == kRacePositions - 1 ? 0 : position + 1;
    RaceFocus(position);
  }
  g_GameMode = position;
  for (int i = 0; i < kRaceGadgetCount; ++i) {
    const bool focused = i >= kGroupFirst[position] && i < kGroupFirst[position + 1];
    fe_SendMessage(s_Race.gadgets[i], FE_MSG_SET_COLOUR, focused ? 0x00D7FF : 0xFEFEFE);
  }
  // Gadget 17 is the single race's "spctv". It keeps animating while focused; otherwise it
  // restarts when (rand + dot0 + dot1) & 0x78 is 0, four bits all zero, with its frame reset
  // unless it is at frame 1.
  fe_Gadget* spctv = s_Race.gadgets[17];
  if (position == 4) {
    fe_SendMessage(spctv, FE_MSG_SET_FLAGS, FE_GADGET_ANIMATE);
  } else if (((crt::rand() + s_Race.dot0 + s_Race.dot1) & 0x78) == 0) {
    if (fe_SendMessage(spctv, FE_MSG_GET_FRAME) != 1) fe_SendMessage(spctv, FE_MSG_SET_FRAME, 0);
    fe_SendMessage(spctv, FE_MSG_SET_FLAGS, FE_GADGET_ANIMATE);
  }
  fe_SendMessage(s_Race.description, FE_MSG_SET_WIDE_TEXT, fe_Ptr(strings->GetString(RaceDescription(position))));
  // The icons' animations.
  s_Race.dot0 = (s_Race.dot0 + (position == 0 ? 2 : 1)) % kDotPath0;
  s_Race.dot1 = (s_Race.dot1 + (position == 1 ? 2 : 1)) % kDotPath1;
  // Both offsets are the group's x minus 10 (-9 - 10 = -19 and 92 - 10 = 82), and 184 is 194 - 10,
  // so the path coordinates are relative to each icon's box.
  fe_SendMessage(s_Race.gadgets[3], FE_MSG_SET_POS, s_Path0[s_Race.dot0].x - 19, s_Path0[s_Race.dot0].y + 184);
  fe_SendMessage(s_Race.gadgets[7], FE_MSG_SET_POS, s_Path1[s_Race.dot1].x + 82, s_Path1[s_Race.dot1].y + 184);
  s_Race.champi = (s_Race.champi + (position == 2 ? 2 : 1)) % 60;
  fe_SendMessage(s_Race.gadgets[9], FE_MSG_SET_FRAME, s_Race.champi);
  bool wrapped = false;
  // hand0 steps every frame; hand1 steps only when hand0 wraps, every 30 frames, or on every frame
  // while time attack is focused.
  if (++s_Race.hand0 >= 30) {
    s_Race.hand0 -= 30;
    wrapped = true;
  }
  if (position == 3 || wrapped) {
    if (++s_Race.hand1 >= 30) s_Race.hand1 -= 30;
  }
  fe_SendMessage(s_Race.gadgets[14], FE_MSG_SET_FRAME, s_Race.hand0);
  fe_SendMessage(s_Race.gadgets[15], FE_MSG_SET_FRAME, s_Race.hand1);

  if (fe_AcceptPressed()) {
    // A failed controller check returns without a sound and without leaving the screen.
    if (!fe_CheckController(0)) return 0;
    fe_PlaySound(1);
    for (int i = kGroupFirst[position]; i < kGroupFirst[position + 1]; ++i) {
      const fe_Gadget* g = s_Race.gadgets[i];
      if (!g) continue;
      // Each gadget of the chosen group gets a copy that grows by 128 in width and height around
      // the same centre (x and y move by -64) and fades from 128 to 0 over 20 frames.
      const fe_TweenValues from = {g->x, g->y, g->width, g->height, static_cast<int>(g->colour & 0xFF),
                                   static_cast<int>(g->colour >> 8 & 0xFF), static_cast<int>(g->colour >> 16 & 0xFF), 128};
      fe_TweenValues to = from;
      to.x -= 64;
      to.y -= 64;
      to.width += 128;
      to.height += 128;
      to.alpha = 0;
      fe_Gadget* tween = fe_NewTween(g_PageNoiseMaster, kRaceGadgets[i].texture, kRaceGadgets[i].frames, from, to, 20, 0);
      // Animated copies start on the frame the original shows.
      if (tween && kRaceGadgets[i].frames > 1)
        fe_SendMessage(tween, FE_MSG_SET_FRAME, fe_SendMessage(const_cast<fe_Gadget*>(g), FE_MSG_GET_FRAME));
    }
    g_RaceCursor = position;
    g_MainMenuActive = 0;
    switch (position) {
      case 1:
      case 2:
        // A new weekend or season: the stored garage set-up is dropped and kept from now
        // on, the standings start again.
        fe_KeepGarageSetup(0);
        fe_KeepGarageSetup(1);
        fe_ResetStandings();
        if (position == 2) g_ModeTrack[4] = 0;
        break;
      default:
        break;
    }
    // g_GameMode now holds the real mode; for example, position 2 becomes mode 4.
    g_GameMode = kPositionMode[position];
    g_SetupPlayer = 0;
    // The single race goes straight to track selection; every other choice goes to team selection.
    fe_GoToScreen(position == 4 ? FE_SCREEN_TRACK_SELECT : FE_SCREEN_TEAMSELECT);
    return 0;
  }
  if (fe_Pressed(FE_BUTTON_TRIANGLE)) {
    fe_GoToScreen(FE_SCREEN_MAIN);
    fe_PlaySound(2);
  }
  return 0;
}

int fe_ScreenNumPlayers(int entering) {
  loc_StringTable* strings = loc_StringTable::Get();
  if (entering) {
    // On entry, mode 5 drops any count above 2 to 1, and every mode clamps the count to 1..16.
    if (g_GameMode == 5 && g_NumPlayers > 2) g_NumPlayers = 1;
    if (g_NumPlayers < 1) g_NumPlayers = 1;
    if (g_NumPlayers > 16) g_NumPlayers = 16;
    EnterDial(s_Players, g_NumPlayers, strings->GetString(753));
    return 0;
  }
  fe_SetButtonPrompts(nullptr, strings->GetString(753), strings->GetString(736), strings->GetString(738));
  // Left stops at 1. Right stops at 16 in mode 1, but elsewhere it stops at 2: mode 5 allows 1 to
  // 2 but not 2 to 3.
  if (fe_Pressed(FE_BUTTON_LEFT) && g_NumPlayers >= 2) {
    --g_NumPlayers;
    fe_PlaySound(10);
  } else if (fe_Pressed(FE_BUTTON_RIGHT) && g_NumPlayers < 16 && (g_GameMode == 1 || g_NumPlayers < 2)) {
    ++g_NumPlayers;
    fe_PlaySound(9);
  }
  ShowNumber(s_Players, g_NumPlayers);
  DialUpdate(s_Players, g_NumPlayers);
  if (fe_AcceptPressed()) {
    g_MainMenuActive = 0;
    g_SetupPlayer = 0;
    // Mode 5 checks controller 0, and controller 1 for two players; a failed check returns without
    // leaving. In any mode other than 5 and 1, accept only clears the two globals.
    if (g_GameMode == 5) {
      if (!fe_CheckController(0)) return 0;
      if (g_NumPlayers == 2 && !fe_CheckController(1)) return 0;
      fe_GoToScreen(FE_SCREEN_NUM_LAPS_QR);
      fe_PlaySound(1);
    } else if (g_GameMode == 1) {
      // Mode 1 sends one player to ENTER NAME and more players to the time-attack lap dial.
      fe_GoToScreen(g_NumPlayers == 1 ? FE_SCREEN_ENTER_NAME : FE_SCREEN_NUM_LAPS_TA);
      fe_PlaySound(1);
    }
    return 0;
  }
  if (fe_Pressed(FE_BUTTON_TRIANGLE)) {
    // Back resets g_TimeAttackSetting to 3 before leaving.
    g_TimeAttackSetting = 3;
    if (g_GameMode == 5) {
      fe_GoToScreen(FE_SCREEN_MAIN);
    } else if (g_GameMode == 1) {
      fe_GoToScreen(FE_SCREEN_TEAMSELECT);
    }
    fe_PlaySound(2);
  }
  return 0;
}

int fe_ScreenNumLaps(int entering) {
  loc_StringTable* strings = loc_StringTable::Get();
  if (entering) {
    // The lap count is clamped to 3..10 on entry and again on every frame.
    if (g_QuickRaceLaps < 3) g_QuickRaceLaps = 3;
    if (g_QuickRaceLaps > 10) g_QuickRaceLaps = 10;
    EnterDial(s_QuickLaps, g_QuickRaceLaps, strings->GetString(752));
    return 0;
  }
  if (g_QuickRaceLaps < 3) g_QuickRaceLaps = 3;
  if (g_QuickRaceLaps >= 11) g_QuickRaceLaps = 10;
  StepValue(&g_QuickRaceLaps, 3, 10);
  DialUpdate(s_QuickLaps, g_QuickRaceLaps);
  ShowNumber(s_QuickLaps, g_QuickRaceLaps);
  // The lap count is written to the options on every frame, not only on accept.
  g_Options.quickRaceLaps = g_QuickRaceLaps;
  if (fe_AcceptPressed()) {
    g_MainMenuActive = 0;
    fe_GoToScreen(FE_SCREEN_TEAMSELECT);
    fe_PlaySound(1);
  } else if (fe_Pressed(FE_BUTTON_TRIANGLE)) {
    g_MainMenuActive = 0;
    fe_GoToScreen(FE_SCREEN_NUM_PLAYERS);
    fe_PlaySound(2);
  }
  return 0;
}

int fe_ScreenNumLaps2(int entering) {
  loc_StringTable* strings = loc_StringTable::Get();
  if (entering) {
    if (g_TimeAttackSetting < 1) g_TimeAttackSetting = 1;
    if (g_TimeAttackSetting > 3) g_TimeAttackSetting = 3;
    EnterDial(s_TaLaps, g_TimeAttackSetting, strings->GetString(752));
    return 0;
  }
  // The dial shows g_TimeAttackSetting, kept within 1..3 by StepValue.
  StepValue(&g_TimeAttackSetting, 1, 3);
  DialUpdate(s_TaLaps, g_TimeAttackSetting);
  ShowNumber(s_TaLaps, g_TimeAttackSetting);
  g_Options.quickRaceLaps = g_QuickRaceLaps;
  if (fe_AcceptPressed()) {
    // Accept moves on only while players remain to be set up. With 2 players, setup player 0 goes
    // to ENTER NAME; at setup player 1, accept does nothing here.
    if (g_GameMode == 1 && g_SetupPlayer < g_NumPlayers - 1) {
      fe_GoToScreen(FE_SCREEN_ENTER_NAME);
      fe_PlaySound(1);
    }
  } else if (fe_Pressed(FE_BUTTON_TRIANGLE)) {
    // Back works only in mode 1: with several players it clears g_TimeAttackCodeMode and returns
    // to NUM PLAYERS, and with one it returns to TEAMSELECT.
    if (g_GameMode == 1) {
      g_MainMenuActive = 0;
      if (g_NumPlayers >= 2) {
        g_TimeAttackCodeMode = 0;
        fe_GoToScreen(FE_SCREEN_NUM_PLAYERS);
      } else {
        fe_GoToScreen(FE_SCREEN_TEAMSELECT);
      }
      fe_PlaySound(2);
    }
  }
  return 0;
}

// The angle table and the shared dial angles are kept; EnterDial restarts the dial on the next
// entry.
void fe_ForgetRacePages() {
  g_PageRace = g_PageNumPlayers = g_PageQuickLaps = g_PageTimeAttackLaps = nullptr;
  g_PageQuickRace = g_PageSelectMode = g_PageSelectCar = nullptr;
  s_Race = {};
  s_Players = s_QuickLaps = s_TaLaps = {};
}
