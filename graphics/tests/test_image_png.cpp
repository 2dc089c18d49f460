// TImage32 and its PNG files: what it writes is checked by decoding it with
// libpng directly, what it reads against what it wrote.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <type_traits>
#include <vector>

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
