// Geometry of a piece of a path curve, as the computer drivers use it: the heading
// change over the piece, the radius of the circle through its first, middle and last
// points, and the distance a car needs to brake from one speed to another.
#pragma once

class crv_Curve;

// A piece of a path: the points from startIndex to endIndex, round the end of the curve
// when endIndex is the smaller.
struct ai_PathPiece {
  const crv_Curve* path;
  int startIndex;
  int endIndex;
};

namespace ai_PathSpline {

// The radius a straight piece is given (no curvature, or no length): a section built
// on it plans straight-line speed.
inline constexpr float kStraightRadius = 10000.0f;

// The heading change, in degrees, from the piece's first segment (start to the next
// point) to its last (end to the next point, point 0 after the curve's last), wrapped
// into -180..180. 0 for a path of fewer than two points.
float Turn(const ai_PathPiece& piece);
// The three-point radius: chord c between the first and last points, sagitta h from the
// middle point to the chord's midpoint, r = h / 2 + c^2 / 8h, at most kStraightRadius.
float Radius(const ai_PathPiece& piece);
// (speedTarget^2 - speedNow^2) / (2 decel), each speed below 2 raised by 2 and a zero
// difference taken as 1. decel is negative, so braking to a lower speed gives a positive
// distance.
float BrakeDistance(float speedNow, float speedTarget, float decel);

}  // namespace ai_PathSpline
