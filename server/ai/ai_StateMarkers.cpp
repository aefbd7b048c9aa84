/*
 * Builds the computer drivers' section list and width table from the loaded track's racing line,
 * its event list and its inner and outer lines. Build walks the events "ai s0", "ai s1", ... and
 * turns each one into a section whose three path pieces FillPath measures through ai_PathSpline.
 * BuildWidths then takes every racing-line point, finds its section, and records the nearest inner
 * and outer points within that section's pieces. Load empties both tables before Build, which
 * appends sections; the destructor frees them too.
 */
#include "server/ai/ai_StateMarkers.h"

#include <cmath>
#include <cstdio>

#include "core/maths/math_Float.h"
#include "server/ai/ai_PathSpline.h"
#include "server/physics/crv_Curve.h"
#include "server/race/sv_TrackState.h"
#include "server/race/trk_EventList.h"
#include "server/race/vantrasv_Server.h"

namespace {

// The width on each side, in metres, given to every point when a track has no sections; WidthAt
// also returns it for a point outside the table.
constexpr float kNoSectionWidth = 5.0f;

// Points from start to end along a curve of count points, round its end when end < start.
int PieceLength(int start, int end, int count) { return end >= start ? end - start : (count - start) + end; }

// Distance in the ground plane: the heights (y) of both points are ignored.
float FlatDistance(const Vec4& a, const Vec4& b) {
  const float dx = a.x - b.x;
  const float dz = a.z - b.z;
  return Float_Sqrt(dx * dx + dz * dz);
}

// The piece of path between the points nearest two racing-line points.
void FillPath(ai_SectionPath& out, const crv_Curve* path, int start, int end) {
  // The piece is zeroed first, so a missing or empty path keeps its indices but leaves length,
  // radius, turn and the end coordinates at 0.
  out = ai_SectionPath{};
  out.path = path;
  out.startIndex = start;
  out.endIndex = end;
  if (path == nullptr || path->PointCount() == 0) return;
  // Example: start 90 and end 10 on a 100-point curve give (100 - 90) + 10 = 20 points round the
  // end.
  out.length = static_cast<float>(PieceLength(start, end, path->PointCount()));
  out.startX = path->Point(start).x;
  out.startZ = path->Point(start).z;
  out.endX = path->Point(end).x;
  out.endZ = path->Point(end).z;
  const ai_PathPiece piece{path, start, end};
  out.radius = ai_PathSpline::Radius(piece);
  out.turn = ai_PathSpline::Turn(piece);
}

// -1 when the side line is absent; FillPath then returns before it reads any point.
int Nearest(const crv_Curve* path, const Vec4& p) { return path != nullptr ? path->NearestPoint(p) : -1; }

}  // namespace

void ai_StateMarkers::Load(vantrasv_Server* server) {
  Free();
  Build(server);
}

void ai_StateMarkers::Build(vantrasv_Server* server) {
  if (server == nullptr) return;
  const sv_TrackState& track = server->TrackState();
  const crv_Curve* line = track.racingLine;
  const trk_EventList* events = track.racingLineEvents;
  if (line == nullptr || line->PointCount() == 0) return;
  const int count = line->PointCount();
  if (events != nullptr) {
    char name[32];
    std::snprintf(name, sizeof name, "ai s%d", 0);
    // Section 0's point is kept here because the last section ends at it, which closes the lap.
    const int first = events->FindId(name);
    for (int n = 0;; ++n) {
      std::snprintf(name, sizeof name, "ai s%d", n);
      const int start = events->FindId(name);
      // An event beyond the line's points names no point of it: the sections end there.
      if (start < 0 || start >= count) break;
      std::snprintf(name, sizeof name, "ai s%d", n + 1);
      int end = events->FindId(name);
      // The last section has no next event, or a next event past the line's points, so it runs
      // back to section 0's point.
      if (end < 0 || end >= count) end = first;
      ai_Section* section = new ai_Section{};
      // Fixed starting values, the same for every section.
      section->initialSpeed = 999.0f;
      section->initialMark = -1.0f;
      section->number = n;
      FillPath(section->inner, track.innerLine, Nearest(track.innerLine, line->Point(start)),
               Nearest(track.innerLine, line->Point(end)));
      FillPath(section->outer, track.outerLine, Nearest(track.outerLine, line->Point(start)),
               Nearest(track.outerLine, line->Point(end)));
      FillPath(section->racing, line, start, end);
      // Example: a racing radius of 100 gives sqrt(2673), about 51.7. Any radius from about 374
      // up, including the straight radius 10000, is held at 100.
      const float limit = Float_Sqrt(section->racing.radius * 26.73f);
      section->cornerSpeedLimit = limit < 100.0f ? limit : 100.0f;
      m_Sections.push_back(section);
    }
  }
  if (m_Sections.empty()) {
    // Without sections, every point gets 5 m on both sides and nearest indices 0. BuildWidths is
    // skipped because it needs a section for each point.
    m_Widths.assign(static_cast<std::size_t>(count), ai_WidthEntry{kNoSectionWidth, kNoSectionWidth, 0, 0});
    return;
  }
  BuildWidths(*line, track.innerLine, track.outerLine);
}

