/*
 * Implements the list menu dialog and its items: Update drives the phase and phase-time state that
 * the menu's Draw and DrawOverlay and each item's Draw read to fade, grow and slide their pieces,
 * and an item's Activate stores its index as the result. The pad and wheel handlers here only
 * watch for a cancel and play front-end sounds. Items exist only between Open and Close, so the
 * item setters do nothing outside that span. Button state lives in file-level statics shared by
 * every menu, and each constructor marks it stale. Run returns after the choice; the destructor
 * then runs the closing loop.
 */
#include "hud/gui/menu_ListMenu.h"

#include "core/input/evt_Event.h"
#include "core/system/Region.h"
#include "core/system/sys_FrameTimer.h"
#include "hud/hud_Resources.h"
#include "render/draw/gfx_Draw.h"
#include "render/queue/gfx_RenderQueue.h"
#include "render/text/TextObject.h"
#include "soundclient/snd_Interface.h"

namespace {

// These turn the time left in a phase (P - t, from 0 to P) into an alpha of 0-255, a half width of
// 0-256 or a fraction of 0-1; with P / 2 left, the alpha is about 127.
constexpr float kAlphaRate = 2186.5889f;  // 255 / P
constexpr float kWidthRate = 2195.1638f;  // 256 / P
constexpr float kInverse = 8.574859f;     // 1 / P
constexpr u32 kGold = 0xFFD700u;

// The list menus' own input state, one copy for all of them.
int s_PadStale = 0;
// Every menu's constructor sets both stale flags, so the first pad or wheel event after a menu
// appears only records the state; all menus and both ports share them.
int s_WheelStale = 0;
// The pad lambdas treat a clear bit as down, so 0xFFFF is the word with nothing down; the wheel
// lambdas treat a set bit as down, so there it is 0.
u16 s_PreviousPad[2] = {0xFFFF, 0xFFFF};
u32 s_PreviousWheel[2] = {0, 0};
int s_PreviousHat[2] = {0, 0};

// Returns 1 only in region 2; it is passed as the second argument of SetTextId and GetTextIdWidth
// for the title and the list items.
int Upper() { return g_Region == 2 ? 1 : 0; }

// The pulsing alpha of a highlighted item: 0 to 128 and back every 64 / 255 s.
u32 PulseAlpha(float now) {
  // At now = 0.1 s the step is 25 and the alpha 100; at step 40 it is 4 x 23 = 92.
  const int e = static_cast<int>(static_cast<double>(now) * 255.0) & 63;
  return static_cast<u32>(e <= 32 ? 4 * e : 4 * (63 - e));
}

}  // namespace

// Puts back the idle words and clears the stale flags, so the next event is compared against
// nothing down instead of only being recorded.
void menu_ForgetMachine() {
  s_PadStale = 0;
  s_WheelStale = 0;
  s_PreviousPad[0] = s_PreviousPad[1] = 0xFFFF;
  s_PreviousWheel[0] = s_PreviousWheel[1] = 0;
  s_PreviousHat[0] = s_PreviousHat[1] = 0;
}

menu_TextItem::menu_TextItem(Font* font, int textId, int x, int y, int w, int h)
    : gui_Window(x, y, w, h), m_TextId(textId), m_pText(new TextObject(font, 0xFFFFFFFF, 100, 0.0f, 0.0f)) {}

menu_TextItem::menu_TextItem(int textId, int x, int y, int w, int h)
    : gui_Window(x, y, w, h),
      m_TextId(textId),
      m_pText(new TextObject(hud_Resources::Get()->TvClassicFont(), 0xFFFFFFFF, 10000, 0.0f, 0.0f)) {}

menu_TextItem::~menu_TextItem() { delete m_pText; }

