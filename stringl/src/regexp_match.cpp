// TGrep's matcher: the search of an input with the compiled tokens, by plain
// backtracking while it stays cheap and by a bounded simulation of the same
// search after that.
#include <algorithm>
#include <array>
#include <limits>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kyn/stringl/regexp_engine.h"

namespace kyn {

using namespace regexp_engine;

namespace {

constexpr size_t kNotFound = ~size_t{0};

// The index of the first occurrence of needle[0..m) (m >= 1) in
// hay[from..n), or kNotFound. Candidates must hold the first and the last
// character of the needle; eight of them are tested at once where SSE2 is
// part of the instruction set (it is on every x86-64).
size_t FindLiteral(const char16_t* hay, size_t n, size_t from, const char16_t* needle, size_t m) {
  if (m > n || from > n - m) return kNotFound;
  const size_t lastStart = n - m;
  const char16_t head = needle[0], tail = needle[m - 1];
  auto middleEquals = [&](size_t at) { return m <= 2 || std::equal(needle + 1, needle + m - 1, hay + at + 1); };
  size_t i = from;
#if defined(__SSE2__)
  if (m >= 2) {
    const __m128i vHead = _mm_set1_epi16(static_cast<short>(head));
    const __m128i vTail = _mm_set1_epi16(static_cast<short>(tail));
    // Both loads stay inside hay: i + 7 <= lastStart and i + m + 6 <= n - 1.
    for (; i + 8 <= lastStart + 1; i += 8) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + m - 1));
      auto mask = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, vHead), _mm_cmpeq_epi16(b, vTail))));
      while (mask != 0) {
        const size_t at = i + static_cast<size_t>(__builtin_ctz(mask)) / 2;
        if (middleEquals(at)) return at;
        mask &= mask - 1;  // each character sets two mask bits
        mask &= mask - 1;
      }
    }
  } else {
    const __m128i vHead = _mm_set1_epi16(static_cast<short>(head));
    for (; i + 8 <= lastStart + 1; i += 8) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
      const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(a, vHead)));
      if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask)) / 2;
    }
  }
#endif
  for (; i <= lastStart; ++i)
    if (hay[i] == head && hay[i + m - 1] == tail && middleEquals(i)) return i;
  return kNotFound;
}

}  // namespace

// ------------------------------------------------------------------ search

// One search over one input. The plain search is the backtracking recursion
// itself; it counts its token tests and gives up when they exceed a budget.
// The bounded simulation then finds the same result in time linear in the
// input and memory bounded by the pattern.
//
// The backtracking search visits calls match(p, k) in a fixed order: start
// positions ascending, and for every call its continuations in ascending
// position (a repetition loop tries the shortest repetition first). A call
// depends only on (p, k), so the simulation walks the input once, keeping the
// calls and repetition loops that are due at the current position (or wait
// for the characters of a literal or an item to pass) in one list, in the
// order the search would reach them. A state reached twice at the same
// position is explored by its first visitor only.
//  - After a failed search every token holds, in ValidFrom, the position of
//    its last passing call. RecordLastPasses finds these by walking the
//    mirrored order (starts descending, longest repetition first), in which
//    the last call of the search comes first: a thread carries one bit per
//    token telling whether it still comes before that token's earliest
//    passing call found so far. It also tells whether the search matches.
//  - FirstMatch follows the search's order and stops at the first success,
//    carrying the path of call positions (ValidFrom of every token).
struct TGrep::Search {
  TGrep& g;
  const char16_t* base;  // the input; position p is base[p - 1]
  int32_t L;
  int32_t n;
  int64_t budget = 0;
  bool aborted = false;

  Search(TGrep& grep, StringView in, int32_t len)
      : g(grep), base(in.data()), L(len), n(grep.FLengRegExp) {}

  char16_t At(int32_t p) const { return base[p - 1]; }

  // Length of the item of quantifier t at p, 0 when it does not occur there.
  int32_t Occurs(const TGrepToken& t, int32_t p) const {
    if (t.NumChars <= 0) {
      if (p > L) return 0;
      return (t.NumChars == 0 || IsMember(t, At(p))) ? 1 : 0;
    }
    return Equals(t, p) ? t.NumChars : 0;
  }

