// Trimming, padding, searching, replacing, character classes and case.
#include <gtest/gtest.h>

#include <functional>

#include "kyn/stringl/strings.h"

using namespace kyn;

namespace {

// Each case holds a label, the value a call returned and the expected value; got is computed while
// the case list is built, so every call runs before ExpectAll compares anything.
struct StrCase {
  const char* what;
  String got;
  String want;
};

// Both sides are converted to UTF-8 before comparing, so a failing case prints its text and is
// named by its label.
void ExpectAll(const std::vector<StrCase>& cases) {
  for (const StrCase& c : cases)
    EXPECT_EQ(StringToUtf8(c.got), StringToUtf8(c.want)) << c.what;
}

}  // namespace

// The strip functions differ on all-blank input: StripLTBlanks empties "   ", but
// StripLeadingBlanks and StripTrailingBlanks keep one blank. Likewise StripTrailingChars keeps one
// x of "xxx" while StripLeadingChars empties it. Only spaces count as blanks, so a leading tab
// stays.
TEST(Strip, BlanksAndChars) {
  ExpectAll({
      {"LT both ends", StripLTBlanks(u"  a b  "), u"a b"},
      {"LT blanks only", StripLTBlanks(u"   "), u""},
      {"LT leaves tabs", StripLTBlanks(u"\ta"), u"\ta"},
      {"LT empty", StripLTBlanks(u""), u""},
      {"leading", StripLeadingBlanks(u"  a "), u"a "},
      {"leading blanks only keep one", StripLeadingBlanks(u"   "), u" "},
      {"leading empty", StripLeadingBlanks(u""), u""},
      {"trailing", StripTrailingBlanks(u" a  "), u" a"},
      {"trailing blanks only keep one", StripTrailingBlanks(u"   "), u" "},
      {"trailing chars", StripTrailingChars(u'x', u"axxx"), u"a"},
      {"trailing chars only c", StripTrailingChars(u'x', u"xxx"), u"x"},
      {"trailing chars none", StripTrailingChars(u'x', u"xa"), u"xa"},
      {"leading chars", StripLeadingChars(u'x', u"xxab"), u"ab"},
      {"leading chars only c", StripLeadingChars(u'x', u"xxx"), u""},
  });
}

// LeftString and RightString both cut a long string to its first characters; only their padding
// side differs. CenterString puts the odd blank on the right: "ab" in 5 gives 1 blank before and 2
// after. AbbrevString keeps max - 2 characters and adds "..", so "abcdefgh" at 5 gives "abc..". At
// max 1 or below it returns just "..", which is longer than max. MultiChar gives one character for
// a count of 0 or less. The Ensure functions leave empty input empty.
TEST(Pad, LeftRightCenterAbbrevMulti) {
  ExpectAll({
      {"left pads", LeftString(u"ab", 4), u"ab  "},
      {"left cuts", LeftString(u"abcdef", 3), u"abc"},
      {"left zero", LeftString(u"abc", 0), u""},
      {"right pads", RightString(u"ab", 4), u"  ab"},
      {"right cuts to first", RightString(u"abcdef", 3), u"abc"},
      {"center odd", CenterString(u"ab", 5), u" ab  "},
      {"center even", CenterString(u"ab", 6), u"  ab  "},
      {"center cuts", CenterString(u"abcdef", 3), u"abc"},
      {"center exact", CenterString(u"abc", 3), u"abc"},
      {"abbrev long", AbbrevString(u"abcdefgh", 5), u"abc.."},
      {"abbrev fits", AbbrevString(u"abc", 3), u"abc"},
      {"abbrev max 1", AbbrevString(u"abc", 1), u".."},
      {"abbrev negative", AbbrevString(u"", -1), u".."},
      {"multi 0", MultiChar(u'x', 0), u"x"},
      {"multi negative", MultiChar(u'x', -5), u"x"},
      {"multi 3", MultiChar(u'x', 3), u"xxx"},
      {"bkslash add", EnsureTrailingBkSlash(u"c:\\dir"), u"c:\\dir\\"},
      {"bkslash keep", EnsureTrailingBkSlash(u"c:\\"), u"c:\\"},
      {"bkslash empty", EnsureTrailingBkSlash(u""), u""},
      {"trailing char", EnsureTrailingChar(u'/', u"a"), u"a/"},
      {"trailing char empty", EnsureTrailingChar(u'/', u""), u""},
      {"leading char", EnsureLeadingChar(u'.', u"txt"), u".txt"},
      {"leading char keep", EnsureLeadingChar(u'.', u".txt"), u".txt"},
      {"leading char empty", EnsureLeadingChar(u'.', u""), u""},
  });
  // MultiChar caps its length at 255 characters, so 300 gives 255.
  EXPECT_EQ(MultiChar(u'x', 300).size(), 255u);
  // The result is a 1-based position, 0 when there is no non-blank. A tab counts as non-blank, so
  // "\t" gives 1.
  EXPECT_EQ(FindFirstNonBlank(u"  a"), 3);
  EXPECT_EQ(FindFirstNonBlank(u"   "), 0);
  EXPECT_EQ(FindFirstNonBlank(u""), 0);
  EXPECT_EQ(FindFirstNonBlank(u"\t"), 1);
}

