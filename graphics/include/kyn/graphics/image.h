// A small in-memory image with 32-bit pixels, written to and read from PNG
// files.
//
// Pixels are TColor-style values 0xAABBGGRR: red in the low byte, then green,
// blue, and in the top byte the opacity (0xFF opaque), which is used only when
// HasAlpha() is set. Without alpha the top byte is ignored and the PNG is 8-bit
// RGB; with alpha it is 8-bit RGBA. Row 0 is the top row.
//
// Errors raise EImageError (invalid size, encoder failure) or EFCreateError
// (the file cannot be created); both stand outside the EKYNError family.
#pragma once

#include <cstdint>
#include <vector>

#include "kyn/platform/exceptions.h"
#include "kyn/platform/string.h"

namespace kyn {

class EImageError : public Exception { using Exception::Exception; };

class TImage32 {
 public:
  // Each side at most this many pixels.
  static constexpr int32_t MaxSide = 65536;
  // At most this many pixels in all (256 MiB of pixel data).
  static constexpr int64_t MaxPixels = int64_t{1} << 26;

  // Width x Height pixels, all Fill. Raises EImageError unless both sides are
  // in 1..MaxSide and the area at most MaxPixels.
  TImage32(int32_t Width, int32_t Height, uint32_t Fill = 0);

  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  bool HasAlpha() const { return FHasAlpha; }
  void SetHasAlpha(bool v) { FHasAlpha = v; }

  // Pixel access; positions outside the image read 0 and are not written.
  uint32_t Pixel(int32_t X, int32_t Y) const;
  void SetPixel(int32_t X, int32_t Y, uint32_t Value);
  // Fills the rectangle [X0, X1) x [Y0, Y1), clipped to the image.
  void FillRect(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, uint32_t Value);
  const std::vector<uint32_t>& Pixels() const { return FPixels; }

  // Writes the image as a PNG file (named through ResolvePath), replacing an
  // existing file through TReplaceFile: EFCreateError when the file cannot be
  // created, EWriteError when it cannot be written (the old file then stays
  // as it was), EImageError when libpng cannot encode the image.
  void WriteToPNG(const String& FileName) const;

  // Reads the PNG file FileName (named through ResolvePath): any PNG that
  // libpng reads, as RGB without alpha (transparency is dropped, the top
  // bytes are 0). Palettes and gray are expanded, 16-bit samples scaled to 8
  // bits; a file that states its gamma (gAMA, sRGB or iCCP chunk) is brought
  // to sRGB, any other is taken as sRGB. EImageError when the file cannot be
  // read or decoded or its size is one the constructor refuses (more than
  // MaxSide on a side or MaxPixels in all).
  //
  // The image is decoded row by row, and the pixels are kept in a store that
  // grows with the rows actually decoded (an interlaced image's passes are
  // kept as they come and placed at the end): a file costs memory in
  // proportion to the image data it holds, not to the size its header
  // claims. A short header claiming 65536 x 1024 pixels fails at once.
  static TImage32 ReadFromPNG(const String& FileName);

 private:
  // Adopts Pixels, Width * Height of them (sizes already checked).
  TImage32(int32_t Width, int32_t Height, std::vector<uint32_t>&& Pixels);

  int32_t FWidth;
  int32_t FHeight;
  bool FHasAlpha = false;
  std::vector<uint32_t> FPixels;
};

}  // namespace kyn
