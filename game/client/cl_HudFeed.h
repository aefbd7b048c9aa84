// The one-player HUD's readings, taken once a frame from the client car, the client's
// session description and the server's race state (the client reads the server through
// its singleton), and the car's records the HUD writes back (its gap records, the best
// lap's stamp, the sector split's show flag).
#pragma once

#include "hud/hud_PlayerHud.h"
#include "hud/hud_SplitHud.h"

class cl_Car;
class cl_GameClient;

class cl_HudRecords : public hud_PlayerHudRecords {
 public:
  void ClearBestLapStamp() override;
  void ClearAheadRecord() override;
  void ClearBehindRecord() override;
  void SetAheadGap(int gap) override;
  void SetAheadTime(int time) override;
  void SetBehindGap(int gap) override;
  void EndSectorShow() override;

  cl_Car* car = nullptr;
};

// Fills r for car, player 0 of client.
void cl_FillHudReadout(hud_PlayerHud::Readout& r, cl_GameClient* client, cl_Car* car);
// One half of the split-screen HUD from its car.
void cl_FillSplitCar(hud_SplitHud::Car& c, cl_Car* car);
// The track-map row and whether the map shows the other cars, for the client's race.
void cl_HudMapSetup(const cl_GameClient* client, int& introNo, int& othersShown);
