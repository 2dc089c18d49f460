#include "kyn/graphics/linepixels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <vector>

#include "kyn/graphics/drawwork.h"

namespace kyn::graphics_detail {

TPenPattern PenPattern(TPenStyle s) {
  TPenPattern p;
  auto set = [&](std::initializer_list<uint8_t> runs) {
    for (uint8_t r : runs) {
      p.Runs[static_cast<size_t>(p.Count++)] = r;
      p.Length += r;
    }
  };
  switch (s) {
    case psDash: set({9, 3}); break;
    case psDot: set({2, 2}); break;
    case psDashDot: set({9, 3, 2, 3}); break;
    case psDashDotDot: set({9, 2, 2, 2, 2, 2}); break;
    default: break;
  }
  return p;
}

namespace {

using i128 = __int128;

// Whether step `i` of a line is "on" in the pattern.
bool PatternOn(const TPenPattern& p, int64_t i) {
  if (p.Count == 0) return true;
  int64_t k = i % p.Length;
  for (int r = 0; r < p.Count; ++r) {
    if (k < p.Runs[static_cast<size_t>(r)]) return r % 2 == 0;
    k -= p.Runs[static_cast<size_t>(r)];
  }
  return true;
}

int64_t FloorDiv(i128 a, i128 b) {  // b > 0
  i128 q = a / b;
  if ((a % b != 0) && (a < 0)) --q;
  return static_cast<int64_t>(q);
}

}  // namespace

void ForEachLinePixel(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, TPenStyle Style, int64_t XLo, int64_t XHi,
                      int64_t YLo, int64_t YHi, const std::function<void(int64_t, int64_t)>& Plot) {
  if (Style == psClear) return;
  const int64_t dx = static_cast<int64_t>(X1) - X0;
  const int64_t dy = static_cast<int64_t>(Y1) - Y0;
  const int64_t adx = dx < 0 ? -dx : dx;
  const int64_t ady = dy < 0 ? -dy : dy;
  const bool xMajor = adx >= ady;
  const int64_t n = xMajor ? adx : ady;  // pixels drawn: steps 0 .. n-1
  if (n == 0) return;
  const int64_t dMaj = n, dMin = xMajor ? ady : adx;
  const int64_t sMaj = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int64_t sMin = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const int64_t m0 = xMajor ? X0 : Y0;
  const int64_t n0 = xMajor ? Y0 : X0;
  const int64_t lo = xMajor ? XLo : YLo;
  const int64_t hi = xMajor ? XHi : YHi;
  int64_t iFrom = sMaj > 0 ? lo - m0 : m0 - hi;
  int64_t iTo = sMaj > 0 ? hi - m0 : m0 - lo;
  iFrom = std::max<int64_t>(iFrom, 0);
  iTo = std::min<int64_t>(iTo, n - 1);
  if (iFrom > iTo) return;
  // ... and only those whose minor coordinate lies within its range: the
  // minor offset k(i) below grows with i, so they are the steps from the
  // first with k(i) >= kLo to the last with k(i) <= kHi.
  const int64_t mLo = xMajor ? YLo : XLo, mHi = xMajor ? YHi : XHi;
  const int64_t kLo = sMin > 0 ? mLo - n0 : n0 - mHi, kHi = sMin > 0 ? mHi - n0 : n0 - mLo;
  if (dMin == 0) {
    if (kLo > 0 || kHi < 0) return;
  } else {
    const i128 b = 2 * static_cast<i128>(dMaj), d = 2 * static_cast<i128>(dMin);
    const auto floorDiv = [](i128 a, i128 q) { return a / q - ((a % q != 0) && (a < 0)); };  // q > 0
    // k(i) >= kLo: 2 i dMin >= kLo b - dMaj + 1; k(i) <= kHi: 2 i dMin <= (kHi + 1) b - dMaj.
    const i128 first = -floorDiv(-(static_cast<i128>(kLo) * b - dMaj + 1), d);
    const i128 last = floorDiv((static_cast<i128>(kHi) + 1) * b - dMaj, d);
    if (first > iFrom) iFrom = first > iTo ? iTo + 1 : static_cast<int64_t>(first);
    if (last < iTo) iTo = last < iFrom ? iFrom - 1 : static_cast<int64_t>(last);
    if (iFrom > iTo) return;
  }

  // The minor offset of step i is the nearest one, halves going toward the
  // start point: floor((2 i dMin + dMaj - 1) / (2 dMaj)). It is computed once
  // for the first step and then carried on with its remainder.
  const int64_t den = 2 * dMaj;
  const i128 num0 = static_cast<i128>(2) * iFrom * dMin + dMaj - 1;
  int64_t k = FloorDiv(num0, den);
  int64_t rem = static_cast<int64_t>(num0 - static_cast<i128>(k) * den);  // 0 <= rem < den
  const TPenPattern pat = PenPattern(Style);
  for (int64_t i = iFrom;; ++i) {
    if (PatternOn(pat, i)) {
      const int64_t maj = m0 + sMaj * i;
      const int64_t mnr = n0 + sMin * k;
      if (xMajor)
        Plot(maj, mnr);
      else
        Plot(mnr, maj);
    }
    if (i == iTo) break;
    rem += 2 * dMin;
    if (rem >= den) {
      rem -= den;
      ++k;
    }
  }
}

void ForEachWideLineSpan(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, TPenStyle Style, int64_t W, int64_t XLo,
                         int64_t XHi, int64_t YLo, int64_t YHi,
                         const std::function<void(int64_t, int64_t, int64_t)>& Span) {
  const int64_t off = (W - 1) / 2;
  // One connected piece of the line: both coordinates are monotone along
  // it, and two neighbouring squares overlap, so the squares that reach a
  // row are consecutive and cover one span from the first one's left edge
  // to the last one's right edge (or the other way round).
  std::vector<int64_t> xs, ys;
  const auto flush = [&] {
    if (xs.empty()) return;
    const bool down = ys.back() >= ys.front();
    const int64_t rowFrom = std::max(std::min(ys.front(), ys.back()) - off, YLo);
    const int64_t rowTo = std::min(std::max(ys.front(), ys.back()) - off + W - 1, YHi);
    for (int64_t r = rowFrom; r <= rowTo; ++r) {
      // Centres whose square reaches row r: y within [r + off - W + 1, r + off].
      const int64_t yLow = r + off - W + 1, yHigh = r + off;
      size_t first, last;  // [first, last) along the piece
      if (down) {
        first = static_cast<size_t>(std::lower_bound(ys.begin(), ys.end(), yLow) - ys.begin());
        last = static_cast<size_t>(std::upper_bound(ys.begin(), ys.end(), yHigh) - ys.begin());
      } else {
        first = static_cast<size_t>(std::lower_bound(ys.begin(), ys.end(), yHigh, std::greater<>()) - ys.begin());
        last = static_cast<size_t>(std::upper_bound(ys.begin(), ys.end(), yLow, std::greater<>()) - ys.begin());
      }
      if (first >= last) continue;
      const int64_t a = xs[first], b = xs[last - 1];
      Span(r, std::min(a, b) - off, std::max(a, b) - off + W - 1);
    }
    xs.clear();
    ys.clear();
  };
  ForEachLinePixel(X0, Y0, X1, Y1, Style, XLo - W, XHi + W, YLo - W, YHi + W, [&](int64_t x, int64_t y) {
    if (!xs.empty() && (x - xs.back() > 1 || xs.back() - x > 1 || y - ys.back() > 1 || ys.back() - y > 1))
      flush();
    xs.push_back(x);
    ys.push_back(y);
  });
  flush();
}

void ForEachBorderPiece(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2,
                        const std::function<void(int32_t, int32_t, int32_t, int32_t)>& Line,
                        const std::function<void(int32_t, int32_t)>& Dot) {
  const int32_t r = X2 - 1, b = Y2 - 1;
  if (r == X1 && b == Y1) return Dot(X1, Y1);
  Line(X1, Y1, r, Y1);
  Line(r, Y1, r, b);
  Line(r, b, X1, b);
  Line(X1, b, X1, Y1);
  if (r == X1) Dot(X1, b);
  if (b == Y1) Dot(r, Y1);
}

// The even-odd fill: in row y, an edge from a to b with min(a.Y, b.Y) <= y <
// max(a.Y, b.Y) crosses at x(y) = a.X + (y - a.Y) (b.X - a.X) / (b.Y - a.Y),
// computed in long double, and pixel x is inside when an odd number of the
// row's crossings have ceil(x(y)) <= x. Along an edge x(y) is monotone (the
// product is exact, and rounding keeps the order), so each edge's rows fall
// into three runs: crossings left of [XLo, XHi], which only flip the parity
// of the whole row (kept as flips at the run's ends); crossings right of it,
// which change nothing there; and crossings within it, which an active-edge
// table hands to the rows they cross. The work grows with the edges and the
// crossings inside the box, not with rows times edges.
void ForEachPolygonSpan(const std::vector<TPoint>& Points, int64_t XLo, int64_t XHi, int64_t YLo, int64_t YHi,
                        const std::function<void(int64_t, int64_t, int64_t)>& Span) {
  const size_t n = Points.size();
  if (n < 3 || XLo > XHi) return;
  int64_t minY = Points[0].Y, maxY = Points[0].Y;
  for (const TPoint& p : Points) {
    minY = std::min<int64_t>(minY, p.Y);
    maxY = std::max<int64_t>(maxY, p.Y);
  }
  const int64_t y0 = std::max<int64_t>(minY, YLo), y1 = std::min<int64_t>(maxY, YHi);
  if (y0 > y1) return;
  const auto crossing = [](const TPoint& a, const TPoint& b, int64_t y) {
    return static_cast<long double>(a.X) + static_cast<long double>(y - a.Y) *
                                               (static_cast<long double>(b.X) - a.X) /
                                               (static_cast<long double>(b.Y) - a.Y);
  };
  // The first row in [lo, hi] where a condition that turns from false to
  // true along the rows holds, or hi + 1.
  const auto firstRow = [](int64_t lo, int64_t hi, const auto& holds) {
    while (lo <= hi) {
      const int64_t mid = lo + (hi - lo) / 2;
      if (holds(mid))
        hi = mid - 1;
      else
        lo = mid + 1;
    }
    return lo;
  };
  struct TActive {
    int64_t From, To;  // the rows whose crossings lie within the picture
    size_t Edge;
  };
  std::vector<TActive> inner;
  std::vector<uint8_t> flips(static_cast<size_t>(y1 - y0 + 2), 0);
  for (size_t i = 0; i < n; ++i) {
    const TPoint& a = Points[i];
    const TPoint& b = Points[(i + 1) % n];
    if (a.Y == b.Y) continue;
    const int64_t r0 = std::max<int64_t>(std::min(a.Y, b.Y), y0), r1 = std::min<int64_t>(std::max(a.Y, b.Y) - 1, y1);
    if (r0 > r1) continue;
    const bool rising = (b.X >= a.X) == (b.Y > a.Y);  // x(y) does not fall as y grows
    ++DrawWork.Crossings;
    const auto left = [&](int64_t y) { return crossing(a, b, y) <= XLo; };  // ceil(x) <= XLo
    const auto right = [&](int64_t y) { return crossing(a, b, y) > XHi; };  // ceil(x) > XHi
    int64_t leftFrom, leftTo, innerFrom, innerTo;
    if (rising) {
      const int64_t k = firstRow(r0, r1, [&](int64_t y) { return !left(y); });
      leftFrom = r0, leftTo = k - 1;
      innerFrom = k, innerTo = firstRow(r0, r1, right) - 1;
    } else {
      const int64_t k = firstRow(r0, r1, left);
      leftFrom = k, leftTo = r1;
      innerFrom = firstRow(r0, r1, [&](int64_t y) { return !right(y); }), innerTo = k - 1;
    }
    if (leftFrom <= leftTo) {
      flips[static_cast<size_t>(leftFrom - y0)] ^= 1;
      flips[static_cast<size_t>(leftTo + 1 - y0)] ^= 1;
    }
    if (innerFrom <= innerTo) inner.push_back({innerFrom, innerTo, i});
  }
  std::sort(inner.begin(), inner.end(), [](const TActive& p, const TActive& q) { return p.From < q.From; });
  std::vector<TActive> active;
  std::vector<int64_t> xs;
  size_t next = 0;
  bool parity = false;
  for (int64_t y = y0; y <= y1; ++y) {
    parity ^= flips[static_cast<size_t>(y - y0)] != 0;
    while (next < inner.size() && inner[next].From == y) active.push_back(inner[next++]);
    xs.clear();
    size_t kept = 0;
    for (const TActive& e : active) {
      const TPoint& a = Points[e.Edge];
      const TPoint& b = Points[(e.Edge + 1) % n];
      ++DrawWork.Crossings;
      xs.push_back(static_cast<int64_t>(std::ceil(crossing(a, b, y))));
      if (e.To > y) active[kept++] = e;
    }
    active.resize(kept);
    std::sort(xs.begin(), xs.end());
    bool inside = parity;
    int64_t from = XLo;
    for (const int64_t x : xs) {
      if (inside) Span(y, from, x - 1);
      from = x;
      inside = !inside;
    }
    if (inside) Span(y, from, XHi);
  }
}

}  // namespace kyn::graphics_detail
