// Number conversions: digits against the C runtime's own conversions in the
// C locale, integer range checks, and independence of the process locale.
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kyn/platform/numconv.h"
#include "kyn/platform/variant.h"

namespace {

// Formats with the library's fixed-point routine, which appends to the string it is given.
std::string Fixed(long double v, int decimals) {
  std::string s;
  kyn::AppendFixed(s, v, decimals);
  return s;
}

std::string PrintfFixed(long double v, int decimals) {
  // Sized for the widest %Lf output: the largest 80-bit value has over 4900 integer digits, plus
  // the requested decimals.
  std::vector<char> buf(5000 + static_cast<size_t>(decimals));
  std::snprintf(buf.data(), buf.size(), "%.*Lf", decimals, v);
  return buf.data();
}

// "d.ddd" and the exponent, as ScientificDigits gives them, in printf's form.
std::string Scientific(long double v, int digits) {
  char d[64];
  // ScientificDigits writes digits + 1 significant digits to d with no point and returns the
  // decimal exponent; this helper adds no sign, and PrintfScientific compares only magnitudes.
  const int e = kyn::ScientificDigits(v, digits, d);
  std::string s(d, 1);
  // With digits 0 a bare leading digit is left with no point, as %.0e prints it.
  if (digits > 0) s += '.' + std::string(d + 1, static_cast<size_t>(digits));
  char exp[16];
  // At least two exponent digits, as printf writes them: e+03, e-310.
  std::snprintf(exp, sizeof exp, "e%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
  return s + exp;
}

std::string PrintfScientific(long double v, int digits) {
  char buf[128];
  // fabs because the Scientific form carries no sign.
  std::snprintf(buf, sizeof buf, "%.*Le", digits, std::fabs(v));
  return buf;
}

// Values that stress rounding: exact ties at several scales, values just
// beside them, the ends of the 80-bit and double ranges.
std::vector<long double> EdgeValues() {
  // 9.995L and 9.995 differ, the second being the nearest double widened, so the pair probes both
  // sides of a decimal tie; 1.8446744073709551615e19L and 1.8446744073709551616e19L are 2^64 - 1
  // and 2^64 in the 80-bit format.
  std::vector<long double> v = {0.0L,
                                -0.0L,
                                0.5L,
                                1.5L,
                                2.5L,
                                0.125L,
                                0.375L,
                                -2.5L,
                                9.995L,
                                9.995,
                                0.045,
                                1.005,
                                99.5L,
                                999999.5L,
                                0.9999999999999999999L,
                                9.9999999999999999999L,
                                1e19L,
                                1.8446744073709551615e19L,
                                1.8446744073709551616e19L,
                                1e20L + 0.5L,
                                1e38L,
                                3.4e38L,
                                1e300L,
                                DBL_MAX,
                                DBL_MIN,
                                DBL_TRUE_MIN,
                                LDBL_MAX,
                                LDBL_MIN,
                                LDBL_TRUE_MIN,
                                1e-20L,
                                5e-20L,
                                0.5e-19L};
  for (int k = 1; k < 40; ++k) {
    v.push_back(std::ldexp(1.0L, -k));          // binary fractions end in 5: ties
    v.push_back(std::ldexp(3.0L, -k));
    // Just above the tie, where rounding must go up.
    v.push_back(std::nextafter(std::ldexp(1.0L, -k), 1.0L));
    // Powers of two from 2^51 to 2^89; from k = 14 on they reach 2^64 and beyond.
    v.push_back(std::ldexp(1.0L, 50 + k));
    // Half-integers just below each power of ten, such as 9.5 and 99.5, where rounding carries
    // into a new digit.
    v.push_back(std::pow(10.0L, k) - 0.5L);
  }
  return v;
}

// Random 80-bit values over the whole range and over the usual range, and
// random doubles.
std::vector<long double> RandomValues(int n) {
  // Fixed seed, so any failure reproduces.
  std::mt19937_64 rng(2024);
  std::vector<long double> v;
  for (int i = 0; i < n; ++i) {
    const uint64_t m = rng();
    long double x;
    switch (i % 4) {
      // Top mantissa bit set and a binary shift from -16400 to 16299, giving magnitudes from about
      // 2^-16337 to 2^16363.
      case 0: x = std::ldexp(static_cast<long double>(m | (1ULL << 63)), static_cast<int>(rng() % 32700) - 16400); break;
      // Magnitudes from small fractions up to about 2^113.
      case 1: x = std::ldexp(static_cast<long double>(m), static_cast<int>(rng() % 200) - 150); break;
      // Short decimals: up to 1999999 divided by a power of ten from 10^0 to 10^6.
      case 2: x = static_cast<long double>(m % 2000000) / std::pow(10.0L, static_cast<int>(rng() % 7)); break;
      default: {
        double d;
        // Any 64-bit pattern read as a double; infinities and NaNs become 1.
        std::memcpy(&d, &m, sizeof d);
        x = std::isfinite(d) ? d : 1.0;
      }
    }
    // Random sign on every case.
    v.push_back(rng() & 1 ? -x : x);
  }
  return v;
}

TEST(NumConv, FixedDigitsEqualTheCRuntime) {
  std::vector<long double> values = EdgeValues();
  const std::vector<long double> random = RandomValues(12000);
  values.insert(values.end(), random.begin(), random.end());
  std::mt19937 rng(7);
  for (long double v : values) {
    // Every precision of the exact path and a few beyond it.
    for (int d : {0, 1, 2, 3, 4, 6, 9, 13, 18, 19, static_cast<int>(rng() % 40)}) {
      // Long texts go through the general conversion: a few precisions suffice.
      if (std::fabs(v) > 1e40L && d != 3) continue;
      // ASSERT stops at the first mismatch instead of reporting thousands of failures for one
      // fault.
      ASSERT_EQ(Fixed(v, d), PrintfFixed(v, d)) << static_cast<double>(v) << " decimals " << d;
    }
  }
  EXPECT_EQ(Fixed(1.5L, -3), "2");  // negative decimals count as none
}

TEST(NumConv, ScientificDigitsEqualTheCRuntime) {
  std::vector<long double> values = EdgeValues();
  const std::vector<long double> random = RandomValues(12000);
  values.insert(values.end(), random.begin(), random.end());
  for (long double v : values)
    for (int digits : {0, 1, 2, 5, 9, 15, 17, 18, 19, 25})
      ASSERT_EQ(Scientific(v, digits), PrintfScientific(v, digits)) << static_cast<double>(v) << " digits " << digits;
}

TEST(NumConv, TextToExtendedEqualsTheCRuntime) {
  std::mt19937_64 rng(99);
  // Fixed texts cover overflow and underflow of the 80-bit range, words, hex, leading blanks and
  // texts that stop early.
  const std::vector<std::string> fixedTexts = {"0", "-0", "1.", ".5", "1e4931", "1e-4950", "1e5000", "-1e-5000",
                                               "123456789012345678901234567890", "0.000000000000000000001",
                                               "inf", "-Infinity", "nan", " \t 42", "0x1p3", "1.2.3", "5e", "+7E+2"};
  std::vector<std::string> texts = fixedTexts;
  // 20000 random texts: an optional minus, 1 to 22 digits, a point before digit number point (none
  // when point equals n), and an optional exponent from -350 to 349.
  for (int i = 0; i < 20000; ++i) {
    std::string t;
    if (rng() & 1) t += '-';
    const int n = 1 + static_cast<int>(rng() % 22);
    const int point = static_cast<int>(rng() % static_cast<unsigned>(n + 1));
    for (int k = 0; k < n; ++k) {
      if (k == point) t += '.';
      t += static_cast<char>('0' + rng() % 10);
    }
    if (rng() & 1) t += (rng() & 1 ? "E" : "e") + std::to_string(static_cast<int>(rng() % 700) - 350);
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    char* refEnd = nullptr;
    // strtold, run in the C locale a program starts in, is the reference for both the value and
    // the stop position.
    const long double ref = std::strtold(t.c_str(), &refEnd);
    const char* end = nullptr;
    const long double withEnd = kyn::DecimalToExtended(t.c_str(), &end);
    const long double v = kyn::DecimalToExtended(t.c_str());
    // The stop pointer must match strtold's even for texts that stop early, such as 1.2.3 and 5e.
    EXPECT_EQ(end, refEnd) << t;
    // NaN equals nothing, so NaN results only have to be NaN.
    if (std::isnan(ref)) {
      EXPECT_TRUE(std::isnan(v) && std::isnan(withEnd)) << t;
      continue;
    }
    ASSERT_EQ(v, ref) << t;
    // Sign bits are compared on their own because -0 equals 0 under ==; -0 and -1e-5000 must give
    // negative zero.
    ASSERT_EQ(std::signbit(v), std::signbit(ref)) << t;
    ASSERT_EQ(withEnd, ref) << t;
    // The limited double: the 80-bit value clamped, then narrowed.
    const long double clamped = std::fmin(std::fmax(ref, -1.7e308L), 1.7e308L);
    ASSERT_EQ(kyn::DecimalToLimitedDouble(t.c_str(), 1.7e308L), static_cast<double>(clamped)) << t;
  }
}

TEST(NumConv, ParseIntegerChecksFormAndRange) {
  struct Case {
    const char* text;
    bool ok;
    int64_t value;
  } const cases[] = {
      {"0", true, 0},
      {"+17", true, 17},
      {"-17", true, -17},
      {"-0", true, 0},
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"000000000000000000000000000042", true, 42},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"18446744073709551619", false, 0},
      {"92233720368547758070", false, 0},
      {"", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"1x", false, 0},
      {"--1", false, 0},
      {"1.0", false, 0},
  };
  // Every case runs through the char and char16_t overloads, which must agree;
  // 18446744073709551619 is 2^64 + 3, which a wrapping 64-bit accumulator would read as 3, and
  // 92233720368547758070 is INT64_MAX's digits with a zero added.
  for (const auto& c : cases) {
    int64_t v = -99;
    EXPECT_EQ(kyn::ParseInteger(std::string_view(c.text), v), c.ok) << c.text;
    EXPECT_EQ(v, c.ok ? c.value : -99) << c.text;  // unchanged on failure
    std::u16string wide(c.text, c.text + std::strlen(c.text));
    int64_t w = -99;
    EXPECT_EQ(kyn::ParseInteger(std::u16string_view(wide), w), c.ok) << c.text;
    EXPECT_EQ(w, v) << c.text;
  }
  int64_t v = -99;
  EXPECT_FALSE(kyn::ParseInteger(std::u16string_view(u"\uFF11"), v));  // a fullwidth digit is no digit
  EXPECT_FALSE(kyn::ParseInteger(std::u16string_view(u"1\u0100"), v));
}

