// Data-point marks, frames and related drawing helpers for charts.
//
// Marks 0 to 51 are small shapes of at most 9 x 9 device pixels centred on a
// point; every other byte value draws one character centred on the point in
// the canvas font: 200 to 209 the digits 0 to 9, the rest the character of
// that code in the Windows-1252 code page (so 128 is the euro sign and 150
// the en dash, not a control character). The five codes that Windows-1252
// leaves undefined (129, 141, 143, 144, 157) draw nothing. On a printer's
// canvas (one whose DeviceKind is dkPrinter: the current printer's canvas,
// recognised by identity, the canvas of any other TPrinter, or a Cairo canvas
// on a PDF or PostScript surface) marks 1 to 6, 18 and 25 are drawn with
// lines instead of pixel patterns.
//
// Offsets from the given point (x + 4, right + 1, ...) are held to the 32-bit
// range instead of wrapping around, so a mark or frame at the end of the range
// stays out of sight instead of drawing lines across the whole range.
#pragma once

#include <cstdint>
#include <memory>

#include "kyn/graphics/bitmap.h"
#include "kyn/graphics/canvas.h"
#include "kyn/kynbase/types.h"

namespace kyn {

// Draws mark MarkType centred on (x, y) with the canvas's pen colour. The
// brush colour is kept; outlined shapes leave the brush style solid, character
// marks (the undefined codes too) leave it clear and the font colour at the
// pen colour.
void DrawMarkOnCanvas(TCanvas& Canvas, uint8_t MarkType, int32_t x, int32_t y);

// A new bitmap of 2 * size + 7 pixels square (size clamped to 0..255) in the
// background colour, with the mark drawn at its centre pixel (size + 3).
std::unique_ptr<TBitmap> CreateMarkAsBitmap(uint8_t MarkType, TColor MarkColor, TColor BkgColor, int32_t size);

// Frame of the given style around the box; colour 1 to 5 are highlight, light
// face, shadow, dark shadow and the simple frame's line colour. The pen colour
// stays at the last colour used.
void DrawFrame(TCanvas& Canvas, TFrameStyle Style, int32_t left, int32_t top, int32_t right, int32_t bottom,
               TColor Color1, TColor Color2, TColor Color3, TColor Color4, TColor Color5);

// One-pixel outline through the four corners, all included, with the pen.
void DrawRectangle(TCanvas& Canvas, int32_t left, int32_t top, int32_t right, int32_t bottom);

// Sets the canvas font to the pixel height that `size` points have on the
// screen, whatever the canvas's resolution.
void SetCanvasFontSizeScaled(TCanvas& Canvas, int32_t size);

// Whether the installed font FontName is a TrueType font. Raises EKYNError
// ("Font \"<name>\" is not installed") for a name that is not installed
// (compared without regard to ASCII case).
bool FontIsTrueType(const String& FontName);

// Copies the bitmap pixel for pixel onto the printer's canvas at (x, y). The
// caller must have started a print job; otherwise nothing is printed.
void PrintBitmap(const TBitmap& Bitmap, int32_t x, int32_t y);

}  // namespace kyn
