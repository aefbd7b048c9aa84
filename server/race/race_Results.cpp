#include "server/race/race_Results.h"

race_Results::race_Results(race_GrandPrix* description) : m_pDescription(description) {}

void race_Results::Clear() { std::vector<race_ResultEntry>().swap(m_Entries); }

const race_ResultEntry* race_Results::Find(const race_LapTracker* tracker) const {
  for (const race_ResultEntry& e : m_Entries) {
    if (e.tracker == tracker) return &e;
  }
  return nullptr;
}