// NumberedPos returns the 1-based position of the n-th occurrence counted from start. Occurrences
// do not overlap: in "xabyabab" they are 2, 5 and 7, and in "aaaa" the second "aa" starts at 3,
// not 2. A start below 1 acts as 1. Zero or negative n, an empty sub, a start past the end or
// fewer than n occurrences give 0. With ignore case only A-Z fold.
TEST(Search, NumberedPosAndPosLast) {
  struct {
    const char16_t* sub;
    const char16_t* s;
    int32_t start, n;
    bool ic;
    int32_t want;
  } cases[] = {
      {u"ab", u"xabyabab", 1, 2, false, 5},
      {u"ab", u"xabyabab", 3, 1, false, 5},
      {u"ab", u"xabyabab", 1, 3, false, 7},
      {u"ab", u"xabyabab", 1, 4, false, 0},
      {u"ab", u"xabyabab", 1, 0, false, 0},
      {u"ab", u"xabyabab", 1, -1, false, 0},
      {u"ab", u"xabyabab", -7, 1, false, 2},
      {u"ab", u"xabyabab", 9, 1, false, 0},
      {u"aa", u"aaaa", 1, 2, false, 3},  // no overlap
      {u"aa", u"aaaa", 2, 1, false, 2},
      {u"AB", u"xaBy", 1, 1, true, 2},
      {u"AB", u"xaBy", 1, 1, false, 0},
      {u"", u"abc", 1, 1, false, 0},
      {u"abc", u"ab", 1, 1, false, 0},
      {u"\u00C4", u"\u00E4\u00C4", 1, 1, true, 2},  // only A-Z fold
  };
  for (const auto& c : cases)
    EXPECT_EQ(NumberedPos(c.sub, c.s, c.start, c.n, c.ic), c.want)
        << StringToUtf8(c.sub) << " in " << StringToUtf8(c.s) << " start " << c.start << " n " << c.n;
  // PosLast returns 1, not 2, for "aa" in "aaa", so the overlapping occurrence at 2 is never
  // reported. An empty sub gives 0.
  EXPECT_EQ(PosLast(u"ab", u"xabyab"), 5);
  EXPECT_EQ(PosLast(u"aa", u"aaa"), 1);
  EXPECT_EQ(PosLast(u"q", u"abc"), 0);
  EXPECT_EQ(PosLast(u"", u"abc"), 0);
}

