#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>

#include "kyn/graphics/drawwork.h"
#include "kyn/graphics/fonttext.h"
#include "kyn/graphics/linepixels.h"
#include "kyn/graphics/bitmap.h"

namespace kyn {
namespace {

constexpr uint32_t kRGB = 0x00FFFFFF;

// The span of pixels in row y inside the ellipse inscribed in the box; empty
// when Lo > Hi.
struct TSpan {
  int64_t Lo = 1;
  int64_t Hi = 0;
  bool Empty() const { return Lo > Hi; }
};

// The ellipse inscribed in the box [X1, X2) x [Y1, Y2): a pixel belongs to it
// when its centre (x + 1/2, y + 1/2) lies inside or on the ellipse, that is
// when u^2 H^2 + v^2 W^2 <= W^2 H^2 with u = 2x + 1 - (X1 + X2),
// v = 2y + 1 - (Y1 + Y2) and W, H the sides. Boxes small enough for that test
// to be exact in 64-bit integers (the sides' products below 2^31, which keeps
// every term below 2^63) take it so; larger ones evaluate it in long double,
// as before. Both give the same pixels wherever both are exact.
class TEllipseBox {
 public:
  TEllipseBox(int64_t X1, int64_t Y1, int64_t X2, int64_t Y2)
      : FX1(X1), FY1(Y1), FX2(X2), FY2(Y2), FW(X2 - X1), FH(Y2 - Y1),
        FExact(FW < (int64_t{1} << 31) && FH < (int64_t{1} << 31) && (FW + 2) * FH <= (int64_t{1} << 31) &&
               (FH + 2) * FW <= (int64_t{1} << 31)) {}

  int64_t Top() const { return FY1; }
  int64_t Bottom() const { return FY2 - 1; }

  // The pixel centre (x + 1/2, y + 1/2) lies inside or on the ellipse.
  bool Inside(int64_t x, int64_t y) const {
    const int64_t u = 2 * x + 1 - (FX1 + FX2), v = 2 * y + 1 - (FY1 + FY2);
    if (FExact) {
      const auto sq = [](int64_t a) { return static_cast<uint64_t>(a * a); };
      return sq(u) * sq(FH) + sq(v) * sq(FW) <= sq(FW) * sq(FH);
    }
    const long double lu = static_cast<long double>(u), lv = static_cast<long double>(v);
    return lu * lu * H2() + lv * lv * W2() <= W2() * H2();
  }

  TSpan Row(int64_t y) const {
    TSpan s;
    if (y < FY1 || y >= FY2) return s;
    // A first guess from the square root, then the ends settled exactly.
    int64_t lo, hi;
    const int64_t v = 2 * y + 1 - (FY1 + FY2);
    if (FExact) {
      const uint64_t w2 = static_cast<uint64_t>(FW * FW), h2 = static_cast<uint64_t>(FH * FH);
      const uint64_t vv = static_cast<uint64_t>(v * v) * w2, all = w2 * h2;
      if (vv > all) return s;
      const double umax = std::sqrt(static_cast<double>(all - vv) / static_cast<double>(h2));
      const double c = static_cast<double>(FX1 + FX2 - 1);
      lo = static_cast<int64_t>(std::ceil((c - umax) / 2));
      hi = static_cast<int64_t>(std::floor((c + umax) / 2));
    } else {
      const long double lv = static_cast<long double>(v);
      const long double t = W2() * H2() - lv * lv * W2();
      if (t < 0) return s;
      const long double umax = std::sqrt(t / H2());
      const long double c = static_cast<long double>(FX1 + FX2 - 1);
      lo = static_cast<int64_t>(std::ceil((c - umax) / 2));
      hi = static_cast<int64_t>(std::floor((c + umax) / 2));
    }
    lo = std::max(lo, FX1);
    hi = std::min(hi, FX2 - 1);
    while (lo > FX1 && Inside(lo - 1, y)) --lo;
    while (lo <= hi && !Inside(lo, y)) ++lo;
    while (hi < FX2 - 1 && Inside(hi + 1, y)) ++hi;
    while (hi >= lo && !Inside(hi, y)) --hi;
    s.Lo = lo;
    s.Hi = hi;
    return s;
  }

 private:
  long double W2() const { return static_cast<long double>(FW) * FW; }
  long double H2() const { return static_cast<long double>(FH) * FH; }

