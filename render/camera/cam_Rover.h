// The rover: a free debug camera named "rover" that flies with a position and an
// orientation of its own. The mouse axes look round, the arrow keys and the keys "7" and
// "1" move it, and the pad in port 0 flies it: pressure buttons move it forward and
// sideways and turn it, buttons 10 and 11 narrow and widen the field of view.
//
// Its speed (units a second) is the console variable rover::speed (default 100),
// registered while the rover exists. The controls are registered in the console zone
// of the camera's name and the keys bound only while the camera is current.
#pragma once

#include "core/maths/Quaternion.h"
#include "core/maths/Vector.h"
#include "core/input/inp_AxisControl.h"
#include "core/input/inp_ButtonControl.h"
#include "render/camera/cam_Camera.h"

class con_Console;
class inp_PadManager;
class scn_Scene;

class cam_Rover : public cam_Camera {
 public:
  // At (0, 0, 3), field of view 0.4636476, near 0.5, far 500.
  cam_Rover();
  // At position with the given angles and view, then runs "rover_cvars.ini".
  cam_Rover(const Vec3& position, float yaw, float pitch, float roll, float nearDistance, float farDistance,
            float fov);
  ~cam_Rover() override;

  // Viewport (0, 0, 512, 512).
  void SetUpViewport() override;
  // SetUpViewport; the eight controls registered and their keys bound.
  void Activate() override;
  // The eight controls removed and their keys unbound.
  void Deactivate() override;
  // Turns and moves by this frame's control and pad values.
  void Update(float dt) override;
  // Places the view (its perspective always near 0.5, far 500), makes it current on
  // viewport 0, clears it and draws the scene.
  void Render() override;

  void SetYaw(float yaw) { m_Yaw = yaw; }
  float GetYaw() const { return m_Yaw; }
  float GetPitch() const { return m_Pitch; }
  float GetFov() const { return m_Fov; }
  float GetSpeed() const { return m_Speed; }
  const Vec3& GetPosition() const { return m_Position; }
  const Quaternion& GetOrientation() const { return m_Orientation; }

 private:
  void RegisterSpeed();

  Vec3 m_Position{0.0f, 0.0f, 3.0f};
  Quaternion m_Orientation{1.0f, 0.0f, 0.0f, 0.0f};
  float m_Fov = 0.4636476f;
  float m_Yaw = 0.0f;
  float m_Pitch = 0.0f;
  float m_Roll = 0.0f;  // enters only the Euler record
  float m_Speed = 100.0f;
  inp_AxisControl m_LookUpDown{1.0f};
  inp_AxisControl m_LookLeftRight{1.0f};
  inp_ButtonControl m_Forwards;
  inp_ButtonControl m_Backwards;
  inp_ButtonControl m_Upwards;
  inp_ButtonControl m_Downwards;
  inp_ButtonControl m_StrafeLeft;
  inp_ButtonControl m_StrafeRight;
  scn_Scene* m_pScene;
  con_Console* m_pConsole;
  inp_PadManager* m_pPads;
  bool m_Active = false;
  bool m_OwnsSpeed = false;  // rover::speed is this rover's variable
};