  bool Equals(const TGrepToken& t, int32_t p) const {
    const int32_t m = t.NumChars;
    if (p + m - 1 > L) return false;
    if (m == 1) return base[p - 1] == t.Params[1];  // the common case, without a call
    return std::equal(t.Params.data() + 1, t.Params.data() + 1 + m, base + (p - 1));
  }

  bool Test(const TGrepToken& t, int32_t p, int32_t k) const {
    switch (t.Action) {
      case taNormal: return t.NumChars == 0 ? p <= L + 1 : Equals(t, p);
      case taAnyByte: return p <= L;
      case taSet: return p <= L && IsMember(t, At(p));
      case taBol: return p == 1;
      case taEol: return p == L + 1 && k == n;
      case taMult0:
      case taOpti: return true;
      case taMult1: return Occurs(t, p) > 0;
    }
    return false;
  }

  // MatchEndPos when token t ends the pattern and passed its test at p.
  int32_t EndPos(const TGrepToken& t, int32_t p) const {
    switch (t.Action) {
      case taNormal: return p + t.NumChars - 1;
      case taAnyByte:
      case taSet: return p;
      case taEol: return L;
      case taBol: return 1;
      case taMult0:
      case taMult1: {
        if (t.NumChars == 0) return L;
        int32_t q = p;
        while (const int32_t l = Occurs(t, q)) q += l;
        return q - 1;
      }
      case taOpti:
        if (t.NumChars == 0) return p <= L ? p : L;
        return p + Occurs(t, p) - 1;
    }
    return p;
  }

  // The start positions first..last; token 1 lets the search skip the
  // starts where its test fails (they change nothing): a literal, a set, or
  // the first occurrence of a "+" item.
  int32_t NextStart(int32_t i, int32_t last) const {
    const TGrepToken& t = g.Tok(1);
    const bool some = t.Action == taMult1;
    if ((t.Action == taNormal || some) && t.NumChars > 0) {
      const size_t at = FindLiteral(base, static_cast<size_t>(L), static_cast<size_t>(i - 1), t.Params.data() + 1,
                                    static_cast<size_t>(t.NumChars));
      return at == kNotFound ? last + 1 : std::min(static_cast<int32_t>(at) + 1, last + 1);
    }
    if (t.Action == taSet || (some && t.NumChars < 0)) {
      i = SkipOutsideRange(i, std::min(last, L));
      while (i <= last && i <= L && !IsMember(t, At(i))) ++i;
      return i > L ? last + 1 : i;
    }
    if (some && i > L) return last + 1;  // "." needs a character
    return i;
  }

  // The first position from i on (i itself when it is past end) whose
  // character lies within FStartLo..FStartHi; positions before it cannot
  // hold a member of token 1's set.
  int32_t SkipOutsideRange(int32_t i, int32_t end) const {
#if defined(__SSE2__)
    if (g.FStartLo == 0 && g.FStartHi == 0xFFFF) return i;
    const __m128i lo = _mm_set1_epi16(static_cast<short>(g.FStartLo));
    const __m128i span = _mm_set1_epi16(static_cast<short>(g.FStartHi - g.FStartLo));
    const __m128i zero = _mm_setzero_si128();
    // c - lo (wrapping) exceeds hi - lo exactly for the codes outside; the
    // saturated difference is then not zero.
    for (; i + 7 <= end; i += 8) {
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i - 1));
      const __m128i outside = _mm_subs_epu16(_mm_sub_epi16(c, lo), span);
      const auto inside = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(outside, zero)));
      if (inside != 0) return i + static_cast<int32_t>(__builtin_ctz(inside)) / 2;
    }
#else
    static_cast<void>(end);
