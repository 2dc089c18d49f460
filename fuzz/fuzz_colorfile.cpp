// Random bytes as a colour array file: the reader must stay sound with and
// without size adjustment, and what it accepted must survive a write and a
// second read unchanged.
//
// Input: byte 0 picks the array's starting size (1..64, bits 0-5) and, with
// bit 6, the write and second read (each file the library opens costs a
// 64 KiB buffer, so only inputs with bit 6 check the round trip); the rest
// is the file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_helpers.h"
#include "kyn/kyncolors/colorarray.h"
#include "kyn/platform/textfile.h"

namespace {

void WriteBytes(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) abort();
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kynfuzz::Input in(data, size);
  const uint8_t first = in.take<uint8_t>();
  const int32_t start = 1 + first % 64;
  // In memory where it can be: the save through the replace-file service
  // syncs the file and its folder, which on a disk costs milliseconds.
  static const kynfuzz::ScratchPair scratch("fuzz_colorfile", ".col");
  const std::string& path = scratch.file;
  const std::string& copy = scratch.copy;
  WriteBytes(path, in.rest());
  const kyn::String name = kyn::Utf8ToString(path);

  // A new array fills 1000 colours by interpolation, which costs more than
  // the rest of an input; copying a pristine one gives the same state.
  static const kyn::TColorArray pristine(nullptr);
  static kyn::TColorArray ca(nullptr), back(nullptr);
  ca.SetOnChange(nullptr);  // the last input's handler counted into its own frame
  ca.Assign(&pristine);
  back.Assign(&pristine);
  ca.SetSize(start);
  int64_t changes = 0;
  ca.SetOnChange([&](kyn::TObject*) { ++changes; });

  kyn::TTextFile f;
  f.Reset(name);
  ca.ReadFromOpenTextFile(f, false);
  // Without adjustment the size stays; one notification per stored element
  // and one at the end.
  if (ca.Size() != start || changes > start + 1) __builtin_trap();

  changes = 0;
  f.Reset();
  ca.ReadFromOpenTextFile(f, true);
  f.Close();
  const int32_t n = ca.Size();
  if (n < 1 || (n != start && n > kyn::TColorArray::MaxFileColors)) __builtin_trap();
  if (changes > int64_t{n} + 2) __builtin_trap();
  for (int32_t ix : {-1, 0, 1, n, n + 1})
    if (ca.GetColorElem(ix) != ca.GetColorElem(ix < 1 ? 1 : (ix > n ? n : ix))) __builtin_trap();

  // A small array written out reads back equal.
  if ((first & 64) && n <= 4096) {
    if (!ca.StoreOnFile(1, n, kyn::Utf8ToString(copy))) abort();
    if (!back.LoadFromFile(kyn::Utf8ToString(copy), true) || !back.IsEqual(ca)) __builtin_trap();
  }
  return 0;
}
