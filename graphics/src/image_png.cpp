#include <png.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "kyn/graphics/image.h"
#include "kyn/platform/path.h"
#include "kyn/platform/replacefile.h"

namespace kyn {

TImage32::TImage32(int32_t Width, int32_t Height, uint32_t Fill) : FWidth(Width), FHeight(Height) {
  if (Width < 1 || Height < 1 || Width > MaxSide || Height > MaxSide ||
      static_cast<int64_t>(Width) * Height > MaxPixels)
    throw EImageError("Invalid image size " + std::to_string(Width) + " x " + std::to_string(Height));
  FPixels.assign(static_cast<size_t>(Width) * static_cast<size_t>(Height), Fill);
}

uint32_t TImage32::Pixel(int32_t X, int32_t Y) const {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return 0;
  return FPixels[static_cast<size_t>(Y) * static_cast<size_t>(FWidth) + static_cast<size_t>(X)];
}

void TImage32::SetPixel(int32_t X, int32_t Y, uint32_t Value) {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return;
  FPixels[static_cast<size_t>(Y) * static_cast<size_t>(FWidth) + static_cast<size_t>(X)] = Value;
}

void TImage32::FillRect(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1, uint32_t Value) {
  X0 = std::max(X0, 0);
  Y0 = std::max(Y0, 0);
  X1 = std::min(X1, FWidth);
  Y1 = std::min(Y1, FHeight);
  if (X0 >= X1 || Y0 >= Y1) return;
  // Row by row through a pointer: indexing FPixels in the inner loop made the
  // compiler reload FWidth after every store (a uint32_t store may alias it).
  uint32_t* row = FPixels.data() + static_cast<size_t>(Y0) * static_cast<size_t>(FWidth);
  for (int32_t y = Y0; y < Y1; ++y, row += FWidth) std::fill(row + X0, row + X1, Value);
}

void TImage32::WriteToPNG(const String& FileName) const {
  const int channels = FHasAlpha ? 4 : 3;
  std::vector<uint8_t> bytes(FPixels.size() * static_cast<size_t>(channels));
  uint8_t* p = bytes.data();
  for (const uint32_t v : FPixels) {
    *p++ = static_cast<uint8_t>(v & 0xFF);
    *p++ = static_cast<uint8_t>((v >> 8) & 0xFF);
    *p++ = static_cast<uint8_t>((v >> 16) & 0xFF);
    if (FHasAlpha) *p++ = static_cast<uint8_t>(v >> 24);
  }

  // The simplified libpng interface reports errors through its return value
  // and message instead of a long jump. The image is encoded in memory first
  // so that the file is only touched by the replacing write.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(FWidth);
  image.height = static_cast<png_uint_32>(FHeight);
  image.format = FHasAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  const auto stride = static_cast<png_int_32>(FWidth * channels);
  png_alloc_size_t size = 0;
  std::vector<uint8_t> png;
  int ok = png_image_write_to_memory(&image, nullptr, &size, 0, bytes.data(), stride, nullptr);
  if (ok) {
    png.resize(size);
    ok = png_image_write_to_memory(&image, png.data(), &size, 0, bytes.data(), stride, nullptr);
  }
  const std::string message = image.message;
  png_image_free(&image);
  if (!ok) throw EImageError("Cannot write PNG file \"" + ResolvePath(FileName) + "\": " + message);
  ReplaceFileContents(FileName, std::string_view(reinterpret_cast<const char*>(png.data()), size));
}

TImage32 TImage32::ReadFromPNG(const String& FileName) {
  const std::string path = ResolvePath(FileName);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    throw EImageError("Cannot read PNG file \"" + path + "\": " + image.message);
  image.format = PNG_FORMAT_RGBA;
  if (image.width < 1 || image.height < 1 || image.width > static_cast<png_uint_32>(MaxSide) ||
      image.height > static_cast<png_uint_32>(MaxSide) ||
      static_cast<int64_t>(image.width) * image.height > MaxPixels) {
    png_image_free(&image);
    throw EImageError("Invalid image size in PNG file \"" + path + "\"");
  }
  TImage32 img(static_cast<int32_t>(image.width), static_cast<int32_t>(image.height));
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
    const std::string msg = image.message;
    png_image_free(&image);
    throw EImageError("Cannot read PNG file \"" + path + "\": " + msg);
  }
  const uint8_t* p = bytes.data();
  for (uint32_t& v : img.FPixels) {
    v = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
    p += 4;
  }
  return img;
}

}  // namespace kyn
