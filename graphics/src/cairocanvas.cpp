/*
 * Draws the canvas operations on a Cairo context that FCr holds by reference; the calls that draw,
 * read or measure first check for one, and Line, VectorLine and PenDot rely on their callers'
 * check. On a raster surface with a bounded clip, lines and polygon fills are built as rectangles
 * from the shared pixel routines, so they set the same pixels as the raster canvas and cost what
 * the clip lets through; on a printer or an unbounded surface they are stroked or filled as
 * vectors. Text is laid out from a per-scaled-font glyph cache that SelectFont resets, and only
 * glyphs near the clip are shown. Every piece handed to Cairo is counted in DrawWork.
 */
#include <cairo.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <cmath>
#include <vector>

#include "kyn/graphics/cairocanvas.h"
#include "kyn/graphics/drawwork.h"
#include "kyn/graphics/linepixels.h"

namespace kyn {
namespace {

// Cairo takes coordinates as doubles; far-away points are brought into a
// range where its fixed-point arithmetic stays sound. Nothing that far can be
// seen on any device.
constexpr double kCoordLimit = 1 << 22;
// Clamps to plus or minus 4194304 (1 << 22): 5000000 becomes 4194304, while 100 passes unchanged.
double Coord(int64_t v) { return static_cast<double>(std::clamp<int64_t>(v, -(1 << 22), 1 << 22)); }

// The part of the segment P + t D, t in [0, 1], inside the box [Lo, Hi] on
// both axes: [T0, T1], empty when T0 > T1.
struct TSegmentPart {
  // The whole segment until an axis narrows it.
  long double T0 = 0, T1 = 1;
};
// Slab clipping, one axis at a time: each axis gives the interval of t for which that coordinate
// lies in [lo, hi], and the part is their intersection. Example: P = (-10, 0), D = (20, 0), x in
// [0, 5] gives a = 0.5, b = 0.75, so [0.5, 0.75].
TSegmentPart ClipSegment(long double Px, long double Py, long double Dx, long double Dy, long double XLo,
                         long double XHi, long double YLo, long double YHi) {
  TSegmentPart part;
  const auto edge = [&](long double p, long double d, long double lo, long double hi) {
    if (d == 0) {
      // A segment parallel to this axis and outside its slab is empty: T0 = 1 > T1 = 0.
      if (p < lo || p > hi) part.T0 = 1, part.T1 = 0;
      return;
    }
    long double a = (lo - p) / d, b = (hi - p) / d;
    if (a > b) std::swap(a, b);
    part.T0 = std::max(part.T0, a);
    part.T1 = std::min(part.T1, b);
  };
  edge(Px, Dx, XLo, XHi);
  edge(Py, Dy, YLo, YHi);
  return part;
}

}  // namespace

// The clip in user coordinates; false when it is infinite or reaches beyond kCoordLimit, and
// callers then take the vector path or their own limits. The four outputs are overwritten either
// way.
bool TCairoCanvas::ClipBox(double& X1, double& Y1, double& X2, double& Y2) const {
  cairo_clip_extents(FCr, &X1, &Y1, &X2, &Y2);
  // An unbounded surface (a recording surface without extents) reports an
  // infinite clip.
  return std::isfinite(X1) && std::isfinite(Y1) && std::isfinite(X2) && std::isfinite(Y2) &&
         std::max({-X1, -Y1, X2, Y2}) <= kCoordLimit;
}

TCairoCanvas::TCairoCanvas(cairo_t* Context) { SetContext(Context); }

TCairoCanvas::~TCairoCanvas() {
  // Drops the context reference; the cached scaled font holds a reference of its own and is
  // released next.
  SetContext(nullptr);
  if (FGlyphFont) cairo_scaled_font_destroy(FGlyphFont);
}

void TCairoCanvas::SetContext(cairo_t* Context) {
  // The new context is referenced before the old one is destroyed, so passing the context already
  // held does not free it.
  if (Context) cairo_reference(Context);
  if (FCr) cairo_destroy(FCr);
  FCr = Context;
}

TDeviceKind TCairoCanvas::DeviceKind() const {
  if (FCr) {
    const cairo_surface_type_t t = cairo_surface_get_type(cairo_get_target(FCr));
    // PDF and PostScript targets count as printers whatever the canvas's own kind.
    if (t == CAIRO_SURFACE_TYPE_PDF || t == CAIRO_SURFACE_TYPE_PS) return dkPrinter;
  }
  return TCanvas::DeviceKind();
}

void TCairoCanvas::SetColor(TColor C) const {
  // TColor keeps red in the low byte: 0x0000FF gives red 1, green 0, blue 0.
  cairo_set_source_rgb(FCr, (C & 0xFF) / 255.0, ((C >> 8) & 0xFF) / 255.0, ((C >> 16) & 0xFF) / 255.0);
}

// Sets up a solid stroke of the pen's width and colour (any dash is cleared); false for a clear
// pen, which draws nothing.
bool TCairoCanvas::PreparePen() const {
  if (Pen().Style() == psClear) return false;
  cairo_set_antialias(FCr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(FCr, Pen().DrawWidth());
  cairo_set_line_cap(FCr, CAIRO_LINE_CAP_SQUARE);
  cairo_set_line_join(FCr, CAIRO_LINE_JOIN_MITER);
  cairo_set_dash(FCr, nullptr, 0, 0);
  SetColor(Pen().Color());
  return true;
}

// Draws the line from (X0, Y0) to (X1, Y1), end left out. On a raster target the pixels come from
// the shared routines and are all added to one path and filled once; printers and unbounded clips
// go to VectorLine.
void TCairoCanvas::Line(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1) {
  if (Pen().Style() == psClear) return;
  double cx1, cy1, cx2, cy2;
  if (DeviceKind() == dkPrinter || !ClipBox(cx1, cy1, cx2, cy2)) return VectorLine(X0, Y0, X1, Y1);
  // The raster canvas's pixels: for a thin pen runs of neighbours in a row or
  // column become one rectangle, for a wide one each row of the swept squares.
  const int64_t w = Pen().DrawWidth();
  // The clip rounded outward to whole pixels.
  const int64_t xLo = static_cast<int64_t>(std::floor(cx1)), xHi = static_cast<int64_t>(std::ceil(cx2));
  const int64_t yLo = static_cast<int64_t>(std::floor(cy1)), yHi = static_cast<int64_t>(std::ceil(cy2));
  bool any = false;
  if (w > 1) {
    graphics_detail::ForEachWideLineSpan(X0, Y0, X1, Y1, Pen().Style(), w, xLo, xHi, yLo, yHi,
                                         [&](int64_t y, int64_t xFrom, int64_t xTo) {
                                           any = true;
                                           // Spans are cut to one pixel beyond the clip, keeping
                                           // the rectangle's width within Coord's range: xFrom =
                                           // -1000000000 with xLo = 0 starts at -1.
                                           const int64_t a = std::max(xFrom, xLo - 1), b = std::min(xTo, xHi + 1);
                                           if (a > b) return;
                                           ++graphics_detail::DrawWork.CairoPieces;
                                           cairo_rectangle(FCr, Coord(a), Coord(y), Coord(b) - Coord(a) + 1, 1);
                                         });
  } else {
    // A run of neighbouring pixels in one row (h 1) or one column (w 1); w 0 means no run yet.
    struct TRun {
      int64_t x = 0, y = 0, w = 0, h = 0;
    } run;
    auto emit = [&] {
      if (run.w == 0) return;
      ++graphics_detail::DrawWork.CairoPieces;
      cairo_rectangle(FCr, Coord(run.x), Coord(run.y), run.w, run.h);
    };
    // The box is widened by a pixel on each side, as for the wide spans.
    graphics_detail::ForEachLinePixel(X0, Y0, X1, Y1, Pen().Style(), xLo - 1, xHi + 1, yLo - 1, yHi + 1,
                                      [&](int64_t x, int64_t y) {
                                        any = true;
                                        // A pixel next to a one-row run in its row, on either
                                        // side, lengthens it: (3,5), (4,5), (5,5) become one
                                        // rectangle at (3,5), 3 wide and 1 high. A single pixel
                                        // takes this branch first.
                                        if (run.h == 1 && y == run.y && (x == run.x + run.w || x == run.x - 1)) {
                                          run.x = std::min(run.x, x);
                                          ++run.w;
                                          return;
                                        }
                                        // Otherwise a pixel above or below a one-column run
                                        // lengthens that column.
                                        if (run.w == 1 && x == run.x && (y == run.y + run.h || y == run.y - 1)) {
                                          run.y = std::min(run.y, y);
                                          ++run.h;
                                          return;
                                        }
                                        emit();
                                        run = {x, y, 1, 1};
                                      });
    emit();
  }
  // No pixel reached the box: nothing is filled and the context's state is left as it was.
  if (!any) return;
  cairo_set_antialias(FCr, CAIRO_ANTIALIAS_NONE);
  // Spans of two dashes may overlap: only the winding rule fills them all.
  cairo_set_fill_rule(FCr, CAIRO_FILL_RULE_WINDING);
  SetColor(Pen().Color());
  cairo_fill(FCr);
}

// n is the larger of the two distances, the number of pixels the line sets: (0,0) to (10,4) gives
// n = 10, pixels 0 to 9. A single pixel is a pen dot, with no stroke to cap.
void TCairoCanvas::VectorLine(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1) {
  const int64_t dx = int64_t{X1} - X0, dy = int64_t{Y1} - Y0;
  const int64_t n = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);  // the pixels the line sets
  if (n == 0) return;
  if (n == 1) return PenDot(X0, Y0);
  // From the centre of the pen's square at the first pixel to its centre at
  // the last one, the pixel before (X1, Y1).
  const int64_t w = Pen().DrawWidth();
  // c is the offset from a pixel to the centre of the pen's square around it: w = 1 gives 0.5, w =
  // 3 gives 0.5 (square from X - 1 to X + 1), w = 4 gives 1 (square from X - 1 to X + 2).
  const long double c = w / 2.0L - static_cast<long double>((w - 1) / 2);
  const long double px = X0 + c, py = Y0 + c;
  // The direction scaled by (n - 1) / n ends the path at the last pixel set: for (0,0) to (10,4),
  // ddx = 9 and ddy = 3.6.
  const long double ddx = static_cast<long double>(dx) * (n - 1) / n, ddy = static_cast<long double>(dy) * (n - 1) / n;
  // Only the part that can be seen, and that Cairo's coordinates can hold.
  double cx1 = -kCoordLimit, cy1 = -kCoordLimit, cx2 = kCoordLimit, cy2 = kCoordLimit;
  // ClipBox has overwritten the limits even when it fails, so they are set again.
  if (!ClipBox(cx1, cy1, cx2, cy2)) cx1 = cy1 = -kCoordLimit, cx2 = cy2 = kCoordLimit;
  // The pen width plus two pixels, so that caps of squares centred just outside the clip still
  // reach into it.
  const long double margin = static_cast<long double>(w) + 2;
  const TSegmentPart part = ClipSegment(px, py, ddx, ddy, cx1 - margin, cx2 + margin, cy1 - margin, cy2 + margin);
  // The segment misses the widened box: nothing to stroke.
  if (part.T0 > part.T1) return;
  const long double length = std::sqrt(ddx * ddx + ddy * ddy);
  // A pattern run of k pixels is a dash from the centre of its first pixel to
  // that of its last, its caps reaching half the pen width beyond them.
  const graphics_detail::TPenPattern pat = graphics_detail::PenPattern(Pen().Style());
  // The distance along the path per pixel step: about 9.693 / 9 = 1.077 for the example above.
  const double step = static_cast<double>(length / (n - 1));
  std::array<double, 6> dashes{};
  for (int i = 0; i < pat.Count; ++i)
    dashes[static_cast<size_t>(i)] = (pat.Runs[static_cast<size_t>(i)] + (i % 2 ? 1 : -1)) * step;
  ++graphics_detail::DrawWork.CairoPieces;
  cairo_new_path(FCr);
  cairo_move_to(FCr, static_cast<double>(px + part.T0 * ddx), static_cast<double>(py + part.T0 * ddy));
  cairo_line_to(FCr, static_cast<double>(px + part.T1 * ddx), static_cast<double>(py + part.T1 * ddy));
  cairo_set_antialias(FCr, CAIRO_ANTIALIAS_NONE);
  cairo_set_line_width(FCr, static_cast<double>(w));
  cairo_set_line_cap(FCr, CAIRO_LINE_CAP_SQUARE);
  // The dash offset is the length clipped off the start, so the pattern stays in phase with the
  // unclipped line: T0 = 0.5 and length 10 give offset 5.
  cairo_set_dash(FCr, dashes.data(), pat.Count, static_cast<double>(part.T0 * length));
  SetColor(Pen().Color());
  cairo_stroke(FCr);
  // Later strokes on the same context are solid again.
  cairo_set_dash(FCr, nullptr, 0, 0);
}

void TCairoCanvas::LineTo(int32_t X, int32_t Y) {
  const TPoint from = FPenPos;
  // The pen position moves even without a context.
  FPenPos = {X, Y};
  if (FCr) Line(from.X, from.Y, X, Y);
}

void TCairoCanvas::Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  // Nothing is drawn when OrderBox returns false.
  if (!FCr || !OrderBox(X1, Y1, X2, Y2)) return;
  if (Brush().Style() == bsSolid) {
    cairo_set_antialias(FCr, CAIRO_ANTIALIAS_NONE);
    SetColor(Brush().Color());
    ++graphics_detail::DrawWork.CairoPieces;
    // The fill covers [X1, X2) x [Y1, Y2): width X2 - X1 from X1 ends at pixel X2 - 1.
    cairo_rectangle(FCr, Coord(X1), Coord(Y1), Coord(X2) - Coord(X1), Coord(Y2) - Coord(Y1));
    cairo_fill(FCr);
  }
  if (Pen().Style() == psClear) return;
  // The border is drawn after the fill and on top of it, each border pixel once, through Line and
  // PenDot as every canvas draws it.
  graphics_detail::ForEachBorderPiece(
      X1, Y1, X2, Y2, [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1) { Line(x0, y0, x1, y1); },
      [&](int32_t x, int32_t y) { PenDot(x, y); });
}