void ai_StateMarkers::BuildWidths(const crv_Curve& line, const crv_Curve* inner, const crv_Curve* outer) {
  const int count = line.PointCount();
  m_Widths.reserve(static_cast<std::size_t>(count));
  // The nearest point of a side line, within the section's piece of it when that piece
  // does not wrap, else over the whole line.
  auto nearestOn = [](const crv_Curve* side, const ai_SectionPath& piece, const Vec4& p) {
    if (side == nullptr || side->PointCount() == 0) return -1;
    // A piece that wraps (start not below end) or that reaches past the side line's points is
    // searched over the whole line instead.
    if (piece.startIndex >= 0 && piece.startIndex < piece.endIndex && piece.endIndex < side->PointCount())
      return side->NearestPointInRange(p, piece.startIndex, piece.endIndex + 1);
    return side->NearestPoint(p);
  };
  for (int i = 0; i < count; ++i) {
    // FindSection always gives a valid index here. BuildWidths runs only with at least one
    // section, and a point outside every range gets the last one.
    const ai_Section* section = m_Sections[static_cast<std::size_t>(FindSection(i))];
    const Vec4& p = line.Point(i);
    ai_WidthEntry entry{kNoSectionWidth, kNoSectionWidth, 0, 0};
    const int in = nearestOn(inner, section->inner, p);
    // When a side line is missing, that side keeps 5 m and index 0.
    if (in >= 0) {
      entry.innerIndex = in;
      entry.innerDistance = FlatDistance(p, inner->Point(in));
    }
    const int out = nearestOn(outer, section->outer, p);
    if (out >= 0) {
      entry.outerIndex = out;
      entry.outerDistance = FlatDistance(p, outer->Point(out));
    }
    m_Widths.push_back(entry);
  }
}

void ai_StateMarkers::Free() {
  for (ai_Section* section : m_Sections) delete section;
  // Swapping with an empty vector releases the storage, which clear() would keep.
  std::vector<ai_Section*>().swap(m_Sections);
  std::vector<ai_WidthEntry>().swap(m_Widths);
}

int ai_StateMarkers::FindSection(int racingPoint) const {
  const int n = SectionCount();
  if (n == 0) return 0;
  for (int i = 0; i < n; ++i) {
    const ai_SectionPath& r = m_Sections[static_cast<std::size_t>(i)]->racing;
    // A wrapping last section has startIndex above endIndex and so matches no point in this test;
    // its points fall through to the return below.
    if (r.startIndex <= racingPoint && racingPoint <= r.endIndex) return i;
  }
  return n - 1;
}

ai_SectionPair ai_StateMarkers::SectionPair(int index) const {
  const int n = SectionCount();
  if (index < 0 || index >= n) return {nullptr, nullptr};
  // After the last section, next is section 0.
  return {m_Sections[static_cast<std::size_t>(index)], m_Sections[static_cast<std::size_t>(index + 1 < n ? index + 1 : 0)]};
}

void ai_StateMarkers::WidthAt(int racingPoint, float& inner, float& outer) const {
  if (racingPoint < 0 || racingPoint >= WidthCount()) {
    inner = outer = kNoSectionWidth;
    return;
  }
  const ai_WidthEntry& e = m_Widths[static_cast<std::size_t>(racingPoint)];
  inner = e.innerDistance;
  outer = e.outerDistance;
}

void ai_StateMarkers::NearestAt(int racingPoint, float& inner, float& outer) const {
  if (racingPoint < 0 || racingPoint >= WidthCount()) {
    inner = outer = 0.0f;
    return;
  }
  const ai_WidthEntry& e = m_Widths[static_cast<std::size_t>(racingPoint)];
  inner = static_cast<float>(e.innerIndex);
  outer = static_cast<float>(e.outerIndex);
}
