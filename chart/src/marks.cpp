#include "kyn/chart/marks.h"

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

#include "kyn/graphics/fonts.h"
#include "kyn/graphics/printer.h"
#include "kyn/kynbase/errors.h"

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
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{v} + d, INT32_MIN, INT32_MAX));
}

// Coordinates relative to the mark's centre.
struct TAt {
  TCanvas& C;
  int32_t X, Y;
  int32_t Ax(int32_t a) const { return Offset(X, a); }
  int32_t Ay(int32_t b) const { return Offset(Y, b); }
  void M(int32_t a, int32_t b) const { C.MoveTo(Ax(a), Ay(b)); }
  void L(int32_t a, int32_t b) const { C.LineTo(Ax(a), Ay(b)); }
  void Seg(int32_t a1, int32_t b1, int32_t a2, int32_t b2) const {
    M(a1, b1);
    L(a2, b2);
  }
  void Dot() const { C.SetPixels(X, Y, C.Pen().Color()); }
  void Rect(int32_t a1, int32_t b1, int32_t a2, int32_t b2) const { C.Rectangle(Ax(a1), Ay(b1), Ax(a2), Ay(b2)); }
  void Ell(int32_t a1, int32_t b1, int32_t a2, int32_t b2) const { C.Ellipse(Ax(a1), Ay(b1), Ax(a2), Ay(b2)); }
  void Poly(std::vector<TPoint> pts) const {
    for (TPoint& p : pts) p = {Ax(p.X), Ay(p.Y)};
    C.Polygon(pts);
  }
  void Pattern(const TPattern& p) const {
    for (int r = 0; r < 7; ++r)
      for (int bit = 0; bit < 7; ++bit)
        if (p[static_cast<size_t>(r)] & (1u << bit)) C.SetPixels(Ax(3 - bit), Ay(r - 3), C.Pen().Color());
  }
  void Plus(int32_t d) const {
    Seg(-d, 0, d, 0);
    Seg(0, -d, 0, d);
  }
  void Cross(int32_t d) const {
    Seg(-d, -d, d, d);
    Seg(-d, d, d, -d);
  }
  void Diamond() const {
    M(-3, 0);
    L(0, 3);
    L(3, 0);
    L(0, -3);
    L(-3, 0);
  }
};

void DrawCharacterMark(TCanvas& C, uint8_t MarkType, int32_t x, int32_t y) {
  const char16_t ch = (MarkType >= 200 && MarkType <= 209) ? static_cast<char16_t>(MarkType - 152) : MarkType;
  const String text(1, ch);
  const int32_t w = C.TextWidth(text);
  const int32_t h = C.TextHeight(text);
  C.Font().SetColor(C.Pen().Color());
  C.Brush().SetStyle(bsClear);
  C.TextOut(Offset(x, -(w / 2)), Offset(y, -(h / 2)), text);
}