// StringIx returns a 1-based index, or 0 if absent. The two-argument form matches
// case-sensitively. In the three-argument form false ignores case, so "BETA" finds "Beta" at 2,
// the first such entry, and true matches exactly. An empty string finds an empty entry.
TEST(Search, StringIxAndCounting) {
  const TStrArray list{u"alpha", u"Beta", u"beta", u""};
  EXPECT_EQ(StringIx(u"beta", list), 3);
  EXPECT_EQ(StringIx(u"BETA", list), 0);
  EXPECT_EQ(StringIx(u"", list), 4);
  EXPECT_EQ(StringIx(u"BETA", false, list), 2);
  EXPECT_EQ(StringIx(u"BETA", true, list), 0);
  EXPECT_EQ(StringIx(u"x", TStrArray{}), 0);

  // The third argument true counts case-sensitively and false ignores case. Counts do not overlap,
  // so "aa" occurs twice in "aaaaa". Folding covers only A-Z, so a lower-case a-umlaut does not
  // count its capital.
  EXPECT_EQ(CountStringInString(u"aa", u"aaaaa", true), 2);
  EXPECT_EQ(CountStringInString(u"Ab", u"abAB ab", false), 3);
  EXPECT_EQ(CountStringInString(u"Ab", u"abAB ab", true), 0);
  EXPECT_EQ(CountStringInString(u"", u"abc", true), 0);
  EXPECT_EQ(CountCharInString(u'a', u"aAbA", true), 1);
  EXPECT_EQ(CountCharInString(u'a', u"aAbA", false), 3);
  EXPECT_EQ(CountCharInString(u'\u00E4', Utf8ToString("äÄ"), false), 1);

  // An empty string is never "all x".
  EXPECT_TRUE(TestAllChar(u"xxx", u'x'));
  EXPECT_FALSE(TestAllChar(u"xxy", u'x'));
  EXPECT_FALSE(TestAllChar(u"", u'x'));
}

// The list holds literal characters plus the tokens "//dig", "//lc", "//uc", "//31dwn" and
// "//128up", each naming a range. A single "/" is a literal: "/#/dig" lists "/", "#", "d", "i" and
// "g" and not the digits. StringContains is true if any character of s is a member, and
// StringContainsOtherThan is true if any is not. Characters above 255 are never members, in s or
// in the list.
TEST(CharClasses, TokensAndListedCharacters) {
  struct {
    const char16_t* s;
    const char16_t* list;
    bool contains, otherThan;
  } cases[] = {
      {u"abc1", u"//dig", true, true},
      {u"abc", u"//lc", true, false},
      {u"ABC", u"//uc", true, false},
      {u"ABC", u"//lc", false, true},
      {u"#", u"//dig//lc//uc//31dwn//128up", false, true},
      {u"#", u"/#/dig", true, false},  // "/", "#", "d", "i", "g" listed, not the digits
      {u"5", u"/#/dig", false, true},
      {u"aB", u"//lc//uc", true, false},
      {u"a\tb", u"//lc", true, true},
      {u"a\tb", u"//lc//31dwn", true, false},
      {u"\u00E9", u"//128up", true, false},
      {u"x", u"xyz", true, false},
      {u"x/", u"//lc", true, true},  // "/" of a token is not a member
      {u"/", u"///lc", true, false},  // the first "/" is a plain member
      {u"", u"//lc", false, false},
      {u"abc", u"", false, true},
      {u"\u4E2D", u"//128up", false, true},  // above 255: never a member
      {u"a", u"\u0161a", true, false},       // list character above 255 ignored
      {u"5", u"//dig//dig", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StringContains(c.s, c.list), c.contains) << StringToUtf8(c.s) << " / " << StringToUtf8(c.list);
    EXPECT_EQ(StringContainsOtherThan(c.s, c.list), c.otherThan)
        << StringToUtf8(c.s) << " / " << StringToUtf8(c.list);
  }
}

