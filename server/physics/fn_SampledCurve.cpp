#include "server/physics/fn_SampledCurve.h"

#include <cmath>

#include "server/physics/fn_LinearCurve.h"

fn_SampledCurve::fn_SampledCurve(const fn_PointList& points, int count) { Build(points, count); }

fn_SampledCurve::fn_SampledCurve(const char* fileName, int count) {
  fn_PointList points;
  fn_LoadPoints(fileName, points);
  Build(points, count);
}

void fn_SampledCurve::Build(const fn_PointList& points, int count) {
  if (count <= 0 || points.empty()) return;
  const float first = points.front().x;
  const float last = points.back().x;
  // mend: a table of one entry divided by N - 1 = 0, and points of equal x gave a step
  // of 0 and an infinite inverse; a step below 1 (those cases, or points running
  // backwards) is 1.
  float step = count > 1 ? std::ceil((last - first) / static_cast<float>(count - 1)) : 1.0f;
  if (!(step >= 1.0f)) step = 1.0f;
  m_InverseStep = 1.0f / step;
  m_Origin = first;
  fn_LinearCurve linear(points);
  m_Table.resize(static_cast<std::size_t>(count));
  float x = first;
  for (int i = 0; i < count; ++i) {
    m_Table[static_cast<std::size_t>(i)] = linear.Evaluate(x);
    x += 1.0f / m_InverseStep;
  }
}

float fn_SampledCurve::Evaluate(float x) {
  if (m_Table.empty()) return 0.0f;
  // mend: the index was used as it stood, so an x outside the table read outside it.
  // It is brought to the table's nearer end (a NaN to its start).
  const float f = std::floor((x - m_Origin) * m_InverseStep);
  const int last = Count() - 1;
  int i = 0;
  if (f >= static_cast<float>(last)) {
    i = last;
  } else if (f > 0.0f) {
    i = static_cast<int>(f);
  }
  m_Index = i;
  return m_Table[static_cast<std::size_t>(i)];
}
