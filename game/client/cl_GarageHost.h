// The game's side of the garage screen: the client's player car and its set-up entry,
// the race description, the server's clock and pause, the garage camera and the fader.
#pragma once

#include "frontend/card/mc_GarageCard.h"
#include "hud/garage/garage_Host.h"

class cl_Car;
class cl_GameClient;

class cl_GarageHost : public garage_Host {
 public:
  explicit cl_GarageHost(cl_GameClient* client) : m_pClient(client) {}

  // The car local player 0 controls, or null.
  cl_Car* Car();

  int HasCar() override;
  garage_CarSetup CarSetup() override;
  void SetDryCompound(int compound) override;
  void SetWetTyres(int wet) override;
  void SendTyreChoice(int wet, int dry) override;
  void SendFuelSetting() override;
  void SendSetupToSound() override;
  int TeamIndex() override;
  int TitleLine(char* text, int size) override;
  const char* TeamUpperName(int teamIndex) override;
  int SessionKind() override;
  int RaceLaps() override;
  float FuelPerLap() override;
  int SelectedTrack() override;
  int SessionTimeMs() override;
  float ClientTime() override;
  void StampLastPause() override;
  void SetServerPaused(int paused) override;
  cam_Camera* MakeCamera(void* screen) override;
  hud_Fader* Fader() override;
  garage_Card* Card() override { return &m_Card; }

 private:
  cl_GameClient* m_pClient;
  mc_GarageCard m_Card;
};

// The session functions' view of the player's car (garage_SessionCar).
class cl_GarageSessionCar : public garage_SessionCar {
 public:
  explicit cl_GarageSessionCar(cl_GameClient* client) : m_Host(client) {}
  garage_CarSetup CarSetup() override { return m_Host.CarSetup(); }
  int InTestSession() override { return m_Host.SessionKind() == 8; }
  int WetAtStart() override;
  void SetWetTyres(int wet) override { m_Host.SetWetTyres(wet); }

 private:
  cl_GarageHost m_Host;
};
