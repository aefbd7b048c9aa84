/*
 * Paints the garage screens' textures with cairo and hands each one, by its disc name, to a sink.
 * Each of the 18 stems gets a 512 x 256 drawing: a blueprint for the five backgrounds, or a white
 * part on a clear ground for the thirteen overlays. Cut splits that drawing into eight 128 x 128
 * pieces named stem0 to stem7, after the two 128 x 128 sheets timinglogos and sidebar. AddAll
 * walks this list once per sink, so AddGarageBitmaps puts the quantised ".dmp" files into the disc
 * tree and AddGarageSkins puts the same files into the pack.
 */
#include "tools/hud/GarageBitmaps.h"

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "tools/paint/CairoImage.h"
#include "tools/texture/TextureWriter.h"

namespace hudfiles {

namespace {

// Prefix of every name AddAll hands out; with a stem and piece number it gives, for example,
// skins\textures\garage\pitstop\pstile3, to which the sinks add ".dmp".
constexpr const char* kDir = "skins\\textures\\garage\\";

// The stems of the tile table: backgrounds (stem A) first, then overlays (stem B).
const char* const kBackgrounds[] = {"frnrighg\\fgtile", "fronrite\\frtile", "rerrtelw\\rwtile", "rerrtehg\\rrtile",
                                    "pitstop\\pstile"};
const char* const kOverlays[] = {"wingfrnt\\wftile", "wingrear\\wrtile", "tyreall\\tatile",  "gears\\ggtile",
                                 "brakebal\\bbtile", "ridehi\\rhtile",   "frontaxl\\fxtile", "rearaxl\\rxtile",
                                 "steering\\sttile", "whelfrnt\\whtile", "whelrear\\witile", "pitstrat\\pttile",
                                 "pitfuel\\pftile"};

// Exact string match against the five background stems; any other string, listed or not, is
// painted as an overlay.
bool IsBackground(const std::string& stem) {
  for (const char* s : kBackgrounds) {
    if (stem == s) return true;
  }
  return false;
}

// A number from the stem's letters, so that each drawing differs.
unsigned Seed(const std::string& stem) {
  // The 32-bit FNV-1a hash of the stem's bytes, so the same stem always yields the same drawing
  // and thus the same file bytes.
  unsigned h = 2166136261u;
  for (char c : stem) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h;
}

// The car from above across the drawing: body, nose, wings and four wheels.
void CarOutline(cairo_t* cr) {
  cairo_rectangle(cr, 150, 96, 220, 64);   // body
  cairo_rectangle(cr, 370, 112, 90, 32);   // nose
  cairo_rectangle(cr, 460, 64, 28, 128);   // front wing
  cairo_rectangle(cr, 40, 56, 36, 144);    // rear wing
  cairo_rectangle(cr, 90, 30, 70, 46);     // wheels
  cairo_rectangle(cr, 90, 180, 70, 46);
  cairo_rectangle(cr, 360, 36, 60, 40);
  cairo_rectangle(cr, 360, 180, 60, 40);
}

// Copies the 128 x 128 piece at (column, row) out of the row-major drawing. The drawing must reach
// (column + 1) * 128 across and (row + 1) * 128 down, as 512 x 256 does for columns 0-3 and rows
// 0-1; no bounds are checked.
host::image::Image Cut(const host::image::Image& drawing, int column, int row) {
  host::image::Image piece;
  piece.width = piece.height = 128;
  piece.rgba.resize(128 * 128);
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      piece.rgba[static_cast<std::size_t>(y * 128 + x)] =
          drawing.rgba[static_cast<std::size_t>((row * 128 + y) * drawing.width + column * 128 + x)];
    }
  }
  return piece;
}

void AddPictures(const std::string& stem, const std::function<void(const std::string&, const host::image::Image&)>& add) {
  const host::image::Image drawing = PaintGarageDrawing(stem);
  // Piece i takes column i % 4 and row i / 4, so pieces 0-3 are the top half from left to right
  // and 4-7 the bottom half; piece 5, for instance, covers x 128-255, y 128-255.
  for (int i = 0; i < 8; ++i) add(std::string(kDir) + stem + std::to_string(i), Cut(drawing, i % 4, i / 4));
}

void AddAll(const std::function<void(const std::string&, const host::image::Image&)>& add) {
  // The two sheets go before the stems, so every sink receives the files in the same fixed order.
  add(std::string(kDir) + "timinglogos", PaintTimingLogos());
  add(std::string(kDir) + "sidebar", PaintSidebar());
  for (const std::string& stem : GarageStems()) AddPictures(stem, add);
}

}  // namespace

std::vector<std::string> GarageStems() {
  // Backgrounds first, then overlays: 5 + 13 = 18 stems, which AddAll turns into 144 pieces.
  std::vector<std::string> stems(std::begin(kBackgrounds), std::end(kBackgrounds));
  stems.insert(stems.end(), std::begin(kOverlays), std::end(kOverlays));
  return stems;
}

