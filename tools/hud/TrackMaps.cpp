/*
 * Draws each HUD track map by projecting a circuit's racing-line points through one row of
 * hud_kMapTable into a 128 x 128 texture, and draws an 8 x 8 dot. Both pictures are quantised and
 * dumped to ".dmp" bytes. TrackMapRow turns a circuit's place in the championship into its map row
 * through the circuit's introNo. AddTrackMaps pairs each circuit with that row, adds the row's map
 * under the row's name, and adds the dot file once at the end.
 */
#include "tools/hud/TrackMaps.h"

#include <cairo.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "core/files/RaceNames.h"
#include "hud/hud_TrackMap.h"
#include "tools/paint/CairoImage.h"
#include "tools/texture/TextureWriter.h"

namespace hudfiles {

namespace {

}  // namespace

// World x is divided by xScale and negated z by yScale, rotated by the row's angle in degrees,
// then shifted by the row's offsets plus 64 to centre it in the 128-texel sprite. Example:
// rotation 0, offsets 0, x = 10 * xScale, z = 0 gives u = 74, v = 64.
void MapTexel(int row, double x, double z, double& u, double& v) {
  const hud_MapRow& r = hud_kMapTable[row];
  const double mx = x / r.xScale;
  const double mz = -z / r.yScale;
  const double radians = r.rotation * 0.017453292519943295;
  const double c = std::cos(radians), s = std::sin(radians);
  // With rotation 0 the products with cos and sin are bypassed, so mx and mz pass through
  // unchanged.
  const double rx = r.rotation != 0.0 ? mx * c + mz * s : mx;
  const double rz = r.rotation != 0.0 ? -mx * s + mz * c : mz;
  u = rx + r.xOffset + 64.0;
  v = rz + r.yOffset + 64.0;
}

// Throws std::runtime_error when the circuit has no "racingline" curve or it has fewer than two
// points.
host::image::Image PaintTrackMap(int row, const circuit::Circuit& circuit) {
  const circuit::Curve* line = circuit.Find("racingline");
  if (line == nullptr || line->points.size() < 2) throw std::runtime_error("track map: no racing line");
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 128, 128);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (std::size_t i = 0; i < line->points.size(); ++i) {
    double u = 0.0, v = 0.0;
    MapTexel(row, line->points[i].x, line->points[i].z, u, v);
    if (i == 0) {
      cairo_move_to(cr, u, v);
    } else {
      cairo_line_to(cr, u, v);
    }
  }
  // Closing the path joins the last point back to the first, so the loop has no gap at the start
  // line.
  cairo_close_path(cr);
  // A dark border under a light track.
  cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.8);
  cairo_set_line_width(cr, 5.0);
  // The path is kept so that the 2.5-wide light stroke runs down the middle of the 5-wide dark
  // one, leaving a 1.25-texel border on each side.
  cairo_stroke_preserve(cr);
  cairo_set_source_rgba(cr, 0.92, 0.92, 0.95, 1.0);
  cairo_set_line_width(cr, 2.5);
  cairo_stroke(cr);
  // The start line.
  double u = 0.0, v = 0.0;
  // The red start dot sits on the first racing-line point, drawn after both strokes so it lies on
  // top.
  MapTexel(row, line->points[0].x, line->points[0].z, u, v);
  cairo_arc(cr, u, v, 2.5, 0, 6.2831853);
  cairo_set_source_rgba(cr, 0.95, 0.2, 0.1, 1.0);
  cairo_fill(cr);
  cairo_destroy(cr);
  host::image::Image image = paint::FromSurface(surface, 128, 128);
  cairo_surface_destroy(surface);
  return image;
}

// A white disc of radius 3.5 centred at 4, 4 with a 1-wide black outline.
host::image::Image PaintBlob() {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_t* cr = cairo_create(surface);
  cairo_arc(cr, 4.0, 4.0, 3.5, 0, 6.2831853);
  cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 1.0);
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 1.0);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  cairo_destroy(cr);
  host::image::Image image = paint::FromSurface(surface, 8, 8);
  cairo_surface_destroy(surface);
  return image;
}

// row is not range-checked here; callers take it from TrackMapRow.
std::string TrackMapName(int row) { return std::string("maps\\") + hud_kMapTable[row].name + ".dmp"; }

std::vector<std::uint8_t> TrackMapBytes(int row, const circuit::Circuit& circuit) {
  return texture::DumpBytes(texture::Quantise(PaintTrackMap(row, circuit)));
}

std::vector<std::uint8_t> BlobBytes() { return texture::DumpBytes(texture::Quantise(PaintBlob())); }

// Returns -1 when the index is outside the circuit list or when its introNo is outside 0 to
// hud_kMapRows - 1, so a negative introNo gives -1.
int TrackMapRow(int circuitIndex) {
  if (circuitIndex < 0 || circuitIndex >= names::kCircuitCount) return -1;
  const int row = names::kCircuitPresentation[circuitIndex].introNo;
  return row >= 0 && row < hud_kMapRows ? row : -1;
}

void AddTrackMaps(wad::PackWriter& pack, const std::vector<circuit::Circuit>& circuits) {
  // mend: the maps were painted from circuits[row], the circuit at the row's place in the
  // championship's order, not the circuit whose introNo is the row, so each map showed
  // another circuit's outline under the dots of the one being raced.
  for (int i = 0; i < static_cast<int>(circuits.size()); ++i) {
    const int row = TrackMapRow(i);
    // Circuit i is drawn through its own introNo's row; circuits with no row add no map.
    if (row >= 0) pack.Add(TrackMapName(row), TrackMapBytes(row, circuits[static_cast<std::size_t>(i)]));
  }
  pack.Add("maps\\blobs.dmp", BlobBytes());
}

}  // namespace hudfiles
