// A car on its own on a flat test ground: the championship's descriptions and set-up
// files, the default car shapes, and a surface of square cells in bands of surface kinds.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/files/io_MemoryStream.h"
#include "server/ai/ai_Tracking.h"
#include "server/physics/col_TrackSurface.h"
#include "server/physics/sim_Setup.h"
#include "server/physics/sv_Piece.h"
#include "server/physics/vantrasv_CarDynamics.h"
#include "tests/server/race/RaceDataDisc.h"
#include "tools/descriptions/DescriptionWriter.h"
#include "tools/descriptions/SetupWriter.h"
#include "tools/track/CarShapes.h"
#include "tools/track/SurfaceWriter.h"
#include "world/weather/wx_Weather.h"

namespace cartest {

// columns x rows cells of size metres from (x0, 0), flat at height 0; kindOf(column,
// row) gives each cell's surface kind.
inline track::Surface Ground(int columns, int rows, float size, float x0,
                             const std::function<int(int, int)>& kindOf) {
  track::Surface s;
  for (int r = 0; r <= rows; ++r) {
    for (int c = 0; c <= columns; ++c) {
      s.vertices.push_back({x0 + size * static_cast<float>(c), 0.0f, size * static_cast<float>(r)});
    }
  }
  auto at = [columns](int c, int r) { return r * (columns + 1) + c; };
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      track::SurfaceTriangle a;
      a.vertex[0] = at(c, r);
      a.vertex[1] = at(c + 1, r);
      a.vertex[2] = at(c, r + 1);
      a.kind = static_cast<std::uint8_t>(kindOf(c, r));
      track::SurfaceTriangle b = a;
      b.vertex[0] = at(c + 1, r);
      b.vertex[1] = at(c + 1, r + 1);
      b.vertex[2] = at(c, r + 1);
      s.triangles.push_back(a);
      s.triangles.push_back(b);
    }
  }
  track::CompleteSurface(s);
  return s;
}

inline bool LoadGround(const track::Surface& ground) {
  const std::vector<std::uint8_t> bytes = track::SurfaceFileBytes(ground);
  io_MemoryStream stream(const_cast<std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), false);
  return col_TrackSurface::Get()->Read(&stream, "ground");
}

// The demo disc's descriptions and set-up files with the default car shapes.
// More files may join them (a track's, say).
inline host::RunResult RunWithCars(const std::function<void()>& body,
                                   std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files = {}) {
  iso::Tree tree;
  wad::PackWriter pack;
  descriptions::AddDescriptions(pack);
  descriptions::AddSetups(pack);
  for (auto& [name, bytes] : track::CarShapeFiles(track::kDefaultCarModel)) pack.Add(name, std::move(bytes));
  for (auto& [name, bytes] : files) pack.Add(name, std::move(bytes));
  mkdisc::AddPackArchive(tree, pack);
  return RunWithDiscTree(tree, [&] {
    wx_Weather::ForgetMachine();
    body();
    sim_Setup::Destroy();
  });
}

// Lane i (wheel i) of a per-wheel quadword.
inline float Lane(const Vec4& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : i == 2 ? v.z : v.w; }

// One 1/60 s step of a lone car: its driving step and three sub-steps. The tests script
// the car's controls themselves, so the driving step runs without the driver record's
// decision (the record stays bound for the surface handling of the sub-steps).
inline void Step(vantrasv_CarDynamics& car) {
  ai_Tracking* record = car.Tracking();
  car.SetTracking(nullptr);
  car.TickStep();
  car.SetTracking(record);
  for (int s = 0; s < 3; ++s) {
    car.PreStep();
    car.ContactStep();
    car.Integrate();
  }
}

}  // namespace cartest