// The text is gold at full alpha; when highlighted (state non-zero) it turns white, moves 2 px
// right and pulses. A disabled item gets alpha 64 whatever its state.
void menu_TextItem::Draw(int state) {
  u32 alpha = 255;
  u32 rgb = kGold;
  int dx = 0;
  if (state != 0) {
    dx = 2;
    rgb = 0xFFFFFF;
    alpha = PulseAlpha(sys_FrameTimer::GetTime());
  }
  if (!m_Enabled) alpha = 64;
  m_pText->SetColour(alpha << 24 | rgb);
  m_pText->SetPen(static_cast<float>(m_X + dx), static_cast<float>(m_Y + 2));
  m_pText->SetTextId(m_TextId, 0);
  m_pText->Draw(0.0f, 0.0f, nullptr);
  m_pText->Clear();
}

// Centred on x 256 at y = a x b + top + 10 + (index + 1) x (line height + 5). With top 183, a line
// height of 16 and no extra layout, item 0 sits at 214.
menu_ListItem::menu_ListItem(menu_ListMenu* menu, int index, int a, int b)
    : menu_TextItem(menu_ListMenu::MenuFont(), menu->ItemTexts()[index], 256,
                    static_cast<int>(static_cast<double>(static_cast<float>(a * b + menu->Top() + 10)) +
                                     static_cast<double>(static_cast<float>(index + 1)) *
                                         (static_cast<double>(menu->LineHeight()) + 5.0)),
                    0, static_cast<int>(menu->LineHeight())),
      m_Index(index),
      m_pMenu(menu) {
  m_W = 0;
}

int menu_ListItem::Activate() {
  m_pMenu->SetResult(m_Index);
  return 1;
}

void menu_ListItem::Draw(int state) {
  const int phase = m_pMenu->Phase();
  const int direction = m_pMenu->Direction();
  // The strip moves only while the menu is open and not closing. It stays centred on 256: it grows
  // 40 px a frame (x down 20) to 512 at x 0, or shrinks back to width 0 at x 256. Growing from 0
  // takes 13 frames, because 520 is clamped to 512.
  if (phase == 5 && direction != -1) {
    if (m_Enabled) {
      if (state != 0) {
        if (m_W < 512) {
          m_W += 40;
          m_StripX -= 20;
          if (m_W > 512) {
            m_W = 512;
            m_StripX = 0;
          }
        }
      } else if (m_StripX < 256) {
        m_StripX += 20;
        m_W -= 40;
        if (m_StripX > 256) {
          m_StripX = 256;
          m_W = 0;
        }
      }
    }
    if (m_W != 0) {
      gfx_RenderQueue::SetTexture(hud_Resources::Get()->MenuStrip());
      gfx_Draw::Get()->SpriteUV(0, 57, 64, 64, m_StripX, m_Y + (g_Region == 2 ? 2 : 0), m_W, 14, 0x40A03200u);
    }
  }
  u32 rgb = kGold;
  u32 alpha = 255;
  int dx = 0;
  // The highlight shows only once the opening animation has stopped (direction 0).
  if (state != 0 && direction == 0) {
    dx = 2;
    rgb = 0xFFFFFF;
    alpha = PulseAlpha(sys_FrameTimer::GetTime());
  }
  if (!m_Enabled) alpha = 64;
  u32 shown = alpha;
  // Items are hidden up to phase 3, fade in phase 4 and show their full alpha from phase 5. In
  // both directions the fade is driven by the phase time.
  if (phase <= 3) {
    shown = 0;
  } else if (phase == 4) {
    const int n = m_pMenu->Count();
    const float p = menu_ListMenu::kPhase, q = menu_ListMenu::kItemStagger;
    // s is the phase time at which this item starts to fade; it reaches full alpha P later. With n
    // = 3, item 2 has s = 0.11662, so as the time counts down from D = 0.0833 to 0 its alpha
    // climbs from about 29 % to nearly full.
    const float s = static_cast<float>(n - m_Index) * p - static_cast<float>(n - 1) * q + static_cast<float>(m_Index) * q;
    const float t = m_pMenu->PhaseTime();
    if (t > s) {
      shown = 0;
    } else if (t > s - p) {
      shown = static_cast<u32>(static_cast<int>(static_cast<float>(alpha) * (s - t) * kInverse)) & 0xFF;
    }
  }
  m_pText->SetColour(shown << 24 | rgb);
  m_pText->SetPen(static_cast<float>(m_X + dx), static_cast<float>(m_Y + 2));
  m_pText->SetAlignment(1);
  m_pText->SetTextId(m_TextId, Upper());
  m_pText->Draw(0.0f, 0.0f, nullptr);
  m_pText->Clear();
}