// The pen's w x w square around one pixel, its top-left corner (w - 1) / 2 above and left: w = 3
// at (10, 10) covers 9 to 11 on both axes.
void TCairoCanvas::PenDot(int32_t X, int32_t Y) {
  const int64_t w = Pen().DrawWidth();
  const int64_t x0 = X - (w - 1) / 2, y0 = Y - (w - 1) / 2;
  cairo_set_antialias(FCr, CAIRO_ANTIALIAS_NONE);
  SetColor(Pen().Color());
  ++graphics_detail::DrawWork.CairoPieces;
  cairo_rectangle(FCr, Coord(x0), Coord(y0), Coord(x0 + w) - Coord(x0), Coord(y0 + w) - Coord(y0));
  cairo_fill(FCr);
}

// Fills the ellipse inscribed in the box, then strokes it along a path inset by half a pixel, so
// the outline's centre lies half a pixel inside the box's edges.
void TCairoCanvas::Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  if (!FCr || !OrderBox(X1, Y1, X2, Y2)) return;
  cairo_set_antialias(FCr, CAIRO_ANTIALIAS_NONE);
  const double x1 = Coord(X1), y1 = Coord(Y1), x2 = Coord(X2), y2 = Coord(Y2);
  auto path = [&](double inset) {
    const double rx = (x2 - x1) / 2 - inset, ry = (y2 - y1) / 2 - inset;
    cairo_new_path(FCr);
    // The path is cleared first, so a radius of zero or less leaves nothing behind to fill or
    // stroke.
    if (rx <= 0 || ry <= 0) return false;
    cairo_save(FCr);
    cairo_translate(FCr, (x1 + x2) / 2, (y1 + y2) / 2);
    // The arc is drawn in scaled coordinates, and restoring the matrix before the stroke keeps the
    // line width in device units; the path itself is not part of the saved state and survives the
    // restore.
    cairo_scale(FCr, rx, ry);
    ++graphics_detail::DrawWork.CairoPieces;
    cairo_arc(FCr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(FCr);
    return true;
  };
  if (Brush().Style() == bsSolid && path(0)) {
    SetColor(Brush().Color());
    cairo_fill(FCr);
  }
  if (PreparePen() && path(0.5)) cairo_stroke(FCr);
}

