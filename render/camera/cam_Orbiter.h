// The orbiter: a free debug camera named "orbiter" that circles the world origin at a
// distance and always looks at it. It moves under console-bound controls (the mouse
// axes turn it, the up and down arrows move it in and out) and under the pad in port 0
// (buttons 0 and 1 move it in and out, 10 and 12 turn it). Nothing limits the distance
// or the angles: the distance may pass through 0 and turn negative.
//
// The controls are registered in the console zone of the camera's name and the keys
// bound only while the camera is current.
#pragma once

#include "core/input/inp_AxisControl.h"
#include "core/input/inp_ButtonControl.h"
#include "render/camera/cam_Camera.h"

class con_Console;
class inp_PadManager;
class scn_Scene;

class cam_Orbiter : public cam_Camera {
 public:
  cam_Orbiter();
  ~cam_Orbiter() override;

  // Viewport (0, 0, 512, 512).
  void SetUpViewport() override;
  // SetUpViewport; the four controls registered and their keys bound.
  void Activate() override;
  // Moves by this frame's control values, then places the view, makes it current,
  // clears it and draws the scene.
  void Render() override;
  // The four controls removed and their keys unbound.
  void Deactivate() override;

  float GetDistance() const { return m_Distance; }
  float GetLongitude() const { return m_Longitude; }
  float GetLatitude() const { return m_Latitude; }

 private:
  float m_Distance = 20.0f;
  float m_Longitude = 0.785398f;  // pi / 4
  float m_Latitude = 0.523599f;   // pi / 6
  inp_AxisControl m_OrbitLongitude{1.0f};
  inp_AxisControl m_OrbitLatitude{1.0f};
  inp_ButtonControl m_MoveIn;
  inp_ButtonControl m_MoveOut;
  scn_Scene* m_pScene;
  con_Console* m_pConsole;
  inp_PadManager* m_pPads;
  bool m_Active = false;
};
