// The session screens of practice, qualifying and warm-up (session kinds 1 to 6): the
// player's car starts in its garage, and between runs the player sees the session pause
// screen (the timing table and the buttons drive out, garage, double speed, skip to the
// end and end the session), drawn through a camera of its own, "Qualscreens". The race
// server owns the screen and the camera, shows and hides them, and runs the button the
// player chose once a frame: it changes the steps per frame, switches collisions off
// while time runs fast, and closes or ends the session.
#pragma once

class cam_Camera;
class scr_SessionPause;
struct sv_RaceState;
class vantrasv_CarDynamics;
class vantrasv_Server;

class sv_QualScreens {
 public:
  // No screen; the camera "Qualscreens" is made and added to the camera manager (not
  // selected).
  explicit sv_QualScreens(vantrasv_Server* server = nullptr);
  // The camera leaves the manager and is deleted with its view; the screen is deleted.
  ~sv_QualScreens();
  sv_QualScreens(const sv_QualScreens&) = delete;
  sv_QualScreens& operator=(const sv_QualScreens&) = delete;

  // The session pause screen for the race state.
  void CreateScreen(sv_RaceState& state);
  // Mode 1 shows the screen (camera "Qualscreens"), 0 hides it (camera "player"); every
  // client gets msg_SessionScreenMode, changed or not. Without a screen, nothing.
  void SetMode(int mode);
  // A timed event 1.5 s ahead hides the screen; choices wait 2 s from now.
  void ScheduleHide();
  // The per-frame state machine for the player's car while the screens are up.
  void Update(vantrasv_CarDynamics* car);

  bool HasScreen() const { return m_pScreen != nullptr; }
  scr_SessionPause* Screen() const { return m_pScreen; }
  int Mode() const;
  int DriveOut() const { return m_DriveOut; }
  cam_Camera* Camera() const { return m_pCamera; }

 private:
  vantrasv_Server* m_pServer;
  scr_SessionPause* m_pScreen = nullptr;
  int m_DriveOut = 1;  // the player may drive out (0 once under 10 s are left)
  cam_Camera* m_pCamera;
};
