// Number formatting: the examples and edge cases of every function, as tables.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kyn/stringl/numformat.h"

namespace {

using kyn::StringToUtf8;

constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
constexpr long double kInf = std::numeric_limits<long double>::infinity();

// One table row holds the value, the width and decimals passed to the formatter, and the exact
// expected text. In these rows a negative width pads with zeros, and a negative decimals count
// selects the scientific form: -2 gives a two-digit exponent, and -1 or -7 a four-digit one.
struct FmtCase {
  long double value;
  int width;
  int decimals;
  const char* text;
};

// Scientific digits follow from the width. At width 10, " 1.235E+03" is a sign position, "1.",
// three digits and "E+03", so 10 - 7 = 3 digits; the four-digit form leaves width - 9. A field too
// narrow for a fixed value is widened, as with 123456.7 at width 3, while exponents beyond two
// digits fill the field with asterisks.
TEST(Strff, Examples) {
  const FmtCase cases[] = {
      {3.14159L, 8, 2, "    3.14"},
      {3.14159L, -8, 2, "00003.14"},
      {-3.5L, -8, 2, "-0003.50"},
      {1234.56L, 10, -2, " 1.235E+03"},
      {1.5E120L, 8, -2, "********"},
      {3.14L, -8, -2, "03.1E+00"},
      {123456.7L, 3, 1, "123456.7"},
      {1234.56L, 12, -1, " 1.235E+0003"},     // scientific, four exponent digits
      {-1234.56L, 12, -7, "-1.235E+0003"},
      {0, 12, -1, " 0.000E+0000"},
      {0, 5, 0, "    0"},
      {-0.0L, 5, 1, "  0.0"},                  // negative zero is zero
      {0.25L, 0, 3, "0.250"},
      {-0.001L, 6, 2, " -0.00"},
      {9.9996L, 12, -1, " 1.000E+0001"},       // rounding carries into the exponent
      {1E100L, 10, -2, "**********"},
      {9.99E99L, 10, -2, " 9.990E+99"},
      {1E-99L, 10, -2, " 1.000E-99"},
      {9.9E-100L, 10, -2, "**********"},
      {9.9996E99L, 10, -2, "**********"},     // rounding carries the exponent to 100
      {-2.5E-5L, -12, -2, "-2.50000E-05"},
      {42, -12, -2, "04.20000E+01"},
      {-7, -1, 0, "-7"},
      {LDBL_TRUE_MIN, 12, -1, " 3.645E-4951"},
      {LDBL_MAX, 12, -1, " 1.190E+4932"},
      {1.5L, 4, -1, " 1.5E+0000"},             // narrow field: one digit after the point
      {1.0L / 3, 30, -1, "     3.33333333333333333E-0001"},  // wide field: 18 digits at most
  };
  // The message names the value, width and decimals of a failing row.
  for (const FmtCase& c : cases)
    EXPECT_EQ(StringToUtf8(kyn::strff(c.value, c.width, c.decimals)), c.text)
        << static_cast<double>(c.value) << " " << c.width << " " << c.decimals;
}

// With decimals -2 the width is met exactly. For widths 10 through 26, and both signs of the
// width, every value here keeps its exponent within two digits, so the text has width characters,
// no asterisks, and "E" fourth from the end.
TEST(Strff, TwoDigitExponentFormIsExactlyTheWidth) {
  const long double values[] = {0, 1, -1, 3.14159L, -2.5E-7L, 6.02E23L, -9.999E99L, 1E-99L, 123456789.0L};
  for (int width = 10; width <= 26; ++width)
    for (long double v : values)
      for (int sign : {1, -1}) {
        const std::string s = StringToUtf8(kyn::strff(v, sign * width, -2));
        EXPECT_EQ(s.size(), static_cast<size_t>(width)) << s;
        EXPECT_EQ(s.find('*'), std::string::npos) << s;
        EXPECT_EQ(s[s.size() - 4], 'E') << s;
      }
}

// In these rows non-finite values are right-aligned with spaces even for a negative width, are not
// cut to a width below their own length, and NaN drops its sign. The decimals count changes
// nothing.
TEST(Strff, NonFiniteValues) {
  const FmtCase cases[] = {
      {kNaN, 6, 2, "   NAN"},  {kInf, 6, 2, "   INF"},     {-kInf, 6, 2, "  -INF"},
      {kNaN, 10, -2, "       NAN"}, {-kInf, -10, -2, "      -INF"}, {kInf, -8, 3, "     INF"},
      {kInf, 0, -1, "INF"},    {-kNaN, 2, 0, "NAN"},
  };
  for (const FmtCase& c : cases)
    EXPECT_EQ(StringToUtf8(kyn::strff(c.value, c.width, c.decimals)), c.text) << c.text;
  EXPECT_EQ(StringToUtf8(kyn::strffForcePlus(kInf, 6, 2)), "  +INF");
  EXPECT_EQ(StringToUtf8(kyn::strffForcePlus(kNaN, 6, 2)), "   NAN");
}

// Widths of either sign and any size are held to 10000 characters, and decimals to 5000. A hugely
// negative decimals count still gives the narrowest scientific form. LDBL_MAX in fixed form keeps
// all 4933 of its integer digits.
TEST(Strff, HugeArgumentsAreBounded) {
  EXPECT_EQ(kyn::strff(1, INT_MAX, 2).size(), 10000u);
  EXPECT_EQ(kyn::strff(1, INT_MIN, 2).size(), 10000u);
  EXPECT_EQ(kyn::strff(1, INT_MIN, -2).size(), 10000u);
  EXPECT_EQ(kyn::strff(1, 0, INT_MAX).size(), 5002u);  // "1." and 5000 decimals
  EXPECT_EQ(kyn::strff(-1, 3, INT_MIN), u"-1.0E+0000");
  const kyn::String big = kyn::strff(LDBL_MAX, 0, 0);
  EXPECT_EQ(big.size(), 4933u);
}

// The basic formatter's two forms as the C runtime writes them in the C
// locale: "%*.*Lf" for the fixed form; for the scientific form a sign
// position, "%.*LE" of the magnitude with w - 9 digits, and the exponent
// widened to four digits.
std::string CRuntimeFixed(long double v, int w, int d) {
  char buf[256];
  // Negative zero is passed as 0 because strff writes it without a sign, while "%Lf" would print
  // "-0". A negative value that only rounds to zero, such as -0.001, keeps its sign in both.
  std::snprintf(buf, sizeof buf, "%*.*Lf", w, d, v == 0 ? 0.0L : v);
  return buf;
}

std::string CRuntimeScientific(long double v, int w) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*LE", w - 9, std::fabs(v));
  std::string s = buf;
  const size_t e = s.find('E');
  while (s.size() - e < 6) s.insert(e + 2, "0");
  // The leading position holds "-" or a space, as in strff's scientific form.
  s.insert(s.begin(), v < 0 ? '-' : ' ');
  return s;
}

