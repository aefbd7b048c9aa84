// The piecewise-linear function curve: one segment {x0, y0, slope} for each pair of
// consecutive points. Between points it interpolates; beyond the last point the last
// segment goes on, and at or below the first point's x the first segment does.
#pragma once

#include "server/physics/fn_Curve.h"

class fn_LinearCurve : public fn_Curve {
 public:
  explicit fn_LinearCurve(const fn_PointList& points);
  explicit fn_LinearCurve(const char* fileName);

  // Searches the segments from the last towards the first for the first one whose x0
  // lies strictly below x and answers y0 + (x - x0) x slope; the index found is kept
  // as the cursor. A curve of one point answers its y, one of none 0.
  float Evaluate(float x) override;

  int SegmentCount() const { return static_cast<int>(m_Segments.size()); }
  int Cursor() const { return m_Cursor; }

 private:
  struct Segment {
    float x0;
    float y0;
    float slope;
  };

  void Build(const fn_PointList& points);

  std::vector<Segment> m_Segments;
  std::vector<float> m_Starts;  // each segment's x0
  int m_Last = -1;              // index of the last segment
  int m_Cursor = 0;
  float m_Single = 0.0f;        // the answer of a curve without segments
};
