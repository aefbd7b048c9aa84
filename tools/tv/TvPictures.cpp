/*
 * Paints the TV screens' fixed pictures and each circuit's track guide with cairo, quantises them
 * into textures, and stores each one in the pack or on the disc tree. PaintPicture chooses a
 * painter and a size by picture index. PaintGuide draws the racing line on a 384-texel square that
 * is split into a 3 × 3 grid of 128-texel slots. GuidePiece cuts one slot out, and
 * AddGuidePictures writes only the slots that the guide's mask marks. AddTvPictures runs both the
 * fixed pictures and the guides.
 */
#include "tools/tv/TvPictures.h"

#include <cairo.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "core/files/RaceNames.h"
#include "tools/circuit/CircuitGenerator.h"
#include "tools/iso/IsoTree.h"
#include "tools/paint/CairoImage.h"
#include "tools/texture/TextureWriter.h"
#include "tools/wad/PackWriter.h"
#include "tv/intro/tv_TrackGuide.h"

namespace tvfiles {

namespace {

constexpr double kPi = 3.14159265358979;

struct Size {
  int width, height;
};
// Indexed by picture number. The last entry, which the switch in PaintPicture paints in its
// default case, is 32 × 32; the others are 128 × 128.
constexpr Size kSizes[kPictureCount] = {{128, 128}, {128, 128}, {128, 128}, {128, 128},
                                        {128, 128}, {128, 128}, {32, 32}};
// AddTvBitmaps sends names that start with "skins" into the pack as ".dmp" files and adds the
// others to the disc tree.
constexpr const char* kNames[kPictureCount] = {
    "skins\\textures\\hud\\classicbits", "skins\\textures\\hud\\classicbits2", "skins\\textures\\hud\\digitalbits2",
    "screens\\Orvel_logo",               "screens\\sg_1",                       "screens\\sg_2",
    "screens\\sg_num"};

// Four quarter arcs, starting at the top-right corner and going clockwise (cairo's angles grow
// from +x toward +y, which is down). Each arc is joined to the one before by a straight side.
// new_sub_path keeps the outline from starting with a line from the current point.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0.0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0.0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

// A vertical gradient over the rectangle (inclusive texel corners), from top to bottom.
void Gradient(cairo_t* cr, double u0, double v0, double u1, double v1, const double (&top)[3], const double (&bottom)[3],
              double radius) {
  // The gradient ends at v1 + 1 because v1 is an inclusive texel row: rows 0 to 60 cover y from 0
  // to 61. The pattern is released after the fill; cairo holds its own reference while the pattern
  // is the source.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, v0, 0, v1 + 1);
  cairo_pattern_add_color_stop_rgba(p, 0.0, top[0], top[1], top[2], 1.0);
  cairo_pattern_add_color_stop_rgba(p, 1.0, bottom[0], bottom[1], bottom[2], 1.0);
  // The + 1 follows from the inclusive corners: u0 = 0 and u1 = 127 cover 128 texels.
  if (radius > 0.0) RoundedRect(cr, u0, v0, u1 - u0 + 1, v1 - v0 + 1, radius);
  else cairo_rectangle(cr, u0, v0, u1 - u0 + 1, v1 - v0 + 1);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

// A panel strip piece: a bar with a rim line along its top and bottom and evenly spaced
// marks, in the strip's look.
void Strip(cairo_t* cr, double u0, double v0, double u1, double v1, bool digital) {
  const double top[3] = {digital ? 0.05 : 0.85, digital ? 0.25 : 0.68, digital ? 0.3 : 0.1};
  const double bottom[3] = {digital ? 0.0 : 0.45, digital ? 0.1 : 0.33, digital ? 0.14 : 0.02};
  Gradient(cr, u0, v0, u1, v1, top, bottom, 0.0);
  cairo_set_source_rgba(cr, digital ? 0.3 : 1.0, digital ? 0.95 : 0.9, digital ? 1.0 : 0.55, 1.0);
  cairo_rectangle(cr, u0, v0, u1 - u0 + 1, 1);
  cairo_rectangle(cr, u0, v1, u1 - u0 + 1, 1);
  // All rims and marks go into one path and are filled once. Marks start 6 texels in and step 12
  // (classic) or 4 (digital) while x < u1 − 3, running from v0 + 5 to v1 − 4. The classic strip
  // from 0 to 116 gets nine marks, at 6, 18, ..., 102, each 10 texels tall.
  for (double x = u0 + 6; x < u1 - 3; x += digital ? 4 : 12) cairo_rectangle(cr, x, v0 + 5, digital ? 2 : 6, v1 - v0 - 9);
  cairo_fill(cr);
}

// Block capitals of the chequered-flag caption drawn as strokes in the box.
void Capital(cairo_t* cr, char c, double u0, double v0, double u1, double v1) {
  // l, r, t and b inset the box by 2 texels at the sides and 3 at the top and bottom. The line
  // width is w / 2.5 capped at 6, so the narrow I (w = 7) gets 2.8 and W (w = 32) gets 6.
  const double w = u1 - u0, h = v1 - v0, l = u0 + 2, r = u0 + w - 2, t = v0 + 3, b = v0 + h - 3;
  cairo_set_line_width(cr, std::min(6.0, w / 2.5));
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  switch (c) {
    case 'W':
      cairo_move_to(cr, l, t);
      cairo_line_to(cr, l + w * 0.25, b);
      cairo_line_to(cr, u0 + w / 2, t + h * 0.35);
      cairo_line_to(cr, r - w * 0.25 + 2, b);
      cairo_line_to(cr, r, t);
      break;
    case 'I':
      cairo_move_to(cr, u0 + w / 2, t);
      cairo_line_to(cr, u0 + w / 2, b);
      break;
    case 'N':
      cairo_move_to(cr, l + 1, b);
      cairo_line_to(cr, l + 1, t);
      cairo_line_to(cr, r - 1, b);
      cairo_line_to(cr, r - 1, t);
      break;
    case 'E':
      cairo_move_to(cr, r, t);
      cairo_line_to(cr, l + 1, t);
      cairo_line_to(cr, l + 1, b);
      cairo_line_to(cr, r, b);
      cairo_move_to(cr, l + 1, v0 + h / 2);
      cairo_line_to(cr, r - 2, v0 + h / 2);
      break;
    // Any character other than W, I, N or E is drawn as R.
    default:  // 'R'
      cairo_move_to(cr, l + 1, b);
      cairo_line_to(cr, l + 1, t);
      cairo_line_to(cr, r - 3, t);
      cairo_curve_to(cr, r + 1, t, r + 1, v0 + h / 2, r - 3, v0 + h / 2);
      cairo_line_to(cr, l + 1, v0 + h / 2);
      cairo_move_to(cr, u0 + w / 2, v0 + h / 2);
      cairo_line_to(cr, r, b);
      break;
  }
  cairo_set_source_rgba(cr, 1.0, 0.84, 0.0, 1.0);
  cairo_stroke(cr);
}

void Chequer(cairo_t* cr, double x, double y, double w, double h, double square) {
  // Rows and columns continue while a square's start lies inside; min trims the last ones. Colours
  // alternate on i + j, so square (0, 0) is dark. 66 × 44 with side 11 gives 6 × 4 whole squares.
  for (int j = 0; j * square < h; ++j) {
    for (int i = 0; i * square < w; ++i) {
      const double v = (i + j) % 2 == 0 ? 0.05 : 0.95;
      cairo_set_source_rgba(cr, v, v, v, 1.0);
      cairo_rectangle(cr, x + i * square, y + j * square, std::min(square, w - i * square), std::min(square, h - j * square));
      cairo_fill(cr);
    }
  }
}

void PaintClassicBits(cairo_t* cr) {
  // The gap caption's stripes stretch texel (0, 0).
  cairo_set_source_rgba(cr, 1.0, 0.84, 0.0, 1.0);
  cairo_rectangle(cr, 0, 0, 2, 2);
  cairo_fill(cr);
  Strip(cr, 0, 17, 116, 36, false);
  Strip(cr, 0, 39, 92, 58, false);
  // The number plate: a white plate with a dark rim.
  RoundedRect(cr, 95.5, 40.5, 25, 20, 3);
  cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 1.0);
  // fill_preserve keeps the path so that the same outline can then be stroked.
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 1.0);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  // WINNER: the caption draws N twice.
  Capital(cr, 'W', 1, 62, 33, 104);
  Capital(cr, 'I', 35, 62, 42, 104);
  Capital(cr, 'N', 43, 62, 64, 104);
  Capital(cr, 'E', 66, 62, 80, 104);
  Capital(cr, 'R', 82, 62, 100, 104);
}

// The chequered flag on its pole over a laurel ring.
void PaintClassicBits2(cairo_t* cr) {
  cairo_set_source_rgba(cr, 0.9, 0.75, 0.1, 1.0);
  cairo_set_line_width(cr, 6.0);
  // An arc from 0.6 to 2π + 0.2 radians leaves a 0.4-radian gap just below the right-hand side,
  // since angles grow downward.
  cairo_arc(cr, 58, 60, 40, 0.6, 2 * kPi + 0.2);
  cairo_stroke(cr);
  cairo_set_source_rgba(cr, 0.6, 0.6, 0.62, 1.0);
  cairo_rectangle(cr, 26, 14, 4, 86);
  cairo_fill(cr);
  cairo_save(cr);
  cairo_rectangle(cr, 30, 16, 66, 44);
  // The clip limits the chequer to the flag's rectangle, and the restore afterwards lifts it
  // again.
  cairo_clip(cr);
  Chequer(cr, 30, 16, 66, 44, 11);
  cairo_restore(cr);
}

void PaintDigitalBits2(cairo_t* cr) {
  Strip(cr, 1, 84, 116, 102, true);
  Strip(cr, 1, 106, 93, 124, true);
}

// A round emblem: a ring with a swoosh through it.
void PaintLogo(cairo_t* cr) {
  const double top[3] = {0.1, 0.2, 0.55}, bottom[3] = {0.02, 0.05, 0.2};
  cairo_arc(cr, 64, 64, 58, 0, 2 * kPi);
  // The gradient runs from y = 6 to 122, the top and bottom of the disc (64 ± 58).
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 6, 0, 122);
  cairo_pattern_add_color_stop_rgba(p, 0.0, top[0], top[1], top[2], 1.0);
  cairo_pattern_add_color_stop_rgba(p, 1.0, bottom[0], bottom[1], bottom[2], 1.0);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_set_line_width(cr, 5.0);
  cairo_set_source_rgba(cr, 1.0, 0.84, 0.0, 1.0);
  // The ring, 5 wide at radius 55, covers 52.5 to 57.5 and so lies inside the disc's edge at 58.
  cairo_arc(cr, 64, 64, 55, 0, 2 * kPi);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 9.0);
  cairo_set_source_rgba(cr, 0.95, 0.95, 0.95, 1.0);
  cairo_move_to(cr, 22, 84);
  cairo_curve_to(cr, 50, 40, 80, 96, 108, 40);
  cairo_stroke(cr);
}

