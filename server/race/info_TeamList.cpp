/*
 * Holds every team record, built after the drivers they link to.
 */
#include "server/race/info_TeamList.h"

namespace {
info_TeamList* s_pList = nullptr;
}  // namespace

info_TeamList* info_TeamList::Get() {
  if (s_pList == nullptr) s_pList = new info_TeamList;
  return s_pList;
}

void info_TeamList::Destroy() {
  delete s_pList;
  s_pList = nullptr;
}

void info_TeamList::StartUp() { s_pList = nullptr; }

info_TeamList::info_TeamList() { Build("Teams"); }

// Matches driver by pointer against each team's two records, in list order.
info_Team* info_TeamList::TeamOfDriver(const info_Driver* driver) const {
  if (driver == nullptr) return nullptr;
  for (info_Team* team : m_Records) {
    if (team->driver1Record == driver || team->driver2Record == driver) return team;
  }
  return nullptr;
}
