// The text-file readers of the file-system module on one file that each
// input rewrites: CheckTextFileType against the table of first bytes;
// CountLinesInTextFile, DetectStringInFile and FindFirstMatchInTextFile (exact
// case) against a model that splits the Windows-1252 text at CR LF, LF and
// lone CR; and an ASC header written out from the input by its format reads
// back to the same header from the file and from a stream. Each input opens
// the file once or twice: the file layer's set-up dominates the time.
// Input: a selector byte. Bit 0 clear: bits 1-2 choose the reader, then a
// length byte and the text to look for, then the file's bytes. Bit 0 set:
// two int32 counts, a flag byte, a layout byte, then the header text.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_helpers.h"
#include "kyn/filesys/textfiles.h"
#include "kyn/platform/stringlist.h"

namespace {

// One file per process, in memory where the system has such a folder, and
// removed at exit.
const std::string& FilePath() {
  static const std::string path = [] {
    std::string p = kynfuzz::ScratchPath("kyn_fuzz_textfiles", ".txt");
    std::atexit([] { std::remove(FilePath().c_str()); });
    return p;
  }();
  return path;
}

void WriteFile(const std::string& bytes) {
  FILE* f = std::fopen(FilePath().c_str(), "wb");
  if (f == nullptr) std::abort();
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::abort();
  std::fclose(f);
}

kyn::TTextfileType ModelType(std::string b) {
  b.resize(std::max<size_t>(b.size(), 4), '\0');
  const auto starts = [&](std::string_view p) { return std::string_view(b).substr(0, p.size()) == p; };
  using namespace std::string_view_literals;
  if (starts("\xEF\xBB\xBF"sv)) return kyn::tftUTF8;
  if (starts("\xFF\xFE\0\0"sv)) return kyn::tftUnicode4_le;
  if (starts("\0\0\xFE\xFF"sv)) return kyn::tftUnicode4_be;
  if (starts("\xFF\xFE"sv)) return kyn::tftUnicode_le;
  if (starts("\xFE\xFF"sv)) return kyn::tftUnicode_be;
  if (starts("{\\r"sv)) return kyn::tftRTF;
  return kyn::tftUnknown;
}

std::vector<kyn::String> Lines(const std::string& b) {
  std::vector<kyn::String> lines;
  kyn::String line;
  for (size_t i = 0; i < b.size(); ++i) {
    if (b[i] == '\r' || b[i] == '\n') {
      if (b[i] == '\r' && i + 1 < b.size() && b[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
    } else {
      line += kyn::AnsiCharToWide(static_cast<unsigned char>(b[i]));
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

void Readers(kynfuzz::Input& in, int reader) {
  const std::string what = in.bytes(in.take<uint8_t>() % 8);
  const std::string bytes = in.rest();
  WriteFile(bytes);
  const kyn::String name = kyn::Utf8ToString(FilePath());
  if (reader == 0) {
    KYN_FUZZ_FAIL_IF(kyn::CheckTextFileType(name) != ModelType(bytes));
    return;
  }
  const std::vector<kyn::String> lines = Lines(bytes);
  if (reader == 1) {
    KYN_FUZZ_FAIL_IF(kyn::CountLinesInTextFile(name) != static_cast<int32_t>(lines.size()));
    return;
  }
  const kyn::String text = kyn::AnsiToString(what);
  int32_t offset = 0, wantPos = 0;
  kyn::String wantLine;
  for (const kyn::String& l : lines) {
    const size_t p = text.empty() ? kyn::String::npos : l.find(text);
    if (p != kyn::String::npos) {
      wantPos = static_cast<int32_t>(p) + 1;
      wantLine = l;
      break;
    }
    offset += static_cast<int32_t>(l.size());
  }
  kyn::String line;
  if (reader == 2)
    KYN_FUZZ_FAIL_IF(kyn::FindFirstMatchInTextFile(name, text, false, line) != wantPos || line != wantLine);
  else
    KYN_FUZZ_FAIL_IF(kyn::DetectStringInFile(name, text, false, INT32_MAX) != (wantPos ? offset + wantPos : 0));
}

void AscHeader(kynfuzz::Input& in) {
  const int32_t first = in.take<int32_t>(), second = in.take<int32_t>();
  const uint8_t flags = in.take<uint8_t>();
  const uint8_t layout = in.take<uint8_t>();
  std::string header = in.rest();
  for (char& c : header)
    if (static_cast<unsigned char>(c) < 32) c = ' ';  // one line, no control characters
  std::string file = header + "\r\n" + std::to_string(first) + "\r\n" + std::to_string(second) + "\r\n";
  // Flag words in a case and with blanks the input chooses, and after the
  // fourth a remainder that only the first word of counts.
  for (int i = 0; i < 4; ++i) {
    file += std::string(layout >> i & 1 ? "  " : i ? " " : "");
    file += flags >> i & 1 ? (layout >> 4 & 1 ? "True" : "TRUE") : (layout >> 5 & 1 ? "false" : "FALSE");
  }
  file += layout >> 6 & 1 ? " x TRUE\r\n1 2 3\r\n" : "\r\n1 2 3\r\n";
  WriteFile(file);

  kyn::String text;
  int32_t a = 0, b = 0;
  bool f[4] = {};
  KYN_FUZZ_FAIL_IF(kyn::ReadHeaderOfASC(kyn::Utf8ToString(FilePath()), text, a, b, f[0], f[1], f[2], f[3]) != 0);
  KYN_FUZZ_FAIL_IF(text != kyn::AnsiToString(header) || a != first || b != second);
  for (int i = 0; i < 4; ++i) KYN_FUZZ_FAIL_IF(f[i] != bool(flags >> i & 1));

  kyn::TStringStream s{std::string_view(file)};
  kyn::String streamText;
  bool g[4] = {};
  KYN_FUZZ_FAIL_IF(kyn::ReadHeaderOfASC(s, streamText, a, b, g[0], g[1], g[2], g[3]) != 0);
  KYN_FUZZ_FAIL_IF(a != first || b != second);
  for (int i = 0; i < 4; ++i) KYN_FUZZ_FAIL_IF(g[i] != f[i]);
  KYN_FUZZ_FAIL_IF(s.Position() != static_cast<int64_t>(file.size()) - 7);  // before "1 2 3"
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kynfuzz::Input in(data, size);
  const uint8_t sel = in.take<uint8_t>();
  if (sel & 1) AscHeader(in);
  else Readers(in, sel >> 1 & 3);
  return 0;
}
