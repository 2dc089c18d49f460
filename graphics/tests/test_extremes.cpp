#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "kyn/graphics.h"
#include "kyn/graphics/drawwork.h"
#include "kyn/graphics/fonttext.h"
#include "kyn/graphics/linepixels.h"

namespace kyn {
namespace {

// A canvas of one kind, made fresh for each call.
class Surface {
 public:
  enum TKind { kRaster, kRecording, kCairoImage, kCairoPdf, kCairoUnbounded };
  Surface(TKind Kind, int32_t W, int32_t H) : FW(W), FH(H) {
    switch (Kind) {
      case kRaster:
        FBitmap = std::make_unique<TBitmap>(W, H);
        FCanvas = &FBitmap->Canvas();
        return;
      case kRecording:
        FRecording = std::make_unique<TRecordingCanvas>(W, H);
        FCanvas = FRecording.get();
        return;
      case kCairoImage: FSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H); break;
      case kCairoPdf: FSurface = cairo_pdf_surface_create_for_stream(Discard, nullptr, W, H); break;
      case kCairoUnbounded:
        FSurface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR, nullptr);
        FW = FH = 0;  // no pixels to bound the work by
        break;
    }
    FCr = cairo_create(FSurface);
    FCairo = std::make_unique<TCairoCanvas>(FCr);
    FCanvas = FCairo.get();
  }
  ~Surface() {
    FCairo.reset();
    if (FCr) {
      EXPECT_EQ(cairo_status(FCr), CAIRO_STATUS_SUCCESS) << cairo_status_to_string(cairo_status(FCr));
      cairo_destroy(FCr);
    }
    if (FSurface) cairo_surface_destroy(FSurface);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  TCanvas& Canvas() { return *FCanvas; }
  int64_t Width() const { return FW; }
  int64_t Height() const { return FH; }

 private:
  static cairo_status_t Discard(void*, const unsigned char*, unsigned int) { return CAIRO_STATUS_SUCCESS; }
  int64_t FW, FH;
  std::unique_ptr<TBitmap> FBitmap;
  std::unique_ptr<TRecordingCanvas> FRecording;
  cairo_surface_t* FSurface = nullptr;
  cairo_t* FCr = nullptr;
  std::unique_ptr<TCairoCanvas> FCairo;
  TCanvas* FCanvas = nullptr;
};

const String& TenMillionCharacters() {
  static const String text = [] {
    String t;
    t.reserve(10'000'000);
    for (int i = 0; i < 10'000'000; ++i) t += static_cast<char16_t>(u'a' + i % 26);
    return t;
  }();
  return text;
}

std::vector<TPoint> CirclePoints(int n) {
  std::vector<TPoint> pts;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    pts.push_back({static_cast<int32_t>(std::lround(1000 + 999 * std::cos(a))),
                   static_cast<int32_t>(std::lround(50 + 999 * std::sin(a)))});
  }
  return pts;
}

std::vector<TPoint> FarPoints(int n) {
  std::vector<TPoint> pts;
  uint32_t h = 1;
  for (int i = 0; i < n; ++i) {
    h = h * 1103515245u + 12345u;
    const auto x = static_cast<int32_t>(h);
    h = h * 1103515245u + 12345u;
    pts.push_back({x, static_cast<int32_t>(h)});
  }
  return pts;
}

// A line visits only the pixels within the box it is given, in both
// coordinates, and exactly those of the whole line that lie there, in the
// same order, whatever the pattern: random lines, near and far, against the
// same lines walked through a box that holds them whole.
TEST(LinePixels, ClipsToTheBoxInBothCoordinates) {
  std::mt19937 rng(3);
  const TPenStyle styles[] = {psSolid, psDash, psDot, psDashDot, psDashDotDot};
  for (int round = 0; round < 3000; ++round) {
    const int spread = round % 3 == 0 ? 5000 : 60;
    std::uniform_int_distribution<int> coord(-spread, spread), edge(-40, 40);
    const int x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng);
    int xLo = edge(rng), xHi = edge(rng), yLo = edge(rng), yHi = edge(rng);
    if (xLo > xHi) std::swap(xLo, xHi);
    if (yLo > yHi) std::swap(yLo, yHi);
    const TPenStyle style = styles[round % 5];
    std::vector<std::pair<int64_t, int64_t>> whole, clipped;
    graphics_detail::ForEachLinePixel(x0, y0, x1, y1, style, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX,
                                      [&](int64_t x, int64_t y) {
                                        if (x >= xLo && x <= xHi && y >= yLo && y <= yHi) whole.push_back({x, y});
                                      });
    size_t visited = 0;
    graphics_detail::ForEachLinePixel(x0, y0, x1, y1, style, xLo, xHi, yLo, yHi, [&](int64_t x, int64_t y) {
      ++visited;
      if (x >= xLo && x <= xHi && y >= yLo && y <= yHi) clipped.push_back({x, y});
    });
    ASSERT_EQ(clipped, whole) << "round " << round << ": (" << x0 << "," << y0 << ")-(" << x1 << "," << y1
                              << ") in [" << xLo << "," << xHi << "] x [" << yLo << "," << yHi << "]";
    EXPECT_EQ(visited, clipped.size()) << "round " << round;
  }
}

