#include "hud/display/hud_DisplayMode.h"

#include <cstdarg>
#include <cstdio>

namespace {

hud_DisplayMode* s_pMode = nullptr;
int s_DebugCount = 0;
char s_DebugLast[256] = {};

}  // namespace

hud_DisplayMode* hud_DisplayMode::Get() {
  if (s_pMode == nullptr) s_pMode = new hud_DisplayMode;
  return s_pMode;
}

void hud_DisplayMode::Destroy() {
  delete s_pMode;
  s_pMode = nullptr;
}

void hud_DisplayMode::ForgetMachine() {
  s_pMode = nullptr;
  s_DebugCount = 0;
  s_DebugLast[0] = '\0';
}

void hud_DisplayMode::SetMode(int mode) {
  switch (mode) {
    case kHide:
      m_Shown = 0;
      break;
    case kFlipUserOff:
      m_UserOff ^= 1;
      m_Shown = m_UserOff ? 0 : 1;
      break;
    case kShow:
      m_Shown = m_UserOff ? 0 : 1;
      break;
    case kReplay:
      m_Shown = 1;
      break;
    default:
      return;
  }
  m_Mode = mode;
}

void hud_DebugPrintf(int channel, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(s_DebugLast, sizeof s_DebugLast, format, args);
  va_end(args);
  ++s_DebugCount;
}

int hud_DebugCount() { return s_DebugCount; }

const char* hud_DebugLast() { return s_DebugLast; }
