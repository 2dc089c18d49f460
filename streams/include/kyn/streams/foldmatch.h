// A helper the library's readers share (not part of the umbrella header): an
// incremental search for a pattern in text that arrives character by
// character, ignoring the case of the ASCII letters unless told to respect it
// (Knuth-Morris-Pratt): feeding n characters costs O(n) however the text is
// split.
#pragma once

#include <cstddef>
#include <vector>

#include "kyn/platform/string.h"

namespace kyn::detail {

class TFoldMatcher {
 public:
  // An empty pattern never matches.
  explicit TFoldMatcher(StringView Pattern, bool IgnoreCase = true)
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

 private:
  String FPat;
  std::vector<size_t> FFail;
  bool FIgnoreCase;
  size_t FMatched = 0;
};

}  // namespace kyn::detail
