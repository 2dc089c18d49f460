// The XML form of the string array. Inputs starting with "<" are read as a
// file: a read that fails leaves the array as it was, one that succeeds stays
// within XMLMaxCells and writes and reads back to the same array. Other
// inputs build an array, write it, re-wrap the file as an editor or a
// pretty-printer might (white space inside tags and between elements, the
// other quote character), and must read back to the same array.
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_helpers.h"
#include "xml_rewrap.h"
#include "kyn/dstruct/strarray.h"
#include "kyn/platform/textfile.h"

namespace {

using kyn::String;
using kyn::TStringArray;
using kynfuzz::Check;

// In memory (/dev/shm) where there is one: the target writes a file per input.
const std::string& TempPath() {
  static const std::string path = kynfuzz::ScratchPath("kyn_fuzz_strarray_xml", ".xml");
  return path;
}

void WriteFile(const std::string& bytes) {
  std::ofstream f(TempPath(), std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile() {
  std::ifstream f(TempPath(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void Same(const TStringArray& x, const TStringArray& y) {
  Check(x.NrOfColumns() == y.NrOfColumns() && x.NrOfRows() == y.NrOfRows());
  for (int32_t r = 1; r <= x.NrOfRows(); ++r) {
    Check(x.GetRowAttrib(r) == y.GetRowAttrib(r));
    for (int32_t c = 0; c <= x.NrOfColumns(); ++c) Check(x.GetAnsiString(c, r) == y.GetAnsiString(c, r));
  }
  for (int32_t c = 1; c <= x.NrOfColumns(); ++c) Check(x.GetColAttrib(c) == y.GetColAttrib(c));
}

void ReadRaw(const uint8_t* data, size_t size) {
  WriteFile(std::string(reinterpret_cast<const char*>(data), size));
  TStringArray a(nullptr);
  a.SetXMLMaxCells(1 << 16);
  a.SetString(1, 1, u"before");
  if (!a.LoadFromXMLFile(kyn::Utf8ToString(TempPath()), u"")) {
    Check(a.NrOfColumns() == 1 && a.NrOfRows() == 1 && a.GetString(1, 1) == u"before");
    return;
  }
  Check((int64_t{a.NrOfColumns()} + 1) * a.NrOfRows() <= a.XMLMaxCells());
  a.SaveAsXMLFile(kyn::Utf8ToString(TempPath()), u"again");
  TStringArray b(nullptr);
  b.SetXMLMaxCells(1 << 16);
  Check(b.LoadFromXMLFile(kyn::Utf8ToString(TempPath()), u"AGAIN"));
  Same(a, b);
}

void BuildWriteReWrapRead(kynfuzz::Input& in) {
  TStringArray a(nullptr);
  const int32_t cols = 1 + in.take<uint8_t>() % 4, rows = 1 + in.take<uint8_t>() % 6;
  Check(a.Resize(cols, rows));
  for (int32_t r = 1; r <= rows; ++r)
    for (int32_t c = 0; c <= cols; ++c) {
      const uint8_t len = in.take<uint8_t>();
      if (len % 3 != 0) a.SetAnsiString(c, r, in.bytes(len % 16));
    }
  const uint8_t attrs = in.take<uint8_t>();
  if (attrs & 1) a.SetRowAttrib(1 + attrs % rows, attrs);
  if (attrs & 2) a.SetColAttrib(1 + attrs % cols, attrs);
  if (attrs & 4) a.Sort(attrs % (cols + 1), 0, attrs & 8);
  const String id = kynfuzz::Text(in.bytes(in.take<uint8_t>() % 8), true);
  a.SaveAsXMLFile(kyn::Utf8ToString(TempPath()), id);
  WriteFile(kynfuzz::ReWrapXml(ReadFile(), in));
  TStringArray b(nullptr);
  Check(b.LoadFromXMLFile(kyn::Utf8ToString(TempPath()), id));
  Same(a, b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0 && data[0] == '<') {
    ReadRaw(data, size);
    return 0;
  }
  kynfuzz::Input in(data, size);
  BuildWriteReWrapRead(in);
  return 0;
}
