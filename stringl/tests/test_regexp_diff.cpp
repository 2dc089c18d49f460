// TGrep's matcher against a direct transcription of the backtracking
// recursion, and the pathological patterns that make that recursion take
// exponential time.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "grep_reference.h"
#include "kyn/stringl.h"

using kyn::String;
using kyn::TGrep;
using kyn::TGrepToken;
using kyntest::Reference;

namespace {

String RandomText(std::mt19937& rng, const std::u16string& alphabet, size_t maxLen) {
  String s(rng() % (maxLen + 1), u' ');
  for (char16_t& c : s) c = alphabet[rng() % alphabet.size()];
  return s;
}

}  // namespace

TEST(GrepDifferential, FastMatcherEqualsPlainRecursion) {
  std::mt19937 rng(20261211);
  const std::u16string patternChars = u"aaabbA.*+??*[]^$()-\\";
  // Inputs hold a character above code 255, which only negated sets hold.
  int matches = 0, searches = 0;
  for (int round = 0; round < 4000; ++round) {
    const String pattern = RandomText(rng, patternChars, 12);
    const bool ignoreCase = rng() % 4 == 0;
    // Factor 0 always simulates; 1 (the default) and 4 start plain and
    // often switch over mid-search.
    for (int32_t factor : {0, 1, 4}) {
      TGrep g(nullptr);
      g.SetStopOnError(false);
      g.SetPlainSearchFactor(factor);
      g.SetIgnoreCase(ignoreCase);
      g.SetRegExp(pattern);
      Reference ref(g);
      std::mt19937 inputs(static_cast<uint32_t>(round));
      for (int i = 0; i < 6; ++i) {
        const String in = RandomText(inputs, u"aaabbcA\u4e2d", 16);
        const int32_t start = static_cast<int32_t>(inputs() % (in.size() + 4)) - 1;
        g.SetSearchStartPos(start);
        int32_t pos = -5, refPos = -5;
        const bool got = g.MatchString(in, pos);
        const bool want = ref.MatchString(in, start, refPos);
        const std::string where = kyn::StringToUtf8(pattern) + " in " + kyn::StringToUtf8(in) +
                                  " from " + std::to_string(start) + " factor " + std::to_string(factor);
        ASSERT_EQ(got, want) << where;
        ASSERT_EQ(pos, refPos) << where;
        ASSERT_EQ(g.MatchStartPos(), ref.StartPos()) << where;
        ASSERT_EQ(g.MatchEndPos(), ref.EndPos()) << where;
        for (int32_t k = 1; k <= g.NrOfRegExpTokens(); ++k)
          ASSERT_EQ(g.GetRegExpToken(k).ValidFrom, ref.ValidFrom(k)) << where << " token " << k;
        ++searches;
        matches += got;
      }
    }
  }
  // The random cases must exercise both outcomes.
  EXPECT_GT(matches, searches / 10);
  EXPECT_LT(matches, searches - searches / 10);
}

TEST(GrepDifferential, PathologicalPatternsStayExact) {
  // Small enough for the plain recursion, large enough to need the table.
  struct Case {
    const char* pattern;
    std::u16string input;
  } cases[] = {
      {"a*a*a*a*a*a*b", std::u16string(18, u'a')},
      {"a*a*a*a*a*a*b", std::u16string(18, u'a') + u"b"},
      {"(aa)*a*.*a+a?(aa)+c", std::u16string(16, u'a')},
      {"x.*.*.*.*.*y$", u"x" + std::u16string(14, u'y') + u"z"},
      {"[ab]*[ab]*a+b?[ab]*c", u"ababbabababaabab"},
  };
  for (const Case& c : cases) {
    TGrep g(nullptr);
    g.SetRegExp(kyn::Utf8ToString(c.pattern));
    Reference ref(g);
    int32_t pos = 0, refPos = 0;
    const bool got = g.MatchString(c.input, pos);
    ASSERT_EQ(got, ref.MatchString(c.input, 1, refPos)) << c.pattern;
    EXPECT_EQ(pos, refPos) << c.pattern;
    EXPECT_EQ(g.MatchEndPos(), ref.EndPos()) << c.pattern;
    for (int32_t k = 1; k <= g.NrOfRegExpTokens(); ++k)
      EXPECT_EQ(g.GetRegExpToken(k).ValidFrom, ref.ValidFrom(k)) << c.pattern << " token " << k;
  }
}

