/*
 * Builds the pause screen's timing data from the race state and the server the table was given.
 * RowOf turns one lap tracker into a row, and TimingRows makes a fresh list on each call: first
 * the trackers the results list in lap order, marked timed, then every other tracker, marked
 * untimed.
 */
#include "server/race/sv_TimingTable.h"

#include <cstdio>

#include "server/ai/ai_Tracking.h"
#include "server/net/net_Server.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/info_Driver.h"
#include "server/race/info_Team.h"
#include "server/race/race_LapTracker.h"
#include "server/race/race_Results.h"
#include "server/race/sv_RaceState.h"

namespace {

// Sector times and state always come from the tracker; the car fields (human, laps, number, names)
// stay value-initialised when the tracker has no car or the car has no tracking record.
scr_TimingRow RowOf(const race_LapTracker& tracker, int timed) {
  scr_TimingRow row{};
  row.timed = timed;
  row.bestLap = tracker.bestLap;
  row.sectors[0] = tracker.sector1;
  row.sectors[1] = tracker.sector2;
  row.sectors[2] = tracker.sector3;
  row.sectorState = tracker.state;
  const vantrasv_CarDynamics* car = tracker.car;
  if (car == nullptr) return row;
  // A non-negative controller counts as a human driver.
  row.human = car->Controller() >= 0 ? 1 : 0;
  if (const ai_Tracking* record = car->Tracking()) {
    row.laps = record->lapCount;
    if (record->driver != nullptr) {
      row.carNumber = record->driver->car_num;
      // snprintf cuts a long abbreviation to the row's buffer and always ends it with a
      // terminator.
      std::snprintf(row.driver, sizeof row.driver, "%s", record->driver->abbrev);
    }
    if (record->team != nullptr) std::snprintf(row.team, sizeof row.team, "%s", record->team->abbrev);
  }
  return row;
}

}  // namespace

void sv_TimingTable::TimingRows(std::vector<scr_TimingRow>& rows) {
  rows.clear();
  if (m_pState == nullptr) return;
  const race_Results* results = m_pState->results;
  if (results != nullptr) {
    for (const race_LapTracker* tracker : results->LapOrder()) rows.push_back(RowOf(*tracker, 1));
  }
  for (const race_LapTracker* tracker : m_pState->lapTrackers) {
    if (tracker == nullptr) continue;
    // A tracker the results already place (position other than -1) got its row in the first pass;
    // skipping it keeps each car to one row.
    if (results != nullptr && results->GetPosition(tracker) != -1) continue;
    rows.push_back(RowOf(*tracker, 0));
  }
}

float sv_TimingTable::TimeLeft() const { return m_pState != nullptr ? m_pState->timeLeft : 0.0f; }

float sv_TimingTable::BestSector(int k) const {
  // k runs 0 to 2; any other k, or a table without state, gives -999.
  return m_pState != nullptr && k >= 0 && k < 3 ? m_pState->bestSectors[k] : -999.0f;
}

float sv_TimingTable::Clock() const { return m_pServer != nullptr ? m_pServer->Clock() : 0.0f; }