// The scan resumes after each inserted replacement, so it never searches the replacement again.
// That is why "aaa" with a to aa stops at six a's and "ab" to "aab" gives "aab". An empty find
// changes nothing. Ignore case affects matching only; the replacement is inserted as given.
// RemoveControlChars drops codes below 32 but keeps 0x7F. ReduceStringToAZ09 turns every character
// outside A-Z, a-z and 0-9 into an underscore.
TEST(Replace, ReplaceStringInString) {
  ExpectAll({
      {"plain", ReplaceStringInString(u"a-b-c", u"-", u"+", false), u"a+b+c"},
      {"grows, terminates", ReplaceStringInString(u"aaa", u"a", u"aa", false), u"aaaaaa"},
      {"no overlap", ReplaceStringInString(u"aaaa", u"aa", u"b", false), u"bb"},
      {"replacement not re-searched", ReplaceStringInString(u"ab", u"ab", u"aab", false), u"aab"},
      {"ignore case keeps replacement", ReplaceStringInString(u"xAbyaB", u"ab", u"Q", true), u"xQyQ"},
      {"case sensitive", ReplaceStringInString(u"xAbyab", u"ab", u"Q", false), u"xAbyQ"},
      {"delete", ReplaceStringInString(u"a--b", u"-", u"", false), u"ab"},
      {"empty find", ReplaceStringInString(u"abc", u"", u"x", false), u"abc"},
      {"not found", ReplaceStringInString(u"abc", u"z", u"x", false), u"abc"},
      {"char", ReplaceCharInString(u"a.b.c", u'.', u','), u"a,b,c"},
      {"remove char", RemoveCharInString(u"a.b.c", u'.'), u"abc"},
      {"remove controls", RemoveControlChars(u"a\tb\r\n\x1F c\x7F"), u"ab c\x7F"},
      {"az09", ReduceStringToAZ09(Utf8ToString("Grüße, Welt 42!")), u"Gr__e__Welt_42_"},
      {"fn83 allowed kept", ReduceStringToFN83CompliantChars(u"!#$%&'()-.09@AZ^_`az{}~"),
       u"!#$%&'()-.09@AZ^_`az{}~"},
      {"fn83 replaced", ReduceStringToFN83CompliantChars(Utf8ToString(" \"*+,/:;<=>?[\\]|\x7f\tä")), String(19, u'_')},
      {"reverse", ReverseString(u"abc"), u"cba"},
      {"reverse empty", ReverseString(u""), u""},
  });
}

// "\#" plus hex digits becomes that code, and a doubled backslash becomes one backslash that is
// not read together with what follows. Decoded output is never scanned again, so "\#5C\#41" gives
// a backslash and "A". "\#zzq" gives code 0 and "q": the two characters after "#" are consumed
// even when they are not hex digits. A single digit at the end still counts.
TEST(Replace, ProcessHexChars) {
  ExpectAll({
      {"escape", ProcessHexChars(u"A\\#42C"), u"ABC"},
      {"lower hex", ProcessHexChars(u"\\#4a"), u"J"},
      {"doubled backslash", ProcessHexChars(u"\\\\#41"), u"\\#41"},
      {"two doubled", ProcessHexChars(u"\\\\\\\\"), u"\\\\"},
      {"lone backslash kept", ProcessHexChars(u"a\\b"), u"a\\b"},
      {"last backslash kept", ProcessHexChars(u"ab\\"), u"ab\\"},
      {"result not re-read", ProcessHexChars(u"\\#5C\\#41"), u"\\A"},
      {"high code", ProcessHexChars(u"\\#E4"), u"\u00E4"},
      {"one digit at end", ProcessHexChars(u"x\\#7"), u"x\x07"},
      {"no digits", ProcessHexChars(u"\\#zzq"), String(1, u'\0') + u"q"},
      {"nothing after #", ProcessHexChars(u"\\#"), String(1, u'\0')},
  });
}

// A capital umlaut becomes the letter plus "e" only when a-z follows; at the end or before a
// digit, capital, umlaut or other character it becomes "E". ß expands to "ss" and µ to "u", and
// other characters stay unchanged.
TEST(Replace, ExpandDiphthongs) {
  ExpectAll({
      {"Äpfel", ExpandDiphthongs(Utf8ToString("Äpfel")), u"Aepfel"},
      {"ÄRGER", ExpandDiphthongs(Utf8ToString("ÄRGER")), u"AERGER"},
      {"Straße", ExpandDiphthongs(Utf8ToString("Straße")), u"Strasse"},
      {"small", ExpandDiphthongs(Utf8ToString("äöü")), u"aeoeue"},
      {"Ö at end", ExpandDiphthongs(Utf8ToString("Ö")), u"OE"},
      {"Ü before digit", ExpandDiphthongs(Utf8ToString("Ü1")), u"UE1"},
      {"Ü before Ü", ExpandDiphthongs(Utf8ToString("ÜÜber")), u"UEUeber"},
      {"Ü before ä (next not a-z)", ExpandDiphthongs(Utf8ToString("Üä")), u"UEae"},
      {"micro", ExpandDiphthongs(Utf8ToString("5µm")), u"5um"},
      {"others untouched", ExpandDiphthongs(Utf8ToString("é€")), Utf8ToString("é€")},
  });
}

