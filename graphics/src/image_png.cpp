#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kyn/graphics/image.h"
#include "kyn/platform/path.h"
#include "kyn/platform/replacefile.h"
#include "kyn/platform/streams.h"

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

namespace {

// The state of one PNG read, outside the frame that libpng's errors jump back
// to: the file, the message of the first error, the pixels decoded so far.
struct TPngRead {
  TFileStream* In = nullptr;
  std::string Error;
  uint32_t Width = 0, Height = 0;
  bool Interlaced = false;
  std::vector<uint8_t> Row;  // one decoded row, 3 bytes (RGB) per pixel
  // Non-interlaced images: the rows decoded so far as pixels. Interlaced
  // ones: the decoded rows of the seven passes, RGB bytes as they came.
  std::vector<uint32_t> Pixels;
  std::vector<uint8_t> PassBytes;

  // Keeps the row just decoded, Count pixels, growing the store with what
  // has come (at most to the size the header states).
  void KeepRow(uint32_t Count) {
    const uint8_t* p = Row.data();
    if (Interlaced) {
      PassBytes.insert(PassBytes.end(), p, p + size_t{Count} * 3);
      return;
    }
    const size_t total = size_t{Width} * Height;
    if (Pixels.size() + Count > Pixels.capacity())
      Pixels.reserve(std::min(total, std::max(Pixels.capacity() * 2, Pixels.size() + Count)));
    for (uint32_t x = 0; x < Count; ++x, p += 3)
      Pixels.push_back(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16);
  }

  // The pixels of an interlaced image, placed from its passes once all of
  // them have been read.
  void PlacePasses() {
    Pixels.assign(size_t{Width} * Height, 0);
    const uint8_t* p = PassBytes.data();
    for (int pass = 0; pass < 7; ++pass) {
      const uint32_t cols = PNG_PASS_COLS(Width, pass), rows = PNG_PASS_ROWS(Height, pass);
      if (cols == 0) continue;
      for (uint32_t r = 0; r < rows; ++r) {
        uint32_t* out = Pixels.data() + size_t{PNG_ROW_FROM_PASS_ROW(r, pass)} * Width;
        for (uint32_t c = 0; c < cols; ++c, p += 3)
          out[PNG_COL_FROM_PASS_COL(c, pass)] = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
      }
    }
    PassBytes = {};
  }
};

[[noreturn]] void PngError(png_structp Png, png_const_charp Message) {
  auto* r = static_cast<TPngRead*>(png_get_error_ptr(Png));
  if (r->Error.empty()) r->Error = Message;
  png_longjmp(Png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngReadData(png_structp Png, png_bytep Data, size_t Length) {
  auto* r = static_cast<TPngRead*>(png_get_io_ptr(Png));
  // An exception must not cross libpng's frames: it becomes a libpng error.
  try {
    if (r->In->Read(Data, static_cast<int64_t>(Length)) == static_cast<int64_t>(Length)) return;
    r->Error = "Read Error";
  } catch (const std::exception& e) {
    r->Error = e.what();
  }
  png_error(Png, r->Error.c_str());
}

// Reads the image row by row into R. False on an error, whose message is in
// R.Error. libpng's errors jump back into this frame, which therefore holds
// no object with a destructor; everything that lives across libpng's calls
// is in R.
bool DecodePng(png_structp Png, png_infop Info, TPngRead& R) {
  if (setjmp(png_jmpbuf(Png))) return false;
  png_read_info(Png, Info);
  R.Width = png_get_image_width(Png, Info);
  R.Height = png_get_image_height(Png, Info);
  if (R.Width < 1 || R.Height < 1 || R.Width > static_cast<uint32_t>(TImage32::MaxSide) ||
      R.Height > static_cast<uint32_t>(TImage32::MaxSide) ||
      int64_t{R.Width} * R.Height > TImage32::MaxPixels) {
    R.Error = "Invalid image size " + std::to_string(R.Width) + " x " + std::to_string(R.Height);
    return false;
  }
  // Everything to 8-bit RGB: palettes and gray expanded, 16 bits scaled,
  // transparency dropped; files that state their gamma brought to sRGB.
  const png_byte type = png_get_color_type(Png, Info);
  png_set_alpha_mode(Png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(Png);
  if ((type & PNG_COLOR_MASK_COLOR) == 0) {
    png_set_expand_gray_1_2_4_to_8(Png);
    png_set_gray_to_rgb(Png);
  }
  if (png_get_bit_depth(Png, Info) == 16) {
    png_set_scale_16(Png);
    // 16-bit samples without a stated gamma are taken as linear light.
    if (!png_get_valid(Png, Info, PNG_INFO_gAMA | PNG_INFO_sRGB | PNG_INFO_iCCP))
      png_set_gamma(Png, PNG_DEFAULT_sRGB, PNG_GAMMA_LINEAR);
  }
  // (A palette's transparency would come out as an alpha channel.)
  if ((type & PNG_COLOR_MASK_ALPHA) || (type == PNG_COLOR_TYPE_PALETTE && png_get_valid(Png, Info, PNG_INFO_tRNS)))
    png_set_strip_alpha(Png);
  // Interlaced images come pass by pass, each pass's rows as they are in
  // the file (no interlace handling): nothing waits in a buffer of the full
  // image while the passes are read.
  R.Interlaced = png_get_interlace_type(Png, Info) != PNG_INTERLACE_NONE;
  png_read_update_info(Png, Info);
  if (png_get_channels(Png, Info) != 3 || png_get_bit_depth(Png, Info) != 8) png_error(Png, "Unexpected pixel format");
  R.Row.resize(png_get_rowbytes(Png, Info));
  for (int pass = 0; pass < (R.Interlaced ? 7 : 1); ++pass) {
    const uint32_t cols = R.Interlaced ? PNG_PASS_COLS(R.Width, pass) : R.Width;
    const uint32_t rows = R.Interlaced ? PNG_PASS_ROWS(R.Height, pass) : R.Height;
    if (cols == 0) continue;
    for (uint32_t y = 0; y < rows; ++y) {
      png_read_row(Png, R.Row.data(), nullptr);
      R.KeepRow(cols);
    }
  }
  return true;
}

}  // namespace

TImage32 TImage32::ReadFromPNG(const String& FileName) {
  const std::string path = ResolvePath(FileName);
  TPngRead r;
  std::unique_ptr<TFileStream> in;
  try {
    in = std::make_unique<TFileStream>(FileName, fmOpenRead);
  } catch (const Exception& e) {
    throw EImageError("Cannot read PNG file \"" + path + "\": " + e.what());
  }
  r.In = in.get();
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, PngError, PngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  struct TFree {
    png_structp& Png;
    png_infop& Info;
    ~TFree() { png_destroy_read_struct(&Png, &Info, nullptr); }
  } release{png, info};
  if (!info) throw EImageError("Cannot read PNG file \"" + path + "\": out of memory");
  png_set_read_fn(png, &r, PngReadData);
  if (!DecodePng(png, info, r)) throw EImageError("Cannot read PNG file \"" + path + "\": " + r.Error);
  if (r.Interlaced) r.PlacePasses();
  return TImage32(static_cast<int32_t>(r.Width), static_cast<int32_t>(r.Height), std::move(r.Pixels));
}

TImage32::TImage32(int32_t Width, int32_t Height, std::vector<uint32_t>&& Pixels)
    : FWidth(Width), FHeight(Height), FPixels(std::move(Pixels)) {}

}  // namespace kyn