// Fills with the brush (three or more points) and then outlines every edge, the last point joined
// back to the first, through Line.
void TCairoCanvas::Polygon(const std::vector<TPoint>& Points) {
  if (!FCr || Points.empty()) return;
  cairo_set_antialias(FCr, CAIRO_ANTIALIAS_NONE);
  auto path = [&](double off) {
    cairo_new_path(FCr);
    graphics_detail::DrawWork.CairoPieces += Points.size();
    for (const TPoint& p : Points) cairo_line_to(FCr, Coord(p.X) + off, Coord(p.Y) + off);
    cairo_close_path(FCr);
  };
  double cx1, cy1, cx2, cy2;
  if (Brush().Style() == bsSolid && Points.size() >= 3) {
    SetColor(Brush().Color());
    cairo_save(FCr);
    if (DeviceKind() == dkPrinter || !ClipBox(cx1, cy1, cx2, cy2)) {
      cairo_set_fill_rule(FCr, CAIRO_FILL_RULE_EVEN_ODD);
      // Vertices are shifted to pixel centres, so the unsmoothed even-odd fill sets the pixels
      // whose positions lie inside, as the raster spans do.
      path(0.5);
    } else {
      // The raster canvas's spans within the clip: the same pixels, at a cost
      // that grows with what can be seen rather than with the edges that
      // Cairo would have to follow across every row.
      cairo_new_path(FCr);
      graphics_detail::ForEachPolygonSpan(
          Points, static_cast<int64_t>(std::floor(cx1)), static_cast<int64_t>(std::ceil(cx2)),
          static_cast<int64_t>(std::floor(cy1)), static_cast<int64_t>(std::ceil(cy2)),
          [&](int64_t y, int64_t xFrom, int64_t xTo) {
            ++graphics_detail::DrawWork.CairoPieces;
            // xTo is included, hence the width xTo - xFrom + 1; the spans lie within a clip that
            // ClipBox has already kept within kCoordLimit.
            cairo_rectangle(FCr, static_cast<double>(xFrom), static_cast<double>(y), static_cast<double>(xTo - xFrom + 1), 1);
          });
    }
    cairo_fill(FCr);
    cairo_restore(FCr);
  }
  // Each edge runs from a point to the next and leaves its end out; the next edge starts there.
  for (size_t i = 0; i < Points.size(); ++i) {
    const TPoint& a = Points[i];
    const TPoint& b = Points[(i + 1) % Points.size()];
    Line(a.X, a.Y, b.X, b.Y);
  }
}

