// TGrep's compiler: the tokens built from the items the parser reads, and the
// compilation of a pattern as a whole.
#include <algorithm>

#include "kyn/stringl/regexp_engine.h"

namespace kyn {

namespace regexp_engine {

// When kMaxGrepTokens tokens already exist, this records grepErrTooManyTokens and returns null, so
// every caller must test the result. Params is left as it was, so each caller sets the entries it
// uses.
TGrepToken* TTokenBuilder::NewToken(TGrepTokenAct Action, int32_t NumChars) {
  if (FCount >= kMaxGrepTokens) {
    FError = grepErrTooManyTokens;
    return nullptr;
  }
  TGrepToken& t = FTokens[static_cast<size_t>(FCount++)];
  t.Action = Action;
  t.NumChars = NumChars;
  t.Negated = false;
  return &t;
}

void TTokenBuilder::NewLiteral(char16_t c) {
  if (TGrepToken* t = NewToken(taNormal, 1)) t->Params[1] = c;
}

// Extends the current literal token when there is one. A full literal outside a group starts a new
// token. Inside a group it is an error, because the group must stay one token.
void TTokenBuilder::AppendChar(char16_t c, bool InGroup) {
  TGrepToken* t = FCount > 0 && Current().Action == taNormal ? &Current() : nullptr;
  if (t && t->NumChars >= kMaxLiteral) {
    if (InGroup) {
      FError = grepErrGroupTooLong;
      return;
    }
    t = nullptr;
  }
  if (!t) t = NewToken(taNormal, 0);
  if (t) t->Params[static_cast<size_t>(++t->NumChars)] = c;
}

// A quantifier binds to the last character only. For example, a literal "abc" followed by *
// becomes literal "ab" plus a taMult0 token with item "c". A quantified "." becomes a quantifier
// with NumChars 0, meaning any character.
void TTokenBuilder::QuantifyLastChar(TGrepTokenAct Q) {
  TGrepToken& t = Current();
  if (t.Action == taNormal && t.NumChars == 1) {
    t.Action = Q;
  } else if (t.Action == taNormal && t.NumChars > 1) {
    const char16_t last = t.Params[static_cast<size_t>(t.NumChars)];
    --t.NumChars;
    if (TGrepToken* split = NewToken(Q, 1)) split->Params[1] = last;
  } else if (t.Action == taAnyByte) {
    t.Action = Q;
    t.NumChars = 0;
  } else {
    FError = grepErrQuantifier;
  }
}

// Quantifies a whole group or set. The current token must have the Action the caller expects, or
// the quantifier is rejected.
void TTokenBuilder::QuantifyCurrent(TGrepTokenAct Expected, TGrepTokenAct Q) {
  if (Current().Action == Expected) Current().Action = Q;
  else FError = grepErrQuantifier;
}

// NumChars of -1 marks a set. Its membership starts empty.
void TTokenBuilder::NewSet() {
  if (TGrepToken* t = NewToken(taSet, -1)) t->Params.fill(kNoMember);
}

// Bounds may come in either order: (100, 98) marks 98..100. A bound above 255 is an error.
void TTokenBuilder::AddRange(int32_t a, int32_t b) {
  const int32_t lo = std::min(a, b), hi = std::max(a, b);
  if (hi > 255) {
    FError = grepErrSetMember;
    return;
  }
  for (int32_t c = lo; c <= hi; ++c) Current().Params[static_cast<size_t>(c)] = kMember;
}

void TTokenBuilder::CloseSet(bool Negate) {
  if (!Negate) return;
  TGrepToken& t = Current();
  // Negation flips every Params entry. Negated marks the set so that CompileRegExp does not derive
  // a start range from it.
  for (char16_t& e : t.Params) e = e == kMember ? kNoMember : kMember;
  t.Negated = true;
}

}  // namespace regexp_engine

using namespace regexp_engine;

// Folds the pattern when IgnoreCase is set, resolves hex escapes, then parses it into FRegExp
// through the builder. The return value is the parse error, 0 when there is none.
int32_t TGrep::CompileRegExp(const String& Pattern) {
  String s = FIgnoreCase ? AsciiLowerCase(Pattern) : Pattern;
  ResolveHexEscapes(s);
  FLengRegExp = 0;
  // Resets every token slot, not just the used ones, so that nothing from an earlier pattern
  // survives.
  for (TGrepToken& t : FRegExp) {
    t.NumChars = 0;
    t.ValidFrom = 0;
  }
  TTokenBuilder builder(FRegExp, FLengRegExp);
  FError = ParsePattern(s, builder);
  FStartLo = 0;
  FStartHi = 0xFFFF;
  const TGrepToken& t = Tok(1);
  // A leading non-negated set bounds the first character of any match. For example, [b-d] gives
  // FStartLo 98 and FStartHi 100. Otherwise the range stays at the full 0..0xFFFF.
  if (FLengRegExp > 0 && t.NumChars < 0 && !t.Negated) {
    const auto lo = std::find_if(t.Params.begin(), t.Params.end(), [](char16_t e) { return e == kMember; });
    const auto hi = std::find_if(t.Params.rbegin(), t.Params.rend(), [](char16_t e) { return e == kMember; });
    if (lo != t.Params.end()) {
      FStartLo = static_cast<char16_t>(lo - t.Params.begin());
      // The reverse iterator is converted to the index of the highest member.
      FStartHi = static_cast<char16_t>(t.Params.rend() - hi - 1);
    }
  }
  // Discards the cached automaton, which was built for the old tokens.
  PatternChanged();
  return FError;
}

}  // namespace kyn