TEST(Strff, FormsEqualTheCRuntimeInTheCLocale) {
  // The fixed seed keeps the 30000 random values the same on every run.
  std::mt19937_64 rng(4242);
  // The fixed values cover halfway rounding cases, 9.995 both as long double and as double (two
  // different values), a double subnormal, and the ends of the double and long double ranges.
  std::vector<long double> values = {0.5L,     1.5L,   2.5L,    -2.5L,  0.125L,  9.995L, 9.995,   -0.0L,
                                     0.045,    1.005,  99.95L,  1e-5L,  5e-324L, 1e15L,  1e18L,   1e19L,
                                     1e20L,    1e30L,  1e300L,  DBL_MAX, LDBL_MIN, 999999.995L, -0.004999L};
  for (int i = 0; i < 30000; ++i) {
    const uint64_t m = rng();
    long double x;
    // Three kinds take turns. The first is a random double bit pattern, where non-finite values
    // and those of 1e200 or more become 0.25. The second is a random 64-bit integer scaled by a
    // power of two from 2^-120 to 2^39. The third is an integer below 20000000 divided by a power
    // of ten from 1 to 10^7, plus 0.5.
    if (i % 3 == 0) {
      double d;
      std::memcpy(&d, &m, sizeof d);
      x = std::isfinite(d) && std::fabs(d) < 1e200 ? d : 0.25;
    } else if (i % 3 == 1) {
      x = std::ldexp(static_cast<long double>(m), static_cast<int>(rng() % 160) - 120);
    } else {
      x = static_cast<long double>(m % 20000000) / std::pow(10.0L, static_cast<int>(rng() % 8)) + 0.5L;
    }
    values.push_back(rng() & 1 ? -x : x);
  }
  for (long double v : values) {
    for (int d : {0, 1, 2, 4, 8, 12}) {
      if (std::fabs(v) < 1e150L) {
        // ASSERT stops the test at the first mismatch instead of reporting thousands.
        ASSERT_EQ(StringToUtf8(kyn::strff(v, 12, d)), CRuntimeFixed(v, 12, d)) << d;
      }
    }
    // The four-digit scientific form is checked at widths 10 to 26, that is, 1 to 17 digits after
    // the point.
    for (int w : {10, 12, 16, 20, 26})
      ASSERT_EQ(StringToUtf8(kyn::strff(v, w, -1)), CRuntimeScientific(v, w)) << static_cast<double>(v);
  }
}

