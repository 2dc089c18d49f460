/*
 * Turns numbers, booleans and durations into fixed-width text. Each number goes through Strff: NAN
 * or INF for non-finite values, otherwise a fixed form with a given count of decimals or a
 * scientific form with a four-digit exponent, right-aligned in |width| characters and zero-padded
 * when width is negative. A decimals value of -2 asks for a two-digit exponent instead.
 * FormatData, SigDigStr and AutoFormatData only choose width and decimals for strff. Results are
 * built as byte strings and widened byte by byte into String.
 */
#include "kyn/stringl/numformat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "kyn/platform/numconv.h"
#include "kyn/univconst.h"

namespace kyn {

namespace {

constexpr int64_t kMaxWidth = 10000;
constexpr int64_t kMaxDecimals = 5000;
constexpr int kMinSciDigits = 1;   // digits after the point, scientific form
constexpr int kMaxSciDigits = 17;

// Negative widths mean zero padding, so only the magnitude sets the field size; for example -12
// gives 12.
int ClampWidth(int64_t width) {
  if (width < 0) width = -width;
  return static_cast<int>(std::min(width, kMaxWidth));
}

// A signed width moved away from zero by `extra`, within the int32 range.
int32_t WidenSigned(int64_t width, int64_t extra) {
  // Example: width -10 with extra 6 gives -16, while 10 gives 16, so the zero-padding sign
  // survives.
  const int64_t w = width < 0 ? width - extra : width + extra;
  return static_cast<int32_t>(std::clamp<int64_t>(w, -kMaxWidth, kMaxWidth));
}

String Widen(const char* s, size_t n) {
  String r(n, u'\0');
  // Bytes are read unsigned, so 0x80..0xFF become U+0080..U+00FF rather than negative codes.
  for (size_t i = 0; i < n; ++i) r[i] = static_cast<unsigned char>(s[i]);
  return r;
}

// Text right-aligned in a field of w characters.
std::string RightAligned(std::string_view text, int w) {
  std::string r;
  // Text longer than w is returned whole and never cut.
  if (static_cast<size_t>(w) > text.size()) r.assign(static_cast<size_t>(w) - text.size(), ' ');
  r += text;
  return r;
}

std::string NonFinite(long double v, int w) {
  return RightAligned(std::isnan(v) ? "NAN" : (v < 0 ? "-INF" : "INF"), w);
}

std::string Fixed(long double v, int w, int64_t decimals) {
  std::string s;
  AppendFixed(s, v, static_cast<int>(std::min(decimals, kMaxDecimals)));
  if (s.size() < static_cast<size_t>(w)) s.insert(0, static_cast<size_t>(w) - s.size(), ' ');
  return s;
}

// Sign position, one digit, ".", w - 9 digits, "E", sign, four digits.
std::string Scientific(long double v, int w) {
  // The field is 9 + digits characters; w 16 gives 7 digits. A w below 10 still keeps one digit,
  // so the result is wider than w.
  const int digits = std::clamp(w - 9, kMinSciDigits, kMaxSciDigits);
  char mant[kMaxSciDigits + 1];
  const int e = ScientificDigits(v, digits, mant);
  const int a = e < 0 ? -e : e;
  char s[kMaxSciDigits + 10];
  size_t n = 0;
  // Non-negative values keep a blank where the minus would go, so signed and unsigned fields line
  // up.
  s[n++] = v < 0 ? '-' : ' ';
  s[n++] = mant[0];
  s[n++] = '.';
  std::memcpy(s + n, mant + 1, static_cast<size_t>(digits));
  n += static_cast<size_t>(digits);
  s[n++] = 'E';
  s[n++] = e < 0 ? '-' : '+';
  // The 80-bit range keeps exponents within four digits.
  s[n++] = static_cast<char>('0' + a / 1000 % 10);
  s[n++] = static_cast<char>('0' + a / 100 % 10);
  s[n++] = static_cast<char>('0' + a / 10 % 10);
  s[n++] = static_cast<char>('0' + a % 10);
  std::string r;
  if (n < static_cast<size_t>(w)) r.assign(static_cast<size_t>(w) - n, ' ');
  r.append(s, n);
  return r;
}

// The basic formatter for a finite value.
std::string Basic(long double v, int w, int64_t decimals) {
  // Assigning 0 clears the sign of -0, which compares equal to 0.
  if (v == 0) v = 0;  // no negative zero
  return decimals >= 0 ? Fixed(v, w, decimals) : Scientific(v, w);
}

// Zero padding for a negative width: leading blanks become "0"; a minus sign
// after them moves to the front.
void ZeroPad(std::string& s) {
  // Example: "  -1.5" first becomes "00-1.5", then "-001.5".
  size_t k = 0;
  while (k < s.size() && s[k] == ' ') s[k++] = '0';
  if (k < s.size() && s[k] == '-') {
    s[k] = '0';
    s[0] = '-';
  }
}

// strff without the two-digit exponent: the basic formatter in |width|, then
// zero padding for a negative width.
std::string Field(long double v, int64_t width, int64_t decimals) {
  const int w = ClampWidth(width);
  if (!std::isfinite(v)) return NonFinite(v, w);
  std::string s = Basic(v, w, decimals);
  if (width < 0) ZeroPad(s);
  return s;
}

std::string Strff(long double v, int32_t width, int32_t decimals) {
  // Other decimals values and non-finite values need no exponent shortening.
  if (decimals != -2 || !std::isfinite(v)) return Field(v, width, decimals);
  const int w = ClampWidth(width);
  // The value is formatted two characters wider and the two leading exponent digits are then
  // erased, which restores width w. When those digits are not "00" (1.5e123 has "0123"), the
  // exponent cannot fit in two digits and the whole field becomes '*'.
  std::string s = Basic(v, w + 2, -1);
  const size_t p = s.find('E');
  if (p != std::string::npos && s.size() == p + 6) {
    const bool fits = s[p + 2] == '0' && s[p + 3] == '0';
    s.erase(p + 2, 2);
    if (!fits) s.assign(s.size(), '*');
  }
  if (width < 0) ZeroPad(s);
  return s;
}

String ToString(const std::string& s) { return Widen(s.data(), s.size()); }

}  // namespace

String strff(long double value, int32_t width, int32_t decimals) {
  return ToString(Strff(value, width, decimals));
}

String strffForcePlus(long double value, int32_t width, int32_t decimals) {
  std::string s = Strff(value, width, decimals);
  if (value < 0 || std::isnan(value)) return ToString(s);
  // The last leading blank turns into '+', for example "  1.50" becomes " +1.50". A zero-padded
  // field "001.5" gives "+01.5". Otherwise '+' is prepended, which makes the text one character
  // longer.
  size_t blanks = 0;
  while (blanks + 1 < s.size() && s[blanks] == ' ') ++blanks;
  if (blanks > 0)
    s[blanks - 1] = '+';
  else if (s.size() >= 2 && s[0] == '0' && s[1] >= '0' && s[1] <= '9')
    s[0] = '+';
  else
    s.insert(s.begin(), '+');
  return ToString(s);
}

String FormatData(double value, int32_t width, int32_t decimals) {
  // One unit below the tenth digit, and one unit of the last decimal place.
  static constexpr long double kUpper[9] = {999999999.0L, 9999999.9L, 999999.99L,
                                            99999.999L,   9999.9999L, 999.99999L,
                                            99.999999L,   9.9999999L, 0.99999999L};
  static constexpr long double kLower[9] = {1.0L,    0.1L,     0.01L,     0.001L,    0.0001L,
                                            0.00001L, 0.000001L, 0.0000001L, 0.00000001L};
  // Fixed form is used only when the value fits. With decimals 2, values above 999999.99 or
  // nonzero values below 0.01 switch to scientific form. Zero stays fixed.
  if (decimals >= 0 && decimals <= 8) {
    const long double a = std::fabs(static_cast<long double>(value));
    const bool scientific = std::isnan(a) || a > kUpper[decimals] || (a > 0 && a < kLower[decimals]);
    if (!scientific) return strff(value, width, decimals);
  }
  // Scientific form adds six characters for the exponent part, keeping the sign of width.
  return strff(value, WidenSigned(width, 6), -2);
}

String SigDigStr(double value, int32_t width, int32_t digits) {
  // Zero shows digits - 1 decimals; digits 4 gives "0.000".
  if (value == 0) return ToString(Field(0, width, static_cast<int64_t>(digits) - 1));
  const int64_t wideWidth = std::max<int64_t>(width, static_cast<int64_t>(digits) + 6);
  const auto wx = static_cast<int32_t>(std::min(wideWidth, kMaxWidth));
  if (!std::isfinite(value)) return strff(value, wx, -2);
  // Digits before the point for |value| >= 1; 0 or negative below.
  const long double lg = std::log(std::fabs(static_cast<long double>(value))) / uc_ln10;
  // Example: 123.4 gives lg 2.09 and e 3; 0.05 gives lg -1.30 and e -1.
  const int64_t e = static_cast<int64_t>(std::floor(lg + 1));
  // When the integer part has more digits than requested, it is shown without decimals if it fits
  // in width - 1; otherwise scientific form is used.
  if (digits < e) {
    if (static_cast<int64_t>(width) - 1 < e) return strff(value, wx, -2);
    return ToString(Field(value, width, 0));
  }
  // Scientific form is used when the digits - e decimals would not fit. Otherwise 123.4 with 5
  // digits gives "123.40", and 0.05 with 3 digits gives "0.0500".
  if (e < static_cast<int64_t>(digits) - width + 3) return strff(value, wx, -2);
  return ToString(Field(value, width, digits - e));
}

String SigDigStr(double value, int32_t width, int32_t digits, bool trim) {
  String s = SigDigStr(value, width, digits);
  if (!trim) return s;
  const size_t first = s.find_first_not_of(u' ');
  // A field of blanks only trims to empty.
  if (first == String::npos) return String();
  return s.substr(first, s.find_last_not_of(u' ') - first + 1);
}

String AutoFormatData(double value, int32_t digits) {
  digits = std::clamp(digits, 2, 16);
  if (value == 0) return strff(0, 1, digits - 1);
  const double lg = static_cast<double>(std::log(std::fabs(static_cast<long double>(value))) / uc_ln10);
  // Fixed form is used for |value| above 0.1 and below 10^(digits-1). Example: 12.3 with digits 4
  // gives t 1 and 2 decimals, "12.30"; 0.5 gives t 0 and 3 decimals. Width 1 means no padding.
  if (digits - 1 > lg && lg > -1) {
    const int t = static_cast<int>(lg);  // toward zero
    return strff(value, 1, digits - t - 1);
  }
  return strff(value, digits + 6, -2);
}

String BoolToStr(bool value, int32_t kind) {
  static constexpr const char16_t* kSpellings[8][2] = {
      {u"FALSE", u"TRUE"}, {u"F", u"T"},   {u".F.", u".T."}, {u"0", u"1"},
      {u"0", u"-1"},       {u"00", u"FF"}, {u"NO", u"YES"},  {u"BAD", u"GOOD"}};
  // Kinds outside 0..7 fall back to FALSE/TRUE.
  if (kind < 0 || kind > 7) kind = 0;
  return kSpellings[kind][value ? 1 : 0];
}

String TimeString(double seconds, uint8_t layout) {
  constexpr double kMaxSeconds = 1e18;
  double x = seconds;
  if (!(x > 0)) x = 0;  // negative and NaN
  // The cap keeps the conversion to uint64_t in range.
  if (x > kMaxSeconds) x = kMaxSeconds;
  const auto whole = static_cast<uint64_t>(x);
  const uint64_t h = whole / 3600;
  const uint64_t m = whole % 3600 / 60;
  const uint64_t s = whole % 60;
  // Hundredths are truncated: 3661.257 gives h 1, m 1, s 1, c 25. Hours do not wrap at 24, so
  // 90000 s gives "25:00:00.00".
  const auto c = static_cast<uint64_t>((x - std::floor(x)) * 100);
  // Appending (not prepending) keeps g++ 12 at -O3 free of a false -Wrestrict.
  auto padded = [](uint64_t n, char pad) { return std::string(n < 10 ? 1 : 0, pad) + std::to_string(n); };
  auto two = [&](uint64_t n) { return padded(n, '0'); };
  auto blank = [&](uint64_t n) { return padded(n, ' '); };
  std::string r;
  switch (layout) {
    case 0: r = two(h) + ':' + two(m) + ':' + two(s) + '.' + two(c); break;
    case 1: r = two(h) + ':' + two(m) + ':' + two(s); break;
    case 2: r = blank(h) + 'h' + two(m); break;
    case 3: r = blank(h) + 'h' + two(m) + '\'' + two(s) + '"'; break;
    case 4: r = two(h) + ':' + two(m); break;
    case 5: {
      // This is a 12-hour clock: hour 0 shows 12 and hour 13 shows 1, with 'a' before noon. For
      // example 00:05 gives "12:05a".
      const uint64_t clock = h == 0 ? 12 : (h > 12 ? h - 12 : h);
      r = blank(clock) + ':' + two(m) + (h < 12 ? 'a' : 'p');
      break;
    }
    // Unknown layouts give an empty string.
    default: break;
  }
  return ToString(r);
}

String BinString(bool value, StringView WhenTrue, StringView WhenFalse) {
  return String(value ? WhenTrue : WhenFalse);
}

}  // namespace kyn