  int64_t FX1, FY1, FX2, FY2, FW, FH;
  bool FExact;
};

// The outline pixels of one row of an ellipse: those of the row's span whose
// 4-neighbour above or below (or beside, at the span's ends) lies outside.
// They form a left and a right run, the same one when the whole span is
// outline; both empty when the row is.
struct TOutlineRuns {
  TSpan Left, Right;
};

TOutlineRuns OutlineRuns(const TSpan& Prev, const TSpan& Cur, const TSpan& Next) {
  TOutlineRuns r;
  if (Cur.Empty()) return r;
  // The inner part: pixels with neighbours inside above, below and beside.
  // (An empty neighbour, Lo 1 > Hi 0, leaves no inner part.)
  const int64_t innerLo = std::max({Prev.Lo, Next.Lo, Cur.Lo + 1});
  const int64_t innerHi = std::min({Prev.Hi, Next.Hi, Cur.Hi - 1});
  if (innerLo > innerHi) {
    r.Left = r.Right = Cur;
  } else {
    r.Left = {Cur.Lo, innerLo - 1};
    r.Right = {innerHi + 1, Cur.Hi};
  }
  return r;
}

// Running minimum (or maximum) of the values of a window of rows that moves
// down: values join at the bottom and leave at the top.
class TWindowExtreme {
 public:
  explicit TWindowExtreme(bool Max) : FMax(Max) {}
  void Push(int64_t Row, int64_t Value) {
    while (!FItems.empty() && (FMax ? FItems.back().second <= Value : FItems.back().second >= Value)) FItems.pop_back();
    FItems.emplace_back(Row, Value);
  }
  void DropBefore(int64_t Row) {
    while (!FItems.empty() && FItems.front().first < Row) FItems.pop_front();
  }
  bool Empty() const { return FItems.empty(); }
  int64_t Value() const { return FItems.front().second; }

