// ReadLnString, ProcessHexChars, ExpandDiphthongs, ReplaceStringInString,
// NumberedPos and their neighbours on arbitrary text: no crash, no hang, and
// the invariants each function promises. Trimming, padding, centring,
// capitalising, reversing, tokenising and part extraction against one-line
// models.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_helpers.h"
#include "kyn/stringl.h"

namespace {

using kynfuzz::Check;
using kynfuzz::Text;

// Folds only A-Z, so the case-insensitive checks below compare ASCII case folding only.
kyn::String Lower(kyn::StringView s) {
  kyn::String r(s);
  for (char16_t& c : r)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return r;
}

// Each call must move pos forward unless the end was already passed. The call count is capped at
// size + 1, so a reader that stops advancing traps. Lines hold no control characters, and together
// they are no longer than the text.
void ReadLines(const kyn::String& s, int32_t mode) {
  int32_t pos = 1;
  bool end = false;
  size_t chars = 0, calls = 0;
  while (!end) {
    const int32_t before = pos;
    const kyn::String line = kyn::ReadLnString(s, pos, end, mode);
    Check(++calls <= s.size() + 1);
    Check(pos > before || (end && before > static_cast<int32_t>(s.size())));
    for (char16_t c : line) Check(c >= 32);
    chars += line.size();
  }
  Check(chars <= s.size() && pos == static_cast<int32_t>(s.size()) + 1);
}

void Replace(const kyn::String& s, const kyn::String& find, const kyn::String& repl, bool ic) {
  const kyn::String r = kyn::ReplaceStringInString(s, find, repl, ic);
  if (find.empty()) return Check(r == s);
  const int64_t count = kyn::CountStringInString(find, s, !ic);
  // Expected length: each match changes the size by repl.size() - find.size(). Example: s "aaaa",
  // find "aa", repl "b" with a count of 2 gives 4 + 2 * (1 - 2) = 2.
  const int64_t want = static_cast<int64_t>(s.size()) + count * (static_cast<int64_t>(repl.size()) -
                                                                 static_cast<int64_t>(find.size()));
  Check(static_cast<int64_t>(r.size()) == want);
  // Replacing a text with itself must give the input back.
  if (!ic) Check(kyn::ReplaceStringInString(s, find, find, false) == s);
}

void Positions(const kyn::String& s, const kyn::String& sub, int32_t start, int32_t n, bool ic) {
  const int32_t p = kyn::NumberedPos(sub, s, start, n, ic);
  // A result of 0 means not found. Any hit needs n >= 1 and a non-empty sub, and lies wholly
  // inside s at or after start.
  if (p == 0) return;
  Check(n >= 1 && !sub.empty() && p >= start && p >= 1);
  Check(static_cast<size_t>(p - 1) + sub.size() <= s.size());
  const kyn::StringView at = kyn::StringView(s).substr(static_cast<size_t>(p - 1), sub.size());
  Check(ic ? Lower(at) == Lower(sub) : at == sub);
  // A first case-sensitive hit must match std::find from start - 1, with a start below 1 searching
  // from the beginning.
  if (n == 1 && !ic) Check(s.find(sub, static_cast<size_t>(start < 1 ? 0 : start - 1)) == static_cast<size_t>(p - 1));
  if (!ic) Check(kyn::PosLast(sub, s) >= 1);
}

// Trims blanks (u' ') only, not tabs or other white space.
kyn::String TrimLeft(const kyn::String& s) {
  const size_t i = s.find_first_not_of(u' ');
  return i == kyn::String::npos ? kyn::String() : s.substr(i);
}
kyn::String TrimRight(const kyn::String& s) {
  const size_t i = s.find_last_not_of(u' ');
  return i == kyn::String::npos ? kyn::String() : s.substr(0, i + 1);
}

// Makes at most maxCuts cuts and keeps the remainder as the last part. Example: "a,b," with ","
// gives {"a", "b", ""}.
std::vector<kyn::String> Split(const kyn::String& s, const kyn::String& d, size_t maxCuts) {
  std::vector<kyn::String> parts;
  size_t from = 0;
  for (size_t at; parts.size() < maxCuts && (at = s.find(d, from)) != kyn::String::npos; from = at + d.size())
    parts.push_back(s.substr(from, at - from));
  parts.push_back(s.substr(from));
  return parts;
}

void Models(const kyn::String& s, const kyn::String& sub, int32_t n, const kyn::String& repl) {
  // For a non-empty, all-blank text, the leading and trailing strips are modelled as one blank,
  // StripLTBlanks as empty, and FindFirstNonBlank as 0.
  const bool allBlank = !s.empty() && TrimLeft(s).empty();
  KYN_FUZZ_FAIL_IF(kyn::StripLTBlanks(s) != TrimLeft(TrimRight(s)));
  KYN_FUZZ_FAIL_IF(kyn::StripLeadingBlanks(s) != (allBlank ? kyn::String(u" ") : TrimLeft(s)));
  KYN_FUZZ_FAIL_IF(kyn::StripTrailingBlanks(s) != (allBlank ? kyn::String(u" ") : TrimRight(s)));
  KYN_FUZZ_FAIL_IF(kyn::FindFirstNonBlank(s) != (allBlank || s.empty() ? 0 : static_cast<int32_t>(s.find_first_not_of(u' ')) + 1));

  // The width is n's low byte, so n = -1 gives 255. cut is never longer than w, so pad is never
  // negative. Example: "abc" at width 6 gives pad 3, with 1 blank left and 2 right.
  const uint8_t w = static_cast<uint8_t>(n);
  const kyn::String cut = s.substr(0, w);
  const size_t pad = w - cut.size();
  KYN_FUZZ_FAIL_IF(kyn::CenterString(s, w) != kyn::String(pad / 2, u' ') + cut + kyn::String(pad - pad / 2, u' '));
  KYN_FUZZ_FAIL_IF(kyn::LeftString(s, w) != cut + kyn::String(pad, u' '));
  KYN_FUZZ_FAIL_IF(kyn::RightString(s, w) != kyn::String(pad, u' ') + cut);
  // A negative n makes every s too long, so the result is "..". Example: "abcdef" with n = 4 gives
  // "ab..".
  KYN_FUZZ_FAIL_IF(kyn::AbbrevString(s, n) !=
                   (static_cast<int64_t>(s.size()) <= n ? s : s.substr(0, static_cast<size_t>(std::max(n - 2, 0))) + u".."));

  kyn::String cap(s), rev(s.rbegin(), s.rend());
  for (size_t i = 0; i < cap.size(); ++i) {
    const char16_t prev = i ? s[i - 1] : u' ';
    // A position starts a word when the previous original character is an ASCII non-digit,
    // non-letter; the start of the text counts as following a blank.
    const bool wordStart = prev < 128 && !kyn::IsDigitLetter(prev);
    if (wordStart && cap[i] >= u'a' && cap[i] <= u'z') cap[i] = static_cast<char16_t>(cap[i] - 32);
  }
  KYN_FUZZ_FAIL_IF(kyn::CapitalizeString(s) != cap);
  KYN_FUZZ_FAIL_IF(kyn::ReverseString(s) != rev);

  if (!sub.empty()) {
    kyn::TOpenStringArray parts;
    const std::vector<kyn::String> want = Split(s, sub, 99);
    KYN_FUZZ_FAIL_IF(kyn::Tokenize(s, sub, parts) != static_cast<int32_t>(want.size()) || parts != want);
    // Without letters in the delimiter no case folding can make a part begin with it.
    if (std::none_of(sub.begin(), sub.end(), [](char16_t c) { return c >= 128 || kyn::IsLetter(c); })) {
      const std::vector<kyn::String> all = Split(s, sub, kyn::String::npos);
      // ix is -7..7; a negative ix, an empty s or an index past the last part expects an empty
      // result, as does a part that begins with the delimiter.
      const int32_t ix = n % 8;
      const kyn::String part = ix < 0 || s.empty() || static_cast<size_t>(ix) >= all.size() ? kyn::String() : all[static_cast<size_t>(ix)];
      KYN_FUZZ_FAIL_IF(kyn::ExtractSubString(s, ix, sub) != (part.starts_with(sub) ? kyn::String() : part));
    }
    kyn::String removed, replaced(s);
    for (char16_t c : s)
      if (c != sub[0]) removed += c;
    for (char16_t& c : replaced)
      if (c == sub[0]) c = repl.empty() ? u'_' : repl[0];
    KYN_FUZZ_FAIL_IF(kyn::RemoveCharInString(s, sub[0]) != removed);
    KYN_FUZZ_FAIL_IF(kyn::ReplaceCharInString(s, sub[0], repl.empty() ? u'_' : repl[0]) != replaced);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kynfuzz::Input in(data, size);
  const uint8_t flags = in.take<uint8_t>();
  const bool wide = flags & 0x80;
  const bool ic = flags & 0x40;
  // Bit 7 selects two-byte code units, bit 6 ignores case, and bits 0-2 pick the line-reading
  // mode.
  const int32_t mode = flags & 7;
  // start and n are signed bytes, -128..127, so zero and negative positions and counts occur.
  const int32_t start = in.take<int8_t>();
  const int32_t n = in.take<int8_t>();
  const size_t unit = wide ? 2 : 1;
  const kyn::String sub = Text(in.bytes(unit * (in.take<uint8_t>() % 6)), wide);
  const kyn::String repl = Text(in.bytes(unit * (in.take<uint8_t>() % 6)), wide);
  const kyn::String s = Text(in.bytes(8192), wide);

  ReadLines(s, mode);
  Models(s, sub, n, repl);

  const kyn::String hex = kyn::ProcessHexChars(s);
  Check(hex.size() <= s.size());
  // ProcessHexChars never lengthens the text and changes nothing without a backslash.
  if (s.find(u'\\') == kyn::String::npos) Check(hex == s);

  const kyn::String ex = kyn::ExpandDiphthongs(s);
  // Each character expands to at most two, and none of the listed characters may remain.
  Check(ex.size() >= s.size() && ex.size() <= 2 * s.size());
  Check(ex.find_first_of(u"\u00E4\u00F6\u00FC\u00DF\u00C4\u00D6\u00DC\u00B5") == kyn::String::npos);

  Replace(s, sub, repl, ic);
  Positions(s, sub, start, n, ic);

  // Neighbours that share the same inputs.
  kyn::String bytes(s);
  // Masks each unit to its low byte for the UU round trip.
  for (char16_t& c : bytes) c &= 0xFF;
  Check(kyn::UUDecodeStr(kyn::UUEncodeStr(bytes)) == bytes);
  (void)kyn::UUDecodeStr(s);
  Check(kyn::DeScramble(kyn::Scramble(s)) == s);
  if (sub.find(u'/') == kyn::String::npos) {
    // Without class tokens the list holds exactly its own characters.
    bool any = false, other = false;
    for (char16_t c : s) {
      // A character is a member only if it is below 256 and appears in sub.
      const bool member = c < 256 && sub.find(c) != kyn::String::npos;
      any = any || member;
      other = other || !member;
    }
    Check(kyn::StringContains(s, sub) == any && kyn::StringContainsOtherThan(s, sub) == other);
  }
  int32_t line = 0, col = 0;
  // start * 64 + n spreads the offset from about -8300 to 8200, inside and outside the text.
  kyn::TextLineCoords(s, start * 64 + n, line, col);
  (void)kyn::ExtractParam(s, n, sub.empty() ? u',' : sub[0], u'"', repl);
  (void)kyn::ExtractSubString(s, n, sub);
  int32_t b = 0, e = 0;
  (void)kyn::ExtractWordFromString(s, start * 64 + n, b, e);
  Check(b <= e && (b == 0 || e <= static_cast<int32_t>(s.size())));

  const kyn::TStrArray tags{sub, u"a", u""};
  int32_t pos = 1, tagStart = 0, calls = 0;
  kyn::String attr, enc;
  // Every call must move pos forward, and at most 100000 calls may run before pos passes the end.
  while (pos <= static_cast<int32_t>(s.size())) {
    const int32_t before = pos;
    Check(kyn::ReadNextTagInString(s, pos, tags, attr, enc) >= 0 && pos > before && ++calls <= 100000);
  }
  pos = 1;
  bool endTag = false;
  while (kyn::DetectNextTagInString(s, pos, tagStart, tags, attr, endTag) >= 0) Check(tagStart >= 1 && pos > tagStart);
  return 0;
}
