// Locale-aware case mapping and comparison, the one place where the library
// uses the system's locale rules (through ICU). Everything else folds case
// with the plain ASCII rule.
//
// The locale is the process default (taken from the environment). The POSIX
// "C" locale, which ICU collates code unit by code unit so that case would
// matter, is compared with the root (language-neutral) rules instead.
// Lone surrogates pass through unchanged. Safe to call from several threads.
#pragma once

#include <cstddef>
#include <vector>

#include "kyn/platform/string.h"

namespace kyn {

// Full locale case mapping; the length may change ("ß" upper-cases to "SS").
String LocaleUpper(StringView s);
String LocaleLower(StringView s);
// LocaleLower(s), and in SourceIndex, for each code unit of the result, the
// index in s of the code unit it came from (the first one of the character
// that was mapped), plus one final entry s.size().
String LocaleLowerMapped(StringView s, std::vector<size_t>& SourceIndex);

// The last position p (0 < p < s.size()) where s may be cut so that
// LocaleLower(s) equals LocaleLower(s[0, p)) followed by
// LocaleLower(s[p, end)): the characters on both sides of p are neither
// case-ignorable nor the capital sigma, whose lower case depends on its
// neighbours, and p does not split a surrogate pair. 0 when there is none.
// Lets a long text be lowered piece by piece.
size_t LocaleLowerCutPoint(StringView s);

// Collation order of a and b without regard to case (accents still count):
// negative when a sorts before b, 0 when they are equal, positive after.
int LocaleCompareText(StringView a, StringView b);
// True when LocaleCompareText(a, b) == 0.
bool LocaleSameText(StringView a, StringView b);

}  // namespace kyn
