#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <climits>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kyn/graphics/bitmap.h"
#include "kyn/graphics/fonttext.h"
#include "kyntest/tempdir.h"

namespace kyn {
namespace {

using PixelSet = std::set<std::pair<int, int>>;

constexpr TColor kWhite = 0xFFFFFF;

// The pixels of the image that are not white.
PixelSet Inked(const TImage32& img) {
  PixelSet s;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x)
      if ((img.Pixel(x, y) & 0xFFFFFF) != kWhite) s.insert({x, y});
  return s;
}

// Draws a picture as rows of text ('#' inked) for readable expectations.
std::vector<std::string> Picture(const TImage32& img, int x0, int y0, int x1, int y1) {
  std::vector<std::string> rows;
  for (int y = y0; y <= y1; ++y) {
    std::string r;
    for (int x = x0; x <= x1; ++x) r += (img.Pixel(x, y) & 0xFFFFFF) != kWhite ? '#' : '.';
    rows.push_back(r);
  }
  return rows;
}

struct Fixture {
  TImage32 img{40, 40, kWhite};
  TRasterCanvas c{img};
  Fixture() { c.Pen().SetColor(0x0000FF); }
};

TEST(RasterCanvasLine, SetsTheIntegerLinePixelsWithoutTheEndPoint) {
  struct Case {
    int x0, y0, x1, y1;
    PixelSet want;
  };
  const std::vector<Case> cases = {
      {2, 2, 6, 2, {{2, 2}, {3, 2}, {4, 2}, {5, 2}}},                      // right
      {6, 2, 2, 2, {{6, 2}, {5, 2}, {4, 2}, {3, 2}}},                      // left
      {3, 1, 3, 4, {{3, 1}, {3, 2}, {3, 3}}},                              // down
      {1, 1, 4, 4, {{1, 1}, {2, 2}, {3, 3}}},                              // diagonal
      {4, 4, 1, 1, {{4, 4}, {3, 3}, {2, 2}}},                              // diagonal back
      {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},                      // slope 1/2: halves toward the start
      {0, 0, 6, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}},      // slope 1/3
      {0, 4, 2, 0, {{0, 4}, {0, 3}, {1, 2}, {1, 1}}},                      // steep, upward
      {5, 5, 5, 5, {}},                                                    // a point draws nothing
  };
  for (const Case& k : cases) {
    Fixture f;
    f.c.MoveTo(k.x0, k.y0);
    f.c.LineTo(k.x1, k.y1);
    EXPECT_EQ(Inked(f.img), k.want) << k.x0 << "," << k.y0 << " -> " << k.x1 << "," << k.y1;
    EXPECT_EQ(f.c.PenPos(), (TPoint{k.x1, k.y1}));
  }
}

