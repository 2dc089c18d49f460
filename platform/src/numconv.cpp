#include "kyn/platform/numconv.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace kyn {

namespace {

// The C locale for the full conversions of the C runtime, created once.
locale_t CLocale() {
  static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

// Exact powers of ten up to 10^27 (5^27 < 2^64, so all fit the 64-bit
// significand).
constexpr long double kPow10[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                                  1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
                                  1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

// 10^k for k = -345..310, each the nearest 80-bit value (the compiler rounds
// the literals correctly).
constexpr int kPow10Low = -345;
constexpr int kPow10High = 310;
constexpr long double kPow10Near[] = {
    1e-345L, 1e-344L, 1e-343L, 1e-342L, 1e-341L, 1e-340L, 1e-339L, 1e-338L,
    1e-337L, 1e-336L, 1e-335L, 1e-334L, 1e-333L, 1e-332L, 1e-331L, 1e-330L,
    1e-329L, 1e-328L, 1e-327L, 1e-326L, 1e-325L, 1e-324L, 1e-323L, 1e-322L,
    1e-321L, 1e-320L, 1e-319L, 1e-318L, 1e-317L, 1e-316L, 1e-315L, 1e-314L,
    1e-313L, 1e-312L, 1e-311L, 1e-310L, 1e-309L, 1e-308L, 1e-307L, 1e-306L,
    1e-305L, 1e-304L, 1e-303L, 1e-302L, 1e-301L, 1e-300L, 1e-299L, 1e-298L,
    1e-297L, 1e-296L, 1e-295L, 1e-294L, 1e-293L, 1e-292L, 1e-291L, 1e-290L,
    1e-289L, 1e-288L, 1e-287L, 1e-286L, 1e-285L, 1e-284L, 1e-283L, 1e-282L,
    1e-281L, 1e-280L, 1e-279L, 1e-278L, 1e-277L, 1e-276L, 1e-275L, 1e-274L,
    1e-273L, 1e-272L, 1e-271L, 1e-270L, 1e-269L, 1e-268L, 1e-267L, 1e-266L,
    1e-265L, 1e-264L, 1e-263L, 1e-262L, 1e-261L, 1e-260L, 1e-259L, 1e-258L,
    1e-257L, 1e-256L, 1e-255L, 1e-254L, 1e-253L, 1e-252L, 1e-251L, 1e-250L,
    1e-249L, 1e-248L, 1e-247L, 1e-246L, 1e-245L, 1e-244L, 1e-243L, 1e-242L,
    1e-241L, 1e-240L, 1e-239L, 1e-238L, 1e-237L, 1e-236L, 1e-235L, 1e-234L,
    1e-233L, 1e-232L, 1e-231L, 1e-230L, 1e-229L, 1e-228L, 1e-227L, 1e-226L,
    1e-225L, 1e-224L, 1e-223L, 1e-222L, 1e-221L, 1e-220L, 1e-219L, 1e-218L,
    1e-217L, 1e-216L, 1e-215L, 1e-214L, 1e-213L, 1e-212L, 1e-211L, 1e-210L,
    1e-209L, 1e-208L, 1e-207L, 1e-206L, 1e-205L, 1e-204L, 1e-203L, 1e-202L,
    1e-201L, 1e-200L, 1e-199L, 1e-198L, 1e-197L, 1e-196L, 1e-195L, 1e-194L,
    1e-193L, 1e-192L, 1e-191L, 1e-190L, 1e-189L, 1e-188L, 1e-187L, 1e-186L,
    1e-185L, 1e-184L, 1e-183L, 1e-182L, 1e-181L, 1e-180L, 1e-179L, 1e-178L,
    1e-177L, 1e-176L, 1e-175L, 1e-174L, 1e-173L, 1e-172L, 1e-171L, 1e-170L,
    1e-169L, 1e-168L, 1e-167L, 1e-166L, 1e-165L, 1e-164L, 1e-163L, 1e-162L,
    1e-161L, 1e-160L, 1e-159L, 1e-158L, 1e-157L, 1e-156L, 1e-155L, 1e-154L,
    1e-153L, 1e-152L, 1e-151L, 1e-150L, 1e-149L, 1e-148L, 1e-147L, 1e-146L,
    1e-145L, 1e-144L, 1e-143L, 1e-142L, 1e-141L, 1e-140L, 1e-139L, 1e-138L,
    1e-137L, 1e-136L, 1e-135L, 1e-134L, 1e-133L, 1e-132L, 1e-131L, 1e-130L,
    1e-129L, 1e-128L, 1e-127L, 1e-126L, 1e-125L, 1e-124L, 1e-123L, 1e-122L,
    1e-121L, 1e-120L, 1e-119L, 1e-118L, 1e-117L, 1e-116L, 1e-115L, 1e-114L,
    1e-113L, 1e-112L, 1e-111L, 1e-110L, 1e-109L, 1e-108L, 1e-107L, 1e-106L,
    1e-105L, 1e-104L, 1e-103L, 1e-102L, 1e-101L, 1e-100L, 1e-99L, 1e-98L,
    1e-97L, 1e-96L, 1e-95L, 1e-94L, 1e-93L, 1e-92L, 1e-91L, 1e-90L,
    1e-89L, 1e-88L, 1e-87L, 1e-86L, 1e-85L, 1e-84L, 1e-83L, 1e-82L,
    1e-81L, 1e-80L, 1e-79L, 1e-78L, 1e-77L, 1e-76L, 1e-75L, 1e-74L,
    1e-73L, 1e-72L, 1e-71L, 1e-70L, 1e-69L, 1e-68L, 1e-67L, 1e-66L,
    1e-65L, 1e-64L, 1e-63L, 1e-62L, 1e-61L, 1e-60L, 1e-59L, 1e-58L,
    1e-57L, 1e-56L, 1e-55L, 1e-54L, 1e-53L, 1e-52L, 1e-51L, 1e-50L,
    1e-49L, 1e-48L, 1e-47L, 1e-46L, 1e-45L, 1e-44L, 1e-43L, 1e-42L,
    1e-41L, 1e-40L, 1e-39L, 1e-38L, 1e-37L, 1e-36L, 1e-35L, 1e-34L,
    1e-33L, 1e-32L, 1e-31L, 1e-30L, 1e-29L, 1e-28L, 1e-27L, 1e-26L,
    1e-25L, 1e-24L, 1e-23L, 1e-22L, 1e-21L, 1e-20L, 1e-19L, 1e-18L,
    1e-17L, 1e-16L, 1e-15L, 1e-14L, 1e-13L, 1e-12L, 1e-11L, 1e-10L,
    1e-9L, 1e-8L, 1e-7L, 1e-6L, 1e-5L, 1e-4L, 1e-3L, 1e-2L,
    1e-1L, 1e0L, 1e1L, 1e2L, 1e3L, 1e4L, 1e5L, 1e6L,
    1e7L, 1e8L, 1e9L, 1e10L, 1e11L, 1e12L, 1e13L, 1e14L,
    1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L,
    1e23L, 1e24L, 1e25L, 1e26L, 1e27L, 1e28L, 1e29L, 1e30L,
    1e31L, 1e32L, 1e33L, 1e34L, 1e35L, 1e36L, 1e37L, 1e38L,
    1e39L, 1e40L, 1e41L, 1e42L, 1e43L, 1e44L, 1e45L, 1e46L,
    1e47L, 1e48L, 1e49L, 1e50L, 1e51L, 1e52L, 1e53L, 1e54L,
    1e55L, 1e56L, 1e57L, 1e58L, 1e59L, 1e60L, 1e61L, 1e62L,
    1e63L, 1e64L, 1e65L, 1e66L, 1e67L, 1e68L, 1e69L, 1e70L,
    1e71L, 1e72L, 1e73L, 1e74L, 1e75L, 1e76L, 1e77L, 1e78L,
    1e79L, 1e80L, 1e81L, 1e82L, 1e83L, 1e84L, 1e85L, 1e86L,
    1e87L, 1e88L, 1e89L, 1e90L, 1e91L, 1e92L, 1e93L, 1e94L,
    1e95L, 1e96L, 1e97L, 1e98L, 1e99L, 1e100L, 1e101L, 1e102L,
    1e103L, 1e104L, 1e105L, 1e106L, 1e107L, 1e108L, 1e109L, 1e110L,
    1e111L, 1e112L, 1e113L, 1e114L, 1e115L, 1e116L, 1e117L, 1e118L,
    1e119L, 1e120L, 1e121L, 1e122L, 1e123L, 1e124L, 1e125L, 1e126L,
    1e127L, 1e128L, 1e129L, 1e130L, 1e131L, 1e132L, 1e133L, 1e134L,
    1e135L, 1e136L, 1e137L, 1e138L, 1e139L, 1e140L, 1e141L, 1e142L,
    1e143L, 1e144L, 1e145L, 1e146L, 1e147L, 1e148L, 1e149L, 1e150L,
    1e151L, 1e152L, 1e153L, 1e154L, 1e155L, 1e156L, 1e157L, 1e158L,
    1e159L, 1e160L, 1e161L, 1e162L, 1e163L, 1e164L, 1e165L, 1e166L,
    1e167L, 1e168L, 1e169L, 1e170L, 1e171L, 1e172L, 1e173L, 1e174L,
    1e175L, 1e176L, 1e177L, 1e178L, 1e179L, 1e180L, 1e181L, 1e182L,
    1e183L, 1e184L, 1e185L, 1e186L, 1e187L, 1e188L, 1e189L, 1e190L,
    1e191L, 1e192L, 1e193L, 1e194L, 1e195L, 1e196L, 1e197L, 1e198L,
    1e199L, 1e200L, 1e201L, 1e202L, 1e203L, 1e204L, 1e205L, 1e206L,
    1e207L, 1e208L, 1e209L, 1e210L, 1e211L, 1e212L, 1e213L, 1e214L,
    1e215L, 1e216L, 1e217L, 1e218L, 1e219L, 1e220L, 1e221L, 1e222L,
    1e223L, 1e224L, 1e225L, 1e226L, 1e227L, 1e228L, 1e229L, 1e230L,
    1e231L, 1e232L, 1e233L, 1e234L, 1e235L, 1e236L, 1e237L, 1e238L,
    1e239L, 1e240L, 1e241L, 1e242L, 1e243L, 1e244L, 1e245L, 1e246L,
    1e247L, 1e248L, 1e249L, 1e250L, 1e251L, 1e252L, 1e253L, 1e254L,
    1e255L, 1e256L, 1e257L, 1e258L, 1e259L, 1e260L, 1e261L, 1e262L,
    1e263L, 1e264L, 1e265L, 1e266L, 1e267L, 1e268L, 1e269L, 1e270L,
    1e271L, 1e272L, 1e273L, 1e274L, 1e275L, 1e276L, 1e277L, 1e278L,
    1e279L, 1e280L, 1e281L, 1e282L, 1e283L, 1e284L, 1e285L, 1e286L,
    1e287L, 1e288L, 1e289L, 1e290L, 1e291L, 1e292L, 1e293L, 1e294L,
    1e295L, 1e296L, 1e297L, 1e298L, 1e299L, 1e300L, 1e301L, 1e302L,
    1e303L, 1e304L, 1e305L, 1e306L, 1e307L, 1e308L, 1e309L, 1e310L,
};

// Converts a plain decimal literal (blanks, sign, digits with an optional
// ".", optional "E" or "e", sign and digits, nothing after it) without the full
// decimal conversion. Returns false when the text needs the full conversion.
// Two cases:
//  - at most 19 significant digits and a decimal scale within 10^27: the
//    value is one correctly rounded multiplication or division of two exact
//    80-bit values, i.e. exactly the correctly rounded 80-bit value;
//  - unless ExactOnly: at most 19 significant digits, a normal double
//    result, and an 80-bit approximation (error below 2 units in its last
//    place) that lies more than 8 such units away from the midpoint between
//    two doubles: then the exact value, its 80-bit rounding and the
//    approximation all round to the same double.
template <bool ExactOnly>
bool ConvertParts(bool neg, uint64_t mant, int e, long double& value);

template <bool ExactOnly>
bool FastConvert(const char* p, long double& value) {
  while (*p == ' ') ++p;
  bool neg = false;
  if (*p == '+' || *p == '-') neg = *p++ == '-';
  uint64_t mant = 0;
  int sig = 0;          // significant digits in mant
  int scale = 0;        // decimal exponent adjustment from the point
  bool anyDigit = false;
  bool point = false;
  for (;; ++p) {
    if (*p == '.') {
      if (point) return false;
      point = true;
      continue;
    }
    if (*p < '0' || *p > '9') break;
    anyDigit = true;
    if (mant == 0 && *p == '0') {
      if (point) --scale;
      continue;
    }
    if (++sig > 19) return false;
    mant = mant * 10 + static_cast<uint64_t>(*p - '0');
    if (point) --scale;
  }
  if (!anyDigit) return false;
  int exp = 0;
  if (*p == 'E' || *p == 'e') {
    ++p;
    bool expNeg = false;
    if (*p == '+' || *p == '-') expNeg = *p++ == '-';
    for (; *p >= '0' && *p <= '9'; ++p)
      if (exp < 100000) exp = exp * 10 + (*p - '0');
    if (expNeg) exp = -exp;
  }
  if (*p != '\0') return false;  // not a plain decimal literal
  return ConvertParts<ExactOnly>(neg, mant, exp + scale, value);
}

// The arithmetic of FastConvert: the value (-1)^neg * mant * 10^e, mant of at
// most 19 digits. False where FastConvert gives up.
template <bool ExactOnly>
bool ConvertParts(bool neg, uint64_t mant, int e, long double& value) {
  if (mant == 0) {
    value = neg ? -0.0L : 0.0L;
    return true;
  }
  long double v = static_cast<long double>(mant);
  if (e >= -27 && e <= 27) {
    v = e >= 0 ? v * kPow10[e] : v / kPow10[-e];
  } else {
    if (ExactOnly || e < kPow10Low || e > kPow10High) return false;
    v *= kPow10Near[e - kPow10Low];
    if (!(v >= 0x1p-1022L && v <= 0x1p1023L)) return false;
    // The 11 significand bits below double precision; 0x400 is the midpoint.
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int low = static_cast<int>(bits & 0x7FF);
    if (low > 0x400 - 8 && low < 0x400 + 8) return false;
  }
  value = neg ? -v : v;
  return true;
}

// ------------------------------------------------------------ formatting core

__extension__ typedef unsigned __int128 U128;

constexpr uint64_t kPow10U64[20] = {1ULL,
                                    10ULL,
                                    100ULL,
                                    1000ULL,
                                    10000ULL,
                                    100000ULL,
                                    1000000ULL,
                                    10000000ULL,
                                    100000000ULL,
                                    1000000000ULL,
                                    10000000000ULL,
                                    100000000000ULL,
                                    1000000000000ULL,
                                    10000000000000ULL,
                                    100000000000000ULL,
                                    1000000000000000ULL,
                                    10000000000000000ULL,
                                    100000000000000000ULL,
                                    1000000000000000000ULL,
                                    10000000000000000000ULL};

// |v| = Mant * 2^Exp2 exactly.
struct Binary {
  uint64_t Mant;
  int Exp2;
  bool Neg;
};

#if defined(__x86_64__) || defined(__i386__)
constexpr bool kExactPath = std::numeric_limits<long double>::digits == 64;
// The x87 80-bit layout: 64-bit significand with explicit integer bit, then
// sign and 15-bit biased exponent.
Binary Decompose(long double v) {
  unsigned char raw[sizeof(long double)];
  std::memcpy(raw, &v, sizeof raw);
  Binary b;
  std::memcpy(&b.Mant, raw, 8);
  uint16_t se;
  std::memcpy(&se, raw + 8, 2);
  b.Neg = (se & 0x8000) != 0;
  const int biased = se & 0x7FFF;
  b.Exp2 = (biased == 0 ? 1 : biased) - 16383 - 63;
  return b;
}
#else
constexpr bool kExactPath = false;
Binary Decompose(long double) { return {}; }
#endif

// Mant * 2^Exp2 * 10^Scale as an integer, truncated (Trunc) and rounded to
// nearest with exact ties to even (Rounded), in exact 128-bit arithmetic.
// False when the operands do not fit 128 bits (the caller then takes the
// general conversion).
bool ScaledInteger(const Binary& b, int Scale, U128& Trunc, U128& Rounded) {
  if (Scale > 19 || Scale < -19) return false;
  U128 num = b.Mant;
  U128 den = 1;
  if (Scale >= 0) num *= kPow10U64[Scale];
  else den = kPow10U64[-Scale];
  if (b.Exp2 >= 0) {
    // num << Exp2 must stay below 2^128.
    const int bits = num == 0 ? 0 : 128 - (static_cast<uint64_t>(num >> 64) != 0
                                              ? __builtin_clzll(static_cast<uint64_t>(num >> 64))
                                              : 64 + __builtin_clzll(static_cast<uint64_t>(num)));
    if (bits + b.Exp2 > 127) return false;
    num <<= b.Exp2;
  } else {
    const int shift = -b.Exp2;
    if (den == 1) {
      // Division by a power of two: shifts only.
      if (shift >= 128) {
        if (shift > 128 || num == 0) {
          Trunc = Rounded = 0;  // below one half
          return true;
        }
        const U128 half = U128(1) << 127;
        Trunc = 0;
        Rounded = num > half ? 1 : 0;  // exactly one half rounds to even 0
        return true;
      }
      Trunc = num >> shift;
      const U128 rem = num - (Trunc << shift);
      const U128 half = U128(1) << (shift - 1);
      Rounded = Trunc + ((rem > half || (rem == half && (Trunc & 1))) ? 1 : 0);
      return true;
    }
    // den * 2^shift must stay below 2^128 (den < 2^64).
    if (shift > 63) return false;
    den <<= shift;
  }
  Trunc = num / den;
  const U128 rem = num - Trunc * den;
  const U128 rest = den - rem;  // compares 2 * rem with den without overflow
  Rounded = Trunc + ((rem > rest || (rem == rest && (Trunc & 1))) ? 1 : 0);
  return true;
}

// Decimal digits of n, most significant first; returns their count.
int U128Digits(U128 n, char* out) {
  char tmp[40];
  int k = 0;
  while (n > std::numeric_limits<uint64_t>::max()) {
    uint64_t low = static_cast<uint64_t>(n % kPow10U64[19]);
    n /= kPow10U64[19];
    for (int i = 0; i < 19; ++i, low /= 10) tmp[k++] = static_cast<char>('0' + low % 10);
  }
  uint64_t small = static_cast<uint64_t>(n);
  do {
    tmp[k++] = static_cast<char>('0' + small % 10);
    small /= 10;
  } while (small != 0);
  for (int i = 0; i < k; ++i) out[i] = tmp[k - 1 - i];
  return k;
}

// Floor of log10 of Mant * 2^Exp2 (Mant != 0), possibly one too small or
// too large: the callers correct it.
int Log10Estimate(const Binary& b) {
  const int log2 = b.Exp2 + 63 - __builtin_clzll(b.Mant);
  // 78913 / 2^18 is just above log10(2).
  return static_cast<int>((static_cast<int64_t>(log2) * 78913) >> 18);
}

// The general conversion: exact for every finite value and every precision.
std::string ToCharsText(long double v, std::chars_format fmt, int precision, size_t room) {
  std::string s(room, '\0');
  const auto r = std::to_chars(s.data(), s.data() + s.size(), v, fmt, precision);
  s.resize(r.ec == std::errc() ? static_cast<size_t>(r.ptr - s.data()) : 0);
  return s;
}

// The largest 80-bit value has 4933 integer digits.
constexpr size_t kMaxIntegerDigits = 4940;

}  // namespace

long double DecimalToExtended(const char* text, const char** end) {
  long double v;
  if (end == nullptr && FastConvert<true>(text, v)) return v;
  char* stop = nullptr;
  v = strtold_l(text, &stop, CLocale());
  if (end != nullptr) *end = stop;
  return v;
}

double DecimalToLimitedDouble(const char* text, long double limit) {
  long double v;
  if (!FastConvert<false>(text, v)) v = strtold_l(text, nullptr, CLocale());
  if (v > limit) v = limit;
  else if (v < -limit) v = -limit;
  return static_cast<double>(v);
}

bool DecimalPartsToLimitedDouble(bool neg, uint64_t mant, int exp10, long double limit, double& value) {
  long double v;
  if (!ConvertParts<false>(neg, mant, exp10, v)) return false;
  if (v > limit) v = limit;
  else if (v < -limit) v = -limit;
  value = static_cast<double>(v);
  return true;
}

void AppendFixed(std::string& out, long double v, int decimals) {
  if (decimals < 0) decimals = 0;
  if (kExactPath && decimals <= 19) {
    const Binary b = Decompose(v);
    U128 trunc, q;
    if (ScaledInteger(b, decimals, trunc, q)) {
      char digits[48];
      int n = U128Digits(q, digits);
      if (b.Neg) out += '-';
      if (n <= decimals) {
        // Leading zeros: at least one integer digit and `decimals` after it.
        const int zeros = decimals + 1 - n;
        std::memmove(digits + zeros, digits, static_cast<size_t>(n));
        std::memset(digits, '0', static_cast<size_t>(zeros));
        n = decimals + 1;
      }
      const int intDigits = n - decimals;
      out.append(digits, static_cast<size_t>(intDigits));
      if (decimals > 0) {
        out += '.';
        out.append(digits + intDigits, static_cast<size_t>(decimals));
      }
      return;
    }
  }
  out += ToCharsText(v, std::chars_format::fixed, decimals, kMaxIntegerDigits + static_cast<size_t>(decimals));
}

int ScientificDigits(long double v, int digits, char* out) {
  digits = std::clamp(digits, 0, 40);
  const int count = digits + 1;
  if (v == 0) {
    std::memset(out, '0', static_cast<size_t>(count));
    return 0;
  }
  const Binary b = Decompose(v);
  if (kExactPath && count <= 19 && b.Mant != 0) {  // no zero significand: invalid encodings
    int k = Log10Estimate(b);
    for (int attempt = 0; attempt < 3; ++attempt) {
      U128 trunc, q;
      if (!ScaledInteger(b, count - 1 - k, trunc, q)) break;
      if (trunc < kPow10U64[count - 1]) {
        --k;  // the estimate was one too large
        continue;
      }
      if (trunc >= kPow10U64[count]) {
        ++k;
        continue;
      }
      if (q == kPow10U64[count]) {  // rounding carried into a new digit
        q = kPow10U64[count - 1];
        ++k;
      }
      U128Digits(q, out);
      return k;
    }
  }
  // General conversion: "d.ddde+x" (or "de+x" without digits after the point).
  const std::string s = ToCharsText(std::fabs(v), std::chars_format::scientific, digits, 64);
  const size_t e = s.find('e');
  size_t n = 0;
  for (size_t i = 0; i < e; ++i)
    if (s[i] != '.') out[n++] = s[i];
  int exp10 = 0;
  std::from_chars(s.data() + e + (s[e + 1] == '+' ? 2 : 1), s.data() + s.size(), exp10);
  return exp10;
}

namespace {

template <typename Char>
bool ParseIntegerText(std::basic_string_view<Char> text, int64_t& value) {
  size_t i = 0;
  bool neg = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
  if (i == text.size()) return false;
  // The magnitude is collected as a negative number, whose range reaches
  // INT64_MIN; every step is checked before it is taken.
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  int64_t acc = 0;
  for (; i < text.size(); ++i) {
    const Char c = text[i];
    if (c < '0' || c > '9') return false;
    const int d = static_cast<int>(c - '0');
    if (acc < kMin / 10 || (acc == kMin / 10 && d > -(kMin % 10))) return false;
    acc = acc * 10 - d;
  }
  if (!neg && acc == kMin) return false;
  value = neg ? acc : -acc;
  return true;
}

}  // namespace

bool ParseInteger(std::string_view text, int64_t& value) { return ParseIntegerText(text, value); }
bool ParseInteger(std::u16string_view text, int64_t& value) { return ParseIntegerText(text, value); }

bool ParseInteger(std::u16string_view text, uint64_t& value) {
  if (text.empty()) return false;
  constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
  uint64_t acc = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    const auto d = static_cast<uint64_t>(c - u'0');
    if (acc > (kMax - d) / 10) return false;
    acc = acc * 10 + d;
  }
  value = acc;
  return true;
}

bool ParseDecimalNumber(std::u16string_view t, double& value) {
  std::string a;
  a.reserve(t.size());
  size_t i = 0;
  const size_t n = t.size();
  bool neg = false;
  if (i < n && (t[i] == u'+' || t[i] == u'-')) neg = t[i++] == u'-';
  size_t intDigits = 0, fracDigits = 0, leadZeros = 0, fracLeadZeros = 0;
  bool nonzeroSeen = false;
  for (; i < n && t[i] >= u'0' && t[i] <= u'9'; ++i, ++intDigits) {
    if (!nonzeroSeen && t[i] == u'0') ++leadZeros; else nonzeroSeen = true;
    a.push_back(static_cast<char>(t[i]));
  }
  if (i < n && t[i] == u'.') {
    a.push_back('.');
    for (++i; i < n && t[i] >= u'0' && t[i] <= u'9'; ++i, ++fracDigits) {
      if (!nonzeroSeen && t[i] == u'0') ++fracLeadZeros; else nonzeroSeen = true;
      a.push_back(static_cast<char>(t[i]));
    }
  }
  if (intDigits + fracDigits == 0) return false;
  int64_t exp10 = 0;
  if (i < n && (t[i] == u'e' || t[i] == u'E')) {
    a.push_back('e');
    ++i;
    bool eneg = false;
    if (i < n && (t[i] == u'+' || t[i] == u'-')) {
      eneg = t[i] == u'-';
      a.push_back(static_cast<char>(t[i++]));
    }
    size_t ed = 0;
    for (; i < n && t[i] >= u'0' && t[i] <= u'9'; ++i, ++ed) {
      a.push_back(static_cast<char>(t[i]));
      if (exp10 < 100000) exp10 = exp10 * 10 + (t[i] - u'0');
    }
    if (ed == 0) return false;
    if (eneg) exp10 = -exp10;
  }
  if (i != n) return false;
  double v = 0;
  const auto res = std::from_chars(a.data(), a.data() + a.size(), v);
  if (res.ec == std::errc::result_out_of_range) {
    // Magnitude beyond the double range: decide by the decimal order.
    const int64_t order =
        intDigits > leadZeros ? static_cast<int64_t>(intDigits - leadZeros) + exp10 : exp10 - int64_t(fracLeadZeros);
    v = order > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (res.ec != std::errc() || res.ptr != a.data() + a.size()) {
    return false;
  }
  value = neg ? -v : v;
  return true;
}

}  // namespace kyn
