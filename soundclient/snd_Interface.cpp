#include "soundclient/snd_Interface.h"

namespace {

snd_Interface* s_pInterface = nullptr;

}  // namespace

snd_Interface* snd_Interface::Get() {
  if (s_pInterface == nullptr) s_pInterface = new snd_Interface;
  return s_pInterface;
}

void snd_Interface::Destroy() {
  delete s_pInterface;
  s_pInterface = nullptr;
}

void snd_Interface::ForgetMachine() { s_pInterface = nullptr; }

void snd_Interface::Keep(int command, std::int32_t a, std::int32_t b) {
  // The ring keeps the latest kMaxKept; Commands reads them oldest first.
  m_Kept[m_Count % kMaxKept] = Record{command, {a, b}};
  ++m_Count;
}

const snd_Interface::Record& snd_Interface::Commands(int i) const {
  const int first = m_Count > kMaxKept ? m_Count - kMaxKept : 0;
  return m_Kept[(first + i) % kMaxKept];
}

void snd_Interface::StopCarSounds() { Keep(kStopCarSounds, 0, 0); }

void snd_Interface::PlayFrontEndLoop(int index) { Keep(kPlayFrontEndLoop, index, 0); }

void snd_Interface::StopFrontEnd(int index) { Keep(kStopFrontEnd, index, 0); }

void snd_Interface::PushCarWarning(int soundId) { Keep(kPushCarWarning, soundId, 0x60000); }

void snd_Interface::ReportFlag(int value) { Keep(kReportFlag, value, 0); }

void snd_Interface::SetRainLevel(int level) {
  m_RainLevel = level;
  Keep(kSetRainLevel, level, 0);
}

void snd_Interface::SetFadeLevel(int percent) { Keep(kSetFadeLevel, percent, 0); }

void snd_Interface::PlayFrontEnd(int index) { Keep(kPlayFrontEnd, index, 0); }

void snd_Interface::ReportHudEvent(int soundId, int value) { Keep(kReportHudEvent, soundId, value); }
