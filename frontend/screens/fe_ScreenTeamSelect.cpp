/*
 * Builds and runs two setup screens: TEAMSELECT, where each local player picks a team and one of
 * its two drivers, and ENTER NAME, where a time-attack player types a name on a character grid.
 * The page builders create every gadget once into the file-static s_Team and s_Name. Each screen
 * function is then called with entering set once, to reset its state from the setup globals, and
 * with entering clear on every frame after, to read buttons, animate and, on accept, write
 * g_HumanDrivers or g_PlayerNames. With several players, g_SetupPlayer steps through them by
 * reopening the same screen.
 */
#include "frontend/screens/fe_ScreenTeamSelect.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/maths/crt_Random.h"
#include "core/maths/math_Float.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Options.h"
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

fe_Gadget* g_PageTeamSelect = nullptr;
fe_Gadget* g_PageEnterName = nullptr;

namespace {

// Any page that fails to be created comes back as null, and the callers pass that null on.
fe_Gadget* NewScreenPage(fe_Gadget* master, const char* name) {
  fe_Gadget* page = fe_NewPage(master, nullptr, 0, 0, 512, 512, 0, name);
  if (page) fe_SendMessage(page, FE_MSG_SET_COLOUR, 0x606060);
  return page;
}

// Any index outside the roster becomes driver 0, so -1 and kRosterDrivers both map to 0.
int ValidDriver(int d) { return d >= 0 && d < kRosterDrivers ? d : 0; }

// ---- TEAMSELECT ----

struct TeamPage {
  fe_Gadget* title;
  fe_Gadget* modeLine;
  fe_Gadget* rows[12];
  fe_Gadget* car;
  fe_Gadget* portraits[2];
  fe_Gadget* badge;
  fe_Gadget* driverLine;
  fe_Gadget* teamLine;
  // Carousel over the twelve row gadgets above; it holds the team cursor for the up and down
  // buttons.
  fe_Carousel list;
  // Progress per portrait runs from 0 (back place) to 1 (front place); speed is the change applied
  // to it each frame.
  float progress[2];
  float speed[2];
  // Nonzero while either portrait is still short of its goal; team and seat changes wait for it to
  // clear.
  int moving;
  // Counts down from 128 in steps of 6 while the car picture fades to the new team.
  int crossFade;
  // Frames left until the next random logo burst.
  int burstTimer;
  // Starts at -1 from the page builder, so the first layout always re-links the front portrait.
  int front;  // the portrait drawn in front
} s_Team;

// The portraits glide between a back and a front place. The front portrait of seat 0
// stands 73 units left of the front place's x (the swing at u = 1), right of the team
// list's widest name in the title font (the list starts at x 35), so that the
// highlighted name is not hidden under it; the back place keeps the glide's shape and
// ends inside the screen (seat 1's back portrait reaches x 481).
struct Rect {
  float x, y, w, h;
};
// At the ends of the glide the swing is the same, 70 * sin(0.25) - 90 = about -72.7, because
// 2.6415927 + 0.25 is pi minus 0.25. Seat 1's back portrait therefore starts at x 324 + 72.7 and
// ends at 396 + 84 = about 481.
constexpr Rect kPortraitBack = {324.0f, 100.0f, 84.0f, 148.0f};
constexpr Rect kPortraitFront = {214.0f, 72.0f, 114.0f, 200.0f};

bool TwoPlayerQuickRace() { return g_GameMode == 5 && g_NumPlayers == 2; }

// Whether a player set up before this one holds the driver.
bool HeldByEarlier(int driver) {
  for (int i = 0; i < g_SetupPlayer && i < 16; ++i)
    if (g_HumanDrivers[i] == driver) return true;
  return false;
}

// The portrait of the chosen seat aims for the front (1) and the other for the back (0). For
// example, an even g_PlayerDriver sends portrait 0 forward and portrait 1 back.
float PortraitGoal(int p) {
  const float first = (g_PlayerDriver & 1) == 0 ? 1.0f : 0.0f;
  return p == 0 ? first : 1.0f - first;
}

// Grows the team logo from a 1 x 1 point at (x, y) to a size x size square centred on that point,
// fading from alpha to 0 over duration frames.
void Burst(int team, int x, int y, int size, int duration, int alpha) {
  const fe_TweenValues from = {x, y, 1, 1, 0x80, 0x80, 0x80, alpha};
  const fe_TweenValues to = {x - size / 2, y - size / 2, size, size, 0x80, 0x80, 0x80, 0};
  fe_NewSimpleTween(g_PageNoiseMaster, fe_TeamLogoName(team), from, to, duration, 0);
}

// Three rings on the screen centre; the largest lasts longest and is most opaque, so the first one
// spans the whole 512 x 512 screen.
void LogoBurst(int team) {
  Burst(team, 256, 256, 512, 40, 32);
  Burst(team, 256, 256, 320, 30, 24);
  Burst(team, 256, 256, 160, 20, 16);
}

void ShowDriver() {
  const int driver = ValidDriver(g_PlayerDriver);
  fe_SendMessage(s_Team.driverLine, FE_MSG_SET_TEXT, fe_Ptr(g_DriverDisplayNames[driver]));
  // Two drivers per team, so driver / 2 is the team: driver 7 is team 3, seat 1.
  fe_SendMessage(s_Team.teamLine, FE_MSG_SET_TEXT, fe_Ptr(g_TeamDisplayNames[driver / 2]));
  fe_SendMessage(s_Team.badge, FE_MSG_SET_TEXTURE, fe_Ptr(fe_DriverBadgeName(driver)), 1);
}

// Each portrait's progress is stepped by its speed. The speed grows by 0.01 towards the goal while
// the portrait is more than half a unit away or moving the wrong way, and shrinks by 0.01 near the
// goal while above 0.21. From rest at 0 the speeds go 0.01, 0.02 and so on.
void MovePortraits() {
  s_Team.moving = 0;
  const int team = ValidDriver(g_PlayerDriver) / 2;
  for (int p = 0; p < 2; ++p) {
    float& u = s_Team.progress[p];
    float& v = s_Team.speed[p];
    const float goal = PortraitGoal(p);
    if (u != goal) {
      s_Team.moving = 1;
      const float dir = goal > u ? 1.0f : -1.0f;
      // The step uses last frame's speed before the speed is updated.
      u += v;
      if (std::fabs(goal - u) > 0.5f || v * dir <= 0.0f)
        v += 0.01f * dir;
      else if (std::fabs(v) > 0.21f)
        v -= 0.01f * dir;
      // Overshooting the goal snaps the portrait to it and stops it, so the glide always ends
      // exactly at 0 or 1.
      if ((dir > 0.0f && u >= goal) || (dir < 0.0f && u <= goal)) {
        u = goal;
        v = 0.0f;
      }
    }
    // The swing peaks at -20 near u = 0.5, where the sine reaches 1, so the portraits bow towards
    // the centre in mid-glide.
    const float swing = 70.0f * Float_Sin(2.6415927f * u + 0.25f) - 90.0f;
    // Seat 0 adds the swing and seat 1 subtracts it, which mirrors the two paths about the back
    // place.
    const float x = kPortraitBack.x + (kPortraitFront.x - kPortraitBack.x) * u + (p == 0 ? swing : -swing);
    const float y = kPortraitBack.y + (kPortraitFront.y - kPortraitBack.y) * u;
    const float w = kPortraitBack.w + (kPortraitFront.w - kPortraitBack.w) * u;
    const float h = kPortraitBack.h + (kPortraitFront.h - kPortraitBack.h) * u;
    fe_Gadget* g = s_Team.portraits[p];
    // Portrait p always shows the current team's seat-p driver; only its place shows which seat is
    // chosen.
    fe_SendMessage(g, FE_MSG_SET_TEXTURE, fe_Ptr(fe_DriverPortraitName(2 * team + p)), 1);
    fe_SendMessage(g, FE_MSG_SET_POS, static_cast<int>(x), static_cast<int>(y));
    fe_SendMessage(g, FE_MSG_SET_SIZE, static_cast<int>(w), static_cast<int>(h));
    // The grey goes from 64 at the back to 127 at the front, because (127 + 128) / 2 = 127.5
    // truncates to 127. It is copied into all three colour bytes.
    const int grey = static_cast<int>((127.0f * u + 128.0f) / 2.0f);
    fe_SendMessage(g, FE_MSG_SET_COLOUR, grey | grey << 8 | grey << 16);
  }
  // The nearer portrait is drawn over the other: the first child is drawn last.
  const int front = s_Team.progress[0] > 0.5f ? 0 : 1;
  // Re-linking happens only when the nearer portrait changes and it has a parent; it moves that
  // portrait to child position 0.
  if (front != s_Team.front && s_Team.portraits[front] && s_Team.portraits[front]->parent) {
    fe_Gadget* page = s_Team.portraits[front]->parent;
    fe_UnlinkGadget(s_Team.portraits[front]);
    fe_LinkGadget(page, s_Team.portraits[front], 0);
    s_Team.front = front;
  }
}

// Keeps the player's current seat on the new team. If an earlier player holds that driver, the
// other seat is taken instead: from driver 5, team 2 gives 5, or 4 if 5 is held.
void ChangeTeam(int team) {
  fe_PlaySound(0);
  g_TeamCursor = team;
  int driver = 2 * team + (g_PlayerDriver & 1);
  if (HeldByEarlier(driver)) driver ^= 1;
  g_PlayerDriver = driver;
  fe_ShowFlag(fe_DriverFlagName(driver));
  LogoBurst(team);
  fe_SendMessage(s_Team.car, FE_MSG_SET_TEXTURE, fe_Ptr(fe_TeamCarName(team)), 1);
  // A new burst comes eight frames later, and the car cross-fade starts from 128.
  s_Team.burstTimer = 8;
  s_Team.crossFade = 128;
}

// ---- ENTER NAME ----

constexpr int kColumns = 8;
constexpr int kRows = 5;
constexpr int kNameLength = 10;
// Stored in buffer[10] while the name is full; the same character fills the delete cell of both
// grids.
constexpr char kDelete = static_cast<char>(0x8E);

// The grids; the last two cells are delete and end.
constexpr char kGrid[kRows][kColumns + 1] = {"ABCDEFGH", "IJKLMNOP", "QRSTUVWX", "YZ012345", "6789. \x8e\x9e"};
// Used in place of kGrid when g_Options.language is 4. Each row is eight cells, the last two of
// row 4 being delete and end.
constexpr char kSpanishGrid[kRows][kColumns + 1] = {"ABCDEFGH", "IJKLMN\xd1O", "PQRSTUVW", "XYZ01234",
                                                    "56789 \x8e\x9e"};

struct NamePage {
  fe_Gadget* title;
  fe_Gadget* modeLine;
  fe_Gadget* cells[kRows][kColumns];
  fe_Gadget* nameLine;
  fe_Gadget* rings[5];
  // Holds ten name characters, the full-name marker at index 10 and the terminator at index 11.
  char buffer[12];
  int length;
  int column, row;
  // The ring's offset in pixels from the grid's first cell, and its speed on each axis.
  float ringX, ringY, speedX, speedY;
  int angle;
  int repeat;
  // Set while no direction is held, so the next press waits 25 frames before it repeats instead of
  // 5.
  int firstRepeat;
  struct Trail {
    int x, y, angle;
  } trail[5];
} s_Name;

const char (*Grid())[kColumns + 1] { return g_Options.language == 4 ? kSpanishGrid : kGrid; }

void ShowName() {
  fe_SendMessage(s_Name.nameLine, FE_MSG_SET_TEXT, fe_Ptr(s_Name.buffer));
  fe_SendMessage(s_Name.nameLine, FE_MSG_CENTRE, 0, 512);
}

// Runs every frame and rewrites every cell. The cursor cell gets alpha 128 and colour 0x00D7FF;
// the others get 96 and near-white.
void ShowCells() {
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      fe_Gadget* cell = s_Name.cells[r][c];
      const char text[2] = {Grid()[r][c], 0};
      fe_SendMessage(cell, FE_MSG_SET_TEXT, fe_Ptr(text));
      fe_SendMessage(cell, FE_MSG_SET_POS, 96 + 40 * c, 140 + 40 * r);
      fe_SendMessage(cell, FE_MSG_CENTRE, 96 + 40 * c, 136 + 40 * c);
      const bool cursor = c == s_Name.column && r == s_Name.row;
      fe_SendMessage(cell, FE_MSG_SET_ALPHA, cursor ? 128 : 96);
      fe_SendMessage(cell, FE_MSG_SET_COLOUR, cursor ? 0x00D7FF : 0xFEFEFE);
    }
  }
}

