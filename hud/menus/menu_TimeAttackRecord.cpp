/*
 * Holds the time attack's card prompts and its result screen. BuildItems runs inside the prompt's
 * base-class initialiser and fills the static item and code arrays, so only the most recently
 * built prompt's items are valid. Run records the kind in a bit set that TakeKindsShown reads and
 * clears, then translates the chosen index into its code. Update calls the tick hook after the
 * list menu's own update, and DrawOverlay draws the kind's text lines centred at x 256. The result
 * screen copies its two narrow strings into wide buffers at construction and draws five lines over
 * its two choices.
 */
#include "hud/menus/menu_TimeAttackRecord.h"

#include <cstdio>
#include <cstring>

#include "core/system/Region.h"
#include "core/text/loc_StringTable.h"
#include "hud/hud_Resources.h"
#include "platform/machine/Traces.h"
#include "render/text/TextObject.h"

namespace {

int s_KindsShown = 0;
constexpr unsigned kWhite = 0xFFFFFFFFu;

struct Line {
  int y;
  int text;
};

// The prompt's lines: at most five, y on the 512 x 512 screen. [a + port] is text a for
// port 0 and a + 1 for port 1.
int Lines(int kind, int port, int detail, int variant, Line* out) {
  // Any non-zero port counts as port 1, so it selects text a + 1.
  const int p = port != 0 ? 1 : 0;
  const bool japan = g_Region == 2;
  int n = 0;
  // There is no bound check here; every case adds at most five lines, which matches the five-entry
  // array in DrawOverlay.
  auto add = [&](int y, int text) { out[n++] = {y, text}; };
  switch (kind) {
    case 0: add(208, 787 + p); add(220, 789); add(232, 790); break;
    case 1:
      if (japan) {
        add(208, 802 + p); add(220, 804); add(232, 805);
      } else {
        add(208, 802); add(220, 803); add(232, 804 + p); add(244, 800); add(256, 801);
      }
      break;
    case 2:
      if (japan) {
        add(220, 427 + p);
      } else {
        add(208, 799); add(220, 804 + p); add(232, 800); add(244, 801);
      }
      break;
    case 3:
      // A non-zero detail adds heading 786 at y 208 and moves the other three lines to 232-256,
      // leaving 220 empty.
      if (detail == 0) {
        add(208, 807 + p); add(220, 809); add(232, 810);
      } else {
        add(208, 786); add(232, 807 + p); add(244, 809); add(256, 810);
      }
      break;
    case 4: add(208, 822 + p); break;
    case 5:
      if (variant == 1) {
        add(208, 796 + p); add(220, 798);
      } else if (japan) {
        add(208, 796 + p);
      } else {
        add(208, 796 + p); add(220, 799); add(232, 804 + p);
      }
      break;
    case 6: add(208, 819); break;
    default: break;
  }
  return n;
}

}  // namespace

int menu_TimeAttackRecord::s_Items[kMaxItems] = {};
int menu_TimeAttackRecord::s_Codes[kMaxItems] = {};

int menu_TimeAttackRecord::BuildItems(int kind, int port) {
  const int own = port != 0 ? 782 : 781;
  const int other = port != 0 ? 781 : 782;
  int n = 0;
  auto add = [&n](int text, int code) {
    s_Items[n] = text;
    s_Codes[n] = code;
    ++n;
  };
  switch (kind) {
    // Example: kind 2 on port 1 gives items 783, 782, 781 with codes 3, 2, 4.
    case 0: add(785, kBack); add(784, kYes); break;
    case 1:
    case 4:
    case 5: add(own, kThisPort); add(other, kOtherPort); add(783, kLeave); break;
    case 2: add(783, kLeave); add(own, kThisPort); add(other, kOtherPort); break;
    case 3:
    case 6: add(784, kYes); add(783, kLeave); add(other, kOtherPort); break;
    default: break;
  }
  // The unused entries are zeroed so a shorter prompt leaves no items behind from an earlier one.
  for (int i = n; i < kMaxItems; ++i) s_Items[i] = s_Codes[i] = 0;
  return n;
}

menu_TimeAttackRecord::menu_TimeAttackRecord(TickHook tick, void* context, int kind, int port, int detail,
                                             int variant)
    : menu_ListMenu(779, s_Items, BuildItems(kind, port), 1, 85, 1, 35, g_Region != 2 ? 1 : 0),
      m_Tick(tick),
      m_pContext(context),
      m_Kind(kind),
      m_Port(port),
      m_Detail(detail),
      m_Variant(variant),
      m_pText(new TextObject(g_Region == 2 ? hud_Resources::Get()->JigFont() : hud_Resources::Get()->MicrobusFont(),
                             kWhite, 100, 0.0f, 0.0f)) {}

menu_TimeAttackRecord::~menu_TimeAttackRecord() { delete m_pText; }

int menu_TimeAttackRecord::Run() {
  // Only kinds 0-30 fit the int's bits. For example, kind 3 sets bit value 8.
  if (m_Kind >= 0 && m_Kind < 31) s_KindsShown |= 1 << m_Kind;
  Dialog::Run();
  const int index = Result();
  // No valid index (the menu ended unanswered) yields -1.
  const int code = index >= 0 && index < Count() ? s_Codes[index] : -1;
  if (host::TracesOn())
    std::printf("Time attack card dialog %d (port %d): %d\n", m_Kind, m_Port, code >= 0 ? s_Items[index] : -1);
  return code;
}

