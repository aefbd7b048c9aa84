/*
 * Paints every HUD bitmap from one table. AtlasBitmaps gives each texture's name and size, indexed
 * by the Bitmap enum. AtlasPieces gives the texel rectangles drawn on those textures, each with a
 * Look that PaintPiece turns into a drawing. PaintBitmap paints all pieces of one bitmap, in table
 * order, on a clear cairo surface. The two Add functions then quantise and dump each bitmap, split
 * by whether its name starts with "skins\\".
 */
#include "tools/hud/HudAtlas.h"

#include <cairo.h>

#include <stdexcept>

#include "tools/hud/RpmBarsWriter.h"
#include "tools/paint/CairoImage.h"
#include "tools/texture/TextureWriter.h"

namespace hudfiles {

namespace {

// The values are indices into AtlasBitmaps(), so this order must match that table's entries: kPitA
// is 9, the "pithuda" entry.
enum Bitmap { kHudBits, kBitsA, kBitsB, kBitsC, kBitsD, kBitsE, kReplay, kStrip, kButtons, kPitA, kPitB };

// Adds a closed rounded rectangle as a new sub-path, clockwise from the top-right corner;
// cairo_arc joins each arc to the last with a straight edge. The radius must not exceed half of w
// or h.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -1.5707963, 0.0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0.0, 1.5707963);
  cairo_arc(cr, x + r, y + h - r, r, 1.5707963, 3.1415927);
  cairo_arc(cr, x + r, y + r, r, 3.1415927, 4.712389);
  cairo_close_path(cr);
}

// A dark panel with a lighter rim, filling the rectangle.
void Panel(cairo_t* cr, double x, double y, double w, double h, double r) {
  // The rectangle is inset half a texel so the one-texel rim stroke lies on texel centres inside
  // it. fill_preserve keeps the path for that stroke.
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
  cairo_pattern_add_color_stop_rgba(p, 0.0, 0.16, 0.18, 0.24, 0.85);
  cairo_pattern_add_color_stop_rgba(p, 1.0, 0.04, 0.05, 0.08, 0.85);
  RoundedRect(cr, x + 0.5, y + 0.5, w - 1.0, h - 1.0, r);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  cairo_set_source_rgba(cr, 0.75, 0.78, 0.85, 0.9);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
}

void Window(cairo_t* cr, double x, double y, double w, double h) {
  RoundedRect(cr, x, y, w, h, 2.0);
  cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.9);
  cairo_fill(cr);
}