// One axis of the cursor ring's spring towards its cell.
void RingAxis(float* position, float* speed, float target) {
  if (*position > target) {
    if (*speed > 0.0f) *speed *= 0.3f;
    *speed -= 1.5f;
    if (*speed < -25.0f) *speed = -25.0f;
    *position += *speed;
    if (*position <= target) {
      *position = target;
      *speed = 0.0f;
    }
  } else if (*position < target) {
    if (*speed < 0.0f) *speed *= 0.3f;
    *speed += 1.5f;
    if (*speed > 25.0f) *speed = 25.0f;
    *position += *speed;
    if (*position >= target) {
      *position = target;
      *speed = 0.0f;
    }
  }
}

// With two players, setup player 0 moves to player 1 on the same screen, and player 1 moves on to
// track select.
void GoToNextSetup(int screen) {
  g_MainMenuActive = 0;
  if (g_NumPlayers > 1 && g_SetupPlayer + 1 < g_NumPlayers) {
    ++g_SetupPlayer;
    fe_GoToScreen(screen);
  } else {
    fe_GoToScreen(FE_SCREEN_TRACK_SELECT);
  }
}

}  // namespace

// ---- pages ----

fe_Gadget* fe_NewTeamSelectPage(fe_Gadget* master) {
  // Clearing the whole struct drops any gadget pointers from an earlier page.
  s_Team = {};
  fe_Gadget* page = NewScreenPage(master, "TEAMSELECT");
  if (!page) return nullptr;
  s_Team.title = fe_NewWideText(page, 0, 21, loc_StringTable::Get()->GetString(461), g_FeFonts[2], FE_GADGET_APPEND);
  s_Team.modeLine = fe_NewText(page, 0, 49, "", g_FeFonts[0], FE_GADGET_APPEND);
  // Any gadget that fails returns null before g_PageTeamSelect is assigned.
  if (!s_Team.title || !s_Team.modeLine) return nullptr;
  for (fe_Gadget*& row : s_Team.rows)
    if (!(row = fe_NewText(page, 80, 89, "", g_FeFonts[1], FE_GADGET_APPEND))) return nullptr;
  // Both portraits are made at front-place size; the first MovePortraits call moves them to their
  // real places.
  s_Team.portraits[0] = fe_NewSprite(page, fe_DriverPortraitName(0), 1, 157, 72, 114, 200, FE_GADGET_APPEND);
  s_Team.portraits[1] = fe_NewSprite(page, fe_DriverPortraitName(1), 1, 379, 72, 114, 200, FE_GADGET_APPEND);
  s_Team.car = fe_NewDualSprite(page, fe_TeamCarName(0), fe_TeamCarName(0), 256, 128, 256, 256, FE_GADGET_APPEND);
  s_Team.badge = fe_NewSprite(page, fe_DriverBadgeName(0), 1, 260, 372, 62, 83, FE_GADGET_APPEND);
  s_Team.driverLine = fe_NewText(page, 120, 386, "", g_FeFonts[2], FE_GADGET_APPEND);
  s_Team.teamLine = fe_NewText(page, 120, 413, "", g_FeFonts[1], FE_GADGET_APPEND);
  if (!s_Team.portraits[0] || !s_Team.portraits[1] || !s_Team.car || !s_Team.badge || !s_Team.driverLine ||
      !s_Team.teamLine)
    return nullptr;
  // Forces the first layout to re-link the front portrait.
  s_Team.front = -1;
  return g_PageTeamSelect = page;
}

