/*
 * Builds the four box-shaped collision shapes of a car model and adds them to a pack, first for
 * the default model and then for each team model. Every box goes through SolidShapeBytes with its
 * bounds and its eight corners.
 */
#include "tools/track/CarShapes.h"

#include "core/files/RaceNames.h"
#include "tools/track/SolidShapeWriter.h"
#include "tools/wad/PackWriter.h"

namespace track {

namespace {

// A box's bounds and its eight corners as the shape's points.
std::vector<std::uint8_t> BoxShape(const Point3& minimum, const Point3& maximum) {
  std::vector<Point3> corners;
  // Bit 2 of i takes x from the maximum, bit 1 takes y and bit 0 takes z, so i = 5 (binary 101)
  // gives (max x, min y, max z).
  for (int i = 0; i < 8; ++i) {
    corners.push_back({(i & 4) ? maximum[0] : minimum[0], (i & 2) ? maximum[1] : minimum[1],
                       (i & 1) ? maximum[2] : minimum[2]});
  }
  return SolidShapeBytes(minimum, maximum, corners);
}

}  // namespace

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> CarShapeFiles(const std::string& stem) {
  return {
      {stem + "_body.sld", BoxShape({-0.7f, -0.12f, -2.0f}, {0.7f, 0.75f, 1.6f})},
      {stem + "_ffin.sld", BoxShape({-0.9f, -0.11f, 2.35f}, {0.9f, 0.05f, 2.75f})},
      {stem + "_bfin.sld", BoxShape({-0.45f, 0.45f, -2.25f}, {0.45f, 0.85f, -1.95f})},
      {stem + "_nose.sld", BoxShape({-0.15f, -0.05f, 1.5f}, {0.15f, 0.3f, 2.55f})},
  };
}

void AddCarShapes(wad::PackWriter& pack) {
  // The default model's four files are added first, then four for each name in kCarModels, each
  // under its own stem.
  for (auto& [name, bytes] : CarShapeFiles(kDefaultCarModel)) pack.Add(name, std::move(bytes));
  for (const char* model : names::kCarModels) {
    for (auto& [name, bytes] : CarShapeFiles(model)) pack.Add(name, std::move(bytes));
  }
}

}  // namespace track
