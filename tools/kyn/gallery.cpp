/*
 * Draws the mark gallery into a bitmap laid out by the constants of gallery.h, one framed cell per
 * entry of Marks() with the mark above its number, and enlarges a picture by repeating pixels.
 */
#include "gallery.h"

#include <string>

#include "kyn/chart/marks.h"

namespace kyn::cli::gallery {

std::unique_ptr<TBitmap> Render() {
  auto b = std::make_unique<TBitmap>(Width(), Height());
  TCanvas& c = b->Canvas();
  const auto marks = Marks();
  for (size_t i = 0; i < marks.size(); ++i) {
    // Cells run left to right and wrap after kCols: mark 13 lands at x0 = 3*30 = 90, y0 = 1*34 =
    // 34.
    const int x0 = static_cast<int>(i % kCols) * kCellW, y0 = static_cast<int>(i / kCols) * kCellH;
    c.Pen().SetColor(kFrame);
    DrawRectangle(c, x0, y0, x0 + kCellW - 1, y0 + kCellH - 1);
    // Pen, brush and font are set again for each cell because drawing the previous label left the
    // brush clear and the font small.
    c.Pen().SetColor(kInk);
    c.Brush().SetColor(kPaper);
    c.Brush().SetStyle(bsSolid);
    c.Font().SetName(u"DejaVu Sans");
    SetCanvasFontSizeScaled(c, 8);
    DrawMarkOnCanvas(c, marks[i], x0 + kCellW / 2, y0 + kMarkY);
    const String label = Utf8ToString(std::to_string(marks[i]));
    c.Font().SetColor(0x000000);
    SetCanvasFontSizeScaled(c, 6);
    c.Brush().SetStyle(bsClear);
    c.TextOut(x0 + (kCellW - c.TextWidth(label)) / 2, y0 + kTextTop, label);
  }
  return b;
}

std::unique_ptr<TBitmap> Enlarge(const TBitmap& b, int zoom) {
  auto z = std::make_unique<TBitmap>(b.Width() * zoom, b.Height() * zoom);
  for (int y = 0; y < z->Height(); ++y)
    for (int x = 0; x < z->Width(); ++x) z->Image().SetPixel(x, y, b.Image().Pixel(x / zoom, y / zoom));
  return z;
}

}  // namespace kyn::cli::gallery
