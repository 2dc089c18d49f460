/*
 * Locale-aware operations on UTF-16 text using ICU: upper and lower case mapping, lowercasing with
 * a map from each output unit back to its source unit, finding a cut point in a string, and
 * comparing text. The case functions all size their output the same way: a first attempt with room
 * for the input plus eight units, then one retry at the exact length ICU reports. Comparison goes
 * through one collator shared by the whole process; when no collator can be built, it falls back
 * to comparing case folds.
 */
#include "kyn/platform/locale.h"

#include <unicode/casemap.h>
#include <unicode/coll.h>
#include <unicode/edits.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <cstring>
#include <memory>

namespace kyn {

namespace {

// U relies on this equality to reinterpret the String's code units as UChar without copying them.
static_assert(sizeof(UChar) == sizeof(char16_t));

// The view need not end in a NUL, so every ICU call here passes an explicit length.
const UChar* U(StringView s) { return reinterpret_cast<const UChar*>(s.data()); }

using CaseMapFn = int32_t (*)(UChar*, int32_t, const UChar*, int32_t, const char*, UErrorCode*);

// Empty input returns at once. Example: upper-casing "ß" gives "SS", which fits in the first
// buffer of 9 units; longer growth makes ICU report the length it needs, and the call is repeated
// with that size.
String MapCase(StringView s, CaseMapFn fn) {
  if (s.empty()) return String();
  const int32_t n = static_cast<int32_t>(s.size());
  String out(s.size() + 8, u'\0');
  UErrorCode err = U_ZERO_ERROR;
  int32_t len = fn(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), U(s), n,
                   "", &err);
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<size_t>(len), u'\0');
    err = U_ZERO_ERROR;
    len = fn(reinterpret_cast<UChar*>(out.data()), len, U(s), n, "", &err);
  }
  // Any failure other than the handled overflow returns the input unchanged rather than a partial
  // result.
  if (U_FAILURE(err)) return String(s);
  out.resize(static_cast<size_t>(len));
  return out;
}

// One collator per process, created on first use (thread-safe static) with
// secondary strength: base letters and accents count, case does not.
const icu::Collator* TextCollator() {
  static const std::unique_ptr<icu::Collator> coll = [] {
    UErrorCode err = U_ZERO_ERROR;
    icu::Locale loc = icu::Locale::getDefault();
    // The en_US_POSIX default and a bogus default locale are both replaced by the root locale.
    if (std::strcmp(loc.getName(), "en_US_POSIX") == 0 || loc.isBogus()) loc = icu::Locale::getRoot();
    std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(loc, err));
    // Falls back to the root collator; if that also fails, the null result makes LocaleCompareText
    // use case folding.
    if (U_FAILURE(err) || !c) {
      err = U_ZERO_ERROR;
      c.reset(icu::Collator::createInstance(icu::Locale::getRoot(), err));
      if (U_FAILURE(err)) c.reset();
    }
    if (c) c->setStrength(icu::Collator::SECONDARY);
    return c;
  }();
  return coll.get();
}

}  // namespace

String LocaleUpper(StringView s) { return MapCase(s, &u_strToUpper); }
String LocaleLower(StringView s) { return MapCase(s, &u_strToLower); }

// SourceIndex ends up with out.size()+1 entries, each an index into s. Example: "İa" lowers to "i"
// plus U+0307 plus "a", three units, with the map {0,0,1,2}.
String LocaleLowerMapped(StringView s, std::vector<size_t>& SourceIndex) {
  SourceIndex.clear();
  String out(s.size() + 8, u'\0');
  icu::Edits edits;
  UErrorCode err = U_ZERO_ERROR;
  const int32_t n = static_cast<int32_t>(s.size());
  int32_t len = icu::CaseMap::toLower("", 0, U(s), n, reinterpret_cast<UChar*>(out.data()),
                                      static_cast<int32_t>(out.size()), &edits, err);
  if (err == U_BUFFER_OVERFLOW_ERROR) {
    out.assign(static_cast<size_t>(len), u'\0');
    // Without the reset, the second attempt's edits would be appended to those of the failed first
    // one.
    edits.reset();
    err = U_ZERO_ERROR;
    len = icu::CaseMap::toLower("", 0, U(s), n, reinterpret_cast<UChar*>(out.data()), len, &edits, err);
  }
  if (U_FAILURE(err)) {
    // On failure the output is the input and the map is the identity 0..s.size().
    for (size_t i = 0; i <= s.size(); ++i) SourceIndex.push_back(i);
    return String(s);
  }
  out.resize(static_cast<size_t>(len));
  SourceIndex.reserve(out.size() + 1);
  // Unchanged spans map one to one; each changed character maps as a whole
  // to the first code unit of its source.
  for (icu::Edits::Iterator it = edits.getFineIterator(); it.next(err);) {
    const auto src = static_cast<size_t>(it.sourceIndex());
    for (int32_t k = 0; k < it.newLength(); ++k)
      SourceIndex.push_back(it.hasChange() ? src : src + static_cast<size_t>(k));
  }
  // The final entry maps the end of the output to the end of the input, so callers can translate
  // end offsets too.
  SourceIndex.push_back(s.size());
  return out;
}

// Returns the last boundary p, with 0 < p < size, where the code points on both sides pass fixed.
// Returns 0 when no boundary qualifies, which includes strings shorter than two units. Example:
// "abc" gives 2.
size_t LocaleLowerCutPoint(StringView s) {
  // A character whose lower case neither depends on its neighbours nor
  // lets the context of a capital sigma reach past it.
  const auto fixed = [](UChar32 c) { return c != 0x03A3 && !u_hasBinaryProperty(c, UCHAR_CASE_IGNORABLE); };
  const auto high = [](char16_t c) { return c >= 0xD800 && c <= 0xDBFF; };
  const auto low = [](char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; };
  for (size_t p = s.size() >= 2 ? s.size() - 1 : 0; p > 0; --p) {
    // A boundary between a high and a low surrogate would split one character, so it is never
    // chosen.
    if (low(s[p]) && high(s[p - 1])) continue;
    UChar32 before = s[p - 1], after = s[p];
    // Surrogate pairs on either side are joined into full code points before the test.
    if (low(s[p - 1]) && p >= 2 && high(s[p - 2])) before = U16_GET_SUPPLEMENTARY(s[p - 2], s[p - 1]);
    if (high(s[p]) && p + 1 < s.size() && low(s[p + 1])) after = U16_GET_SUPPLEMENTARY(s[p], s[p + 1]);
    if (fixed(before) && fixed(after)) return p;
  }
  return 0;
}

// The collator path yields -1, 0 or 1, but the fallback returns u_strCaseCompare's value, which
// may be any negative or positive number, so callers should rely on the sign only.
int LocaleCompareText(StringView a, StringView b) {
  const icu::Collator* c = TextCollator();
  if (c == nullptr) {
    // No collation data: fall back to comparing full case folds.
    UErrorCode err = U_ZERO_ERROR;
    return u_strCaseCompare(U(a), static_cast<int32_t>(a.size()), U(b), static_cast<int32_t>(b.size()),
                            U_FOLD_CASE_DEFAULT, &err);
  }
  UErrorCode err = U_ZERO_ERROR;
  const UCollationResult r = c->compare(U(a), static_cast<int32_t>(a.size()), U(b),
                                        static_cast<int32_t>(b.size()), err);
  return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

// Secondary strength makes "resume" and "Resume" equal, while "résumé" differs from both.
bool LocaleSameText(StringView a, StringView b) { return LocaleCompareText(a, b) == 0; }

}  // namespace kyn