Font* menu_ListMenu::MenuFont() {
  return g_Region == 2 ? hud_Resources::Get()->JigFont() : hud_Resources::Get()->MicrobusFont();
}

// For 3 items this gives 3 x 0.11662 - 2 x 0.13328 = 0.0833. Each extra item lowers D by q - P;
// once D is at or below zero, Update's loop runs straight on to phase 5.
float menu_ListMenu::ItemFadeTime(int count) {
  return static_cast<float>(count) * kPhase - static_cast<float>(count - 1) * kItemStagger;
}

menu_ListMenu::menu_ListMenu(int title, const int* itemTexts, int count, int a, int b, int c, int d,
                             int cancelAllowed)
    : m_CancelAllowed(cancelAllowed),
      m_Title(title),
      m_LayoutA(a),
      m_LayoutB(b),
      m_pItemTexts(itemTexts),
      m_pTitleText(new TextObject(MenuFont(), 0xFFFFFFFF, 100, 0.0f, 0.0f)),
      m_Count(count),
      m_CancelArmed(title == 90 ? 0 : 1) {
  // With a line height of 16, three items and no extras, the height is 16 + 25 + 3 x 21 = 104.
  const float lh = LineHeight();
  m_Height = static_cast<int>(lh) + 25 + count * static_cast<int>(static_cast<double>(lh) + 5.0) + a * b + c * d;
  // This keeps a button still held from the screen before, or the press that opened this menu,
  // from counting as a new change.
  s_PadStale = 1;
  s_WheelStale = 1;
}

menu_ListMenu::~menu_ListMenu() {
  // The closing loop runs before the title text is freed, because Draw and DrawOverlay use that
  // text during the loop.
  StartClose();
  delete m_pTitleText;
}

float menu_ListMenu::LineHeight() const { return m_pTitleText->GetLineHeight(); }

// The result stays -1 until an item is activated or a cancel sets it to 0.
int menu_ListMenu::Run() {
  Dialog::Run();
  return m_Result;
}

// The phase time counts up from 0 and m_LastTime is set to now, so Update measures from this call;
// the modal loop then runs until IsDone sees phase 0.
void menu_ListMenu::StartClose() {
  m_PhaseTime = 0.0f;
  m_Direction = -1;
  m_LastTime = sys_FrameTimer::GetTime();
  Dialog::Run();
}

void menu_ListMenu::Open(gui_DialogLayer* layer) {
  // At least one slot is made, so a count of 0 still gets an array.
  m_ppItems = new menu_ListItem*[static_cast<unsigned>(m_Count > 0 ? m_Count : 1)];
  for (int i = 0; i < m_Count; ++i) {
    m_ppItems[i] = new menu_ListItem(this, i, m_LayoutA, m_LayoutB);
    m_ppItems[i]->m_pText->SetAlignment(1);
    layer->AddWidget(m_ppItems[i]);
  }
}

void menu_ListMenu::Close(gui_DialogLayer* layer) {
  for (int i = 0; i < m_Count; ++i) delete m_ppItems[i];
  delete[] m_ppItems;
  // With the array null, SetItemEnabled, SetItemText and Item do nothing or return null.
  m_ppItems = nullptr;
}

bool menu_ListMenu::IsDone() {
  // A choice does not end the closing loop; that loop ends only when Update has brought the phase
  // to 0 and set the direction to 0.
  if (m_Direction == -1) return false;
  if (m_Direction == 0 && m_Phase == 0) return true;
  return m_Result >= 0;
}

