// The synthetic circuit generator. From a closed centreline with widths (one seeded
// shape per circuit of the championship) it makes every file a circuit needs: the
// surface mesh, the path curves, the event lists, the position sets and the track info.
//
// Every circuit has the same plan, scaled to its shape: a main straight along +z from
// the origin, the loop of the lap turning right off its end and coming back round to its
// start, so the inside of the lap lies to the right of the direction of travel (the
// side the game calls inner). Beside the straight, on the outer side, lies the pit lane
// with 22 garages behind it; the start line is halfway along the garages, the grid
// behind it. Point 0 of the racing line is the start of the straight.
//
// The lap is sized for the HUD's track map: drawn through the map row of the circuit's
// "introNo" it lies inside the map's box, clear of its edges. The plan is laid on the
// ground turned by a quarter turn when the map has too little room along z for the
// straight (the straight then runs along +x), and moved so that the lap lies in the
// middle of the box: the straight starts at originX, originZ.
//
// All arithmetic is IEEE double with our own sine, cosine and arc tangent, so the same
// bytes come out on every machine.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/track/EventListWriter.h"
#include "tools/track/PositionSetWriter.h"
#include "tools/track/SurfaceWriter.h"
#include "tools/track/TrackInfoWriter.h"

namespace circuit {

// The pit lane's fast lane lies this far to the right of the "pitlane" curve (which runs
// along the boxes), so a driver's lateral target in the lane is +4 metres.
inline constexpr float kPitDistance = 4.0f;
inline constexpr int kGridSlots = 24;
inline constexpr int kGarages = 22;
inline constexpr int kTeams = 11;

struct Point {
  float x, y, z;
};

struct Curve {
  std::string name;
  bool closed = false;  // written as flag B: 1 closed, 0 open
  std::vector<Point> points;
};

struct Circuit {
  std::string name;

  // Figures of the lap.
  double lapLength = 0.0;  // metres along the racing line
  int racingLinePoints = 0;
  int startFinishPoint = 0;        // "lap sf"
  int intermediate1Point = 0;      // "lap i1"
  int intermediate2Point = 0;      // "lap i2"
  int pitInPoint = 0;              // "ai pitIn"
  std::vector<int> sectionPoints;  // "ai s0", "ai s1", ...
  double straightLength = 0.0;
  double straightWidth = 0.0;   // tarmac width on the main straight
  double stationSpacing = 0.0;  // metres between the surface's cross-sections
  int turn = 0;                 // quarter turns the plan is laid by: (x, z) -> (z, -x)
  double originX = 0.0;         // where the straight starts (whole metres)
  double originZ = 0.0;
  // Reference sector times (seconds), [sector][skill level]; also in the track info.
  std::array<std::array<float, 4>, 3> sectorTimes{};

  // What the files hold.
  std::vector<Curve> curves;  // racingline, innerline, outerline, pitlane, pitin1-22,
                              // pitout1-22, warmup1-22, podium, stand1north with
                              // stand2north and stand1south with stand2south
  track::Surface surface;
  std::vector<track::TrackEvent> racingLineEvents;  // "racingline"
  std::vector<track::TrackEvent> pitLaneEvents;     // "pitlane"
  std::vector<track::TrackEvent> cameraEvents;      // "camevents" (on the racing line)
  std::vector<track::Position> grid;                // "grid": kGridSlots slots
  std::vector<track::Position> pits;                // "pits": the garage spots, garage 1 first
  std::vector<track::Position> cameras;             // "cameras"
  track::TrackInfo info;

  // The curve of that name, or null.
  const Curve* Find(const std::string& curveName) const;
};

// The same circuit in the plan's own frame: the straight from the origin along +z.
Circuit InPlan(const Circuit& laid);

// The circuit of names::kCircuits[index]. Throws std::runtime_error when no shape of its
// seed passes the checks (never for the championship's circuits).
Circuit Generate(int index);

// The same circuit without its driving surface (no vertices, triangles or planes):
// everything else as Generate makes it, for a part of the work, for the writers that
// need only its figures or curves.
Circuit GenerateWithoutSurface(int index);

}  // namespace circuit
