// The mark gallery of `kyn marks` and the demo: every shape mark and a few
// character marks in a grid of numbered cells. The layout is fixed so that a
// test can compare a gallery with a reference picture cell by cell, leaving
// out the text, whose rendering depends on the FreeType version.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kyn/graphics/bitmap.h"

namespace kyn::cli::gallery {

constexpr int kCols = 10;
constexpr int kCellW = 30;
constexpr int kCellH = 34;
constexpr int kMarkY = 12;     // the mark's centre, from the cell's top
constexpr int kTextTop = 23;   // the number's band: from here to the cell's bottom
constexpr uint32_t kInk = 0x800000;     // navy
constexpr uint32_t kFrame = 0xC8C8C8;   // light grey cell outline
constexpr uint32_t kPaper = 0xFFFFFF;

// Marks 0 to 51, then character marks 65 ("A"), 120 ("x"), 200 ("0"), 205 ("5").
inline std::vector<uint8_t> Marks() {
  std::vector<uint8_t> m;
  for (int i = 0; i <= 51; ++i) m.push_back(static_cast<uint8_t>(i));
  for (int c : {65, 120, 200, 205}) m.push_back(static_cast<uint8_t>(c));
  return m;
}

inline int Rows() { return (static_cast<int>(Marks().size()) + kCols - 1) / kCols; }
inline int Width() { return kCols * kCellW; }
inline int Height() { return Rows() * kCellH; }

// Whether the pixel (x, y) of the gallery at zoom 1 may hold text: the
// number band of every cell and the whole inside of a character mark's cell.
inline bool MayHoldText(int x, int y) {
  const int col = x / kCellW, row = y / kCellH;
  const int cy = y % kCellH;
  if (cy >= kTextTop) return true;
  const size_t i = static_cast<size_t>(row * kCols + col);
  const auto marks = Marks();
  return i < marks.size() && marks[i] > 51;
}

// The gallery at zoom 1 (each mark pixel one pixel).
std::unique_ptr<TBitmap> Render();

// The picture enlarged `zoom` times without smoothing.
std::unique_ptr<TBitmap> Enlarge(const TBitmap& b, int zoom);

}  // namespace kyn::cli::gallery