TEST(GrepDifferential, PathologicalPatternOnALongInputFinishes) {
  TGrep g(nullptr);
  g.SetRegExp(u"a*a*a*a*a*a*a*a*b");
  String in(100000, u'a');
  int32_t pos = 0;
  EXPECT_FALSE(g.MatchString(in, pos));
  EXPECT_EQ(pos, 100001);  // token 1 passes at every start, the last is L + 1
  for (int32_t k = 1; k <= 8; ++k) EXPECT_EQ(g.GetRegExpToken(k).ValidFrom, 100001) << k;
  EXPECT_EQ(g.GetRegExpToken(9).ValidFrom, 0);  // "b" never passed

  in.back() = u'b';
  EXPECT_TRUE(g.MatchString(in, pos));
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(g.MatchEndPos(), 100000);

  // Quantified sets and groups in the middle, anchored at the end.
  g.SetRegExp(u"[a]*(a)*.*[ab]+a?.*c$");
  in.back() = u'a';
  EXPECT_FALSE(g.MatchString(in, pos));
}

TEST(GrepDifferential, HostilePatternOnALongLine) {
  // 62 x "a*" then "b": the largest pattern of its kind (63 tokens). Plain
  // backtracking never finishes on such a line; the simulation must give
  // the result the backtracking search defines.
  std::u16string pattern;
  for (int i = 0; i < 62; ++i) pattern += u"a*";
  pattern += u"b";
  TGrep g(nullptr);
  g.SetRegExp(pattern);
  ASSERT_EQ(g.NrOfRegExpTokens(), 63);
  const int32_t L = 30000;
  String in(static_cast<size_t>(L), u'a');
  int32_t pos = 0;
  EXPECT_FALSE(g.MatchString(in, pos));
  EXPECT_EQ(pos, L + 1);  // the last start, where every "a*" passed last
  for (int32_t k = 1; k <= 62; ++k) ASSERT_EQ(g.GetRegExpToken(k).ValidFrom, L + 1) << k;
  EXPECT_EQ(g.GetRegExpToken(63).ValidFrom, 0);

  // A "b" in the middle: every "a*" but the last matches empty at 1.
  in[20000] = u'b';
  EXPECT_TRUE(g.MatchString(in, pos));
  EXPECT_EQ(pos, 1);
  EXPECT_EQ(g.MatchEndPos(), 20001);
  for (int32_t k = 1; k <= 62; ++k) ASSERT_EQ(g.GetRegExpToken(k).ValidFrom, 1) << k;
  EXPECT_EQ(g.GetRegExpToken(63).ValidFrom, 20001);

  // From a start behind the "b" nothing matches again; token 63 keeps the
  // position of its last pass in the earlier search.
  g.SetSearchStartPos(20003);
  EXPECT_FALSE(g.MatchString(in, pos));
  EXPECT_EQ(pos, L + 1);
  EXPECT_EQ(g.GetRegExpToken(63).ValidFrom, 20001);
}

