// TTextMatcher: an incremental search for a pattern in text that arrives
// character by character (from a stream, a file, a network buffer), ignoring
// the case of the ASCII letters unless told to respect it. It is a
// Knuth-Morris-Pratt matcher: feeding n characters costs O(n) however the text
// is split, and it never looks back at characters already fed.
#pragma once

#include <cstddef>
#include <cstring>
#include <vector>

#include "kyn/platform/string.h"

namespace kyn {

class TTextMatcher {
 public:
  // An empty pattern never matches.
  explicit TTextMatcher(StringView Pattern, bool IgnoreCase = true)
      : FPat(IgnoreCase ? AsciiLowerCase(Pattern) : String(Pattern)), FFail(FPat.size(), 0), FIgnoreCase(IgnoreCase) {
    size_t k = 0;
    for (size_t i = 1; i < FPat.size(); ++i) {
      while (k > 0 && FPat[i] != FPat[k]) k = FFail[k - 1];
      if (FPat[i] == FPat[k]) ++k;
      FFail[i] = k;
    }
  }

  size_t Length() const { return FPat.size(); }

  // Forgets the text fed so far (a match cannot span the restart).
  void Restart() { FMatched = 0; }

  // Takes the next character of the text; true when an occurrence of the
  // pattern ends with it.
  bool Feed(char16_t c) {
    if (FPat.empty()) return false;
    if (FIgnoreCase) c = AsciiLower(c);
    while (FMatched > 0 && c != FPat[FMatched]) FMatched = FFail[FMatched - 1];
    if (c == FPat[FMatched]) ++FMatched;
    if (FMatched == FPat.size()) {
      FMatched = FFail[FMatched - 1];
      return true;
    }
    return false;
  }

  // Feeds the characters from First on (bytes, signed or not, are Latin-1
  // characters) until an occurrence of the pattern ends or Last is reached;
  // First is left just after the last character fed. True when an occurrence
  // ended with that character. The result is that of feeding the characters
  // one by one; stretches in which no occurrence has begun are skipped in
  // bulk.
  template <typename CharT>
  bool FeedUntilMatch(const CharT*& First, const CharT* Last) {
    static_assert(sizeof(CharT) <= 2, "bytes or UTF-16 code units");
    if (FPat.empty()) {
      First = Last;
      return false;
    }
    const char16_t first = FPat[0];
    const char16_t firstUpper =
        FIgnoreCase && first >= u'a' && first <= u'z' ? static_cast<char16_t>(first - 32) : first;
    while (First != Last) {
      if (FMatched == 0) {
        First = SkipTo(First, Last, first, firstUpper);
        if (First == Last) return false;
      }
      if (Feed(Unit(*First++))) return true;
    }
    return false;
  }

 private:
  // The first character from First on that is A or B, or Last.
  template <typename CharT>
  static const CharT* SkipTo(const CharT* First, const CharT* Last, char16_t A, char16_t B) {
    if constexpr (sizeof(CharT) == 1) {
      if (A > 0xFF) return Last;  // no byte is that character
      if (A == B) {
        const void* hit = std::memchr(First, A, static_cast<size_t>(Last - First));
        return hit ? static_cast<const CharT*>(hit) : Last;
      }
    }
    while (First != Last && Unit(*First) != A && Unit(*First) != B) ++First;
    return First;
  }

  // A byte (char may be signed) or a code unit as a character.
  template <typename CharT>
  static char16_t Unit(CharT C) {
    if constexpr (sizeof(CharT) == 1)
      return static_cast<unsigned char>(C);
    else
      return static_cast<char16_t>(C);
  }

  String FPat;
  std::vector<size_t> FFail;
  bool FIgnoreCase;
  size_t FMatched = 0;
};

}  // namespace kyn
