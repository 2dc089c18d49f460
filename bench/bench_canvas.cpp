// The raster canvas against Cairo drawing the same figures on an image
// surface without anti-aliasing (directly, and through the Cairo canvas).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include "kyn/chart/marks.h"
#include "kyn/graphics/bitmap.h"
#include "kyn/graphics/cairocanvas.h"

namespace {

constexpr int kSide = 512;

struct CairoImage {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSide, kSide);
  cairo_t* cr = cairo_create(surface);
  CairoImage() {
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1);
    cairo_set_source_rgb(cr, 0, 0, 0.5);
  }
  ~CairoImage() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
};

// All 52 shape marks on a grid.
void DrawMarks(kyn::TCanvas& c) {
  c.Pen().SetColor(0x800000);
  for (int m = 0; m <= 51; ++m) kyn::DrawMarkOnCanvas(c, static_cast<uint8_t>(m), 10 + (m % 10) * 20, 10 + (m / 10) * 20);
}

void BM_Marks_kyn(benchmark::State& st) {
  kyn::TBitmap b(kSide, kSide);
  for (auto _ : st) DrawMarks(b.Canvas());
}
void BM_Marks_cairo(benchmark::State& st) {
  CairoImage ci;
  kyn::TCairoCanvas c(ci.cr);
  for (auto _ : st) DrawMarks(c);
}

// A fan of lines across the image.
void BM_Lines_kyn(benchmark::State& st) {
  kyn::TBitmap b(kSide, kSide);
  kyn::TCanvas& c = b.Canvas();
  for (auto _ : st)
    for (int i = 0; i < kSide; i += 8) {
      c.MoveTo(0, i);
      c.LineTo(kSide - 1, kSide - 1 - i);
    }
}
void BM_Lines_cairo(benchmark::State& st) {
  CairoImage ci;
  for (auto _ : st)
    for (int i = 0; i < kSide; i += 8) {
      cairo_move_to(ci.cr, 0.5, i + 0.5);
      cairo_line_to(ci.cr, kSide - 0.5, kSide - 0.5 - i);
      cairo_stroke(ci.cr);
    }
}

// A large filled ellipse with its outline.
void BM_Ellipse_kyn(benchmark::State& st) {
  kyn::TBitmap b(kSide, kSide);
  for (auto _ : st) b.Canvas().Ellipse(10, 20, kSide - 10, kSide - 40);
}
void BM_Ellipse_cairo(benchmark::State& st) {
  CairoImage ci;
  kyn::TCairoCanvas c(ci.cr);
  for (auto _ : st) c.Ellipse(10, 20, kSide - 10, kSide - 40);
}

}  // namespace

BENCHMARK(BM_Marks_kyn)->Name("Marks/kyn");
BENCHMARK(BM_Marks_cairo)->Name("Marks/cairo");
BENCHMARK(BM_Lines_kyn)->Name("Lines/kyn");
BENCHMARK(BM_Lines_cairo)->Name("Lines/cairo");
BENCHMARK(BM_Ellipse_kyn)->Name("Ellipse/kyn");
BENCHMARK(BM_Ellipse_cairo)->Name("Ellipse/cairo");
