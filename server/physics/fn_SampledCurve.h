// The tabulated function curve: a piecewise-linear curve sampled N times at a
// whole-number spacing, step = ceil((x_last - x_first) / (N - 1)), starting at the first
// point's x; it answers by table lookup. The table may reach past the last point (the
// step is rounded up); there it holds the last segment carried on.
#pragma once

#include "server/physics/fn_Curve.h"

class fn_SampledCurve : public fn_Curve {
 public:
  fn_SampledCurve(const fn_PointList& points, int count);
  fn_SampledCurve(const char* fileName, int count);

  // table[floor((x - x origin) x inverse step)], the index kept; x outside the table
  // takes its nearer end. An empty table answers 0.
  float Evaluate(float x) override;

  int Count() const { return static_cast<int>(m_Table.size()); }
  float Step() const { return 1.0f / m_InverseStep; }
  float Value(int i) const { return m_Table[static_cast<std::size_t>(i)]; }
  int Index() const { return m_Index; }

 private:
  void Build(const fn_PointList& points, int count);

  std::vector<float> m_Table;
  float m_InverseStep = 1.0f;
  float m_Origin = 0.0f;
  int m_Index = 0;
};
