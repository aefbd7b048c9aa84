// The board through which the player answers the pit crew during a stop (render layer
// OverlayBack, 25): the crew's request, a choice of three or the fuel to take in laps
// (0 to 40) picked with the pad, and the stop's timer. The pit crew opens it with a
// request, switches its state when the car stops in the box, asks whether fuelling is
// done and hides it. States: 0 hidden, 1 request shown, 2 choice of three, 3 fuel.
//
// The board sits below the client, so its owner hands it each frame what it reads of
// the race (the chequered flag, whether player 0 has a car, that car's fuel and the
// client's clock) and the car's figures with each request; the trackside clock's pause
// it asks at each draw.
#pragma once

#include "platform/ee/eetypes.h"
#include "render/scene/scn_Renderable.h"

class TextObject;
class gfx_Texture;

class hud_PitBoard : public scn_Renderable {
 public:
  // A request of the pit crew: its kind (0-7) and its car's figures.
  struct Request {
    int kind = 0;
    float fuel = 0.0f;        // the car's fuel units
    int lapNumber = 0;
    int laps = 0;             // the session's laps
    float fuelPerLap = 1.0f;  // the track's "FuelPerLap"
    const int* pitPlan = nullptr;  // a count, then the laps of the planned stops
  };
  // What the board reads each frame.
  struct Frame {
    int timerPaused = 0;  // the trackside animation clock is paused
    int chequered = 0;    // the client received the chequered flag
    int hasCar = 1;       // the client has a car for driver key 0
    float fuel = 0.0f;    // that car's fuel units
    float clientTime = 0.0f;
  };

  hud_PitBoard();
  ~hud_PitBoard() override;
  void Draw() override;

  // Where every board reads whether the trackside animation clock is paused: a
  // function the game installs (the clock lives in the trackside world, above the HUD),
  // asked at each draw, so that the board is gone under the pause menu, whose frames do
  // not run the client's update. Without one the frame's word is taken as it is.
  static void SetTrackClockPaused(int (*paused)());
  // host: a fresh machine has no function installed.
  static void ForgetMachine();

  void Begin(const Request& request);
  void Hide();
  void SetState(int state) { m_State = state; }
  // The selected fuel is no more than the car carries (in laps).
  int IsFuelDone() const;
  void StartTimer() { m_StopStart = m_Frame.clientTime; }
  void StopTimer() { m_StopEnd = m_Frame.clientTime; }
  // The pad: select, up and down above 0.2, else a release.
  void OnSelect();
  void OnUp();
  void OnDown();
  void ReleaseButton() { m_Latch = 0; }
  // One frame of the pad's actions (each 0 to 1), as the control schemes call it.
  void Pad(float select, float up, float down);

  // The request's text id for a kind (0: none) and the state it opens in.
  static int RequestText(int kind);
  static int OpeningState(int kind);
  // The target in laps for a request.
  static float TargetLaps(const Request& request);
  // Laps of fuel carried (a track without fuel use carries the most, 40).
  static float CarriedLaps(float fuel, float fuelPerLap);

  int State() const { return m_State; }
  int Active() const { return m_Active; }
  int Choice() const { return m_Choice; }
  int Latched() const { return m_Latch; }
  float SelectedFuel() const { return m_SelectedFuel; }
  float TargetFuel() const { return m_TargetFuel; }
  // The wet-tyre choice the trackside pit stop reads: the third option of a request of
  // kind 5 or 7.
  int WetTyres() const { return m_Choice == 2 ? 1 : 0; }
  // The last frame: whether anything was drawn, and the timer's text.
  int Drew() const { return m_Drew; }
  const char* TimerText() const { return m_TimerText; }

  Frame m_Frame;

 private:
  void DrawTimer();
  gfx_Texture* m_pBoardA = nullptr;
  gfx_Texture* m_pBoardB = nullptr;
  TextObject* m_pLabel;
  TextObject* m_pDigits;
  TextObject* m_pRequest;
  TextObject* m_pTimer;
  float m_FuelPerLap = 1.0f;
  int m_Kind = -1;
  int m_Active = 0;
  int m_Latch = 1;
  int m_Choice = 0;
  int m_Marker = 1;
  int m_State = 0;
  float m_TargetFuel = 30.0f;
  float m_SelectedFuel = 30.0f;
  float m_StopStart = 0.0f;
  float m_StopEnd = 0.0f;
  float m_TimerAlpha = 0.0f;
  int m_Drew = 0;
  char m_TimerText[16] = {};
};