// The start line: tarmac, the white line with its chequered band and the gantry's legs.
void PaintStartLine(cairo_t* cr, bool second) {
  const double sky[3] = {0.45, 0.65, 0.9}, ground[3] = {0.22, 0.22, 0.24};
  // Top and bottom colours are the same, so these are flat fills. Row 60 is painted twice, and the
  // ground is painted last.
  Gradient(cr, 0, 0, 127, 60, sky, sky, 0.0);
  Gradient(cr, 0, 60, 127, 127, ground, ground, 0.0);
  cairo_save(cr);
  // For the second picture x is mirrored to 128 − x, which reverses the line and the gantry. The
  // chequered band is drawn after the restore and is not mirrored.
  if (second) {
    cairo_translate(cr, 128, 0);
    cairo_scale(cr, -1, 1);
  }
  cairo_move_to(cr, 20, 127);
  cairo_line_to(cr, 60, 60);
  cairo_line_to(cr, 72, 60);
  cairo_line_to(cr, 50, 127);
  cairo_close_path(cr);
  cairo_set_source_rgba(cr, 0.95, 0.95, 0.95, 1.0);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 0.3, 0.3, 0.35, 1.0);
  cairo_rectangle(cr, 84, 20, 5, 60);
  cairo_rectangle(cr, 4, 20, 5, 50);
  cairo_rectangle(cr, 4, 18, 85, 8);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_save(cr);
  // The band covers rows 104 to 111: 32 × 2 squares of side 4.
  cairo_rectangle(cr, 0, 104, 128, 8);
  cairo_clip(cr);
  Chequer(cr, 0, 104, 128, 8, 4);
  cairo_restore(cr);
}

