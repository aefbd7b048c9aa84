// The session pause screen's timing data, read from the race state: the rows of the
// cars with a best lap in best-lap order, then the others in grid order, with driver,
// team, laps driven, sector times and whether a human drives; the remaining time, the
// session's best sectors and the server clock. A fresh snapshot at each read: the
// screen never writes into the lap trackers.
#pragma once

#include "hud/screens/scr_SessionPause.h"

class net_Server;
struct sv_RaceState;

class sv_TimingTable : public scr_TimingSource {
 public:
  sv_TimingTable(sv_RaceState* state, const net_Server* server) : m_pState(state), m_pServer(server) {}
  void TimingRows(std::vector<scr_TimingRow>& rows) override;
  float TimeLeft() const override;
  float BestSector(int k) const override;
  float Clock() const override;

 private:
  sv_RaceState* m_pState;
  const net_Server* m_pServer;
};
