// Locale case mapping and comparison.
#include <gtest/gtest.h>

#include "kyn/platform/locale.h"

using namespace kyn;

TEST(Locale, CaseMappingBeyondAscii) {
  EXPECT_EQ(LocaleUpper(Utf8ToString("ärger straße ω")), Utf8ToString("ÄRGER STRASSE Ω"));
  EXPECT_EQ(LocaleLower(Utf8ToString("ÄRGER Ω ABC")), Utf8ToString("ärger ω abc"));
  EXPECT_EQ(LocaleUpper(u""), u"");
  const String lone = u"a\xD800z";  // a lone surrogate passes through
  EXPECT_EQ(LocaleUpper(lone), u"A\xD800Z");
  const String longText(5000, u'q');
  EXPECT_EQ(LocaleUpper(longText), String(5000, u'Q'));
}

TEST(Locale, CompareTextIgnoresCaseOnly) {
  EXPECT_EQ(LocaleCompareText(Utf8ToString("Ärger"), Utf8ToString("äRGER")), 0);
  EXPECT_TRUE(LocaleSameText(u"Hello", u"hELLO"));
  EXPECT_FALSE(LocaleSameText(u"resume", Utf8ToString("résumé")));
  EXPECT_LT(LocaleCompareText(u"apple", u"Banana"), 0);  // not code-unit order
  EXPECT_GT(LocaleCompareText(u"b", u"A"), 0);
  EXPECT_TRUE(LocaleSameText(u"", u""));
}

TEST(Locale, LowerCutPointSplitsWithoutChangingTheResult) {
  // Each text lowered in two pieces at the cut gives the lower case of the
  // whole: a final capital sigma depends on the letters before it, and a
  // combining mark or a surrogate pair must not be cut off.
  const char* texts[] = {
      "ODYSSEU\xce\xa3",              // sigma at the end: final form
      "A\xce\xa3 B",                  // sigma between letters and a blank
      "AB\xce\xa3\xce\xa3",
      "I\xcc\x87I\xcc\x87",           // combining dot above
      "ab\xf0\x90\x90\x80\xf0\x90\x90\x80",  // Deseret capitals, surrogate pairs
      "\xc4\xb0X",
      "plain ascii text",
  };
  for (const char* t : texts) {
    const String s = Utf8ToString(t);
    const size_t p = LocaleLowerCutPoint(s);
    ASSERT_LT(p, s.size()) << t;
    if (p == 0) continue;
    EXPECT_EQ(LocaleLower(s.substr(0, p)) + LocaleLower(s.substr(p)), LocaleLower(s)) << t << " cut at " << p;
  }
  EXPECT_EQ(LocaleLowerCutPoint(u"ab"), 1u);
  EXPECT_EQ(LocaleLowerCutPoint(u"a"), 0u);
  EXPECT_EQ(LocaleLowerCutPoint(u"\xD801\xDC00"), 0u);             // one surrogate pair
  EXPECT_EQ(LocaleLowerCutPoint(Utf8ToString("\xce\xa3\xce\xa3")), 0u);  // sigmas only
}
