#include "frontend/screens/fe_ScreenMain.h"

#include <cstdio>
#include <string_view>

#include "core/maths/crt_Random.h"
#include "core/maths/math_Float.h"
#include "core/system/FrontEndSettings.h"
#include "core/system/Region.h"
#include "core/text/loc_StringTable.h"
#include "frontend/font/FEGFont.h"
#include "frontend/gadget/fe_Gadget.h"
#include "frontend/gadget/fe_GadgetKinds.h"
#include "frontend/gadget/fe_Texture.h"
#include "frontend/helpers/fe_Prompts.h"
#include "frontend/runtime/fe_Pages.h"
#include "frontend/runtime/fe_PictureNames.h"
#include "frontend/runtime/fe_Runtime.h"
#include "frontend/runtime/fe_Screens.h"
#include "frontend/screens/fe_CardScreens.h"
#include "frontend/screens/fe_SetupState.h"

int g_MainMenuActive = 0;
int g_RingCursor = 0;
fe_Gadget* g_MainFlag = nullptr;
fe_Gadget* g_PageRing = nullptr;
int g_CardIconFlags = 0;

namespace {

constexpr int kRingSprites = 14;
constexpr int kItemX[kRingItems] = {20, 102, 184, 265, 347, 429};

// One sprite of the ring: its item, texture, frame count and first frame.
struct RingSprite {
  int item;
  const char* texture;
  int frames;
  int firstFrame;
};

// Europe and America.
constexpr RingSprite kWestSprites[kRingSprites] = {
    {0, "lodsav", 60, 0}, {0, "arrow", 30, 0}, {0, "ring", 1, 0},  {1, "bonus", 35, 0}, {1, "ring", 1, 0},
    {2, "race", 48, 0},   {2, "arrow", 30, 0}, {2, "ring", 1, 0},  {3, "race", 48, 24}, {3, "ring", 1, 0},
    {4, "option", 10, 0}, {4, "ring", 1, 0},   {5, "lodsav", 60, 30}, {5, "ring", 1, 0},
};
constexpr int kWestCaption[kRingItems] = {459, 666, 11, 665, 491, 664};
constexpr int kWestAction[kRingItems] = {FE_RING_QUICKLOAD, FE_RING_GALLERY, FE_RING_QUICKRACE,
                                         FE_RING_RACE,      FE_RING_OPTIONS, FE_RING_MEMCARD};
// Japan.
constexpr RingSprite kJapanSprites[kRingSprites] = {
    {0, "lodsav", 60, 0}, {0, "arrow", 30, 0}, {0, "ring", 1, 0},      {1, "race", 48, 0}, {1, "arrow", 30, 0},
    {1, "ring", 1, 0},    {2, "race", 48, 24}, {2, "ring", 1, 0},      {3, "option", 10, 0}, {3, "ring", 1, 0},
    {4, "lodsav", 60, 30}, {4, "ring", 1, 0},  {5, "bonus", 35, 0},    {5, "ring", 1, 0},
};
constexpr int kJapanCaption[kRingItems] = {459, 11, 665, 491, 664, 666};
constexpr int kJapanAction[kRingItems] = {FE_RING_QUICKLOAD, FE_RING_QUICKRACE, FE_RING_RACE,
                                          FE_RING_OPTIONS,   FE_RING_MEMCARD,   FE_RING_GALLERY};

const RingSprite* Sprites() { return g_Region == 2 ? kJapanSprites : kWestSprites; }
int SpriteY() { return g_Region == 2 ? 47 : 7; }

fe_Gadget* s_Sprites[kRingSprites] = {};
fe_Gadget* s_Caption = nullptr;
fe_Gadget* s_Title = nullptr;
float s_Fraction[kRingItems] = {};
int s_BonusStep = 0;

// Frames until the next noise streak.
int s_NoiseCountdown = 0;

// The textures the pages share, held from the pages' build to their release: per team
// its car and logo, per driver the portrait, badge and picture, and the named ones.
constexpr const char* kSharedNamed[] = {"p1icon", "p2icon", "noisemap", "memcard1",
                                        "memcard2", "popup1", "popup2", "flipflop"};
constexpr int kSharedNamedCount = static_cast<int>(sizeof kSharedNamed / sizeof kSharedNamed[0]);
constexpr int kSharedCount = 2 * kFeRosterTeams + 3 * kFeRosterDrivers + kSharedNamedCount;
gfx_TextureRecord* s_Shared[kSharedCount] = {};

// A noise streak across the noise page, every 0 to 3 frames: a strip 1 to 10 units
// high at a random height that runs in from the left edge and out at the right over 25
// to 152 frames, its width changing between two random widths of 280 to 440, in the
// noise's tint, brightening from alpha 4 to 16.
void UpdateNoise() {
  if (!g_PageNoiseMaster || --s_NoiseCountdown > 0) return;
  s_NoiseCountdown = crt::rand() % 4;
  const int startWidth = 280 + crt::rand() % 161;
  const int endWidth = 280 + crt::rand() % 161;
  const int y = crt::rand() % 512;
  const int height = 1 + crt::rand() % 10;
  const int frames = 25 + crt::rand() % 128;
  const fe_TweenValues from = {-startWidth, y, startWidth, height, 128, 120, 97, 4};
  const fe_TweenValues to = {512, y, endWidth, height, 128, 120, 97, 16};
  // Appended: under the flying card icon and the ring's choice.
  fe_NewTween2(g_PageNoiseMaster, "noisemap", from, to, frames, FE_GADGET_APPEND);
}

// The memory-card icon. Its flight angle is in degrees, 0 pointing down the screen and
// 270 to the right: sent away, it dips and swings off to the right.
struct CardIcon {
  fe_Gadget* card = nullptr;
  fe_Gadget* numbers[2] = {};
  float x = 57.0f, y = 480.0f;
  float speed = 5.0f;  // rising, then flying
  float angle = 0.0f, turn = 0.0f;
  int alpha = 0;
};
CardIcon s_Icon;
constexpr float kIconTop = 49.0f;
constexpr float kIconOff = 540.0f;

void ResetCardIcon() {
  s_Icon.x = 57.0f;
  s_Icon.y = 480.0f;
  s_Icon.speed = 5.0f;
  s_Icon.angle = s_Icon.turn = 0.0f;
  s_Icon.alpha = 0;
}

void PlaceCardIcon() {
  const int x = s_Icon.alpha > 0 ? static_cast<int>(s_Icon.x) : 512;
  const int y = s_Icon.alpha > 0 ? static_cast<int>(s_Icon.y) : 512;
  fe_SendMessage(s_Icon.card, FE_MSG_SET_POS, x, y);
  fe_SendMessage(s_Icon.numbers[0], FE_MSG_SET_POS, x + 50, y + 2);
  fe_SendMessage(s_Icon.numbers[1], FE_MSG_SET_POS, x + 50, y + 20);
  for (fe_Gadget* g : {s_Icon.card, s_Icon.numbers[0], s_Icon.numbers[1]}) fe_SendMessage(g, FE_MSG_SET_ALPHA, s_Icon.alpha);
}

void UpdateCardIcon() {
  if (g_CardIconFlags & kCardIconSendAway) {
    // The angle swings towards 270 like a damped pendulum and settles there; the icon
    // flies along it ever faster until it is off the page.
    constexpr float kTarget = 270.0f;
    float before = kTarget - s_Icon.angle;
    while (before > 180.0f) before -= 360.0f;
    while (before <= -180.0f) before += 360.0f;
    if (before != 0.0f) {
      s_Icon.turn += before > 0.0f ? 0.2f : -0.2f;
      s_Icon.angle += s_Icon.turn;
      float after = kTarget - s_Icon.angle;
      while (after > 180.0f) after -= 360.0f;
      while (after <= -180.0f) after += 360.0f;
      if ((before > 0.0f) != (after > 0.0f) || after == 0.0f) {
        s_Icon.turn *= 0.3030303f;
        if (s_Icon.turn > -0.5f && s_Icon.turn < 0.5f) s_Icon.angle = kTarget, s_Icon.turn = 0.0f;
      }
    }
    s_Icon.speed += 0.2f;
    const double radians = static_cast<double>(s_Icon.angle) * 3.14159265358979323846 / 180.0;
    s_Icon.x -= s_Icon.speed * static_cast<float>(Double_Sin(radians));
    s_Icon.y += s_Icon.speed * static_cast<float>(Double_Cos(radians));
    if (s_Icon.x > kIconOff) {
      ResetCardIcon();
      g_CardIconFlags &= ~(kCardIconShow | kCardIconSendAway);
    }
  } else if (g_CardIconFlags & kCardIconShow) {
    s_Icon.speed -= 0.01f;
    if (s_Icon.speed < 0.5f) s_Icon.speed = 0.5f;
    s_Icon.y -= 4.0f * s_Icon.speed;
    if (s_Icon.y < kIconTop) s_Icon.y = kIconTop;
    s_Icon.alpha = s_Icon.alpha + 5 > 128 ? 128 : s_Icon.alpha + 5;
  } else if (s_Icon.alpha > 0) {
    s_Icon.alpha = s_Icon.alpha - 8 < 0 ? 0 : s_Icon.alpha - 8;
    // Faded out: the next showing rises from the foot again.
    if (s_Icon.alpha == 0) ResetCardIcon();
  }
  PlaceCardIcon();
}

void Park(int item) {
  for (int i = 0; i < kRingSprites; ++i)
    if (Sprites()[i].item == item) fe_SendMessage(s_Sprites[i], FE_MSG_SET_POS, 512, 512);
}

// Places an item's sprites at x with the alpha of its fraction.
void Place(int item, int x) {
  const float f = s_Fraction[item];
  int alpha = static_cast<int>(128.0f * f);
  if (alpha < 1) alpha = 1;
  for (int i = 0; i < kRingSprites; ++i) {
    if (Sprites()[i].item != item) continue;
    fe_SendMessage(s_Sprites[i], FE_MSG_SET_POS, x, SpriteY());
    fe_SendMessage(s_Sprites[i], FE_MSG_SET_ALPHA, alpha);
  }
}

// The "bonus" picture's frames: forwards, backwards, then a rest on the first.
int BonusFrame(int step) {
  if (step < 35) return step;
  if (step < 70) return 69 - step;
  return 0;
}

void Rise(int item, bool start) {
  if (!start || s_Fraction[item] >= 1.0f) return;
  s_Fraction[item] += 0.05f;
  if (s_Fraction[item] > 1.0f) s_Fraction[item] = 1.0f;
}

void TakeChoice() {
  fe_PlaySound(1);
  const int item = g_RingCursor;
  for (int i = 0; i < kRingSprites; ++i) {
    const RingSprite& s = Sprites()[i];
    if (s.item != item || !s_Sprites[i]) continue;
    // The chosen item flies off up and to the side, growing and fading.
    const int frame = static_cast<int>(fe_SendMessage(s_Sprites[i], FE_MSG_GET_FRAME));
    const int x = kItemX[item], y = SpriteY();
    const int dx = item <= 2 ? -256 : 128;
    const fe_TweenValues from = {x, y, 64, 64, 0x80, 0x80, 0x80, 128};
    const fe_TweenValues to = {x + dx, y - 64, 64 + 128, 64 + 128, 0x80, 0x80, 0x80, 0};
    fe_Gadget* tween = fe_NewTween(g_PageNoiseMaster, s.texture, s.frames, from, to, 20, 0);
    if (tween && s.frames > 1) fe_SendMessage(tween, FE_MSG_SET_FRAME, frame);
  }
  Park(item);
  fe_SendMessage(s_Title, FE_MSG_SET_POS, 512, 512);
  g_MainMenuActive = 0;
  switch (fe_RingAction(item)) {
    case FE_RING_QUICKLOAD:
      fe_GoToScreen(FE_SCREEN_QUICKLOAD);
      break;
    case FE_RING_GALLERY:
      fe_GoToScreen(FE_SCREEN_GALLERY);
      break;
    case FE_RING_QUICKRACE:
      g_GameMode = 5;
      fe_GoToScreen(FE_SCREEN_NUM_PLAYERS);
      break;
    case FE_RING_RACE:
      fe_GoToScreen(FE_SCREEN_RACE);
      break;
    case FE_RING_OPTIONS:
      fe_GoToScreen(FE_SCREEN_OPTIONS);
      break;
    case FE_RING_MEMCARD:
      fe_OpenMemCardLoad();
      break;
  }
  // A screen not there keeps MAIN up.
  if (g_ScreenRoot == g_PageMain) g_MainMenuActive = 1;
}

void UpdateRing() {
  loc_StringTable* strings = loc_StringTable::Get();
  // Back on the ring no card is in use, unless the icon is on its way out.
  if (!(g_CardIconFlags & kCardIconSendAway)) g_CardIconFlags &= ~kCardIconShow;
  if (s_Title) {
    fe_SendMessage(s_Title, FE_MSG_SET_POS, 0, 10);
    fe_SendMessage(s_Title, FE_MSG_CENTRE, 0, 512);
  }
  fe_SetButtonPrompts(nullptr, strings->GetString(749), nullptr, strings->GetString(738));
  fe_SendMessage(g_MainFlag, FE_MSG_SET_TEXTURE, 0, 1);
  Rise(0, true);
  Rise(5, true);
  for (int item = 1; item <= 3; ++item) Rise(item, s_Fraction[item - 1] > 0.1f);
  Rise(4, s_Fraction[5] > 0.1f);
  for (int item = 0; item < kRingItems; ++item) Place(item, kItemX[item]);
  if (fe_Pressed(FE_BUTTON_LEFT)) {
    g_RingCursor = g_RingCursor == 0 ? kRingItems - 1 : g_RingCursor - 1;
    fe_PlaySound(0);
  } else if (fe_Pressed(FE_BUTTON_RIGHT)) {
    g_RingCursor = g_RingCursor == kRingItems - 1 ? 0 : g_RingCursor + 1;
    fe_PlaySound(0);
  }
  for (int i = 0; i < kRingSprites; ++i) {
    const RingSprite& s = Sprites()[i];
    const bool current = s.item == g_RingCursor;
    fe_SendMessage(s_Sprites[i], FE_MSG_SET_COLOUR, current ? 0x00D7FF : 0xFEFEFE);
    if (std::string_view(s.texture) == "bonus") fe_SendMessage(s_Sprites[i], FE_MSG_SET_FRAME, BonusFrame(s_BonusStep));
    if (std::string_view(s.texture) == "arrow") {
      if (current)
        fe_SendMessage(s_Sprites[i], FE_MSG_SET_FLAGS, FE_GADGET_ANIMATE);
      else
        fe_SendMessage(s_Sprites[i], FE_MSG_CLEAR_FLAGS, FE_GADGET_ANIMATE);
    }
  }
  s_BonusStep = (s_BonusStep + 1) % 105;
  fe_SendMessage(s_Caption, FE_MSG_SET_WIDE_TEXT, fe_Ptr(strings->GetString(fe_RingCaption(g_RingCursor))));
  if (fe_AcceptPressed()) TakeChoice();
}

void FadeRing() {
  Park(g_RingCursor);
  s_Fraction[g_RingCursor] = 0.0f;
  const auto shrink = [](int item, bool start) {
    if (!start || s_Fraction[item] <= 0.0f) return;
    s_Fraction[item] -= 0.1f;
    if (s_Fraction[item] < 0.0f) s_Fraction[item] = 0.0f;
  };
  shrink(2, true);
  shrink(3, true);
  shrink(1, s_Fraction[2] < 0.9f);
  shrink(0, s_Fraction[1] < 0.9f);
  shrink(4, s_Fraction[3] < 0.9f);
  shrink(5, s_Fraction[4] < 0.9f);
  for (int item = 0; item < kRingItems; ++item) {
    if (item == g_RingCursor) continue;
    const float f = s_Fraction[item];
    if (f <= 0.0f) {
      Park(item);
      continue;
    }
    const float away = item <= 2 ? -(1.0f - f) * 64.0f * (1.0f + 0.5f * static_cast<float>(item))
                                 : (1.0f - f) * 64.0f * (1.0f + 0.5f * static_cast<float>(5 - item));
    Place(item, kItemX[item] + static_cast<int>(away));
  }
}

}  // namespace