// Each piece is clipped to its own rectangle, so shapes drawn deliberately larger (the caps and
// board ends) cannot spill into a neighbour; save/restore drops the clip afterwards.
void PaintPiece(cairo_t* cr, const AtlasPiece& piece) {
  const double x = piece.u0, y = piece.v0;
  // Bounds are inclusive, hence the +1: the rev dial's 0..127 x 0..77 gives 128 x 78.
  const double w = piece.u1 - piece.u0 + 1, h = piece.v1 - piece.v0 + 1;
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  switch (piece.look) {
    case Look::RevDial:
      Panel(cr, x, y, w, h, 6.0);
      Window(cr, x + 6, y + 4, w - 12, 19);  // under the bars
      Window(cr, x + 44, y + 26, 68, 30);    // the speed digits
      for (int i = 0; i <= 10; ++i) {        // a tick under each bar
        cairo_rectangle(cr, x + 8 + i * 11, y + 23, 1, 2);
      }
      // The eleven 1 x 2 ticks share one path and one fill. They step 11 texels from x + 8, the
      // same start and pitch as DemoRpmBars' bars (offset 8, bar i at 11 i).
      cairo_set_source_rgba(cr, 0.8, 0.8, 0.8, 1.0);
      cairo_fill(cr);
      break;
    case Look::GearPanel:
      Panel(cr, x, y, w, h, 6.0);
      Window(cr, x + 6, y + 6, 34, 36);
      break;
    case Look::FuelHead:
      Panel(cr, x, y, w, h, 4.0);
      break;
    case Look::FuelScale: {
      Panel(cr, x, y, w, h, 4.0);
      // The colour runs red at the left, yellow at 30 %, green at the right, across a 4-texel band
      // inset 4 from the panel's edges.
      cairo_pattern_t* p = cairo_pattern_create_linear(x + 4, 0, x + w - 4, 0);
      cairo_pattern_add_color_stop_rgba(p, 0.0, 0.9, 0.1, 0.1, 1.0);
      cairo_pattern_add_color_stop_rgba(p, 0.3, 0.9, 0.8, 0.1, 1.0);
      cairo_pattern_add_color_stop_rgba(p, 1.0, 0.1, 0.8, 0.2, 1.0);
      cairo_rectangle(cr, x + 4, y + 4, w - 8, 4);
      cairo_set_source(cr, p);
      cairo_fill(cr);
      cairo_pattern_destroy(p);
      break;
    }
    case Look::FuelNeedle:
      cairo_move_to(cr, x + w / 2 - 4, y + 1);
      cairo_line_to(cr, x + w / 2 + 4, y + 1);
      cairo_line_to(cr, x + w / 2, y + h - 1);
      cairo_close_path(cr);
      cairo_set_source_rgba(cr, 0.95, 0.95, 0.9, 1.0);
      cairo_fill(cr);
      break;
    case Look::WarningLamp:
      // A circle of radius w/2 - 0.5: the 8 x 8 lamp at (96, 22) gets radius 3.5.
      cairo_arc(cr, x + w / 2, y + h / 2, w / 2 - 0.5, 0, 6.2831853);
      cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 1.0);
      cairo_fill(cr);
      break;
    case Look::StripFill:
    case Look::StripMiddle:
    case Look::StripCapLeft:
    case Look::StripCapRight: {
      cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
      cairo_pattern_add_color_stop_rgba(p, 0.0, 0.55, 0.45, 0.2, 1.0);
      cairo_pattern_add_color_stop_rgba(p, 0.5, 0.25, 0.2, 0.08, 1.0);
      cairo_pattern_add_color_stop_rgba(p, 1.0, 0.45, 0.35, 0.12, 1.0);
      // A cap is a rounded rectangle 8 texels longer than the piece that runs off the clipped
      // inner side, so only its outer end shows rounded. Radius h/2 - 1 makes that end nearly
      // semicircular: the 22-high title cap gets radius 10.
      if (piece.look == Look::StripCapLeft) {
        RoundedRect(cr, x, y, w + 8, h, h / 2 - 1);
      } else if (piece.look == Look::StripCapRight) {
        RoundedRect(cr, x - 8, y, w + 8, h, h / 2 - 1);
      } else {
        cairo_rectangle(cr, x, y, w, h);
      }
      cairo_set_source(cr, p);
      cairo_fill(cr);
      cairo_pattern_destroy(p);
      break;
    }
    case Look::Highlight: {
      cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
      cairo_pattern_add_color_stop_rgba(p, 0.0, 1.0, 1.0, 1.0, 0.2);
      cairo_pattern_add_color_stop_rgba(p, 0.5, 1.0, 1.0, 1.0, 1.0);
      cairo_pattern_add_color_stop_rgba(p, 1.0, 1.0, 1.0, 1.0, 0.2);
      cairo_rectangle(cr, x, y, w, h);
      cairo_set_source(cr, p);
      cairo_fill(cr);
      cairo_pattern_destroy(p);
      break;
    }
    case Look::FlagTab:
    case Look::FlagTabRun: {
      cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
      cairo_pattern_add_color_stop_rgba(p, 0.0, 0.3, 0.32, 0.4, 0.95);
      cairo_pattern_add_color_stop_rgba(p, 1.0, 0.08, 0.09, 0.14, 0.95);
      // The tab uses the same overrun, 8 texels to the right, so only its left corners show. The
      // one-texel run column is a plain rectangle.
      if (piece.look == Look::FlagTab) {
        RoundedRect(cr, x, y, w + 8, h, 5.0);
      } else {
        cairo_rectangle(cr, x, y, w, h);
      }
      cairo_set_source(cr, p);
      cairo_fill(cr);
      cairo_pattern_destroy(p);
      break;
    }
    // One-player and split HUD, pit board.
    case Look::Box:
      // Boxes under 12 texels either way get radius 1 so their corners stay small.
      Panel(cr, x, y, w, h, w < 12 || h < 12 ? 1.0 : 4.0);
      break;
    case Look::CarFrame:
      RoundedRect(cr, x + 1, y + 1, w - 2, h - 2, 3.0);
      cairo_set_source_rgba(cr, 0.05, 0.06, 0.1, 0.7);
      cairo_fill_preserve(cr);
      cairo_set_source_rgba(cr, 0.7, 0.72, 0.8, 0.9);
      cairo_set_line_width(cr, 1.5);
      cairo_stroke(cr);
      break;
    case Look::CarOutline: {
      // Nose at the top, front wing, body, sidepods, rear wing.
      cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 1.0);
      // The white shapes are added to one path and filled together, and the grey blocks follow in
      // a second pass. The 0..56 outline is 57 wide, so cx is x + 28.5.
      const double cx = x + w / 2;
      cairo_rectangle(cr, cx - w * 0.42, y + h * 0.06, w * 0.84, h * 0.06);
      cairo_rectangle(cr, cx - w * 0.08, y + h * 0.02, w * 0.16, h * 0.5);
      cairo_rectangle(cr, cx - w * 0.3, y + h * 0.38, w * 0.6, h * 0.34);
      cairo_rectangle(cr, cx - w * 0.44, y + h * 0.86, w * 0.88, h * 0.08);
      cairo_fill(cr);
      cairo_set_source_rgba(cr, 0.3, 0.3, 0.3, 1.0);
      cairo_rectangle(cr, x + 1, y + h * 0.16, w * 0.16, h * 0.16);
      cairo_rectangle(cr, x + w * 0.83 - 1, y + h * 0.16, w * 0.16, h * 0.16);
      cairo_rectangle(cr, x + 1, y + h * 0.68, w * 0.18, h * 0.16);
      cairo_rectangle(cr, x + w * 0.81 - 1, y + h * 0.68, w * 0.18, h * 0.16);
      cairo_fill(cr);
      break;
    }
    case Look::Lamp: {
      // The radius is half the shorter side less 0.5, which gives a capsule: the 6 x 35 lamp at
      // (91, 23) gets radius 2.5 against its inset width of 5.
      RoundedRect(cr, x + 0.5, y + 0.5, w - 1.0, h - 1.0, (w < h ? w : h) / 2 - 0.5);
      cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 1.0);
      cairo_fill(cr);
      break;
    }
    case Look::Plate: {
      cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
      cairo_pattern_add_color_stop_rgba(p, 0.0, 0.85, 0.86, 0.9, 1.0);
      cairo_pattern_add_color_stop_rgba(p, 1.0, 0.55, 0.57, 0.62, 1.0);
      cairo_rectangle(cr, x, y, w, h);
      cairo_set_source(cr, p);
      cairo_fill(cr);
      cairo_pattern_destroy(p);
      break;
    }
    // The end pieces overrun by 12 texels sideways and downwards, so only their outer top corner
    // falls inside the clip. The 2-texel middle is square.
    case Look::BoardBoxLeft:
    case Look::BoardBoxMiddle:
    case Look::BoardBoxRight:
      // The top half of the box, white so that the board tints it; the board draws it
      // again upside down for the bottom half.
      if (piece.look == Look::BoardBoxLeft) RoundedRect(cr, x, y, w + 12, h + 12, 10.0);
      else if (piece.look == Look::BoardBoxRight) RoundedRect(cr, x - 12, y, w + 12, h + 12, 10.0);
      else cairo_rectangle(cr, x, y, w, h);
      cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 1.0);
      cairo_fill(cr);
      break;
    case Look::BoardBand: {
      // The band is clear in the middle: alpha is 0.5 at the top and fades to 0 by 8 % of the
      // height, then rises from 92 % to 0.3 at the bottom.
      cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
      cairo_pattern_add_color_stop_rgba(p, 0.0, 1.0, 1.0, 1.0, 0.5);
      cairo_pattern_add_color_stop_rgba(p, 0.08, 1.0, 1.0, 1.0, 0.0);
      cairo_pattern_add_color_stop_rgba(p, 0.92, 1.0, 1.0, 1.0, 0.0);
      cairo_pattern_add_color_stop_rgba(p, 1.0, 1.0, 1.0, 1.0, 0.3);
      cairo_rectangle(cr, x, y, w, h);
      cairo_set_source(cr, p);
      cairo_fill(cr);
      cairo_pattern_destroy(p);
      break;
    }
    case Look::Pointer:
      cairo_rectangle(cr, x, y, w, h);
      cairo_set_source_rgba(cr, 1.0, 1.0, 1.0, 1.0);
      cairo_fill(cr);
      break;
    case Look::Mark:
      // Radius min/2 - 1.5 keeps the 2-texel stroke inside the piece: its outer edge sits half a
      // texel from the nearer side.
      cairo_arc(cr, x + w / 2, y + h / 2, (w < h ? w : h) / 2 - 1.5, 0, 6.2831853);
      cairo_set_source_rgba(cr, 1.0, 0.85, 0.1, 1.0);
      cairo_set_line_width(cr, 2.0);
      cairo_stroke(cr);
      break;
    case Look::ScaleBar: {
      cairo_pattern_t* p = cairo_pattern_create_linear(x, 0, x + w, 0);
      cairo_pattern_add_color_stop_rgba(p, 0.0, 0.9, 0.15, 0.1, 1.0);
      cairo_pattern_add_color_stop_rgba(p, 1.0, 0.1, 0.85, 0.2, 1.0);
      cairo_rectangle(cr, x, y, w, h);
      cairo_set_source(cr, p);
      cairo_fill(cr);
      cairo_pattern_destroy(p);
      break;
    }
    case Look::Marker:
      cairo_move_to(cr, x + 1, y + 1);
      cairo_line_to(cr, x + w - 1, y + h / 2);
      cairo_line_to(cr, x + 1, y + h - 1);
      cairo_close_path(cr);
      cairo_set_source_rgba(cr, 1.0, 0.85, 0.1, 1.0);
      cairo_fill(cr);
      break;
    case Look::ShiftLight:
      // With the half-texel inset, radius h/2 - 1 rounds the short ends almost fully: the 21-high
      // shift light gets radius 9.5.
      RoundedRect(cr, x + 0.5, y + 0.5, w - 1.0, h - 1.0, h / 2 - 1);
      cairo_set_source_rgba(cr, 1.0, 0.2, 0.1, 1.0);
      cairo_fill(cr);
      break;
  }
  cairo_restore(cr);
}

}  // namespace