#endif
    return i;
  }

  // ---- plain search

  bool Plain(int32_t p, int32_t k) {
    if (--budget < 0) {
      aborted = true;
      return false;
    }
    TGrepToken& t = g.Tok(k);
    if (!Test(t, p, k)) return false;
    t.ValidFrom = p;
    if (k == n) {
      g.FMatchEndPos = EndPos(t, p);
      return true;
    }
    switch (t.Action) {
      case taNormal: return Plain(p + t.NumChars, k + 1);
      case taAnyByte:
      case taSet: return Plain(p + 1, k + 1);
      case taBol: return Plain(1, k + 1);
      case taMult0: return PlainLoop(p, k);
      case taMult1: return PlainLoop(p + Occurs(t, p), k);
      case taOpti: {
        if (Plain(p, k + 1)) return true;
        if (aborted) return false;
        const int32_t l = Occurs(t, p);
        return l > 0 && Plain(p + l, k + 1);
      }
      case taEol: break;
    }
    return false;
  }

  bool PlainLoop(int32_t q, int32_t k) {
    const TGrepToken& t = g.Tok(k);
    for (;;) {
      if (Plain(q, k + 1)) return true;
      if (aborted) return false;
      const int32_t l = Occurs(t, q);
      if (l == 0) return false;
      q += l;
    }
  }

  bool RunPlain(int32_t first, int32_t last) {
    const TGrepToken& t = g.Tok(1);
    const bool oneCharRun = t.Action == taMult1 && t.NumChars <= 1;
    for (int32_t i = NextStart(first, last); i <= last; i = NextStart(i + 1, last)) {
      if (Plain(i, 1)) return true;
      if (aborted) return false;
      if (oneCharRun) i = SkipRun(i, last);
    }
    return false;
  }

  // Token 1 repeats one character and failed at start i, where its run of
  // items ends before r. A later start j < r makes the calls of start i from
  // j + 1 on, in the same order, so it fails too and leaves every token as
  // start i left it, except token 1, which passes at j. Returns the last of
  // these starts, after marking token 1 there.
  int32_t SkipRun(int32_t i, int32_t last) {
    const TGrepToken& t = g.Tok(1);
    int32_t j = i;
    while (j < last && Occurs(t, j + 1) > 0) ++j;
    g.Tok(1).ValidFrom = j;
    return j;
  }

};

// The bounded simulation, set up only when a search needs it.
struct TGrep::Simulation : TGrep::Search {
  using Search::Search;


  // A call match(q, k) (Loop false) or the repetition loop of token k at q
  // (Loop true) that falls due once Wait more characters have passed.
  // FirstMatch keeps the path to it in Rec, LastPasses its bits in Mask.
  struct Thread {
    bool Loop;
    uint8_t k;
    uint16_t Wait;
    int32_t Rec;
    uint64_t Mask;
  };

  // The call positions of a path, as a tree of records shared between the
  // threads that continue it: the position of a passing call and the record
  // of the call before it. Reference counts free the records of dead paths,
  // so their number stays bounded by the threads alive.
  struct PathRec {
    int32_t Pos;
    int32_t Parent;  // -1 at token 1; the next free record once freed
    int32_t Refs;
  };

  // The one-character tests of the tokens as bit sets (bit k - 1 for token
  // k), so that the simulation tests a character once per position: the
  // tokens whose test (a set, ".", a one-character literal) or item (of a
  // quantifier) is one character that holds the code.
  bool tablesBuilt = false;
  uint64_t oneChar = 0;     // tokens tested through the tables
  uint64_t alwaysPass = 0;  // taMult0, taOpti, empty groups: their test passes
  std::array<uint64_t, 256> itemsByCode{};
  uint64_t itemsAboveFF = 0;  // ".", items "." and negated sets
  uint64_t itemsHere = 0;     // the tokens that hold the character at the current position

  static uint64_t Bit(int32_t k) { return uint64_t{1} << (k - 1); }

