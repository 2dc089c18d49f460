#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "fonttext.h"
#include "linepixels.h"
#include "kyn/graphics/bitmap.h"

namespace kyn {
namespace {

constexpr uint32_t kRGB = 0x00FFFFFF;

// The span of pixels in row y inside the ellipse inscribed in the box; empty
// when Lo > Hi.
struct TSpan {
  int64_t Lo = 1;
  int64_t Hi = 0;
  bool Has(int64_t x) const { return x >= Lo && x <= Hi; }
};

struct TEllipseBox {
  int64_t X1, Y1, X2, Y2;
  long double W2() const { return static_cast<long double>(X2 - X1) * (X2 - X1); }
  long double H2() const { return static_cast<long double>(Y2 - Y1) * (Y2 - Y1); }
  // The pixel centre (x + 1/2, y + 1/2) lies inside or on the ellipse.
  bool Inside(int64_t x, int64_t y) const {
    const long double u = static_cast<long double>(2 * x + 1 - (X1 + X2));
    const long double v = static_cast<long double>(2 * y + 1 - (Y1 + Y2));
    return u * u * H2() + v * v * W2() <= W2() * H2();
  }
  TSpan Row(int64_t y) const {
    TSpan s;
    if (y < Y1 || y >= Y2) return s;
    const long double v = static_cast<long double>(2 * y + 1 - (Y1 + Y2));
    const long double t = W2() * H2() - v * v * W2();
    if (t < 0) return s;
    const long double umax = std::sqrt(t / H2());
    const long double c = static_cast<long double>(X1 + X2 - 1);
    int64_t lo = static_cast<int64_t>(std::ceil((c - umax) / 2));
    int64_t hi = static_cast<int64_t>(std::floor((c + umax) / 2));
    lo = std::max(lo, X1);
    hi = std::min(hi, X2 - 1);
    // The square root may be off by a little: settle the ends exactly.
    while (lo > X1 && Inside(lo - 1, y)) --lo;
    while (lo <= hi && !Inside(lo, y)) ++lo;
    while (hi < X2 - 1 && Inside(hi + 1, y)) ++hi;
    while (hi >= lo && !Inside(hi, y)) --hi;
    s.Lo = lo;
    s.Hi = hi;
    return s;
  }
};

}  // namespace

// ---------------------------------------------------------------- image

TRasterCanvas::TRasterCanvas(int32_t Width, int32_t Height)
    : FOwnImage(std::make_unique<TImage32>(Width, Height, kRGB)), FImage(FOwnImage.get()) {}

void TRasterCanvas::SetImage(TImage32& Image) {
  if (&Image != FOwnImage.get()) FOwnImage.reset();
  FImage = &Image;
}

void TRasterCanvas::SetImage(std::unique_ptr<TImage32> Image) {
  if (!Image) return;
  FOwnImage = std::move(Image);
  FImage = FOwnImage.get();
}

// ---------------------------------------------------------------- pixels

void TRasterCanvas::Plot(int64_t X, int64_t Y, TColor C) {
  if (X < 0 || Y < 0 || X >= FImage->Width() || Y >= FImage->Height()) return;
  FImage->SetPixel(static_cast<int32_t>(X), static_cast<int32_t>(Y), C & kRGB);
}

void TRasterCanvas::FillSpan(int64_t Y, int64_t XFrom, int64_t XTo, TColor C) {
  if (Y < 0 || Y >= FImage->Height()) return;
  XFrom = std::max<int64_t>(XFrom, 0);
  XTo = std::min<int64_t>(XTo, FImage->Width() - 1);
  if (XFrom > XTo) return;
  FImage->FillRect(static_cast<int32_t>(XFrom), static_cast<int32_t>(Y), static_cast<int32_t>(XTo + 1),
                   static_cast<int32_t>(Y + 1), C & kRGB);
}

void TRasterCanvas::PenDot(int64_t X, int64_t Y, TColor C) {
  const int64_t w = Pen().DrawWidth();
  if (w == 1) return Plot(X, Y, C);
  const int64_t x0 = X - (w - 1) / 2;
  const int64_t y0 = Y - (w - 1) / 2;
  const int64_t yFrom = std::max<int64_t>(y0, 0), yTo = std::min<int64_t>(y0 + w, FImage->Height());
  for (int64_t y = yFrom; y < yTo; ++y) FillSpan(y, x0, x0 + w - 1, C);
}

TColor TRasterCanvas::Pixels(int32_t X, int32_t Y) const {
  if (X < 0 || Y < 0 || X >= FImage->Width() || Y >= FImage->Height()) return kInvalidColor;
  return FImage->Pixel(X, Y) & kRGB;
}

void TRasterCanvas::SetPixels(int32_t X, int32_t Y, TColor Value) { Plot(X, Y, Value); }

// ---------------------------------------------------------------- lines

void TRasterCanvas::Line(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1) {
  if (Pen().Style() == psClear) return;
  // Only the steps that can touch the image matter.
  const int64_t w = Pen().DrawWidth();
  const TColor c = Pen().Color();
  if (w == 1) {
    graphics_detail::ForEachLinePixel(X0, Y0, X1, Y1, Pen().Style(), -1, FImage->Width() + 1, -1,
                                      FImage->Height() + 1, [&](int64_t x, int64_t y) { Plot(x, y, c); });
    return;
  }
  graphics_detail::ForEachWideLineSpan(X0, Y0, X1, Y1, Pen().Style(), w, 0, FImage->Width() - 1, 0,
                                       FImage->Height() - 1,
                                       [&](int64_t y, int64_t xFrom, int64_t xTo) { FillSpan(y, xFrom, xTo, c); });
}

void TRasterCanvas::LineTo(int32_t X, int32_t Y) {
  Line(FPenPos.X, FPenPos.Y, X, Y);
  FPenPos = {X, Y};
}

// ---------------------------------------------------------------- figures

void TRasterCanvas::Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  if (!OrderBox(X1, Y1, X2, Y2)) return;
  if (Brush().Style() == bsSolid)
    for (int64_t y = std::max<int64_t>(Y1, 0); y < std::min<int64_t>(Y2, FImage->Height()); ++y)
      FillSpan(y, X1, static_cast<int64_t>(X2) - 1, Brush().Color());
  if (Pen().Style() == psClear) return;
  graphics_detail::ForEachBorderPiece(
      X1, Y1, X2, Y2, [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) { Line(x0, y0, x1, y1); },
      [&](int32_t x, int32_t y) { PenDot(x, y, Pen().Color()); });
}

