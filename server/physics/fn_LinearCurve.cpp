#include "server/physics/fn_LinearCurve.h"

fn_LinearCurve::fn_LinearCurve(const fn_PointList& points) { Build(points); }

fn_LinearCurve::fn_LinearCurve(const char* fileName) {
  fn_PointList points;
  fn_LoadPoints(fileName, points);
  Build(points);
}

void fn_LinearCurve::Build(const fn_PointList& points) {
  if (points.size() == 1) m_Single = points[0].y;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const fn_Point& a = points[i];
    const fn_Point& b = points[i + 1];
    // mend: two points with the same x gave a slope of (y1 - y0) / 0, infinite or NaN,
    // which any x above them then met. A segment of no width is flat.
    const float slope = b.x != a.x ? (b.y - a.y) / (b.x - a.x) : 0.0f;
    m_Segments.push_back(Segment{a.x, a.y, slope});
    m_Starts.push_back(a.x);
  }
  m_Last = static_cast<int>(m_Segments.size()) - 1;
}

float fn_LinearCurve::Evaluate(float x) {
  // mend: with fewer than two points there was no segment to read, and an x at or below
  // the first point's found none either, so the search ran off the front of the array.
  // Such an x now takes the first segment; a curve without segments its one value.
  if (m_Last < 0) return m_Single;
  int i = m_Last;
  while (i > 0 && !(m_Starts[static_cast<std::size_t>(i)] < x)) --i;
  m_Cursor = i;
  const Segment& s = m_Segments[static_cast<std::size_t>(i)];
  return s.y0 + (x - s.x0) * s.slope;
}