fe_Gadget* fe_NewEnterNamePage(fe_Gadget* master) {
  s_Name = {};
  fe_Gadget* page = NewScreenPage(master, "ENTER NAME");
  if (!page) return nullptr;
  s_Name.title = fe_NewWideText(page, 0, 17, loc_StringTable::Get()->GetString(619), g_FeFonts[2], FE_GADGET_APPEND);
  s_Name.modeLine = fe_NewText(page, 0, 45, "", g_FeFonts[0], FE_GADGET_APPEND);
  if (!s_Name.title || !s_Name.modeLine) return nullptr;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c)
      if (!(s_Name.cells[r][c] = fe_NewText(page, 96 + 40 * c, 116 + 40 * r, "", g_FeFonts[2], FE_GADGET_APPEND)))
        return nullptr;
  s_Name.nameLine = fe_NewText(page, 166, 96, "", g_FeFonts[2], FE_GADGET_APPEND);
  if (!s_Name.nameLine) return nullptr;
  // Colour and alpha rise with the index, so rings[4], which draws the newest trail entry, is the
  // brightest and rings[0], the oldest, the faintest.
  static constexpr unsigned kRingColour[5] = {0x302080, 0x3540A0, 0x3A70C0, 0x40A0E0, 0x46CDFF};
  static constexpr int kRingAlpha[5] = {16, 32, 64, 96, 128};
  for (int i = 0; i < 5; ++i) {
    // Created off screen at (600, 600), with the pivot at 24, the middle of the 48-pixel sprite;
    // the first frame moves them onto the grid.
    s_Name.rings[i] = fe_NewPivotSprite(page, "bigring", 600, 600, 48, 48, 24, 0, 0, FE_GADGET_ROTATED | FE_GADGET_APPEND);
    if (!s_Name.rings[i]) return nullptr;
    fe_SendMessage(s_Name.rings[i], FE_MSG_SET_COLOUR, kRingColour[i]);
    fe_SendMessage(s_Name.rings[i], FE_MSG_SET_ALPHA, kRingAlpha[i]);
  }
  return g_PageEnterName = page;
}