  void BuildItemTables() {
    tablesBuilt = true;
    for (int32_t k = 1; k <= n; ++k) {
      const TGrepToken& t = g.Tok(k);
      const bool quantifier = t.Action == taMult0 || t.Action == taMult1 || t.Action == taOpti;
      if (t.Action == taMult0 || t.Action == taOpti || (t.Action == taNormal && t.NumChars == 0))
        alwaysPass |= Bit(k);
      // The character class this token tests: -1 a set, 0 any, 1 a character.
      int32_t kind = 2;
      if (t.Action == taSet) kind = -1;
      else if (t.Action == taAnyByte) kind = 0;
      else if (t.Action == taNormal && t.NumChars == 1) kind = 1;
      else if (quantifier && t.NumChars <= 1) kind = t.NumChars;
      if (kind == 2) continue;
      oneChar |= Bit(k);
      for (int32_t c = 0; c < 256; ++c) {
        const bool holds = kind == 0 || (kind < 0 ? t.Params[static_cast<size_t>(c)] == kMember : t.Params[1] == c);
        if (holds) itemsByCode[static_cast<size_t>(c)] |= Bit(k);
      }
      if (kind == 0 || (kind < 0 && t.Negated)) itemsAboveFF |= Bit(k);
    }
  }

  uint64_t ItemsAt(char16_t c) const {
    if (c < 256) return itemsByCode[c];
    uint64_t r = itemsAboveFF;
    for (int32_t k = 1; k <= n; ++k) {
      const TGrepToken& t = g.Tok(k);
      if ((oneChar & Bit(k)) && t.NumChars == 1 && t.Action != taSet && t.Params[1] == c) r |= Bit(k);
    }
    return r;
  }

  // Test and Occurs at the current position of the simulation.
  bool TestHere(const TGrepToken& t, int32_t q, int32_t k) const {
    if (alwaysPass & Bit(k)) return true;
    if (oneChar & Bit(k)) return (itemsHere & Bit(k)) != 0;
    return Test(t, q, k);
  }
  int32_t OccursHere(const TGrepToken& t, int32_t q, int32_t k) const {
    if (oneChar & Bit(k)) return (itemsHere & Bit(k)) != 0 ? 1 : 0;
    return Occurs(t, q);
  }

  std::vector<Thread> due, later;  // the threads at this position, at the next
  std::array<int32_t, kMaxGrepTokens + 2> callSeen{}, loopSeen{};  // last position explored
  bool mirrored = false;  // RecordLastPasses rather than FirstMatch
  bool matched = false;   // RecordLastPasses met a passing call of the last token
  bool cut = false;       // a success ended the exploration at this position
  uint64_t passCut = 0;   // LastPasses: tokens whose earliest pass lies behind
  std::array<int32_t, kMaxGrepTokens + 1> lastPass{};
  std::vector<PathRec> recs;
  int32_t freeRec = -1;
  int32_t success = -1;  // record of the path that matched

  int32_t NewRec(int32_t pos, int32_t parent) {  // takes over a reference to parent
    int32_t r = freeRec;
    if (r >= 0) {
      freeRec = recs[static_cast<size_t>(r)].Parent;
      recs[static_cast<size_t>(r)] = {pos, parent, 1};
    } else {
      r = static_cast<int32_t>(recs.size());
      recs.push_back({pos, parent, 1});
    }
    return r;
  }
  void Acquire(int32_t r) {
    if (r >= 0) ++recs[static_cast<size_t>(r)].Refs;
  }
  void Release(int32_t r) {
    while (r >= 0 && --recs[static_cast<size_t>(r)].Refs == 0) {
      const int32_t parent = recs[static_cast<size_t>(r)].Parent;
      recs[static_cast<size_t>(r)].Parent = freeRec;
      freeRec = r;
      r = parent;
    }
  }

  // A thread is dropped: FirstMatch gives up its path.
  void Drop(const Thread& th) {
    if (!mirrored) Release(th.Rec);
  }
  // False when nothing that follows the thread can change the result.
  bool Alive(Thread& th) {
    if (cut) return false;
    if (mirrored) {
      th.Mask &= ~passCut;
      return th.Mask != 0;
    }
    return true;
  }

  Thread Continue(Thread th, bool loop, int32_t k) const {
    th.Loop = loop;
    th.k = static_cast<uint8_t>(k);
    return th;
  }