// Every formatter writes a full stop, whatever locale the host program set.
TEST(NumberFormatting, IgnoresTheProcessLocale) {
  using Fmt = kyn::String (*)();
  // Each case is a captureless lambda, converted to a plain function pointer, paired with the text
  // it must give under any locale.
  const struct {
    Fmt format;
    const char* text;
  } cases[] = {
      {[] { return kyn::strff(1234.5678L, 10, 2); }, "   1234.57"},
      {[] { return kyn::strff(1234.5678L, 10, -2); }, " 1.235E+03"},
      {[] { return kyn::strff(1234.5678L, 14, -1); }, " 1.23457E+0003"},
      {[] { return kyn::strff(0.5L, 2, 25); }, "0.5000000000000000000000000"},
      {[] { return kyn::strffForcePlus(2.5L, 6, 1); }, "  +2.5"},
      {[] { return kyn::FormatData(123.456, 10, 2); }, "    123.46"},
      {[] { return kyn::FormatData(1234567, 10, 2); }, " 1.234567000E+06"},
      {[] { return kyn::SigDigStr(0.00123456, 10, 3); }, "   0.00123"},
      {[] { return kyn::AutoFormatData(3.14159, 4); }, "3.142"},
      {[] { return kyn::TimeString(3725.5, 0); }, "01:02:05.50"},
  };
  // The locale name is copied because the string setlocale returns may be overwritten by the next
  // call.
  const char* old = std::setlocale(LC_ALL, nullptr);
  const std::string saved = old ? old : "C";
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale installed";
  char probe[16];
  // Under German conventions this gives "1,5"; it is checked later to show that the switch took
  // effect.
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);  // shows that the locale is in effect
  std::vector<std::string> got;
  for (const auto& c : cases) got.push_back(StringToUtf8(c.format()));
  // The locale is restored before any check, so later tests run in the saved locale.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_STREQ(probe, "1,5");
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], cases[i].text);
}

// The forced plus takes the sign position, and zero padding goes after it. With asterisks, the
// plus comes before a full field of them, one character longer than the width.
TEST(StrffForcePlus, Examples) {
  const FmtCase cases[] = {
      {3.14159L, 8, 2, "   +3.14"},
      {3.14159L, -8, 2, "+0003.14"},
      {0.5L, 0, 2, "+0.50"},
      {0, 1, 0, "+0"},
      {3.14159L, 0, 2, "+3.14"},
      {-3.14159L, 8, 2, "   -3.14"},
      {1234.56L, 10, -2, "+1.235E+03"},
      {3.14L, -8, -2, "+3.1E+00"},
      {1.5E120L, 8, -2, "+********"},
  };
  for (const FmtCase& c : cases)
    EXPECT_EQ(StringToUtf8(kyn::strffForcePlus(c.value, c.width, c.decimals)), c.text) << c.text;
}

// n means decimals for FormatData and significant digits for SigDigStr and AutoFormatData.
struct DblCase {
  double value;
  int width;
  int n;
  const char* text;
};

// In this table each scientific result is six characters wider than the width: 10 gives 16, 6
// gives 12, 12 gives 18. Values that would show as zero in n decimals turn scientific, such as
// 0.004 with 2 or 0.5 with 0. Non-finite values fill ten columns whatever the width.
TEST(FormatData, Examples) {
  const DblCase cases[] = {
      {123.456, 10, 2, "    123.46"},
      {1234567, 10, 2, " 1.234567000E+06"},
      {0.004, 10, 2, " 4.000000000E-03"},
      {0, 10, 2, "      0.00"},
      {5, 6, 9, " 5.00000E+00"},
      {5, 6, -1, " 5.00000E+00"},
      {999999999, 12, 0, "   999999999"},
      {1000000000, 12, 0, " 1.00000000000E+09"},
      {0.5, 6, 0, " 5.00000E-01"},
      {1, 6, 0, "     1"},
      {0.99999999, 12, 8, "  0.99999999"},
      {1e-8, 12, 8, "  0.00000001"},
      {-123.456, -10, 2, "-000123.46"},
      {-1234567, -10, 2, "-1.234567000E+06"},
      {1234567, -10, 2, "01.234567000E+06"},
      {std::nan(""), 4, 2, "       NAN"},
      {HUGE_VAL, 4, 2, "       INF"},
  };
  for (const DblCase& c : cases)
    EXPECT_EQ(StringToUtf8(kyn::FormatData(c.value, c.width, c.n)), c.text) << c.text;
}

