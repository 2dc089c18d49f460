// A canvas that draws on any Cairo context: a widget, a PDF, SVG or PNG
// surface. Coordinates are device pixels in the context's user space.
// Anti-aliasing is switched off for shapes and lines. Lines, rectangle
// borders and polygon fills set the very pixels that the raster canvas sets
// (pen patterns, wide pens and far-away points included), as rectangles
// within the clip; rectangle fills and ellipses are Cairo paths through pixel
// centres, which come out as on the raster canvas within the limits of
// Cairo's own rasteriser; ellipse outlines are solid, as there. Text uses
// Cairo's font selection by family name (smoothed, as text usually is); each
// character's glyph and advance are asked of Cairo once per font, and only the
// glyphs whose ink can reach the clip are handed to Cairo, so long text costs
// a table look-up per character beyond what can be seen.
//
// Where no pixel grid binds the drawing, lines (rectangle borders included)
// are strokes and polygon fills are paths through pixel centres instead of
// pixels: on a printer's canvas (DeviceKind dkPrinter, PDF and PostScript
// surfaces among them) and on a surface without bounds (a recording surface
// made without extents). Such a line is a stroke of the pen
// width with square caps from the centre of the pen's square at the line's
// first pixel to its centre at the last (the end point stays left out), dashed
// with the pen pattern's runs of pixels; a line of one pixel is the pen's
// square, one of none draws nothing. A page of lines thus stays small, and a
// stroke lies within about a quarter of the pen width (and a pixel) of the
// raster canvas's pixels.
// Draw hands Cairo only the part of an image within the clip, in tiles of at
// most 8192 pixels a side, so any image TImage32 holds can be drawn.
// Pixels can be read only from image surfaces (drawn without a transform);
// other surfaces give kInvalidColor. Without a context every call does nothing.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "kyn/graphics/canvas.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_scaled_font cairo_scaled_font_t;

namespace kyn {

class TCairoCanvas : public TCanvas {
 public:
  // Takes a reference on Context (may be null) and drops it when replaced or
  // destroyed.
  explicit TCairoCanvas(cairo_t* Context = nullptr);
  ~TCairoCanvas() override;
  TCairoCanvas(const TCairoCanvas&) = delete;
  TCairoCanvas& operator=(const TCairoCanvas&) = delete;
  String ClassName() const override { return u"TCairoCanvas"; }

  cairo_t* Context() const { return FCr; }
  void SetContext(cairo_t* Context);
  // dkPrinter while the context draws on a PDF or PostScript surface, else as
  // for any canvas.
  TDeviceKind DeviceKind() const override;

  void LineTo(int32_t X, int32_t Y) override;
  void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;
  void Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;
  void Polygon(const std::vector<TPoint>& Points) override;
  TColor Pixels(int32_t X, int32_t Y) const override;
  void SetPixels(int32_t X, int32_t Y, TColor Value) override;
  void TextOut(int32_t X, int32_t Y, const String& Text) override;
  int32_t TextWidth(const String& Text) override;
  int32_t TextHeight(const String& Text) override;
  void Draw(int32_t X, int32_t Y, const TImage32& Image) override;

 private:
  void Line(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1);
  // The line as a stroke: the printer form, and the form on unbounded surfaces.
  void VectorLine(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1);
  // The clip's bounds in user space; false when the surface has none (or
  // none within reach of Cairo's coordinates).
  bool ClipBox(double& X1, double& Y1, double& X2, double& Y2) const;
  // The pen's square around (X, Y), as the raster canvas sets it.
  void PenDot(int32_t X, int32_t Y);
  void SetColor(TColor C) const;
  // Sets up a solid stroke with the pen; false for psClear.
  bool PreparePen() const;
  void SelectFont();

  // A character's glyph in the selected font: its index, advance and ink box
  // (from the pen position, y down), for laying out text without Cairo.
  struct TGlyph {
    bool Known = false, Exists = false;
    unsigned long Index = 0;
    double Advance = 0, InkX1 = 0, InkY1 = 0, InkX2 = 0, InkY2 = 0;
  };
  const TGlyph& Glyph(char32_t C);
  // Lays Text out from the pen position X on the baseline Y: gives its
  // advance and, with a Box, calls Show(index, x) for each glyph whose ink
  // reaches [X1, X2] x [Y1, Y2].
  struct TGlyphBox {
    double X1, Y1, X2, Y2;
  };
  double Layout(const String& Text, double X, double Y, const TGlyphBox* Box,
                const std::function<void(unsigned long, double)>& Show);

  cairo_t* FCr = nullptr;
  // The font the glyph table belongs to (one reference), and the table in
  // pages of 256 characters.
  cairo_scaled_font_t* FGlyphFont = nullptr;
  std::vector<std::unique_ptr<std::array<TGlyph, 256>>> FGlyphPages;
};

}  // namespace kyn
