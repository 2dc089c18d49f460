/*
 * String helpers over UTF-16 text, where positions passed in and returned are 1-based and 0 means
 * "not found". Substring searches go through ForEachOccurrence, so every count, position and
 * replacement sees only non-overlapping matches found left to right. The case-insensitive variants
 * lower-case private copies of both texts and search those instead. Word functions test characters
 * against the compile-time WordSeps set. The tokenizers share SplitParts, which caps the result at
 * kMaxParts entries.
 */
#include "kyn/stringl/strings.h"

#include <algorithm>

#include "kyn/kynbase/numscan.h"
#include "kyn/platform/locale.h"

namespace kyn {

namespace {


// Each member c sets bit (c & 7) of byte (c >> 3); for example the blank, code 32, sets bit 0 of
// byte 4.
constexpr TCharSet256 MakeWordSeps() {
  TCharSet256 s{};
  constexpr char16_t members[] = u"\x01\n\r \"#%'()*+,-./:;<=>[\\]{}";
  for (char16_t c : members) {
    if (c == 0) continue;  // the terminator; code 0 is added below
    if (c == 1) c = 0;     // stands for code 0 inside the literal
    s.bits[c >> 3] = static_cast<uint8_t>(s.bits[c >> 3] | (1u << (c & 7)));
  }
  return s;
}

constexpr char16_t kBlank = u' ';

// 0-based offsets of the non-overlapping occurrences of Sub in s, found left
// to right from offset from; calls f(offset) for each until f returns false.
template <typename F>
void ForEachOccurrence(StringView Sub, StringView s, size_t from, F f) {
  // An empty Sub would match at every offset without ever advancing, so it yields no calls at all.
  if (Sub.empty()) return;
  while (from <= s.size()) {
    const size_t p = s.find(Sub, from);
    if (p == StringView::npos || !f(p)) return;
    // Resuming past the whole match keeps matches from overlapping: "aa" in "aaaa" is reported at
    // offsets 0 and 2 only.
    from = p + Sub.size();
  }
}

}  // namespace

// constinit makes the set constant-initialised, so it is ready before any dynamic initialiser in
// the program runs.
constinit const TCharSet256 WordSeps = MakeWordSeps();

// ---- Trimming, padding and framing ------------------------------------------

String StripLTBlanks(StringView s) {
  // Only the blank character is stripped, not tabs; an empty or all-blank input gives an empty
  // string.
  const size_t b = s.find_first_not_of(kBlank);
  if (b == StringView::npos) return String();
  const size_t e = s.find_last_not_of(kBlank);
  return String(s.substr(b, e - b + 1));
}

// Unlike StripLTBlanks, an all-blank input yields a single blank rather than an empty string; only
// an empty input yields empty.
String StripLeadingBlanks(StringView s) {
  if (s.empty()) return String();
  const size_t b = s.find_first_not_of(kBlank);
  if (b == StringView::npos) return String(1, kBlank);
  return String(s.substr(b));
}

String StripTrailingBlanks(StringView s) { return StripTrailingChars(kBlank, s); }

// As with leading blanks, a string made only of c collapses to one c, and an empty string stays
// empty.
String StripTrailingChars(char16_t c, StringView s) {
  if (s.empty()) return String();
  const size_t e = s.find_last_not_of(c);
  if (e == StringView::npos) return String(1, c);
  return String(s.substr(0, e + 1));
}

// Here a string made only of c gives an empty result.
String StripLeadingChars(char16_t c, StringView s) {
  const size_t b = s.find_first_not_of(c);
  if (b == StringView::npos) return String();
  return String(s.substr(b));
}

// Truncates or right-pads with blanks to exactly Width: "abc" at width 5 becomes "abc" plus two
// blanks.
String LeftString(StringView s, uint8_t Width) {
  String r(s.substr(0, Width));
  r.resize(Width, kBlank);
  return r;
}

// Longer text keeps its left part; shorter text is padded with blanks on the left.
String RightString(StringView s, uint8_t Width) {
  if (s.size() >= Width) return String(s.substr(0, Width));
  return String(Width - s.size(), kBlank) + String(s);
}

// An odd amount of padding puts the extra blank on the right: "ab" at width 5 gets pad 3, one
// blank before and two after.
String CenterString(StringView s, uint8_t Width) {
  if (s.size() >= Width) return String(s.substr(0, Width));
  const size_t pad = Width - s.size();
  String r(pad / 2, kBlank);
  r += s;
  r.resize(Width, kBlank);
  return r;
}

// The result is MaxLength long when MaxLength exceeds 2: "abcdefg" with 5 gives "abc..". A
// MaxLength of 2 or less gives just "..", and a negative one always abbreviates.
String AbbrevString(StringView s, int32_t MaxLength) {
  if (MaxLength >= 0 && s.size() <= static_cast<size_t>(MaxLength)) return String(s);
  const size_t keep = MaxLength > 2 ? static_cast<size_t>(MaxLength - 2) : 0;
  return String(s.substr(0, keep)) + u"..";
}

// Count is clamped to 1..255, so a zero or negative count still yields one character.
String MultiChar(char16_t c, int32_t Count) { return String(static_cast<size_t>(std::clamp(Count, 1, 255)), c); }

String EnsureTrailingBkSlash(StringView s) { return EnsureTrailingChar(u'\\', s); }

String EnsureTrailingChar(char16_t c, StringView s) {
  if (s.empty() || s.back() == c) return String(s);
  String r(s);
  r += c;
  return r;
}

String EnsureLeadingChar(char16_t c, StringView s) {
  if (s.empty() || s.front() == c) return String(s);
  String r;
  r.reserve(s.size() + 1);
  r += c;
  r += s;
  return r;
}

// 1-based index of the first non-blank; 0 when s is empty or all blanks.
int32_t FindFirstNonBlank(StringView s) {
  const size_t b = s.find_first_not_of(kBlank);
  return b == StringView::npos ? 0 : static_cast<int32_t>(b + 1);
}

// ---- Searching, comparing and counting --------------------------------------

int32_t NumberedPos(StringView Sub, StringView s, int32_t Start, int32_t n, bool IgnoreCase) {
  // Finds the n-th non-overlapping occurrence at or after Start and returns its 1-based position:
  // "ab" in "abxab" with n = 2 gives 4. Start below 1 counts as 1, and a Start past the end gives
  // 0.
  if (n <= 0 || Sub.empty()) return 0;
  if (Start < 1) Start = 1;
  if (static_cast<size_t>(Start) > s.size()) return 0;
  String fs, fsub;
  if (IgnoreCase) {
    fs = AsciiLowerCase(s);
    fsub = AsciiLowerCase(Sub);
    // The views now point into fs and fsub, which live until the function returns.
    s = fs;
    Sub = fsub;
  }
  int32_t found = 0;
  int32_t result = 0;
  ForEachOccurrence(Sub, s, static_cast<size_t>(Start - 1), [&](size_t p) {
    if (++found < n) return true;
    result = static_cast<int32_t>(p + 1);
    return false;
  });
  return result;
}

// 1-based start of the last match in a left-to-right, non-overlapping scan; "aa" in "aaa" gives 1,
// not 2.
int32_t PosLast(StringView Sub, StringView s) {
  int32_t last = 0;
  ForEachOccurrence(Sub, s, 0, [&](size_t p) {
    last = static_cast<int32_t>(p + 1);
    return true;
  });
  return last;
}

// 1-based index of the first exactly equal entry, 0 if none.
int32_t StringIx(StringView s, const TStrArray& List) {
  for (size_t i = 0; i < List.size(); ++i)
    if (List[i] == s) return static_cast<int32_t>(i + 1);
  return 0;
}

// Each list entry is lower-cased afresh for every comparison.
int32_t StringIx(StringView s, bool CaseSensitive, const TStrArray& List) {
  if (CaseSensitive) return StringIx(s, List);
  const String fs = AsciiLowerCase(s);
  for (size_t i = 0; i < List.size(); ++i)
    if (AsciiLowerCase(List[i]) == fs) return static_cast<int32_t>(i + 1);
  return 0;
}

// Counts non-overlapping matches; an empty Sub counts 0.
int32_t CountStringInString(StringView Sub, StringView s, bool CaseSensitive) {
  String fs, fsub;
  if (!CaseSensitive) {
    fs = AsciiLowerCase(s);
    fsub = AsciiLowerCase(Sub);
    s = fs;
    Sub = fsub;
  }
  int32_t count = 0;
  ForEachOccurrence(Sub, s, 0, [&](size_t) {
    ++count;
    return true;
  });
  return count;
}

// Case folding here goes to upper case, on c and on each character of s.
int32_t CountCharInString(char16_t c, StringView s, bool CaseSensitive) {
  if (!CaseSensitive) c = AsciiUpper(c);
  int32_t count = 0;
  for (char16_t x : s)
    if ((CaseSensitive ? x : AsciiUpper(x)) == c) ++count;
  return count;
}

// An empty s gives false even though it holds no other character.
bool TestAllChar(StringView s, char16_t c) {
  return !s.empty() && s.find_first_not_of(c) == StringView::npos;
}

namespace {

// The flag table of a character list: the class tokens stand for whole
// ranges. Tokens cannot overlap (each begins with "//" followed by a letter or
// digit) and their expansions hold no "/", so no expansion creates a new
// token: one left-to-right pass expands exactly what repeated replacement of
// first occurrences would.
std::array<bool, 256> CharClass(StringView CharList, bool Member) {
  struct Token {
    StringView text;
    char16_t first, last;
  };
  static constexpr Token kTokens[] = {{u"//dig", u'0', u'9'},
                                      {u"//lc", u'a', u'z'},
                                      {u"//uc", u'A', u'Z'},
                                      {u"//31dwn", 0, 31},
                                      {u"//128up", 128, 255}};
  std::array<bool, 256> flags;
  // With Member false the table is inverted: listed characters become false and all others true.
  flags.fill(!Member);
  size_t i = 0;
  while (i < CharList.size()) {
    bool matched = false;
    for (const Token& t : kTokens) {
      // Near the end of CharList the substring is shorter than the token, so the comparison fails
      // and the character is taken literally.
      if (CharList.substr(i, t.text.size()) == t.text) {
        for (unsigned c = t.first; c <= t.last; ++c) flags[c] = Member;
        i += t.text.size();
        matched = true;
        break;
      }
    }
    if (matched) continue;
    // List characters above 255 have no slot in the table and are dropped.
    if (CharList[i] < 256) flags[CharList[i]] = Member;
    ++i;
  }
  return flags;
}

// True as soon as a character of s has its flag set; characters above 255
// count as non-members of the listed class.
bool AnyFlagged(StringView s, const std::array<bool, 256>& flags, bool above255) {
  for (char16_t c : s)
    if (c < 256 ? flags[c] : above255) return true;
  return false;
}

}  // namespace

// True when s holds any listed character, e.g. "//dig" matches any of 0 to 9; characters above 255
// never match.
bool StringContains(StringView s, StringView CharList) {
  return AnyFlagged(s, CharClass(CharList, true), false);
}

// Uses the inverted table, so any unlisted character, including every one above 255, makes the
// result true.
bool StringContainsOtherThan(StringView s, StringView CharList) {
  return AnyFlagged(s, CharClass(CharList, false), true);
}

bool EqualAnsiStrings(StringView a, StringView b) {
  // The locale's comparison passes over code 0; compared piece by piece
  // between codes 0, the strings must also hold them in the same places.
  for (;;) {
    const size_t na = a.find(u'\0'), nb = b.find(u'\0');
    if (!LocaleSameText(a.substr(0, na), b.substr(0, nb))) return false;
    // Once either string has no code 0 left, they are equal only if neither has one left.
    if (na == StringView::npos || nb == StringView::npos) return na == nb;
    a.remove_prefix(na + 1);
    b.remove_prefix(nb + 1);
  }
}

// ---- Replacing, removing and converting -------------------------------------

String ReplaceCharInString(StringView s, char16_t OldChar, char16_t NewChar) {
  String r(s);
  for (char16_t& c : r)
    if (c == OldChar) c = NewChar;
  return r;
}

String ReplaceStringInString(StringView s, StringView Find, StringView Replacement, bool IgnoreCase) {
  // Searching resumes right after each inserted replacement, so the matches
  // are exactly the non-overlapping occurrences in the original s.
  String fs, ffind;
  StringView hay = s, needle = Find;
  if (IgnoreCase) {
    fs = AsciiLowerCase(s);
    ffind = AsciiLowerCase(Find);
    hay = fs;
    needle = ffind;
  }
  String r;
  size_t copied = 0;
  ForEachOccurrence(needle, hay, 0, [&](size_t p) {
    // Text is copied from the original s, not from the lowered copy, so unmatched text keeps its
    // case.
    r.append(s.substr(copied, p - copied));
    r.append(Replacement);
    copied = p + Find.size();
    return true;
  });
  r.append(s.substr(copied));
  return r;
}

String RemoveCharInString(StringView s, char16_t c) {
  String r;
  r.reserve(s.size());
  for (char16_t x : s)
    if (x != c) r += x;
  return r;
}

// Drops every code below 32, tabs and line breaks included.
String RemoveControlChars(StringView s) {
  String r;
  r.reserve(s.size());
  for (char16_t x : s)
    if (x >= 32) r += x;
  return r;
}

// Length is kept: each character other than an ASCII letter or digit becomes "_".
String ReduceStringToAZ09(StringView s) {
  String r(s);
  for (char16_t& c : r)
    if (!IsDigitLetter(c)) c = u'_';
  return r;
}

// Length is kept: each character outside the listed code ranges becomes "_", and that includes
// every code below 33 and above 126.
String ReduceStringToFN83CompliantChars(StringView s) {
  auto allowed = [](char16_t c) {
    return c == 33 || (c >= 35 && c <= 41) || c == 45 || c == 46 || (c >= 48 && c <= 57) ||
           (c >= 64 && c <= 90) || (c >= 94 && c <= 123) || c == 125 || c == 126;
  };
  String r(s);
  for (char16_t& c : r)
    if (!allowed(c)) c = u'_';
  return r;
}

String ReverseString(StringView s) { return String(s.rbegin(), s.rend()); }

// A backslash followed by "#" and two hex digits becomes one character, and a doubled backslash
// becomes one backslash; any other backslash is kept. A "\#" with fewer digits after it still
// advances by 4, which can pass the end and stop the loop.
String ProcessHexChars(StringView s) {
  String r;
  r.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const char16_t c = s[i];
    if (c == u'\\' && i + 1 < s.size()) {
      if (s[i + 1] == u'#') {
        int32_t pos = 1;
        r += static_cast<char16_t>(ScanHexNum(s.substr(i + 2, 2), pos));
        i += 4;
        continue;
      }
      if (s[i + 1] == u'\\') {
        r += u'\\';
        i += 2;
        continue;
      }
    }
    r += c;
    ++i;
  }
  return r;
}