// Reads back only from an RGB24 or ARGB32 image surface under the identity matrix, within its
// bounds; anything else is kInvalidColor.
TColor TCairoCanvas::Pixels(int32_t X, int32_t Y) const {
  if (!FCr) return kInvalidColor;
  cairo_surface_t* s = cairo_get_target(FCr);
  cairo_matrix_t m;
  cairo_get_matrix(FCr, &m);
  if (cairo_surface_get_type(s) != CAIRO_SURFACE_TYPE_IMAGE || m.xx != 1 || m.yy != 1 || m.xy != 0 ||
      m.yx != 0 || m.x0 != 0 || m.y0 != 0)
    return kInvalidColor;
  const cairo_format_t f = cairo_image_surface_get_format(s);
  if (f != CAIRO_FORMAT_RGB24 && f != CAIRO_FORMAT_ARGB32) return kInvalidColor;
  if (X < 0 || Y < 0 || X >= cairo_image_surface_get_width(s) || Y >= cairo_image_surface_get_height(s))
    return kInvalidColor;
  // Pending drawing is written to memory before the bytes are read.
  cairo_surface_flush(s);
  const unsigned char* row = cairo_image_surface_get_data(s) + static_cast<ptrdiff_t>(Y) * cairo_image_surface_get_stride(s);
  const uint32_t px = reinterpret_cast<const uint32_t*>(row)[X];  // native 0xAARRGGBB
  // Native 0xAARRGGBB to 0xBBGGRR, opacity dropped: 0xFF112233 gives 0x332211.
  return ((px >> 16) & 0xFF) | (px & 0xFF00) | ((px & 0xFF) << 16);
}