void menu_ListMenu::Update() {
  const float now = sys_FrameTimer::GetTime();
  const float d = ItemFadeTime(m_Count);
  if (m_Direction == 1) {
    // On the first timed update m_LastTime is still 0, so that update only records the time and
    // subtracts nothing.
    if (m_PhaseTime > 0.0f) {
      const float previous = m_LastTime;
      m_LastTime = now;
      if (previous != 0.0f) m_PhaseTime -= now - previous;
    }
    // Time left over (zero or negative) carries into the next phase, so one long frame can pass
    // through several phases. Phase 4 lasts D, the others P, and reaching phase 5 stops the
    // opening.
    while (m_PhaseTime <= 0.0f && m_Direction != 0) {
      ++m_Phase;
      switch (m_Phase) {
        case 4:
          m_PhaseTime += d;
          break;
        case 5:
          m_PhaseTime += kPhase;
          m_Direction = 0;
          break;
        default:
          m_PhaseTime += kPhase;
          break;
      }
    }
  } else if (m_Direction == -1) {
    // A 0.3 s frame in phase 5 with D = 0.0833 goes to phase 4 with 0.18338 left, then to phase 3
    // with 0.10008 left, and stops there because that is under P.
    m_PhaseTime += now - m_LastTime;
    m_LastTime = now;
    if (m_Phase == 0) {
      m_Direction = 0;
    } else {
      for (;;) {
        bool changed = false;
        if (m_Phase == 4) {
          if (m_PhaseTime > d) {
            m_PhaseTime -= d;
            m_Phase = 3;
            changed = true;
          }
        } else if (m_PhaseTime > kPhase) {
          m_PhaseTime -= kPhase;
          --m_Phase;
          changed = true;
        }
        if (m_Phase == 0) {
          m_Direction = 0;
          break;
        }
        if (!changed) break;
      }
    }
  }
}

void menu_ListMenu::Draw() {
  gfx_RenderQueue::Call(gfx_RenderQueue::GetStatePacket(0));
  const float t = m_PhaseTime;
  u32 titleAlpha = 255;
  // During phase 2 the opening counts t down from P, so the alpha rises from 0 to 255; the closing
  // counts it up, so the alpha falls.
  if (m_Phase <= 1) {
    titleAlpha = 0;
  } else if (m_Phase == 2) {
    titleAlpha = t > 0.0f ? static_cast<u32>(static_cast<int>((kPhase - t) * kAlphaRate)) & 0xFF : 255;
  }
  if (m_Phase >= 3) {
    // At t = P / 2 in phase 3 the half width is 128, so the band runs from x 128 to 384.
    const int halfWidth = m_Phase == 3 ? static_cast<int>((kPhase - t) * kWidthRate) : 256;
    gfx_Draw::Get()->FillRect(m_BackdropColour, static_cast<float>(256 - halfWidth), static_cast<float>(m_Top),
                              static_cast<float>(2 * halfWidth), static_cast<float>(m_Height));
  }
  m_pTitleText->Clear();
  m_pTitleText->SetAlignment(1);
  m_pTitleText->SetColour(titleAlpha << 24 | kGold);
  m_pTitleText->SetPen(256.0f, static_cast<float>(m_Top - (g_Region == 2 ? 5 : 3)));
  const int tw = static_cast<int>(m_pTitleText->GetTextIdWidth(m_Title, Upper()));
  // m is ceil(tw / 2) + 271. With x 0, the strip's right end is at 263 + ceil(tw / 2), so at -m it
  // lies 8 px off the left edge; for tw 100, m is 321.
  const int m = tw - tw / 2 + 271;
  int stripX = 0;
  if (m_Phase == 0) {
    stripX = -m;
  } else if (m_Phase == 1) {
    stripX = t > 0.0f ? static_cast<int>(static_cast<float>(m) * (kPhase - t) * kInverse) - m : 0;
  }
  gfx_RenderQueue::SetTexture(hud_Resources::Get()->MenuStrip());
  DrawTitleStrip(stripX, m_Top - 9, tw, 0x7FFFFFFFu);
  // The text is only set up here; DrawOverlay draws it, so it lies over the strip and the band.
  m_pTitleText->SetTextId(m_Title, Upper());
}