// Each of the handled codes expands to two letters, so the reserve adds a quarter for growth.
String ExpandDiphthongs(StringView s) {
  String r;
  r.reserve(s.size() + s.size() / 4);
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    switch (c) {
      case 228: r += u"ae"; break;
      case 246: r += u"oe"; break;
      case 252: r += u"ue"; break;
      case 223: r += u"ss"; break;
      case 181: r += u'u'; break;
      case 196:
      case 214:
      case 220: {
        // The second letter is lower case only when an ASCII lower-case letter follows, so the
        // capital stays all-capitals inside capitalised words: "AE" when alone, "Ae" before
        // lower-case letters.
        r += c == 196 ? u'A' : c == 214 ? u'O' : u'U';
        const bool lowerNext = i + 1 < s.size() && s[i + 1] >= u'a' && s[i + 1] <= u'z';
        r += lowerNext ? u'e' : u'E';
        break;
      }
      default: r += c;
    }
  }
  return r;
}

// ---- Character tests -----------------------------------------------------------

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigitLetter(char16_t c) { return IsDigit(c) || IsLetter(c); }
bool IsHexChar(char16_t c) { return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
bool IsUmlaut(char16_t c) {
  return c == 228 || c == 246 || c == 252 || c == 196 || c == 214 || c == 220 || c == 223;
}

// ---- Case -------------------------------------------------------------------------

String CapitalizeString(StringView s) {
  // Letters and every code above 127 are word characters and the first one of a word is
  // upper-cased; a digit also ends the word start, so "3d" stays "3d".
  String r(s);
  bool wordStart = true;
  for (char16_t& c : r) {
    if (IsLetter(c) || c > 127) {
      if (wordStart) c = AsciiUpper(c);
      wordStart = false;
    } else if (IsDigit(c)) {
      wordStart = false;
    } else {
      wordStart = true;
    }
  }
  return r;
}

// Swaps the case of each character: if upper-casing changes it, the upper form is used, otherwise
// the lower form.
String ChangeCase(StringView s) {
  // Character by character (a surrogate pair is one character).
  String r;
  r.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    size_t n = 1;
    // Only a high surrogate directly followed by a low one is taken as a pair; a lone surrogate is
    // handled on its own.
    if (s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) n = 2;
    const StringView ch = s.substr(i, n);
    const String up = LocaleUpper(ch);
    r += up == ch ? LocaleLower(ch) : up;
    i += n;
  }
  return r;
}