 private:
  bool FMax;
  std::deque<std::pair<int64_t, int64_t>> FItems;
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
  ++graphics_detail::DrawWork.Pixels;
  if (X < 0 || Y < 0 || X >= FImage->Width() || Y >= FImage->Height()) return;
  FImage->SetPixel(static_cast<int32_t>(X), static_cast<int32_t>(Y), C & kRGB);
}

void TRasterCanvas::FillSpan(int64_t Y, int64_t XFrom, int64_t XTo, TColor C) {
  ++graphics_detail::DrawWork.Spans;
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
  const bool fill = Brush().Style() == bsSolid, outline = Pen().Style() != psClear;
  const int64_t w = Pen().DrawWidth(), height = FImage->Height();
  const TColor brush = Brush().Color(), pen = Pen().Color();
  // A thin outline lies in the rows of the interior: one pass does both.
  if (fill || w == 1) {
    const int64_t yFrom = std::max<int64_t>(box.Top(), 0), yTo = std::min<int64_t>(box.Bottom(), height - 1);
    TSpan prev = box.Row(yFrom - 1), cur = box.Row(yFrom);
    for (int64_t y = yFrom; y <= yTo; ++y) {
      const TSpan next = box.Row(y + 1);
      if (fill && !cur.Empty()) FillSpan(y, cur.Lo, cur.Hi, brush);
      if (outline && w == 1) {
        const TOutlineRuns runs = OutlineRuns(prev, cur, next);
        FillSpan(y, runs.Left.Lo, runs.Left.Hi, pen);
        FillSpan(y, runs.Right.Lo, runs.Right.Hi, pen);
      }
      prev = cur;
      cur = next;
    }
  }
  if (!outline || w == 1) return;
  // A wide pen sets its w x w square (upper left corner off = (w - 1) / 2
  // above and left of the centre) at every outline pixel, over the interior.
  // Row r of the result gathers the squares of the outline rows
  // [r + off - w + 1, r + off]. The left runs of consecutive rows touch or
  // overlap, and so do the right runs, so their squares cover one span each:
  // from the leftmost run start to the rightmost run end of the window.
  const int64_t off = (w - 1) / 2;
  const int64_t rFrom = std::max<int64_t>(box.Top() - off, 0);
  const int64_t rTo = std::min<int64_t>(box.Bottom() - off + w - 1, height - 1);
  if (rFrom > rTo) return;
  TWindowExtreme leftLo(false), leftHi(true), rightLo(false), rightHi(true);
  int64_t next = std::max<int64_t>(rFrom + off - w + 1, box.Top());  // the next outline row to take in
  TSpan prev = box.Row(next - 1), cur = box.Row(next), below = box.Row(next + 1);
  for (int64_t r = rFrom; r <= rTo; ++r) {
    for (; next <= std::min<int64_t>(r + off, box.Bottom()); ++next) {
      const TOutlineRuns runs = OutlineRuns(prev, cur, below);
      if (!runs.Left.Empty()) {
        leftLo.Push(next, runs.Left.Lo);
        leftHi.Push(next, runs.Left.Hi);
        rightLo.Push(next, runs.Right.Lo);
        rightHi.Push(next, runs.Right.Hi);
      }
      prev = cur;
      cur = below;
      below = box.Row(next + 2);
    }
    const int64_t first = r + off - w + 1;
    leftLo.DropBefore(first);
    leftHi.DropBefore(first);
    rightLo.DropBefore(first);
    rightHi.DropBefore(first);
    if (leftLo.Empty()) continue;
    const int64_t aLo = leftLo.Value() - off, aHi = leftHi.Value() - off + w - 1;
    const int64_t bLo = rightLo.Value() - off, bHi = rightHi.Value() - off + w - 1;
    if (std::max(aLo, bLo) <= std::min(aHi, bHi) + 1) {
      FillSpan(r, std::min(aLo, bLo), std::max(aHi, bHi), pen);
    } else {
      FillSpan(r, aLo, aHi, pen);
      FillSpan(r, bLo, bHi, pen);
    }
  }
}

void TRasterCanvas::Polygon(const std::vector<TPoint>& Points) {
  const size_t n = Points.size();
  if (n == 0) return;
  if (Brush().Style() == bsSolid && n >= 3) FillPolygon(Points);
  for (size_t i = 0; i < n; ++i) {
    const TPoint& a = Points[i];
    const TPoint& b = Points[(i + 1) % n];
    Line(a.X, a.Y, b.X, b.Y);
  }
}

void TRasterCanvas::FillPolygon(const std::vector<TPoint>& Points) {
  const TColor c = Brush().Color();
  graphics_detail::ForEachPolygonSpan(Points, 0, FImage->Width() - 1, 0, FImage->Height() - 1,
                                      [&](int64_t y, int64_t xFrom, int64_t xTo) { FillSpan(y, xFrom, xTo, c); });
}

// ---------------------------------------------------------------- text

void TRasterCanvas::TextOut(int32_t X, int32_t Y, const String& Text) {
  const graphics_detail::TTextBox box = graphics_detail::MeasureText(Font(), Text);
  if (Brush().Style() == bsSolid)
    for (int64_t y = std::max<int64_t>(Y, 0); y < std::min<int64_t>(int64_t{Y} + box.Height, FImage->Height()); ++y)
      FillSpan(y, X, int64_t{X} + box.Width - 1, Brush().Color());
  const TColor c = Font().Color();
  graphics_detail::RenderText(Font(), X, Y, Text, {0, 0, FImage->Width() - 1, FImage->Height() - 1},
                              [&](int64_t x, int64_t y) { Plot(x, y, c); });
  FPenPos = {static_cast<int32_t>(std::min<int64_t>(int64_t{X} + box.Width, INT32_MAX)), Y};
}

int32_t TRasterCanvas::TextWidth(const String& Text) { return graphics_detail::MeasureText(Font(), Text).Width; }

int32_t TRasterCanvas::TextHeight(const String& Text) { return graphics_detail::MeasureText(Font(), Text).Height; }

void TRasterCanvas::Draw(int32_t X, int32_t Y, const TImage32& Image) {
  // Only the part of Image that lands on the picture.
  const int64_t yFrom = std::max<int64_t>(0, -int64_t{Y}), yTo = std::min<int64_t>(Image.Height(), FImage->Height() - int64_t{Y});
  const int64_t xFrom = std::max<int64_t>(0, -int64_t{X}), xTo = std::min<int64_t>(Image.Width(), FImage->Width() - int64_t{X});
  for (int64_t y = yFrom; y < yTo; ++y)
    for (int64_t x = xFrom; x < xTo; ++x)
      Plot(X + x, Y + y, Image.Pixel(static_cast<int32_t>(x), static_cast<int32_t>(y)));
}

}  // namespace kyn