  // Explores the call match(q, k) of thread th, depth first in the order of
  // the search (or its mirror), queueing what waits for later characters.
  void ExploreCall(int32_t q, Thread th) {
    const int32_t k = th.k;
    int32_t& seen = callSeen[static_cast<size_t>(k)];
    if (!Alive(th) || seen == q) return Drop(th);
    seen = q;
    const TGrepToken& t = g.Tok(k);
    if (!TestHere(t, q, k)) return Drop(th);
    if (mirrored) {
      const uint64_t bit = uint64_t{1} << (k - 1);
      if (th.Mask & bit) {
        lastPass[static_cast<size_t>(k)] = q;
        passCut |= bit;
      }
      if (k == n) {  // the search matches: FirstMatch takes over
        matched = cut = true;
        return;
      }
    } else {
      th.Rec = NewRec(q, th.Rec);
      if (k == n) {
        Release(success);
        success = th.Rec;
        cut = true;
        return;
      }
    }
    const Thread next = Continue(th, false, k + 1);
    switch (t.Action) {
      case taNormal:
        if (t.NumChars == 0) return ExploreCall(q, next);
        return Queue(next, t.NumChars);
      case taAnyByte:
      case taSet: return Queue(next, 1);
      case taBol: return ExploreCall(1, next);
      case taMult0: return ExploreLoop(q, Continue(th, true, k));
      case taMult1: return Queue(Continue(th, true, k), OccursHere(t, q, k));
      case taOpti: {
        const int32_t l = OccursHere(t, q, k);
        if (l == 0) return ExploreCall(q, next);
        if (!mirrored) Acquire(th.Rec);
        if (mirrored) Queue(next, l);
        ExploreCall(q, next);
        if (!mirrored) Queue(next, l);
        return;
      }
      case taEol: return Drop(th);
    }
  }

  // The repetition loop of token k at q: the call of token k + 1 at q, and
  // the loop again after the item if it occurs at q (in the mirror: first).
  void ExploreLoop(int32_t q, Thread th) {
    const int32_t k = th.k;
    int32_t& seen = loopSeen[static_cast<size_t>(k)];
    if (!Alive(th) || seen == q) return Drop(th);
    seen = q;
    const int32_t l = OccursHere(g.Tok(k), q, k);
    const Thread next = Continue(th, false, k + 1);
    if (l == 0) return ExploreCall(q, next);
    if (!mirrored) Acquire(th.Rec);
    if (mirrored) Queue(th, l);
    ExploreCall(q, next);
    if (!mirrored) Queue(th, l);
  }

  // A thread that falls due after dist (>= 1) more characters.
  void Queue(Thread th, int32_t dist) {
    th.Wait = static_cast<uint16_t>(dist - 1);
    if (Alive(th)) later.push_back(th);
    else Drop(th);
  }

  // Moves the run of waiting threads that begins at due[i] to the next
  // position and returns the index after it. Long literals keep many threads
  // waiting, so this is the simulation's inner loop.
  size_t PassWaiting(size_t i) {
    const size_t end = due.size();
    if (cut) {
      for (; i < end && due[i].Wait != 0; ++i) Drop(due[i]);
      return i;
    }
    for (; i < end && due[i].Wait != 0; ++i) {
      Thread th = due[i];
      --th.Wait;
      th.Mask &= ~passCut;
      if (th.Mask != 0 || !mirrored) later.push_back(th);
    }
    return i;
  }

  // Walks the input from the first start on until no thread is left and no
  // start remains to be tried.
  void Simulate(int32_t first, int32_t last) {
    callSeen.fill(0);
    loopSeen.fill(0);
    matched = false;
    if (!tablesBuilt) BuildItemTables();
    due.clear();
    later.clear();
    const uint64_t allTokens = n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
    for (int32_t q = first; !matched; ++q) {
      if (due.empty()) {
        if (success >= 0) break;
        q = NextStart(q, last);
      }
      const bool start = q <= last && success < 0;
      if (due.empty() && !start) break;
      cut = false;
      passCut = 0;
      itemsHere = q <= L ? ItemsAt(At(q)) : 0;
      const Thread startThread{false, 1, 0, -1, allTokens};
      if (mirrored && start) ExploreCall(q, startThread);  // a later start comes first
      for (size_t i = 0; i < due.size();) {
        const Thread th = due[i];
        if (th.Wait == 0) {
          if (th.Loop) ExploreLoop(q, th);
          else ExploreCall(q, th);
          ++i;
        } else {
          i = PassWaiting(i);
        }
      }
      if (!mirrored && start) ExploreCall(q, startThread);
      due.swap(later);
      later.clear();
    }
  }

