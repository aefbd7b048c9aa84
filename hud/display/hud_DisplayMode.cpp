/*
 * Keeps the one display-mode object and eight debug sinks in file statics. Get makes the object
 * lazily; Destroy deletes it along with its HUD and director strip; ForgetMachine drops the
 * pointers without deleting them. Every show and hide goes through SetVisible, which writes the
 * attached panel's visible flag and does nothing when no panel is attached. hud_DebugPrintf
 * formats into a local buffer and hands the text to the channel's sink.
 */
#include "hud/display/hud_DisplayMode.h"

#include <cstdarg>
#include <cstdio>

#include "hud/hud_DirectorBar.h"
#include "hud/hud_GaugePanel.h"

namespace {

hud_DisplayMode* s_pMode = nullptr;
constexpr int kChannels = 8;
hud_DebugSink s_Sinks[kChannels] = {};

}  // namespace

hud_DisplayMode* hud_DisplayMode::Get() {
  if (s_pMode == nullptr) s_pMode = new hud_DisplayMode;
  return s_pMode;
}

hud_DisplayMode* hud_DisplayMode::Made() { return s_pMode; }

void hud_DisplayMode::Destroy() {
  delete s_pMode;
  s_pMode = nullptr;
}

hud_DisplayMode::~hud_DisplayMode() {
  delete m_pHud;
  delete m_pDirectorStrip;
}

// Only nulls the pointer and sinks; the object itself is never deleted here.
void hud_DisplayMode::ForgetMachine() {
  s_pMode = nullptr;
  for (hud_DebugSink& sink : s_Sinks) sink = nullptr;
}

void hud_DisplayMode::SetVisible(int visible) {
  if (m_pHud != nullptr) m_pHud->m_Visible = visible;
}

void hud_DisplayMode::SetMode(int mode) {
  m_Mode = mode;
  delete m_pDirectorStrip;
  m_pDirectorStrip = nullptr;
  switch (mode) {
    case kHide:
      SetVisible(0);
      break;
    case kFlipUserOff:
      // XOR toggles between 0 and 1. From 0 it becomes 1 and the HUD is hidden; a second mode-1
      // call makes it 0 and shows the HUD again.
      m_SwitchedOff ^= 1;
      SetVisible(m_SwitchedOff == 0);
      break;
    case kShow:
      SetVisible(m_SwitchedOff == 0);
      break;
    case kReplay:
      // While switched off, replay mode neither makes a strip nor changes the HUD's visibility.
      if (m_SwitchedOff) break;
      m_pDirectorStrip = new hud_DirectorBar;
      SetVisible(0);
      break;
    default:
      break;
  }
}

void hud_DisplayMode::SetHud(hud_GaugePanel* panel) {
  delete m_pHud;
  m_pHud = panel;
}

bool hud_DisplayMode::IsHudShown() const { return m_pHud != nullptr && m_pHud->m_Visible != 0; }

void hud_DisplayMode::HideHud() { SetVisible(0); }

int hud_DisplayMode::ShowHud() {
  SetVisible(1);
  return 1;
}

void hud_DisplayMode::SetHudColour(std::uint32_t colour) {
  if (m_pHud != nullptr && m_pHud->m_pTint != nullptr) *m_pHud->m_pTint = colour;
}

void hud_DebugPrintf(int channel, const char* format, ...) {
  // An out-of-range channel or a channel with no sink returns before any formatting is done.
  if (channel < 0 || channel >= kChannels || s_Sinks[channel] == nullptr) return;
  char text[512];
  va_list args;
  va_start(args, format);
  // vsnprintf cuts longer messages to 511 characters plus the terminator.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  s_Sinks[channel](channel, text);
}

void hud_SetDebugSink(int channel, hud_DebugSink sink) {
  if (channel >= 0 && channel < kChannels) s_Sinks[channel] = sink;
}