void PaintNumberPlate(cairo_t* cr) {
  // The half-texel offsets keep the 1.5-wide rim aligned with the plate's edge, as with the plate
  // in PaintClassicBits.
  RoundedRect(cr, 1.5, 4.5, 29, 23, 4);
  cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 1.0);
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 1.0);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
}

std::string GuidePictureName(const char* guide, int row, int column) {
  // Rows 0 to 2 become 'a' to 'c' and columns 0 to 2 become '1' to '3', so guide "g" at row 1,
  // column 2 is "skins\\textures\\tracks\\g_b3".
  return std::string("skins\\textures\\tracks\\") + guide + "_" + static_cast<char>('a' + row) +
         static_cast<char>('1' + column);
}

}  // namespace

const char* PictureName(int picture) {
  // Checked here as well as in PaintPicture, since both index the tables directly.
  if (picture < 0 || picture >= kPictureCount) throw std::out_of_range("no TV picture " + std::to_string(picture));
  return kNames[picture];
}

host::image::Image PaintPicture(int picture) {
  if (picture < 0 || picture >= kPictureCount) throw std::out_of_range("no TV picture " + std::to_string(picture));
  const Size size = kSizes[picture];
  // New ARGB32 image surfaces start fully transparent, so anything a painter leaves undrawn stays
  // clear.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
  switch (picture) {
    case kClassicBits: PaintClassicBits(cr); break;
    case kClassicBits2: PaintClassicBits2(cr); break;
    case kDigitalBits2: PaintDigitalBits2(cr); break;
    case kLogo: PaintLogo(cr); break;
    case kStartLine1: PaintStartLine(cr, false); break;
    case kStartLine2: PaintStartLine(cr, true); break;
    default: PaintNumberPlate(cr); break;
  }
  // The context is released first. The surface is freed only after FromSurface has read it.
  cairo_destroy(cr);
  host::image::Image image = paint::FromSurface(surface, size.width, size.height);
  cairo_surface_destroy(surface);
  return image;
}