  // True when the search matches; then sets ValidFrom of every token and
  // MatchEndPos as the search would.
  bool FirstMatch(int32_t first, int32_t last) {
    mirrored = false;
    Simulate(first, last);
    if (success < 0) return false;
    int32_t r = success;
    for (int32_t k = n; k >= 1; --k) {
      g.Tok(k).ValidFrom = recs[static_cast<size_t>(r)].Pos;
      r = recs[static_cast<size_t>(r)].Parent;
    }
    g.FMatchEndPos = EndPos(g.Tok(n), g.Tok(n).ValidFrom);
    return true;
  }

  // False when the search matches. Otherwise (the search fails) sets
  // ValidFrom of every token that passed somewhere to the position of its
  // last passing call and returns true. A thread keeps the bit of the last
  // token, so this walks everything the search reaches until a call of the
  // last token passes.
  bool RecordLastPasses(int32_t first, int32_t last) {
    mirrored = true;
    Simulate(first, last);
    if (matched) return false;
    for (int32_t k = 1; k <= n; ++k)
      if (lastPass[static_cast<size_t>(k)] > 0) g.Tok(k).ValidFrom = lastPass[static_cast<size_t>(k)];
    return true;
  }
};

// ------------------------------------------------------------- MatchString

bool TGrep::MatchString(StringView Instring, int32_t& MatchPos) {
  if (Instring.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() - 2)) return false;
  const int32_t L = static_cast<int32_t>(Instring.size());
  if (FLengRegExp == 1 && Tok(1).Action == taMult0) {
    if (L >= FSrcStartPos || L == 0) {
      FMatchEndPos = L;
      FMatchStartPos = MatchPos = 1;
      Tok(1).ValidFrom = 1;
      return true;
    }
    return false;
  }
  const int32_t first = std::max(FSrcStartPos, 1);
  if (FLengRegExp == 0) {
    if (first > L + 1) return false;
    FMatchStartPos = MatchPos = first;
    FMatchEndPos = first - 1;
    return true;
  }
  String folded;
  if (FIgnoreCase) {
    folded = AsciiLowerCase(Instring);
    Instring = folded;
  }
  const int32_t last = std::min(Tok(1).Action == taBol ? first : L + 1, L + 1);

  // "^" and a literal: most lines fail the literal at position 1, where the
  // search would only mark token 1 as passed.
  if (Tok(1).Action == taBol && FLengRegExp >= 2 && Tok(2).Action == taNormal && Tok(2).NumChars > 0) {
    const TGrepToken& lit = Tok(2);
    const bool fits = first == 1 && static_cast<int32_t>(Instring.size()) >= lit.NumChars;
    if (!fits || !std::equal(lit.Params.data() + 1, lit.Params.data() + 1 + lit.NumChars, Instring.data())) {
      if (first == 1) Tok(1).ValidFrom = 1;
      FMatchStartPos = MatchPos = Tok(1).ValidFrom;
      return false;
    }
  }

  // The plain search may give up half-way; its ValidFrom writes are undone.
  std::array<int32_t, kMaxGrepTokens> saved{};
  for (int32_t k = 1; k <= FLengRegExp; ++k) saved[static_cast<size_t>(k - 1)] = Tok(k).ValidFrom;

  Search search(*this, Instring, L);
  search.budget = static_cast<int64_t>(FPlainSearchFactor) * (L + 2) * FLengRegExp;
  bool found = search.RunPlain(first, last);
  if (search.aborted) {
    for (int32_t k = 1; k <= FLengRegExp; ++k) Tok(k).ValidFrom = saved[static_cast<size_t>(k - 1)];
    // Most searches fail (a grep tests many lines that do not match), and
    // the walk in mirrored order tells a failure in one pass.
    Simulation sim(*this, Instring, L);
    found = !sim.RecordLastPasses(first, last) && sim.FirstMatch(first, last);
  }
  FMatchStartPos = MatchPos = Tok(1).ValidFrom;
  return found;
}

}  // namespace kyn
