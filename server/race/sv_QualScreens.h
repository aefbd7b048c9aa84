// The session screens of practice, qualifying and warm-up (session kinds 1 to 6): the
// player's car starts in its garage, and between runs the player sees the session pause
// screen (the timing table and the buttons drive out, garage, double speed, skip to the
// end and end the session), drawn through a camera of its own, "Qualscreens". The race
// server owns the screen and the camera and runs the buttons' choices once a frame.
//
// The pause screen itself (drawing, buttons, input) belongs to the HUD, which does not
// have it yet: CreateScreen makes none, and without a screen the mode changes and the
// per-frame state machine do nothing, as they do when a session has no screen.
#pragma once

class cam_Camera;
struct sv_RaceState;
class vantrasv_CarDynamics;

class sv_QualScreens {
 public:
  // No screen; the camera "Qualscreens" is made and added to the camera manager (not
  // selected).
  sv_QualScreens();
  // The camera leaves the manager and is deleted with its view; the screen is deleted.
  ~sv_QualScreens();
  sv_QualScreens(const sv_QualScreens&) = delete;
  sv_QualScreens& operator=(const sv_QualScreens&) = delete;

  // The session pause screen for the race state (none yet).
  void CreateScreen(sv_RaceState& state);
  // Mode 1 shows the screen, 0 hides it; without a screen, nothing.
  void SetMode(int mode);
  // The per-frame state machine while the screens are up; without a screen, nothing.
  void Update(vantrasv_CarDynamics* car);

  bool HasScreen() const { return m_HasScreen; }
  int Mode() const { return m_Mode; }
  cam_Camera* Camera() const { return m_pCamera; }

 private:
  bool m_HasScreen = false;
  int m_Mode = 0;
  cam_Camera* m_pCamera;
};