host::image::Image PaintGarageDrawing(const std::string& stem) {
  const bool background = IsBackground(stem);
  const unsigned seed = Seed(stem);
  return paint::Painted(512, 256, [&](cairo_t* cr) {
    if (background) {
      // A blueprint: a dark ground, a grid and the car's outline.
      cairo_set_source_rgba(cr, 0.08, 0.12, 0.22, 1.0);
      cairo_paint(cr);
      cairo_set_source_rgba(cr, 0.2, 0.3, 0.5, 1.0);
      cairo_set_line_width(cr, 1.0);
      // Lines sit on half-pixel offsets so that a 1-wide stroke fills one pixel column instead of
      // spreading over two; the lines at x = 512 and y = 256 fall just outside the surface.
      for (int x = 0; x <= 512; x += 32) {
        cairo_move_to(cr, x + 0.5, 0);
        cairo_line_to(cr, x + 0.5, 256);
      }
      for (int y = 0; y <= 256; y += 32) {
        cairo_move_to(cr, 0, y + 0.5);
        cairo_line_to(cr, 512, y + 0.5);
      }
      cairo_stroke(cr);
      cairo_set_source_rgba(cr, 0.55, 0.7, 0.9, 1.0);
      cairo_set_line_width(cr, 3.0);
      CarOutline(cr);
      cairo_stroke(cr);
      return;
    }
    // An overlay: the part, white on a clear ground, where the stem puts it.
    const double cx = 64.0 + static_cast<double>(seed % 384u);
    const double cy = 48.0 + static_cast<double>((seed >> 9) % 160u);
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 1.0);
    cairo_set_line_width(cr, 6.0);
    cairo_arc(cr, cx, cy, 30.0 + static_cast<double>((seed >> 17) % 24u), 0.0, 6.2831853);
    cairo_stroke(cr);
    cairo_rectangle(cr, cx - 70.0, cy - 6.0, 140.0, 12.0);
    cairo_fill(cr);
  });
}

host::image::Image PaintTimingLogos() {
  return paint::Painted(128, 128, [](cairo_t* cr) {
    // Two header logos: a chequered band with a stripe.
    for (int logo = 0; logo < 2; ++logo) {
      const double y = logo * 28.0;
      // Logo 0 is red and logo 1 is blue, stacked 28 pixels apart; the white squares alternate
      // between two heights to form the chequer.
      cairo_set_source_rgba(cr, logo == 0 ? 0.85 : 0.2, 0.1, logo == 0 ? 0.1 : 0.7, 1.0);
      cairo_rectangle(cr, 0, y, 102, 27);
      cairo_fill(cr);
      cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 1.0);
      for (int i = 0; i < 6; ++i) {
        cairo_rectangle(cr, 6 + i * 16, y + 6 + (i % 2) * 8, 8, 8);
      }
      cairo_fill(cr);
    }
    // The gauge track, the gauge's left cap, middle and right pieces, the slider knob.
    cairo_set_source_rgba(cr, 0.7, 0.7, 0.7, 1.0);
    cairo_rectangle(cr, 0, 59, 128, 6);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 1.0);
    cairo_rectangle(cr, 2, 66, 6, 14);
    cairo_rectangle(cr, 8, 66, 10, 14);
    cairo_rectangle(cr, 19, 66, 6, 14);
    cairo_fill(cr);
    cairo_rectangle(cr, 1, 82, 8, 15);
    cairo_fill(cr);
  });
}

host::image::Image PaintSidebar() {
  return paint::Painted(128, 128, [](cairo_t* cr) {
    cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 1.0);
    // Column markers: a down and an up arrow.
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 8, 0);
    cairo_line_to(cr, 4, 7);
    cairo_close_path(cr);
    cairo_move_to(cr, 11, 7);
    cairo_line_to(cr, 19, 7);
    cairo_line_to(cr, 15, 0);
    cairo_close_path(cr);
    cairo_fill(cr);
    // Leave (a chequered flag), leave (a door), load (an arrow into a card), save (out).
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 5; ++x) {
        if ((x + y) % 2 == 0) cairo_rectangle(cr, 3 + x * 8, 20 + y * 8, 8, 8);
      }
    }
    cairo_fill(cr);
    cairo_set_line_width(cr, 3.0);
    // The door of the second leave icon, a 26 x 43 outline.
    cairo_rectangle(cr, 55, 76, 26, 43);
    cairo_stroke(cr);
    // The load and save icons: each is a card outline, at x 54-76 or 98-120, with a vertical line
    // from y 10 to 34 crossing its top edge.
    for (int icon = 0; icon < 2; ++icon) {
      const double x = icon == 0 ? 50.0 : 94.0;
      cairo_rectangle(cr, x + 4, 20, 22, 28);
      cairo_stroke(cr);
      cairo_move_to(cr, x + 15, icon == 0 ? 10 : 34);
      cairo_line_to(cr, x + 15, icon == 0 ? 34 : 10);
      cairo_stroke(cr);
    }
  });
}

void AddGarageBitmaps(iso::Tree& tree) {
  AddAll([&](const std::string& name, const host::image::Image& image) {
    // Each image is quantised and dumped anew for this sink, so the tree and the pack hold equal
    // bytes under equal names.
    tree.AddFile(name + ".dmp", texture::DumpBytes(texture::Quantise(image)));
  });
}

void AddGarageSkins(wad::PackWriter& pack) {
  AddAll([&](const std::string& name, const host::image::Image& image) {
    pack.Add(name + ".dmp", texture::DumpBytes(texture::Quantise(image)));
  });
}

}  // namespace hudfiles
