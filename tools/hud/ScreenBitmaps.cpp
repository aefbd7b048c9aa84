/*
 * Paints the pause screen's buttons and pit-exit light, the podium flags and the rain overlay's
 * textures, one small routine per picture, each returning an Image. Most draw through
 * paint::Painted with a cairo callback, while Noise fills its pixel words directly.
 * AddScreenBitmaps quantises the pause-screen pictures and dumps them loose into the disc tree.
 * AddScreenSkins sends the flags and overlays to the pack through AddPacked, which appends ".dmp".
 */
#include "tools/hud/ScreenBitmaps.h"

#include <cairo.h>

#include <cstdint>
#include <set>
#include <string>

#include "core/files/RaceNames.h"
#include "tools/paint/CairoImage.h"
#include "tools/texture/TextureWriter.h"

namespace hudfiles {

namespace {

// The same clockwise rounded outline as in the HUD atlas; r must not exceed half of w or h.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -1.5707963, 0.0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0.0, 1.5707963);
  cairo_arc(cr, x + r, y + h - r, r, 1.5707963, 3.1415927);
  cairo_arc(cr, x + r, y + r, r, 3.1415927, 4.712389);
  cairo_close_path(cr);
}

// A light button plate (the game tints it) with a dark symbol.
enum class Symbol { DriveOut, Garage, DoubleSpeed, Skip, Stop };

// A 58 x 58 plate inset 3 texels in the 64 x 64 picture, filled and then outlined on the preserved
// path. The dark source set last is shared by every symbol.
host::image::Image Button(Symbol symbol) {
  return paint::Painted(64, 64, [&](cairo_t* cr) {
    RoundedRect(cr, 3, 3, 58, 58, 10);
    cairo_set_source_rgba(cr, 0.92, 0.92, 0.92, 1.0);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0.35, 0.35, 0.35, 1.0);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
    cairo_set_source_rgba(cr, 0.1, 0.1, 0.12, 1.0);
    switch (symbol) {
      case Symbol::DriveOut:  // an arrow out of a box
        // The box outline is stroked 3 wide, then a shaft from inside the box to x 50, then a
        // filled head with its tip at x 52.
        cairo_rectangle(cr, 14, 18, 22, 28);
        cairo_set_line_width(cr, 3.0);
        cairo_stroke(cr);
        cairo_move_to(cr, 28, 32);
        cairo_line_to(cr, 50, 32);
        cairo_stroke(cr);
        cairo_move_to(cr, 52, 32);
        cairo_line_to(cr, 42, 24);
        cairo_line_to(cr, 42, 40);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
      case Symbol::Garage:  // a roof over a door
        cairo_move_to(cr, 12, 30);
        cairo_line_to(cr, 32, 14);
        cairo_line_to(cr, 52, 30);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_rectangle(cr, 18, 32, 28, 18);
        cairo_fill(cr);
        break;
      case Symbol::DoubleSpeed:  // two triangles
        // Each 18-wide triangle needs its own fill because cairo_fill consumes the path; the
        // second starts at x 32, where the first's tip lies.
        for (double x : {14.0, 32.0}) {
          cairo_move_to(cr, x, 18);
          cairo_line_to(cr, x + 18, 32);
          cairo_line_to(cr, x, 46);
          cairo_close_path(cr);
          cairo_fill(cr);
        }
        break;
      case Symbol::Skip:  // a triangle to a bar
        cairo_move_to(cr, 16, 18);
        cairo_line_to(cr, 38, 32);
        cairo_line_to(cr, 16, 46);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_rectangle(cr, 42, 18, 6, 28);
        cairo_fill(cr);
        break;
      case Symbol::Stop:  // a square
        cairo_rectangle(cr, 18, 18, 28, 28);
        cairo_fill(cr);
        break;
    }
  });
}

// The pit-exit light's housing: a dark plate with two lamp windows.
host::image::Image LightHousing() {
  // Only 4..44 x 4..100 of the 128 x 128 picture is drawn, and the rest stays clear. The two black
  // windows, radius 15, are centred at y 25 and 60.
  return paint::Painted(128, 128, [](cairo_t* cr) {
    RoundedRect(cr, 4, 4, 40, 96, 8);
    cairo_set_source_rgba(cr, 0.12, 0.12, 0.14, 1.0);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0.6, 0.6, 0.62, 1.0);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
    for (double y : {25.0, 60.0}) {
      cairo_arc(cr, 23, y, 15, 0, 6.2831853);
      cairo_set_source_rgba(cr, 0.02, 0.02, 0.02, 1.0);
      cairo_fill(cr);
    }
  });
}

