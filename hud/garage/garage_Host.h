// What the garage screen needs of the game above this library: the player's car and its
// set-up, the session it runs in, the clocks, the server's pause, the garage camera and
// the memory cards. The game client provides one for its garage; tests provide their own.
#pragma once

#include "hud/garage/garage_SetupRecord.h"

class cam_Camera;
class garage_Card;
class hud_Fader;

class garage_Host {
 public:
  virtual ~garage_Host() = default;

  // The car local player 0 controls; 0 when there is none.
  virtual int HasCar() = 0;
  virtual garage_CarSetup CarSetup() = 0;
  // Refit the car's tyres (and tell the sound module).
  virtual void SetDryCompound(int compound) = 0;
  virtual void SetWetTyres(int wet) = 0;
  // msg_ObjectCommand sub-command 2 to the server: {car id, 2, wet flag, dry compound}.
  virtual void SendTyreChoice(int wet, int dry) = 0;
  virtual void SendFuelSetting() = 0;
  virtual void SendSetupToSound() = 0;
  // The car's team index (the slot files keep it), and the title line's parts.
  virtual int TeamIndex() = 0;
  // "%s - %s - %s" of track, team and driver names; 0 when there is no race description
  // or set-up entry.
  virtual int TitleLine(char* text, int size) = 0;
  // The upper name of the team with that index, null when there is none.
  virtual const char* TeamUpperName(int teamIndex) = 0;

  // The race description's session kind (0 without one), its track's laps (0 without),
  // the session's fuel per lap (0 without) and the selected track's index.
  virtual int SessionKind() = 0;
  virtual int RaceLaps() = 0;
  virtual float FuelPerLap() = 0;
  virtual int SelectedTrack() = 0;
  // The server's session time in milliseconds.
  virtual int SessionTimeMs() = 0;
  // The client's clock; the last-pause stamp that keeps the pause menu from opening at once.
  virtual float ClientTime() = 0;
  virtual void StampLastPause() = 0;
  virtual void SetServerPaused(int paused) = 0;

  // The garage camera, made once for the screen (owned by the screen afterwards).
  virtual cam_Camera* MakeCamera(void* screen) = 0;
  virtual hud_Fader* Fader() = 0;
  // The memory cards (owned by the host); null: no card in either port.
  virtual garage_Card* Card() { return nullptr; }
};
