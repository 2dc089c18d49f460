// The drawing platform: pen, brush, font and the canvas interface that the
// raster, Cairo and printer back-ends implement.
//
// Coordinates are integer device pixels, x to the right and y downward.
//  - MoveTo sets the pen position; LineTo draws from it to (x, y), leaving out
//    the end point, and makes (x, y) the pen position.
//  - Rectangle and Ellipse draw the figure inscribed in [x1, x2) x [y1, y2)
//    (corners in any order): interior with the brush unless its style is
//    clear, outline with the pen unless the pen style is psClear.
//  - Polygon fills with the alternate (even-odd) rule, then draws the closed
//    outline.
//  - Pixels reads and SetPixels writes one pixel (Pixels gives kInvalidColor
//    outside the device or where the device cannot be read); TextOut puts the
//    top-left corner of the text at (x, y) in the font colour, over a box of
//    the brush colour when the brush is solid.
// Coordinates anywhere in the 32-bit range are accepted; what falls outside
// the device is clipped.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "kyn/graphics/image.h"
#include "kyn/platform/classes.h"
#include "kyn/platform/string.h"
#include "kyn/platform/types.h"

namespace kyn {

enum TBrushStyle : uint8_t { bsSolid, bsClear };

// Line patterns of the pen. With the raster canvas the patterns run along the
// pixels of a line in these lengths (on, off, ...): psDash 9 3, psDot 2 2,
// psDashDot 9 3 2 3, psDashDotDot 9 2 2 2 2 2. The pattern restarts with
// every LineTo. psClear draws nothing.
enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };

class TPen {
 public:
  TColor Color() const { return FColor; }
  void SetColor(TColor v) { FColor = v; }
  // Width in pixels; values below 1 draw as 1, values above kMaxPenWidth as
  // kMaxPenWidth (which covers any canvas), so that no width can make drawing
  // run without end.
  int32_t Width() const { return FWidth; }
  void SetWidth(int32_t v) { FWidth = v; }
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle v) { FStyle = v; }
  static constexpr int32_t kMaxPenWidth = 4096;
  // The width a canvas draws with: Width held to 1..kMaxPenWidth.
  int32_t DrawWidth() const { return FWidth < 1 ? 1 : FWidth > kMaxPenWidth ? kMaxPenWidth : FWidth; }

 private:
  TColor FColor = 0;
  int32_t FWidth = 1;
  TPenStyle FStyle = psSolid;
};

class TBrush {
 public:
  TColor Color() const { return FColor; }
  void SetColor(TColor v) { FColor = v; }
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle v) { FStyle = v; }

 private:
  TColor FColor = 0xFFFFFF;
  TBrushStyle FStyle = bsSolid;
};

// What Pixels gives where there is no pixel to read: no colour that a device
// can hold.
inline constexpr TColor kInvalidColor = 0xFFFFFFFF;

// The kind of device a canvas draws on. Code that draws differently for paper
// asks the canvas (DeviceKind): a printer's pixels are so small that a pattern
// of single pixels can hardly be seen there.
enum TDeviceKind : uint8_t { dkScreen, dkPrinter };

// Screen resolution in pixels per inch.
inline constexpr int32_t ScreenPixelsPerInch = 96;

// A font description. The face is looked up by Name through the system's font
// configuration when text is drawn or measured. The font keeps its height in
// pixels: SetSize stores Size * PixelsPerInch / 72 rounded, Size reports the
// height back in points at the current PixelsPerInch, and changing
// PixelsPerInch leaves the pixel height alone. Defaults: "DejaVu Sans",
// 8 points at screen resolution (11 pixels), black, no style.
class TFont : public TPersistent {
 public:
  String ClassName() const override { return u"TFont"; }
  void Assign(const TPersistent* Source) override;

  const String& Name() const { return FName; }
  void SetName(const String& v) { FName = v; }
  int32_t Size() const;
  void SetSize(int32_t v);
  // Height in pixels.
  int32_t Height() const { return FHeight; }
  void SetHeight(int32_t v) { FHeight = v; }
  TColor Color() const { return FColor; }
  void SetColor(TColor v) { FColor = v; }
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles v) { FStyle = v; }
  int32_t PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int32_t v) { FPixelsPerInch = v; }
  // Height in pixels as used for drawing (1 to 4096).
  int32_t PixelSize() const;

  friend bool operator==(const TFont& a, const TFont& b) {
    return a.FName == b.FName && a.FHeight == b.FHeight && a.FColor == b.FColor &&
           a.FStyle == b.FStyle && a.FPixelsPerInch == b.FPixelsPerInch;
  }

 private:
  String FName = u"DejaVu Sans";
  int32_t FHeight = 11;
  TColor FColor = 0;
  TFontStyles FStyle = 0;
  int32_t FPixelsPerInch = ScreenPixelsPerInch;
};

class TCanvas : public TObject {
 public:
  String ClassName() const override { return u"TCanvas"; }

  TPen& Pen() { return FPen; }
  TBrush& Brush() { return FBrush; }
  TFont& Font() { return FFont; }
  const TPen& Pen() const { return FPen; }
  const TBrush& Brush() const { return FBrush; }
  const TFont& Font() const { return FFont; }
  TPoint PenPos() const { return FPenPos; }

  // What the canvas draws on. dkPrinter for the canvas of the current printer
  // (Printer().Canvas(), recognised by identity, whatever canvas it is), for
  // the canvas of any other TPrinter and for a Cairo canvas on a PDF or
  // PostScript surface; dkScreen for every other canvas unless a back-end of
  // its own answers otherwise.
  virtual TDeviceKind DeviceKind() const;

  virtual void MoveTo(int32_t X, int32_t Y) { FPenPos = {X, Y}; }
  virtual void LineTo(int32_t X, int32_t Y) = 0;
  virtual void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) = 0;
  virtual void Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) = 0;
  virtual void Polygon(const std::vector<TPoint>& Points) = 0;
  virtual TColor Pixels(int32_t X, int32_t Y) const = 0;
  virtual void SetPixels(int32_t X, int32_t Y, TColor Value) = 0;
  virtual void TextOut(int32_t X, int32_t Y, const String& Text) = 0;
  virtual int32_t TextWidth(const String& Text) = 0;
  virtual int32_t TextHeight(const String& Text) = 0;
  // Copies Image pixel for pixel with its top-left corner at (X, Y).
  virtual void Draw(int32_t X, int32_t Y, const TImage32& Image) = 0;

 protected:
  // Puts the corners of a box in order; false when the box is empty.
  static bool OrderBox(int32_t& X1, int32_t& Y1, int32_t& X2, int32_t& Y2) {
    if (X2 < X1) std::swap(X1, X2);
    if (Y2 < Y1) std::swap(Y1, Y2);
    return X1 != X2 && Y1 != Y2;
  }

  TPoint FPenPos;

 private:
  TPen FPen;
  TBrush FBrush;
  TFont FFont;
};

}  // namespace kyn