void TRasterCanvas::Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  if (!OrderBox(X1, Y1, X2, Y2)) return;
  const TEllipseBox box{X1, Y1, X2, Y2};
  const int64_t pad = Pen().DrawWidth();
  const int64_t yFrom = std::max<int64_t>(Y1, -pad);
  const int64_t yTo = std::min<int64_t>(static_cast<int64_t>(Y2) - 1, FImage->Height() + pad);
  if (yFrom > yTo) return;
  const bool outline = Pen().Style() != psClear;
  const int64_t xLo = -pad, xHi = FImage->Width() + pad;
  TSpan prev = box.Row(yFrom - 1), cur = box.Row(yFrom);
  for (int64_t y = yFrom; y <= yTo; ++y) {
    const TSpan next = box.Row(y + 1);
    if (cur.Lo <= cur.Hi) {
      if (Brush().Style() == bsSolid) FillSpan(y, cur.Lo, cur.Hi, Brush().Color());
      if (outline) {
        // Border pixels: the span without the part whose pixels have a
        // neighbour inside both above and below.
        const int64_t innerLo = std::max({prev.Lo, next.Lo, cur.Lo + 1});
        const int64_t innerHi = std::min({prev.Hi, next.Hi, cur.Hi - 1});
        const int64_t a = std::max(cur.Lo, xLo), z = std::min(cur.Hi, xHi);
        for (int64_t x = a; x <= z; ++x) {
          if (x >= innerLo && x <= innerHi) {
            x = innerHi;
            continue;
          }
          PenDot(x, y, Pen().Color());
        }
      }
    }
    prev = cur;
    cur = next;
  }
}

