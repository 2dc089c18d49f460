#include "kyn/filesys/textfiles.h"

#include "kyn/platform/locale.h"
#include "kyn/streams/streamio.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kyntest/failing_save.h"
#include "kyntest/tempdir.h"

namespace fs = std::filesystem;

namespace kyn {
namespace {

class TextFiles : public ::testing::Test {
 protected:

  // Writes the bytes to a file of the folder and returns its name.
  String Write(const std::string& bytes, const char* name = "f.txt") {
    tmp_.Put(name, bytes);
    return Name(name);
  }
  String Name(const char* name) const { return Utf8ToString(tmp_.File(name)); }
  std::string Read(const char* name) const { return tmp_.Read(name); }
  const kyntest::TempDir tmp_{"textfiles"};
  const fs::path dir_ = tmp_.Path();
};

TEST_F(TextFiles, CheckTextFileType) {
  const std::pair<std::string, TTextfileType> cases[] = {
      {std::string("\xEF\xBB\xBF\x41", 4), tftUTF8},
      {std::string("\xFF\xFE\x41\x00", 4), tftUnicode_le},
      {std::string("\xFE\xFF\x00\x41", 4), tftUnicode_be},
      {std::string("\xFF\xFE\x00\x00", 4), tftUnicode4_le},
      {std::string("\x00\x00\xFE\xFF", 4), tftUnicode4_be},
      {std::string("\xFF\xFE", 2), tftUnicode4_le},  // the missing bytes count as zero
      {"{\\rtf1\\ansi", tftRTF},
      {"{\\r", tftRTF},
      {"{\\x", tftUnknown},
      {"plain text\r\n", tftUnknown},
      {"", tftUnknown},
      {std::string("\xEF\xBB", 2), tftUnknown},
  };
  for (const auto& [bytes, type] : cases) EXPECT_EQ(CheckTextFileType(Write(bytes)), type) << bytes;
  EXPECT_THROW(CheckTextFileType(Name("missing")), EFOpenError);
}

struct AscCase {
  const char* text;
  int32_t result;
  const char* header;
  int32_t first, second;  // -99: left as it was
  int flags;              // bit 0 = flag 1 ... bit 3 = flag 4; -1: left as they were
};

constexpr int kKept = -1;

void ExpectHeader(const AscCase& c, int32_t result, const String& header, int32_t first, int32_t second,
                  const bool (&flags)[4]) {
  EXPECT_EQ(result, c.result) << c.text;
  EXPECT_EQ(header, Utf8ToString(c.header)) << c.text;
  EXPECT_EQ(first, c.first) << c.text;
  EXPECT_EQ(second, c.second) << c.text;
  for (int k = 0; k < 4; ++k) {
    const bool expected = c.flags == kKept ? true : ((c.flags >> k) & 1) != 0;
    EXPECT_EQ(flags[k], expected) << c.text << " flag " << k + 1;
  }
}

TEST_F(TextFiles, ReadHeaderOfASCFromFile) {
  const AscCase cases[] = {
      {"Test\r\n 5 \r\n7 rows\r\ntrue\tfalse  FALSE True\r\n1 2\r\n", 0, "Test", 5, 7, 0b1001},
      {"Test\n 5 \n7 rows\ntrue\tfalse  FALSE True\n", 0, "Test", 5, 7, 0b1001},
      {"h\n1\n2\nTRUEFALSETRUEFALSE\n", 0, "h", 1, 2, 0b0101},
      {"h\n1\n2\nTRUE YES TRUE TRUE\n", -3, "h", 1, 2, 0b0001},
      {"h\n1\n2\n  TRUE TRUE TRUE  \n", 0, "h", 1, 2, 0b0111},
      {"h\n1\n2\nfalse false false truest\n", 0, "h", 1, 2, 0b1000},
      {"h\n-12\n+3\nFALSE FALSE FALSE\n", 0, "h", -12, 3, 0},
      {"h\nx\n2\nTRUE TRUE TRUE TRUE\n", -1, "h", -99, -99, kKept},
      {"h\n1\n2x\nTRUE TRUE TRUE TRUE\n", -2, "h", 1, -99, kKept},
      {"h\n4294967296\n2\nTRUE TRUE TRUE TRUE\n", -1, "h", -99, -99, kKept},
      {"h\n1\n2\n", -3, "h", 1, 2, 0},
  };
  for (const auto& c : cases) {
    String header = u"old";
    int32_t first = -99, second = -99;
    bool flags[4] = {true, true, true, true};
    const int32_t r = ReadHeaderOfASC(Write(c.text), header, first, second, flags[0], flags[1], flags[2], flags[3]);
    ExpectHeader(c, r, header, first, second, flags);
  }
  String h;
  int32_t a = 0, b = 0;
  bool f1, f2, f3, f4;
  EXPECT_THROW(ReadHeaderOfASC(Name("missing"), h, a, b, f1, f2, f3, f4), EFOpenError);
}

TEST_F(TextFiles, ReadHeaderOfASCFromStream) {
  const AscCase cases[] = {
      // TABs do not separate the words here.
      {"Test\r\n 5 \r\n7 rows\r\ntrue\tfalse  FALSE True\r\n", -3, "Test", 5, 7, 0b0001},
      {"Test\r\n 5 \r\n7 rows\r\ntrue false  FALSE True\r\n", 0, "Test", 5, 7, 0b1001},
      // Line feeds alone: the line after a count is not swallowed.
      {"Test\n5\n7\nTRUE FALSE FALSE TRUE\n", 0, "Test", 5, 7, 0b1001},
      {"Test\n5 apples\n7\t\nTRUE FALSE FALSE TRUE\n", 0, "Test", 5, 7, 0b1001},
      {"T\x01" "ab\tc\r\nx\r\n-4\r\nFALSE TRUE FALSE\r\n", 0, "Tab\tc", 0, -4, 0b0010},
      {"h\n1\n2\nTRUE YES TRUE TRUE\n", -3, "h", 1, 2, 0b0001},
      {"", -3, "", 0, 0, 0},
  };
  for (const auto& c : cases) {
    TStringStream s{std::string_view(c.text)};
    String header = u"old";
    int32_t first = -99, second = -99;
    bool flags[4] = {true, true, true, true};
    const int32_t r = ReadHeaderOfASC(s, header, first, second, flags[0], flags[1], flags[2], flags[3]);
    ExpectHeader(c, r, header, first, second, flags);
  }
  // The stream is left after line 4.
  TStringStream s{std::string_view("h\r\n1\r\n2\r\nTRUE TRUE TRUE TRUE\r\ndata\r\n")};
  String header;
  int32_t first = 0, second = 0;
  bool f1, f2, f3, f4;
  ASSERT_EQ(ReadHeaderOfASC(s, header, first, second, f1, f2, f3, f4), 0);
  bool eos = false;
  EXPECT_EQ(ReadLnStream(s, eos, lemLF), u"data");
}

TEST_F(TextFiles, CountLinesInTextFile) {
  const std::pair<const char*, int32_t> cases[] = {
      {"", 0}, {"a", 1}, {"a\n", 1}, {"a\r\nb", 2}, {"\n\n", 2}, {"a\rb\r", 2}, {"a\r\n\r\nb\r\n", 3},
  };
  for (const auto& [text, lines] : cases) EXPECT_EQ(CountLinesInTextFile(Write(text)), lines) << text;

  // The open file is counted from its start and left there.
  TTextFile f;
  f.Reset(Write("one\r\ntwo\r\nthree"));
  f.ReadLn();
  f.ReadLn();
  EXPECT_EQ(CountLinesInTextFile(f), 3);
  EXPECT_EQ(f.ReadLn(), u"one");
  EXPECT_THROW(CountLinesInTextFile(Name("missing")), EFOpenError);
}

TEST_F(TextFiles, DetectStringInFile) {
  struct Case {
    const char* text;
    const char* sought;
    bool ignoreCase;
    int32_t limit;
    int32_t offset;
  };
  const Case cases[] = {
      {"0123456789\nabc\n", "abc", false, 100, 11},
      {"0123456789\r\nxxabcabc", "abc", false, 100, 13},
      {"abcdefghijkl", "cd", false, 5, 3},
      {"abcdefghijkl", "gh", false, 5, 0},
      {"abcd\nefgh", "gh", false, 7, 7},   // the limit itself is allowed
      {"abcd\nefgh", "gh", false, 6, 0},
      {"ab\ncd", "bc", false, 100, 0},       // no match across a line end
      {"Hello World", "WORLD", true, 100, 7},
      {"Hello World", "WORLD", false, 100, 0},
      {"aab", "ab", false, 100, 2},
      {"\xC4RGER", "\xC3\xA4rger", true, 100, 0},  // only ASCII letters fold
      {"abc", "", false, 100, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DetectStringInFile(Write(c.text), Utf8ToString(c.sought), c.ignoreCase, c.limit), c.offset)
        << c.text << " / " << c.sought;
  // Long lines: a match across the reading window, and offsets past it.
  const String longLine = Write(std::string(4093, 'x') + "needle" + std::string(9000, 'y') + "\r\nNEEDLE");
  EXPECT_EQ(DetectStringInFile(longLine, u"needle", false, 1 << 30), 4094);
  EXPECT_EQ(DetectStringInFile(longLine, u"needle", false, 4093), 0);
  EXPECT_EQ(DetectStringInFile(longLine, u"yyyn", true, 1 << 30), 0);
  EXPECT_EQ(DetectStringInFile(longLine, u"EEDL", false, 1 << 30), 4093 + 6 + 9000 + 2);
  EXPECT_THROW(DetectStringInFile(Name("missing"), u"x", false, 10), EFOpenError);
}

TEST_F(TextFiles, FindFirstMatchInTextFile) {
  struct Case {
    const char* text;  // UTF-8
    const char* sought;
    bool ignoreCase;
    int32_t pos;
    const char* line;
  };
  const Case cases[] = {
      {"eins\r\nzwei \xC3\x84RGER\r\n\xC3\xA4rger\r\n", "\xC3\xA4rger", true, 6, "zwei \xC3\x84RGER"},
      {"eins\r\nzwei \xC3\x84RGER\r\n\xC3\xA4rger\r\n", "\xC3\xA4rger", false, 1, "\xC3\xA4rger"},
      // İ folds to two code units; the position counts in the line as read.
      {"\xC4\xB0\xC4\xB0 Abc\n", "aBC", true, 4, "\xC4\xB0\xC4\xB0 Abc"},
      {"STRASSE\nStra\xC3\x9F" "e\n", "stra\xC3\x9F" "e", true, 1, "Stra\xC3\x9F" "e"},
      {"abc\n", "x", true, 0, ""},
      {"abc\n", "", false, 0, ""},
  };
  for (const auto& c : cases) {
    String line = u"junk";
    EXPECT_EQ(FindFirstMatchInTextFile(Write(c.text), Utf8ToString(c.sought), c.ignoreCase, line, TTextEncoding::Utf8),
              c.pos)
        << c.text;
    EXPECT_EQ(line, Utf8ToString(c.line)) << c.text;
  }
  // Files are Windows-1252 unless told otherwise.
  String line;
  EXPECT_EQ(FindFirstMatchInTextFile(Write("x \xC4RGER\r\n"), u"\u00e4rger", true, line), 3);
  EXPECT_EQ(line, u"x \u00c4RGER");
}

namespace {

// The first match as the whole line shows it, lowered at once where case is
// ignored: the 1-based position and the line, or 0.
int32_t FirstMatchOfWholeLines(const std::string& utf8, const String& sought, bool ignoreCase, String& found) {
  const String pattern = ignoreCase ? LocaleLower(sought) : sought;
  std::vector<size_t> source;
  for (size_t i = 0; i < utf8.size();) {
    const size_t end = std::min(utf8.find('\n', i), utf8.find('\r', i));
    const String line = Utf8ToString(utf8.substr(i, end == std::string::npos ? std::string::npos : end - i));
    i = end == std::string::npos ? utf8.size() : end + (utf8.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    size_t at = ignoreCase ? LocaleLowerMapped(line, source).find(pattern) : line.find(pattern);
    if (at == String::npos) continue;
    found = line;
    return static_cast<int32_t>((ignoreCase ? source[at] : at) + 1);
  }
  found.clear();
  return 0;
}

}  // namespace

TEST_F(TextFiles, FindFirstMatchInLongLines) {
  // Lines longer than the pieces a line is searched in (64 Ki characters),
  // with the sought text across the edge of a piece, folding that depends
  // on the neighbours (a final sigma) near it, and a long line before the
  // one that matches.
  const std::string piece(65536 - 3, 'a');
  const std::string sigma = "\xce\xa3";  // capital sigma: final or not
  const std::string texts[] = {
      piece + "NeedleX" + std::string(70000, 'b') + "\n",
      piece + "x" + sigma + " " + sigma + "\xce\xa3\xce\xa3 needle\r\n",
      std::string(200000, 'c') + "\r\n" + piece + "neeDle" + sigma + "\n",
      std::string(65535, 'd') + "\xf0\x90\x90\x80" + "needle\n",  // a surrogate pair on the edge
      std::string(300000, 'e') + "\rlast needle",
  };
  for (const std::string& text : texts) {
    const String file = Write(text);
    for (const bool ignoreCase : {false, true}) {
      for (const char* sought : {"needle", "x\xcf\x83 \xcf\x82", "NeedleX", ("\xf0\x90\x90\xa8" "needle")}) {
        String want, got = u"junk";
        const int32_t pos = FirstMatchOfWholeLines(text, Utf8ToString(sought), ignoreCase, want);
        EXPECT_EQ(FindFirstMatchInTextFile(file, Utf8ToString(sought), ignoreCase, got, TTextEncoding::Utf8), pos)
            << text.size() << " " << sought << " " << ignoreCase;
        EXPECT_TRUE(got == want) << text.size() << " " << sought << " " << ignoreCase;
      }
    }
  }
}

namespace {

// Peak resident memory, in KB, of a child process that runs Fn.
template <class Fn>
long ChildPeakKb(Fn F) {
  const pid_t pid = fork();
  if (pid == 0) {
    F();
    _exit(0);
  }
  int st = 0;
  rusage usage{};
  EXPECT_EQ(wait4(pid, &st, 0, &usage), pid);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  return usage.ru_maxrss;
}

}  // namespace

TEST_F(TextFiles, FindFirstMatchIgnoringCaseInALongLineStaysNearTheFileSize) {
  // One line of 16 MB: without a match the search holds a piece of it, with
  // a match the line found (two bytes per character) and little more.
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "freed memory stays in the address sanitizer's quarantine";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "freed memory stays in the address sanitizer's quarantine";
#endif
#endif
  const size_t size = 16 << 20;
  const String miss = Write(std::string(size, 'q') + "\n", "miss.txt");
  const String hit = Write(std::string(size, 'q') + "Needle", "hit.txt");
  const long base = ChildPeakKb([] {});
  const long missKb = ChildPeakKb([&] {
    String line;
    if (FindFirstMatchInTextFile(miss, u"NEEDLE", true, line) != 0) _exit(1);
  });
  const long hitKb = ChildPeakKb([&] {
    String line;
    if (FindFirstMatchInTextFile(hit, u"NEEDLE", true, line) != static_cast<int32_t>(size) + 1) _exit(1);
    if (line.size() != size + 6) _exit(1);
  });
  const long fileKb = static_cast<long>(size / 1024);
  EXPECT_LT(missKb - base, 8 * 1024) << "peak KB without the search: " << base;
  EXPECT_LT(hitKb - base, 2 * fileKb + 8 * 1024) << "peak KB without the search: " << base;
}

TEST_F(TextFiles, AppendToTextFile) {
  AppendToTextFile(Name("new.txt"), u"first");
  EXPECT_EQ(Read("new.txt"), "first\r\n");
  TStringList more;
  more.Add(u"second");
  more.Add(u"dritt\u00e9");
  AppendToTextFile(Name("new.txt"), more);
  EXPECT_EQ(Read("new.txt"), "first\r\nsecond\r\ndritt\xE9\r\n");
  AppendToTextFile(Name("new.txt"), u"\u00e9", TTextEncoding::Utf8);
  EXPECT_EQ(Read("new.txt"), "first\r\nsecond\r\ndritt\xE9\r\n\xC3\xA9\r\n");
}

TEST_F(TextFiles, AppendToTextFileRaisesUnlessTheFileIsMissing) {
  // An entry that exists but cannot be opened is reported as it is, never
  // replaced by a new file.
  fs::create_directory(dir_ / "sub");
  EXPECT_THROW(AppendToTextFile(Name("sub"), u"x"), EFOpenError);
  EXPECT_TRUE(fs::is_directory(dir_ / "sub"));
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
  EXPECT_THROW(AppendToTextFile(Name("dangling"), u"x"), EFOpenError);
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
  // A missing folder cannot be created in.
  EXPECT_THROW(AppendToTextFile(Name("no/such.txt"), u"x"), EFCreateError);
}

// An append that fails halfway (past a file-size limit, or refused in a
// folder the process may not write) raises and leaves the file as it was,
// without a partial last line.
TEST_F(TextFiles, FailedAppendToTextFileLeavesTheFileAsItWas) {
  const String longLine(5000, u'x');  // more than the child's file-size limit
  TStringList lines;
  for (int i = 0; i < 3; ++i) lines.Add(longLine);
  kyntest::ExpectFailedSavesRaise([&](const std::string& path) { AppendToTextFile(Utf8ToString(path), longLine); });
  kyntest::ExpectFailedSavesRaise([&](const std::string& path) { AppendToTextFile(Utf8ToString(path), lines); });
}

TEST_F(TextFiles, ReadNextWordInTextFile) {
  TTextFile f;
  f.Reset(Write("  alpha beta\r\n\r\n\tgamma\x01" "delta"));
  const char16_t* words[] = {u"alpha", u"beta", u"gamma", u"delta", u"", u""};
  for (const char16_t* w : words) EXPECT_EQ(ReadNextWordInTextFile(f), w);

  // The character that ends a word is consumed.
  f.Reset(Write("ab cd"));
  EXPECT_EQ(ReadNextWordInTextFile(f), u"ab");
  EXPECT_EQ(f.ReadChar(), u'c');
}

}  // namespace
}  // namespace kyn
