/*
 * Keeps a TBitmap's pixels in its canvas's TImage32, replaced whole on resize (white) or load, and
 * saved as PNG; a failed read leaves the old image.
 */
#include "kyn/graphics/bitmap.h"

#include <memory>

namespace kyn {

void TBitmap::SetSize(int32_t Width, int32_t Height) {
  FCanvas.SetImage(std::make_unique<TImage32>(Width, Height, 0xFFFFFF));
}

void TBitmap::SaveToFile(const String& FileName) const { FCanvas.Image().WriteToPNG(FileName); }

void TBitmap::LoadFromFile(const String& FileName) {
  FCanvas.SetImage(std::make_unique<TImage32>(TImage32::ReadFromPNG(FileName)));
}

}  // namespace kyn
