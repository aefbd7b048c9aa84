// The race director's camera, "vantra_director": the television camera of a race. It
// follows one car (its target) from the track's trackside camera positions: when the car
// passes a "cam +<n>" event its camera number becomes n, and the director cuts to camera
// position n and picks one of that position's shots at random (the track's camera script,
// cam_DirectorPosition.h). Within a shot it frames the car with a field of view worked out
// from the distance, follows it with a damped spring, may rise or sink as the car comes
// near, rides with it, or looks at a fixed point, and wobbles when a car rushes past.
//
// Its random choices draw from the program's generator seeded with one word that all
// director cameras share (0 at start): the same frames and camera numbers give the same
// shots. Before the green light every cut takes the position's first shot.
#pragma once

#include <vector>

#include "core/maths/Matrix44.h"
#include "core/maths/Vector.h"
#include "tv/camera/cam_DirectorPosition.h"
#include "tv/camera/cam_RaceCamera.h"

// Set while the weekend introduction's animation covers the screen: the director camera
// then draws only the overlay layers.
extern int g_FlcOverlayActive;

class cam_RaceClient;
class trk_GridPositions;
struct snd_Listener;

// How a tracking shot frames its car.
struct cam_ShotKind {
  char name[20];
  float framingSize;  // world units; 0: the widest view always
  float aimDamping;   // per frame
  float aimStiffness; // per frame
  float lead;         // frames
  float fovRate;      // per frame
  int twoCar;         // 1: a close second car may be framed with the target
};

class cam_RaceDirector : public cam_RaceCamera {
 public:
  static constexpr int kShotKinds = 11;

  // Reads the track's camera script (fatal when it is missing) unless the client has no
  // race description; registers with the camera manager, not selected.
  cam_RaceDirector(const trk_GridPositions* positions, cam_RaceClient* client);
  ~cam_RaceDirector() override;
  void SetUpViewport() override;
  void Activate() override;
  void Render() override;
  void Deactivate() override;
  void PostRender() override;
  int GetShotTextId(int player) override { return 125; }
  hud_ViewedCar* GetTarget(int player) override { return m_pTarget; }
  // Refuses (0) a ghost car that is not shown; else forgets the position so that the next
  // render cuts to the car's camera.
  int SetTarget(int player, hud_ViewedCar* car) override;

  // Render's steps before drawing: the seed, the televised car, a cut when the target's
  // camera number changed, the shot's update unless paused, the view's matrix.
  void Advance();
  // Render's steps after drawing: the switch request is done with, the nearby cars scanned.
  void EndFrame();
  // Reads "tracks\cameras\cam<track>.txt" into the positions and anchors them.
  void ReadScript();
  void AnchorPositions();
  // The racing-line point at the position's start; a position without one (or a track
  // without a racing line) gives the target's place, else the camera point.
  Vec4 PositionPoint(int index) const;
  // Cuts to camera position n (nothing when it is the current one).
  void SetPosition(int n);
  // Picks a shot at the current position.
  void SwitchCamera();
  // Places the eye, the aim and the field of view for this frame.
  void UpdateShot(int justSwitched);
  float WidenNear(float fov, float distance) const;
  void ApplyWobble(Matrix44& matrix) const;
  // Looks at one car of the client's list a frame: the second car, the nearest mover,
  // the wobble.
  void ScanNearbyCars();
  // The client drops a car: every reference to it goes.
  void ForgetCar(const hud_ViewedCar* car);

  // A position that can be cut to: one of the script's and one of the track's points.
  bool IsValidPosition(int n) const;
  void FillListener(snd_Listener& out) const;

  const std::vector<cam_DirectorPosition>& Positions() const { return m_Positions; }
  const cam_ShotKind& Kind(int i) const { return m_Kinds[i]; }
  int Position() const { return m_Position; }
  int Shot() const { return m_Shot; }
  // The current shot (null when none).
  const cam_DirectorShot* CurrentShot() const;
  hud_ViewedCar* SecondCar() const { return m_pSecondCar; }
  hud_ViewedCar* NearestMover() const { return m_pNearestMover; }
  const Vec4& Eye() const { return m_Eye; }
  const Vec4& LookPoint() const { return m_LookPoint; }
  // The kept field of view of a framing shot, and the view's own.
  float Fov() const { return m_Fov; }
  float ViewFov() const;
  float Height() const { return m_Height; }
  float WobbleAmplitude() const { return m_WobbleAmplitude; }
  const Vec4& RideOffset() const { return m_RideOffset; }
  // This frame's camera matrix as set on the view.
  const Matrix44& ViewMatrix() const;

  // The seed word the director cameras share.
  static int Seed();
  static void SetSeed(int seed);

 private:
  const trk_GridPositions* m_pPositionsSource;
  cam_RaceClient* m_pClient;
  hud_ViewedCar* m_pTarget = nullptr;
  int m_Position = -1;
  int m_Shot = -2;
  hud_ViewedCar* m_pSecondCar = nullptr;
  cam_ShotKind m_Kinds[kShotKinds];
  std::vector<cam_DirectorPosition> m_Positions;
  int m_SwitchRequest = 0;
  Vec4 m_Eye{0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 m_LookPoint{0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 m_AimOffset{0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 m_PositionPoint{0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 m_Aim{0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 m_AimVelocity{0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 m_RideDirection{0.0f, 0.0f, 0.0f, 0.0f};
  Vec4 m_RideOffset{0.0f, 0.0f, 0.0f, 0.0f};
  float m_Height = 0.0f;
  float m_Fov = kDirectorWidestFov;
  float m_WobbleAmplitude = 0.0f;
  hud_ViewedCar* m_pScannedCar = nullptr;
  hud_ViewedCar* m_pNearestMover = nullptr;
  int m_ReportedNumber = -1;  // the last unknown camera number reported
};