TEST(NumConv, ParseUnsignedIntegerReachesTheFullRange) {
  struct Case {
    const char16_t* text;
    bool ok;
    uint64_t value;
  } const cases[] = {
      {u"0", true, 0},
      {u"18446744073709551615", true, UINT64_MAX},
      {u"0018446744073709551615", true, UINT64_MAX},
      {u"18446744073709551616", false, 0},
      {u"18446744073709551619", false, 0},
      {u"184467440737095516150", false, 0},
      {u"+1", false, 0},
      {u"-0", false, 0},
      {u"", false, 0},
      {u"1 ", false, 0},
  };
  // The unsigned overload takes no sign at all, so even +1 and -0 fail, while leading zeros before
  // UINT64_MAX are accepted.
  for (const auto& c : cases) {
    uint64_t v = 99;
    EXPECT_EQ(kyn::ParseInteger(std::u16string_view(c.text), v), c.ok) << kyn::StringToUtf8(c.text);
    EXPECT_EQ(v, c.ok ? c.value : 99u) << kyn::StringToUtf8(c.text);
  }
}

TEST(NumConv, ParseDecimalNumberCases) {
  struct Case {
    const char16_t* text;
    bool ok;
    double value;
  } const cases[] = {
      {u"1.5", true, 1.5},         {u"-2.25e2", true, -225},   {u"+.5", true, 0.5},
      {u"7.", true, 7},            {u"1E400", true, HUGE_VAL}, {u"-1e400", true, -HUGE_VAL},
      {u"1e-400", true, 0},        {u"0.1", true, 0.1},        {u"", false, 0},
      {u".", false, 0},            {u"1e", false, 0},          {u"1e+", false, 0},
      {u" 1", false, 0},           {u"1,5", false, 0},         {u"inf", false, 0},
  };
  // Overflow to ±HUGE_VAL and underflow to 0 still count as success; an exponent marker needs
  // digits, a comma is no decimal point, and failure leaves the output at -99.
  for (const auto& c : cases) {
    double v = -99;
    // The text is char16_t, so the message shows its first code unit as a number.
    EXPECT_EQ(kyn::ParseDecimalNumber(c.text, v), c.ok) << static_cast<int>(c.text[0]);
    EXPECT_EQ(v, c.ok ? c.value : -99);
  }
}