// n counts significant digits: 0.00123456 with 3 shows 0.00123, but at width 6 it turns scientific
// with n - 1 decimals. Integer parts are not rounded, so 123456 stays whole. Zero with n at most 0
// takes the four-digit scientific form.
TEST(SigDigStr, Examples) {
  const DblCase cases[] = {
      {123.456, 10, 5, "    123.46"},
      {0.00123456, 10, 3, "   0.00123"},
      {0.00123456, 6, 3, " 1.23E-03"},
      {123456, 10, 3, "    123456"},
      {123456, 5, 3, " 1.23E+05"},
      {0, 8, 3, "    0.00"},
      {0, 12, 0, " 0.000E+0000"},      // zero, no digits: scientific, four-digit exponent
      {0, 12, -1, " 0.000E+0000"},
      {-0.05, 10, 2, "    -0.050"},
      {std::nan(""), 3, 4, "       NAN"},
      {-HUGE_VAL, 12, 4, "        -INF"},
      {5e-324, 10, 3, "**********"},   // the exponent needs three digits
  };
  for (const DblCase& c : cases)
    EXPECT_EQ(StringToUtf8(kyn::SigDigStr(c.value, c.width, c.n)), c.text) << c.text;
  // A true fourth argument drops the leading padding.
  EXPECT_EQ(StringToUtf8(kyn::SigDigStr(0.00123456, 10, 3, true)), "0.00123");
  EXPECT_EQ(StringToUtf8(kyn::SigDigStr(0.00123456, 10, 3, false)), "   0.00123");
  // A huge width is held to 10000 characters, and hugely negative arguments still give text.
  EXPECT_EQ(kyn::SigDigStr(1.5, INT_MAX, INT_MAX).size(), 10000u);
  EXPECT_FALSE(kyn::SigDigStr(1.5, INT_MIN, INT_MIN).empty());
}

TEST(AutoFormatData, Examples) {
  const DblCase cases[] = {
      {3.14159, 0, 4, "3.142"},
      {0.5, 0, 3, "0.50"},
      {12345.678, 0, 4, " 1.235E+04"},
      {0.05, 0, 3, " 5.00E-02"},
      {0, 0, 3, "0.00"},
      {-3.14159, 0, 4, "-3.142"},
      {3.14159, 0, 1, "3.1"},            // clamped to 2
      {3.14159, 0, 20, "3.141590000000000"},  // clamped to 16
      {std::nan(""), 0, 4, "       NAN"},
  };
  for (const DblCase& c : cases)
    EXPECT_EQ(StringToUtf8(kyn::AutoFormatData(c.value, c.n)), c.text) << c.text;
}

// Kinds 0 to 7 index these spelling pairs; any other kind falls back to TRUE and FALSE.
TEST(BoolToStr, AllKinds) {
  const char* spellings[8][2] = {{"TRUE", "FALSE"}, {"T", "F"},  {".T.", ".F."}, {"1", "0"},
                                 {"-1", "0"},       {"FF", "00"}, {"YES", "NO"},  {"GOOD", "BAD"}};
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(StringToUtf8(kyn::BoolToStr(true, k)), spellings[k][0]);
    EXPECT_EQ(StringToUtf8(kyn::BoolToStr(false, k)), spellings[k][1]);
  }
  EXPECT_EQ(kyn::BoolToStr(true, 99), u"TRUE");
  EXPECT_EQ(kyn::BoolToStr(false, -1), u"FALSE");
}

// Layouts 6 and above give empty text. Negative and NaN seconds count as zero, hundredths are cut
// rather than rounded (59.999 gives .99), hours do not wrap at 24, and layout 5 is a 12-hour clock
// where hour 0 reads 12a. The infinite case fits about 1e18 seconds: 1e18 / 3600 is
// 277777777777777 hours and 46.67 minutes.
TEST(TimeString, Layouts) {
  struct {
    double seconds;
    int layout;
    const char* text;
  } const cases[] = {
      {3725.5, 0, "01:02:05.50"},  {3725.5, 1, "01:02:05"}, {3725.5, 2, " 1h02"},
      {3725.5, 3, " 1h02'05\""},   {3725.5, 4, "01:02"},    {3725.5, 5, " 1:02a"},
      {3725.5, 6, ""},             {3725.5, 255, ""},
      {-5, 1, "00:00:00"},         {59.999, 0, "00:00:59.99"},
      {std::nan(""), 0, "00:00:00.00"},
      {0, 5, "12:00a"},            {12 * 3600 + 60, 5, "12:01p"}, {13 * 3600 + 120, 5, " 1:02p"},
      {23 * 3600 + 59 * 60, 5, "11:59p"},
      {123 * 3600.0, 1, "123:00:00"}, {123 * 3600.0, 2, "123h00"},
      {65536 * 3600.0, 1, "65536:00:00"},
      {HUGE_VAL, 4, "277777777777777:46"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StringToUtf8(kyn::TimeString(c.seconds, static_cast<uint8_t>(c.layout))), c.text) << c.text;
}

TEST(BinString, PicksByValue) {
  EXPECT_EQ(kyn::BinString(true, u"on", u"off"), u"on");
  EXPECT_EQ(kyn::BinString(false, u"on", u"off"), u"off");
}

}  // namespace
