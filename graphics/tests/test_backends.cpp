#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo-svg.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "kyn/graphics.h"
#include "kyntest/tempdir.h"

namespace kyn {
namespace {

struct CairoImage {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 30, 30);
  cairo_t* cr = cairo_create(surface);
  CairoImage() {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
  }
  ~CairoImage() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
};

// The same drawing on a Cairo canvas over an image surface and on a raster
// canvas, both 30 x 30 and white.
struct BothCanvases {
  CairoImage ci;
  TCairoCanvas cairo{ci.cr};
  TImage32 img{30, 30, 0xFFFFFF};
  TRasterCanvas raster{img};
  template <class Draw>
  void Each(Draw draw) {
    draw(static_cast<TCanvas&>(cairo));
    draw(static_cast<TCanvas&>(raster));
  }
  // How many pixels differ between the two.
  int Differing() const {
    int n = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 30; ++x) n += cairo.Pixels(x, y) != raster.Pixels(x, y);
    return n;
  }
};

TEST(CairoCanvas, DrawsPixelShapesLikeTheRasterCanvas) {
  BothCanvases b;
  b.Each([](TCanvas& k) {
    k.Pen().SetColor(0x0000FF);
    k.Brush().SetColor(0x00FF00);
    k.Rectangle(2, 2, 8, 6);
    k.MoveTo(10, 3);
    k.LineTo(20, 3);
    k.MoveTo(12, 10);
    k.LineTo(12, 20);
    k.SetPixels(25, 25, 0xFF0000);
    // A filled polygon, then a wide diagonal: its squares overlap.
    k.Polygon({{2, 22}, {8, 22}, {5, 28}});
    k.Pen().SetWidth(4);
    k.MoveTo(14, 14);
    k.LineTo(26, 20);
    k.Pen().SetStyle(psDashDot);
    k.Pen().SetWidth(3);
    k.MoveTo(-5, 29);
    k.LineTo(29, 22);
  });
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) EXPECT_EQ(b.cairo.Pixels(x, y), b.raster.Pixels(x, y)) << x << "," << y;
  EXPECT_EQ(b.cairo.Pixels(25, 25), 0xFF0000u);
  EXPECT_EQ(b.cairo.Pixels(-1, 0), 0xFFFFFFFFu);
  EXPECT_GT(b.cairo.TextWidth(u"Hello"), 0);
}

// Boxes one pixel wide or high, where the border's four lines leave pixels
// to pen dots, with wide and patterned pens.
TEST(CairoCanvas, ThinBoxBordersLikeTheRasterCanvas) {
  struct Case {
    int32_t x1, y1, x2, y2, width;
    TPenStyle style;
  };
  for (const Case& k : {Case{10, 10, 11, 11, 5, psSolid}, Case{10, 4, 11, 25, 3, psSolid},
                        Case{3, 12, 27, 13, 4, psSolid}, Case{10, 2, 11, 28, 1, psDash},
                        Case{2, 15, 28, 16, 1, psDashDot}, Case{14, 14, 15, 15, 1, psSolid}}) {
    BothCanvases b;
    b.Each([&](TCanvas& c) {
      c.Pen().SetColor(0x0000FF);
      c.Pen().SetWidth(k.width);
      c.Pen().SetStyle(k.style);
      c.Brush().SetStyle(bsClear);
      c.Rectangle(k.x1, k.y1, k.x2, k.y2);
    });
    EXPECT_EQ(b.Differing(), 0) << k.x1 << "," << k.y1 << "," << k.x2 << "," << k.y2 << " width " << k.width;
  }
}

// Filled polygons on an image surface set the raster canvas's pixels, also
// for points far outside (which Cairo's coordinates cannot hold) and for
// many crossing edges.
TEST(CairoCanvas, FillsPolygonsLikeTheRasterCanvas) {
  std::mt19937 rng(5);
  for (int round = 0; round < 300; ++round) {
    std::uniform_int_distribution<int> count(3, round % 10 == 0 ? 400 : 9), near(-5, 35), far(INT32_MIN, INT32_MAX),
        kind(0, 4);
    std::vector<TPoint> pts(static_cast<size_t>(count(rng)));
    for (TPoint& p : pts) {
      const bool isFar = round % 3 == 0 && kind(rng) == 0;
      p = isFar ? TPoint{far(rng), far(rng)} : TPoint{near(rng), near(rng)};
    }
    BothCanvases b;
    b.Each([&](TCanvas& k) {
      k.Pen().SetStyle(psClear);
      k.Brush().SetColor(0x00FF00);
      k.Polygon(pts);
    });
    ASSERT_EQ(b.Differing(), 0) << "round " << round << ", " << pts.size() << " points";
  }
}

