#include "kyn/platform/variant.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace kyn {

namespace {

// Widens each char into one String element; every caller here passes ASCII produced by to_chars,
// snprintf or to_string.
String Ascii(const char* s, size_t n) { return String(s, s + n); }

// std::to_chars with no format gives the shortest text that reads back to the same value;
// narrowing to float first when single is set lets a Single such as 0.1f print as 0.1 instead of
// the longer digits of its widened double.
String ShortestDouble(double d, bool single) {
  char buf[64];
  std::to_chars_result r = single ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(d))
                                  : std::to_chars(buf, buf + sizeof buf, d);
  return Ascii(buf, static_cast<size_t>(r.ptr - buf));
}

// Civil date from a day count since 1970-01-01 (proleptic Gregorian).
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  // Worked example, day 0: z becomes 719468, era 4, doe 135080, yoe 369, y 1969, doy 306, mp 10, d
  // 1, m 1, and the January roll adds one year, giving 1970-01-01.
  z += 719468;
  // Floors the division for negative z, so days before the epoch fall into the era below instead
  // of rounding toward zero.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March (mp 0 gives m 3), so January and February belong to the next civil
  // year, which the following step adds.
  m = mp < 10 ? mp + 3 : mp - 9;
  y += (m <= 2);
}

String DateText(double days) {
  // Non-finite or huge day counts print as a plain number, keeping the integer conversion and the
  // year format in range.
  if (!std::isfinite(days) || std::fabs(days) > 1e9) return ShortestDouble(days, false);
  // Day 0 is 1899-12-30, which is 25569 days before 1970-01-01.
  double whole = std::floor(days);
  // Example: 36526.5 gives whole 36526 and secs 43200; 36526 minus 25569 is 10957 days after
  // 1970-01-01, so the text is 2000-01-01 12:00:00.
  int64_t secs = std::llround((days - whole) * 86400.0);
  // Rounding a fraction just below one day can reach 86400 seconds; the carry moves it into the
  // next day instead of printing 24:00:00.
  if (secs >= 86400) { secs -= 86400; whole += 1; }
  int64_t y; unsigned m, d;
  CivilFromDays(static_cast<int64_t>(whole) - 25569, y, m, d);
  char buf[64];
  int n;
  // A whole day prints the date alone, with no time part.
  if (secs == 0)
    n = std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
  else
    n = std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02d:%02d:%02d", static_cast<long long>(y), m, d,
                      static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
  return Ascii(buf, static_cast<size_t>(n));
}

// units are ten-thousandths: -123456 gives -12.3456, 35000 gives 3.5 once trailing zeros are
// dropped, and 120000 gives 12 with no point.
String CurrencyText(int64_t units) {
  const bool neg = units < 0;
  // Negating in unsigned arithmetic gives INT64_MIN its magnitude without signed overflow.
  const uint64_t a = neg ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
  std::string s = std::to_string(a / 10000);
  uint64_t frac = a % 10000;
  if (frac != 0) {
    char buf[8];
    // %04u keeps leading zeros, so 500 units read .05 and not .5.
    std::snprintf(buf, sizeof buf, "%04u", static_cast<unsigned>(frac));
    std::string f(buf);
    while (!f.empty() && f.back() == '0') f.pop_back();
    s += "." + f;
  }
  if (neg) s.insert(s.begin(), '-');
  return Ascii(s.data(), s.size());
}

// [[noreturn]] lets the switch cases that call it end without a return and without falling into
// the next case.
[[noreturn]] void Fail(const char* what) { throw EVariantError(std::string("Could not convert variant: ") + what); }

// Accepts only ASCII, with spaces (not tabs) around it, one optional sign, then a decimal or
// exponent form that std::from_chars reads to the very end; texts such as 12abc, +-5, inf, nan, .
// and all blanks throw.
double ParseNumber(const String& s) {
  std::string a;
  for (char16_t c : s) {
    if (c > 127) Fail("text is not a number");
    a += static_cast<char>(c);
  }
  size_t b = a.find_first_not_of(' ');
  size_t e = a.find_last_not_of(' ');
  if (b == std::string::npos) Fail("text is not a number");
  const char* first = a.data() + b;
  const char* last = a.data() + e + 1;
  // One sign, then digits or a point: no "inf", "nan" or doubled signs.
  const char* digits = first + (*first == '+' || *first == '-');
  if (digits == last || !((*digits >= '0' && *digits <= '9') || *digits == '.')) Fail("text is not a number");
  // std::from_chars takes a leading minus but not a plus, so the plus is dropped here, after the
  // check above has allowed it.
  if (*first == '+') ++first;
  double v = 0;
  auto r = std::from_chars(first, last, v);
  // A partial read such as 12abc, or an out-of-range result, is refused instead of being truncated
  // or clamped.
  if (r.ec != std::errc() || r.ptr != last) Fail("text is not a number");
  return v;
}

