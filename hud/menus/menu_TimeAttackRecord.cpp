#include "hud/menus/menu_TimeAttackRecord.h"

#include <cstdio>
#include <cstring>

#include "core/text/loc_StringTable.h"
#include "hud/hud_Resources.h"
#include "render/text/TextObject.h"

namespace {

int s_KindsShown = 0;

}  // namespace

menu_TimeAttackRecord::menu_TimeAttackRecord(int kind, int port, std::initializer_list<int> items)
    : m_Kind(kind), m_Port(port) {
  for (int item : items) {
    if (m_Count == kMaxItems) break;
    m_Items[m_Count++] = item;
  }
}

int menu_TimeAttackRecord::Run() {
  if (m_Kind >= 0 && m_Kind < 31) s_KindsShown |= 1 << m_Kind;
  std::printf("Time attack card dialog %d (port %d): %d\n", m_Kind, m_Port, m_Count > 0 ? m_Items[0] : -1);
  return m_Count > 0 ? m_Items[0] : -1;
}

int menu_TimeAttackRecord::TakeKindsShown() {
  const int kinds = s_KindsShown;
  s_KindsShown = 0;
  return kinds;
}

namespace {

const int kResultItems[2] = {77, 78};
constexpr unsigned kWhite = 0xFFFFFFFFu;
constexpr unsigned kGreen = 0xFF00FF00u;

// mend: the strings were copied unbounded into 255-character buffers (and only their low
// bytes kept); the copy now stops at the room.
void CopyText(wchar16* out, const char* in) {
  int n = 0;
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
  return m_Result == kRestart ? kRestart : kEnd;
}

void menu_TimeAttackResult::Update() {
  menu_ListMenu::Update();
  if (m_Tick != nullptr) m_Tick(m_pContext);
}

void menu_TimeAttackResult::DrawLine(TextObject* text, const wchar16* line, float y, unsigned colour, float spacing) {
  if (text == nullptr || line == nullptr) return;
  text->SetAlignment(1);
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
  const int verdict = m_CodeEarned && m_NewBest ? 73 : (m_CodeEarned ? 76 : 74);
  DrawLine(m_pTextA, strings->GetString(verdict), 250.0f, kWhite);
  if (ShowsCode()) {
    DrawLine(m_pTextB, m_Code, 264.0f, kGreen, 9.0f);
  } else {
    DrawLine(m_pTextA, strings->GetString(75), 264.0f, kWhite);
  }
  DrawLine(m_pTextA, strings->GetString(71), 336.0f, kWhite);
}