TEST(RasterCanvasLine, FarCoordinatesClipWithoutWalkingTheWholeLine) {
  // A horizontal line across the whole 32-bit range still covers row 5 exactly.
  Fixture f;
  f.c.MoveTo(INT32_MIN, 5);
  f.c.LineTo(INT32_MAX, 5);
  PixelSet row;
  for (int x = 0; x < 40; ++x) row.insert({x, 5});
  EXPECT_EQ(Inked(f.img), row);

  // The diagonal through the origin from far away: the same pixels as the
  // short diagonal inside the image.
  Fixture g, h;
  g.c.MoveTo(-2000000000, -2000000000);
  g.c.LineTo(2000000000, 2000000000);
  h.c.MoveTo(0, 0);
  h.c.LineTo(40, 40);
  EXPECT_EQ(Inked(g.img), Inked(h.img));

  // Shapes with corners at the ends of the range.
  Fixture k;
  k.c.Brush().SetColor(0x00FF00);
  k.c.Rectangle(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  EXPECT_EQ(k.img.Pixel(20, 20), 0x00FF00u);
  k.c.Ellipse(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
  k.c.Polygon({{INT32_MIN, INT32_MIN}, {INT32_MAX, 0}, {0, INT32_MAX}});
  k.c.SetPixels(INT32_MIN, INT32_MAX, 0);
  EXPECT_EQ(k.c.Pixels(INT32_MIN, 0), 0xFFFFFFFFu);
}

TEST(RasterCanvasLine, PenStylesAndWidth) {
  Fixture f;
  f.c.Pen().SetStyle(psDot);
  f.c.MoveTo(0, 0);
  f.c.LineTo(10, 0);
  EXPECT_EQ(Picture(f.img, 0, 0, 10, 0), (std::vector<std::string>{"##..##..##."}));

  f.c.Pen().SetStyle(psDash);
  f.c.MoveTo(0, 2);
  f.c.LineTo(14, 2);
  EXPECT_EQ(Picture(f.img, 0, 2, 14, 2), (std::vector<std::string>{"#########...##."}));

  f.c.Pen().SetStyle(psClear);
  f.c.MoveTo(0, 4);
  f.c.LineTo(10, 4);
  EXPECT_EQ(Picture(f.img, 0, 4, 10, 4), (std::vector<std::string>{"..........."}));

  f.c.Pen().SetStyle(psSolid);
  f.c.Pen().SetWidth(3);
  f.c.MoveTo(2, 8);
  f.c.LineTo(5, 8);
  EXPECT_EQ(Picture(f.img, 0, 6, 6, 10),
            (std::vector<std::string>{".......", ".#####.", ".#####.", ".#####.", "......."}));

  // The widest pen covers the image from a dot far outside it, and a line
  // across the whole range still ends.
  Fixture g;
  g.c.Pen().SetWidth(INT32_MAX);
  g.c.MoveTo(-2000, -2000);
  g.c.LineTo(-1999, -2000);
  EXPECT_EQ(Inked(g.img).size(), 40u * 40u);
  Fixture h;
  h.c.Pen().SetWidth(INT32_MAX);
  h.c.MoveTo(INT32_MIN, INT32_MIN);
  h.c.LineTo(INT32_MAX, INT32_MAX);
  EXPECT_EQ(Inked(h.img).size(), 40u * 40u);
  h.c.Brush().SetStyle(bsClear);
  h.c.Ellipse(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);  // ends too
}

// A wide pen sets the union of the squares around the pixels a thin pen of
// the same style sets: the model stamps those squares.
TEST(RasterCanvasLine, WidePenIsTheUnionOfSquaresAroundTheThinLine) {
  std::mt19937 rng(7);
  const TPenStyle styles[] = {psSolid, psDash, psDot, psDashDot, psDashDotDot};
  for (int round = 0; round < 300; ++round) {
    std::uniform_int_distribution<int> coord(-30, 70), width(2, round % 10 == 0 ? 90 : 9);
    const int x0 = coord(rng), y0 = coord(rng), x1 = coord(rng), y1 = coord(rng), w = width(rng);
    const TPenStyle style = styles[round % 5];
    Fixture thin, wide;
    // The thin line on a larger image, so that centres outside the picture count.
    TImage32 big(240, 240, kWhite);
    TRasterCanvas bc(big);
    bc.Pen().SetStyle(style);
    bc.MoveTo(x0 + 100, y0 + 100);
    bc.LineTo(x1 + 100, y1 + 100);
    PixelSet model;
    for (const auto& [cx, cy] : Inked(big))
      for (int y = cy - 100 - (w - 1) / 2; y < cy - 100 - (w - 1) / 2 + w; ++y)
        for (int x = cx - 100 - (w - 1) / 2; x < cx - 100 - (w - 1) / 2 + w; ++x)
          if (x >= 0 && y >= 0 && x < 40 && y < 40) model.insert({x, y});
    wide.c.Pen().SetStyle(style);
    wide.c.Pen().SetWidth(w);
    wide.c.MoveTo(x0, y0);
    wide.c.LineTo(x1, y1);
    ASSERT_EQ(Inked(wide.img), model) << "round " << round << ": (" << x0 << "," << y0 << ")-(" << x1 << ","
                                      << y1 << ") width " << w << " style " << static_cast<int>(style);
  }
}

TEST(RasterCanvasFigures, RectangleIsInscribedInTheHalfOpenBox) {
  Fixture f;
  f.c.Brush().SetColor(0x00FF00);
  f.c.Rectangle(6, 5, 1, 1);  // corners in any order
  EXPECT_EQ(Picture(f.img, 0, 0, 6, 5),
            (std::vector<std::string>{".......", ".#####.", ".#####.", ".#####.", ".#####.", "......."}));
  EXPECT_EQ(f.img.Pixel(1, 1), 0x0000FFu);  // outline in the pen colour
  EXPECT_EQ(f.img.Pixel(3, 2), 0x00FF00u);  // interior in the brush colour

  Fixture g;
  g.c.Brush().SetStyle(bsClear);
  g.c.Rectangle(1, 1, 5, 4);
  EXPECT_EQ(Picture(g.img, 1, 1, 4, 3), (std::vector<std::string>{"####", "#..#", "####"}));
  g.c.Rectangle(8, 8, 9, 9);  // one pixel
  g.c.Rectangle(10, 10, 10, 20);  // empty
  EXPECT_EQ(Inked(g.img).size(), 10u + 1u);
}

TEST(RasterCanvasFigures, EllipseIsRoundSymmetricAndInsideItsBox) {
  struct Case {
    int x1, y1, x2, y2;
    std::vector<std::string> want;  // the box, outlined with a clear brush
  };
  const std::vector<Case> cases = {
      {0, 0, 5, 5, {".###.", "#...#", "#...#", "#...#", ".###."}},
      {0, 0, 4, 4, {".##.", "#..#", "#..#", ".##."}},
      {0, 0, 7, 7, {"..###..", ".#...#.", "#.....#", "#.....#", "#.....#", ".#...#.", "..###.."}},
      {0, 0, 6, 3, {".####.", "#....#", ".####."}},
      {0, 0, 1, 1, {"#"}},
  };
  for (const Case& k : cases) {
    Fixture f;
    f.c.Brush().SetStyle(bsClear);
    f.c.Ellipse(k.x1 + 10, k.y1 + 10, k.x2 + 10, k.y2 + 10);
    EXPECT_EQ(Picture(f.img, 10 + k.x1, 10 + k.y1, 10 + k.x2 - 1, 10 + k.y2 - 1), k.want) << k.x2 << "x" << k.y2;
    // Nothing outside the box.
    for (auto [x, y] : Inked(f.img)) {
      EXPECT_TRUE(x >= 10 + k.x1 && x < 10 + k.x2 && y >= 10 + k.y1 && y < 10 + k.y2);
    }
  }
  Fixture g;
  g.c.Brush().SetColor(0x00FF00);
  g.c.Ellipse(0, 0, 7, 7);
  EXPECT_EQ(g.img.Pixel(3, 3), 0x00FF00u);
  EXPECT_EQ(g.img.Pixel(0, 3), 0x0000FFu);
  EXPECT_EQ(Inked(g.img).size(), 3u + 5 + 7 + 7 + 7 + 5 + 3);
}

// The ellipse by its rules, pixel by pixel: the interior is the pixels whose
// centres lie inside or on the ellipse, filled with the brush; the outline,
// drawn over it, the interior pixels with a 4-neighbour outside, each
// stamping the pen's w x w square. Against the canvas on many random boxes,
// in and around the picture, with pens of many widths.
TEST(RasterCanvasFigures, EllipseFollowsItsRulesPixelByPixel) {
  std::mt19937 rng(17);
  for (int round = 0; round < 1500; ++round) {
    std::uniform_int_distribution<int> coord(-30, 70), width(1, round % 10 == 0 ? 60 : 9);
    const int x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
    const int w = round % 3 == 0 ? 1 : width(rng);
    const bool filled = round % 2 == 0, outlined = round % 7 != 0;
    const int64_t bx1 = std::min(x1, x2), bx2 = std::max(x1, x2), by1 = std::min(y1, y2), by2 = std::max(y1, y2);
    const auto inside = [&](int64_t x, int64_t y) {
      if (x < bx1 || x >= bx2 || y < by1 || y >= by2) return false;
      const int64_t u = 2 * x + 1 - (bx1 + bx2), v = 2 * y + 1 - (by1 + by2), W = bx2 - bx1, H = by2 - by1;
      return u * u * H * H + v * v * W * W <= W * W * H * H;
    };
    std::vector<std::string> model(40, std::string(40, '.'));
    if (filled)
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
          if (inside(x, y)) model[y][x] = 'o';
    if (outlined)
      for (int64_t y = by1; y < by2; ++y)
        for (int64_t x = bx1; x < bx2; ++x) {
          if (!inside(x, y) || (inside(x - 1, y) && inside(x + 1, y) && inside(x, y - 1) && inside(x, y + 1))) continue;
          for (int64_t v = y - (w - 1) / 2; v < y - (w - 1) / 2 + w; ++v)
            for (int64_t u = x - (w - 1) / 2; u < x - (w - 1) / 2 + w; ++u)
              if (u >= 0 && v >= 0 && u < 40 && v < 40) model[v][u] = '#';
        }
    Fixture f;
    f.c.Pen().SetWidth(w);
    f.c.Pen().SetStyle(outlined ? psSolid : psClear);
    f.c.Brush().SetColor(0x00FF00);
    f.c.Brush().SetStyle(filled ? bsSolid : bsClear);
    f.c.Ellipse(x1, y1, x2, y2);
    std::vector<std::string> got(40, std::string(40, '.'));
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        const uint32_t p = f.img.Pixel(x, y);
        got[y][x] = p == 0x0000FF ? '#' : p == 0x00FF00 ? 'o' : '.';
      }
    ASSERT_EQ(got, model) << "round " << round << ": Ellipse(" << x1 << "," << y1 << "," << x2 << "," << y2
                          << ") width " << w << (filled ? " filled" : "") << (outlined ? " outlined" : "");
  }
}

TEST(RasterCanvasFigures, PolygonFillsByTheAlternateRuleThenOutlines) {
  // A pentagram: its centre is covered twice, so the alternate rule leaves it
  // empty, while a point of a star arm is filled.
  Fixture f;
  f.c.Pen().SetStyle(psClear);
  f.c.Brush().SetColor(0x00FF00);
  f.c.Polygon({{20, 2}, {31, 35}, {3, 14}, {37, 14}, {9, 35}});
  EXPECT_EQ(f.img.Pixel(20, 20), kWhite);
  EXPECT_EQ(f.img.Pixel(20, 8), 0x00FF00u);

  // The outline is drawn over the fill, through every vertex.
  Fixture g;
  g.c.Brush().SetColor(0x00FF00);
  g.c.Polygon({{2, 2}, {8, 2}, {8, 6}, {2, 6}});
  EXPECT_EQ(Picture(g.img, 2, 2, 8, 6), (std::vector<std::string>(5, "#######")));
  EXPECT_EQ(g.img.Pixel(8, 6), 0x0000FFu);
  EXPECT_EQ(g.img.Pixel(5, 4), 0x00FF00u);
}

// The even-odd fill against its plain form, every edge tried in every row:
// random polygons of 3 to 40 points, near the picture, across it, and with
// points near the ends of the 32-bit range.
TEST(RasterCanvasFigures, PolygonFillMatchesTheEdgeByEdgeForm) {
  std::mt19937 rng(23);
  const auto model = [](const std::vector<TPoint>& pts, TImage32& img) {
    int64_t minY = pts[0].Y, maxY = pts[0].Y;
    for (const TPoint& p : pts) {
      minY = std::min<int64_t>(minY, p.Y);
      maxY = std::max<int64_t>(maxY, p.Y);
    }
    for (int64_t y = std::max<int64_t>(minY, 0); y <= std::min<int64_t>(maxY, img.Height() - 1); ++y) {
      std::vector<long double> xs;
      for (size_t i = 0; i < pts.size(); ++i) {
        const TPoint& a = pts[i];
        const TPoint& b = pts[(i + 1) % pts.size()];
        if (a.Y == b.Y || y < std::min(a.Y, b.Y) || y >= std::max(a.Y, b.Y)) continue;
        xs.push_back(static_cast<long double>(a.X) + static_cast<long double>(y - a.Y) *
                                                         (static_cast<long double>(b.X) - a.X) /
                                                         (static_cast<long double>(b.Y) - a.Y));
      }
      std::sort(xs.begin(), xs.end());
      for (size_t k = 0; k + 1 < xs.size(); k += 2)
        for (long double x = std::max<long double>(std::ceil(xs[k]), 0);
             x <= std::min<long double>(std::ceil(xs[k + 1]) - 1, img.Width() - 1); ++x)
          img.SetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), 0x00FF00);
    }
  };
  for (int round = 0; round < 2000; ++round) {
    std::uniform_int_distribution<int> count(3, round % 5 == 0 ? 40 : 8), near(-20, 60), kind(0, 9);
    std::uniform_int_distribution<int32_t> far(INT32_MIN, INT32_MAX);
    std::vector<TPoint> pts(static_cast<size_t>(count(rng)));
    for (TPoint& p : pts) {
      const int k = round % 3 == 0 ? kind(rng) : 9;
      p = {k == 0 ? far(rng) : near(rng), k == 1 ? far(rng) : near(rng)};
    }
    TImage32 want(40, 40, kWhite);
    model(pts, want);
    Fixture f;
    f.c.Pen().SetStyle(psClear);
    f.c.Brush().SetColor(0x00FF00);
    f.c.Polygon(pts);
    if (f.img.Pixels() != want.Pixels()) {
      std::string where;
      for (const TPoint& p : pts) where += " (" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")";
      ASSERT_EQ(Picture(f.img, 0, 0, 39, 39), Picture(want, 0, 0, 39, 39)) << "round " << round << ":" << where;
    }
  }
}

