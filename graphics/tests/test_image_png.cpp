// TImage32 and its PNG files: what it writes is checked by decoding it with
// libpng directly, what it reads against what it wrote and against libpng's
// own reader, and hostile files against the memory they may cost.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "kyn/graphics/bitmap.h"
#include "kyn/graphics/image.h"
#include "kyntest/failing_save.h"
#include "kyntest/tempdir.h"

using namespace kyn;
namespace fs = std::filesystem;

namespace {

struct Decoded {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;  // 4 bytes per pixel
};

Decoded ReadPng(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  Decoded d;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    ADD_FAILURE() << image.message;
    return d;
  }
  image.format = PNG_FORMAT_RGBA;
  d.width = image.width;
  d.height = image.height;
  d.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, d.rgba.data(), 0, nullptr)) ADD_FAILURE() << image.message;
  return d;
}

// A PNG of any kind written by libpng: width x height samples of the given
// colour type, bit depth and interlace, with random content (the same for the
// same seed); a palette of 2^depth entries with two transparent ones for
// palette images, and a statement of gamma or none.
struct PngSpec {
  uint32_t width, height;
  int colorType, depth;
  bool interlaced;
  enum { kNoGamma, kGamma1, kGamma045, kSrgb } gamma;
};

std::string WritePngBytes(const PngSpec& k, uint32_t seed) {
  std::mt19937 rng(seed);
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    ADD_FAILURE() << "libpng could not write the test file";
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
      },
      nullptr);
  png_set_IHDR(png, info, k.width, k.height, k.depth, k.colorType,
               k.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::uniform_int_distribution<int> byte(0, 255);
  if (k.colorType == PNG_COLOR_TYPE_PALETTE) {
    std::vector<png_color> pal(size_t{1} << k.depth);
    for (png_color& c : pal) c = {static_cast<png_byte>(byte(rng)), static_cast<png_byte>(byte(rng)), static_cast<png_byte>(byte(rng))};
    png_set_PLTE(png, info, pal.data(), static_cast<int>(pal.size()));
    png_byte trans[2] = {0, 128};
    png_set_tRNS(png, info, trans, 2, nullptr);
  }
  if (k.gamma == PngSpec::kGamma1) png_set_gAMA_fixed(png, info, PNG_FP_1);
  if (k.gamma == PngSpec::kGamma045) png_set_gAMA_fixed(png, info, 45455);
  if (k.gamma == PngSpec::kSrgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<std::vector<png_byte>> rows(k.height, std::vector<png_byte>(rowBytes));
  for (auto& r : rows)
    for (png_byte& b : r) b = static_cast<png_byte>(byte(rng));
  std::vector<png_bytep> pointers;
  for (auto& r : rows) pointers.push_back(r.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Sets the big-endian 32-bit value at Pos.
void Put32(std::string& s, size_t pos, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[pos + static_cast<size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
}

// The file with its header's size changed to Width x Height (CRC mended).
std::string WithClaimedSize(std::string png, uint32_t width, uint32_t height) {
  Put32(png, 16, width);
  Put32(png, 20, height);
  Put32(png, 29, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17)));
  return png;
}

// libpng's reading as TImage32 pixels (0x00BBGGRR).
std::vector<uint32_t> ReadPngPixels(const std::string& path) {
  const Decoded d = ReadPng(path);
  std::vector<uint32_t> px;
  for (size_t i = 0; i + 3 < d.rgba.size(); i += 4)
    px.push_back(uint32_t{d.rgba[i]} | uint32_t{d.rgba[i + 1]} << 8 | uint32_t{d.rgba[i + 2]} << 16);
  return px;
}

class ImagePng : public ::testing::Test {
 protected:
  const kyntest::TempDir tmp{"image"};
  const fs::path dir = tmp.Path();
};

TEST_F(ImagePng, RgbRoundTrip) {
  TImage32 img(7, 3, 0x00112233);
  img.SetPixel(0, 0, 0x000000FF);      // red
  img.SetPixel(6, 2, 0xAB00FF00);      // green; top byte ignored without alpha
  img.FillRect(2, 1, 4, 99, 0x00FF0000);  // blue, clipped at the bottom
  img.SetPixel(-1, 0, 0x00FFFFFF);     // outside: ignored
  EXPECT_EQ(img.Pixel(99, 0), 0u);
  const std::string path = (dir / "rgb.png").string();
  img.WriteToPNG(Utf8ToString(path));

  const Decoded d = ReadPng(path);
  ASSERT_EQ(d.width, 7u);
  ASSERT_EQ(d.height, 3u);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 7; ++x) {
      const uint32_t v = img.Pixel(x, y);
      const uint8_t* p = &d.rgba[(static_cast<size_t>(y) * 7 + static_cast<size_t>(x)) * 4];
      EXPECT_EQ(p[0], v & 0xFF) << x << "," << y;
      EXPECT_EQ(p[1], (v >> 8) & 0xFF) << x << "," << y;
      EXPECT_EQ(p[2], (v >> 16) & 0xFF) << x << "," << y;
      EXPECT_EQ(p[3], 0xFF) << x << "," << y;  // opaque
    }
  EXPECT_EQ(d.rgba[(1 * 7 + 3) * 4 + 2], 0xFF);  // inside the blue rectangle
}

// Rectangles inside, across every edge, outside and empty; each pixel must be
// filled exactly when it lies in the rectangle.
TEST(Image32, FillRectClipsToTheImage) {
  struct Rect {
    int32_t x0, y0, x1, y1;
  };
  const Rect rects[] = {{1, 1, 4, 3},   {-5, -5, 2, 2},  {3, 2, 99, 99}, {-9, 1, 99, 2},  {2, -9, 3, 99},
                        {0, 0, 6, 4},   {6, 0, 9, 4},    {0, 4, 6, 9},   {-3, -3, 0, 9},  {4, 2, 4, 3},
                        {4, 3, 2, 1},   {-99, -99, 99, 99}};
  for (const Rect& r : rects) {
    TImage32 img(6, 4, 7);
    img.FillRect(r.x0, r.y0, r.x1, r.y1, 9);
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 6; ++x) {
        const bool in = x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
        EXPECT_EQ(img.Pixel(x, y), in ? 9u : 7u) << r.x0 << "," << r.y0 << "," << r.x1 << "," << r.y1 << " at " << x
                                                 << "," << y;
      }
  }
}

