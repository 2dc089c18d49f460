// The pixels of lines and polygon fills, shared by the canvases so that every back-end sets
// the same ones. Internal to the graphics platform.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "kyn/graphics/canvas.h"

namespace kyn::graphics_detail {

// The pattern of a pen style as run lengths in pixels, on and off in turn
// (Count runs, Count even); Count 0 for a solid pen.
struct TPenPattern {
  std::array<uint8_t, 6> Runs{};
  int Count = 0;
  int Length = 0;  // the sum of the runs
};
TPenPattern PenPattern(TPenStyle Style);

// Calls Plot(x, y) for each pixel of the line from (X0, Y0) to (X1, Y1), the
// end point left out, that the pen style's pattern sets, in order from the
// start. Only the steps whose pixel lies within [XLo, XHi] x [YLo, YHi] are
// visited (found by arithmetic), so the work is bounded by that box however
// long the line is and wherever it passes.
void ForEachLinePixel(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, TPenStyle Style, int64_t XLo, int64_t XHi,
                      int64_t YLo, int64_t YHi, const std::function<void(int64_t, int64_t)>& Plot);

// The same line drawn with a square pen of width W: the union of the W x W
// squares (upper left corner (W - 1) / 2 above and left of the centre) around
// the pixels ForEachLinePixel gives, as horizontal spans Span(y, xFrom, xTo)
// for the rows within [YLo, YHi] (the spans of two dashes may overlap).
// Each row of a connected piece of the line is one span, so the work grows
// with the rows, not with W squared.
void ForEachWideLineSpan(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, TPenStyle Style, int64_t W, int64_t XLo,
                         int64_t XHi, int64_t YLo, int64_t YHi,
                         const std::function<void(int64_t, int64_t, int64_t)>& Span);

// The border of the box [X1, X2) x [Y1, Y2) (corners in order, not empty) as
// every canvas outlines it with the pen: each border pixel once, as four lines
// that each leave out their end, the next one's start, and, for a box one
// pixel wide or high, the pen dots at the ends that these lines leave out.
void ForEachBorderPiece(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2,
                        const std::function<void(int32_t, int32_t, int32_t, int32_t)>& Line,
                        const std::function<void(int32_t, int32_t)>& Dot);

// The even-odd fill of the polygon through Points (at least three, else
// nothing) as every raster canvas sets it: the pixels whose positions lie
// inside, half-open at the right and bottom edges, as horizontal spans
// Span(y, xFrom, xTo) within the box [XLo, XHi] x [YLo, YHi], each row's in
// order. The work grows with the edges and with their crossings with the rows
// inside the box.
void ForEachPolygonSpan(const std::vector<TPoint>& Points, int64_t XLo, int64_t XHi, int64_t YLo, int64_t YHi,
                        const std::function<void(int64_t, int64_t, int64_t)>& Span);

}  // namespace kyn::graphics_detail
