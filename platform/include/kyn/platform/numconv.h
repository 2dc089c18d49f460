// Number <-> text conversions of the platform layer.
//
// Every function here reads and writes the full stop as the decimal
// separator and gives the same result whatever locale the host program set
// with setlocale: the library's scanners, formatters and readers go through
// these and never call the C runtime's locale-dependent conversions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kyn {

// ------------------------------------------------------------ text to number

// The decimal literal at the start of the NUL-terminated `text` as the
// nearest 80-bit value: optional leading white space, optional sign, digits
// with an optional ".", optional exponent ("E" or "e", optional sign,
// digits); also "inf", "infinity" and "nan" in any case. Magnitudes beyond
// the 80-bit range give infinity, those below it 0. When `end` is given it
// receives the first character after the literal, or `text` itself when
// there is none (the value is then 0).
long double DecimalToExtended(const char* text, const char** end = nullptr);

// The nearest 80-bit value of the literal at the start of `text` (as above),
// limited to the range -limit..limit, then rounded to the nearest double.
// Faster than DecimalToExtended followed by the narrowing for the usual short
// literals, with the same result.
double DecimalToLimitedDouble(const char* text, long double limit);

// DecimalToLimitedDouble of the literal whose digits, taken as an integer
// without the point, are `mant` (at most 19 significant digits) and whose
// exponent, corrected for the digits after the point, is `exp10`, when it
// can be had without the full conversion; false otherwise (then convert
// the text). The result is the same as DecimalToLimitedDouble's.
bool DecimalPartsToLimitedDouble(bool neg, uint64_t mant, int exp10, long double limit, double& value);

// ------------------------------------------------------------ number to text

// Appends the finite value `v` in fixed notation: "-" for negative values
// (negative zero included), at least one integer digit, and for
// decimals > 0 a "." followed by exactly `decimals` digits. The value is
// rounded to nearest, exact ties to an even last digit. decimals < 0 counts
// as 0.
void AppendFixed(std::string& out, long double v, int decimals);

// Rounds the finite |v| to digits + 1 significant decimal digits (rounded to
// nearest, exact ties to even) and writes them to `out` without sign or
// point: out must hold digits + 1 characters. Returns the decimal exponent
// of the first digit (0 for zero, whose digits are all "0"). digits is
// clamped to 0..40.
int ScientificDigits(long double v, int digits, char* out);

// ------------------------------------------------------------ whole-text parsers

// The whole of `text` as a signed decimal integer: an optional "+" or "-"
// followed by one or more digits 0-9, nothing else (no blanks). False, with
// `value` unchanged, when the text is not such a number or its value lies
// outside the 64-bit signed range.
bool ParseInteger(std::string_view text, int64_t& value);
bool ParseInteger(std::u16string_view text, int64_t& value);
// The same for the 64-bit unsigned range: one or more digits 0-9, no sign.
bool ParseInteger(std::u16string_view text, uint64_t& value);

// The whole of `text` as a decimal number: [+|-] digits [. digits]
// [(E|e) [+|-] digits], at least one mantissa digit, rounded directly to the
// nearest double. Magnitudes beyond the double range give an infinity of the
// number's sign, those below the smallest denormal a zero. False, with
// `value` unchanged, when the text is not such a number.
bool ParseDecimalNumber(std::u16string_view text, double& value);

}  // namespace kyn
