// The player camera's common part: a camera that follows one car per local player from
// one of a set of view positions behind and above it (or the held second view, looking
// back), with three sets of view offsets (race, director, replay). The car is given as
// its body matrix (row vectors: rows 0-2 the axes, z forward, row 3 the position); a
// player without a car shows nothing but the scene from where the camera last stood.
//
// Positions: 0 near chase, 1 far chase, 2 high chase. NextPosition reports wrapping to
// the first, PreviousPosition reaching the last.
#pragma once

#include "core/maths/Matrix44.h"
#include "render/camera/cam_Camera.h"

class cam_PlayerView : public cam_Camera {
 public:
  static constexpr int kPositions = 3;
  enum ViewSet { kRaceViews = 0, kDirectorViews = 1, kReplayViews = 2 };

  // players: 1, or 2 for the split screen.
  cam_PlayerView(const char* name, int players);
  ~cam_PlayerView() override;

  void SetUpViewport() override;
  void Activate() override;
  void Render() override;
  void Deactivate() override;

  // The car a player's view follows (its body matrix; null: none).
  void SetTarget(int player, const Matrix44* body);
  const Matrix44* Target(int player) const;
  // Steps the player's view position: 1 when it wrapped to the first / reached the last.
  int NextPosition(int player);
  int PreviousPosition(int player);
  // A position drawn from the program's generator.
  void RandomPosition(int player);
  int Position(int player) const;
  // The held second view: shown while on.
  void SetHeldView(int player, int on);
  int IsHeldView(int player) const;
  // The three view-offset sets.
  void UseRaceViews() { m_ViewSet = kRaceViews; }
  void UseDirectorViews() { m_ViewSet = kDirectorViews; }
  void UseReplayViews() { m_ViewSet = kReplayViews; }
  int ViewSet() const { return m_ViewSet; }
  // The next-corner sign of the player's car view (kept; the car view draws it).
  void SetCornerSignEnabled(int player, int on);
  int CornerSignEnabled(int player) const;
  // The player's view back to the first position and the normal view.
  void ResetView(int player);
  // The camera's world matrix for a player this frame (its view looks along row 2).
  void ViewMatrix(int player, Matrix44& out) const;

 private:
  static bool Valid(int player) { return player == 0 || player == 1; }

  int m_Players;
  int m_ViewSet = kRaceViews;
  const Matrix44* m_pTarget[2] = {};
  int m_Position[2] = {};
  int m_Held[2] = {};
  int m_CornerSign[2] = {1, 1};
  Matrix44 m_Last[2];
  gfx_View* m_pSecondView = nullptr;
};