// The lamp: white, the game tints it green or red.
host::image::Image Lamp() {
  return paint::Painted(32, 32, [](cairo_t* cr) {
    // The gradient's inner circle sits up and left of the disc's centre ((13, 13) against (16,
    // 16)), so the brightest spot is off centre; it greys to 0.7 at the rim.
    cairo_pattern_t* p = cairo_pattern_create_radial(13, 13, 2, 16, 16, 15);
    cairo_pattern_add_color_stop_rgba(p, 0.0, 1.0, 1.0, 1.0, 1.0);
    cairo_pattern_add_color_stop_rgba(p, 1.0, 0.7, 0.7, 0.7, 1.0);
    cairo_arc(cr, 16, 16, 14, 0, 6.2831853);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
  });
}

// Flags: three stripes, across or down, or a cross on a field.
enum class FlagKind { Across, Down, Cross };
// PaintFlag matches country exactly against a driver's nat_tla.
struct FlagDesign {
  const char* country;
  FlagKind kind;
  std::uint32_t colours[3];  // 0xRRGGBB; a cross: field, cross, unused
};

// PaintFlag searches these in order, so a country listed twice uses its first entry.
constexpr FlagDesign kFlags[] = {
    {"ESP", FlagKind::Across, {0xC60B1E, 0xFFC400, 0xC60B1E}}, {"NOR", FlagKind::Cross, {0xBA0C2F, 0xFFFFFF, 0}},
    {"ITA", FlagKind::Down, {0x009246, 0xFFFFFF, 0xCE2B37}},   {"FRA", FlagKind::Down, {0x0055A4, 0xFFFFFF, 0xEF4135}},
    {"SWE", FlagKind::Cross, {0x006AA7, 0xFECC00, 0}},          {"GBR", FlagKind::Cross, {0x012169, 0xC8102E, 0}},
    {"GER", FlagKind::Across, {0x000000, 0xDD0000, 0xFFCE00}}, {"ARG", FlagKind::Across, {0x74ACDF, 0xFFFFFF, 0x74ACDF}},
    {"CZE", FlagKind::Across, {0xFFFFFF, 0x11457E, 0xD7141A}}, {"FIN", FlagKind::Cross, {0xFFFFFF, 0x002F6C, 0}},
    {"DEN", FlagKind::Cross, {0xC8102E, 0xFFFFFF, 0}},          {"AUS", FlagKind::Cross, {0x00008B, 0xFFFFFF, 0}},
    {"BEL", FlagKind::Down, {0x000000, 0xFDDA24, 0xEF3340}},   {"USA", FlagKind::Across, {0xB22234, 0xFFFFFF, 0x3C3B6E}},
    {"BRA", FlagKind::Across, {0x009C3B, 0xFFDF00, 0x009C3B}}, {"AUT", FlagKind::Across, {0xED2939, 0xFFFFFF, 0xED2939}},
    {"HUN", FlagKind::Across, {0xCE2939, 0xFFFFFF, 0x477050}},
};

void Rgb(cairo_t* cr, std::uint32_t c) {
  // Unpacks 0xRRGGBB into cairo's 0-1 channels, always opaque: 0xC60B1E gives red 198/255, green
  // 11/255, blue 30/255.
  cairo_set_source_rgba(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, 1.0);
}

host::image::Image Flag(const FlagDesign& f) {
  return paint::Painted(64, 64, [&](cairo_t* cr) {
    switch (f.kind) {
      case FlagKind::Across:
        for (int i = 0; i < 3; ++i) {
          // Each stripe is 64/3 texels plus one, overlapping the next so no antialiased seam shows
          // between them; the last stripe's extra texel falls outside the picture.
          cairo_rectangle(cr, 0, i * 64.0 / 3.0, 64, 64.0 / 3.0 + 1.0);
          Rgb(cr, f.colours[i]);
          cairo_fill(cr);
        }
        break;
      case FlagKind::Down:
        for (int i = 0; i < 3; ++i) {
          cairo_rectangle(cr, i * 64.0 / 3.0, 0, 64.0 / 3.0 + 1.0, 64);
          Rgb(cr, f.colours[i]);
          cairo_fill(cr);
        }
        break;
      case FlagKind::Cross:
        cairo_rectangle(cr, 0, 0, 64, 64);
        Rgb(cr, f.colours[0]);
        cairo_fill(cr);
        // The cross is 10 texels wide, its upright at x 18-28 and its bar at y 27-37, both nearer
        // the left and top edges than centred.
        cairo_rectangle(cr, 18, 0, 10, 64);
        cairo_rectangle(cr, 0, 27, 64, 10);
        Rgb(cr, f.colours[1]);
        cairo_fill(cr);
        break;
    }
  });
}