// Text on the Cairo canvas against Cairo's own text functions given the whole
// string (the way the canvas drew it before it laid text out itself and
// handed Cairo only the glyphs that can be seen): the same pixels and widths
// for random texts, sizes, styles and places in and around the surface.
TEST(CairoCanvas, TextAsCairoDrawsItWherever) {
  std::mt19937 rng(17);
  const std::u16string alphabet = u"AgjW.,|Hxy@ \u00C5\u00E9\u20AC\u2013()\U0001D11E";
  for (int round = 0; round < 80; ++round) {
    std::uniform_int_distribution<int> length(0, 30), letter(0, static_cast<int>(alphabet.size()) - 1),
        size(1, round % 10 == 0 ? 120 : 40), place(-150, 90), style(0, 15);
    std::u16string text;
    for (int i = length(rng); i > 0; --i) text += alphabet[static_cast<size_t>(letter(rng))];
    const int x = place(rng), y = place(rng) / 2, height = size(rng);
    const auto styles = static_cast<TFontStyles>(style(rng));
    CairoImage mine, plain;
    TCairoCanvas c(mine.cr);
    c.Font().SetHeight(height);
    c.Font().SetStyle(styles);
    c.Font().SetColor(0);
    const bool solid = round % 2 == 1;
    c.Brush().SetStyle(solid ? bsSolid : bsClear);
    c.Brush().SetColor(0x00FF00);
    c.TextOut(x, y, text);
    // The plain way.
    cairo_t* cr = plain.cr;
    const std::string utf8 = StringToUtf8(text), family = StringToUtf8(c.Font().Name());
    cairo_select_font_face(cr, family.c_str(),
                           (styles & FontStyleBit(fsItalic)) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           (styles & FontStyleBit(fsBold)) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, c.Font().PixelSize());
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    cairo_text_extents_t te;
    cairo_text_extents(cr, utf8.c_str(), &te);
    const double ascent = std::round(fe.ascent), lineHeight = std::round(fe.ascent + fe.descent);
    if (solid) {
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
      cairo_set_source_rgb(cr, 0, 1, 0);
      cairo_rectangle(cr, x, y, std::round(te.x_advance), lineHeight);
      cairo_fill(cr);
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, x, y + ascent);
    cairo_show_text(cr, utf8.c_str());
    cairo_new_path(cr);
    const double thick = std::max(1.0, std::round(lineHeight / 14));
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    if (styles & FontStyleBit(fsUnderline)) cairo_rectangle(cr, x, y + ascent + thick, std::round(te.x_advance), thick);
    if (styles & FontStyleBit(fsStrikeOut))
      cairo_rectangle(cr, x, y + std::round(ascent * 0.7), std::round(te.x_advance), thick);
    cairo_fill(cr);
    TCairoCanvas reader(plain.cr);
    int differing = 0;
    for (int v = 0; v < 30; ++v)
      for (int u = 0; u < 30; ++u) differing += c.Pixels(u, v) != reader.Pixels(u, v);
    const std::string what = "round " + std::to_string(round) + ": " + utf8 + " at " + std::to_string(x) + "," +
                             std::to_string(y) + ", " + std::to_string(height) + " px, style " + std::to_string(styles) +
                             (solid ? ", on the brush" : "");
    EXPECT_EQ(differing, 0) << what;
    EXPECT_EQ(c.TextWidth(text), static_cast<int>(std::round(te.x_advance))) << what;
    EXPECT_EQ(c.PenPos().X, x + static_cast<int>(std::round(te.x_advance))) << what;
  }
}

// Images go onto the Cairo canvas pixel for pixel as onto the raster
// canvas, also partly off the surface, and also an image wider than Cairo's
// image surfaces can be (which drew nothing).
TEST(CairoCanvas, DrawsImagesLikeTheRasterCanvas) {
  const auto pattern = [](TImage32& img) {
    for (int y = 0; y < img.Height(); ++y)
      for (int x = 0; x < img.Width(); ++x)
        img.SetPixel(x, y, (static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u) & 0xFFFFFF);
  };
  TImage32 wide(40000, 3), small(7, 5);
  pattern(wide);
  pattern(small);
  struct Case {
    int x, y;
    const TImage32* img;
  };
  for (const Case& k : {Case{-20000, 5, &wide}, Case{-39990, 28, &wide}, Case{25, -1, &small}, Case{-3, -3, &small},
                        Case{10, 10, &small}}) {
    BothCanvases b;
    b.Each([&](TCanvas& c) { c.Draw(k.x, k.y, *k.img); });
    EXPECT_EQ(b.Differing(), 0) << k.img->Width() << " x " << k.img->Height() << " at " << k.x << "," << k.y;
  }
}