void TCairoCanvas::SetPixels(int32_t X, int32_t Y, TColor Value) {
  if (!FCr) return;
  cairo_set_antialias(FCr, CAIRO_ANTIALIAS_NONE);
  SetColor(Value);
  ++graphics_detail::DrawWork.CairoPieces;
  cairo_rectangle(FCr, Coord(X), Coord(Y), 1, 1);
  cairo_fill(FCr);
}

// Selects the font's face, slant, weight and pixel size; when Cairo then hands back a different
// scaled font, the glyph cache, which belongs to one scaled font, is emptied. Must precede Glyph
// and Layout.
void TCairoCanvas::SelectFont() {
  const std::string family = StringToUtf8(Font().Name());
  cairo_select_font_face(FCr, family.c_str(),
                         (Font().Style() & FontStyleBit(fsItalic)) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                         (Font().Style() & FontStyleBit(fsBold)) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(FCr, Font().PixelSize());
  cairo_scaled_font_t* font = cairo_get_scaled_font(FCr);
  if (font != FGlyphFont) {
    if (FGlyphFont) cairo_scaled_font_destroy(FGlyphFont);
    FGlyphFont = cairo_scaled_font_reference(font);
    FGlyphPages.clear();
  }
}

// The cached glyph for code point C (at most 0x10FFFF) in FGlyphFont: 4352 page slots of 256
// entries, a page allocated on first use, each entry asked of Cairo once.
const TCairoCanvas::TGlyph& TCairoCanvas::Glyph(char32_t C) {
  if (FGlyphPages.empty()) FGlyphPages.resize(0x110000 / 256);
  auto& page = FGlyphPages[C >> 8];
  if (!page) page = std::make_unique<std::array<TGlyph, 256>>();
  TGlyph& g = (*page)[C & 0xFF];
  if (g.Known) return g;
  // Marked known before asking, so a character Cairo cannot map is not asked again.
  g.Known = true;
  // The glyph Cairo's own text functions take for the character.
  char utf8[4];
  int n = 0;
  // C encoded as UTF-8: 0xE9 gives 0xC3 0xA9.
  if (C < 0x80) {
    utf8[n++] = static_cast<char>(C);
  } else if (C < 0x800) {
    utf8[n++] = static_cast<char>(0xC0 | (C >> 6));
    utf8[n++] = static_cast<char>(0x80 | (C & 0x3F));
  } else if (C < 0x10000) {
    utf8[n++] = static_cast<char>(0xE0 | (C >> 12));
    utf8[n++] = static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    utf8[n++] = static_cast<char>(0x80 | (C & 0x3F));
  } else {
    utf8[n++] = static_cast<char>(0xF0 | (C >> 18));
    utf8[n++] = static_cast<char>(0x80 | ((C >> 12) & 0x3F));
    utf8[n++] = static_cast<char>(0x80 | ((C >> 6) & 0x3F));
    utf8[n++] = static_cast<char>(0x80 | (C & 0x3F));
  }
  cairo_glyph_t* glyphs = nullptr;
  int count = 0;
  // Only a character that Cairo maps to exactly one glyph exists; its advance and ink box come
  // from that glyph's extents.
  if (cairo_scaled_font_text_to_glyphs(FGlyphFont, 0, 0, utf8, n, &glyphs, &count, nullptr, nullptr, nullptr) ==
          CAIRO_STATUS_SUCCESS &&
      count == 1) {
    cairo_text_extents_t e;
    cairo_scaled_font_glyph_extents(FGlyphFont, glyphs, 1, &e);
    g.Exists = true;
    g.Index = glyphs[0].index;
    g.Advance = e.x_advance;
    g.InkX1 = e.x_bearing, g.InkY1 = e.y_bearing, g.InkX2 = e.x_bearing + e.width, g.InkY2 = e.y_bearing + e.height;
  }
  cairo_glyph_free(glyphs);
  return g;
}

// Walks Text code unit by code unit, advancing x by each existing glyph's advance, and returns the
// total advance; missing glyphs add nothing. Show gets only the glyphs whose ink, widened by
// kSlack, can meet Box; a null Box only measures.
double TCairoCanvas::Layout(const String& Text, double X, double Y, const TGlyphBox* Box,
                            const std::function<void(unsigned long, double)>& Show) {
  // Smoothing and hinting may set a pixel or two beyond a glyph's ink box.
  constexpr double kSlack = 2;
  double x = X;
  for (size_t i = 0; i < Text.size(); ++i) {
    char32_t c = Text[i];
    if (c >= 0xD800 && c <= 0xDFFF) {
      const bool pair = c <= 0xDBFF && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] <= 0xDFFF;
      // A high surrogate followed by a low one is one code point: 0xD83D 0xDE00 gives 0x10000 +
      // 0xF400 + 0x200 = 0x1F600. A lone surrogate becomes 0xFFFD.
      c = pair ? 0x10000 + ((c - 0xD800) << 10) + (Text[++i] - 0xDC00) : 0xFFFD;
    }
    const TGlyph& g = Glyph(c);
    if (!g.Exists) continue;
    if (Box && x + g.InkX1 <= Box->X2 + kSlack && x + g.InkX2 >= Box->X1 - kSlack && Y + g.InkY1 <= Box->Y2 + kSlack &&
        Y + g.InkY2 >= Box->Y1 - kSlack)
      Show(g.Index, x);
    x += g.Advance;
  }
  return x - X;
}