// ---- TEAMSELECT ----

int fe_ScreenTeamSelect(int entering) {
  loc_StringTable* strings = loc_StringTable::Get();
  const bool twoPlayer = TwoPlayerQuickRace();
  // Any setup index outside 0 to 15 falls back to player 0.
  const int player = g_SetupPlayer >= 0 && g_SetupPlayer < 16 ? g_SetupPlayer : 0;
  if (entering) {
    g_FePrevButtons = g_FeButtons;
    fe_SetButtonPrompts(strings->GetString(747), strings->GetString(748), strings->GetString(736),
                        strings->GetString(738));
    if (twoPlayer) g_HumanDrivers[player] = 14;
    // mend: a driver index from a loaded slot or an earlier run was used unchecked to
    // index the roster; out-of-range indices start on driver 0.
    g_PlayerDriver = ValidDriver(g_GameMode == 1 ? g_HumanDrivers[0] : g_HumanDrivers[player]);
    g_TeamCursor = g_PlayerDriver / 2;
    // A driver held by an earlier player is moved to the next index, or to its teammate when it is
    // the last driver: driver 4 held becomes 5.
    for (int i = 0; i < player; ++i)
      if (g_PlayerDriver == g_HumanDrivers[i]) g_PlayerDriver = g_PlayerDriver + 1 < kRosterDrivers ? g_PlayerDriver + 1 : g_PlayerDriver ^ 1;
    fe_ShowTitleAndMode(s_Team.title, s_Team.modeLine, 461, g_GameMode == 5 ? player + 1 : 0, g_GameMode);
    fe_CarouselInit(&s_Team.list, s_Team.rows, 12, g_TeamListNames, kRosterTeams, g_TeamCursor, 3, twoPlayer ? 0 : 1,
                    1);
    for (fe_Gadget* row : s_Team.rows) fe_SendMessage(row, FE_MSG_SET_TEXT, 0);
    // Portraits start at their goals, so there is no glide on entry. moving = 1 lets the first
    // frame lay them out, and MovePortraits clears it.
    s_Team.progress[0] = PortraitGoal(0);
    s_Team.progress[1] = 1.0f - s_Team.progress[0];
    s_Team.speed[0] = s_Team.speed[1] = 0.0f;
    s_Team.moving = 1;
    // A burst fires on the first frame.
    s_Team.burstTimer = 1;
    s_Team.crossFade = 0;
    fe_SendMessage(s_Team.car, FE_MSG_SET_TEXTURE, fe_Ptr(fe_TeamCarName(g_TeamCursor)), 0);
    fe_SendMessage(s_Team.car, FE_MSG_SET_FRAME, 0);
    fe_ShowFlag(fe_DriverFlagName(g_PlayerDriver));
    ShowDriver();
    return 0;
  }
  // A team change, only while no cross-fade runs.
  if (s_Team.crossFade <= 0 && !s_Team.moving &&
      (fe_Pressed(FE_BUTTON_UP) || fe_Pressed(FE_BUTTON_DOWN))) {
    const bool up = fe_Pressed(FE_BUTTON_UP);
    int team = up ? fe_CarouselPrev(&s_Team.list) : fe_CarouselNext(&s_Team.list);
    // In a two-player quick race, teams not flagged in g_TwoPlayerTeams are skipped; the guard
    // ends the search after kRosterTeams steps.
    for (int guard = 0; twoPlayer && guard < kRosterTeams && !g_TwoPlayerTeams[team]; ++guard)
      team = up ? fe_CarouselPrev(&s_Team.list) : fe_CarouselNext(&s_Team.list);
    // A move that lands on the current team changes nothing and plays no sound.
    if (team >= 0 && team < kRosterTeams && team != g_TeamCursor) ChangeTeam(team);
  }
  fe_CarouselUpdate(&s_Team.list);
  // From 128 the cross-fade reaches 0 after 22 frames, stepping the frame through 12, 18 and up.
  // Then the new car becomes the texture at frame 0.
  if (s_Team.crossFade > 0) {
    s_Team.crossFade -= 6;
    fe_SendMessage(s_Team.car, FE_MSG_SET_FRAME, 134 - s_Team.crossFade);
    if (s_Team.crossFade <= 0) {
      fe_SendMessage(s_Team.car, FE_MSG_SET_TEXTURE, fe_Ptr(fe_TeamCarName(g_TeamCursor)), 0);
      fe_SendMessage(s_Team.car, FE_MSG_SET_FRAME, 0);
    }
  }
  if (--s_Team.burstTimer <= 0) {
    // Next burst in 1 to 32 frames, somewhere in the 128 to 383 square.
    s_Team.burstTimer = 1 + (crt::rand() & 31);
    // Two statements: the order of a call's arguments is the compiler's choice, and the
    // burst's x must take the first number and its y the second in every build.
    const int x = 128 + (crt::rand() & 255);
    const int y = 128 + (crt::rand() & 255);
    Burst(g_TeamCursor, x, y, 96, 20, 16);
  }
  ShowDriver();
  MovePortraits();

  // Left switches from seat 1 to seat 0 and right from seat 0 to seat 1, only when the portraits
  // are still and the teammate is free. Any left or right press ends the frame, so accept is not
  // read on that frame.
  const int seat = g_PlayerDriver & 1;
  if (fe_Pressed(FE_BUTTON_LEFT) || fe_Pressed(FE_BUTTON_RIGHT)) {
    const bool left = fe_Pressed(FE_BUTTON_LEFT);
    const int other = g_PlayerDriver ^ 1;
    if (!s_Team.moving && seat == (left ? 1 : 0) && !HeldByEarlier(other)) {
      g_PlayerDriver = other;
      s_Team.speed[0] = -s_Team.speed[0];
      s_Team.speed[1] = -s_Team.speed[1];
      fe_ShowFlag(fe_DriverFlagName(g_PlayerDriver));
      fe_PlaySound(13);
    }
    return 0;
  }
  if (fe_AcceptPressed()) {
    fe_PlaySound(1);
    // Time attack (mode 1) always stores the driver in slot 0; the other modes use the current
    // setup player.
    g_HumanDrivers[g_GameMode == 1 ? 0 : player] = g_PlayerDriver;
    g_MainMenuActive = 0;
    switch (g_GameMode) {
      case 5:
        GoToNextSetup(FE_SCREEN_TEAMSELECT);
        break;
      case 4:
        // Mode 4 resets its track to the first one before showing it.
        g_ModeTrack[4] = 0;
        fe_GoToScreen(FE_SCREEN_SHOW_TRACK);
        break;
      case 1:
        g_TimeAttackCodeMode = 0;
        fe_GoToScreen(FE_SCREEN_NUM_PLAYERS);
        break;
      default:
        fe_GoToScreen(FE_SCREEN_TRACK_SELECT);
        break;
    }
    return 0;
  }
  if (fe_Pressed(FE_BUTTON_TRIANGLE)) {
    fe_PlaySound(2);
    fe_ShowFlag(nullptr);
    g_MainMenuActive = 0;
    // In mode 5, the second of two players goes back to the first player's pick; otherwise back
    // goes to the laps screen.
    if (g_GameMode == 5) {
      if (g_NumPlayers == 2 && g_SetupPlayer == 1) {
        g_SetupPlayer = 0;
        fe_GoToScreen(FE_SCREEN_TEAMSELECT);
      } else {
        fe_GoToScreen(FE_SCREEN_NUM_LAPS_QR);
      }
    } else {
      // Time attack discards the browsed driver and restores the stored one before leaving.
      if (g_GameMode == 1) g_PlayerDriver = ValidDriver(g_HumanDrivers[player]);
      fe_GoToScreen(FE_SCREEN_RACE);
    }
  }
  return 0;
}