TEST_F(ImagePng, AlphaRoundTrip) {
  TImage32 img(2, 1);
  img.SetHasAlpha(true);
  img.SetPixel(0, 0, 0x80102030);
  img.SetPixel(1, 0, 0xFF0000FF);
  const std::string path = (dir / "rgba.png").string();
  img.WriteToPNG(Utf8ToString(path));
  const Decoded d = ReadPng(path);
  ASSERT_EQ(d.rgba.size(), 8u);
  const std::vector<uint8_t> want = {0x30, 0x20, 0x10, 0x80, 0xFF, 0x00, 0x00, 0xFF};
  EXPECT_EQ(d.rgba, want);

  // Read back, the transparency is dropped and the colours stay.
  const TImage32 back = TImage32::ReadFromPNG(Utf8ToString(path));
  ASSERT_EQ(back.Width(), 2);
  ASSERT_EQ(back.Height(), 1);
  EXPECT_FALSE(back.HasAlpha());
  EXPECT_EQ(back.Pixels(), (std::vector<uint32_t>{0x00102030, 0x000000FF}));
}

// Every colour type, bit depth and gamma statement against libpng's own
// reader asked for RGBA, whose colours the reader keeps; interlaced files
// give the same pixels as plain ones. (libpng's own reader misplaces the rows
// of interlaced 16-bit files, so it reads the plain ones only.)
TEST_F(ImagePng, ReadsEveryKindOfPngAsLibpngDoes) {
  struct Kind {
    int colorType;
    std::vector<int> depths;
  };
  const Kind kinds[] = {{PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}}, {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},
                        {PNG_COLOR_TYPE_RGB, {8, 16}},           {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}},
                        {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}}};
  std::mt19937 rng(5);
  std::uniform_int_distribution<uint32_t> side(1, 19);
  const std::string path = (dir / "kind.png").string();
  int files = 0;
  for (const Kind& kind : kinds)
    for (const int depth : kind.depths)
      for (const auto gamma : {PngSpec::kNoGamma, PngSpec::kGamma1, PngSpec::kGamma045, PngSpec::kSrgb}) {
        const uint32_t w = side(rng), h = side(rng), seed = static_cast<uint32_t>(rng());
        kyntest::WriteFile(path, WritePngBytes({w, h, kind.colorType, depth, false, gamma}, seed));
        const std::vector<uint32_t> want = ReadPngPixels(path);
        for (const bool interlaced : {false, true}) {
          kyntest::WriteFile(path, WritePngBytes({w, h, kind.colorType, depth, interlaced, gamma}, seed));
          const TImage32 got = TImage32::ReadFromPNG(Utf8ToString(path));
          ++files;
          ASSERT_EQ(got.Width(), static_cast<int32_t>(w));
          ASSERT_EQ(got.Height(), static_cast<int32_t>(h));
          int differing = 0;
          for (size_t i = 0; i < want.size(); ++i) differing += got.Pixels()[i] != want[i];
          EXPECT_EQ(differing, 0) << "colour type " << kind.colorType << ", depth " << depth << ", interlaced "
                                  << interlaced << ", gamma statement " << gamma;
        }
      }
  EXPECT_EQ(files, 120);
}