// Output of a PDF or SVG surface, collected in memory.
cairo_status_t Collect(void* out, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(out)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// A line on every kind of surface: an unbounded recording surface, whose
// clip is infinite, took no ink at all.
TEST(CairoCanvas, DrawsLinesOnEveryKindOfSurface) {
  const cairo_rectangle_t box{0, 0, 300, 300};
  for (const bool bounded : {false, true}) {
    cairo_surface_t* s = cairo_recording_surface_create(CAIRO_CONTENT_COLOR, bounded ? &box : nullptr);
    cairo_t* cr = cairo_create(s);
    TCairoCanvas c(cr);
    c.MoveTo(0, 0);
    c.LineTo(100, 100);
    double x, y, w, h;
    cairo_recording_surface_ink_extents(s, &x, &y, &w, &h);
    EXPECT_NEAR(x, 0, 1) << bounded;
    EXPECT_NEAR(y, 0, 1) << bounded;
    EXPECT_NEAR(w, 100, 2) << bounded;
    EXPECT_NEAR(h, 100, 2) << bounded;
    c.SetContext(nullptr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
  }
  // PDF and SVG: the page with the line is another than the empty page.
  using Create = cairo_surface_t* (*)(cairo_write_func_t, void*, double, double);
  for (const Create create : {Create{cairo_pdf_surface_create_for_stream}, Create{cairo_svg_surface_create_for_stream}}) {
    std::string page[2];
    for (int lines = 0; lines < 2; ++lines) {
      cairo_surface_t* s = create(Collect, &page[lines], 300, 300);
      cairo_t* cr = cairo_create(s);
      TCairoCanvas c(cr);
      c.MoveTo(0, 0);
      if (lines) c.LineTo(100, 100);
      c.SetContext(nullptr);
      cairo_destroy(cr);
      cairo_surface_destroy(s);
    }
    EXPECT_GT(page[1].size(), page[0].size());
  }
}

// Where no pixel grid binds the drawing (a printer, a surface without
// bounds), a line is a stroke with the pen's width through the centres of
// its first and last pixel, dashed in the pen's pattern: replayed at the
// same scale, its ink lies close to the raster canvas's pixels, and the
// other way round.
TEST(CairoCanvas, LinesWithoutAPixelGridFollowTheRasterPixels) {
  std::mt19937 rng(11);
  const TPenStyle styles[] = {psSolid, psDash, psDot, psDashDot, psDashDotDot};
  for (int round = 0; round < 200; ++round) {
    std::uniform_int_distribution<int> coord(0, 29), width(1, round % 3 ? 1 : 7);
    const int x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng), w = width(rng);
    const TPenStyle style = styles[round % 5];
    const auto draw = [&](TCanvas& c) {
      c.Pen().SetColor(0);
      c.Pen().SetWidth(w);
      c.Pen().SetStyle(style);
      c.MoveTo(x0, y0);
      c.LineTo(x1, y1);
    };
    cairo_surface_t* rec = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* rcr = cairo_create(rec);
    {
      TCairoCanvas vector(rcr);
      draw(vector);
    }
    cairo_destroy(rcr);
    CairoImage shown;
    cairo_set_source_surface(shown.cr, rec, 0, 0);
    cairo_paint(shown.cr);
    cairo_surface_destroy(rec);
    TCairoCanvas replayed(shown.cr);
    TImage32 img(30, 30, 0xFFFFFF);
    TRasterCanvas raster(img);
    draw(raster);
    // How far the ink of `a` strays from that of `b`, in pixels (Chebyshev).
    const auto stray = [](TCanvas& a, TCanvas& b) {
      int worst = 0;
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
          if (a.Pixels(x, y) == 0xFFFFFF) continue;
          int d = 0;
          while (d < 30) {
            bool near = false;
            for (int v = y - d; v <= y + d && !near; ++v)
              for (int u = x - d; u <= x + d && !near; ++u) near = b.Pixels(u, v) == 0;
            if (near) break;
            ++d;
          }
          worst = std::max(worst, d);
        }
      return worst;
    };
    const int limit = 1 + w / 4;
    EXPECT_LE(stray(replayed, raster), limit) << "round " << round << ": (" << x0 << "," << y0 << ")-(" << x1 << ","
                                              << y1 << ") width " << w << " style " << static_cast<int>(style);
    EXPECT_LE(stray(raster, replayed), limit) << "round " << round << ": (" << x0 << "," << y0 << ")-(" << x1 << ","
                                              << y1 << ") width " << w << " style " << static_cast<int>(style);
  }
}

