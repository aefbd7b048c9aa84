#include "server/ai/ai_PathSpline.h"

#include "core/maths/math_Float.h"
#include "server/physics/crv_Curve.h"

namespace {

// The index i taken round a curve of n points.
int Around(int i, int n) {
  i %= n;
  return i < 0 ? i + n : i;
}

float SegmentHeading(const crv_Curve& path, int i) {
  const int n = path.PointCount();
  const Vec4& a = path.Point(Around(i, n));
  const Vec4& b = path.Point(Around(i + 1, n));
  return Float_Atan2(b.x - a.x, b.z - a.z);
}

}  // namespace

float ai_PathSpline::Turn(const ai_PathPiece& piece) {
  if (piece.path == nullptr || piece.path->PointCount() < 2) return 0.0f;
  float turn = SegmentHeading(*piece.path, piece.endIndex) - SegmentHeading(*piece.path, piece.startIndex);
  if (turn > kMath_Pi) turn -= kMath_TwoPi;
  if (turn < -kMath_Pi) turn += kMath_TwoPi;
  return turn * 57.295776f;
}

float ai_PathSpline::Radius(const ai_PathPiece& piece) {
  if (piece.path == nullptr || piece.path->PointCount() == 0) return kStraightRadius;
  const crv_Curve& path = *piece.path;
  const int n = path.PointCount();
  const int start = Around(piece.startIndex, n);
  const int end = Around(piece.endIndex, n);
  const int length = end >= start ? end - start : (n - start) + end;
  const Vec4& a = path.Point(start);
  const Vec4& b = path.Point(end);
  const Vec4& m = path.Point(Around(start + length / 2, n));
  const float cx = b.x - a.x;
  const float cz = b.z - a.z;
  const float c2 = cx * cx + cz * cz;
  const float hx = m.x - (a.x + b.x) * 0.5f;
  const float hz = m.z - (a.z + b.z) * 0.5f;
  const float h = Float_Sqrt(hx * hx + hz * hz);
  // mend: the radius was h / 2 + c^2 / 8h whatever h was: infinite for a straight piece
  // and not a number for a piece of no length, which then made every corner speed and
  // braking decision of that section not a number. Both are now a long straight.
  if (!(h > 1.0e-4f)) return kStraightRadius;
  const float r = h * 0.5f + c2 / (8.0f * h);
  return r < kStraightRadius ? r : kStraightRadius;
}

float ai_PathSpline::BrakeDistance(float speedNow, float speedTarget, float decel) {
  if (speedNow < 2.0f) speedNow += 2.0f;
  if (speedTarget < 2.0f) speedTarget += 2.0f;
  float d = speedTarget * speedTarget - speedNow * speedNow;
  if (d == 0.0f) d = 1.0f;
  return d / (2.0f * decel);
}