// A header claiming a large image over little data: the reader fails as soon
// as the data runs out, having kept only what it decoded. Before, it took the
// memory of the claimed image (half a gigabyte) before decoding anything.
TEST_F(ImagePng, HostileHeadersCostMemoryOnlyForTheirData) {
  for (const bool interlaced : {false, true}) {
    const std::string small = WritePngBytes({40, 30, PNG_COLOR_TYPE_RGB, 8, interlaced, PngSpec::kNoGamma}, 3);
    for (const auto& [w, h] : {std::pair<uint32_t, uint32_t>{65536, 1024}, {8192, 8192}, {1024, 65536}}) {
      const std::string path = (dir / "hostile.png").string();
      kyntest::WriteFile(path, WithClaimedSize(small, w, h));
      // In a child, whose peak memory starts from what it shares with us.
      std::fflush(nullptr);
      const pid_t pid = fork();
      if (pid == 0) {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        int code = 0;
        try {
          TImage32::ReadFromPNG(Utf8ToString(path));
          code = 100;  // must not load
        } catch (const EImageError&) {
        }
        getrusage(RUSAGE_SELF, &after);
        if (code == 0) code = static_cast<int>(std::min<long>(99, (after.ru_maxrss - before.ru_maxrss) / 1024));
        _exit(code);
      }
      int st = 0;
      ASSERT_EQ(waitpid(pid, &st, 0), pid);
      ASSERT_TRUE(WIFEXITED(st));
      EXPECT_LT(WEXITSTATUS(st), 32) << w << " x " << h << (interlaced ? ", interlaced" : "")
                                     << ": megabytes of peak memory (100: the file loaded)";
    }
  }
  // Beyond the pixel limit the header alone is refused.
  kyntest::WriteFile((dir / "big.png").string(),
                     WithClaimedSize(WritePngBytes({4, 4, PNG_COLOR_TYPE_RGB, 8, false, PngSpec::kNoGamma}, 4),
                                     65536, 65536));
  try {
    TImage32::ReadFromPNG(Utf8ToString((dir / "big.png").string()));
    ADD_FAILURE() << "loaded";
  } catch (const EImageError& e) {
    EXPECT_NE(std::string(e.what()).find("Invalid image size 65536 x 65536"), std::string::npos) << e.what();
  }
}

