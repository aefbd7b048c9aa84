#include "tools/hud/CarViewBitmaps.h"

#include <cairo.h>

#include <cmath>
#include <stdexcept>

#include "tools/paint/CairoImage.h"
#include "tools/texture/TextureWriter.h"
#include "tools/wad/PackWriter.h"

namespace hudfiles {

namespace {

constexpr double kPi = 3.14159265358979;

enum Bitmap { kNeutral1, kNeutral2, kChequered1, kChequered2, kCorners, kWrongWay, kCount };

struct Size {
  int width, height;
};
constexpr Size kSizes[kCount] = {{128, 128}, {128, 128}, {128, 128}, {128, 128}, {128, 128}, {64, 64}};

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0.0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0.0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

// One frame of a flag waving on its pole, in the 64 x 64 cell at (cx, cy): the cloth's
// rows bend with a wave whose phase is the frame number (eight frames a period) and
// its columns are shaded by the wave's slope. Plain cloth is white (the car view tints
// it); chequered cloth is black and white squares.
void PaintFlagFrame(cairo_t* cr, double cx, double cy, int frame, bool chequered) {
  const double phase = frame * kPi / 4.0;
  cairo_set_source_rgba(cr, 0.55, 0.55, 0.58, 1.0);  // the pole
  cairo_rectangle(cr, cx + 3, cy + 2, 3, 60);
  cairo_fill(cr);
  const double left = cx + 6, top = cy + 6, width = 54, height = 40;
  for (int i = 0; i < 54; ++i) {
    const double t = i / width;
    const double a = 2.0 * kPi * t * 1.2 - phase;
    const double lift = 3.0 * t * std::sin(a);
    const double shade = 0.78 + 0.22 * std::cos(a);
    const double x = left + i;
    if (!chequered) {
      cairo_set_source_rgba(cr, shade, shade, shade, 1.0);
      cairo_rectangle(cr, x, top + lift, 1.0, height);
      cairo_fill(cr);
      continue;
    }
    for (int row = 0; row < 5; ++row) {
      const bool dark = ((i / 9) + row) % 2 == 0;
      const double v = dark ? 0.08 * shade : shade;
      cairo_set_source_rgba(cr, v, v, v, 1.0);
      cairo_rectangle(cr, x, top + lift + row * 8.0, 1.0, 8.0);
      cairo_fill(cr);
    }
  }
}

void PaintFlags(cairo_t* cr, int firstFrame, bool chequered) {
  for (int k = 0; k < 4; ++k) PaintFlagFrame(cr, (k & 1) ? 64.0 : 0.0, (k & 2) ? 64.0 : 0.0, firstFrame + k, chequered);
}

// A texel rectangle of the car view, as it samples it: (u0, v0) to (u1, v1), end
// exclusive.
struct Rect {
  double u0, v0, u1, v1;
  double w() const { return u1 - u0; }
  double h() const { return v1 - v0; }
};

// An arrow that runs up from the bottom of r and turns left by angle (radians), drawn as
// a thick white stroke with a head; the tighter the turn, the smaller its radius.
void CornerArrow(cairo_t* cr, const Rect& r, double angle) {
  cairo_save(cr);
  cairo_rectangle(cr, r.u0, r.v0, r.w(), r.h());
  cairo_clip(cr);
  const double stroke = std::min(4.0, r.w() / 4.0);
  const double headLength = stroke * 1.8;
  // The path: straight up a third of the height, then an arc left of radius rad.
  const double x0 = r.u0 + r.w() * (angle > 2.5 ? 0.72 : 0.6), y0 = r.v1 - 1.0;
  const double rise = r.h() * 0.3;
  const double rad = angle > 2.5 ? r.w() * 0.28 : std::min(r.w() * 0.55, r.h() * 0.5) * (1.6 - angle / 3.2);
  cairo_set_line_width(cr, stroke);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 1.0);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x0, y0 - rise);
  // Centre of the turn to the left of the path.
  const double ccx = x0 - rad, ccy = y0 - rise;
  cairo_arc_negative(cr, ccx, ccy, rad, 0.0, -angle);
  double ex = ccx + rad * std::cos(-angle), ey = ccy + rad * std::sin(-angle);
  // Direction of travel at the end: the arc's tangent turned left.
  const double dx = std::sin(-angle), dy = -std::cos(-angle);
  double headX = ex + dx * 2.0, headY = ey + dy * 2.0;
  cairo_line_to(cr, headX, headY);
  cairo_stroke(cr);
  const double nx = -dy, ny = dx;
  cairo_move_to(cr, headX + dx * headLength, headY + dy * headLength);
  cairo_line_to(cr, headX + nx * stroke * 1.3, headY + ny * stroke * 1.3);
  cairo_line_to(cr, headX - nx * stroke * 1.3, headY - ny * stroke * 1.3);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_restore(cr);
}