// Extreme calls on every kind of canvas. What a call hands on, to the pixels
// (spans, single pixels, polygon edges met in rows) or to Cairo (rectangles,
// path points, strokes), stays within a small multiple of the pixels it can
// change plus the length of its input; the glyphs rendered or handed to Cairo
// stay within those that can be seen on one line of text (not the length of
// the text). So no call can take long, wherever its figure lies, however wide
// the pen and however long the text.
TEST(Canvases, ExtremeCallsCostWhatTheyCanChange) {
  struct Case {
    const char* Name;
    size_t Input;  // points or characters
    std::function<void(TCanvas&)> Call;
    uint64_t Covers = 0;  // the pixels the figure can change on a canvas without bounds
  };
  const auto wide = [](TCanvas& c) { c.Pen().SetWidth(TPen::kMaxPenWidth); };
  static const std::vector<TPoint> circle = CirclePoints(100'000), far = FarPoints(100'000);
  static const TImage32 longImage(TImage32::MaxSide, 100, 0x123456);
  const String& text = TenMillionCharacters();
  const std::vector<Case> cases = {
      {"line across the range", 2,
       [](TCanvas& c) {
         c.MoveTo(INT32_MIN, INT32_MIN + 1);
         c.LineTo(INT32_MAX, INT32_MAX - 7);
       }},
      {"wide line across the range", 2,
       [&](TCanvas& c) {
         wide(c);
         c.MoveTo(INT32_MIN, INT32_MIN + 1);
         c.LineTo(INT32_MAX, INT32_MAX - 7);
       }},
      {"wide dash-dot line across the range", 2,
       [&](TCanvas& c) {
         wide(c);
         c.Pen().SetStyle(psDashDot);
         c.MoveTo(INT32_MAX, INT32_MIN);
         c.LineTo(INT32_MIN, 12345);
       }},
      {"wide rectangle of the range", 2,
       [&](TCanvas& c) {
         wide(c);
         c.Rectangle(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
       }},
      {"wide ellipse of the range", 2,
       [&](TCanvas& c) {
         wide(c);
         c.Ellipse(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
       }},
      {"wide ellipse over the canvas", 2,
       [&](TCanvas& c) {
         wide(c);
         c.Ellipse(-10, -10, 4010, 4010);
       }},
      {"polygon of one point", 1, [](TCanvas& c) { c.Polygon({{5, 5}}); }},
      {"polygon of 100,000 points on a circle", circle.size(), [](TCanvas& c) { c.Polygon(circle); }},
      {"polygon of 100,000 far points", far.size(), [](TCanvas& c) { c.Polygon(far); }},
      {"empty text", 0, [](TCanvas& c) { c.TextOut(0, 0, String()); }},
      {"ten million characters", text.size(), [&](TCanvas& c) { c.TextOut(-5, 0, text); }},
      {"ten million characters far away", text.size(),
       [&](TCanvas& c) { c.TextOut(INT32_MAX - 1000, INT32_MIN, text); }},
      {"ten million characters measured", text.size(), [&](TCanvas& c) { EXPECT_GT(c.TextWidth(text), 0); }},
      {"ten million characters in a one-pixel font", text.size(),
       [&](TCanvas& c) {
         c.Font().SetHeight(1);
         c.TextOut(0, 0, text);
       }},
      {"2000 characters in a 4096-pixel font", 2000,
       [](TCanvas& c) {
         c.Font().SetHeight(4096);
         c.TextOut(-100, -2000, String(2000, u'W'));
       }},
      {"the widest image", 0, [](TCanvas& c) { c.Draw(-30000, 0, longImage); },
       static_cast<uint64_t>(longImage.Width()) * static_cast<uint64_t>(longImage.Height())},
  };
  struct Kind {
    const char* Name;
    Surface::TKind Kind;
    int32_t W, H;
  };
  const Kind kinds[] = {
      {"raster 1 x 1", Surface::kRaster, 1, 1},
      {"raster 2000 x 100", Surface::kRaster, 2000, 100},
      {"recording 2000 x 100", Surface::kRecording, 2000, 100},
      {"Cairo image 2000 x 100", Surface::kCairoImage, 2000, 100},
      {"Cairo PDF 2000 x 100", Surface::kCairoPdf, 2000, 100},
      {"Cairo without bounds", Surface::kCairoUnbounded, 0, 0},
  };
  for (const Kind& kind : kinds) {
    for (const Case& k : cases) {
      Surface s(kind.Kind, kind.W, kind.H);
      s.Canvas().Pen().SetColor(0x800000);
      s.Canvas().Brush().SetColor(0x00FF00);
      const graphics_detail::TDrawWork before = graphics_detail::DrawWork;
      const uint64_t renderedBefore = graphics_detail::GlyphWork().Rendered;
      k.Call(s.Canvas());
      const graphics_detail::TDrawWork& after = graphics_detail::DrawWork;
      const uint64_t steps = (after.Spans - before.Spans) + (after.Pixels - before.Pixels) +
                             (after.Crossings - before.Crossings) + (after.CairoPieces - before.CairoPieces);
      const uint64_t glyphs =
          (after.CairoGlyphs - before.CairoGlyphs) + (graphics_detail::GlyphWork().Rendered - renderedBefore);
      const uint64_t area =
          kind.Kind == Surface::kCairoUnbounded ? k.Covers : static_cast<uint64_t>(s.Width() * s.Height());
      EXPECT_LE(steps, 8 * area + 8 * static_cast<uint64_t>(s.Width() + s.Height()) + 4 * k.Input + 64)
          << kind.Name << ": " << k.Name;
      // A line of text shows about one glyph per pixel of width at most; at
      // one pixel some glyphs advance by nothing, so allow twice that.
      // Without bounds, Cairo's coordinates (about four million pixels each
      // way) bound the line.
      const uint64_t line = kind.Kind == Surface::kCairoUnbounded ? uint64_t{1} << 23 : static_cast<uint64_t>(s.Width());
      EXPECT_LE(glyphs, 2 * line + 64) << kind.Name << ": " << k.Name;
    }
  }
}

}  // namespace
}  // namespace kyn