TEST(RasterCanvasText, MeasuresAndDrawsInsideItsBox) {
  TImage32 img(200, 60, kWhite);
  TRasterCanvas c(img);
  c.Font().SetSize(20);
  c.Font().SetColor(0x000000);
  const int w = c.TextWidth(u"Hg"), h = c.TextHeight(u"Hg");
  EXPECT_GT(w, 10);
  EXPECT_GT(h, 15);
  EXPECT_GT(c.TextWidth(u"HgHg"), w);
  c.Brush().SetStyle(bsClear);
  c.TextOut(50, 10, u"Hg");
  const PixelSet ink = Inked(img);
  for (auto [x, y] : ink) {
    EXPECT_TRUE(x >= 50 && x < 50 + w + 2 && y >= 10 && y < 10 + h) << x << "," << y;
  }
  // A larger size measures larger; a solid brush paints the text box.
  c.Font().SetSize(30);
  EXPECT_GT(c.TextHeight(u"Hg"), h);
  c.Brush().SetStyle(bsSolid);
  c.Brush().SetColor(0x00FF00);
  c.TextOut(0, 0, u"...");
  EXPECT_EQ(img.Pixel(0, 0), 0x00FF00u);
}

// Text the plain way, straight from FreeType: the face fontconfig matches,
// each glyph loaded and rendered in monochrome at the pen position, the pen
// moved by its rounded advance, underline and strike-out lines of the face's
// underline thickness; every pixel set, wherever it falls.
class PlainText {
 public:
  explicit PlainText(const TFont& f) {
    FcInit();
    FcPattern* pat = FcPatternCreate();
    const std::string family = StringToUtf8(f.Name());
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, (f.Style() & FontStyleBit(fsBold)) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, (f.Style() & FontStyleBit(fsItalic)) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    FcChar8* file = nullptr;
    int index = 0;
    FcPatternGetString(match, FC_FILE, 0, &file);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FT_Init_FreeType(&lib_);
    FT_New_Face(lib_, reinterpret_cast<const char*>(file), index, &face_);
    FcPatternDestroy(match);
    FcPatternDestroy(pat);
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(f.PixelSize()));
    style_ = f.Style();
  }
  ~PlainText() {
    FT_Done_Face(face_);
    FT_Done_FreeType(lib_);
  }
  static int64_t Round26(FT_Pos v) { return (v + 32) >> 6; }
  PixelSet Draw(int64_t x0, int64_t y0, const std::u16string& text) const {
    PixelSet s;
    const int64_t ascent = Round26(face_->size->metrics.ascender);
    const int64_t baseline = y0 + ascent;
    int64_t pen = x0;
    for (const char16_t c : text) {
      if (FT_Load_Char(face_, c, FT_LOAD_TARGET_MONO | FT_LOAD_RENDER | FT_LOAD_MONOCHROME) != 0) continue;
      const FT_Bitmap& bm = face_->glyph->bitmap;
      for (unsigned r = 0; r < bm.rows; ++r)
        for (unsigned col = 0; col < bm.width; ++col)
          if (bm.buffer[static_cast<ptrdiff_t>(r) * bm.pitch + (col >> 3)] & (0x80 >> (col & 7)))
            s.insert({static_cast<int>(pen + face_->glyph->bitmap_left + col),
                      static_cast<int>(baseline - face_->glyph->bitmap_top + r)});
      pen += Round26(face_->glyph->advance.x);
    }
    const int64_t thick =
        std::max<int64_t>(1, Round26(FT_MulFix(face_->underline_thickness, face_->size->metrics.y_scale)));
    auto hline = [&](int64_t y) {
      for (int64_t v = y; v < y + thick; ++v)
        for (int64_t u = x0; u < pen; ++u) s.insert({static_cast<int>(u), static_cast<int>(v)});
    };
    if (style_ & FontStyleBit(fsUnderline))
      hline(baseline - Round26(FT_MulFix(face_->underline_position, face_->size->metrics.y_scale)));
    if (style_ & FontStyleBit(fsStrikeOut)) hline(baseline - ascent * 3 / 10);
    return s;
  }

 private:
  FT_Library lib_ = nullptr;
  FT_Face face_ = nullptr;
  TFontStyles style_ = 0;
};

