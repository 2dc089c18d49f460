// Random bytes as a PNG file loaded into a bitmap: the loader must end without
// fault, and either raise EImageError and leave the bitmap as it was, or give
// an image within the size limits whose pixels carry no alpha byte and that
// survives a write and a second read unchanged.
//
// Input: the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "fuzz_helpers.h"
#include "kyn/graphics/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const kynfuzz::ScratchPair scratch("fuzz_png", ".png");
  std::ofstream(scratch.file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                       static_cast<std::streamsize>(size));
  kyn::TBitmap b(2, 1);
  b.Canvas().SetPixels(1, 0, 0x123456);
  try {
    b.LoadFromFile(kyn::Utf8ToString(scratch.file));
  } catch (const kyn::EImageError&) {
    KYN_FUZZ_FAIL_IF(b.Width() != 2 || b.Height() != 1 || b.Canvas().Pixels(1, 0) != 0x123456);
    return 0;
  }
  KYN_FUZZ_FAIL_IF(b.Width() < 1 || b.Height() < 1 || b.Width() > kyn::TImage32::MaxSide ||
                   b.Height() > kyn::TImage32::MaxSide ||
                   int64_t{b.Width()} * b.Height() > kyn::TImage32::MaxPixels);
  for (const uint32_t v : b.Image().Pixels()) KYN_FUZZ_FAIL_IF(v >> 24 != 0);
  // Small images go through a write and a second read.
  if (int64_t{b.Width()} * b.Height() <= 65536) {
    b.SaveToFile(kyn::Utf8ToString(scratch.copy));
    kyn::TBitmap back;
    back.LoadFromFile(kyn::Utf8ToString(scratch.copy));
    KYN_FUZZ_FAIL_IF(back.Image().Pixels() != b.Image().Pixels());
  }
  return 0;
}