int fe_RingAction(int position) {
  const int p = position >= 0 && position < kRingItems ? position : 0;
  return g_Region == 2 ? kJapanAction[p] : kWestAction[p];
}

int fe_RingCaption(int position) {
  const int p = position >= 0 && position < kRingItems ? position : 0;
  return g_Region == 2 ? kJapanCaption[p] : kWestCaption[p];
}

int fe_BuildMainRing(fe_Gadget* master) {
  for (float& f : s_Fraction) f = 0.0f;
  s_BonusStep = 0;
  s_NoiseCountdown = 0;
  // mend: the ring's sprites were children of MAIN and went with it, so the ring's
  // fade-out after a choice was never seen; they are a page of their own under the
  // master page, which every front-end frame draws over the screen (fe_DrawMainRing).
  g_PageRing = fe_NewPage(master, nullptr, 0, 0, 512, 512, 0, "RING");
  if (!g_PageRing) return 0;
  for (int i = 0; i < kRingSprites; ++i) {
    const RingSprite& s = Sprites()[i];
    const u32 flags = s.frames > 1 && std::string_view(s.texture) != "bonus" && std::string_view(s.texture) != "arrow"
                          ? static_cast<u32>(FE_GADGET_ANIMATE)
                          : 0u;
    s_Sprites[i] = fe_NewSprite(g_PageRing, s.texture, s.frames, 512, 512, 64, 64, flags | FE_GADGET_APPEND);
    if (!s_Sprites[i]) return 0;
    if (s.firstFrame) fe_SendMessage(s_Sprites[i], FE_MSG_SET_FRAME, s.firstFrame);
    fe_SendMessage(s_Sprites[i], FE_MSG_SET_ALPHA, 1);
  }
  // The memory-card icon, over every page.
  g_CardIconFlags = 0;
  ResetCardIcon();
  s_Icon = CardIcon{};
  if (g_PageNoiseMaster) {
    s_Icon.card = fe_NewPicture(g_PageNoiseMaster, "memcard1", 512, 512, 44, 32, FE_GADGET_APPEND);
    s_Icon.numbers[0] = fe_NewPicture(g_PageNoiseMaster, "one", 512, 512, 16, 16, FE_GADGET_APPEND);
    s_Icon.numbers[1] = fe_NewPicture(g_PageNoiseMaster, "two", 512, 512, 16, 16, FE_GADGET_APPEND);
    if (!s_Icon.card || !s_Icon.numbers[0] || !s_Icon.numbers[1]) return 0;
    PlaceCardIcon();
  }
  return 1;
}