// Needs a run of at least two capitals, and fewer lower-case letters and digits than the longest
// run: "USA" gives run 3 and k 0, so true; "ABcde" gives run 2 and k 3, so false.
bool IsAbbreviation(StringView s) {
  int32_t run = 0, longest = 0, k = 0;
  for (char16_t c : s) {
    if (c >= u'A' && c <= u'Z') {
      longest = std::max(longest, ++run);
      continue;
    }
    run = 0;
    if ((c >= u'a' && c <= u'z') || IsDigit(c)) ++k;
  }
  return longest >= 2 && k < longest;
}

// ---- Words, parts and lines -----------------------------------------------------

int32_t CountWords(StringView s) {
  // A run of two or more non-separators counts as a word when a separator ends it: "ab c d,"
  // counts 1.
  int32_t words = 0, run = 0;
  for (char16_t c : s) {
    if (WordSeps.Contains(c)) {
      if (run >= 2) ++words;
      run = 0;
    } else {
      ++run;
    }
  }
  return words;
}

String ExtractWordFromString(StringView s, int32_t Position) {
  int32_t b, e;
  return ExtractWordFromString(s, Position, b, e);
}

String ExtractWordFromString(StringView s, int32_t Position, int32_t& WordStart, int32_t& WordEnd) {
  WordStart = WordEnd = 0;
  if (Position < 1 || static_cast<size_t>(Position) > s.size()) return String();
  const size_t at = static_cast<size_t>(Position - 1);
  // A position on a separator returns just that separator, with WordStart = WordEnd = Position.
  if (WordSeps.Contains(s[at])) {
    WordStart = WordEnd = Position;
    return String(1, s[at]);
  }
  size_t b = at, e = at;
  while (b > 0 && !WordSeps.Contains(s[b - 1])) --b;
  while (e + 1 < s.size() && !WordSeps.Contains(s[e + 1])) ++e;
  // For "ab cd" and Position 4 this gives "cd" with WordStart 4 and WordEnd 5.
  WordStart = static_cast<int32_t>(b + 1);
  WordEnd = static_cast<int32_t>(e + 1);
  return String(s.substr(b, e - b + 1));
}

