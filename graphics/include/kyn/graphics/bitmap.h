// Raster drawing: a canvas on a 32-bit image, its own or one it is given, and
// the bitmap, a persistent object around a canvas with its own image.
//
// TRasterCanvas sets whole pixels, without smoothing:
//  - lines follow the classic integer (Bresenham) algorithm: the major axis
//    steps one pixel at a time and the minor coordinate is the nearest one,
//    halves rounded toward the start point; a pen of width w > 1 sets a
//    w x w square (offset -(w-1)/2) at every pixel of the line;
//  - Rectangle fills the whole box with the brush, then outlines its border
//    pixels with the pen;
//  - Ellipse takes the pixels whose centres lie inside the ellipse inscribed
//    in the box (its border included) as the interior, and of these the ones
//    with a 4-neighbour outside as the outline; a pen of width w > 1 sets its
//    w x w square at every outline pixel, over the interior. Both are drawn
//    as spans of rows, so the cost grows with the rows and the pixels set,
//    not with w squared;
//  - Polygon fills the pixels whose positions lie inside by the even-odd rule
//    (half-open at the right and bottom edges), then draws the outline; the
//    fill costs in proportion to the edges and to their crossings with the
//    rows within the picture;
//  - text is rendered by FreeType in monochrome (no smoothing), so the result
//    depends on the installed font and FreeType version. Each glyph's advance
//    and box are asked of FreeType once per face and size and kept (for up
//    to 32 sizes at a time); only the glyphs whose box reaches the image are
//    rendered, so long text costs a table look-up per character beyond what
//    can be seen.
// Colours are stored as TColor values (0x00BBGGRR) with the top byte cleared;
// system colours draw as their low 24 bits.
//
// Threads: the FreeType faces are kept in one cache for the whole process,
// shared by every raster canvas (bitmaps and recording canvases included), and
// the cache is not locked. Draw and measure text on raster canvases from one
// thread at a time, as with every canvas.
#pragma once

#include <cstdint>
#include <memory>

#include "kyn/graphics/canvas.h"
#include "kyn/graphics/image.h"

namespace kyn {

class TRasterCanvas : public TCanvas {
 public:
  // Draws on Image, which must outlive the canvas (or its next SetImage).
  explicit TRasterCanvas(TImage32& Image) : FImage(&Image) {}
  // Draws on an image of its own, Width x Height and white. Raises
  // EImageError for a size TImage32 refuses.
  TRasterCanvas(int32_t Width, int32_t Height);
  TRasterCanvas(const TRasterCanvas&) = delete;
  TRasterCanvas& operator=(const TRasterCanvas&) = delete;
  String ClassName() const override { return u"TRasterCanvas"; }

  void LineTo(int32_t X, int32_t Y) override;
  void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;
  void Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;
  void Polygon(const std::vector<TPoint>& Points) override;
  TColor Pixels(int32_t X, int32_t Y) const override;
  void SetPixels(int32_t X, int32_t Y, TColor Value) override;
  void TextOut(int32_t X, int32_t Y, const String& Text) override;
  void Draw(int32_t X, int32_t Y, const TImage32& Image) override;
  int32_t TextWidth(const String& Text) override;
  int32_t TextHeight(const String& Text) override;

  TImage32& Image() { return *FImage; }
  const TImage32& Image() const { return *FImage; }
  // Draws on Image from now on: one that must outlive the canvas, or one the
  // canvas takes over (a null one is ignored). An image the canvas owned until
  // then is freed, unless it is the one given.
  void SetImage(TImage32& Image);
  void SetImage(std::unique_ptr<TImage32> Image);

 private:
  void Plot(int64_t X, int64_t Y, TColor C);
  void PenDot(int64_t X, int64_t Y, TColor C);
  void Line(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1);
  void FillSpan(int64_t Y, int64_t XFrom, int64_t XTo, TColor C);
  void FillPolygon(const std::vector<TPoint>& Points);

  std::unique_ptr<TImage32> FOwnImage;  // null when the image is not the canvas's
  TImage32* FImage;
};

// A bitmap with a raster canvas. Width and Height are at least 1; a new
// bitmap is white.
class TBitmap : public TPersistent {
 public:
  TBitmap(int32_t Width = 1, int32_t Height = 1) : FCanvas(Width, Height) {}
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;
  String ClassName() const override { return u"TBitmap"; }

  int32_t Width() const { return FCanvas.Image().Width(); }
  int32_t Height() const { return FCanvas.Image().Height(); }
  // New size; the content is cleared to white. Raises EImageError for a size
  // TImage32 refuses.
  void SetSize(int32_t Width, int32_t Height);
  TRasterCanvas& Canvas() { return FCanvas; }
  const TImage32& Image() const { return FCanvas.Image(); }
  TImage32& Image() { return FCanvas.Image(); }

  // PNG files, named through ResolvePath. Loading accepts any PNG that libpng
  // reads and drops its transparency; errors raise EImageError.
  void SaveToFile(const String& FileName) const;
  void LoadFromFile(const String& FileName);

 private:
  TRasterCanvas FCanvas;  // with the bitmap's image, its own
};

}  // namespace kyn
