// Pictures painted with cairo, as the texture writers take them.
#pragma once

#include <cairo.h>

#include "platform/image/Png.h"

namespace paint {

// A cairo ARGB32 surface (premultiplied) as RGBA words with R lowest and the alpha on
// the GS's scale (128 opaque).
host::image::Image FromSurface(cairo_surface_t* surface, int width, int height);

// A width x height picture that paint(cairo_t*) draws on a clear, grey-antialiased
// surface.
template <typename Paint>
host::image::Image Painted(int width, int height, Paint paint) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
  paint(cr);
  cairo_destroy(cr);
  host::image::Image image = FromSurface(surface, width, height);
  cairo_surface_destroy(surface);
  return image;
}

}  // namespace paint