// Draws Text with its top-left corner at (X, Y): brush band first, glyphs on top, then underline
// and strike-out; the pen position then moves to the end of the text.
void TCairoCanvas::TextOut(int32_t X, int32_t Y, const String& Text) {
  if (!FCr) return;
  SelectFont();
  cairo_font_extents_t fe;
  cairo_font_extents(FCr, &fe);
  const double ascent = std::round(fe.ascent), height = std::round(fe.ascent + fe.descent);
  TGlyphBox clip{-kCoordLimit, -kCoordLimit, kCoordLimit, kCoordLimit};
  // ClipBox has overwritten the box even when it fails.
  if (!ClipBox(clip.X1, clip.Y1, clip.X2, clip.Y2)) clip = {-kCoordLimit, -kCoordLimit, kCoordLimit, kCoordLimit};
  std::vector<cairo_glyph_t> shown;
  // The baseline is the top plus the rounded ascent.
  const double baseline = Coord(Y) + ascent;
  const double advance = std::round(
      Layout(Text, Coord(X), baseline, &clip, [&](unsigned long index, double x) { shown.push_back({index, x, baseline}); }));
  // Bands along the text (the brush's box, underline, strike-out), cut to
  // the clip, so that they stay within Cairo's coordinates however long the
  // text.
  const double left = std::max<double>(Coord(X), clip.X1 - 1), right = std::min<double>(Coord(X) + advance, clip.X2 + 1);
  auto band = [&](double y, double h) {
    if (left >= right) return;
    ++graphics_detail::DrawWork.CairoPieces;
    cairo_rectangle(FCr, left, Coord(Y) + y, right - left, h);
    cairo_fill(FCr);
  };
  if (Brush().Style() == bsSolid) {
    cairo_set_antialias(FCr, CAIRO_ANTIALIAS_NONE);
    SetColor(Brush().Color());
    band(0, height);
  }
  // Glyphs are smoothed, unlike the other drawing; this is why Layout allows slack around their
  // ink.
  cairo_set_antialias(FCr, CAIRO_ANTIALIAS_DEFAULT);
  SetColor(Font().Color());
  graphics_detail::DrawWork.CairoGlyphs += shown.size();
  cairo_show_glyphs(FCr, shown.data(), static_cast<int>(shown.size()));
  cairo_new_path(FCr);
  // Line thickness is a fourteenth of the height, at least 1: height 28 gives 2.
  const double thick = std::max(1.0, std::round(height / 14));
  if (Font().Style() & FontStyleBit(fsUnderline)) band(ascent + thick, thick);
  if (Font().Style() & FontStyleBit(fsStrikeOut)) band(std::round(ascent * 0.7), thick);
  // The pen's X is capped at INT32_MAX for very long text.
  FPenPos = {static_cast<int32_t>(std::min<double>(static_cast<double>(X) + advance, INT32_MAX)), Y};
}