host::image::Image PaintGuide(const circuit::Circuit& c, unsigned slots) {
  // 384 = 3 × 128: one slot per cell of the 3 × 3 grid.
  constexpr int kSide = 384;
  // The circuit is drawn into the largest rectangle of filled slots, so that no part of
  // it falls on a slot without a picture.
  int best[4] = {0, 0, 2, 2}, bestArea = 0;
  // Tries every block of rows r0..r1 and columns c0..c1; slot (r, c) is bit r × 3 + c. The strict
  // > keeps the first block found among equal areas. With no slot filled, best stays the whole
  // grid. For slots = 27 (bits 0, 1, 3 and 4) the block is rows 0–1 and columns 0–1, with area 4.
  for (int r0 = 0; r0 < 3; ++r0)
    for (int c0 = 0; c0 < 3; ++c0)
      for (int r1 = r0; r1 < 3; ++r1)
        for (int c1 = c0; c1 < 3; ++c1) {
          bool filled = true;
          for (int r = r0; r <= r1; ++r)
            for (int k = c0; k <= c1; ++k) filled = filled && (slots & (1u << (r * 3 + k))) != 0;
          const int area = (r1 - r0 + 1) * (c1 - c0 + 1);
          if (filled && area > bestArea) {
            bestArea = area;
            best[0] = r0, best[1] = c0, best[2] = r1, best[3] = c1;
          }
        }
  const double boxX = best[1] * 128.0, boxY = best[0] * 128.0;
  const double boxW = (best[3] - best[1] + 1) * 128.0, boxH = (best[2] - best[0] + 1) * 128.0;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
  const circuit::Curve* line = c.Find("racingline");
  // A circuit with no "racingline" curve, or with an empty one, gives a fully transparent guide.
  if (line != nullptr && !line->points.empty()) {
    double minX = line->points[0].x, maxX = minX, minZ = line->points[0].z, maxZ = minZ;
    for (const circuit::Point& p : line->points) {
      minX = std::min(minX, static_cast<double>(p.x));
      maxX = std::max(maxX, static_cast<double>(p.x));
      minZ = std::min(minZ, static_cast<double>(p.z));
      maxZ = std::max(maxZ, static_cast<double>(p.z));
    }
    // The circuit fills the rectangle with a margin; north (+z) is up.
    const double scale = std::min((boxW - 24.0) / std::max(maxX - minX, 1.0), (boxH - 24.0) / std::max(maxZ - minZ, 1.0));
    // The scale leaves 12 texels on each side, and flooring the extents at 1 avoids dividing by
    // zero for a line that has no width along an axis. One scale serves both axes, so the shape is
    // not stretched. For a 256-square box and a line spanning 1000 in x and 500 in z, the scale is
    // min(232 / 1000, 232 / 500) = 0.232. ox and oz put the line's centre at the box's centre.
    const double ox = boxX + boxW / 2.0 - (minX + maxX) / 2.0 * scale;
    const double oz = boxY + boxH / 2.0 + (minZ + maxZ) / 2.0 * scale;
    auto at = [&](const circuit::Point& p, double& x, double& y) {
      x = ox + p.x * scale;
      y = oz - p.z * scale;
    };
    // The same closed path is built twice: first a 10-wide dark outline, then a 5-wide white line
    // drawn over it.
    for (int pass = 0; pass < 2; ++pass) {
      bool first = true;
      for (const circuit::Point& p : line->points) {
        double x, y;
        at(p, x, y);
        if (first) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
        first = false;
      }
      cairo_close_path(cr);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_set_line_width(cr, pass == 0 ? 10.0 : 5.0);
      if (pass == 0) cairo_set_source_rgba(cr, 0.05, 0.05, 0.08, 0.9);
      else cairo_set_source_rgba(cr, 0.95, 0.95, 0.95, 1.0);
      cairo_stroke(cr);
    }
    // The timing points of the key: intermediates 1 and 2 and the finish line.
    const int marks[3] = {c.intermediate1Point, c.intermediate2Point, c.startFinishPoint};
    // Yellow for both intermediates and red for the finish, in the order of marks.
    const double colours[3][3] = {{1.0, 0.84, 0.0}, {1.0, 0.84, 0.0}, {0.9, 0.1, 0.1}};
    for (int m = 0; m < 3; ++m) {
      // Any timing point outside the line's points, -1 included, is skipped.
      if (marks[m] < 0 || marks[m] >= static_cast<int>(line->points.size())) continue;
      double x, y;
      at(line->points[static_cast<std::size_t>(marks[m])], x, y);
      cairo_arc(cr, x, y, 6.0, 0, 2 * kPi);
      cairo_set_source_rgba(cr, colours[m][0], colours[m][1], colours[m][2], 1.0);
      cairo_fill(cr);
    }
  }
  cairo_destroy(cr);
  host::image::Image image = paint::FromSurface(surface, kSide, kSide);
  cairo_surface_destroy(surface);
  return image;
}