// Sets LC_ALL for the lifetime of the guard; `ok` is false when the locale
// is not installed.
class LocaleGuard {
 public:
  // The current locale name is copied before the second setlocale call, which may overwrite the
  // returned string; a null query falls back to C.
  explicit LocaleGuard(const char* name) {
    const char* old = std::setlocale(LC_ALL, nullptr);
    saved_ = old ? old : "C";
    ok_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  // Restores the saved locale even when the test skips or an assertion returns early.
  ~LocaleGuard() { std::setlocale(LC_ALL, saved_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_;
};

TEST(NumConv, IgnoresTheProcessLocale) {
  // References in the C locale, for the exact paths and the general ones.
  const std::string fixed30 = PrintfFixed(1234.5678L, 30);
  const std::string sci25 = PrintfScientific(1234.5678L, 25);
  const std::string huge = PrintfFixed(1e300L, 1);
  LocaleGuard de("de_DE.UTF-8");
  // Skips when the system has no German locale.
  if (!de.ok()) GTEST_SKIP() << "no German locale installed";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5");  // the locale is really in effect
  // Two places give 1234.57 with a point, though printf now writes a comma.
  EXPECT_EQ(Fixed(1234.5678L, 2), "1234.57");
  EXPECT_EQ(Fixed(1234.5678L, 30), fixed30);
  EXPECT_EQ(Fixed(1e300L, 1), huge);
  EXPECT_EQ(Scientific(1234.5678L, 3), "1.235e+03");
  EXPECT_EQ(Scientific(1234.5678L, 25), sci25);
  EXPECT_EQ(kyn::DecimalToExtended("2.5"), 2.5L);
  const char* end = nullptr;
  // Parsing stops at the x with the value 2.5, so the point is read as a decimal point and not as
  // the end of the number.
  EXPECT_EQ(kyn::DecimalToExtended("2.5x", &end), 2.5L);
  EXPECT_STREQ(end, "x");
  // A long mantissa whose last digit lies far below double precision still narrows to 1e-300.
  EXPECT_EQ(kyn::DecimalToLimitedDouble("1.0000000000000000000001e-300", 1e308L), 1e-300);
  double d = 0;
  EXPECT_TRUE(kyn::ParseDecimalNumber(u"2.5", d));
  EXPECT_EQ(d, 2.5);
  // The variant's text conversions.
  EXPECT_EQ(kyn::Variant(2.5).ToString(), u"2.5");
  EXPECT_EQ(kyn::Variant(2.5f).ToString(), u"2.5");
  // 1.25 is 12500 units, printed as 1.25 once trailing zeros are dropped.
  EXPECT_EQ(kyn::Variant::Currency(1.25).ToString(), u"1.25");
  EXPECT_EQ(kyn::Variant(u"2.5").ToDouble(), 2.5);
}

}  // namespace
