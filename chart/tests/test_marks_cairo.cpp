/*
 * Draws each mark index from 0 to 51 twice, through a Cairo-backed canvas and on a raster bitmap,
 * with the same pen, brush and centre (10, 10), then compares the two 21×21 images pixel by pixel.
 * Any pixel that is not white counts as painted.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include "kyn/chart/marks.h"
#include "kyn/graphics/cairocanvas.h"

namespace kyn {
namespace {

// The marks drawn through Cairo (without anti-aliasing, on pixel centres)
// against the raster canvas, mark by mark.
TEST(MarksOnCairo, MatchTheRasterCanvas) {
  for (int m = 0; m <= 51; ++m) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 21, 21);
    cairo_t* cr = cairo_create(s);
    // A new image surface starts as all zero bytes, which is black, so it is painted white to give
    // the same background the "not white" test expects.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    TCairoCanvas c(cr);
    TBitmap b(21, 21);
    int diff = 0;
    for (TCanvas* k : {static_cast<TCanvas*>(&c), static_cast<TCanvas*>(&b.Canvas())}) {
      k->Pen().SetColor(0x800000);
      k->Brush().SetColor(0xFFFFFF);
      DrawMarkOnCanvas(*k, static_cast<uint8_t>(m), 10, 10);
    }
    std::string picture;
    for (int y = 0; y < 21; ++y) {
      for (int x = 0; x < 21; ++x) {
        const bool a = c.Pixels(x, y) != 0xFFFFFF, r = b.Canvas().Pixels(x, y) != 0xFFFFFF;
        diff += a != r;
        // In the map, '#' is painted by both canvases, '.' by neither, 'C' by Cairo alone and 'R'
        // by the raster canvas alone.
        picture += a == r ? (a ? '#' : '.') : (a ? 'C' : 'R');
      }
      picture += '\n';
    }
    EXPECT_EQ(diff, 0) << "mark " << m << "\n" << picture;
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }
}

}  // namespace
}  // namespace kyn