void PaintCorners(cairo_t* cr) {
  // The sign's left border in two quarters (the car view mirrors them for the right),
  // white and opaque: a rounded outline, open towards the middle.
  const Rect top{1, 20, 28, 56}, bottom{1, 56, 28, 92};
  cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 1.0);
  cairo_set_line_width(cr, 3.0);
  cairo_save(cr);
  cairo_rectangle(cr, top.u0, top.v0, top.w(), top.h() + bottom.h());
  cairo_clip(cr);
  RoundedRect(cr, top.u0 + 1.5, top.v0 + 1.5, top.w() * 2.0, top.h() + bottom.h() - 3.0, 7.0);
  cairo_stroke(cr);
  cairo_restore(cr);
  // The panel's left half, dark and see-through, inside the border.
  const Rect panel{29, 20, 56, 92};
  cairo_save(cr);
  cairo_rectangle(cr, panel.u0, panel.v0, panel.w(), panel.h());
  cairo_clip(cr);
  RoundedRect(cr, panel.u0 + 3.0, panel.v0 + 3.0, panel.w() * 2.0, panel.h() - 6.0, 5.0);
  cairo_set_source_rgba(cr, 0.05, 0.06, 0.1, 0.7);
  cairo_fill(cr);
  cairo_restore(cr);
  // The two plates under the icon, tinted with the kind's colour: a bar, and chevrons
  // over it.
  const Rect bar{1, 0, 38, 19}, chevrons{66, 0, 103, 19};
  RoundedRect(cr, bar.u0 + 0.5, bar.v0 + 2.0, bar.w() - 1.0, bar.h() - 4.0, 4.0);
  cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.55);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 1.0);
  cairo_set_line_width(cr, 2.0);
  for (int i = 0; i < 4; ++i) {
    const double x = chevrons.u0 + 8.0 + i * 7.0;
    cairo_move_to(cr, x + 4.0, chevrons.v0 + 5.0);
    cairo_line_to(cr, x, chevrons.v0 + 9.5);
    cairo_line_to(cr, x + 4.0, chevrons.v0 + 14.0);
  }
  cairo_stroke(cr);
  // The six corner icons, from the hairpin (kind 0) to the kink (kind 5), turning left.
  const Rect icons[6] = {{66, 24, 89, 64}, {49, 100, 71, 127}, {112, 78, 127, 127},
                         {105, 0, 126, 37}, {88, 82, 110, 127}, {73, 83, 87, 127}};
  const double angles[6] = {kPi, 2.1, kPi / 2, 1.0, 0.7, 0.35};
  for (int k = 0; k < 6; ++k) CornerArrow(cr, icons[k], angles[k]);
}

