// Random bytes as a file holding a text label's XML element: the reader must
// end (at the end of the file at the latest) without fault, notify at most
// once and only on success, and a label it has read must survive a write and
// a second read unchanged, the second read stopping right after the end
// element.
//
// Input: byte 0 picks the identifier looked for; the rest is the file.
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_helpers.h"
#include "kyn/chart/textlabel.h"
#include "kyn/platform/textfile.h"

namespace {

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The label's element as the writer gives it.
std::string Written(kyn::TCustomTextLabel& l, const std::string& path) {
  kyn::TTextFile t;
  t.Rewrite(kyn::Utf8ToString(path));
  l.WriteToOpenXMLFile(t, false, u"fz", 2);
  t.Close();
  return ReadBytes(path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kynfuzz::Input in(data, size);
  static const kyn::String ids[] = {u"", u"lbl1", u"LBL1", u"x"};
  const kyn::String& id = ids[in.take<uint8_t>() % 4];
  static const kynfuzz::ScratchPair scratch("fuzz_textlabel", ".xml");
  const std::string content = in.rest();
  WriteBytes(scratch.file, content);

  kyn::TCustomTextLabel l;
  int notified = 0;
  l.SetOnChange([&](kyn::TObject*) { ++notified; });
  bool ok;
  {
    kyn::TTextFile t;
    t.Reset(kyn::Utf8ToString(scratch.file));
    ok = l.ReadFromOpenXMLFile(t, id);
  }
  KYN_FUZZ_FAIL_IF(notified != (ok ? 1 : 0));

  // Without a start line the label keeps its start values.
  static const std::string freshText = [] {
    kyn::TCustomTextLabel fresh;
    return Written(fresh, scratch.copy);
  }();
  const std::string text1 = Written(l, scratch.copy);
  std::string lower = content;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.find("<custtextlbl") == std::string::npos) KYN_FUZZ_FAIL_IF(text1 != freshText);

  // Read the written label back into another one and write it again: the
  // same text, and the reader leaves what follows the element to the caller.
  WriteBytes(scratch.copy, text1 + "after\r\n");
  kyn::TCustomTextLabel back;
  int backNotified = 0;
  back.SetOnChange([&](kyn::TObject*) { ++backNotified; });
  kyn::TTextFile t;
  t.Reset(kyn::Utf8ToString(scratch.copy));
  KYN_FUZZ_FAIL_IF(!back.ReadFromOpenXMLFile(t, u"FZ"));
  KYN_FUZZ_FAIL_IF(backNotified != 1);
  KYN_FUZZ_FAIL_IF(t.ReadLn() != u"");
  KYN_FUZZ_FAIL_IF(t.ReadLn() != u"after");
  t.Close();
  KYN_FUZZ_FAIL_IF(Written(back, scratch.copy) != text1);
  return 0;
}