void TRasterCanvas::Polygon(const std::vector<TPoint>& Points) {
  const size_t n = Points.size();
  if (n == 0) return;
  if (Brush().Style() == bsSolid && n >= 3) {
    int64_t minY = Points[0].Y, maxY = Points[0].Y;
    for (const TPoint& p : Points) {
      minY = std::min<int64_t>(minY, p.Y);
      maxY = std::max<int64_t>(maxY, p.Y);
    }
    minY = std::max<int64_t>(minY, 0);
    maxY = std::min<int64_t>(maxY, FImage->Height() - 1);
    std::vector<long double> xs;
    for (int64_t y = minY; y <= maxY; ++y) {
      xs.clear();
      for (size_t i = 0; i < n; ++i) {
        const TPoint& a = Points[i];
        const TPoint& b = Points[(i + 1) % n];
        if (a.Y == b.Y) continue;
        const int64_t ya = std::min(a.Y, b.Y), yb = std::max(a.Y, b.Y);
        if (y < ya || y >= yb) continue;
        xs.push_back(static_cast<long double>(a.X) +
                     static_cast<long double>(y - a.Y) * (static_cast<long double>(b.X) - a.X) /
                         (static_cast<long double>(b.Y) - a.Y));
      }
      std::sort(xs.begin(), xs.end());
      for (size_t k = 0; k + 1 < xs.size(); k += 2) {
        const long double l = std::max<long double>(std::ceil(xs[k]), -1.0L);
        const long double r = std::min<long double>(std::ceil(xs[k + 1]) - 1, FImage->Width());
        if (l <= r) FillSpan(y, static_cast<int64_t>(l), static_cast<int64_t>(r), Brush().Color());
      }
    }
  }
  for (size_t i = 0; i < n; ++i) {
    const TPoint& a = Points[i];
    const TPoint& b = Points[(i + 1) % n];
    Line(a.X, a.Y, b.X, b.Y);
  }
}

// ---------------------------------------------------------------- text

void TRasterCanvas::TextOut(int32_t X, int32_t Y, const String& Text) {
  const graphics_detail::TTextBox box = graphics_detail::MeasureText(Font(), Text);
  if (Brush().Style() == bsSolid)
    for (int64_t y = std::max<int64_t>(Y, 0); y < std::min<int64_t>(int64_t{Y} + box.Height, FImage->Height()); ++y)
      FillSpan(y, X, int64_t{X} + box.Width - 1, Brush().Color());
  const TColor c = Font().Color();
  graphics_detail::RenderText(Font(), X, Y, Text, [&](int64_t x, int64_t y) { Plot(x, y, c); });
  FPenPos = {static_cast<int32_t>(std::min<int64_t>(int64_t{X} + box.Width, INT32_MAX)), Y};
}

int32_t TRasterCanvas::TextWidth(const String& Text) { return graphics_detail::MeasureText(Font(), Text).Width; }

int32_t TRasterCanvas::TextHeight(const String& Text) { return graphics_detail::MeasureText(Font(), Text).Height; }

void TRasterCanvas::Draw(int32_t X, int32_t Y, const TImage32& Image) {
  for (int32_t y = 0; y < Image.Height(); ++y) {
    const int64_t ty = int64_t{Y} + y;
    if (ty < 0 || ty >= FImage->Height()) continue;
    for (int32_t x = 0; x < Image.Width(); ++x) Plot(int64_t{X} + x, ty, Image.Pixel(x, y));
  }
}

}  // namespace kyn
