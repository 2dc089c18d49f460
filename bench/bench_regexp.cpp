// TGrep against std::regex (ECMAScript, optimize) and RE2 on patterns that
// mean the same in all three, against RE2 on patterns that make plain
// backtracking take exponential time, and TGrep alone on one of those at
// growing lengths.
//
// The shared patterns run over about 10 MB of generated text split into
// lines, the way a grep uses the matcher: each implementation gets the lines
// ready in its own string type (UTF-16 for TGrep, 8-bit for std::regex and
// RE2), prepared outside the timing, and one iteration searches every line
// once (TGrep::MatchString, std::regex_search, RE2::PartialMatch) and counts
// the lines that match. The counts must agree. Only whether and where a line matches is compared;
// the two engines do not promise the same match end.
#include <benchmark/benchmark.h>
#include <re2/re2.h>

#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "kyn/stringl.h"

namespace {

struct Text {
  std::vector<std::string> lines8;
  std::vector<kyn::String> lines16;
};

// About 10 MB of log lines of random lower-case words and digits; some lines
// hold "needle", "abc<digits>x" or a time "hh:mm", some start with "key=" or
// "Copyright", and some hold "Copyright" further on.
const Text& TenMegabytes() {
  static const Text text = [] {
    Text t;
    std::mt19937 rng(42);
    size_t total = 0;
    const char* words[] = {"alpha", "beta", "abc", "key", "value", "x", "needl", "data", "42", "abc12"};
    while (total < 10u * 1000 * 1000) {
      std::string line;
      const unsigned kind = rng() % 40;
      if (kind == 0) line = "key=";
      if (kind == 3) line = "Copyright (c) " + std::to_string(1990 + rng() % 35) + " ";
      if (kind == 4) line = "see Copyright ";
      while (line.size() < 40 + rng() % 60) {
        line += words[rng() % std::size(words)];
        line += (rng() % 7 == 0) ? "=" : " ";
        if (kind == 1 && line.size() > 30) line += "needle ";
        if (kind == 2 && line.size() > 20) line += "abc" + std::to_string(rng() % 100000) + "x ";
        if (kind == 5 && line.size() > 50) line += std::to_string(rng() % 24) + ":" + std::to_string(rng() % 60) + " ";
      }
      total += line.size() + 1;
      t.lines16.push_back(kyn::Utf8ToString(line));
      t.lines8.push_back(std::move(line));
    }
    return t;
  }();
  return text;
}

int64_t CountKyn(kyn::TGrep& g) {
  int64_t n = 0;
  for (const kyn::String& line : TenMegabytes().lines16) {
    int32_t pos = 0;
    n += g.MatchString(line, pos);
  }
  return n;
}

int64_t CountStd(const std::regex& re) {
  int64_t n = 0;
  for (const std::string& line : TenMegabytes().lines8) n += std::regex_search(line, re);
  return n;
}

int64_t CountRe2On(const Text& text, const re2::RE2& re) {
  int64_t n = 0;
  for (const std::string& line : text.lines8) n += re2::RE2::PartialMatch(line, re);
  return n;
}

int64_t CountRe2(const re2::RE2& re) { return CountRe2On(TenMegabytes(), re); }

void RunKyn(benchmark::State& state, const std::string& pattern) {
  const std::regex re(pattern, std::regex::ECMAScript | std::regex::optimize);
  const int64_t expected = CountStd(re);
  kyn::TGrep g(nullptr);
  g.SetRegExp(kyn::Utf8ToString(pattern));
  int64_t got = 0;
  for (auto _ : state) {
    got = CountKyn(g);
    benchmark::DoNotOptimize(got);
  }
  if (got != expected) state.SkipWithError("TGrep and std::regex disagree on the matching lines");
  state.counters["lines_matched"] = static_cast<double>(got);
}

void RunStd(benchmark::State& state, const std::string& pattern) {
  TenMegabytes();
  const std::regex re(pattern, std::regex::ECMAScript | std::regex::optimize);
  int64_t got = 0;
  for (auto _ : state) {
    got = CountStd(re);
    benchmark::DoNotOptimize(got);
  }
  state.counters["lines_matched"] = static_cast<double>(got);
}

void RunRe2(benchmark::State& state, const std::string& pattern) {
  const re2::RE2 re(pattern);
  if (!re.ok()) state.SkipWithError("RE2 rejects the pattern");
  const std::regex stdRe(pattern, std::regex::ECMAScript | std::regex::optimize);
  const int64_t expected = CountStd(stdRe);
  int64_t got = 0;
  for (auto _ : state) {
    got = CountRe2(re);
    benchmark::DoNotOptimize(got);
  }
  if (got != expected) state.SkipWithError("RE2 and std::regex disagree on the matching lines");
  state.counters["lines_matched"] = static_cast<double>(got);
}

// Matching line starts must agree too, not only the counts.
bool SameStarts(const std::string& pattern) {
  kyn::TGrep g(nullptr);
  g.SetRegExp(kyn::Utf8ToString(pattern));
  const std::regex re(pattern, std::regex::ECMAScript | std::regex::optimize);
  const Text& t = TenMegabytes();
  for (size_t i = 0; i < t.lines8.size(); i += 97) {
    std::smatch m;
    int32_t pos = 0;
    const bool a = g.MatchString(t.lines16[i], pos);
    const bool b = std::regex_search(t.lines8[i], m, re);
    if (a != b || (a && pos != m.position(0) + 1)) return false;
  }
  return true;
}

void BM_Kyn(benchmark::State& state, const char* pattern) {
  if (!SameStarts(pattern)) state.SkipWithError("match starts differ");
  RunKyn(state, pattern);
}
void BM_Std(benchmark::State& state, const char* pattern) { RunStd(state, pattern); }
void BM_Re2(benchmark::State& state, const char* pattern) { RunRe2(state, pattern); }

#define KYN_REGEXP_GROUP(group, pattern)                                                                     \
  BENCHMARK_CAPTURE(BM_Kyn, group, pattern)->Name(#group "/kyn")->Unit(benchmark::kMillisecond);             \
  BENCHMARK_CAPTURE(BM_Std, group, pattern)->Name(#group "/std_regex")->Unit(benchmark::kMillisecond);       \
  BENCHMARK_CAPTURE(BM_Re2, group, pattern)->Name(#group "/re2")->Unit(benchmark::kMillisecond)

KYN_REGEXP_GROUP(literal, "needle");
KYN_REGEXP_GROUP(digits, "abc[0-9]+x");
KYN_REGEXP_GROUP(anchored, "^key=.*");
KYN_REGEXP_GROUP(copyright, "^Copyright");
KYN_REGEXP_GROUP(time, "[0-9]+:[0-9]+");

// Patterns that send plain backtracking into exponential (or high
// polynomial) time and TGrep to its bounded search, against RE2 only
// (std::regex backtracks as well; RE2 spells a group (?:...)). Each runs
// over one line of 4 MB of letters a (where it does not match, or, with a b
// at its end, does) or over the lines of TenMegabytes (where some match);
// the counts of matching lines and the first match start of each line must
// agree with RE2's. As for the shared patterns, one component searches in
// every iteration.
const Text& OneLine(std::string line) {
  static std::vector<std::unique_ptr<Text>> texts;
  texts.push_back(std::make_unique<Text>());
  texts.back()->lines16.push_back(kyn::Utf8ToString(line));
  texts.back()->lines8.push_back(std::move(line));
  return *texts.back();
}
const Text& FourMegabytesOfA() {
  static const Text& text = OneLine(std::string(4u * 1000 * 1000, 'a'));
  return text;
}
const Text& FourMegabytesOfAThenB() {
  static const Text& text = OneLine(std::string(4u * 1000 * 1000, 'a') + "b");
  return text;
}

struct Hostile {
  std::string kyn;
  std::string re2;
  const Text& (*text)();
};

std::string Stars62() {
  std::string p;
  for (int i = 0; i < 62; ++i) p += "a*";
  return p + "b";
}

// Whether and where each line matches, by RE2.
int64_t CheckWithRe2(const Hostile& h, const re2::RE2& re, kyn::TGrep& g) {
  const Text& t = h.text();
  int64_t n = 0;
  for (size_t i = 0; i < t.lines8.size(); ++i) {
    re2::StringPiece m;
    const bool a = re.Match(t.lines8[i], 0, t.lines8[i].size(), re2::RE2::UNANCHORED, &m, 1);
    int32_t pos = 0;
    const bool b = g.MatchString(t.lines16[i], pos);
    if (a != b || (a && pos != m.data() - t.lines8[i].data() + 1)) return -1;
    n += a;
  }
  return n;
}

void BM_HostileKyn(benchmark::State& state, const Hostile& h) {
  kyn::TGrep g(nullptr);
  g.SetRegExp(kyn::Utf8ToString(h.kyn));
  const re2::RE2 re(h.re2);
  const int64_t expected = CheckWithRe2(h, re, g);
  int64_t got = 0;
  for (auto _ : state) {
    got = 0;
    for (const kyn::String& line : h.text().lines16) {
      int32_t pos = 0;
      got += g.MatchString(line, pos);
    }
    benchmark::DoNotOptimize(got);
  }
  if (expected < 0 || got != expected) state.SkipWithError("TGrep and RE2 disagree on the matching lines");
  state.counters["lines_matched"] = static_cast<double>(got);
}

void BM_HostileRe2(benchmark::State& state, const Hostile& h) {
  const re2::RE2 re(h.re2);
  if (!re.ok()) state.SkipWithError("RE2 rejects the pattern");
  h.text();
  int64_t got = 0;
  for (auto _ : state) {
    got = CountRe2On(h.text(), re);
    benchmark::DoNotOptimize(got);
  }
  state.counters["lines_matched"] = static_cast<double>(got);
}

#define KYN_REGEXP_HOSTILE(group, kynPattern, re2Pattern, text)                                     \
  const Hostile hostile_##group{kynPattern, re2Pattern, text};                                       \
  BENCHMARK_CAPTURE(BM_HostileKyn, group, hostile_##group)->Name(#group "/kyn")->Unit(benchmark::kMillisecond); \
  BENCHMARK_CAPTURE(BM_HostileRe2, group, hostile_##group)->Name(#group "/re2")->Unit(benchmark::kMillisecond)

// The case the automaton was made for: 62 times "a*" then "b", not found
// and found 4 MB away.
KYN_REGEXP_HOSTILE(stars62, Stars62(), Stars62(), FourMegabytesOfA);
KYN_REGEXP_HOSTILE(stars62found, Stars62(), Stars62(), FourMegabytesOfAThenB);
// Quantified groups of two and three characters (the (a|aa)* of engines
// with alternation).
KYN_REGEXP_HOSTILE(groups, "(aa)*(aaa)*a*(aa)*(aaa)*a*(aa)*b", "(?:aa)*(?:aaa)*a*(?:aa)*(?:aaa)*a*(?:aa)*b",
                   FourMegabytesOfA);
// Quantified sets, one within the other, before a digit run and an x.
KYN_REGEXP_HOSTILE(classes, "[a-z]*[a-y]*[a-x]*[a-z]*[a-e]*[a-z]*[a-z]*[0-9]+x",
                   "[a-z]*[a-y]*[a-x]*[a-z]*[a-e]*[a-z]*[a-z]*[0-9]+x", TenMegabytes);
// A long chain of ".*" between letters.
KYN_REGEXP_HOSTILE(dotchain, "k.*e.*y.*v.*a.*l.*u.*e.*a.*b.*c", "k.*e.*y.*v.*a.*l.*u.*e.*a.*b.*c", TenMegabytes);
// Stars and sets before a rare pair of characters.
KYN_REGEXP_HOSTILE(starsets, "a*[ab]*.*[a-z]*b*.*[0-9]*.*a*=4", "a*[ab]*.*[a-z]*b*.*[0-9]*.*a*=4", TenMegabytes);

// a*a*a*a*a*a*a*a*b against n letters a: no match, every start fails. Plain
// backtracking needs time exponential in the number of a*; the bounded
// search keeps it linear in n.
void BM_Patho(benchmark::State& state) {
  kyn::TGrep g(nullptr);
  g.SetRegExp(u"a*a*a*a*a*a*a*a*b");
  const kyn::String in(static_cast<size_t>(state.range(0)), u'a');
  for (auto _ : state) {
    int32_t pos = 0;
    benchmark::DoNotOptimize(g.MatchString(in, pos));
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Patho)
    ->Name("patho/kyn")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