// Built once on the first call. The two "skins\\" entries are the ones InPack sends to the pack.
const std::vector<AtlasBitmap>& AtlasBitmaps() {
  static const std::vector<AtlasBitmap> kBitmaps = {
      {"fonts\\hud_bits", 256, 256},       {"fonts\\hudbitsa", 128, 128},        {"fonts\\hudbitsb", 128, 128},
      {"fonts\\hudbitsc", 128, 128},       {"fonts\\hudbitsd", 128, 128},        {"fonts\\hudbitsE", 128, 128},
      {"fonts\\replay_hud_bits", 128, 128}, {"tracks\\textures\\lbstrip", 64, 64}, {"backdrop\\buttons", 128, 128},
      // One-player and split HUD, pit board.
      {"skins\\textures\\pithuda", 128, 128}, {"skins\\textures\\pithudb", 128, 128},
  };
  return kBitmaps;
}

// A bitmap's pieces are painted in this order, so a later rectangle draws over an earlier one
// where they overlap. Looks are reused outside their named gauge, as in the replay strip's
// FuelScale and WarningLamp frames.
const std::vector<AtlasPiece>& AtlasPieces() {
  static const std::vector<AtlasPiece> kPieces = {
      // The rev counter's backdrop.
      {kBitsB, 0, 0, 127, 77, Look::RevDial},
      // The gear and fuel gauge: the gear panel, the fuel plate and the scale.
      {kBitsA, 0, 60, 74, 127, Look::GearPanel},
      {kBitsA, 76, 60, 127, 95, Look::FuelHead},
      {kBitsA, 70, 96, 127, 127, Look::FuelScale},
      // Its needle and warning lamp.
      {kBitsC, 94, 0, 111, 20, Look::FuelNeedle},
      {kBitsC, 96, 22, 103, 29, Look::WarningLamp},
      // The list menus' title strip and item highlight.
      {kStrip, 0, 8, 4, 29, Look::StripFill},
      {kStrip, 5, 8, 12, 29, Look::StripCapLeft},
      {kStrip, 12, 8, 29, 29, Look::StripMiddle},
      {kStrip, 29, 8, 36, 29, Look::StripCapRight},
      {kStrip, 0, 57, 63, 63, Look::Highlight},
      // The car view's flag panel: the tab and the column stretched beside it.
      {kBitsC, 78, 64, 101, 84, Look::FlagTab},
      {kBitsC, 102, 64, 102, 84, Look::FlagTabRun},
      // The time-attack lap board: the box's ends and run, and the band over it.
      {kBitsD, 76, 0, 98, 30, Look::BoardBoxLeft},
      {kBitsD, 99, 0, 100, 30, Look::BoardBoxMiddle},
      {kBitsD, 101, 0, 123, 30, Look::BoardBoxRight},
      {kBitsD, 58, 56, 106, 127, Look::BoardBand},
      // One-player and split HUD, pit board.
      // The lap and position boxes (A), the timer backdrops (C), the strips beside the
      // boxes (E), the gap panels and the time-attack record box (C).
      {kBitsA, 0, 0, 88, 59, Look::Box},
      {kBitsC, 60, 1, 93, 29, Look::Box},
      {kBitsE, 6, 42, 60, 60, Look::Box},
      {kBitsC, 78, 30, 127, 61, Look::Box},
      {kBitsC, 78, 63, 127, 93, Look::Box},
      // The car diagram: its frame (C), the outline (D) and the damage lights (A, B, C).
      {kBitsC, 0, 0, 58, 127, Look::CarFrame},
      {kBitsD, 0, 0, 56, 127, Look::CarOutline},
      {kBitsA, 100, 0, 127, 13, Look::Lamp},
      {kBitsA, 108, 15, 126, 58, Look::Lamp},
      {kBitsA, 91, 23, 96, 57, Look::Lamp},
      {kBitsA, 90, 1, 98, 14, Look::Lamp},
      {kBitsB, 54, 110, 61, 126, Look::Lamp},
      {kBitsB, 79, 79, 88, 84, Look::Lamp},
      {kBitsB, 79, 88, 88, 94, Look::Lamp},
      {kBitsB, 43, 110, 50, 126, Look::Lamp},
      {kBitsB, 110, 92, 118, 126, Look::Lamp},
      {kBitsB, 119, 92, 127, 126, Look::Lamp},
      {kBitsB, 110, 79, 117, 83, Look::Lamp},
      {kBitsB, 119, 79, 127, 83, Look::Lamp},
      {kBitsB, 21, 101, 40, 111, Look::Lamp},
      {kBitsC, 59, 31, 76, 69, Look::Lamp},
      {kBitsC, 118, 0, 127, 16, Look::Lamp},
      // The end-of-session banner's strip (B).
      {kBitsB, 0, 102, 8, 125, Look::StripCapLeft},
      {kBitsB, 9, 102, 12, 125, Look::StripMiddle},
      // The split HUD (hud_bits): read-out backdrops, column plates, divider, leader
      // marker, shift light.
      {kHudBits, 0, 224, 53, 255, Look::Box},
      {kHudBits, 115, 226, 160, 254, Look::Box},
      {kHudBits, 161, 198, 209, 227, Look::Box},
      {kHudBits, 135, 108, 147, 124, Look::Marker},
      {kHudBits, 171, 3, 247, 23, Look::ShiftLight},
      // The pit board: panels, dots, the reference mark, the selection, the fuel scale,
      // pointers and the carried-fuel strip.
      {kPitA, 40, 10, 127, 50, Look::Plate},
      {kPitA, 96, 50, 127, 86, Look::Plate},
      {kPitB, 0, 10, 127, 86, Look::Plate},
      {kPitA, 32, 47, 37, 55, Look::Lamp},
      {kPitA, 13, 17, 29, 37, Look::Mark},
      {kPitB, 22, 87, 43, 115, Look::Mark},
      {kPitA, 2, 90, 47, 117, Look::Box},
      {kPitA, 44, 102, 85, 105, Look::ScaleBar},
      {kPitA, 2, 11, 4, 41, Look::Pointer},
      {kPitA, 35, 10, 37, 42, Look::Pointer},
      {kPitA, 2, 59, 81, 86, Look::ScaleBar},
      // Session messages and replay director strip
      // The session-end message and the banner share the end-of-session banner's strip
      // (hudbitsb 0-12 x 102-125), painted above.
      // The replay strip's frames: the lower layer's run and caps, the upper layer's
      // rim, the gauge's fill and the two button icons.
      {kReplay, 23, 22, 50, 42, Look::StripFill},
      {kReplay, 39, 0, 64, 21, Look::Highlight},
      {kReplay, 51, 22, 53, 42, Look::FuelScale},
      {kReplay, 0, 24, 20, 42, Look::WarningLamp},
      {kReplay, 10, 44, 26, 64, Look::WarningLamp},
  };
  return kPieces;
}

