// UTF-8 and Windows-1252 conversions.
#include <gtest/gtest.h>

#include "kyn/platform/string.h"

using namespace kyn;

// Characters of one, two, three and four bytes; 😀 becomes a surrogate pair and goes back to four
// bytes.
TEST(Utf8, RoundTripsEveryPlane) {
  const std::string text = "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a ä € 😀 z
  const String s = Utf8ToString(text);
  EXPECT_EQ(s, String(u"a\u00E4\u20AC\U0001F600z"));
  EXPECT_EQ(StringToUtf8(s), text);
}

// Each malformed sequence here yields exactly one U+FFFD, and valid bytes around it survive.
TEST(Utf8, MalformedInputBecomesReplacementCharacters) {
  struct Case {
    std::string in;
    String out;
  } cases[] = {
      {"\xC3", u"\uFFFD"},                  // cut short
      {"\xC0\xAF", u"\uFFFD"},              // overlong
      {"\xED\xA0\x80", u"\uFFFD"},          // encoded surrogate
      {"a\xFF" "b", u"a\uFFFDb"},           // invalid lead byte
      {"\xF4\x90\x80\x80", u"\uFFFD"},      // above U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToString(c.in), c.out) << c.in;
  // A lone surrogate cannot be written as UTF-8.
  EXPECT_EQ(StringToUtf8(String(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

// All 256 bytes survive the round trip, positions 0x80 to 0x9F included, where € and Ÿ lie.
TEST(Ansi, EveryByteRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const String wide = AnsiToString(all);
  ASSERT_EQ(wide.size(), 256u);
  EXPECT_EQ(StringToAnsi(wide), all);
  EXPECT_EQ(wide[0x80], u'\u20AC');
  EXPECT_EQ(wide[0x9F], u'\u0178');
  EXPECT_EQ(wide[0xE4], u'\u00E4');
}

TEST(Ansi, CharactersOutsideTheCodePageAreReplaced) {
  EXPECT_EQ(WideCharToAnsi(u'\u20AC'), 0x80);
  // A character with no Windows-1252 byte gives -1, and StringToAnsi puts '?' or the given
  // character in its place.
  EXPECT_EQ(WideCharToAnsi(u'\u0100'), -1);
  EXPECT_EQ(StringToAnsi(u"x\u0100y\u4E2D"), "x?y?");
  EXPECT_EQ(StringToAnsi(u"\u0100", '_'), "_");
}

TEST(Utf8, DecodingIntoAStringAndItsLength) {
  // Long ASCII runs, every sequence length, broken sequences among them.
  const std::string texts[] = {
      "",
      "plain ASCII longer than one word of eight bytes",
      ("a\xc3\xa9" "bcdefghijk\xe2\x82\xac\xf0\x9f\x98\x80z"),
      ("\xc3 x\xe2\x82 \xed\xa0\x80\xf4\x90\x80\x80\x80\x80" "end"),
      std::string(1000, 'q') + "\xf0\x9f\x98\x80",
  };
  // out starts non-empty, so the two-argument form must replace its content, not append to it.
  String out = u"old content";
  for (const std::string& t : texts) {
    const String whole = Utf8ToString(t);
    Utf8ToString(t, out);
    EXPECT_EQ(out, whole) << t;
    // The length must equal the decoded size, malformed sequences included.
    EXPECT_EQ(Utf8ToStringLength(t), whole.size()) << t;
  }
  EXPECT_EQ(Utf8ToString("\xc3 x\xe2\x82 \xed\xa0\x80"), u"\uFFFD x\uFFFD \uFFFD");
}
