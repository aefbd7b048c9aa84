/*
 * Implements developer scene markers: line ends and lines from a computer driver's car, shape and
 * curve holders that return their cache entries when destroyed, a closed loop drawn through
 * points, and a helper that draws transformed points. dbg_DriverLines computes its ends in Ends
 * and Draw only joins them to the car's position. dbg_PathLoop turns its points into line pairs in
 * LineVertices before handing them to the renderer.
 */
#include "tv/debug/dbg_Markers.h"

#include "core/maths/Matrix44.h"
#include "render/device/Renderer.h"
#include "render/draw/gfx_Draw.h"
#include "server/ai/ai_Tracking.h"
#include "server/physics/col_SolidCache.h"
#include "server/physics/crv_Curve.h"
#include "server/physics/crv_CurveCache.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "server/race/race_LapTracker.h"
#include "server/race/sv_RaceState.h"
#include "server/race/vantrasv_Server.h"

dbg_DriverLines::dbg_DriverLines(ai_Tracking* driver) : scn_Renderable(24), m_pDriver(driver) {}

int dbg_DriverLines::Ends(Vec4 (&ends)[2], unsigned (&colours)[2]) const {
  // The record is used only while it is one of the race server's cars: the marker may
  // outlive the session that made it.
  vantrasv_Server* server = vantrasv_Server::Get();
  // The driver counts as live if any lap tracker's car has this tracking record; every tracker is
  // checked.
  bool live = false;
  if (server != nullptr) {
    for (const race_LapTracker* t : server->RaceState().lapTrackers)
      live = live || (t != nullptr && t->car != nullptr && t->car->Tracking() == m_pDriver);
  }
  if (!live || m_pDriver == nullptr) return 0;
  vantrasv_CarDynamics* car = m_pDriver->car;
  const crv_Curve* line = server->RacingLine();
  if (car == nullptr || line == nullptr) return 0;
  int n = 0;
  // End 0 comes from the driver record's line point, end 1 from the car's own tracker, or -1 when
  // the car has none.
  const int points[2] = {m_pDriver->linePoint, car->Tracker() != nullptr ? car->Tracker()->linePoint : -1};
  const unsigned kColours[2] = {0xFF0000FFu, 0xFFFF00FFu};
  for (int i = 0; i < 2; ++i) {
    // An index outside the racing line is skipped and the next end moves down a place, so a single
    // valid end from the tracker lands in ends[0] with the second colour.
    if (points[i] < 0 || points[i] >= line->PointCount()) continue;
    ends[n] = line->Point(points[i]);
    colours[n++] = kColours[i];
  }
  return n;
}

void dbg_DriverLines::Draw() {
  Vec4 ends[2];
  unsigned colours[2];
  const int n = Ends(ends, colours);
  if (n == 0) return;
  // Ends returns nonzero only when the driver and its car are non-null, so both can be read here.
  const Vec4& p = m_pDriver->car->Position();
  const float from[3] = {p.x, p.y, p.z};
  for (int i = 0; i < n; ++i) {
    const float to[3] = {ends[i].x, ends[i].y, ends[i].z};
    gfx_Draw::Get()->Line3D(from, to, colours[i]);
  }
}

dbg_ShapeMarker::dbg_ShapeMarker(void* held) : scn_Renderable(27), m_pHeld(held) {}

dbg_ShapeMarker::~dbg_ShapeMarker() {
  // Each slot is released once and nulled, so later reads through Shape see null.
  for (col_SolidShape*& shape : m_pShapes) {
    if (shape != nullptr) col_SolidCache::Get()->Release(shape);
    shape = nullptr;
  }
}

dbg_PathLoop::dbg_PathLoop() : scn_Renderable(24) {}

dbg_PathLoop::~dbg_PathLoop() {
  if (m_pCurves != nullptr) crv_CurveCache::Get()->Release(m_pCurves);
}

void dbg_PathLoop::SetCurves(crv_CurveSet* curves) {
  // Setting the same set again keeps it; a different set, or null, releases the one held.
  if (m_pCurves != nullptr && m_pCurves != curves) crv_CurveCache::Get()->Release(m_pCurves);
  m_pCurves = curves;
}

std::vector<Vec4> dbg_PathLoop::LineVertices() const {
  std::vector<Vec4> vertices;
  const std::size_t n = m_Points.size();
  // Pairs each point with the next, wrapping at the end: three points give 0-1, 1-2, 2-0 as six
  // vertices. One point gives a zero-length pair and no points give none, so the modulo never
  // divides by zero.
  for (std::size_t i = 0; i < n; ++i) {
    vertices.push_back(m_Points[i]);
    vertices.push_back(m_Points[(i + 1) % n]);
  }
  return vertices;
}

void dbg_PathLoop::Draw() {
  if (!m_Drawing) return;
  // Each vertex: the colour (51, 255, 51, 255) as four ints, then the position.
  struct Vertex {
    int colour[4];
    Vec4 position;
  };
  std::vector<Vertex> list;
  for (const Vec4& v : LineVertices()) list.push_back(Vertex{{51, 255, 51, 255}, v});
  // The stride is sizeof(Vertex), so the renderer steps over the colour ints and the position of
  // each vertex.
  Renderer::Get()->DrawPrimitives(2, 0x1e2, list.data(), static_cast<int>(list.size()), static_cast<int>(sizeof(Vertex)));
}

void dbg_DrawPoints(const std::vector<Vec4>& points, const Matrix44& matrix) {
  for (const Vec4& p : points) {
    Vec4 out;
    // The transformed copy is drawn; the input points are left as they are.
    Matrix44::Transform(matrix, out, p);
    const float position[3] = {out.x, out.y, out.z};
    gfx_Draw::Get()->Point3D(position, 0xFFFFFFFFu, 0.1f);
  }
}