void DrawShape(const TAt& at, uint8_t m, bool printer) {
  TCanvas& c = at.C;
  const auto filled = [&] { c.Brush().SetColor(c.Pen().Color()); };
  const auto outlined = [&](auto draw) {
    c.Brush().SetStyle(bsClear);
    draw();
    c.Brush().SetStyle(bsSolid);
  };
  switch (m) {
    case 0: at.Dot(); break;
    case 1: case 2: case 3: {
      const int32_t d = m + 1;
      if (printer) at.Plus(d);
      else at.Pattern(m == 1 ? kPlus1 : m == 2 ? kPlus2 : kPlus3);
      break;
    }
    case 4: case 5: case 6: {
      const int32_t d = m - 2;
      if (printer) at.Cross(d);
      else at.Pattern(m == 4 ? kCross1 : m == 5 ? kCross2 : kCross3);
      break;
    }
    case 7: case 8: case 9: {
      const int32_t d = m - 6;
      filled();
      at.Rect(-d, -d, d + 1, d + 1);
      break;
    }
    case 10: case 11: case 12: {
      const int32_t d = m - 9;
      at.M(-d, -d);
      at.L(-d, d);
      at.L(d, d);
      at.L(d, -d);
      at.L(-d, -d);
      break;
    }
    case 13: at.Diamond(); at.Dot(); break;
    case 14: case 15: {
      const int32_t d = m - 12;
      filled();
      at.Poly({{-d, 0}, {0, d}, {d, 0}, {0, -d}});
      break;
    }
    case 16: outlined([&] { at.Ell(-2, -2, 3, 3); }); break;
    case 17: outlined([&] { at.Ell(-3, -3, 4, 4); }); break;
    case 18:
      if (!printer) {
        at.Pattern(kChecker);
        break;
      }
      for (int32_t i = 1; i <= 7; ++i)
        for (int32_t j = 1; j <= 7; ++j)
          if (i % 2 == j % 2) at.Seg(i - 4, j - 4, i - 4, j - 4);
      break;
    case 19: at.Diamond(); break;
    case 20: case 21: {
      const int32_t d = m - 17;
      at.Seg(0, 0, -d, d);
      at.Seg(0, 0, d, d);
      break;
    }
    case 22: case 23: {
      const int32_t d = m - 19;
      at.Seg(0, 0, -d, -d);
      at.Seg(0, 0, d, -d);
      break;
    }
    case 24: filled(); at.Ell(-3, -3, 4, 4); break;
    case 25:
      if (printer) {
        at.Seg(-3, -3, 3, 3);
        at.Seg(-3, -2, 2, 3);
        at.Seg(-2, -3, 3, 2);
        at.Seg(-3, 3, 3, -3);
        at.Seg(-3, 2, 2, -3);
        at.Seg(-2, 3, 3, -2);
      } else {
        at.Seg(-3, -3, 4, 4);
        at.Seg(-3, -2, 3, 4);
        at.Seg(-2, -3, 4, 3);
        at.Seg(-3, 3, 4, -4);
        at.Seg(-3, 2, 3, -4);
        at.Seg(-2, 3, 4, -3);
      }
      break;
    case 26: filled(); at.Ell(-2, -2, 3, 3); break;
    case 27: outlined([&] { at.Ell(-2, -2, 2, 2); }); break;
    case 28: filled(); at.Ell(-2, -2, 2, 2); break;
    case 29: case 30: {
      const int32_t d = m - 27;
      filled();
      at.Poly({{-d, 0}, {0, d}, {d, 0}});
      break;
    }
    case 31: case 32: {
      const int32_t d = m - 29;
      outlined([&] { at.Poly({{-d, 0}, {0, d}, {d, 0}}); });
      break;
    }
    case 33: outlined([&] { at.Poly({{-4, -3}, {0, 4}, {4, -3}}); }); break;
    case 34: filled(); at.Poly({{-4, -3}, {0, 4}, {4, -3}}); break;
    case 35: outlined([&] { at.Poly({{-4, 3}, {0, -4}, {4, 3}}); }); break;
    case 36: filled(); at.Poly({{-4, 3}, {0, -4}, {4, 3}}); break;
    case 37:
      at.Seg(-3, 0, 4, 0);
      at.Seg(0, 0, 0, -8);
      break;
    case 38:
      at.Seg(-3, -2, 4, -2);
      at.Seg(-3, 2, 4, 2);
      at.Seg(0, -2, 0, 2);
      break;
    case 39:
      outlined([&] { at.Ell(-3, -3, 4, 4); });
      at.Seg(-3, 0, 4, 0);
      at.Seg(0, -3, 0, 4);
      break;
    case 40: case 41: case 42: case 43: case 44: case 45: case 46: case 47: {
      std::vector<TPoint> pts;
      switch (m) {
        case 40: case 41: pts = {{3, -2}, {-2, 0}, {3, 2}}; break;
        case 42: case 43: pts = {{4, -3}, {-3, 0}, {4, 3}}; break;
        case 44: case 45: pts = {{-3, -2}, {2, 0}, {-3, 2}}; break;
        default: pts = {{-4, -3}, {3, 0}, {-4, 3}}; break;
      }
      if (m % 2 == 0) {
        outlined([&] { at.Poly(pts); });
      } else {
        filled();
        at.Poly(pts);
      }
      break;
    }
    case 48:
      outlined([&] { at.Rect(-3, -3, 4, 4); });
      at.Seg(-3, 0, 4, 0);
      at.Seg(0, -3, 0, 4);
      break;
    case 49:
      outlined([&] { at.Rect(-2, -2, 3, 3); });
      at.Seg(-4, 0, 5, 0);
      at.Seg(0, -4, 0, 5);
      break;
    case 50:
      c.Brush().SetStyle(bsSolid);
      at.Seg(-4, 0, 5, 0);
      at.Seg(0, -4, 0, 5);
      at.Seg(-3, -3, 4, 4);
      at.Seg(-3, 3, 4, -4);
      break;
    case 51:
      c.Brush().SetStyle(bsSolid);
      at.Seg(-4, 0, 5, 0);
      at.Seg(0, -4, 0, 5);
      at.Seg(-1, -3, 2, -3);
      at.Seg(-1, 3, 2, 3);
      at.Seg(-3, -1, -3, 2);
      at.Seg(3, -1, 3, 2);
      break;
    default: break;
  }
}

}  // namespace

