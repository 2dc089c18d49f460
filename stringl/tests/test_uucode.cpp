// UU coding: known lines, round trips, leniency, and the standard tools.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kyn/stringl/uucode.h"
#include "kyntest/tempdir.h"

using namespace kyn;
using namespace std::literals;

namespace {

// Tests the UU coding of byte strings held as UTF-16 code units, one unit per byte. It checks
// fixed lines, the 45-byte line length, round trips over every length below 200 and all 256 byte
// values, and rejected input and framing lines. When the standard uuencode and uudecode tools are
// installed, it also exchanges data with them. The helpers convert between code-unit strings and
// raw bytes and make repeatable pseudo-random data.
String Bytes(const std::string& b) {
  String s;
  for (unsigned char c : b) s += static_cast<char16_t>(c);
  return s;
}

std::string ToBytes(StringView s) {
  std::string b;
  for (char16_t c : s) b += static_cast<char>(c);
  return b;
}

// Each step is a linear congruential update of seed that wraps as unsigned arithmetic, and bits 16
// to 23 of the result give the next byte, so the same n and seed always give the same string.
String Pseudo(size_t n, unsigned seed) {
  String s;
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    s += static_cast<char16_t>((seed >> 16) & 0xFF);
  }
  return s;
}

// std::system yields 0 only when the shell exits with 0, which command -v does when the name
// resolves; its output is discarded.
bool HaveTool(const char* name) {
  return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

}  // namespace

TEST(UUCode, KnownLines) {
  EXPECT_EQ(UUEncodeStr(u"Cat"), u"#0V%T");
  EXPECT_EQ(UUEncodeStr(u"a"), u"!80``");  // zero bits as "`", never a blank
  EXPECT_EQ(UUEncodeStr(u""), u"");
  EXPECT_EQ(UUDecodeStr(u"#0V%T"), u"Cat");
  EXPECT_EQ(UUDecodeStr(u"!80  "), u"a");  // blanks for zero are read too
  EXPECT_EQ(UUDecodeStr(u"!80"), u"a");    // stripped trailing blanks
}

TEST(UUCode, LinesOfFortyFiveBytes) {
  const String s = Pseudo(100, 1);
  const String enc = UUEncodeStr(s);
  // 45 + 45 + 10 bytes: "M" lines of 61 characters, then "*" + 16.
  ASSERT_EQ(enc.size(), 61u + 1 + 61 + 1 + 17);
  // The length character is 32 plus the byte count, so 45 gives 'M' and 10 gives '*'; indexes 62
  // and 124 are the first characters after each newline.
  EXPECT_EQ(enc[0], u'M');
  EXPECT_EQ(enc[62], u'M');
  EXPECT_EQ(enc[124], u'*');
  EXPECT_EQ(enc.find(u' '), String::npos);
  EXPECT_EQ(UUDecodeStr(enc), s);
}

TEST(UUCode, RoundTripEveryLength) {
  for (size_t n = 0; n < 200; ++n) {
    const String s = Pseudo(n, static_cast<unsigned>(n) + 7);
    ASSERT_EQ(UUDecodeStr(UUEncodeStr(s)), s) << n;
  }
  String all;
  for (unsigned c = 0; c < 256; ++c) all += static_cast<char16_t>(c);
  EXPECT_EQ(UUDecodeStr(UUEncodeStr(all)), all);
}

TEST(UUCode, InvalidInput) {
  EXPECT_EQ(UUEncodeStr(u"a\u0100"), u"");  // not a byte string
  EXPECT_EQ(UUDecodeStr(u"#0v%T"), u"");    // "v" is outside 32..96
  EXPECT_EQ(UUDecodeStr(u"\x7f" u"abc"), u"");
  EXPECT_EQ(UUDecodeStr(u""), u"");
}

TEST(UUCode, FramesAndLineEnds) {
  EXPECT_EQ(UUDecodeStr(u"begin 644 cat.txt\r\n#0V%T\r\n`\r\nend\r\n"), u"Cat");
  EXPECT_EQ(UUDecodeStr(u"#0V%T\n\n#0V%T\n`\n#0V%T"), u"CatCat");  // stops at the zero-length line
  EXPECT_EQ(UUDecodeStr(u"#0V%T\nend\n#0V%T"), u"Cat");
}

TEST(UUCode, StandardUudecodeReadsOurLines) {
  if (!HaveTool("uudecode")) GTEST_SKIP() << "uudecode (sharutils) not installed";
  const kyntest::TempDir dir("uu");
  // The appended NUL, 0xFF, LF and CR bytes must come through as plain data; the s suffix keeps
  // the NUL inside the string.
  const String data = Pseudo(1000, 99) + u"\0\xFF\n\r"s;
  const std::string in = dir.Put("in.uu", "begin 644 out.bin\n" + ToBytes(UUEncodeStr(data)) + "\n`\nend\n");
  ASSERT_EQ(std::system(("uudecode -o " + dir.File("out.bin") + " " + in).c_str()), 0);
  EXPECT_EQ(Bytes(dir.Read("out.bin")), data);
}

TEST(UUCode, WeReadTheStandardUuencode) {
  if (!HaveTool("uuencode")) GTEST_SKIP() << "uuencode (sharutils) not installed";
  const kyntest::TempDir dir("uu");
  const String data = Pseudo(500, 5);
  const std::string in = dir.Put("in.bin", ToBytes(data));
  ASSERT_EQ(std::system(("uuencode " + in + " x > " + dir.File("out.uu")).c_str()), 0);
  EXPECT_EQ(UUDecodeStr(Bytes(dir.Read("out.uu"))), data);
}