// Block letters on a 4 x 6 grid, as polylines (a negative x starts a new stroke).
void Letter(cairo_t* cr, char c, double x, double y, double scale) {
  static const struct {
    char c;
    double points[24];
    int count;
  } kLetters[] = {
      {'W', {0, 0, 1, 6, 2, 2, 3, 6, 4, 0}, 5},
      {'R', {0, 6, 0, 0, 3, 0, 4, 1, 4, 2, 3, 3, 0, 3, -1, -1, 2, 3, 4, 6}, 10},
      {'O', {1, 0, 3, 0, 4, 1, 4, 5, 3, 6, 1, 6, 0, 5, 0, 1, 1, 0}, 9},
      {'N', {0, 6, 0, 0, 4, 6, 4, 0}, 4},
      {'G', {4, 1, 3, 0, 1, 0, 0, 1, 0, 5, 1, 6, 3, 6, 4, 5, 4, 3, 2, 3}, 10},
      {'A', {0, 6, 2, 0, 4, 6, -1, -1, 1, 3.5, 3, 3.5}, 6},
      {'Y', {0, 0, 2, 3, 4, 0, -1, -1, 2, 3, 2, 6}, 6},
  };
  for (const auto& letter : kLetters) {
    if (letter.c != c) continue;
    bool start = true;
    for (int i = 0; i < letter.count; ++i) {
      const double px = letter.points[2 * i], py = letter.points[2 * i + 1];
      if (px < 0) {
        start = true;
        continue;
      }
      if (start) cairo_move_to(cr, x + px * scale, y + py * scale);
      else cairo_line_to(cr, x + px * scale, y + py * scale);
      start = false;
    }
  }
  cairo_stroke(cr);
}

// The wrong-way sign in two pieces that the car view puts side by side: "WRONG" (its
// left end rounded) and "WAY" (its right end rounded), white on red.
void PaintWrongWay(cairo_t* cr) {
  const Rect pieces[2] = {{5, 7, 64, 27}, {0, 39, 64, 59}};
  const char* words[2] = {"WRONG", "WAY"};
  for (int p = 0; p < 2; ++p) {
    const Rect& r = pieces[p];
    cairo_save(cr);
    cairo_rectangle(cr, r.u0, r.v0, r.w(), r.h());
    cairo_clip(cr);
    const double x = p == 0 ? r.u0 + 0.5 : r.u0 - 12.0;
    RoundedRect(cr, x, r.v0 + 0.5, r.w() + 11.5, r.h() - 1.0, 6.0);
    cairo_set_source_rgba(cr, 0.8, 0.05, 0.05, 0.92);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 1.0);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 2.0);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const std::string word = words[p];
    const double scale = 2.0, advance = 11.0;
    const double textWidth = advance * static_cast<double>(word.size()) - 3.0;
    double lx = r.u0 + (r.w() - textWidth) / 2.0;
    for (char c : word) {
      Letter(cr, c, lx, r.v0 + 4.0, scale);
      lx += advance;
    }
    cairo_restore(cr);
  }
}

}  // namespace

const std::vector<std::string>& CarViewBitmapNames() {
  static const std::vector<std::string> kNames = {
      "skins\\textures\\hud\\neutral01", "skins\\textures\\hud\\neutral02", "skins\\textures\\hud\\chequr01",
      "skins\\textures\\hud\\chequr02",  "skins\\textures\\hud\\corners",   "skins\\textures\\hud\\wrongway"};
  return kNames;
}

host::image::Image PaintCarViewBitmap(int bitmap) {
  if (bitmap < 0 || bitmap >= kCount) throw std::out_of_range("no car view bitmap " + std::to_string(bitmap));
  const Size size = kSizes[bitmap];
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
  switch (bitmap) {
    case kNeutral1: PaintFlags(cr, 0, false); break;
    case kNeutral2: PaintFlags(cr, 4, false); break;
    case kChequered1: PaintFlags(cr, 0, true); break;
    case kChequered2: PaintFlags(cr, 4, true); break;
    case kCorners: PaintCorners(cr); break;
    default: PaintWrongWay(cr); break;
  }
  cairo_destroy(cr);
  host::image::Image image = paint::FromSurface(surface, size.width, size.height);
  cairo_surface_destroy(surface);
  return image;
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> CarViewBitmapFiles() {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
  for (int i = 0; i < kCount; ++i) {
    files.emplace_back(CarViewBitmapNames()[static_cast<std::size_t>(i)] + ".dmp",
                       texture::DumpBytes(texture::Quantise(PaintCarViewBitmap(i))));
  }
  return files;
}

void AddCarViewBitmaps(wad::PackWriter& pack) {
  for (auto& [name, bytes] : CarViewBitmapFiles()) pack.Add(name, std::move(bytes));
}

}  // namespace hudfiles