TEST(CairoCanvas, WithoutAContextDoesNothing) {
  TCairoCanvas c;
  c.MoveTo(0, 0);
  c.LineTo(10, 10);
  c.Rectangle(0, 0, 5, 5);
  c.TextOut(0, 0, u"x");
  EXPECT_EQ(c.Pixels(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(c.TextWidth(u"x"), 0);
  EXPECT_EQ(c.PenPos(), (TPoint{10, 10}));
}

TEST(Printer, WritesThePagesAsPdf) {
  TPrinter p;
  EXPECT_EQ(p.PageWidth(), 2480);
  EXPECT_EQ(p.PageHeight(), 3508);
  EXPECT_THROW(p.NewPage(), EPrinterError);
  EXPECT_THROW(p.EndDoc(), EPrinterError);
  const kyntest::TempDir dir("printer");
  const std::string path = dir.File("test.pdf");
  p.SetFileName(Utf8ToString(path));
  TCanvas* canvas = &p.Canvas();
  p.BeginDoc();
  EXPECT_TRUE(p.Printing());
  EXPECT_THROW(p.BeginDoc(), EPrinterError);
  EXPECT_THROW(p.SetResolution(600), EPrinterError);
  p.Canvas().Rectangle(100, 100, 400, 300);
  p.Canvas().TextOut(100, 400, u"Page one");
  p.NewPage();
  EXPECT_EQ(p.PageNumber(), 2);
  TBitmap b(4, 4);
  p.Canvas().Draw(10, 10, b.Image());
  p.EndDoc();
  EXPECT_FALSE(p.Printing());
  EXPECT_EQ(&p.Canvas(), canvas);  // the same canvas all along
  const std::string pdf = kyntest::ReadFile(path);
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_NE(pdf.find("/Count 2"), std::string::npos);

  // The font keeps its point size at the printer's resolution.
  EXPECT_EQ(p.Canvas().Font().Size(), 8);
  EXPECT_EQ(p.Canvas().Font().Height(), 33);
}

// The printer draws lines as strokes: a diagonal line across a page makes a
// PDF of a few hundred bytes, where a rectangle per run of pixels made tens
// of kilobytes (A4 at 300 dpi) or megabytes (5 m at 2400 dpi).
TEST(Printer, LinesAreStrokesInThePdf) {
  const kyntest::TempDir dir("printer");
  struct Case {
    double mm;
    int32_t dpi;
  };
  for (const Case& k : {Case{210, 300}, Case{5000, 2400}}) {
    TPrinter p;
    p.SetPaperSize(k.mm, k.mm);
    p.SetResolution(k.dpi);
    const std::string path = dir.File("line.pdf");
    p.SetFileName(Utf8ToString(path));
    p.BeginDoc();
    p.Canvas().MoveTo(0, 0);
    p.Canvas().LineTo(p.PageWidth(), p.PageHeight() / 3);
    p.Canvas().Pen().SetStyle(psDashDot);
    p.Canvas().Pen().SetWidth(9);
    p.Canvas().LineTo(0, p.PageHeight());
    p.EndDoc();
    EXPECT_LT(kyntest::ReadFile(path).size(), 3000u) << k.mm << " mm at " << k.dpi << " dpi";
  }
}

// So are the other figures on the printer: rectangle borders, ellipses and
// polygons (filled and outlined, with a wide or patterned pen) across a page
// of 5 m at 2400 dpi stay paths of a few hundred bytes plus their points.
TEST(Printer, FiguresArePathsInThePdf) {
  const kyntest::TempDir dir("printer");
  struct Case {
    const char* Name;
    size_t Points;
    std::function<void(TCanvas&, int32_t, int32_t)> Draw;
  };
  const std::vector<Case> cases = {
      {"wide rectangle", 2, [](TCanvas& c, int32_t w, int32_t h) {
         c.Pen().SetWidth(40);
         c.Rectangle(10, 10, w - 10, h - 10);
       }},
      {"dashed ellipse", 2, [](TCanvas& c, int32_t w, int32_t h) {
         c.Pen().SetStyle(psDash);
         c.Ellipse(0, 0, w, h);
       }},
      {"star", 5, [](TCanvas& c, int32_t w, int32_t h) {
         c.Pen().SetWidth(9);
         c.Polygon({{w / 2, 0}, {w, h}, {0, h / 3}, {w, h / 3}, {0, h}});
       }},
      {"thousand points", 1000, [](TCanvas& c, int32_t w, int32_t h) {
         std::mt19937 rng(1);
         std::uniform_int_distribution<int32_t> x(0, w), y(0, h);
         std::vector<TPoint> pts(1000);
         for (TPoint& p : pts) p = {x(rng), y(rng)};
         c.Polygon(pts);
       }},
  };
  for (const Case& k : cases) {
    TPrinter p;
    p.SetPaperSize(5000, 5000);
    p.SetResolution(2400);
    const std::string path = dir.File("figure.pdf");
    p.SetFileName(Utf8ToString(path));
    p.BeginDoc();
    p.Canvas().Brush().SetColor(0x00FF00);
    k.Draw(p.Canvas(), p.PageWidth(), p.PageHeight());
    p.EndDoc();
    EXPECT_LT(kyntest::ReadFile(path).size(), 3000u + 40 * k.Points) << k.Name;
  }
}

TEST(Canvas, DeviceKindTellsPrintersFromScreens) {
  TPrinter current, second;
  TPrinter* old = SetPrinter(&current);
  EXPECT_EQ(current.Canvas().DeviceKind(), dkPrinter);
  EXPECT_EQ(second.Canvas().DeviceKind(), dkPrinter);
  // Any canvas is a printer's while it is the current printer's.
  struct BitmapPrinter : TPrinter {
    TBitmap b;
    TCanvas& Canvas() override { return b.Canvas(); }
  } onBitmap;
  SetPrinter(&onBitmap);
  EXPECT_EQ(onBitmap.b.Canvas().DeviceKind(), dkPrinter);
  SetPrinter(old);
  EXPECT_EQ(onBitmap.b.Canvas().DeviceKind(), dkScreen);

  // A Cairo canvas is a printer's on paged output, PDF and PostScript.
  auto discard = [](void*, const unsigned char*, unsigned int) { return CAIRO_STATUS_SUCCESS; };
  struct Case {
    cairo_surface_t* surface;
    TDeviceKind want;
  };
  for (const Case& k : {Case{cairo_pdf_surface_create_for_stream(discard, nullptr, 100, 100), dkPrinter},
                        Case{cairo_ps_surface_create_for_stream(discard, nullptr, 100, 100), dkPrinter},
                        Case{cairo_image_surface_create(CAIRO_FORMAT_RGB24, 10, 10), dkScreen},
                        Case{cairo_svg_surface_create_for_stream(discard, nullptr, 100, 100), dkScreen}}) {
    cairo_t* cr = cairo_create(k.surface);
    TCairoCanvas c(cr);
    EXPECT_EQ(c.DeviceKind(), k.want) << cairo_surface_get_type(k.surface);
    c.SetContext(nullptr);
    EXPECT_EQ(c.DeviceKind(), dkScreen);
    cairo_destroy(cr);
    cairo_surface_destroy(k.surface);
  }
  TBitmap b;
  EXPECT_EQ(b.Canvas().DeviceKind(), dkScreen);
}

TEST(Printer, SetPrinterReplacesTheCurrentOne) {
  TPrinter mine;
  TPrinter* old = SetPrinter(&mine);
  EXPECT_EQ(&Printer(), &mine);
  SetPrinter(nullptr);
  EXPECT_EQ(&Printer(), old);
}

TEST(Fonts, InstalledFamiliesAndTheirFormat) {
  const TStrArray names = ScreenFontNames();
  EXPECT_NE(std::find(names.begin(), names.end(), u"DejaVu Sans"), names.end());
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_TRUE(FontFormatIsTrueType(u"DejaVu Sans"));
}

TEST(Font, KeepsItsPixelHeightAcrossResolutions) {
  TFont f;
  EXPECT_EQ(f.Size(), 8);
  EXPECT_EQ(f.Height(), 11);
  f.SetSize(12);
  EXPECT_EQ(f.Height(), 16);
  f.SetPixelsPerInch(300);
  EXPECT_EQ(f.Height(), 16);
  EXPECT_EQ(f.Size(), 4);
  TFont g;
  g.SetName(u"DejaVu Serif");
  g.SetStyle(FontStyleBit(fsBold) | FontStyleBit(fsUnderline));
  g.SetColor(0x123456);
  f.Assign(&g);
  EXPECT_TRUE(f == g);
}

}  // namespace
}  // namespace kyn
