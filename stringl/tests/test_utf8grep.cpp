// Matching UTF-8 lines with TUtf8Grep: the required literals of a pattern,
// the byte search, and the same results as TGrep on the decoded line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kyn/stringl.h"
#include "kyn/stringl/utf8grep.h"

using kyn::String;
using kyn::TGrep;
using kyn::Utf8ToString;

namespace {

struct Compiled : TGrep {
  Compiled(const std::string& pattern, bool ignoreCase, int32_t start = 1) : TGrep(nullptr) {
    SetIgnoreCase(ignoreCase);
    SetRegExp(Utf8ToString(pattern));
    SetSearchStartPos(start);
  }
};

}  // namespace

TEST(Utf8Grep, RequiredLiterals) {
  const struct {
    const char* pattern;
    bool ignoreCase;
    std::vector<std::string> literals;
  } cases[] = {
      {"abc", false, {"abc"}},
      {"ABC", true, {"abc"}},
      {"x[0-9]+_t", false, {"x", "_t"}},
      {"static.inline", true, {"static", "inline"}},
      {"ab(cd)+ef", false, {"abcd", "cdef"}},
      {"ab(cd)*ef", false, {"ab", "ef"}},
      {"ab?c", false, {"a", "c"}},
      {"^a.*b$", false, {"a", "b"}},
      {"x+", false, {"x", "x"}},
      {"a()b", false, {"ab"}},
      {"\xc3\xa9t\xc3\xa9", false, {"\xc3\xa9t\xc3\xa9"}},
      // U+FFFD also stands for broken bytes, so it requires nothing.
      {"a\xef\xbf\xbd" "b", false, {"a", "b"}},
      {"[a-z]*", false, {}},
      {".", false, {}},
      {"", false, {}},
  };
  for (const auto& c : cases) {
    Compiled g(c.pattern, c.ignoreCase);
    ASSERT_EQ(g.LastError(), 0) << c.pattern;
    EXPECT_EQ(kyn::GrepRequiredLiterals(g), c.literals) << c.pattern;
  }
}

TEST(Utf8Grep, ByteFinderFindsTheFirstOccurrence) {
  // Long enough for the sixteen-at-a-time loop, with the needle at every
  // place near the edges of a block and near the end.
  for (const bool ignoreCase : {false, true}) {
    for (const std::string needle : {"q", "Zq", "needle", "n-e_E;d", "\xc3\xa9t\xc3\xa9"}) {
      for (size_t at = 0; at < 70; ++at) {
        std::string hay(70 + needle.size(), 'e');
        hay.replace(at, needle.size(), needle);
        std::string folded = hay;
        if (ignoreCase)
          for (char& ch : folded)
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
        const kyn::TByteFinder f(needle, ignoreCase);
        const char* first = folded.data();
        EXPECT_EQ(f.Find(first, first + folded.size()) - first, static_cast<ptrdiff_t>(at))
            << needle << " at " << at << " ignoreCase " << ignoreCase;
        // Cut off inside the needle: not found.
        EXPECT_EQ(f.Find(first, first + at + needle.size() - 1), first + at + needle.size() - 1);
      }
    }
  }
  const kyn::TByteFinder exact("Abc", false);
  const std::string hay = "abc aBc ABC Abc";
  EXPECT_EQ(exact.Find(hay.data(), hay.data() + hay.size()) - hay.data(), 12);
}

TEST(Utf8Grep, SameResultsAsTheDecodedLine) {
  const struct {
    const char* pattern;
    bool ignoreCase;
    int32_t start;
  } patterns[] = {
      {"abc", false, 1},           {"ABC", true, 1},          {"Abc", false, 1},
      {"x[0-9]+_t", false, 1},     {"STATIC.INLINE", true, 1}, {"e", false, 1},
      {"ab(cd)+ef", false, 1},     {"^ab", false, 1},          {"c$", false, 1},
      {"b*$", false, 1},           {"[^a-z]", false, 1},       {"\xc3\xa9t\xc3\xa9", false, 1},
      {"\xc3\xa9T\xc3\xa9", true, 1}, {"\xf0\x9f\x98\x80+x", false, 1}, {"a\xef\xbf\xbd", false, 1},
      {"ab", false, 3},            {"[a-z]*", false, 1},       {"", false, 1},
      {".b", false, 1},
  };
  const char* lines[] = {
      "abc",
      "xxABCxx",
      "zzz abcd ef abcdcdef",
      "static  inline STATIC INLINE",
      "x12_t x_t",
      "\xc3\xa9t\xc3\xa9 \xc3\xa9T\xc3\xa9 \xc3\x89T\xc3\x89",
      "\xf0\x9f\x98\x80\xf0\x9f\x98\x80x",
      // Broken bytes: a lone lead byte, a truncated sequence, an encoded
      // surrogate, each decoding to U+FFFD.
      "a\xc3 abc",
      ("\xe2\x82 e\xed\xa0\x80" "ab"),
      "a\xef\xbf\xbd",
      "ababab",
      "",
      "no match here",
  };
  for (const auto& p : patterns) {
    Compiled reference(p.pattern, p.ignoreCase, p.start), bytes(p.pattern, p.ignoreCase, p.start);
    ASSERT_EQ(reference.LastError(), 0) << p.pattern;
    kyn::TUtf8Grep g(bytes);
    for (const char* line : lines) {
      int32_t pos = 0;
      const bool want = reference.MatchString(Utf8ToString(line), pos);
      ASSERT_EQ(g.MatchLine(line), want) << p.pattern << " in " << line;
      if (!want) continue;
      EXPECT_EQ(g.MatchStartPos(), reference.MatchStartPos()) << p.pattern << " in " << line;
      EXPECT_EQ(g.MatchEndPos(), reference.MatchEndPos()) << p.pattern << " in " << line;
    }
  }
}

TEST(Utf8Grep, CandidatesPointAtTheRequiredBytes) {
  Compiled g("x[0-9]+_t", false);
  kyn::TUtf8Grep lines(g);
  const std::string text = "nothing\nx_t only\nhere x1_t\n";
  const char* first = text.data();
  const char* hit = lines.FindCandidate(first, first + text.size());
  // In the second line, the first that holds both literals; the first line
  // can be skipped.
  EXPECT_GE(hit - first, 8);
  EXPECT_LT(hit - first, 16);
  Compiled all(".", false);
  kyn::TUtf8Grep any(all);
  EXPECT_EQ(any.FindCandidate(first, first + text.size()), first);
}
