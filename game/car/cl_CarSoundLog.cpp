/*
 * Keeps one lazily created log of what the cars send to sound. Commands and contact reports are
 * each capped at 256 entries by dropping the oldest, and only the latest car state is kept, with a
 * count of states.
 */
#include "game/car/cl_CarSoundLog.h"

namespace {

cl_CarSoundLog* s_pLog = nullptr;

}  // namespace

cl_CarSoundLog& cl_CarSoundLog::Get() {
  if (s_pLog == nullptr) s_pLog = new cl_CarSoundLog;
  return *s_pLog;
}

// Only drops the pointer, so the next Get creates a fresh, empty log.
void cl_CarSoundLog::ForgetMachine() { s_pLog = nullptr; }

void cl_CarSoundLog::Command(int command, std::int32_t a, std::int32_t b) {
  if (m_Commands.size() >= kKept) m_Commands.erase(m_Commands.begin());
  m_Commands.push_back(Entry{command, a, b});
}

void cl_CarSoundLog::Contact(const std::int32_t (&report)[8]) {
  if (m_Contacts.size() >= kKept) m_Contacts.erase(m_Contacts.begin());
  m_Contacts.emplace_back(report, report + 8);
  // Each contact also logs command 78 with the report's first two words.
  Command(78, report[0], report[1]);
}

void cl_CarSoundLog::SetCarState(const cl_SoundState& state) {
  m_State = state;
  ++m_States;
}

void cl_CarSoundLog::Clear() {
  m_Commands.clear();
  m_Contacts.clear();
  m_States = 0;
}
