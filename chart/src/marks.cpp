/*
 * Marks, frames and a few font and printer helpers are drawn here. Marks 0 to 51 come from a table
 * built on first use: each row holds a brush rule and a list of steps with points relative to the
 * mark's centre. DrawShape replays those steps through TAt, which turns relative points into
 * device points with the clamping Offset. Marks above 51 go to DrawCharacterMark. DrawMarkOnCanvas
 * chooses the printer form from the canvas's DeviceKind and restores the brush colour afterwards,
 * and CreateMarkAsBitmap reuses it on a fresh bitmap.
 */
#include "kyn/chart/marks.h"

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

#include "kyn/graphics/fonts.h"
#include "kyn/graphics/printer.h"
#include "kyn/kynbase/errors.h"
#include "kyn/platform/string.h"

namespace kyn {
namespace {

// 7 x 7 patterns of the screen forms: rows top to bottom, bit 6 the leftmost
// pixel (x - 3), bit 0 the rightmost (x + 3).
using TPattern = std::array<uint8_t, 7>;
constexpr TPattern kPlus1 = {0x00, 0x00, 0x08, 0x1C, 0x08, 0x00, 0x00};
constexpr TPattern kPlus2 = {0x00, 0x08, 0x08, 0x3E, 0x08, 0x08, 0x00};
constexpr TPattern kPlus3 = {0x08, 0x08, 0x08, 0x7F, 0x08, 0x08, 0x08};
constexpr TPattern kCross1 = {0x00, 0x00, 0x14, 0x08, 0x14, 0x00, 0x00};
constexpr TPattern kCross2 = {0x00, 0x22, 0x14, 0x08, 0x14, 0x22, 0x00};
constexpr TPattern kCross3 = {0x41, 0x22, 0x14, 0x08, 0x14, 0x22, 0x41};
constexpr TPattern kChecker = {0x55, 0x2A, 0x55, 0x2A, 0x55, 0x2A, 0x55};

// v + d held to the 32-bit range. A shape near the end of the range is thus
// squeezed against it and stays far outside any device, where wrapping around
// would draw lines across the whole coordinate range.
int32_t Offset(int32_t v, int32_t d) {
  // The sum is taken in 64 bits, so it is exact before clamping: Offset(INT32_MAX, 4) gives
  // INT32_MAX, not the wrapped INT32_MIN + 3.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} + d, INT32_MIN, INT32_MAX));
}

// Coordinates relative to the mark's centre.
struct TAt {
  // A reference to the caller's canvas, so a TAt must not outlive the drawing call it is built
  // for.
  TCanvas& C;
  int32_t X, Y;
  int32_t Ax(int32_t a) const { return Offset(X, a); }
  int32_t Ay(int32_t b) const { return Offset(Y, b); }
  // Dot and Pattern set single pixels in the pen colour and never touch the brush, so the brush
  // rule of their shape does not affect them.
  void Dot() const { C.SetPixels(X, Y, C.Pen().Color()); }
  void Pattern(const TPattern& p) const {
    // Bit b of row r lands at (3 - b, r - 3): bit 6 of row 0 is the top-left pixel (x - 3, y - 3),
    // bit 0 of row 6 the bottom-right (x + 3, y + 3).
    for (int r = 0; r < 7; ++r)
      for (int bit = 0; bit < 7; ++bit)
        if (p[static_cast<size_t>(r)] & (1u << bit)) C.SetPixels(Ax(3 - bit), Ay(r - 3), C.Pen().Color());
  }
  void Path(const std::vector<TPoint>& pts) const {
    // The first point is read without a check, so pts must not be empty; a single point only moves
    // the pen and draws nothing.
    C.MoveTo(Ax(pts[0].X), Ay(pts[0].Y));
    for (size_t i = 1; i < pts.size(); ++i) C.LineTo(Ax(pts[i].X), Ay(pts[i].Y));
  }
  void Rect(TPoint a, TPoint b) const { C.Rectangle(Ax(a.X), Ay(a.Y), Ax(b.X), Ay(b.Y)); }
  void Ell(TPoint a, TPoint b) const { C.Ellipse(Ax(a.X), Ay(a.Y), Ax(b.X), Ay(b.Y)); }
  void Poly(std::vector<TPoint> pts) const {
    // The points arrive by value, so translating them in place leaves the shape table untouched.
    for (TPoint& p : pts) p = {Ax(p.X), Ay(p.Y)};
    C.Polygon(pts);
  }
};

// The character of a character mark: the mark type is a code of the
// Windows-1252 code page, except that 200 to 209 give the digits 0 to 9.
// The five codes the code page leaves undefined have no character (0).
char16_t MarkCharacter(uint8_t MarkType) {
  // 200 + 3 - 152 = 51, the ASCII code of '3', so 200 to 209 land on the ASCII digits.
  if (MarkType >= 200 && MarkType <= 209) return static_cast<char16_t>(MarkType - 152);
  const char16_t ch = AnsiCharToWide(MarkType);
  // Any conversion result in the C1 range 0x80 to 0x9F counts as no character, and the caller then
  // draws nothing.
  return ch >= 0x80 && ch <= 0x9F ? 0 : ch;
}

void DrawCharacterMark(TCanvas& C, uint8_t MarkType, int32_t x, int32_t y) {
  const char16_t ch = MarkCharacter(MarkType);
  // Font colour and brush style are changed before the empty-character test, so a code without a
  // character leaves the canvas in the same state as one that draws.
  C.Font().SetColor(C.Pen().Color());
  C.Brush().SetStyle(bsClear);
  if (ch == 0) return;
  const String text(1, ch);
  const int32_t w = C.TextWidth(text);
  const int32_t h = C.TextHeight(text);
  // Half the text size is subtracted, rounded toward zero: a character 7 pixels wide starts at x -
  // 3.
  C.TextOut(Offset(x, -(w / 2)), Offset(y, -(h / 2)), text);
}

// ---------------------------------------------------------------- the shapes

// One drawing call of a shape, with points relative to the mark's centre.
enum class TOp : uint8_t {
  Dot,      // the centre pixel
  Pattern,  // a 7 x 7 pixel pattern
  Path,     // MoveTo the first point, LineTo each further one
  Rect,     // Rectangle with the two corners
  Ellipse,  // Ellipse in the box of the two corners
  Polygon   // Polygon through the points
};

struct TStep {
  TOp Op;
  std::vector<TPoint> Pts;
  // Left all zero for every step except Pattern.
  TPattern Bits{};
};

TStep Dot() { return {TOp::Dot, {}}; }
TStep Pat(const TPattern& p) { return {TOp::Pattern, {}, p}; }
TStep Path(std::vector<TPoint> pts) { return {TOp::Path, std::move(pts)}; }
TStep Seg(int32_t a1, int32_t b1, int32_t a2, int32_t b2) { return Path({{a1, b1}, {a2, b2}}); }
TStep Rect(int32_t a1, int32_t b1, int32_t a2, int32_t b2) { return {TOp::Rect, {{a1, b1}, {a2, b2}}}; }
TStep Ell(int32_t a1, int32_t b1, int32_t a2, int32_t b2) { return {TOp::Ellipse, {{a1, b1}, {a2, b2}}}; }
TStep Poly(std::vector<TPoint> pts) { return {TOp::Polygon, std::move(pts)}; }

// What a shape does with the brush: nothing, its colour set to the pen's
// (filled figures), clear while the shape is drawn and solid afterwards
// (outlined figures), or its style set to solid first.
enum class TBrushUse : uint8_t { Keep, Filled, Clear, Solid };

struct TShape {
  TBrushUse Brush;
  std::vector<TStep> Screen;
  std::vector<TStep> Printer{};  // empty: the screen form
};

// The printer form of the checkerboard: one-point lines on its pixels.
std::vector<TStep> CheckerLines() {
  std::vector<TStep> s;
  for (int32_t i = -3; i <= 3; ++i)
    for (int32_t j = -3; j <= 3; ++j)
      if ((i + j) % 2 == 0) s.push_back(Seg(i, j, i, j));
  return s;
}

// Marks 0 to 51, one row each.
const std::vector<TShape>& Shapes() {
  // Built once, on the first call. DrawShape indexes it with the mark number and no check, so it
  // must hold exactly 52 rows in mark order, and the test against 51 in DrawMarkOnCanvas is what
  // keeps the index valid.
  static const std::vector<TShape> shapes = [] {
    using B = TBrushUse;
    // The first point is repeated at the end because Path does not close a figure; without it the
    // fourth side would be missing.
    const std::vector<TPoint> diamond = {{-3, 0}, {0, 3}, {3, 0}, {0, -3}, {-3, 0}};
    return std::vector<TShape>{
        /*  0 */ {B::Keep, {Dot()}},
        /*  1 */ {B::Keep, {Pat(kPlus1)}, {Seg(-2, 0, 2, 0), Seg(0, -2, 0, 2)}},
        /*  2 */ {B::Keep, {Pat(kPlus2)}, {Seg(-3, 0, 3, 0), Seg(0, -3, 0, 3)}},
        /*  3 */ {B::Keep, {Pat(kPlus3)}, {Seg(-4, 0, 4, 0), Seg(0, -4, 0, 4)}},
        /*  4 */ {B::Keep, {Pat(kCross1)}, {Seg(-2, -2, 2, 2), Seg(-2, 2, 2, -2)}},
        /*  5 */ {B::Keep, {Pat(kCross2)}, {Seg(-3, -3, 3, 3), Seg(-3, 3, 3, -3)}},
        /*  6 */ {B::Keep, {Pat(kCross3)}, {Seg(-4, -4, 4, 4), Seg(-4, 4, 4, -4)}},
        /*  7 */ {B::Filled, {Rect(-1, -1, 2, 2)}},
        /*  8 */ {B::Filled, {Rect(-2, -2, 3, 3)}},
        /*  9 */ {B::Filled, {Rect(-3, -3, 4, 4)}},
        /* 10 */ {B::Keep, {Path({{-1, -1}, {-1, 1}, {1, 1}, {1, -1}, {-1, -1}})}},
        /* 11 */ {B::Keep, {Path({{-2, -2}, {-2, 2}, {2, 2}, {2, -2}, {-2, -2}})}},
        /* 12 */ {B::Keep, {Path({{-3, -3}, {-3, 3}, {3, 3}, {3, -3}, {-3, -3}})}},
        /* 13 */ {B::Keep, {Path(diamond), Dot()}},
        /* 14 */ {B::Filled, {Poly({{-2, 0}, {0, 2}, {2, 0}, {0, -2}})}},
        /* 15 */ {B::Filled, {Poly({{-3, 0}, {0, 3}, {3, 0}, {0, -3}})}},
        /* 16 */ {B::Clear, {Ell(-2, -2, 3, 3)}},
        /* 17 */ {B::Clear, {Ell(-3, -3, 4, 4)}},
        /* 18 */ {B::Keep, {Pat(kChecker)}, CheckerLines()},
        /* 19 */ {B::Keep, {Path(diamond)}},
        /* 20 */ {B::Keep, {Seg(0, 0, -3, 3), Seg(0, 0, 3, 3)}},
        /* 21 */ {B::Keep, {Seg(0, 0, -4, 4), Seg(0, 0, 4, 4)}},
        /* 22 */ {B::Keep, {Seg(0, 0, -3, -3), Seg(0, 0, 3, -3)}},
        /* 23 */ {B::Keep, {Seg(0, 0, -4, -4), Seg(0, 0, 4, -4)}},
        /* 24 */ {B::Filled, {Ell(-3, -3, 4, 4)}},
        /* 25 */ {B::Keep,
                  {Seg(-3, -3, 4, 4), Seg(-3, -2, 3, 4), Seg(-2, -3, 4, 3), Seg(-3, 3, 4, -4), Seg(-3, 2, 3, -4),
                   Seg(-2, 3, 4, -3)},
                  {Seg(-3, -3, 3, 3), Seg(-3, -2, 2, 3), Seg(-2, -3, 3, 2), Seg(-3, 3, 3, -3), Seg(-3, 2, 2, -3),
                   Seg(-2, 3, 3, -2)}},
        /* 26 */ {B::Filled, {Ell(-2, -2, 3, 3)}},
        /* 27 */ {B::Clear, {Ell(-2, -2, 2, 2)}},
        /* 28 */ {B::Filled, {Ell(-2, -2, 2, 2)}},
        /* 29 */ {B::Filled, {Poly({{-2, 0}, {0, 2}, {2, 0}})}},
        /* 30 */ {B::Filled, {Poly({{-3, 0}, {0, 3}, {3, 0}})}},
        /* 31 */ {B::Clear, {Poly({{-2, 0}, {0, 2}, {2, 0}})}},
        /* 32 */ {B::Clear, {Poly({{-3, 0}, {0, 3}, {3, 0}})}},
        /* 33 */ {B::Clear, {Poly({{-4, -3}, {0, 4}, {4, -3}})}},
        /* 34 */ {B::Filled, {Poly({{-4, -3}, {0, 4}, {4, -3}})}},
        /* 35 */ {B::Clear, {Poly({{-4, 3}, {0, -4}, {4, 3}})}},
        /* 36 */ {B::Filled, {Poly({{-4, 3}, {0, -4}, {4, 3}})}},
        /* 37 */ {B::Keep, {Seg(-3, 0, 4, 0), Seg(0, 0, 0, -8)}},
        /* 38 */ {B::Keep, {Seg(-3, -2, 4, -2), Seg(-3, 2, 4, 2), Seg(0, -2, 0, 2)}},
        /* 39 */ {B::Clear, {Ell(-3, -3, 4, 4), Seg(-3, 0, 4, 0), Seg(0, -3, 0, 4)}},
        /* 40 */ {B::Clear, {Poly({{3, -2}, {-2, 0}, {3, 2}})}},
        /* 41 */ {B::Filled, {Poly({{3, -2}, {-2, 0}, {3, 2}})}},
        /* 42 */ {B::Clear, {Poly({{4, -3}, {-3, 0}, {4, 3}})}},
        /* 43 */ {B::Filled, {Poly({{4, -3}, {-3, 0}, {4, 3}})}},
        /* 44 */ {B::Clear, {Poly({{-3, -2}, {2, 0}, {-3, 2}})}},
        /* 45 */ {B::Filled, {Poly({{-3, -2}, {2, 0}, {-3, 2}})}},
        /* 46 */ {B::Clear, {Poly({{-4, -3}, {3, 0}, {-4, 3}})}},
        /* 47 */ {B::Filled, {Poly({{-4, -3}, {3, 0}, {-4, 3}})}},
        /* 48 */ {B::Clear, {Rect(-3, -3, 4, 4), Seg(-3, 0, 4, 0), Seg(0, -3, 0, 4)}},
        /* 49 */ {B::Clear, {Rect(-2, -2, 3, 3), Seg(-4, 0, 5, 0), Seg(0, -4, 0, 5)}},
        /* 50 */ {B::Solid, {Seg(-4, 0, 5, 0), Seg(0, -4, 0, 5), Seg(-3, -3, 4, 4), Seg(-3, 3, 4, -4)}},
        /* 51 */ {B::Solid,
                  {Seg(-4, 0, 5, 0), Seg(0, -4, 0, 5), Seg(-1, -3, 2, -3), Seg(-1, 3, 2, 3), Seg(-3, -1, -3, 2),
                   Seg(3, -1, 3, 2)}},
    };
  }();
  return shapes;
}

void DrawShape(const TAt& at, uint8_t m, bool printer) {
  const TShape& shape = Shapes()[m];
  TBrush& brush = at.C.Brush();
  switch (shape.Brush) {
    case TBrushUse::Keep: break;
    // Only the colour is set; the brush style is left as it was found, so a canvas whose brush is
    // clear gets filled figures drawn as outlines.
    case TBrushUse::Filled: brush.SetColor(at.C.Pen().Color()); break;
    case TBrushUse::Clear: brush.SetStyle(bsClear); break;
    case TBrushUse::Solid: brush.SetStyle(bsSolid); break;
  }
  // The printer form is used only when the row has one; every other mark draws its screen steps on
  // a printer as well.
  for (const TStep& s : printer && !shape.Printer.empty() ? shape.Printer : shape.Screen) {
    switch (s.Op) {
      case TOp::Dot: at.Dot(); break;
      case TOp::Pattern: at.Pattern(s.Bits); break;
      case TOp::Path: at.Path(s.Pts); break;
      case TOp::Rect: at.Rect(s.Pts[0], s.Pts[1]); break;
      case TOp::Ellipse: at.Ell(s.Pts[0], s.Pts[1]); break;
      case TOp::Polygon: at.Poly(s.Pts); break;
    }
  }
  // Clear shapes always leave the style solid, whatever style the brush had on entry.
  if (shape.Brush == TBrushUse::Clear) brush.SetStyle(bsSolid);
}

}  // namespace

void DrawMarkOnCanvas(TCanvas& Canvas, uint8_t MarkType, int32_t x, int32_t y) {
  if (MarkType > 51) return DrawCharacterMark(Canvas, MarkType, x, y);
  // The colour is saved because Filled shapes overwrite it with the pen colour; the brush style is
  // not saved.
  const TColor savedBrush = Canvas.Brush().Color();
  DrawShape(TAt{Canvas, x, y}, MarkType, Canvas.DeviceKind() == dkPrinter);
  Canvas.Brush().SetColor(savedBrush);
}

std::unique_ptr<TBitmap> CreateMarkAsBitmap(uint8_t MarkType, TColor MarkColor, TColor BkgColor, int32_t size) {
  // Negative sizes act as 0. Size 0 gives a bitmap 7 pixels square centred at 3; size 255 gives
  // 517 pixels centred at 258.
  size = std::clamp(size, 0, 255);
  const int32_t side = 2 * size + 7;
  auto bmp = std::make_unique<TBitmap>(side, side);
  TCanvas& c = bmp->Canvas();
  // The pen takes the background colour too, so the Rectangle's outline does not leave a border in
  // some earlier pen colour.
  c.Pen().SetColor(BkgColor);
  c.Brush().SetColor(BkgColor);
  c.Brush().SetStyle(bsSolid);
  c.Rectangle(0, 0, side, side);
  c.Pen().SetColor(MarkColor);
  // The mark goes on a canvas whose brush holds the background colour; Filled marks change it and
  // DrawMarkOnCanvas puts it back.
  DrawMarkOnCanvas(c, MarkType, size + 3, size + 3);
  return bmp;
}

void DrawRectangle(TCanvas& Canvas, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  // The path runs down the left edge, along the bottom, up the right edge and back along the top
  // to the starting corner, so the outline is closed.
  Canvas.MoveTo(left, top);
  Canvas.LineTo(left, bottom);
  Canvas.LineTo(right, bottom);
  Canvas.LineTo(right, top);
  Canvas.LineTo(left, top);
}

void DrawFrame(TCanvas& Canvas, TFrameStyle Style, int32_t left, int32_t top, int32_t right, int32_t bottom,
               TColor Color1, TColor Color2, TColor Color3, TColor Color4, TColor Color5) {
  // Each case that does not return assigns all four colours before they are used.
  TColor p1, p2, p3, p4;
  switch (Style) {
    case fsSimple:
      Canvas.Pen().SetColor(Color5);
      DrawRectangle(Canvas, left, top, right, bottom);
      return;
    // Lowered: outer top and left in shadow, outer right and bottom in highlight, inner top and
    // left in dark shadow, inner right and bottom in light face.
    case fsLowered: p1 = Color3; p2 = Color1; p3 = Color4; p4 = Color2; break;
    case fsRaised: p1 = Color1; p2 = Color4; p3 = Color2; p4 = Color3; break;
    case fsEmbossed: p1 = Color1; p2 = Color3; p3 = Color3; p4 = Color1; break;
    case fsEngraved: p1 = Color3; p2 = Color1; p3 = Color1; p4 = Color3; break;
    // Any other style draws nothing and leaves the pen colour as it was.
    default: return;
  }
  // Every edge offset goes through the clamping Offset, so a frame against the end of the 32-bit
  // range does not wrap around.
  const auto add = Offset;
  // The outer ring is drawn first: p1 up the left edge and along the top to right + 1, then p2
  // down the right edge and along the bottom to left - 1. The inner ring follows one pixel further
  // in, using p3 and p4.
  Canvas.Pen().SetColor(p1);
  Canvas.MoveTo(left, bottom);
  Canvas.LineTo(left, top);
  Canvas.LineTo(add(right, 1), top);
  Canvas.MoveTo(right, add(top, 1));
  Canvas.Pen().SetColor(p2);
  Canvas.LineTo(right, bottom);
  Canvas.LineTo(add(left, -1), bottom);
  Canvas.Pen().SetColor(p3);
  Canvas.MoveTo(add(left, 1), add(bottom, -1));
  Canvas.LineTo(add(left, 1), add(top, 1));
  Canvas.LineTo(right, add(top, 1));
  Canvas.MoveTo(add(right, -1), add(top, 2));
  Canvas.Pen().SetColor(p4);
  Canvas.LineTo(add(right, -1), add(bottom, -1));
  Canvas.LineTo(left, add(bottom, -1));
}

void SetCanvasFontSizeScaled(TCanvas& Canvas, int32_t size) {
  TFont& f = Canvas.Font();
  // A canvas already at screen resolution needs no conversion; the size is set directly.
  if (f.PixelsPerInch() == ScreenPixelsPerInch) {
    f.SetSize(size);
    return;
  }
  // The size is set at screen resolution; the font keeps the pixel height
  // that gives, then returns to the canvas's resolution.
  const int32_t ppi = f.PixelsPerInch();
  // SetSize must come between the two resolution changes; if it were set after restoring ppi, the
  // height would follow the canvas's resolution instead of the screen's.
  f.SetPixelsPerInch(ScreenPixelsPerInch);
  f.SetSize(size);
  f.SetPixelsPerInch(ppi);
}

bool FontIsTrueType(const String& FontName) {
  // Both sides are lower-cased only in A-Z, so "ARIAL" matches "Arial", but other letters must
  // match exactly.
  const String wanted = AsciiLowerCase(FontName);
  bool installed = false;
  for (const String& n : ScreenFontNames())
    if (AsciiLowerCase(n) == wanted) {
      installed = true;
      break;
    }
  // The message quotes the name as the caller passed it.
  if (!installed) throw EKYNError(u"Font \"" + FontName + u"\" is not installed");
  // The format query receives the caller's spelling, not the spelling found in the installed list.
  return FontFormatIsTrueType(FontName);
}

// The bitmap is drawn on the canvas of the printer that Printer() returns, at (x, y) in that
// canvas's coordinates.
void PrintBitmap(const TBitmap& Bitmap, int32_t x, int32_t y) { Printer().Canvas().Draw(x, y, Bitmap.Image()); }

}  // namespace kyn