// Every one of the 65536 codes is checked, so each predicate must be true exactly for its listed
// members. IsLetter is therefore ASCII only, while IsUmlaut also includes ß.
TEST(CharTests, Tables) {
  const std::pair<std::function<bool(char16_t)>, const char16_t*> tests[] = {
      {IsDigit, u"0123456789"},
      {IsLetter, u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {IsDigitLetter, u"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {IsHexChar, u"0123456789abcdefABCDEF"},
      {IsUmlaut, u"\u00E4\u00F6\u00FC\u00C4\u00D6\u00DC\u00DF"},
  };
  for (const auto& [fn, members] : tests) {
    const StringView m(members);
    for (unsigned c = 0; c < 0x10000; ++c)
      ASSERT_EQ(fn(static_cast<char16_t>(c)), m.find(static_cast<char16_t>(c)) != StringView::npos)
          << "code " << c << " members " << StringToUtf8(members);
  }
}

// A word starts after any character that is not a letter or digit, and digits do not start a new
// word, so "2nd" stays. Only a-z are raised, which leaves a leading a-umlaut as it is.
TEST(Case, CapitalizeString) {
  ExpectAll({
      {"words", CapitalizeString(u"hello world-wide 2nd"), u"Hello World-Wide 2nd"},
      {"digit first", CapitalizeString(u"1abc"), u"1abc"},
      {"umlaut starts word unchanged", CapitalizeString(Utf8ToString("äbc abc")), Utf8ToString("äbc Abc")},
      {"punctuation", CapitalizeString(u"(a)b.c"), u"(A)B.C"},
      {"tab separates", CapitalizeString(u"a\tb"), u"A\tB"},
  });
}

TEST(Case, IsAbbreviation) {
  struct {
    const char* s;
    bool want;
  } cases[] = {{"NASA", true}, {"USB3", true}, {"PhD", false}, {"Bus", false}, {"", false},
               {"A", false},   {"AB cd", false}, {"AB c", true}, {"A-B", false}, {"ABC.de", true}};
  for (const auto& c : cases) EXPECT_EQ(IsAbbreviation(Utf8ToString(c.s)), c.want) << c.s;
}

// ChangeCase swaps the case of every letter with full locale mapping. ß becomes "SS", so the
// result can be longer than the input; Greek letters swap too.
TEST(Case, ChangeCaseUsesLocaleRules) {
  EXPECT_EQ(ChangeCase(u"aBc1"), u"AbC1");
  EXPECT_EQ(ChangeCase(Utf8ToString("äÖ")), Utf8ToString("Äö"));
  EXPECT_EQ(ChangeCase(Utf8ToString("straße")), Utf8ToString("STRASSE"));  // full mapping of ß
  EXPECT_EQ(ChangeCase(Utf8ToString("Ωω")), Utf8ToString("ωΩ"));
  EXPECT_EQ(ChangeCase(u""), u"");
}

// The comparison ignores case, umlauts included, but accents make strings differ.
TEST(Case, EqualAnsiStrings) {
  EXPECT_TRUE(EqualAnsiStrings(u"abc", u"ABC"));
  EXPECT_TRUE(EqualAnsiStrings(Utf8ToString("Ärger"), Utf8ToString("äRGER")));
  EXPECT_FALSE(EqualAnsiStrings(u"abc", u"abd"));
  EXPECT_FALSE(EqualAnsiStrings(u"e", Utf8ToString("é")));  // accents count
  // Code 0 is a character, not an end: "ab" differs from "ab\0c".
  EXPECT_FALSE(EqualAnsiStrings(u"ab", StringView(u"ab\0c", 4)));  // code 0 does not end
  // Code 0 counts where it stands, though the locale passes over it.
  EXPECT_FALSE(EqualAnsiStrings(u"ab", StringView(u"a\0b", 3)));
  EXPECT_FALSE(EqualAnsiStrings(u"ab", StringView(u"ab\0", 3)));
  // Zeros in different places make strings differ even when the other characters match.
  EXPECT_FALSE(EqualAnsiStrings(StringView(u"a\0b\0", 4), StringView(u"a\0\0b", 4)));
  // With zeros in the same places, case is still ignored around them.
  EXPECT_TRUE(EqualAnsiStrings(StringView(u"AB\0c", 4), StringView(u"ab\0C", 4)));
  EXPECT_TRUE(EqualAnsiStrings(u"", u""));
}
