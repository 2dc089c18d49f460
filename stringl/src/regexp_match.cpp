// TGrep's matcher: the search of an input with the compiled tokens, by plain
// backtracking while it stays cheap and by a bounded simulation of the same
// search after that.
#include <algorithm>
#include <array>
#include <cstring>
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
  void Bind(StringView in, int32_t len) {
    base = in.data();
    L = len;
  }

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

  // A failed search: the position of each token's last passing call (0:
  // none) to ValidFrom.
  void TakeLastPasses(const std::array<int32_t, kMaxGrepTokens + 1>& passes) {
    for (int32_t k = 1; k <= n; ++k)
      if (passes[static_cast<size_t>(k)] > 0) g.Tok(k).ValidFrom = passes[static_cast<size_t>(k)];
  }

};

// The bounded simulation, set up only when a search needs it. Step explores
// one position; the automaton below caches its steps.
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

  // The number of tokens a thread's path holds: those that passed before it.
  static int32_t PathLength(bool Loop, int32_t k) { return Loop ? k : k - 1; }

  // The one-character tests of the tokens as bit sets (bit k - 1 for token
  // k), so that the simulation tests a character once per position: the
  // tokens whose test (a set, ".", a one-character literal) or item (of a
  // quantifier) is one character that holds the code.
  // A literal of two or more characters (a test or an item) has the bit of
  // its first character in the tables, so that the simulation compares the
  // rest only where that one is in place.
  bool tablesBuilt = false;
  uint64_t allTokens = 0;
  uint64_t oneChar = 0;     // tokens tested through the tables
  uint64_t literal = 0;     // tokens of a literal of two or more characters
  uint64_t alwaysPass = 0;  // taMult0, taOpti, empty groups: their test passes
  std::array<uint64_t, 256> itemsByCode{};
  uint64_t itemsAboveFF = 0;  // ".", items "." and negated sets
  uint64_t itemsHere = 0;     // the tokens that hold the character at the current position

  static uint64_t Bit(int32_t k) { return uint64_t{1} << (k - 1); }

  void BuildItemTables() {
    tablesBuilt = true;
    allTokens = n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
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
      if (kind == 2) {
        if ((t.Action == taNormal || quantifier) && t.NumChars > 1) {
          literal |= Bit(k);
          if (t.Params[1] < 256) itemsByCode[t.Params[1]] |= Bit(k);
        }
        continue;
      }
      oneChar |= Bit(k);
      for (int32_t c = 0; c < 256; ++c) {
        const bool holds = kind == 0 || (kind < 0 ? t.Params[static_cast<size_t>(c)] == kMember : t.Params[1] == c);
        if (holds) itemsByCode[static_cast<size_t>(c)] |= Bit(k);
      }
      if (kind == 0 || (kind < 0 && t.Negated)) itemsAboveFF |= Bit(k);
    }
  }

  // Token k's one-character test, or the first character of its literal,
  // is a character above code 255.
  bool CharAboveFF(int32_t k) const {
    const TGrepToken& t = g.Tok(k);
    const bool oneLiteral = (oneChar & Bit(k)) && t.NumChars == 1 && t.Action != taSet;
    return (oneLiteral || (literal & Bit(k))) && t.Params[1] > 0xFF;
  }

  uint64_t ItemsAt(char16_t c) const {
    if (c < 256) return itemsByCode[c];
    uint64_t r = itemsAboveFF;
    for (int32_t k = 1; k <= n; ++k)
      if (CharAboveFF(k) && g.Tok(k).Params[1] == c) r |= Bit(k);
    return r;
  }

  // Building a transition of the automaton rather than simulating: a
  // thread's Rec holds the index of the due thread it comes from (-1: the
  // start), no path records are kept, and the step records what it depended
  // on and what it reported.
  bool building = false;
  uint64_t litUsed = 0;      // tokens whose literal of two or more characters the step tested
  uint64_t litFound = 0;     // those of them whose literal occurs at the position
  uint64_t passedHere = 0;   // mirrored: tokens whose last pass moved to the position
  bool successHere = false;  // in order: a path matched at the position

  // Test and Occurs at the current position of the simulation. A literal of
  // two or more characters looks ahead in the input; the step notes it.
  bool LiteralHere(const TGrepToken& t, int32_t q, int32_t k) {
    if ((itemsHere & Bit(k)) == 0) return false;
    const bool found = Equals(t, q);
    if (building) {
      litUsed |= Bit(k);
      if (found) litFound |= Bit(k);
    }
    return found;
  }
  bool TestHere(const TGrepToken& t, int32_t q, int32_t k) {
    if (alwaysPass & Bit(k)) return true;
    if (oneChar & Bit(k)) return (itemsHere & Bit(k)) != 0;
    if (t.Action == taNormal || t.Action == taMult1) return LiteralHere(t, q, k);
    return Test(t, q, k);  // "^" and "$"
  }
  int32_t OccursHere(const TGrepToken& t, int32_t q, int32_t k) {
    if (oneChar & Bit(k)) return (itemsHere & Bit(k)) != 0 ? 1 : 0;
    return LiteralHere(t, q, k) ? t.NumChars : 0;
  }

  std::vector<Thread> due, later;  // the threads at this position, at the next
  // The step that last explored each call and each repetition loop.
  std::array<uint32_t, kMaxGrepTokens + 2> callSeen{}, loopSeen{};
  uint32_t stamp = 0;     // the current step
  bool mirrored = false;  // RecordLastPasses rather than FirstMatch
  bool matched = false;   // RecordLastPasses met a passing call of the last token
  bool cut = false;       // a success ended the exploration at this position
  uint64_t passCut = 0;   // LastPasses: tokens whose earliest pass lies behind
  std::array<int32_t, kMaxGrepTokens + 1> lastPass{};
  std::vector<PathRec> recs;
  int32_t freeRec = -1;
  int32_t success = -1;  // record of the path that matched (building: the thread it comes from)

  int32_t NewRec(int32_t pos, int32_t parent) {  // takes over a reference to parent
    if (building) return parent;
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
    if (r >= 0 && !building) ++recs[static_cast<size_t>(r)].Refs;
  }
  void Release(int32_t r) {
    if (building) return;
    while (r >= 0 && --recs[static_cast<size_t>(r)].Refs == 0) {
      const int32_t parent = recs[static_cast<size_t>(r)].Parent;
      recs[static_cast<size_t>(r)].Parent = freeRec;
      freeRec = r;
      r = parent;
    }
  }
  // The path r (Acquire'd) continued by calls at q up to token k.
  int32_t Extend(int32_t r, int32_t from, int32_t k, int32_t q) {
    Acquire(r);
    for (int32_t j = from + 1; j <= k; ++j) r = NewRec(q, r);
    return r;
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
    uint32_t& seen = callSeen[static_cast<size_t>(k)];
    if (!Alive(th) || seen == stamp) return Drop(th);
    seen = stamp;
    const TGrepToken& t = g.Tok(k);
    if (!TestHere(t, q, k)) return Drop(th);
    if (mirrored) {
      const uint64_t bit = uint64_t{1} << (k - 1);
      if (th.Mask & bit) {
        lastPass[static_cast<size_t>(k)] = q;
        passCut |= bit;
        passedHere |= bit;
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
        successHere = cut = true;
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
    uint32_t& seen = loopSeen[static_cast<size_t>(k)];
    if (!Alive(th) || seen == stamp) return Drop(th);
    seen = stamp;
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

  // One position: explores the threads due at q in their order, and a
  // search start at q when start is set (a later start comes first in the
  // mirror, last in the search's order), filling later.
  void Step(int32_t q, bool start) {
    if (++stamp == 0) {  // after 2^32 steps: no stale stamp may equal the new ones
      callSeen.fill(0);
      loopSeen.fill(0);
      stamp = 1;
    }
    cut = false;
    passCut = 0;
    passedHere = 0;
    successHere = false;
    itemsHere = q <= L ? ItemsAt(At(q)) : 0;
    const Thread startThread{false, 1, 0, -1, allTokens};
    if (mirrored && start) ExploreCall(q, startThread);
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
  }

  // Walks the input from the first start on until no thread is left and no
  // start remains to be tried. No thread falls due beyond L + 1: a thread
  // waits only for characters that a test found.
  void Simulate(int32_t first, int32_t last) {
    matched = false;
    if (!tablesBuilt) BuildItemTables();
    due.clear();
    later.clear();
    for (int32_t q = first; !matched; ++q) {
      if (due.empty()) {
        if (success >= 0) break;
        q = NextStart(q, last);
      }
      const bool start = q <= last && success < 0;
      if (due.empty() && !start) break;
      Step(q, start);
      due.swap(later);
      later.clear();
    }
  }

  // True when the search matches; then sets ValidFrom of every token and
  // MatchEndPos as the search would.
  bool FirstMatch(int32_t first, int32_t last) {
    mirrored = false;
    Simulate(first, last);
    return TakePath();
  }

  // The path that matched (success) to ValidFrom and MatchEndPos; false
  // when there is none.
  bool TakePath() {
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
    TakeLastPasses(lastPass);
    return true;
  }
};

// ---------------------------------------------------------------- automaton

// A step of the simulation depends only on the list of threads due at the
// position (their order, tokens, waits and bits, not their paths), on the
// one-character tests that the character there passes, on whether a search
// starts there, whether the position is 1 (for "^") or L + 1, and on which
// literals of two or more characters the step tests there and finds. So the
// lists are the states of an automaton whose transitions are the steps. It
// is built lazily, a transition the first time an input needs it, and kept
// between searches until the pattern changes; a step taken before costs a
// table look-up instead of an exploration of the pattern. The mirrored walk
// and the walk in the search's order have an automaton each. The latter's
// transitions tell where each new thread comes from, so that the threads'
// paths are kept beside the automaton, and are only touched where a step
// changes them.
//
// Memory: when a transition is to be built while the tables of both hold
// more than FDfaCacheLimit bytes (the room they keep for growth included),
// the cache is cleared and the walk goes on from the current state. One
// step adds a state and a transition at the most and a table at most
// doubles, so the tables stay below about twice the limit (the limit is at
// most 1 GiB, so a row number times the number of symbols fits in 32 bits,
// as fast entries hold it). When it is cleared twice in one search with
// fewer than 10 positions walked per state built in between, the automaton
// does not pay and the search is done by the simulation alone.
struct TGrep::Dfa {
  using Thread = Simulation::Thread;
  static constexpr int32_t kNoSuccess = -2;

  struct DThread {  // a thread of a state: a Thread without its path
    uint64_t Mask;
    uint16_t Wait;
    uint8_t k;
    bool Loop;
  };
  struct State {
    uint64_t Hash;
    uint32_t First;  // its threads are threads[First, First + Count)
    uint32_t Count;
  };
  struct Trans {
    int32_t Target = 0;
    int32_t Variant = -1;  // the next transition of the same state and symbol, for other literal results
    uint64_t LitUsed = 0;  // the literals the step tested, and those it found
    uint64_t LitFound = 0;
    uint64_t FoundHead = 0;  // the first four characters of those found, as they lie in memory
    uint64_t FoundMask = 0;
    int32_t Passed = -1;          // mirrored: index in passMasks of the tokens passed last here, -1 none
    int32_t Success = kNoSuccess;  // in order: the thread whose path matched here, -1 the start
    int32_t Sources = -1;  // in order: the new threads' origins start at sources[Sources]; -1: each keeps its path
    bool Matched = false;  // mirrored: the search matches
  };
  struct Machine {
    std::vector<DThread> threads;
    std::vector<State> states;  // state 0 is the empty list
    std::vector<uint64_t> rows;  // numSyms per state: its entry for each symbol
    std::vector<Trans> trans;
    std::vector<int32_t> sources;
    std::vector<int32_t> slots;  // hash table of the states, -1 free
    std::vector<uint64_t> passMasks;
  };
  enum class Outcome { NoMatch, Match, GaveUp };

  // The walk of one search: its input, the simulation that builds
  // transitions, the last pass of each token and the paths of the threads.
  // Kept from search to search, so that a search allocates nothing once
  // the automaton is built.
  struct Run {
    explicit Run(TGrep& g) : s(g, StringView(), 0), builder(g, StringView(), 0), paths(g, StringView(), 0) {
      builder.BuildItemTables();
      builder.building = true;
    }
    void Start(StringView in, int32_t L) {
      for (Search* each : {&s, static_cast<Search*>(&builder), static_cast<Search*>(&paths)}) each->Bind(in, L);
      lastPass.fill(0);
      paths.recs.clear();
      paths.freeRec = paths.success = -1;
      clearedAt = -1;
      built = 0;
    }
    Search s;
    Simulation builder;
    Simulation paths;
    std::vector<int32_t> lastAt;  // the last position of each of passMasks
    std::array<int32_t, kMaxGrepTokens + 1> lastPass{};  // of each token, as far as lastAt is folded in
    std::vector<int32_t> cur, next;  // the path of each thread of the current state
    int32_t clearedAt = -1;          // where the cache was last cleared in this search
    int32_t built = 0;               // states built since
  };

  TGrep& g;
  Machine machines[2];  // the search's order, the mirror
  Run run;
  std::array<uint16_t, 256> byteClass{};
  std::vector<std::pair<char16_t, uint16_t>> aboveSpecial;  // codes above 255 tested as literals
  uint16_t aboveClass = 0;
  int32_t endClass = 0;  // the position L + 1
  // The first four characters of each token's literal as they lie in
  // memory, and the mask of those that belong to it.
  std::array<uint64_t, kMaxGrepTokens> head{}, headMask{};
  uint64_t longLiterals = 0;  // tokens with literals of more than four characters
  int32_t numSyms = 0;
  bool hasBol = false;

  // Characters are grouped by the one-character tests they pass, which is
  // all a step sees of them.
  explicit Dfa(TGrep& grep) : g(grep), run(grep) {
    const Simulation& tables = run.builder;
    std::vector<uint64_t> classes;
    auto classOf = [&](uint64_t items) {
      const auto at = std::find(classes.begin(), classes.end(), items);
      if (at != classes.end()) return static_cast<uint16_t>(at - classes.begin());
      classes.push_back(items);
      return static_cast<uint16_t>(classes.size() - 1);
    };
    for (size_t c = 0; c < 256; ++c) byteClass[c] = classOf(tables.itemsByCode[c]);
    aboveClass = classOf(tables.itemsAboveFF);
    for (int32_t k = 1; k <= g.FLengRegExp; ++k)
      if (tables.CharAboveFF(k)) {
        const char16_t c = g.Tok(k).Params[1];
        aboveSpecial.emplace_back(c, classOf(tables.ItemsAt(c)));
      }
    for (int32_t k = 1; k <= g.FLengRegExp; ++k) {
      if ((tables.literal & Simulation::Bit(k)) == 0) continue;
      std::array<char16_t, 4> chars{}, mask{};
      for (int32_t i = 0; i < std::min(g.Tok(k).NumChars, 4); ++i) {
        chars[static_cast<size_t>(i)] = g.Tok(k).Params[static_cast<size_t>(i) + 1];
        mask[static_cast<size_t>(i)] = 0xFFFF;
      }
      std::memcpy(&head[static_cast<size_t>(k - 1)], chars.data(), sizeof(uint64_t));
      std::memcpy(&headMask[static_cast<size_t>(k - 1)], mask.data(), sizeof(uint64_t));
      if (g.Tok(k).NumChars > 4) longLiterals |= Simulation::Bit(k);
    }
    endClass = static_cast<int32_t>(classes.size());
    hasBol = g.FLengRegExp > 0 && g.Tok(1).Action == taBol;
    numSyms = (endClass + 1) * 2 * (hasBol ? 2 : 1);
    Clear();
  }

  int32_t ClassOf(char16_t c) const {  // of a code above 255
    for (const auto& [code, cls] : aboveSpecial)
      if (code == c) return cls;
    return aboveClass;
  }


  // The memory the tables hold, the room they keep for growth included.
  size_t Bytes() const {
    size_t b = sizeof(Dfa);
    for (const Machine& m : machines)
      b += m.threads.capacity() * sizeof(DThread) + m.states.capacity() * sizeof(State) +
           m.rows.capacity() * sizeof(uint64_t) + (m.sources.capacity() + m.slots.capacity()) * sizeof(int32_t) +
           m.trans.capacity() * sizeof(Trans) + m.passMasks.capacity() * sizeof(uint64_t);
    return b;
  }

  void Clear() {
    for (Machine& m : machines) {
      m = Machine();
      Intern(m, {});
    }
  }

  static uint64_t HashOf(const std::vector<Thread>& list) {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (const Thread& th : list) {
      const uint64_t shape = uint64_t{th.Wait} << 16 | uint64_t{th.k} << 1 | (th.Loop ? 1 : 0);
      const uint64_t key = shape ^ th.Mask * 0xFF51AFD7ED558CCDull;
      h = (h ^ key) * 0xC4CEB9FE1A85EC53ull;
      h ^= h >> 29;
    }
    return h;
  }

  static bool SameList(const Machine& m, const State& s, const std::vector<Thread>& list) {
    if (s.Count != list.size()) return false;
    for (size_t i = 0; i < list.size(); ++i) {
      const DThread& d = m.threads[s.First + i];
      const Thread& th = list[i];
      if (d.Loop != th.Loop || d.k != th.k || d.Wait != th.Wait || d.Mask != th.Mask) return false;
    }
    return true;
  }

  // The number of the state of this list of threads, made if it is new.
  int32_t Intern(Machine& m, const std::vector<Thread>& list, int32_t* built = nullptr) {
    if ((m.states.size() + 1) * 2 > m.slots.size()) {
      m.slots.assign(std::max<size_t>(64, m.slots.size() * 2), -1);
      for (size_t id = 0; id < m.states.size(); ++id) {
        size_t i = m.states[id].Hash & (m.slots.size() - 1);
        while (m.slots[i] >= 0) i = (i + 1) & (m.slots.size() - 1);
        m.slots[i] = static_cast<int32_t>(id);
      }
    }
    const uint64_t h = HashOf(list);
    size_t i = h & (m.slots.size() - 1);
    for (; m.slots[i] >= 0; i = (i + 1) & (m.slots.size() - 1)) {
      const State& s = m.states[static_cast<size_t>(m.slots[i])];
      if (s.Hash == h && SameList(m, s, list)) return m.slots[i];
    }
    const auto id = static_cast<int32_t>(m.states.size());
    m.states.push_back({h, static_cast<uint32_t>(m.threads.size()), static_cast<uint32_t>(list.size())});
    for (const Thread& th : list) m.threads.push_back({th.Mask, th.Wait, th.k, th.Loop});
    m.rows.resize(m.rows.size() + static_cast<size_t>(numSyms), kNotBuilt);
    m.slots[i] = id;
    if (built) ++*built;
    return id;
  }

  // The threads of state st, each with the index of its own as its origin.
  static void Threads(const Machine& m, int32_t st, std::vector<Thread>& out) {
    const State& s = m.states[static_cast<size_t>(st)];
    out.clear();
    for (uint32_t i = 0; i < s.Count; ++i) {
      const DThread& d = m.threads[s.First + i];
      out.push_back({d.Loop, d.k, d.Wait, static_cast<int32_t>(i), d.Mask});
    }
  }

  // Whether the literals tested by transition tr are found at q as they
  // were when it was built. The first four characters of each are compared
  // at once, with the four characters at q.
  bool LiteralsAgree(const Trans& tr, const Search& s, int32_t q) const {
    if (q + 3 > s.L) {
      for (uint64_t used = tr.LitUsed; used != 0; used &= used - 1) {
        const int32_t k = __builtin_ctzll(used) + 1;
        if (s.Equals(g.Tok(k), q) != ((tr.LitFound >> (k - 1)) & 1)) return false;
      }
      return true;
    }
    uint64_t here;
    std::memcpy(&here, s.base + q - 1, sizeof here);
    if ((here & tr.FoundMask) != tr.FoundHead) return false;
    for (uint64_t used = tr.LitUsed & ~(tr.LitFound & ~longLiterals); used != 0; used &= used - 1) {
      const auto i = static_cast<size_t>(__builtin_ctzll(used));
      const TGrepToken& t = g.Tok(static_cast<int32_t>(i) + 1);
      const int32_t m = t.NumChars;
      const bool found =
          (here & headMask[i]) == head[i] &&
          (m <= 4 || (q + m - 1 <= s.L && std::equal(t.Params.data() + 5, t.Params.data() + 1 + m, s.base + q + 3)));
      if (found != (((tr.LitFound >> i) & 1) != 0)) return false;
    }
    return true;
  }

  // A row entry is kNotBuilt, or a transition that only moves to a state
  // and perhaps records passes (bit 63 clear: the row of the state, its
  // number times numSyms, in the low 32 bits, above them the index of the
  // passes + 1, 0 for none), or kSlow and the first of the transitions to
  // look at.
  static constexpr uint64_t kNotBuilt = ~uint64_t{0};
  static constexpr uint64_t kSlow = uint64_t{1} << 63;

  uint64_t& Entry(Machine& m, int32_t st, int32_t sym) const {
    return m.rows[static_cast<size_t>(st) * static_cast<size_t>(numSyms) + static_cast<size_t>(sym)];
  }

  // The transition of a slow entry e that applies at q, -1 if none is built.
  int32_t Find(const Machine& m, uint64_t e, const Search& s, int32_t q) const {
    if (e == kNotBuilt) return -1;
    auto ti = static_cast<int32_t>(e & 0x7FFFFFFF);
    while (ti >= 0 && m.trans[static_cast<size_t>(ti)].LitUsed != 0 &&
           !LiteralsAgree(m.trans[static_cast<size_t>(ti)], s, q))
      ti = m.trans[static_cast<size_t>(ti)].Variant;
    return ti;
  }

  // Builds the transition of state st at q; -1 when the walk gives up the
  // automaton. Clearing the cache renumbers st.
  int32_t Build(bool mirrored, int32_t& st, int32_t q, bool start, Run& run) {
    Machine& m = machines[mirrored ? 1 : 0];
    const int32_t sym = SymAt(run.s.base, run.s.L, q, start);
    if (Bytes() > static_cast<size_t>(g.FDfaCacheLimit)) {
      if (run.clearedAt >= 0 && q - run.clearedAt < 10 * run.built) return -1;
      if (mirrored) FoldPasses(run);
      std::vector<Thread> list;
      Threads(m, st, list);
      Clear();
      st = Intern(m, list);
      run.clearedAt = q;
      run.built = 0;
    }
    Simulation& b = run.builder;
    Threads(m, st, b.due);
    b.later.clear();
    b.mirrored = mirrored;
    b.matched = false;
    b.litUsed = b.litFound = 0;
    b.Step(q, start);
    Trans tr;
    tr.LitUsed = b.litUsed;
    tr.LitFound = b.litFound;
    for (uint64_t found = b.litFound; found != 0; found &= found - 1) {
      tr.FoundHead |= head[static_cast<size_t>(__builtin_ctzll(found))];
      tr.FoundMask |= headMask[static_cast<size_t>(__builtin_ctzll(found))];
    }
    if (mirrored) {
      tr.Matched = b.matched;
      if (b.passedHere != 0) {
        const auto at = std::find(m.passMasks.begin(), m.passMasks.end(), b.passedHere);
        tr.Passed = static_cast<int32_t>(at - m.passMasks.begin());
        if (at == m.passMasks.end()) m.passMasks.push_back(b.passedHere);
        if (run.lastAt.size() < m.passMasks.size()) run.lastAt.resize(m.passMasks.size(), 0);
      }
    } else {
      if (b.successHere) tr.Success = b.success;
      bool keep = b.later.size() == b.due.size();
      for (size_t j = 0; keep && j < b.later.size(); ++j)
        keep = b.later[j].Rec == static_cast<int32_t>(j) && b.later[j].Loop == b.due[j].Loop &&
               b.later[j].k == b.due[j].k;
      if (!keep) {
        tr.Sources = static_cast<int32_t>(m.sources.size());
        for (const Thread& th : b.later) m.sources.push_back(th.Rec);
      }
    }
    tr.Target = Intern(m, b.later, &run.built);
    const auto ti = static_cast<int32_t>(m.trans.size());
    uint64_t& e = Entry(m, st, sym);
    if (e == kNotBuilt) {
      const bool fast = tr.LitUsed == 0 && !tr.Matched && tr.Success == kNoSuccess && tr.Sources < 0;
      e = fast ? uint64_t(uint32_t(tr.Target * numSyms)) | uint64_t(tr.Passed + 1) << 32 : kSlow | uint64_t(ti);
    } else {
      // A new variant goes to the end of the list: the first ones built
      // serve most of an input, those of its last few positions come later.
      auto link = static_cast<int32_t>(e & 0x7FFFFFFF);
      while (m.trans[static_cast<size_t>(link)].Variant >= 0) link = m.trans[static_cast<size_t>(link)].Variant;
      m.trans[static_cast<size_t>(link)].Variant = ti;
    }
    m.trans.push_back(tr);
    return ti;
  }

  // The positions of lastAt to the tokens' last passes.
  void FoldPasses(Run& run) {
    const Machine& m = machines[1];
    for (size_t i = 0; i < run.lastAt.size(); ++i) {
      if (run.lastAt[i] == 0) continue;
      for (uint64_t bits = m.passMasks[i]; bits != 0; bits &= bits - 1) {
        int32_t& last = run.lastPass[static_cast<size_t>(__builtin_ctzll(bits)) + 1];
        last = std::max(last, run.lastAt[i]);
      }
    }
    run.lastAt.assign(run.lastAt.size(), 0);
  }

  // The symbol of position q of the input base[0, L).
  int32_t SymAt(const char16_t* base, int32_t L, int32_t q, bool start) const {
    int32_t cls = endClass;
    if (q <= L) {
      const char16_t c = base[q - 1];
      cls = c < 256 ? byteClass[c] : ClassOf(c);
    }
    const int32_t sym = cls * 2 + (start ? 1 : 0);
    return hasBol ? sym * 2 + (q == 1 ? 1 : 0) : sym;
  }

  // The walk in mirrored order, as Simulation::RecordLastPasses: NoMatch
  // with the last passes in run.lastPass, or Match. The hot loop keeps the
  // row of the current state (its number times numSyms), which fast
  // entries hold.
  Outcome Mirrored(int32_t first, int32_t last, Run& run) {
    const Machine& m = machines[1];
    run.lastAt.assign(m.passMasks.size(), 0);
    const char16_t* const base = run.s.base;
    const int32_t L = run.s.L;
    const uint64_t* rows = m.rows.data();
    int32_t* lastAt = run.lastAt.data();
    uint32_t row = 0;
    for (int32_t q = first;; ++q) {
      if (row == 0) {
        q = run.s.NextStart(q, last);
        if (q > last) break;
      }
      const uint64_t e = rows[row + static_cast<uint32_t>(SymAt(base, L, q, q <= last))];
      if (e < kSlow) {
        if (const uint64_t passed = e >> 32) lastAt[passed - 1] = q;
        row = static_cast<uint32_t>(e);
        continue;
      }
      auto st = static_cast<int32_t>(row / static_cast<uint32_t>(numSyms));
      int32_t ti = Find(m, e, run.s, q);
      if (ti < 0) {
        ti = Build(true, st, q, q <= last, run);
        if (ti < 0) return Outcome::GaveUp;
        rows = m.rows.data();
        lastAt = run.lastAt.data();
      }
      const Trans& tr = m.trans[static_cast<size_t>(ti)];
      if (tr.Passed >= 0) lastAt[tr.Passed] = q;
      if (tr.Matched) return Outcome::Match;
      row = static_cast<uint32_t>(tr.Target * numSyms);
    }
    FoldPasses(run);
    return Outcome::NoMatch;
  }

  // The walk in the search's order, as Simulation::FirstMatch: Match with
  // the path in run.paths.success, or NoMatch.
  Outcome InOrder(int32_t first, int32_t last, Run& run) {
    const Machine& m = machines[0];
    Simulation& p = run.paths;
    run.cur.clear();
    const char16_t* const base = run.s.base;
    const int32_t L = run.s.L;
    const uint64_t* rows = m.rows.data();
    uint32_t row = 0;
    for (int32_t q = first;; ++q) {
      if (row == 0) {
        if (p.success >= 0) break;
        q = run.s.NextStart(q, last);
      }
      const bool start = q <= last && p.success < 0;
      if (row == 0 && !start) break;
      const uint64_t e = rows[row + static_cast<uint32_t>(SymAt(base, L, q, start))];
      if (e < kSlow) {
        row = static_cast<uint32_t>(e);
        continue;
      }
      auto st = static_cast<int32_t>(row / static_cast<uint32_t>(numSyms));
      int32_t ti = Find(m, e, run.s, q);
      if (ti < 0) {
        ti = Build(false, st, q, start, run);
        if (ti < 0) return Outcome::GaveUp;
        rows = m.rows.data();
      }
      const Trans& tr = m.trans[static_cast<size_t>(ti)];
      const State& from = m.states[static_cast<size_t>(st)];
      auto origin = [&](int32_t src, int32_t& length) {
        if (src < 0) {
          length = 0;
          return -1;
        }
        const DThread& d = m.threads[from.First + static_cast<uint32_t>(src)];
        length = Simulation::PathLength(d.Loop, d.k);
        return run.cur[static_cast<size_t>(src)];
      };
      if (tr.Success != kNoSuccess) {
        int32_t length = 0;
        const int32_t r = origin(tr.Success, length);
        const int32_t path = p.Extend(r, length, n(), q);
        p.Release(p.success);
        p.success = path;
      }
      if (tr.Sources >= 0) {
        const State& to = m.states[static_cast<size_t>(tr.Target)];
        run.next.clear();
        for (uint32_t j = 0; j < to.Count; ++j) {
          int32_t length = 0;
          const int32_t r = origin(m.sources[static_cast<size_t>(tr.Sources) + j], length);
          const DThread& d = m.threads[to.First + j];
          run.next.push_back(p.Extend(r, length, Simulation::PathLength(d.Loop, d.k), q));
        }
        for (const int32_t r : run.cur) p.Release(r);
        run.cur.swap(run.next);
      }
      row = static_cast<uint32_t>(tr.Target * numSyms);
    }
    return p.success >= 0 ? Outcome::Match : Outcome::NoMatch;
  }

  int32_t n() const { return g.FLengRegExp; }

  // After the plain search of a pattern gave up, the next searches with it
  // skip it: a pattern that is hard for backtracking on one input mostly is
  // on the next. Every so many searches it is tried again.
  static constexpr int32_t kPlainSkips = 63;
  int32_t plainSkips = 0;

  // The search without the plain search, or after it gave up: the
  // automaton while it pays, the simulation step by step otherwise.
  static bool Bounded(TGrep& g, StringView in, int32_t L, int32_t first, int32_t last, bool afterPlain) {
    if (g.FDfaCacheLimit > 0) {
      if (!g.FDfa) g.FDfa.reset(new Dfa(g));
      Dfa& d = *g.FDfa;
      Run& run = d.run;
      run.Start(in, L);
      if (afterPlain) d.plainSkips = kPlainSkips;
      Outcome o = d.Mirrored(first, last, run);
      if (o == Outcome::NoMatch) {
        run.s.TakeLastPasses(run.lastPass);
        return false;
      }
      if (o == Outcome::Match) {
        o = d.InOrder(first, last, run);
        if (o != Outcome::GaveUp) return run.paths.TakePath();
        d.plainSkips = 0;
        Simulation sim(g, in, L);
        return sim.FirstMatch(first, last);
      }
      d.plainSkips = 0;
    }
    Simulation sim(g, in, L);
    return !sim.RecordLastPasses(first, last) && sim.FirstMatch(first, last);
  }
};

void TGrep::DfaDeleter::operator()(Dfa* d) const { delete d; }

int64_t TGrep::DfaCacheBytes() const { return FDfa ? static_cast<int64_t>(FDfa->Bytes()) : 0; }

void TGrep::PatternChanged() {
  FDfa.reset();
  int32_t quantified = 0;
  for (int32_t k = 1; k < FLengRegExp; ++k)
    quantified += Tok(k).Action == taMult0 || Tok(k).Action == taMult1 || Tok(k).Action == taOpti;
  FPlainFirst = quantified < 3;
}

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

  if (FDfaCacheLimit > 0 && (!FPlainFirst || (FDfa && FDfa->plainSkips > 0))) {
    if (FDfa && FDfa->plainSkips > 0) --FDfa->plainSkips;
    const bool found = Dfa::Bounded(*this, Instring, L, first, last, false);
    FMatchStartPos = MatchPos = Tok(1).ValidFrom;
    return found;
  }

  // The plain search may give up half-way; its ValidFrom writes are undone.
  std::array<int32_t, kMaxGrepTokens> saved{};
  for (int32_t k = 1; k <= FLengRegExp; ++k) saved[static_cast<size_t>(k - 1)] = Tok(k).ValidFrom;

  Search search(*this, Instring, L);
  search.budget = static_cast<int64_t>(FPlainSearchFactor) * (L + 2);
  bool found = search.RunPlain(first, last);
  if (search.aborted) {
    for (int32_t k = 1; k <= FLengRegExp; ++k) Tok(k).ValidFrom = saved[static_cast<size_t>(k - 1)];
    // Most searches fail (a grep tests many lines that do not match), and
    // the walk in mirrored order tells a failure in one pass.
    found = Dfa::Bounded(*this, Instring, L, first, last, true);
  }
  FMatchStartPos = MatchPos = Tok(1).ValidFrom;
  return found;
}

}  // namespace kyn
