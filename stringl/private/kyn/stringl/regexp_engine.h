// The parts of TGrep's engine and what they share. The parser reads the
// pattern text (regexp_parse.cpp) and hands what it reads to the compiler,
// which builds the tokens (regexp_compile.cpp); the matcher searches an input
// with the tokens (regexp_match.cpp); regexp.cpp holds the rest of the
// component.
#pragma once

#include <cstdint>

#include "kyn/stringl/regexp.h"

namespace kyn::regexp_engine {

// A set token's table: entry c is kMember when code c belongs to the set.
constexpr char16_t kMember = u'*';
constexpr char16_t kNoMember = u' ';
// The longest literal of one token.
constexpr int32_t kMaxLiteral = 255;

// Set membership: the table holds codes 0..255; a negated set also holds
// every code above.
inline bool IsMember(const TGrepToken& t, char16_t c) { return c < 256 ? t.Params[c] == kMember : t.Negated; }

// Replaces every "\#hh" whose backslash is not itself preceded by a
// backslash by the character with code hh.
void ResolveHexEscapes(String& s);

// The compiler: appends tokens to a token array as the parser reads the
// pattern's items. A failure records its error code (Error), at which the
// parser stops; the tokens built up to it stay.
class TTokenBuilder {
 public:
  TTokenBuilder(TRegExp& Tokens, int32_t& Count) : FTokens(Tokens), FCount(Count) {}

  int32_t Error() const { return FError; }
  void Fail(int32_t Code) { FError = Code; }

  // A token of its own: ".", "^", "$", or a literal of one character.
  void AnyChar() { NewToken(taAnyByte, 0); }
  void Bol() { NewToken(taBol, 0); }
  void Eol() { NewToken(taEol, 0); }
  void NewLiteral(char16_t c);
  // An empty literal that the characters of a group are appended to.
  void NewGroup() { NewToken(taNormal, 0); }
  // Adds c to the current literal. A full literal run continues in a new
  // token, a full group is an error.
  void AppendChar(char16_t c, bool InGroup);
  // A quantifier after a character or ".": it applies to the last character
  // of a literal run only, which becomes a token of its own.
  void QuantifyLastChar(TGrepTokenAct Q);
  // A quantifier after a set or a group, which must be the current token.
  void QuantifyCurrent(TGrepTokenAct Expected, TGrepTokenAct Q);

  // A set: opened empty, given ranges of codes (a > b allowed), closed,
  // negated or not.
  void NewSet();
  void AddRange(int32_t a, int32_t b);
  void CloseSet(bool Negate);

 private:
  TGrepToken& Current() { return FTokens[static_cast<size_t>(FCount - 1)]; }
  TGrepToken* NewToken(TGrepTokenAct Action, int32_t NumChars);

  TRegExp& FTokens;
  int32_t& FCount;
  int32_t FError = 0;
};

// The parser: reads Pattern (case-folded and with its hexadecimal escapes
// resolved) character by character and hands its items to Builder, until the
// end or the first error. Returns the error code, 0 when the whole pattern
// compiled.
int32_t ParsePattern(const String& Pattern, TTokenBuilder& Builder);

}  // namespace kyn::regexp_engine
