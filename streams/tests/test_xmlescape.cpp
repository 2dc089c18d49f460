// XML escaping and character references: the written form, the references
// read back, and the round trip of arbitrary code-unit sequences.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "kyn/streams/xmlescape.h"

using namespace kyn;

namespace {

String Units(std::initializer_list<char16_t> u) { return String(u); }

// Everything XMLEscape writes survives a Windows-1252 file byte for byte,
// holds no markup character and no control character.
void ExpectStorable(const String& escaped) {
  EXPECT_EQ(AnsiToString(StringToAnsi(escaped)), escaped);
  for (char16_t c : escaped) {
    EXPECT_GE(c, 0x20) << static_cast<int>(c);
    EXPECT_TRUE(c != u'<' && c != u'>' && c != u'"' && !(c >= 0x80 && c <= 0x9F)) << static_cast<int>(c);
  }
}

}  // namespace

TEST(XMLEscape, WrittenForm) {
  struct Case {
    String text;
    String escaped;
  };
  const Case cases[] = {
      {u"a & b <c> \"d\" 'e'", u"a &amp; b &lt;c&gt; &quot;d&quot; 'e'"},
      {u"line\r\nbreak\ttab", u"line&#13;&#10;break&#9;tab"},
      {Units({u'x', 0, u'y'}), u"x&#0;y"},
      {u"caf\u00e9 \u20ac \u0081\u009f\u007f", u"caf\u00e9 \u20ac &#129;&#159;\u007f"},
      {u"\u4e2d\U0001F600", u"&#20013;&#128512;"},
      {Units({0xD800, u'a', 0xDC00, 0xDBFF}), u"&#55296;a&#56320;&#56319;"},
      {Units({0xDC00, 0xD800}), u"&#56320;&#55296;"},  // a low then a high: two lone surrogates
      {u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XMLEscape(c.text), c.escaped) << StringToUtf8(c.escaped);
    ExpectStorable(XMLEscape(c.text));
  }
}

TEST(XMLUnescape, ReferencesRecognisedAndKept) {
  struct Case {
    String text;
    String plain;
  };
  const Case cases[] = {
      {u"&amp;&lt;&gt;&quot;&apos;", u"&<>\"'"},
      {u"&#65;&#x42;&#X43;&#x00000044;&#0000069;", u"ABCDE"},
      {u"&#0;", Units({0})},
      {u"&#xD800;&#56320;", Units({0xD800, 0xDC00})},
      {u"&#x1F600;&#1114111;", u"\U0001F600\U0010FFFF"},
      {u"&amp;lt;", u"&lt;"},  // one pass
      // Kept as they stand: unknown, wrong case, malformed, too large,
      // unterminated, too long a body.
      {u"&nbsp;&AMP;&#;&#x;&#12a;&#x110000;&#99999999999;&# 65;", u"&nbsp;&AMP;&#;&#x;&#12a;&#x110000;&#99999999999;&# 65;"},
      {u"a & b;&amp", u"a & b;&amp"},
      {u"&#" + String(29, u'0') + u"65;", u"A"},  // a body of 32 characters
      {u"&#" + String(30, u'0') + u"65;", u"&#" + String(30, u'0') + u"65;"},
      {u"&&amp;;", u"&&;"},
  };
  for (const Case& c : cases) EXPECT_EQ(XMLUnescape(c.text), c.plain) << StringToUtf8(c.text);
  EXPECT_EQ(XMLReferenceCode(u"#xd800"), 0xD800);
  EXPECT_EQ(XMLReferenceCode(u"lt"), u'<');
  EXPECT_EQ(XMLReferenceCode(u"auml"), -1);
}

// Every code-unit sequence comes back: all single units, all pairs of the
// interesting units, and random sequences weighted towards the awkward ones.
TEST(XMLEscape, ArbitraryCodeUnitsRoundTrip) {
  for (uint32_t u = 0; u <= 0xFFFF; ++u) {
    const String s(1, static_cast<char16_t>(u));
    ASSERT_EQ(XMLUnescape(XMLEscape(s)), s) << u;
  }
  const char16_t awkward[] = {0,      9,      u'&',   u';',   u'#',   u'<',   u'a',   0x7F,   0x80,
                              0x81,   0x9F,   0xA0,   0xFF,   0x20AC, 0xD7FF, 0xD800, 0xDBFF, 0xDC00,
                              0xDFFF, 0xE000, 0xFFFD, 0xFFFF};
  for (char16_t x : awkward)
    for (char16_t y : awkward) {
      const String s{x, y};
      ASSERT_EQ(XMLUnescape(XMLEscape(s)), s) << int(x) << " " << int(y);
    }
  std::mt19937 rng(20261212);
  for (int round = 0; round < 2000; ++round) {
    String s(rng() % 40, u' ');
    for (char16_t& c : s)
      c = rng() % 2 ? awkward[rng() % std::size(awkward)] : static_cast<char16_t>(rng() % 0x10000);
    const String e = XMLEscape(s);
    ASSERT_EQ(XMLUnescape(e), s) << round;
    ExpectStorable(e);
  }
}