// d rounded to the nearest integer, halves to even; EVariantError outside
// the 64-bit range (and for NaN).
int64_t RoundToInt64(double d, const char* what) {
  // nearbyint follows the current rounding mode, halves to even by default: 2.5 gives 2, 3.5 gives
  // 4, -0.4 gives 0.
  const double r = std::nearbyint(d);
  // The negated range test sends a NaN, which fails both comparisons, to Fail as well; -2^63 fits,
  // 2^63 does not.
  if (!(r >= -0x1p63 && r < 0x1p63)) Fail(what);
  return static_cast<int64_t>(r);
}

}  // namespace

Variant Variant::Currency(double amount) {
  // Scales to ten-thousandths before rounding: -12.3456 becomes -123456 units, while 1e300 or
  // -1e16, scaled beyond the 64-bit range, throw.
  return FromCurrencyUnits(RoundToInt64(amount * 10000.0, "amount out of the currency range"));
}

bool Variant::IsNumeric() const {
  switch (FType) {
    case TVarType::ShortInt: case TVarType::SmallInt: case TVarType::Integer: case TVarType::Int64:
    case TVarType::Byte: case TVarType::Word: case TVarType::LongWord: case TVarType::UInt64:
    case TVarType::Single: case TVarType::Double: case TVarType::Currency:
      return true;
    default:
      return false;
  }
}

String Variant::ToString() const {
  switch (FType) {
    case TVarType::Empty: return String();
    // Null has no text, while Empty gives the empty string.
    case TVarType::Null: Fail("Null to string");
    case TVarType::Boolean: return FU.b ? u"True" : u"False";
    case TVarType::ShortInt: case TVarType::SmallInt: case TVarType::Integer: case TVarType::Int64: {
      std::string s = std::to_string(FU.i);
      return Ascii(s.data(), s.size());
    }
    case TVarType::Byte: case TVarType::Word: case TVarType::LongWord: case TVarType::UInt64: {
      std::string s = std::to_string(FU.u);
      return Ascii(s.data(), s.size());
    }
    case TVarType::Single: return ShortestDouble(FU.d, true);
    case TVarType::Double: return ShortestDouble(FU.d, false);
    case TVarType::Currency: return CurrencyText(FU.i);
    case TVarType::Date: return DateText(FU.d);
    case TVarType::String: return FStr;
  }
  return String();
}

double Variant::ToDouble() const {
  switch (FType) {
    case TVarType::Empty: return 0;
    case TVarType::Null: Fail("Null to number");
    case TVarType::Boolean: return FU.b ? 1 : 0;
    case TVarType::ShortInt: case TVarType::SmallInt: case TVarType::Integer: case TVarType::Int64:
      return static_cast<double>(FU.i);
    case TVarType::Byte: case TVarType::Word: case TVarType::LongWord: case TVarType::UInt64:
      return static_cast<double>(FU.u);
    // Date yields its raw day count; Currency divides its units back by 10000.
    case TVarType::Single: case TVarType::Double: case TVarType::Date: return FU.d;
    case TVarType::Currency: return static_cast<double>(FU.i) / 10000.0;
    case TVarType::String: return ParseNumber(FStr);
  }
  return 0;
}

int64_t Variant::ToInt64() const {
  switch (FType) {
    case TVarType::ShortInt: case TVarType::SmallInt: case TVarType::Integer: case TVarType::Int64:
      return FU.i;
    case TVarType::Byte: case TVarType::Word: case TVarType::LongWord: case TVarType::UInt64:
      return static_cast<int64_t>(FU.u);
    default: {
      return RoundToInt64(ToDouble(), "number out of the 64-bit range");
    }
  }
}

bool Variant::ToBool() const {
  if (FType == TVarType::Boolean) return FU.b;
  if (FType == TVarType::String) {
    // Only these three spellings of each word count as booleans; any other text must parse as a
    // number, and non-zero means true.
    if (FStr == u"True" || FStr == u"true" || FStr == u"TRUE") return true;
    if (FStr == u"False" || FStr == u"false" || FStr == u"FALSE") return false;
  }
  return ToDouble() != 0;
}

bool Variant::operator==(const Variant& o) const {
  // Kinds must match first, so Integer 1 and Int64 1 are unequal.
  if (FType != o.FType) return false;
  switch (FType) {
    case TVarType::Empty: case TVarType::Null: return true;
    case TVarType::Boolean: return FU.b == o.FU.b;
    // Floating kinds compare as doubles: a NaN never equals itself and 0.0 equals -0.0.
    case TVarType::Single: case TVarType::Double: case TVarType::Date: return FU.d == o.FU.d;
    case TVarType::String: return FStr == o.FStr;
    default: return FU.u == o.FU.u;
  }
}

}  // namespace kyn