host::image::Image PaintBitmap(int bitmap) {
  // .at() throws std::out_of_range for an index outside the table.
  const AtlasBitmap& b = AtlasBitmaps().at(static_cast<std::size_t>(bitmap));
  // A new cairo image surface starts fully transparent, so texels that no piece covers stay clear.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, b.width, b.height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
  for (const AtlasPiece& piece : AtlasPieces()) {
    if (piece.bitmap == bitmap) PaintPiece(cr, piece);
  }
  // The context is released before the pixels are read; the surface lives until FromSurface has
  // read it.
  cairo_destroy(cr);
  host::image::Image image = paint::FromSurface(surface, b.width, b.height);
  cairo_surface_destroy(surface);
  return image;
}

namespace {

// A prefix test, since rfind from position 0 can only match at the start:
// "skins\\textures\\pithuda" goes to the pack and "fonts\\hud_bits" does not.
bool InPack(const char* name) { return std::string(name).rfind("skins\\", 0) == 0; }

}  // namespace

// AddHudPackBitmaps takes exactly the bitmaps skipped here, so between the two calls each bitmap
// is stored once.
void AddHudBitmaps(iso::Tree& tree) {
  for (std::size_t i = 0; i < AtlasBitmaps().size(); ++i) {
    if (InPack(AtlasBitmaps()[i].name)) continue;
    texture::AddDump(tree, AtlasBitmaps()[i].name, texture::Quantise(PaintBitmap(static_cast<int>(i))));
  }
}

void AddHudPackBitmaps(wad::PackWriter& pack) {
  for (std::size_t i = 0; i < AtlasBitmaps().size(); ++i) {
    if (!InPack(AtlasBitmaps()[i].name)) continue;
    pack.Add(std::string(AtlasBitmaps()[i].name) + ".dmp",
             texture::DumpBytes(texture::Quantise(PaintBitmap(static_cast<int>(i)))));
  }
}

void AddHudFiles(iso::Tree& tree) {
  AddHudBitmaps(tree);
  AddRpmBars(tree);
}

}  // namespace hudfiles
