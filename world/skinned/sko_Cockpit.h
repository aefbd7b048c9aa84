// What of the driver the player sees: in the in-car view the cockpit, the driver's arms
// on a turning steering wheel and the inside of the helmet, all swaying with the car's
// accelerations; on cars seen from outside the driver's helmet in that driver's colours.
// One per session (in-car mode for one player, helmet mode for two), a renderable and a
// scene object of render layer 17 ("CockPit"). The client car calls SetSteering and
// DrawInCar for a player's car and DrawHelmet for other cars closer than the cameras'
// helmet distance (50, less on the split screen).
#pragma once

#include "render/scene/scn_Renderable.h"
#include "render/scene/scn_SceneObject.h"
#include "world/skinned/sko_Model.h"

class gfx_Texture;
class sko_Car;
class sko_Client;

class sko_Cockpit : public scn_Renderable, public scn_SceneObject {
 public:
  static constexpr int kDriverIds = 32;
  static constexpr float kPitchMin = -0.15f;
  static constexpr float kPitchMax = 0.2f;
  static constexpr float kRollLimit = 0.5f;

  sko_Cockpit(sko_Client* client, int helmetMode);
  ~sko_Cockpit() override;

  // The session's cockpit, or null.
  static sko_Cockpit* Get();

  // The player's team slot, driver id and car (nothing in game type 0).
  void SetDriver(int team, int driverId, sko_Car* car);
  // The arms' and the wheel's steering towards target (radians) at the car's speed.
  void SetSteering(float target, float speed);
  void DrawInCar(sko_Car* car);
  void DrawHelmet(sko_Car* car);
  // Per drawn car: SetSteering and DrawInCar for a player's car, DrawHelmet for another
  // shown car nearer than 50; nothing for a ghost.
  void DrawCar(sko_Car* car);

  void Draw() override;
  void Update() override;
  // A car that goes is no longer drawn from.
  void ForgetCar(const sko_Car* car) {
    if (m_pCar == car) m_pCar = nullptr;
  }

  // The frame of the arms' steering sweep (0-39) for an angle in radians.
  static float SteeringFrame(float angle);
  // The steering offset of a set-up's index in radians (0 for an index outside 0-11).
  static float SteeringOffset(int index);

  int HelmetMode() const { return m_HelmetMode; }
  int Team() const { return m_Team; }
  int DriverId() const { return m_DriverId; }
  sko_Car* Car() const { return m_pCar; }
  float SteeringAngle() const { return m_SteeringAngle; }
  float LastFrame() const { return m_LastFrame; }
  const Vec4& HeadPosition() const { return m_Head; }
  sko_Model* InsideHelmet() const { return m_pInsideHelmet; }
  sko_Model* OutsideHelmet() const { return m_pOutsideHelmet; }
  sko_Model* Arms() const { return m_pArms; }
  sko_Model* SteeringWheel() const { return m_pSteeringWheel; }
  int HelmetsDrawn() const { return m_HelmetsDrawn; }

 private:
  void LoadHelmets();
  void LoadArms();
  void UpdateHead(sko_Car* car);
  void BindHelmetTextures(int driverId);
  void BindArmTextures();
  // The head's spot of a body matrix: position + 0.75 Z + 0.5 Y.
  static Vec4 HeadOf(const Matrix44& m);
  // The roll's step with its random damping, clamped.
  static float StepRoll(float roll, float lateral);

  sko_Client* m_pClient;
  int m_Team = -1;
  int m_DriverId = -1;
  sko_Car* m_pCar = nullptr;
  int m_HelmetMode;
  int m_HelmetSlots[3] = {-1, -1, -1};
  sko_Model* m_pOutsideHelmet = nullptr;
  sko_Model* m_pInsideHelmet = nullptr;
  sko_CullBox m_CullBox;
  sko_Model* m_pArms = nullptr;
  sko_Model* m_pCockpit = nullptr;
  sko_Model* m_pSteeringWheel = nullptr;
  int m_ArmSlots[4] = {-1, -1, -1, -1};
  gfx_Texture* m_pArmTextures[4] = {};
  gfx_Texture* m_pHelmetTextures[kDriverIds][3] = {};
  float m_SteeringAngle = 0.0f;
  float m_LastFrame = 19.5f;
  Vec4 m_Head{0.0f, 0.0f, 0.0f, 1.0f};
  int m_HelmetsDrawn = 0;
};
