#include "server/race/race_Rules.h"

#include "hud/display/hud_DisplayMode.h"

void race_Rules::Start(vantrasv_Server* server) {
  m_pServer = server;
  m_Checks = 0;
}

void race_Rules::Tick() {
  if (m_DisabledTicks > 0) --m_DisabledTicks;
}

void race_Rules::Reset() {
  m_EndTime = 0.0f;
  m_DisabledTicks = 60;
  hud_DebugPrintf(0, "Rules reset, disabled for 1 sec");
}
