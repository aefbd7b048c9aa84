#include "hud/menus/menu_TimeAttackRecord.h"

#include <cstdio>
#include <cstring>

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

menu_TimeAttackResult::menu_TimeAttackResult(int underFiveMinutes, int earned, const char* timeText,
                                             const char* codeText)
    : m_Under(underFiveMinutes), m_Earned(earned) {
  std::snprintf(m_Time, sizeof m_Time, "%s", timeText != nullptr ? timeText : "");
  std::snprintf(m_Code, sizeof m_Code, "%s", codeText != nullptr ? codeText : "");
}

int menu_TimeAttackResult::Run() { return kEnd; }
