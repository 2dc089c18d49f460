// Text through FreeType, with faces found by fontconfig. Internal to the
// graphics platform.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "kyn/graphics/canvas.h"

namespace kyn::graphics_detail {

struct TTextBox {
  int32_t Width = 0;
  int32_t Height = 0;  // ascent + descent of the face at the font's size
  int32_t Ascent = 0;
};

// Measures Text in Font (one line; every code unit is one glyph). Each
// glyph is loaded once per face and size, without rendering; a measure then
// costs a table look-up per code unit.
TTextBox MeasureText(const TFont& Font, StringView Text);

// The pixels [X1, X2] x [Y1, Y2], ends included.
struct TPixelBox {
  int64_t X1, Y1, X2, Y2;
};

// Renders Text with its top-left corner at (X, Y), calling Plot for every
// pixel within Clip that the monochrome glyph bitmaps set, underline and
// strike-out lines included. Only the glyphs that can reach Clip are
// rendered, so the work beyond a look-up per code unit is bounded by what
// can be seen.
void RenderText(const TFont& Font, int64_t X, int64_t Y, StringView Text, const TPixelBox& Clip,
                const std::function<void(int64_t, int64_t)>& Plot);

// How often FreeType was asked for a glyph since the process started: to
// measure it (once per face, size and code unit) and to render it (once per
// drawn glyph that can reach the clip). Text work is bounded by these.
struct TGlyphWork {
  uint64_t Measured = 0;
  uint64_t Rendered = 0;
};
TGlyphWork GlyphWork();

// What fontconfig matches for a family name and a style, of which bold and
// italic count: the font file (empty when nothing matches), the index of the
// face in it and the font format ("TrueType", "CFF", ...).
struct TFontMatch {
  std::string File;
  int Index = 0;
  std::string Format;
};
TFontMatch MatchFont(const String& Name, TFontStyles Style);

}  // namespace kyn::graphics_detail