TEST(GrepDifferential, StartScansOnLongLinesEqualPlainRecursion) {
  // Patterns whose first token lets the search jump to candidate starts (a
  // literal, a set, a "+" of one character, "^" and a literal), on lines long
  // enough for the block-wise scans, with candidates near both line ends.
  const char* patterns[] = {"ab",     "aab",     "b",      "abba+b",  "[b-c]",  "[bc]+a",  "[^a]a",
                            "b+a",    "a+b+$",   "(ab)+a", "^aab",    "^a",     "^ab+",    "[\\#e0-\\#ff]+b",
                            "c+a?b*", "ba*c",    "[a-b]+c", "^(ab)"};
  std::mt19937 rng(4711);
  for (const char* p : patterns) {
    TGrep g(nullptr);
    g.SetRegExp(kyn::Utf8ToString(p));
    ASSERT_EQ(g.LastError(), 0) << p;
    Reference ref(g);
    for (int i = 0; i < 300; ++i) {
      // Mostly "a", so that candidates are rare and the scans run long.
      String in = RandomText(rng, i % 2 ? u"aaaaaaaaaaaaab" : u"aaaaaaac\u00e5\u4e2db", 40 + rng() % 120);
      const int32_t start = static_cast<int32_t>(rng() % 20);
      g.SetSearchStartPos(start);
      int32_t pos = -5, refPos = -5;
      const bool got = g.MatchString(in, pos);
      const std::string where = std::string(p) + " in " + kyn::StringToUtf8(in) + " from " + std::to_string(start);
      ASSERT_EQ(got, ref.MatchString(in, start, refPos)) << where;
      ASSERT_EQ(pos, refPos) << where;
      ASSERT_EQ(g.MatchEndPos(), ref.EndPos()) << where;
      for (int32_t k = 1; k <= g.NrOfRegExpTokens(); ++k)
        ASSERT_EQ(g.GetRegExpToken(k).ValidFrom, ref.ValidFrom(k)) << where << " token " << k;
    }
  }
}

// ---- the automaton that caches the simulation's steps, against the
// simulation stepping alone (cache limit 0)

namespace {

// Patterns built from the items of the language, so that most compile and
// many are hard for plain backtracking: characters (one above code 255),
// ".", sets, groups and runs of literal characters (long ones keep many
// threads waiting), quantified or not, with "^" and "$" now and then.
String RandomPattern(std::mt19937& rng) {
  static const char16_t* const items[] = {
      u"a", u"b", u"c", u"A", u"\u4e2d", u".", u"[ab]", u"[^a]", u"[a-c]", u"[^\\#e0-\\#ff]", u"(ab)", u"(aab)",
      u"(ba)", u"()", u"ab", u"abc", u"(aaaaaaab)", u"aaaaaaaaaaaa", u"\\*", u"(a\u4e2d)"};
  static const char16_t* const quantifiers[] = {u"", u"", u"*", u"*", u"+", u"?"};
  String p = rng() % 6 == 0 ? u"^" : u"";
  for (int i = 0, count = 1 + static_cast<int>(rng() % 9); i < count; ++i) {
    p += items[rng() % std::size(items)];
    p += quantifiers[rng() % std::size(quantifiers)];
  }
  if (rng() % 6 == 0) p += u"$";
  return p;
}

// Runs one search on both and compares everything a search reports.
void ExpectSameSearch(TGrep& dfa, TGrep& sim, const String& in, int32_t start, const std::string& what) {
  dfa.SetSearchStartPos(start);
  sim.SetSearchStartPos(start);
  int32_t pos = -5, simPos = -5;
  const bool got = dfa.MatchString(in, pos);
  const bool want = sim.MatchString(in, simPos);
  const std::string where = kyn::StringToUtf8(dfa.RegExp()) + " in " + kyn::StringToUtf8(in) + " from " +
                            std::to_string(start) + (dfa.IgnoreCase() ? " ignoring case" : "") + " " + what;
  ASSERT_EQ(got, want) << where;
  ASSERT_EQ(pos, simPos) << where;
  ASSERT_EQ(dfa.MatchStartPos(), sim.MatchStartPos()) << where;
  ASSERT_EQ(dfa.MatchEndPos(), sim.MatchEndPos()) << where;
  for (int32_t k = 1; k <= dfa.NrOfRegExpTokens(); ++k)
    ASSERT_EQ(dfa.GetRegExpToken(k).ValidFrom, sim.GetRegExpToken(k).ValidFrom) << where << " token " << k;
}

struct Pair {
  TGrep dfa{nullptr}, sim{nullptr};
  explicit Pair(int64_t limit) {
    for (TGrep* g : {&dfa, &sim}) {
      g->SetStopOnError(false);
      g->SetPlainSearchFactor(0);  // straight to the bounded search
    }
    dfa.SetDfaCacheLimit(limit);
    sim.SetDfaCacheLimit(0);
  }
  void Set(const String& pattern, bool ignoreCase) {
    for (TGrep* g : {&dfa, &sim}) {
      g->SetIgnoreCase(ignoreCase);
      g->SetRegExp(pattern);
    }
  }
};

}  // namespace