void menu_TimeAttackRecord::Update() {
  menu_ListMenu::Update();
  // The hook runs once per menu frame, so the game keeps ticking under the prompt.
  if (m_Tick != nullptr) m_Tick(m_pContext);
}

void menu_TimeAttackRecord::DrawLine(int textId, float y) {
  const wchar16* line = loc_StringTable::Get()->GetStringUpper(textId);
  if (m_pText == nullptr || line == nullptr) return;
  m_pText->SetAlignment(1);
  m_pText->SetSpacing(m_pText->GetLineHeight() / 7.0f);
  m_pText->SetColour(kWhite);
  m_pText->SetPen(256.0f, y);
  m_pText->SetText16(line);
  m_pText->Draw(0.0f, 0.0f, nullptr);
  // A single text object serves every line, so it is cleared after each draw.
  m_pText->Clear();
}

void menu_TimeAttackRecord::DrawOverlay() {
  menu_ListMenu::DrawOverlay();
  Line lines[5];
  const int n = Lines(m_Kind, m_Port, m_Detail, m_Variant, lines);
  for (int i = 0; i < n; ++i) DrawLine(lines[i].text, static_cast<float>(lines[i].y));
}

int menu_TimeAttackRecord::TakeKindsShown() {
  const int kinds = s_KindsShown;
  s_KindsShown = 0;
  return kinds;
}

namespace {

const int kResultItems[2] = {77, 78};
constexpr unsigned kGreen = 0xFF00FF00u;

// mend: the strings were copied unbounded into 255-character buffers (and only their low
// bytes kept); the copy now stops at the room.
void CopyText(wchar16* out, const char* in) {
  int n = 0;
  // The copy stops at 255 characters, leaving room for the terminator; a null input gives an empty
  // string. Each byte is widened through unsigned char so bytes above 127 become 128-255 rather
  // than negative values.
  for (; in != nullptr && in[n] != '\0' && n < menu_TimeAttackResult::kTextRoom - 1; ++n) {
    out[n] = static_cast<wchar16>(static_cast<unsigned char>(in[n]));
  }
  out[n] = 0;
}

}  // namespace

menu_TimeAttackResult::menu_TimeAttackResult(TickHook tick, void* context, int codeEarned, int newBest,
                                             const char* timeText, const char* codeText)
    : menu_ListMenu(67, kResultItems, 2, 1, 85, 1, 35, 1),
      m_Tick(tick),
      m_pContext(context),
      m_pTextA(new TextObject(hud_Resources::Get()->MicrobusFont(), kWhite, 100, 0.0f, 0.0f)),
      m_pTextB(new TextObject(hud_Resources::Get()->SecretCodeFont(), kWhite, 100, 0.0f, 0.0f)),
      m_CodeEarned(codeEarned),
      m_NewBest(newBest) {
  CopyText(m_Time, timeText);
  CopyText(m_Code, codeText);
}

menu_TimeAttackResult::~menu_TimeAttackResult() {
  delete m_pTextB;
  delete m_pTextA;
}

int menu_TimeAttackResult::Run() {
  Dialog::Run();
  // Every result other than 0, including no choice at all, ends the challenge.
  return m_Result == kRestart ? kRestart : kEnd;
}

void menu_TimeAttackResult::Update() {
  menu_ListMenu::Update();
  if (m_Tick != nullptr) m_Tick(m_pContext);
}

void menu_TimeAttackResult::DrawLine(TextObject* text, const wchar16* line, float y, unsigned colour, float spacing) {
  if (text == nullptr || line == nullptr) return;
  text->SetAlignment(1);
  // Text object B also takes its default spacing from A's line height.
  text->SetSpacing(spacing >= 0.0f ? spacing : m_pTextA->GetLineHeight() / 7.0f);
  text->SetColour(colour);
  text->SetPen(256.0f, y);
  text->SetText16(line);
  text->Draw(0.0f, 0.0f, nullptr);
  text->Clear();
}

void menu_TimeAttackResult::DrawOverlay() {
  menu_ListMenu::DrawOverlay();
  loc_StringTable* strings = loc_StringTable::Get();
  DrawLine(m_pTextA, strings->GetString(72), 208.0f, kWhite);
  DrawLine(m_pTextA, m_Time, 222.0f, kGreen);
  // Earned with a new best gives 73, earned only gives 76, and not earned gives 74.
  const int verdict = m_CodeEarned && m_NewBest ? 73 : (m_CodeEarned ? 76 : 74);
  DrawLine(m_pTextA, strings->GetString(verdict), 250.0f, kWhite);
  // When the code is hidden, text 75 takes its place at y 264.
  if (ShowsCode()) {
    DrawLine(m_pTextB, m_Code, 264.0f, kGreen, 9.0f);
  } else {
    DrawLine(m_pTextA, strings->GetString(75), 264.0f, kWhite);
  }
  DrawLine(m_pTextA, strings->GetString(71), 336.0f, kWhite);
}