// Copies the 128 × 128 texels of slot (row, column) and leaves any texel beyond the guide's size
// at 0. Row 1, column 2 reads guide x 256–383 and y 128–255.
host::image::Image GuidePiece(const host::image::Image& guide, int row, int column) {
  host::image::Image piece;
  piece.width = piece.height = 128;
  piece.rgba.resize(128 * 128);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      const int gx = column * 128 + x, gy = row * 128 + y;
      piece.rgba[static_cast<std::size_t>(y * 128 + x)] =
          gx < guide.width && gy < guide.height ? guide.rgba[static_cast<std::size_t>(gy * guide.width + gx)] : 0u;
    }
  }
  return piece;
}

void AddTvBitmaps(iso::Tree& tree, wad::PackWriter& pack) {
  for (int i = 0; i < kPictureCount; ++i) {
    const texture::Texture t = texture::Quantise(PaintPicture(i));
    const std::string name = kNames[i];
    // rfind(name, 0) == 0 is a starts-with test, because it only looks for a match at position 0.
    if (name.rfind("skins", 0) == 0) pack.Add(name + ".dmp", texture::DumpBytes(t));
    else texture::AddDump(tree, name, t);
  }
}

void AddGuidePictures(wad::PackWriter& pack, const circuit::Circuit& c, int introNo) {
  // An intro number outside the guide table adds nothing.
  if (introNo < 0 || introNo >= tv_kTrackGuides) return;
  const tv_TrackGuide& guide = tv_kTrackGuideTable[introNo];
  const host::image::Image drawing = PaintGuide(c, guide.slots);
  // Only slots whose bit is set are cut and added, so an empty slot produces no file.
  for (int slot = 0; slot < 9; ++slot) {
    if ((guide.slots & (1u << slot)) == 0) continue;
    const host::image::Image piece = GuidePiece(drawing, slot / 3, slot % 3);
    pack.Add(GuidePictureName(guide.name, slot / 3, slot % 3) + ".dmp", texture::DumpBytes(texture::Quantise(piece)));
  }
}

void AddTvPictures(iso::Tree& tree, wad::PackWriter& pack, const std::vector<circuit::Circuit>& circuits) {
  AddTvBitmaps(tree, pack);
  // Stops at the shorter of circuits and kCircuitCount; circuit i uses presentation entry i.
  for (std::size_t i = 0; i < circuits.size() && i < static_cast<std::size_t>(names::kCircuitCount); ++i)
    AddGuidePictures(pack, circuits[i], names::kCircuitPresentation[i].introNo);
}

}  // namespace tvfiles