// The canvas's text against the plain way on random texts, sizes, styles and
// places in and around the picture: the same pixels within it. The canvas
// loads each glyph once and renders only those that can be seen.
TEST(RasterCanvasText, SetsThePixelsOfTheGlyphsWhereverTheTextStands) {
  std::mt19937 rng(29);
  const std::u16string alphabet = u"AgjW.,|Hxy@ \u00C5\u00E9\u20AC\u2013()";
  for (int round = 0; round < 120; ++round) {
    std::uniform_int_distribution<int> length(0, 30), letter(0, static_cast<int>(alphabet.size()) - 1),
        size(1, round % 10 == 0 ? 120 : 40), place(-150, 90), style(0, 15);
    std::u16string text;
    for (int i = length(rng); i > 0; --i) text += alphabet[static_cast<size_t>(letter(rng))];
    TImage32 img(60, 40, kWhite);
    TRasterCanvas c(img);
    c.Font().SetHeight(size(rng));
    c.Font().SetStyle(static_cast<TFontStyles>(style(rng)));
    c.Font().SetColor(0);
    c.Brush().SetStyle(bsClear);
    const int x = place(rng), y = place(rng) / 2;
    c.TextOut(x, y, text);
    PixelSet want;
    for (const auto& p : PlainText(c.Font()).Draw(x, y, text))
      if (p.first >= 0 && p.second >= 0 && p.first < 60 && p.second < 40) want.insert(p);
    ASSERT_EQ(Inked(img), want) << "round " << round << ": " << StringToUtf8(text) << " at " << x << "," << y
                                << ", " << c.Font().Height() << " px, style " << int{c.Font().Style()};
  }
}