int32_t TCairoCanvas::TextWidth(const String& Text) {
  if (!FCr) return 0;
  SelectFont();
  // Measures with no box, so nothing is shown; the rounded advance is kept within 0..INT32_MAX.
  return static_cast<int32_t>(std::clamp<double>(std::round(Layout(Text, 0, 0, nullptr, {})), 0, INT32_MAX));
}

// The height is the font's ascent plus descent, whatever the text.
int32_t TCairoCanvas::TextHeight(const String&) {
  if (!FCr) return 0;
  SelectFont();
  cairo_font_extents_t fe;
  cairo_font_extents(FCr, &fe);
  return static_cast<int32_t>(std::round(fe.ascent + fe.descent));
}

void TCairoCanvas::Draw(int32_t X, int32_t Y, const TImage32& Image) {
  if (!FCr) return;
  // Only the part of the image within the clip (or within Cairo's
  // coordinates) is handed to Cairo, in tiles that its image surfaces can
  // hold (at most 32767 pixels a side): the work follows what can be seen,
  // and images wider than that are drawn at all.
  double cx1 = -kCoordLimit, cy1 = -kCoordLimit, cx2 = kCoordLimit, cy2 = kCoordLimit;
  if (!ClipBox(cx1, cy1, cx2, cy2)) cx1 = cy1 = -kCoordLimit, cx2 = cy2 = kCoordLimit;
  // The visible part of the image in its own coordinates: a clip from 0 with X = -100 starts at
  // image column 100.
  const int64_t x0 = std::max<int64_t>(0, static_cast<int64_t>(std::floor(cx1)) - X);
  const int64_t y0 = std::max<int64_t>(0, static_cast<int64_t>(std::floor(cy1)) - Y);
  const int64_t x1 = std::min<int64_t>(Image.Width(), static_cast<int64_t>(std::ceil(cx2)) - X);
  const int64_t y1 = std::min<int64_t>(Image.Height(), static_cast<int64_t>(std::ceil(cy2)) - Y);
  // A tile of 8192: an image 20000 wide and fully visible goes in tiles 8192, 8192 and 3616 wide.
  constexpr int64_t kTile = 8192;
  for (int64_t ty = y0; ty < y1; ty += kTile) {
    for (int64_t tx = x0; tx < x1; tx += kTile) {
      const int w = static_cast<int>(std::min(kTile, x1 - tx)), h = static_cast<int>(std::min(kTile, y1 - ty));
      cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
      if (cairo_surface_status(src) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(src);
        // A surface Cairo cannot create stops the drawing; tiles already drawn stay.
        return;
      }
      cairo_surface_flush(src);
      unsigned char* data = cairo_image_surface_get_data(src);
      const int stride = cairo_image_surface_get_stride(src);
      for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
          const uint32_t c = Image.Pixel(static_cast<int32_t>(tx + x), static_cast<int32_t>(ty + y));
          // 0xBBGGRR to native RGB24 0x00RRGGBB; the image's opacity byte is not used.
          row[x] = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
        }
      }
      cairo_surface_mark_dirty(src);
      const double left = static_cast<double>(X + tx), top = static_cast<double>(Y + ty);
      cairo_save(FCr);
      cairo_set_source_surface(FCr, src, left, top);
      // Nearest sampling keeps each image pixel a solid square under any transform.
      cairo_pattern_set_filter(cairo_get_source(FCr), CAIRO_FILTER_NEAREST);
      ++graphics_detail::DrawWork.CairoPieces;
      graphics_detail::DrawWork.Pixels += static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
      cairo_rectangle(FCr, left, top, w, h);
      cairo_fill(FCr);
      cairo_restore(FCr);
      cairo_surface_destroy(src);
    }
  }
}

}  // namespace kyn