// The noise of the rain overlay: rows 0-63 grey interference lines, rows 113-127 soft
// vertical streaks; each pixel's grey and alpha from a fixed sequence.
host::image::Image Noise() {
  host::image::Image image;
  image.width = 128;
  image.height = 128;
  image.rgba.assign(128 * 128, 0);
  // A fixed seed gives the same noise every run. Each call takes one linear congruential step and
  // returns bits 16-23.
  std::uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0xFF;
  };
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) {
      std::uint32_t grey = 0, alpha = 0;
      if (y < 64) {
        // Two draws per pixel, grey then alpha: grey lands in 96-223 and alpha in 40-125.
        grey = 96 + next() / 2;
        alpha = 40 + next() / 3;
      } else if (y >= 113) {
        // Rows 64-112 stay all zero, that is, clear. A pixel is a streak when (x*7 + y/5) % 9 is 0
        // or 1: at y 115, y/5 is 23, and x 2 gives 37 % 9 = 1, a streak.
        const bool streak = (x * 7 + y / 5) % 9 < 2;
        grey = streak ? 220 : 160;
        alpha = streak ? 96 : 16;
      }
      // Grey fills the three low bytes and alpha the top byte, R lowest.
      image.rgba[static_cast<std::size_t>(y * 128 + x)] = grey | grey << 8 | grey << 16 | alpha << 24;
    }
  }
  return image;
}

// Lens drops: light rings on clear.
host::image::Image Drops(int size) {
  return paint::Painted(size, size, [&](cairo_t* cr) {
    cairo_set_line_width(cr, 1.5);
    // Centres and radii are fractions of the size, so the 64 and 32 drops share one layout: at 64
    // the first ring is centred at (19.2, 19.2) with radius 7.68.
    const double spots[4][3] = {{0.3, 0.3, 0.12}, {0.7, 0.4, 0.08}, {0.45, 0.75, 0.15}, {0.8, 0.8, 0.06}};
    for (const auto& s : spots) {
      cairo_arc(cr, s[0] * size, s[1] * size, s[2] * size, 0, 6.2831853);
      // The fill colour is set again for each spot because the stroke below leaves the rim colour
      // current.
      cairo_set_source_rgba(cr, 0.85, 0.9, 1.0, 0.35);
      cairo_fill_preserve(cr);
      cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 0.7);
      cairo_stroke(cr);
    }
  });
}

void AddPacked(wad::PackWriter& pack, const std::string& name, const host::image::Image& image) {
  pack.Add(name + ".dmp", texture::DumpBytes(texture::Quantise(image)));
}

}  // namespace

std::vector<std::string> FlagCountries() {
  // A std::set drops repeated nationalities and keeps them sorted.
  std::set<std::string> countries;
  for (const names::Driver& d : names::kDrivers) countries.insert(d.nat_tla);
  return {countries.begin(), countries.end()};
}

host::image::Image PaintFlag(const std::string& country) {
  for (const FlagDesign& f : kFlags) {
    if (country == f.country) return Flag(f);
  }
  // A nationality without a design: a plain grey flag.
  return Flag({"", FlagKind::Across, {0x808080, 0xA0A0A0, 0x808080}});
}

// The button numbers do not follow the enum's order: button03 is Stop and button05 is DoubleSpeed.
void AddScreenBitmaps(iso::Tree& tree) {
  texture::AddDump(tree, "screens\\button01", texture::Quantise(Button(Symbol::DriveOut)));
  texture::AddDump(tree, "screens\\button02", texture::Quantise(Button(Symbol::Garage)));
  texture::AddDump(tree, "screens\\button05", texture::Quantise(Button(Symbol::DoubleSpeed)));
  texture::AddDump(tree, "screens\\button03", texture::Quantise(Button(Symbol::Stop)));
  texture::AddDump(tree, "screens\\quitqual", texture::Quantise(Button(Symbol::Skip)));
  texture::AddDump(tree, "screens\\pit01", texture::Quantise(LightHousing()));
  texture::AddDump(tree, "screens\\pit02", texture::Quantise(Lamp()));
}

void AddScreenSkins(wad::PackWriter& pack) {
  // Paints one flag for each distinct driver nationality; a nationality without a design gets the
  // grey fallback.
  for (const std::string& country : FlagCountries()) {
    AddPacked(pack, "skins\\textures\\podium\\flags\\" + country, PaintFlag(country));
  }
  AddPacked(pack, "skins\\textures\\noise", Noise());
  AddPacked(pack, "skins\\textures\\rain", Drops(64));
  AddPacked(pack, "skins\\textures\\rainlow", Drops(32));
}

}  // namespace hudfiles
