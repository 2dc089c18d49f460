// A raster canvas that also keeps a log of the calls made on it, for code
// that must be checked call by call. Each drawing call appends one line:
//   MoveTo(x,y) LineTo(x,y) Rectangle(x1,y1,x2,y2) Ellipse(x1,y1,x2,y2)
//   Polygon(x,y x,y ...) Pixel(x,y,RRGGBB) TextOut(x,y,text)
// with the pen colour appended as " pen=RRGGBB" to the line drawing calls and
// figures, and " brush=RRGGBB" or " brush=clear" to figures. Colours are six
// upper-case hexadecimal digits 0xBBGGRR as stored. Reads and measurements
// are not logged.
#pragma once

#include <string>
#include <vector>

#include "kyn/graphics/bitmap.h"

namespace kyn {

class TRecordingCanvas : public TRasterCanvas {
 public:
  // Draws on an image of its own, Width x Height and white.
  TRecordingCanvas(int32_t Width, int32_t Height) : TRasterCanvas(Width, Height) {}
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
