// The vocabulary types that the platform's drawing layer shares with the rest
// of the library: the colour value, the integer point, the font style set and
// the array of strings. The library's other shared types build on these
// (kyn/kynbase/types.h).
#pragma once

#include <cstdint>
#include <vector>

#include "kyn/platform/string.h"

namespace kyn {

// Colour value 0x00BBGGRR (red in the low byte); top byte 0xFF marks a
// system colour.
using TColor = uint32_t;

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

enum TFontStyle : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };
// A set of font styles: bit i stands for the style of ordinal i.
using TFontStyles = uint8_t;
constexpr TFontStyles FontStyleBit(TFontStyle s) { return static_cast<TFontStyles>(1u << s); }

using TStrArray = std::vector<String>;

}  // namespace kyn
