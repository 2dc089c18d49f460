/*
 * Logs each drawing call as one text line in FCalls, then passes the call on to the raster canvas,
 * so the log keeps the order of calls even when nothing lands on the image. Line drawing and
 * figures append the pen colour. Figures also append the brush, as its colour or as "clear". Hex6
 * and Args format the colours and coordinates used in these lines.
 */
#include "kyn/graphics/recordingcanvas.h"

#include <cstdio>
#include <string>

namespace kyn {
namespace {

// Formats only the low 24 bits as six uppercase hex digits, for example 0x00FF00 gives "00FF00".
std::string Hex6(TColor c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%06X", static_cast<unsigned>(c & 0xFFFFFF));
  return buf;
}

// Joins with commas and no spaces, for example {3, -4} gives "3,-4"; an empty list gives "".
std::string Args(std::initializer_list<int32_t> v) {
  std::string s;
  for (int32_t x : v) {
    if (!s.empty()) s += ',';
    s += std::to_string(x);
  }
  return s;
}

}  // namespace

std::string TRecordingCanvas::PenText() const { return " pen=" + Hex6(Pen().Color()); }

std::string TRecordingCanvas::BrushText() const {
  // A clear brush is logged by name instead of its colour; any other style logs the colour.
  return Brush().Style() == bsClear ? " brush=clear" : " brush=" + Hex6(Brush().Color());
}

void TRecordingCanvas::MoveTo(int32_t X, int32_t Y) {
  FCalls.push_back("MoveTo(" + Args({X, Y}) + ")");
  TRasterCanvas::MoveTo(X, Y);
}

void TRecordingCanvas::LineTo(int32_t X, int32_t Y) {
  FCalls.push_back("LineTo(" + Args({X, Y}) + ")" + PenText());
  TRasterCanvas::LineTo(X, Y);
}

void TRecordingCanvas::Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  FCalls.push_back("Rectangle(" + Args({X1, Y1, X2, Y2}) + ")" + PenText() + BrushText());
  TRasterCanvas::Rectangle(X1, Y1, X2, Y2);
}

void TRecordingCanvas::Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  FCalls.push_back("Ellipse(" + Args({X1, Y1, X2, Y2}) + ")" + PenText() + BrushText());
  TRasterCanvas::Ellipse(X1, Y1, X2, Y2);
}

void TRecordingCanvas::Polygon(const std::vector<TPoint>& Points) {
  std::string s = "Polygon(";
  // Points are separated by spaces, for example "Polygon(1,2 3,4)".
  for (size_t i = 0; i < Points.size(); ++i) s += (i ? " " : "") + Args({Points[i].X, Points[i].Y});
  FCalls.push_back(s + ")" + PenText() + BrushText());
  TRasterCanvas::Polygon(Points);
}

void TRecordingCanvas::SetPixels(int32_t X, int32_t Y, TColor Value) {
  FCalls.push_back("Pixel(" + Args({X, Y}) + "," + Hex6(Value) + ")");
  TRasterCanvas::SetPixels(X, Y, Value);
}

void TRecordingCanvas::TextOut(int32_t X, int32_t Y, const String& Text) {
  FCalls.push_back("TextOut(" + Args({X, Y}) + "," + StringToUtf8(Text) + ")");
  TRasterCanvas::TextOut(X, Y, Text);
}

void TRecordingCanvas::Draw(int32_t X, int32_t Y, const TImage32& Image) {
  FCalls.push_back("Draw(" + Args({X, Y}) + "," + std::to_string(Image.Width()) + "x" + std::to_string(Image.Height()) + ")");
  TRasterCanvas::Draw(X, Y, Image);
}

}  // namespace kyn