int fe_TeamSelectStill() { return s_Team.moving ? 0 : 1; }

// ---- ENTER NAME ----

int fe_EnterNameCell(int column, int row) {
  if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return 0;
  if (row == 4 && column >= 6) return 0;
  return static_cast<unsigned char>(Grid()[row][column]);
}

int fe_ScreenEnterName(int entering) {
  loc_StringTable* strings = loc_StringTable::Get();
  const int player = g_SetupPlayer >= 0 && g_SetupPlayer < 16 ? g_SetupPlayer : 0;
  if (entering) {
    g_FePrevButtons = g_FeButtons;
    fe_SetButtonPrompts(strings->GetString(854), strings->GetString(854), strings->GetString(736),
                        strings->GetString(738));
    // The cursor starts on the end cell, and the ring offset (280, 160) is 40 times that cell's
    // column and row, so the ring starts at rest on it.
    s_Name.column = 7;
    s_Name.row = 4;
    s_Name.ringX = 280.0f;
    s_Name.ringY = 160.0f;
    s_Name.speedX = s_Name.speedY = 0.0f;
    s_Name.repeat = 0;
    s_Name.firstRepeat = 1;
    fe_ShowTitleAndMode(s_Name.title, s_Name.modeLine, 619, player + 1, g_GameMode);
    std::memcpy(s_Name.buffer, "__________", 10);
    s_Name.buffer[11] = 0;
    const char* stored = g_PlayerNames[player];
    s_Name.length = 0;
    // The length runs to the last nonzero stored character, so a gap becomes '_': a stored "AB", a
    // zero and "C" load as length 4, "AB_C".
    for (int i = 0; i < kNameLength; ++i)
      if (stored[i] != 0) s_Name.length = i + 1;
    for (int i = 0; i < s_Name.length; ++i) s_Name.buffer[i] = stored[i] != 0 ? stored[i] : '_';
    // A name already ten characters long shows the full-name marker.
    s_Name.buffer[10] = s_Name.length == kNameLength ? kDelete : 0;
    ShowName();
    ShowCells();
    return 0;
  }
  // Held buttons rather than presses, so a held direction can repeat.
  const bool up = (g_FeButtons & FE_BUTTON_UP) != 0, down = (g_FeButtons & FE_BUTTON_DOWN) != 0;
  const bool left = (g_FeButtons & FE_BUTTON_LEFT) != 0, right = (g_FeButtons & FE_BUTTON_RIGHT) != 0;
  // The cursor moves only when the repeat count is 0, and it wraps at every edge: up from row 0
  // goes to row 4.
  if (s_Name.repeat == 0) {
    bool moved = true;
    if (up)
      s_Name.row = s_Name.row == 0 ? kRows - 1 : s_Name.row - 1;
    else if (down)
      s_Name.row = (s_Name.row + 1) % kRows;
    else if (left)
      s_Name.column = (s_Name.column + kColumns - 1) % kColumns;
    else if (right)
      s_Name.column = (s_Name.column + 1) % kColumns;
    else
      moved = false;
    if (moved) fe_PlaySound(0);
  }
  // On the first press the count is set to 25 and decremented to 24, so the second move comes 25
  // frames later and then one every 5 frames. Releasing every direction restores the long first
  // delay.
  if (up || down || left || right) {
    if (s_Name.repeat == 0) {
      s_Name.repeat = s_Name.firstRepeat ? 25 : 5;
      s_Name.firstRepeat = 0;
    }
    --s_Name.repeat;
  } else {
    s_Name.repeat = 0;
    s_Name.firstRepeat = 1;
  }
  ShowCells();
  // The trail follows the cursor ring.
  for (int i = 0; i < 4; ++i) s_Name.trail[i] = s_Name.trail[i + 1];
  // The ring turns 7 degrees per frame.
  s_Name.angle = (s_Name.angle + 7) % 360;
  RingAxis(&s_Name.ringX, &s_Name.speedX, 40.0f * static_cast<float>(s_Name.column));
  RingAxis(&s_Name.ringY, &s_Name.speedY, 40.0f * static_cast<float>(s_Name.row));
  // The offset is turned into screen coordinates for the ring's pivot.
  s_Name.trail[4] = {116 + static_cast<int>(s_Name.ringX), 163 + static_cast<int>(s_Name.ringY), s_Name.angle};
  for (int i = 0; i < 5; ++i) {
    // The ring turns about its pivot, whose position this is.
    fe_SendMessage(s_Name.rings[i], FE_MSG_SET_POS, s_Name.trail[i].x, s_Name.trail[i].y);
    fe_SendMessage(s_Name.rings[i], FE_MSG_SET_ANGLE, s_Name.trail[i].angle);
  }
  if (fe_AcceptPressed()) {
    fe_PlaySound(1);
    // End cell: the name is written to all ten slots, with '_' and characters past the length
    // stored as 0. Only in time attack does the screen then move on.
    if (s_Name.column == 7 && s_Name.row == 4) {
      for (int i = 0; i < kNameLength; ++i) {
        const char c = i < s_Name.length ? s_Name.buffer[i] : 0;
        g_PlayerNames[player][i] = c == '_' ? 0 : c;
      }
      if (g_GameMode == 1) GoToNextSetup(FE_SCREEN_ENTER_NAME);
    } else if (s_Name.column == 6 && s_Name.row == 4) {
      if (s_Name.length > 0) {
        // Delete removes the last character and clears the full-name marker.
        s_Name.buffer[--s_Name.length] = 0;
        s_Name.buffer[10] = 0;
        ShowName();
      }
    } else if (s_Name.length < kNameLength) {
      s_Name.buffer[s_Name.length++] = Grid()[s_Name.row][s_Name.column];
      s_Name.buffer[10] = 0;
      // Filling the tenth character jumps the cursor to the end cell and sets the marker. Later
      // letter presses add nothing.
      if (s_Name.length == kNameLength) {
        s_Name.column = 7;
        s_Name.row = 4;
        s_Name.buffer[10] = kDelete;
      }
      ShowName();
    }
    return 0;
  }
  // Back works only in time attack: a single player returns to player count, player 0 to laps, and
  // a later player to the previous player's name.
  if (fe_Pressed(FE_BUTTON_TRIANGLE) && g_GameMode == 1) {
    fe_PlaySound(2);
    g_MainMenuActive = 0;
    if (g_NumPlayers <= 1) {
      fe_GoToScreen(FE_SCREEN_NUM_PLAYERS);
    } else if (g_SetupPlayer == 0) {
      fe_GoToScreen(FE_SCREEN_NUM_LAPS_TA);
    } else {
      --g_SetupPlayer;
      fe_GoToScreen(FE_SCREEN_ENTER_NAME);
    }
  }
  return 0;
}

const char* fe_EnterNameBuffer() { return s_Name.buffer; }
int fe_EnterNameLength() { return s_Name.length; }
int fe_EnterNameColumn() { return s_Name.column; }
int fe_EnterNameRow() { return s_Name.row; }

// The page pointers and all state are cleared together, so no gadget pointer from the forgotten
// pages remains.
void fe_ForgetTeamPages() {
  g_PageTeamSelect = g_PageEnterName = nullptr;
  s_Team = {};
  s_Name = {};
}