TEST(GrepAutomaton, EqualsStepByStepSimulation) {
  // Each pattern searches several inputs of different lengths and from
  // different starts with one component, so that transitions built for one
  // input (near its end, at position 1) are taken again in another.
  std::mt19937 rng(977);
  Pair pair(TGrep(nullptr).DfaCacheLimit());
  int matches = 0, searches = 0;
  for (int round = 0; round < 3000; ++round) {
    pair.Set(RandomPattern(rng), rng() % 5 == 0);
    for (int i = 0; i < 8; ++i) {
      const String in = RandomText(rng, i % 2 ? u"aaaabbcA\u4e2d" : u"aaaaaaaaaaaab", i < 6 ? 24 : 200);
      const int32_t start = rng() % 3 ? 1 : static_cast<int32_t>(rng() % (in.size() + 3));
      ExpectSameSearch(pair.dfa, pair.sim, in, start, "");
      ++searches;
      matches += pair.dfa.MatchStartPos() > 0 && pair.dfa.MatchEndPos() >= pair.dfa.MatchStartPos() - 1;
    }
  }
  EXPECT_GT(matches, searches / 10);
}

TEST(GrepAutomaton, FullCacheClearsOrGivesUpWithTheSameResults) {
  // A cache of a few kilobytes holds a handful of states: long inputs fill
  // it many times over within one search, and it is cleared and rebuilt
  // (or, where that happens too often, given up). A limit of one byte
  // clears at every step. Results must not change.
  std::mt19937 rng(31337);
  for (const int64_t limit : {int64_t{1}, int64_t{6000}, int64_t{40000}}) {
    Pair pair(limit);
    for (int round = 0; round < 400; ++round) {
      pair.Set(RandomPattern(rng), false);
      for (int i = 0; i < 3; ++i) {
        const String in = RandomText(rng, u"aaaaaaabbc\u4e2d", 2000);
        ExpectSameSearch(pair.dfa, pair.sim, in, 1, "limit " + std::to_string(limit));
      }
    }
  }
}

TEST(GrepAutomaton, HostilePatternsOnLongLines) {
  // The patterns the automaton is for, on lines long enough that the
  // simulation alone takes a while: results of both, with the cache kept
  // from one line to the next.
  std::u16string stars;
  for (int i = 0; i < 62; ++i) stars += u"a*";
  const std::u16string patterns[] = {stars + u"b", u"(aa)*a*(aa)*a*(aa)*b$", u"[ab]*[ab]*a+b?[ab]*c",
                                     u"a.*b.*a.*b.*a.*c", u"^a*(ab)*[ab]*b"};
  for (const std::u16string& p : patterns) {
    Pair pair(TGrep(nullptr).DfaCacheLimit());
    pair.Set(p, false);
    String line(20000, u'a');
    ExpectSameSearch(pair.dfa, pair.sim, line, 1, "all a");
    for (const size_t at : {size_t{19999}, size_t{10000}, size_t{3}}) {
      line[at] = u'b';
      ExpectSameSearch(pair.dfa, pair.sim, line, 1, "b at " + std::to_string(at));
      ExpectSameSearch(pair.dfa, pair.sim, line, static_cast<int32_t>(at), "b at " + std::to_string(at));
    }
    line.back() = u'c';
    ExpectSameSearch(pair.dfa, pair.sim, line, 1, "c at the end");
  }
}

