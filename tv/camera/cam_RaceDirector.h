// The race director's camera, "vantra_director": watches the car it is pointed at from the
// trackside camera position nearest to it (of the track's "cameras" set), or from high
// behind the car when the track has none.
#pragma once

#include "core/maths/Matrix44.h"
#include "render/camera/cam_Camera.h"

class trk_GridPositions;

class cam_RaceDirector : public cam_Camera {
 public:
  explicit cam_RaceDirector(trk_GridPositions* positions);
  ~cam_RaceDirector() override;
  void SetUpViewport() override;
  void Activate() override {}
  void Render() override;
  void Deactivate() override {}
  // The car watched (its body matrix; null: none). The player index is kept.
  void SetTarget(int player, const Matrix44* car);
  const Matrix44* Target() const { return m_pTarget; }
  // This frame's camera matrix (looking along row 2).
  void ViewMatrix(Matrix44& out) const;

 private:
  trk_GridPositions* m_pPositions;
  const Matrix44* m_pTarget = nullptr;
  int m_Player = 0;
};