int fe_BuildMainCaption(fe_Gadget* page) {
  s_Title = nullptr;
  if (g_Region == 2) {
    // A first child, drawn over the top band that it overlaps.
    s_Title = fe_NewWideText(page, 0, 10, loc_StringTable::Get()->GetString(970), g_FeFonts[2], 0);
    if (!s_Title) return 0;
  }
  // The caption is a string-table text, and the page's first child so that it is drawn
  // last, over the cloth band at the foot (a page's later children are drawn first).
  s_Caption = fe_NewWideText(page, 35, 395, u"", g_FeFonts[1], 0);
  return s_Caption ? 1 : 0;
}

void fe_DrawMainRing() {
  // Not during a weekend's sessions and their pages.
  if (g_WeekendSession >= 0 && g_WeekendSession <= 9) return;
  fe_SendMessage(g_PageRing, FE_MSG_DRAW, 0, 0);
}

int fe_LoadSharedTextures() {
  fe_FreeSharedTextures();
  int n = 0;
  const auto load = [&n](const char* name) {
    s_Shared[n] = fe_LoadTexture(name);
    if (s_Shared[n] == nullptr) std::printf("Front end: shared texture %s does not load\n", name);
    return s_Shared[n++] != nullptr;
  };
  for (int t = 0; t < kFeRosterTeams; ++t)
    if (!load(fe_TeamCarName(t)) || !load(fe_TeamLogoName(t))) return 0;
  for (int d = 0; d < kFeRosterDrivers; ++d)
    if (!load(fe_DriverPortraitName(d)) || !load(fe_DriverBadgeName(d)) || !load(fe_DriverPictureName(d))) return 0;
  for (const char* name : kSharedNamed)
    if (!load(name)) return 0;
  return 1;
}