// Index is 0-based. With an empty Delimiter only Index 0 returns anything, namely the whole s; an
// Index past the last delimiter gives an empty string.
String ExtractSubString(StringView s, int32_t Index, StringView Delimiter) {
  if (Index < 0 || s.empty()) return String();
  size_t from = 0;
  for (int32_t i = 0; i < Index; ++i) {
    if (Delimiter.empty()) return String();
    const size_t p = s.find(Delimiter, from);
    if (p == StringView::npos) return String();
    from = p + Delimiter.size();
  }
  const size_t end = Delimiter.empty() ? StringView::npos : s.find(Delimiter, from);
  const StringView part = s.substr(from, end == StringView::npos ? StringView::npos : end - from);
  if (part.empty()) return String();
  // A part that begins with the delimiter itself, compared in the locale's lower case, is returned
  // as empty.
  if (!Delimiter.empty() && LocaleLower(part).starts_with(LocaleLower(Delimiter))) return String();
  return String(part);
}

namespace {

constexpr int32_t kMaxParts = 100;

// Splits s at the delimiter occurrences that skip(p) does not reject (p is
// the 0-based offset of the occurrence within the remaining text).
template <typename Skip>
int32_t SplitParts(StringView s, StringView Delimiter, TOpenStringArray& Parts, Skip skip) {
  // The slots are filled first and then trimmed to the number of parts actually produced.
  Parts.assign(kMaxParts, String());
  int32_t n = 0;
  StringView rest = s;
  // At most kMaxParts - 1 splits are made, so the last part keeps any delimiters left in the
  // remaining text; an empty Delimiter gives the single part s.
  while (n < kMaxParts - 1 && !Delimiter.empty()) {
    size_t p = rest.find(Delimiter);
    while (p != StringView::npos && skip(rest, p)) p = rest.find(Delimiter, p + 1);
    if (p == StringView::npos) break;
    Parts[static_cast<size_t>(n++)] = String(rest.substr(0, p));
    rest.remove_prefix(p + Delimiter.size());
  }
  Parts[static_cast<size_t>(n++)] = String(rest);
  Parts.resize(static_cast<size_t>(n));
  return n;
}

}  // namespace