void DrawMarkOnCanvas(TCanvas& Canvas, uint8_t MarkType, int32_t x, int32_t y) {
  if (MarkType > 51) return DrawCharacterMark(Canvas, MarkType, x, y);
  const TColor savedBrush = Canvas.Brush().Color();
  DrawShape(TAt{Canvas, x, y}, MarkType, Canvas.DeviceKind() == dkPrinter);
  Canvas.Brush().SetColor(savedBrush);
}

std::unique_ptr<TBitmap> CreateMarkAsBitmap(uint8_t MarkType, TColor MarkColor, TColor BkgColor, int32_t size) {
  size = std::clamp(size, 0, 255);
  const int32_t side = 2 * size + 7;
  auto bmp = std::make_unique<TBitmap>(side, side);
  TCanvas& c = bmp->Canvas();
  c.Pen().SetColor(BkgColor);
  c.Brush().SetColor(BkgColor);
  c.Brush().SetStyle(bsSolid);
  c.Rectangle(0, 0, side, side);
  c.Pen().SetColor(MarkColor);
  DrawMarkOnCanvas(c, MarkType, size + 3, size + 3);
  return bmp;
}

void DrawRectangle(TCanvas& Canvas, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Canvas.MoveTo(left, top);
  Canvas.LineTo(left, bottom);
  Canvas.LineTo(right, bottom);
  Canvas.LineTo(right, top);
  Canvas.LineTo(left, top);
}

void DrawFrame(TCanvas& Canvas, TFrameStyle Style, int32_t left, int32_t top, int32_t right, int32_t bottom,
               TColor Color1, TColor Color2, TColor Color3, TColor Color4, TColor Color5) {
  TColor p1, p2, p3, p4;
  switch (Style) {
    case fsSimple:
      Canvas.Pen().SetColor(Color5);
      DrawRectangle(Canvas, left, top, right, bottom);
      return;
    case fsLowered: p1 = Color3; p2 = Color1; p3 = Color4; p4 = Color2; break;
    case fsRaised: p1 = Color1; p2 = Color4; p3 = Color2; p4 = Color3; break;
    case fsEmbossed: p1 = Color1; p2 = Color3; p3 = Color3; p4 = Color1; break;
    case fsEngraved: p1 = Color3; p2 = Color1; p3 = Color1; p4 = Color3; break;
    default: return;
  }
  const auto add = Offset;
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
  if (f.PixelsPerInch() == ScreenPixelsPerInch) {
    f.SetSize(size);
    return;
  }
  // The size is set at screen resolution; the font keeps the pixel height
  // that gives, then returns to the canvas's resolution.
  const int32_t ppi = f.PixelsPerInch();
  f.SetPixelsPerInch(ScreenPixelsPerInch);
  f.SetSize(size);
  f.SetPixelsPerInch(ppi);
}

bool FontIsTrueType(const String& FontName) {
  const String wanted = AsciiLowerCase(FontName);
  bool installed = false;
  for (const String& n : ScreenFontNames())
    if (AsciiLowerCase(n) == wanted) {
      installed = true;
      break;
    }
  if (!installed) throw EKYNError(u"Font \"" + FontName + u"\" is not installed");
  return FontFormatIsTrueType(FontName);
}

void PrintBitmap(const TBitmap& Bitmap, int32_t x, int32_t y) { Printer().Canvas().Draw(x, y, Bitmap.Image()); }

}  // namespace kyn