void menu_ListMenu::DrawTitleStrip(int x, int y, int tw, u32 colour) {
  gfx_Draw* draw = gfx_Draw::Get();
  // A stretched piece of width e, a 7 px cap, a middle of tw + 1 and another 7 px cap. The middle
  // starts at x + 255 - tw / 2, so at x 0 it is centred under the title at 256.
  const int e = 248 - tw / 2;
  draw->SpriteUV(0, 8, 4, 29, x, y, e, 22, colour);
  draw->SpriteUV(5, 8, 12, 29, x + e, y, 7, 22, colour);
  draw->SpriteUV(12, 8, 29, 29, x + e + 7, y, tw + 1, 22, colour);
  draw->SpriteUV(29, 8, 36, 29, x + e + tw + 8, y, 7, 22, colour);
}

void menu_ListMenu::DrawOverlay() { m_pTitleText->Draw(0.0f, 0.0f, nullptr); }

void menu_ListMenu::SetItemEnabled(int index, int flag) {
  if (index < 0 || index >= m_Count || m_ppItems == nullptr) return;
  m_ppItems[index]->SetEnabled(flag);
}

void menu_ListMenu::SetItemText(int index, int textId) {
  if (index < 0 || index >= m_Count || m_ppItems == nullptr) return;
  m_ppItems[index]->m_TextId = textId;
}

void menu_ListMenu::OnPadButtons(int port, evt_Event* event) {
  const int p = port & 1;
  const u16 word = static_cast<evt_PadEvent*>(event)->Buttons();
  // While stale, the event only records the word.
  if (!s_PadStale) {
    const u16 changed = static_cast<u16>(word ^ s_PreviousPad[p]);
    auto pressed = [&](u16 bit) { return (changed & bit) != 0 && (word & bit) == 0; };
    // The start bit is taken on release: it changed and is now set, the opposite of a pad press.
    const bool startReleased = (changed & 0x0008) != 0 && (word & 0x0008) != 0;
    if (startReleased && m_CancelAllowed) {
      // A disarmed menu (title 90) only arms on the first release, so the release of the press
      // that opened it does not cancel.
      if (m_CancelArmed) {
        m_Result = 0;
      } else {
        m_CancelArmed = 1;
      }
    }
    // Sound 0 plays for presses of 0x0010 or 0x0040 and sound 1 for 0x4000, or 0x2000 too in
    // region 2.
    if (pressed(0x0010) || pressed(0x0040)) snd_Interface::Get()->PlayFrontEnd(0);
    if (pressed(0x4000) || (g_Region == 2 && pressed(0x2000))) snd_Interface::Get()->PlayFrontEnd(1);
  }
  s_PadStale = 0;
  s_PreviousPad[p] = word;
}

void menu_ListMenu::OnWheelButtons(int wheel, evt_Event* event) {
  const int w = wheel & 1;
  const u8* data = static_cast<evt_WheelEvent*>(event)->m_Data;
  const u32 word = static_cast<u32>(data[12]) | static_cast<u32>(data[13]) << 8 | static_cast<u32>(data[14]) << 16 |
                   static_cast<u32>(data[15]) << 24;
  // Byte 9 is the hat value; it is recorded per wheel beside the button word.
  const int hat = data[9];
  if (!s_WheelStale) {
    const u32 changed = word ^ s_PreviousWheel[w];
    auto set = [&](u32 bits) { return (changed & bits & word) != 0; };
    // The start bit is taken on release here as well: it changed and is now clear.
    const bool startReleased = (changed & 0x100000u & ~word) != 0;
    if (startReleased && m_CancelAllowed) {
      if (m_CancelArmed) {
        m_Result = 0;
      } else {
        m_CancelArmed = 1;
      }
    }
    // Only a hat change to the value 0 or 4 plays sound 0.
    const bool hatUpDown = hat != s_PreviousHat[w] && (hat == 0 || hat == 4);
    if (set(0x4 | 0x10) || hatUpDown) snd_Interface::Get()->PlayFrontEnd(0);
    if (set(0x20u | 0x10000u | (g_Region == 2 ? 0x40000u : 0u))) snd_Interface::Get()->PlayFrontEnd(1);
  }
  s_WheelStale = 0;
  s_PreviousWheel[w] = word;
  s_PreviousHat[w] = hat;
}