int32_t Tokenize(StringView s, StringView Delimiter, TOpenStringArray& Parts) {
  return SplitParts(s, Delimiter, Parts, [](StringView, size_t) { return false; });
}

// A delimiter preceded by Escape does not split. Afterwards each part has doubled escapes reduced
// to one and escape-plus-delimiter turned into the delimiter: with "\" and ",", "a\,b,c" gives
// "a,b" and "c".
int32_t Tokenize(StringView s, StringView Delimiter, char16_t Escape, TOpenStringArray& Parts) {
  const int32_t n = SplitParts(s, Delimiter, Parts,
                               [Escape](StringView rest, size_t p) { return p > 0 && rest[p - 1] == Escape; });
  const String esc(1, Escape);
  const String doubled = esc + esc;
  const String escDelim = esc + String(Delimiter);
  for (String& part : Parts) {
    part = ReplaceStringInString(part, doubled, esc, true);
    part = ReplaceStringInString(part, escDelim, Delimiter, true);
  }
  return n;
}

// Reads from the 1-based Position and leaves Position just past the character that ended the line.
// Control characters are never copied into the line. Modes 3 and 4 end on the second code of a
// two-code pair, and any other mode reads to the end. EndReached is set only when the text runs
// out.
String ReadLnString(StringView s, int32_t& Position, bool& EndReached, int32_t LineEndMode) {
  EndReached = false;
  if (Position < 1) Position = 1;
  String line;
  char16_t prev = 0;
  bool hasPrev = false;
  for (;;) {
    if (static_cast<size_t>(Position) > s.size()) {
      EndReached = true;
      return line;
    }
    const char16_t c = s[static_cast<size_t>(Position - 1)];
    ++Position;
    if (c >= 32) {
      line += c;
    } else {
      bool ends = false;
      switch (LineEndMode) {
        case 0: ends = c == 10; break;
        case 1: ends = c == 13; break;
        case 2: ends = c == 10 || c == 13; break;
        case 3: ends = c == 13 && hasPrev && prev == 10; break;
        case 4: ends = c == 10 && hasPrev && prev == 13; break;
        default: break;
      }
      if (ends) return line;
    }
    prev = c;
    hasPrev = true;
  }
}

}  // namespace kyn