// A bitmap loads a valid file pixel for pixel; a truncated file, one with a
// bad checksum in its image data or anything else it cannot read raises
// EImageError and leaves the bitmap as it was. A file cut after its image
// data (without its end chunk) still loads in full, and a bad checksum of a
// text chunk only loses the text.
TEST_F(ImagePng, BitmapsLoadWholeImagesOrNothing) {
  for (const bool interlaced : {false, true}) {
    const std::string good = WritePngBytes({6, 5, PNG_COLOR_TYPE_RGB, 8, interlaced, PngSpec::kNoGamma}, 9);
    const std::string path = (dir / "load.png").string();
    kyntest::WriteFile(path, good);
    TBitmap ref;
    ref.LoadFromFile(Utf8ToString(path));
    ASSERT_EQ(ref.Width(), 6);
    ASSERT_EQ(ref.Height(), 5);
    EXPECT_EQ(ref.Image().Pixels(), ReadPngPixels(path));

    std::string badCrc = good;
    const size_t idat = badCrc.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    badCrc[idat + 8] = static_cast<char>(badCrc[idat + 8] ^ 1);  // first data byte
    const size_t iend = good.size() - 12;
    for (size_t cut = 0; cut <= good.size(); ++cut) {
      const bool whole = cut >= iend;
      for (const std::string& bytes : {good.substr(0, cut), cut == good.size() ? badCrc : std::string()}) {
        if (bytes.empty() && cut != 0) continue;
        kyntest::WriteFile(path, bytes);
        TBitmap b(3, 2);
        b.Canvas().SetPixels(1, 1, 0x123456);
        const bool corrupt = bytes.size() == good.size() && bytes != good;
        if (whole && !corrupt) {
          b.LoadFromFile(Utf8ToString(path));
          EXPECT_EQ(b.Image().Pixels(), ref.Image().Pixels()) << cut;
          continue;
        }
        EXPECT_THROW(b.LoadFromFile(Utf8ToString(path)), EImageError) << cut << " bytes, corrupt " << corrupt;
        EXPECT_EQ(b.Width(), 3);
        EXPECT_EQ(b.Canvas().Pixels(1, 1), 0x123456u);
      }
    }
  }
  // A text chunk with a bad checksum, before the image data.
  std::string text = WritePngBytes({5, 4, PNG_COLOR_TYPE_RGB, 8, false, PngSpec::kNoGamma}, 10);
  const std::string chunk = std::string("\0\0\0\3tEXta\0b", 11) + "\1\2\3\4";
  text.insert(33, chunk);
  const std::string path = (dir / "text.png").string();
  kyntest::WriteFile(path, text);
  TBitmap b;
  b.LoadFromFile(Utf8ToString(path));
  EXPECT_EQ(b.Width(), 5);
  EXPECT_EQ(b.Image().Pixels(), ReadPngPixels(path));
}

TEST_F(ImagePng, ReadingRefusesWhatIsNoPng) {
  const std::string text = (dir / "text.png").string();
  kyntest::WriteFile(text, "not a picture");
  for (const std::string& path : {text, (dir / "missing.png").string()})
    EXPECT_THROW(TImage32::ReadFromPNG(Utf8ToString(path)), EImageError) << path;
}

TEST_F(ImagePng, ErrorsArePlatformErrors) {
  EXPECT_THROW(TImage32(0, 5), EImageError);
  EXPECT_THROW(TImage32(5, -1), EImageError);
  EXPECT_THROW(TImage32(TImage32::MaxSide + 1, 1), EImageError);
  EXPECT_THROW(TImage32(TImage32::MaxSide, TImage32::MaxSide), EImageError);
  TImage32 img(1, 1);
  EXPECT_THROW(img.WriteToPNG(Utf8ToString((dir / "no" / "such" / "x.png").string())), EFCreateError);
}

TEST(ImagePngSave, FailedWriteKeepsTheOldFile) {
  // Noise compresses badly: the PNG is well past the child's size limit.
  TImage32 img(120, 120);
  uint32_t h = 12345;
  for (int32_t y = 0; y < 120; ++y)
    for (int32_t x = 0; x < 120; ++x) img.SetPixel(x, y, h = h * 1103515245u + 12345u);
  kyntest::ExpectFailedSavesRaise([&](const std::string& path) { img.WriteToPNG(Utf8ToString(path)); });
}

}  // namespace
