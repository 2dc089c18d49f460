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

// Measures Text in Font (one line; every code unit is one glyph).
TTextBox MeasureText(const TFont& Font, StringView Text);

// Renders Text with its top-left corner at (X, Y), calling Plot for every
// pixel that the monochrome glyph bitmaps set, underline and strike-out lines
// included.
void RenderText(const TFont& Font, int64_t X, int64_t Y, StringView Text,
                const std::function<void(int64_t, int64_t)>& Plot);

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
