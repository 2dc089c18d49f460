// A raster canvas that also keeps a log of the calls made on it, for code
// that must be checked call by call. Each drawing call appends one line:
//   MoveTo(x,y) LineTo(x,y) Rectangle(x1,y1,x2,y2) Ellipse(x1,y1,x2,y2)
//   Polygon(x,y x,y ...) Pixel(x,y,RRGGBB) TextOut(x,y,text)
// with the pen colour appended as " pen=RRGGBB" to the line drawing calls and
// figures, and " brush=RRGGBB" or " brush=clear" to figures. Colours are six
// upper-case hexadecimal digits 0xBBGGRR as stored. Reads and measurements
// are not logged.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kyn/graphics/bitmap.h"

namespace kyn {

namespace graphics_detail {
// Holds the image of a canvas that owns it; a base so that it is built first.
struct TImageHolder {
  TImageHolder(int32_t Width, int32_t Height) : FOwnImage(std::make_unique<TImage32>(Width, Height, 0xFFFFFF)) {}
  std::unique_ptr<TImage32> FOwnImage;
};
}  // namespace graphics_detail

class TRecordingCanvas : private graphics_detail::TImageHolder, public TRasterCanvas {
 public:
  // Draws on an own white image of the given size.
  TRecordingCanvas(int32_t Width, int32_t Height);
  String ClassName() const override { return u"TRecordingCanvas"; }

  void MoveTo(int32_t X, int32_t Y) override;
  void LineTo(int32_t X, int32_t Y) override;
  void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;
  void Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override;
  void Polygon(const std::vector<TPoint>& Points) override;
  void SetPixels(int32_t X, int32_t Y, TColor Value) override;
  void TextOut(int32_t X, int32_t Y, const String& Text) override;
  void Draw(int32_t X, int32_t Y, const TImage32& Image) override;

  const std::vector<std::string>& Calls() const { return FCalls; }
  void ClearCalls() { FCalls.clear(); }

 private:
  std::string PenText() const;
  std::string BrushText() const;

  std::vector<std::string> FCalls;
};

}  // namespace kyn
