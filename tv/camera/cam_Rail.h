// The rail camera, "railcam": runs along one of the track's rail curves ("pitrail" and the
// like), staying at the curve's point nearest to the car it follows and looking at it.
#pragma once

#include "core/maths/Matrix44.h"
#include "render/camera/cam_Camera.h"

class crv_Curve;
class crv_CurveSet;

class cam_Rail : public cam_Camera {
 public:
  // Rails are looked up in the track's curve set (null: none).
  explicit cam_Rail(const crv_CurveSet* curves);
  ~cam_Rail() override;
  void SetUpViewport() override;
  void Activate() override {}
  void Render() override;
  void Deactivate() override {}
  // Follows the named rail: whether the track has it (without one the rail is kept).
  int SelectRail(const char* name);
  const crv_Curve* Rail() const { return m_pRail; }
  void SetTarget(int player, const Matrix44* car) { m_pTarget = car; }

 private:
  const crv_CurveSet* m_pCurves;
  const crv_Curve* m_pRail = nullptr;
  const Matrix44* m_pTarget = nullptr;
};
