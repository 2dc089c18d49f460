// The raster canvas against Cairo drawing the same figures on an image
// surface without anti-aliasing (directly, and through the Cairo canvas);
// figures with the widest pen against the same figures with a thin one; and
// the extreme calls of every canvas, timed one by one (group Extreme).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kyn/chart/marks.h"
#include "kyn/graphics/bitmap.h"
#include "kyn/graphics/cairocanvas.h"
#include "kyn/graphics/recordingcanvas.h"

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

// An ellipse over a 4000 x 4000 bitmap with the widest pen, against the same
// ellipse with a one-pixel pen (both filled with the brush).
void WideEllipse(benchmark::State& st, int32_t width) {
  kyn::TBitmap b(4000, 4000);
  b.Canvas().Pen().SetWidth(width);
  for (auto _ : st) b.Canvas().Ellipse(-10, -10, 4010, 4010);
}

// A polygon of 100,000 vertices on a circle over 2000 rows, filled.
std::vector<kyn::TPoint> BigPolygon() {
  std::vector<kyn::TPoint> pts;
  constexpr int n = 100000;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    pts.push_back({static_cast<int32_t>(std::lround(1000 + 999 * std::cos(a))),
                   static_cast<int32_t>(std::lround(1000 + 999 * std::sin(a)))});
  }
  return pts;
}
void BM_Polygon_kyn(benchmark::State& st) {
  kyn::TBitmap b(2000, 2000);
  const auto pts = BigPolygon();
  for (auto _ : st) b.Canvas().Polygon(pts);
}
void BM_Polygon_cairo(benchmark::State& st) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2000, 2000);
  cairo_t* cr = cairo_create(s);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_line_width(cr, 1);
  const auto pts = BigPolygon();
  for (auto _ : st) {
    for (const kyn::TPoint& p : pts) cairo_line_to(cr, p.X + 0.5, p.Y + 0.5);
    cairo_close_path(cr);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

// Text across a 2000 x 100 bitmap: 10 million characters in the default
// font, against Cairo drawing the same text on an image surface.
const kyn::String& LongText() {
  static const kyn::String text = [] {
    kyn::String t;
    for (int i = 0; i < 10000000; ++i) t += static_cast<char16_t>(u'a' + i % 26);
    return t;
  }();
  return text;
}
void BM_Text_kyn(benchmark::State& st) {
  kyn::TBitmap b(2000, 100);
  for (auto _ : st) b.Canvas().TextOut(0, 0, LongText());
}
void BM_Text_cairo(benchmark::State& st) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2000, 100);
  cairo_t* cr = cairo_create(s);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 11);
  const std::string utf8 = kyn::StringToUtf8(LongText());
  for (auto _ : st) {
    cairo_move_to(cr, 0, 10);
    cairo_show_text(cr, utf8.c_str());
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

// ---------------------------------------------------------------- extremes

// The largest image TImage32 takes in one dimension, by 1024 rows.
const kyn::TImage32& LargestImage() {
  static const kyn::TImage32 img(65536, 1024, 0x123456);
  return img;
}

// The extreme calls, each on a canvas of the given kind and size: every one
// must take well under a second.
struct TExtreme {
  const char* Name;
  std::function<void(kyn::TCanvas&)> Call;
};

const std::vector<TExtreme>& Extremes() {
  static const std::vector<TExtreme> cases = [] {
    std::vector<kyn::TPoint> far;
    uint32_t h = 1;
    for (int i = 0; i < 100000; ++i) {
      h = h * 1103515245u + 12345u;
      const int32_t x = static_cast<int32_t>(h);
      h = h * 1103515245u + 12345u;
      far.push_back({x, static_cast<int32_t>(h)});
    }
    const auto wide = [](kyn::TCanvas& c) { c.Pen().SetWidth(kyn::TPen::kMaxPenWidth); };
    return std::vector<TExtreme>{
        {"LineAcrossTheRange",
         [](kyn::TCanvas& c) {
           c.MoveTo(INT32_MIN, INT32_MIN + 1);
           c.LineTo(INT32_MAX, INT32_MAX - 7);
         }},
        {"WideLineAcrossTheRange",
         [=](kyn::TCanvas& c) {
           wide(c);
           c.MoveTo(INT32_MIN, INT32_MIN + 1);
           c.LineTo(INT32_MAX, INT32_MAX - 7);
         }},
        {"WideDashDotLineAcrossTheRange",
         [=](kyn::TCanvas& c) {
           wide(c);
           c.Pen().SetStyle(kyn::psDashDot);
           c.MoveTo(INT32_MAX, INT32_MIN);
           c.LineTo(INT32_MIN, 12345);
         }},
        {"WideRectangleOfTheRange",
         [=](kyn::TCanvas& c) {
           wide(c);
           c.Rectangle(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
         }},
        {"WideEllipseOfTheRange",
         [=](kyn::TCanvas& c) {
           wide(c);
           c.Ellipse(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
         }},
        {"WideEllipseOverTheCanvas",
         [=](kyn::TCanvas& c) {
           wide(c);
           c.Ellipse(-10, -10, 4010, 4010);
         }},
        {"PolygonOfOnePoint", [](kyn::TCanvas& c) { c.Polygon({{5, 5}}); }},
        {"PolygonOf100000PointsOnACircle", [](kyn::TCanvas& c) { c.Polygon(BigPolygon()); }},
        {"PolygonOf100000FarPoints", [=](kyn::TCanvas& c) { c.Polygon(far); }},
        {"EmptyText", [](kyn::TCanvas& c) { c.TextOut(0, 0, kyn::String()); }},
        {"TenMillionCharacters", [](kyn::TCanvas& c) { c.TextOut(-5, 0, LongText()); }},
        {"TenMillionCharactersFarAway", [](kyn::TCanvas& c) { c.TextOut(INT32_MAX - 1000, INT32_MIN, LongText()); }},
        {"MeasureTenMillionCharacters", [](kyn::TCanvas& c) { benchmark::DoNotOptimize(c.TextWidth(LongText())); }},
        {"OnePixelFont",
         [](kyn::TCanvas& c) {
           c.Font().SetHeight(1);
           c.TextOut(0, 0, LongText());
         }},
        {"Font4096Pixels",
         [](kyn::TCanvas& c) {
           c.Font().SetHeight(4096);
           c.TextOut(-100, -2000, kyn::String(2000, u'W'));
         }},
        {"DrawTheLargestImage", [](kyn::TCanvas& c) { c.Draw(-30000, -500, LargestImage()); }},
    };
  }();
  return cases;
}

void Extreme(benchmark::State& st, const TExtreme& k, int32_t side, int kind) {
  // kind 0: raster canvas (bitmap), 1: Cairo canvas on an image surface, 2:
  // recording canvas. The canvas is made anew for each call, outside the
  // timing, so that each call starts from the same state; so are the large
  // inputs, the first time.
  for (auto _ : st) {
    st.PauseTiming();
    LongText();
    LargestImage();
    std::unique_ptr<kyn::TBitmap> bitmap;
    std::unique_ptr<kyn::TRecordingCanvas> recording;
    cairo_surface_t* s = nullptr;
    cairo_t* cr = nullptr;
    std::unique_ptr<kyn::TCairoCanvas> cairo;
    kyn::TCanvas* c;
    const int32_t h = side == 2000 ? 100 : side;
    if (kind == 0) {
      bitmap = std::make_unique<kyn::TBitmap>(side, h);
      c = &bitmap->Canvas();
    } else if (kind == 1) {
      s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, side, h);
      cr = cairo_create(s);
      cairo = std::make_unique<kyn::TCairoCanvas>(cr);
      c = cairo.get();
    } else {
      recording = std::make_unique<kyn::TRecordingCanvas>(side, h);
      c = recording.get();
    }
    st.ResumeTiming();
    k.Call(*c);
    st.PauseTiming();
    cairo.reset();
    if (cr) cairo_destroy(cr);
    if (s) cairo_surface_destroy(s);
    st.ResumeTiming();
  }
}

const int kRegistered = [] {
  static const char* const kinds[] = {"kyn", "cairo", "recording"};
  // A one-pixel canvas, a strip of 2000 x 100 and the largest raster image
  // (8192 x 8192 pixels, 256 MiB).
  for (const int32_t side : {1, 2000, 8192})
    for (const TExtreme& k : Extremes())
      for (int kind = 0; kind < 3; ++kind)
        benchmark::RegisterBenchmark(
            ("Extreme/" + std::string(kinds[kind]) + "/" + k.Name + "/" + std::to_string(side)).c_str(),
            [&k, side, kind](benchmark::State& st) { Extreme(st, k, side, kind); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
  return 0;
}();

}  // namespace

BENCHMARK_CAPTURE(WideEllipse, kyn, kyn::TPen::kMaxPenWidth)->Name("WideEllipse/kyn")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WideEllipse, thin, 1)->Name("WideEllipse/thin")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Polygon_kyn)->Name("Polygon/kyn")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Polygon_cairo)->Name("Polygon/cairo")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Text_kyn)->Name("Text/kyn")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Text_cairo)->Name("Text/cairo")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Marks_kyn)->Name("Marks/kyn");
BENCHMARK(BM_Marks_cairo)->Name("Marks/cairo");
BENCHMARK(BM_Lines_kyn)->Name("Lines/kyn");
BENCHMARK(BM_Lines_cairo)->Name("Lines/cairo");
BENCHMARK(BM_Ellipse_kyn)->Name("Ellipse/kyn");
BENCHMARK(BM_Ellipse_cairo)->Name("Ellipse/cairo");