TEST(GrepAutomaton, TransitionsAreTakenOnlyWhereTheyWereMade) {
  // A transition depends on more than the state and the character: whether
  // the position is L + 1 (a character above code 255 must not stand for
  // it), whether it is position 1 (for "^"), whether a search still starts
  // there, and what the literals of two or more characters find there. Each
  // row searches its inputs in turn with one component, so that transitions
  // made by an earlier input meet the other context in a later one. In the
  // last row, lists of the same threads differ only in the bits of the
  // mirrored walk, and must be different states.
  struct Case {
    const char16_t* pattern;
    std::vector<std::pair<std::u16string, int32_t>> searches;  // input and SearchStartPos
  } cases[] = {
      {u"a$", {{u"a\u4e2da", 1}, {u"a\u4e2d", 1}, {u"\u4e2da", 1}}},
      {u"a[^b]*$", {{u"a\u4e2d\u4e2d", 1}, {u"a\u4e2db\u4e2d", 1}}},
      {u"(ab)*c", {{u"ababcxxxx", 1}, {u"ababxxxx", 1}, {u"abacxxxx", 1}, {u"abac", 1}, {u"aba", 1}, {u"c", 1}}},
      {u"x(abc)?(abcdef)+",
       {{u"xabcabcdefxxxx", 1}, {u"xabcabcdexxxx", 1}, {u"xabcabcxxxx", 1}, {u"xabcdefabcdef", 1}}},
      {u"^a*b", {{u"aab", 1}, {u"aab", 2}, {u"b", 1}, {u"ab", 2}}},
      {u"a.*b", {{u"aabab", 1}, {u"xaab", 1}, {u"aabab", 3}}},
      {u"b*a*b*$", {{u"ab", 1}, {u"ba\u4e2d", 1}, {u"ba", 2}}},
      {u"ac*(ab)*.b?c", {{u"abaab\u4e2d", 1}}},
  };
  for (const Case& c : cases) {
    Pair pair(TGrep(nullptr).DfaCacheLimit());
    pair.Set(c.pattern, false);
    for (const auto& [in, start] : c.searches) ExpectSameSearch(pair.dfa, pair.sim, in, start, "");
  }
}

TEST(GrepAutomaton, CacheMemoryStaysBelowTwiceTheLimit) {
  // Random patterns on long random lines make many states; the cache
  // must be cleared before its tables outgrow the limit (allowing for one
  // doubling of a table) and nothing must be left once the pattern changes.
  // Some patterns must fill the cache for the test to mean anything.
  std::mt19937 rng(4242);
  for (const int64_t limit : {int64_t{16000}, int64_t{30000}}) {
    Pair pair(limit);
    int filled = 0;
    for (int round = 0; round < 150; ++round) {
      pair.Set(RandomPattern(rng), false);
      ASSERT_EQ(pair.dfa.DfaCacheBytes(), 0);
      int64_t most = 0;
      for (int i = 0; i < 4; ++i) {
        ExpectSameSearch(pair.dfa, pair.sim, RandomText(rng, u"aaaabbc\u4e2d", 6000), 1,
                         "limit " + std::to_string(limit));
        most = std::max(most, pair.dfa.DfaCacheBytes());
        ASSERT_LE(pair.dfa.DfaCacheBytes(), 2 * limit + 4096) << kyn::StringToUtf8(pair.dfa.RegExp());
      }
      filled += most > limit;
    }
    EXPECT_GT(filled, 0) << "limit " << limit;
  }
}
