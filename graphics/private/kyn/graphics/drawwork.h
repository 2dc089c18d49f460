// What the canvases handed on to the pixels or to Cairo on this thread,
// counted step by step, so that the cost of a call can be checked against
// what it can change. Internal to the graphics platform.
#pragma once

#include <cstdint>

namespace kyn::graphics_detail {

struct TDrawWork {
  uint64_t Spans = 0;        // row spans the raster canvas filled (or found outside the image)
  uint64_t Pixels = 0;       // single pixels the raster canvas set (or found outside)
  uint64_t Crossings = 0;    // polygon edges crossing a row, and searches along an edge
  uint64_t CairoPieces = 0;  // rectangles, path points and strokes handed to Cairo
  uint64_t CairoGlyphs = 0;  // glyphs handed to Cairo
};

inline thread_local TDrawWork DrawWork;

}  // namespace kyn::graphics_detail
