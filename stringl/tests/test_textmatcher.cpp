// The incremental matcher: feeding a text in blocks finds the same
// occurrences as feeding it one character at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "kyn/stringl/textmatcher.h"

using namespace kyn;

namespace {

char16_t Unit(char c) { return static_cast<unsigned char>(c); }
char16_t Unit(char16_t c) { return c; }

// Ends (index of the last character) of the occurrences reported by Feed.
template <typename CharT>
std::vector<size_t> EndsOneByOne(StringView Pattern, bool IgnoreCase, const std::basic_string<CharT>& Text) {
  TTextMatcher m(Pattern, IgnoreCase);
  std::vector<size_t> ends;
  for (size_t i = 0; i < Text.size(); ++i)
    if (m.Feed(Unit(Text[i]))) ends.push_back(i);
  return ends;
}

// The same through FeedUntilMatch, with the text cut into blocks of the
// given sizes (repeated).
template <typename CharT>
std::vector<size_t> EndsInBlocks(StringView Pattern, bool IgnoreCase, const std::basic_string<CharT>& Text,
                                 const std::vector<size_t>& Blocks) {
  TTextMatcher m(Pattern, IgnoreCase);
  std::vector<size_t> ends;
  const CharT* base = Text.data();
  size_t at = 0;
  for (size_t b = 0; at < Text.size(); ++b) {
    const size_t len = std::min(Blocks[b % Blocks.size()], Text.size() - at);
    const CharT* p = base + at;
    const CharT* last = p + len;
    while (p != last)
      if (m.FeedUntilMatch(p, last)) ends.push_back(static_cast<size_t>(p - base) - 1);
    at += len;
  }
  return ends;
}

}  // namespace

TEST(TextMatcher, BlocksFindWhatSingleCharactersFind) {
  struct Case {
    const char16_t* pattern;
    bool ignoreCase;
  };
  // First characters that are a letter (two byte values to look for when the
  // case is ignored), a non-letter, a character above 0xFF (no byte can be
  // it) and a self-overlapping pattern.
  const Case cases[] = {
      {u"ab", true}, {u"ab", false}, {u"Ab", true}, {u"<x", true}, {u"\u00e4b", false},
      {u"\u20acb", true}, {u"aab", true}, {u"a", false}, {u"", true},
  };
  std::mt19937 gen(7);
  const char16_t alphabet[] = {u'a', u'A', u'b', u'B', u'<', u'x', u'\u00e4', u'\u20ac'};
  for (const Case& c : cases) {
    for (int round = 0; round < 40; ++round) {
      std::u16string wide;
      std::string bytes;
      for (int i = 0; i < 300; ++i) {
        const char16_t ch = alphabet[gen() % 8];
        wide += ch;
        bytes += ch <= 0xFF ? static_cast<char>(ch) : 'x';
      }
      const std::vector<size_t> blocks{1 + gen() % 9, 1 + gen() % 64, 256};
      EXPECT_EQ(EndsInBlocks(c.pattern, c.ignoreCase, wide, blocks), EndsOneByOne(c.pattern, c.ignoreCase, wide))
          << StringToUtf8(c.pattern) << " round " << round;
      EXPECT_EQ(EndsInBlocks(c.pattern, c.ignoreCase, bytes, blocks), EndsOneByOne(c.pattern, c.ignoreCase, bytes))
          << StringToUtf8(c.pattern) << " round " << round;
    }
  }
}

TEST(TextMatcher, AnOccurrenceEndingOnTheLastCharacterOfABlock) {
  TTextMatcher m(u"END");
  const std::string block = "the end";
  const char* p = block.data();
  EXPECT_TRUE(m.FeedUntilMatch(p, block.data() + block.size()));
  EXPECT_EQ(p, block.data() + block.size());
  // A match begun in one block ends in the next.
  const std::string a = "xxe", b = "nd";
  p = a.data();
  EXPECT_FALSE(m.FeedUntilMatch(p, a.data() + a.size()));
  p = b.data();
  EXPECT_TRUE(m.FeedUntilMatch(p, b.data() + b.size()));
}