// Long text and huge fonts cost what can be seen: each glyph is asked of
// FreeType once per face and size for its measure, and only the glyphs that
// can reach the picture are rendered, wherever the text starts.
TEST(RasterCanvasText, RendersOnlyTheGlyphsThatCanBeSeen) {
  struct Case {
    const char16_t* Unit;
    size_t Repeats;
    int Height;
    int X, Y;
    bool Visible;
  };
  const Case cases[] = {
      {u"Wg", 500'000, 12, 0, 0, true},       // a million characters on a 2000-pixel line
      {u"W.", 500'000, 12, -3000, 0, true},    // starting left of the picture
      {u"W", 2'000, 4096, 0, -2000, true},     // glyphs far wider than the picture
      {u"Wg", 500'000, 12, -1'000'000'000, 0, false},
      {u"Wg", 500'000, 12, 0, 200, false},     // below
      {u"Wg", 500'000, 12, 0, -40, false},     // above
      {u"Wg", 500'000, 12, 2010, 0, false},    // right
  };
  for (const Case& k : cases) {
    TImage32 img(2000, 100, kWhite);
    TRasterCanvas c(img);
    c.Font().SetHeight(k.Height);
    c.Font().SetColor(0);
    c.Brush().SetStyle(bsClear);
    String text;
    for (size_t i = 0; i < k.Repeats; ++i) text += k.Unit;
    int minAdvance = INT_MAX;
    for (const char16_t* u = k.Unit; *u; ++u) minAdvance = std::min(minAdvance, c.TextWidth(String(1, *u)));
    ASSERT_GT(minAdvance, 0);
    const graphics_detail::TGlyphWork before = graphics_detail::GlyphWork();
    c.TextOut(k.X, k.Y, text);
    const graphics_detail::TGlyphWork after = graphics_detail::GlyphWork();
    const std::string what = StringToUtf8(k.Unit) + " at " + std::to_string(k.X) + "," + std::to_string(k.Y) + ", " +
                             std::to_string(k.Height) + " px";
    // Every glyph was measured already, by TextWidth.
    EXPECT_EQ(after.Measured, before.Measured) << what;
    // A glyph box may stick out of its advance by a few pixels on either side.
    const uint64_t most = k.Visible ? static_cast<uint64_t>((2000 + 2 * k.Height) / minAdvance + 3) : 0;
    EXPECT_LE(after.Rendered - before.Rendered, most) << what;
    EXPECT_EQ(!Inked(img).empty(), k.Visible) << what;
  }
}

TEST(RasterCanvas, OwnImageOrAGivenOne) {
  TRasterCanvas c(3, 2);
  ASSERT_EQ(c.Image().Width(), 3);
  ASSERT_EQ(c.Image().Height(), 2);
  EXPECT_EQ(c.Image().Pixels(), std::vector<uint32_t>(6, kWhite));
  c.SetImage(c.Image());  // its own image stays its own
  c.SetPixels(1, 1, 0x123456);
  EXPECT_EQ(c.Pixels(1, 1), 0x123456u);
  TImage32 given(4, 4, 0);
  c.SetImage(given);
  c.SetPixels(3, 3, 0x0000FF);
  EXPECT_EQ(given.Pixel(3, 3), 0x0000FFu);
  c.SetImage(std::make_unique<TImage32>(5, 1, 7));
  c.SetImage(std::unique_ptr<TImage32>());
  EXPECT_EQ(c.Image().Width(), 5);
  EXPECT_EQ(c.Pixels(4, 0), 7u);
  EXPECT_THROW(TRasterCanvas(0, 1), EImageError);
}

TEST(Bitmap, SavesAndLoadsPngPixelForPixel) {
  TBitmap b(5, 3);
  b.Canvas().SetPixels(0, 0, 0x123456);
  b.Canvas().SetPixels(4, 2, 0xFF0000);
  const kyntest::TempDir dir("bitmap");
  const String file = Utf8ToString(dir.File("roundtrip.png"));
  b.SaveToFile(file);
  TBitmap c;
  c.LoadFromFile(file);
  ASSERT_EQ(c.Width(), 5);
  ASSERT_EQ(c.Height(), 3);
  EXPECT_EQ(c.Canvas().Pixels(0, 0), 0x123456u);
  EXPECT_EQ(c.Canvas().Pixels(4, 2), 0xFF0000u);
  EXPECT_EQ(c.Canvas().Pixels(1, 1), kWhite);
  EXPECT_THROW(c.LoadFromFile(Utf8ToString(dir.File("no_such_file.png"))), EImageError);
}

}  // namespace
}  // namespace kyn