void fe_FreeSharedTextures() {
  for (gfx_TextureRecord*& record : s_Shared) {
    fe_ReleaseTexture(record);
    record = nullptr;
  }
}

void fe_UpdateMainMenu() {
  if (g_MainMenuActive)
    UpdateRing();
  else
    FadeRing();
  // mend: the noise page never had a streak; the streaks run every frame.
  UpdateNoise();
  UpdateCardIcon();
}

void fe_CardIconState(float* x, float* y, int* alpha) {
  *x = s_Icon.x;
  *y = s_Icon.y;
  *alpha = s_Icon.alpha;
}

int fe_MainMenuAtRest() {
  const float rest = g_MainMenuActive ? 1.0f : 0.0f;
  for (float f : s_Fraction)
    if (f != rest) return 0;
  return 1;
}

float fe_RingFraction(int item) { return item >= 0 && item < kRingItems ? s_Fraction[item] : 0.0f; }

void fe_ForgetMainMenu() {
  g_MainMenuActive = 0;
  g_RingCursor = 0;
  g_MainFlag = nullptr;
  g_PageRing = nullptr;
  s_NoiseCountdown = 0;
  for (gfx_TextureRecord*& record : s_Shared) record = nullptr;
  for (fe_Gadget*& s : s_Sprites) s = nullptr;
  s_Caption = s_Title = nullptr;
  for (float& f : s_Fraction) f = 0.0f;
  s_BonusStep = 0;
  s_Icon = CardIcon{};
  g_CardIconFlags = 0;
}
