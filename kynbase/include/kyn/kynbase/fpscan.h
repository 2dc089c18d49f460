// The floating-point scanning machine behind ScanFPNum (text) and
// ScanStreamFPNum (byte streams).
//
// Both scanners run the same machine: working states 1..8, a complete state
// and an error state; characters fall into six classes; the accepted
// characters are collected into a number text (a comma as ".", the exponent
// marker as "E"; white space is never collected) until the exponent digits
// exceed 4200; the complete text is converted to the nearest 80-bit value,
// limited to +-uc_MaxDouble and rounded to double. What differs between the
// scanners is the transition table and the set of white characters, given
// as a TFPScanRules; where the characters come from is given by a source.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "kyn/platform/numconv.h"
#include "kyn/univconst.h"

namespace kyn {

// Character classes, in the column order of a transition table.
enum TFPCharClass : uint8_t { fpcSep, fpcSign, fpcWhite, fpcDigit, fpcExpMark, fpcOther };

// States beyond the working states 1..8.
constexpr int8_t kFPComplete = 9;
constexpr int8_t kFPError = -1;
// A table cell that is state 6 when the exponent is allowed, else complete.
constexpr int8_t kFPExpOrComplete = 0;

struct TFPScanRules {
  // The next state per working state 1..8 (row 0 unused) and class.
  int8_t Next[9][6];
  // TAB, LF and CR are white besides the blank (code 32).
  bool ControlCharsWhite;
};

// The rules of ScanFPNum: only the blank is white, and after the exponent
// marker or its sign a character of the class other completes the number.
extern const TFPScanRules kFPTextRules;

// Scans one number. `Src.Next()` returns the next character code (any
// integer type); past the end of its characters it returns a code of the
// class other (for instance 'Z'). DecSepMode: 1 accepts the full stop as
// decimal separator, 2 the comma, 3 either, any other value none.
template <typename Source>
double ScanFPNumber(Source& Src, const TFPScanRules& Rules, bool ExpAllowed, int32_t DecSepMode);

// When the eight characters at p are all decimal digits, sets Value to their
// number and returns true. Reads p[0..7], which must exist. Bytes and UTF-16
// code units are tested eight at a time in 64-bit words.
template <typename Char>
bool EightDigits(const Char* p, uint32_t& Value) {
  if constexpr (std::endian::native != std::endian::little || (sizeof(Char) != 1 && sizeof(Char) != 2)) {
    uint32_t v = 0;
    for (int i = 0; i < 8; ++i) {
      if (p[i] < '0' || p[i] > '9') return false;
      v = v * 10 + static_cast<uint32_t>(p[i] - '0');
    }
    Value = v;
    return true;
  } else if constexpr (sizeof(Char) == 1) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    // Every byte 0x30..0x39: high nibble 3, and adding 6 keeps it 3.
    constexpr uint64_t kHigh = 0xF0F0F0F0F0F0F0F0ull;
    if (((x & kHigh) | (((x + 0x0606060606060606ull) & kHigh) >> 4)) != 0x3333333333333333ull) return false;
    x -= 0x3030303030303030ull;
    x = x * 10 + (x >> 8);  // bytes 0, 2, 4, 6 hold pairs of digits
    constexpr uint64_t kPairs = 0x000000FF000000FFull;
    x = ((x & kPairs) * (100 + (1000000ull << 32)) + ((x >> 16) & kPairs) * (1 + (10000ull << 32))) >> 32;
    Value = static_cast<uint32_t>(x);
    return true;
  } else {
    uint64_t a, b;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + 4, 8);
    // Every 16-bit lane 0x30..0x39: below 0x8000, not below 0x30 (the
    // subtraction would set the lane's top bit) and not above 0x39 (the
    // addition would).
    constexpr uint64_t kTop = 0x8000800080008000ull, kZeros = 0x0030003000300030ull,
                       kAbove = 0x7FC67FC67FC67FC6ull;
    auto digits = [&](uint64_t x) { return ((x | (x - kZeros) | (x + kAbove)) & kTop) == 0; };
    if (!digits(a) || !digits(b)) return false;
    auto four = [&](uint64_t x) {
      x -= kZeros;
      x = (x * 10 + (x >> 16)) & 0x0000FFFF0000FFFFull;  // lanes 0 and 2 hold pairs
      return static_cast<uint32_t>(x * 100 + (x >> 32));
    };
    Value = four(a) * 10000 + four(b);
    return true;
  }
}

// The usual number on a short path, without the machine, over the characters
// [p, end): white characters (the blank; also TAB, LF and CR when
// ControlWhite), an optional sign, integer digits, optionally a separator
// and digits, optionally an exponent marker, an optional sign and 1 to 3
// digits, then a character that ends the number in every rule set (not a
// digit, not a separator) or the end. The value is what the machine gives;
// Stop receives the position of the ending character (end when none).
// False for any other form and where the value needs the full conversion:
// the machine then scans from p.
template <typename Char>
bool ScanUsualFPNumber(const Char* p, const Char* end, bool ControlWhite, bool ExpAllowed, int32_t DecSepMode,
                       const Char*& Stop, double& Value);

// ---------------------------------------------------------------- internals

// The collected number text: on the stack for ordinary numbers, on the heap
// only for very long ones.
class TFPNumberText {
 public:
  void Add(char c) {
    if (FLen < kSmall) {
      FSmall[FLen++] = c;
      return;
    }
    if (FBig.empty()) FBig.assign(FSmall, FLen);
    FBig += c;
    ++FLen;
  }
  bool EndsWithPoint() const { return FLen > 0 && (FBig.empty() ? FSmall[FLen - 1] : FBig.back()) == '.'; }
  // The NUL-terminated text.
  const char* Text() {
    if (!FBig.empty()) return FBig.c_str();
    FSmall[FLen] = '\0';
    return FSmall;
  }

 private:
  static constexpr size_t kSmall = 64;
  char FSmall[kSmall + 1];  // room for the terminating NUL
  size_t FLen = 0;
  std::string FBig;
};

// Classes of the ASCII codes; the full stop and the comma get the extra
// codes 6 and 7 that each call maps by its separator mode, TAB, LF and CR
// the code 8 that the rules map.
inline constexpr uint8_t kFPDot = 6, kFPComma = 7, kFPControlWhite = 8;
inline constexpr std::array<uint8_t, 128> kFPAsciiClass = [] {
  std::array<uint8_t, 128> t{};
  for (uint8_t& x : t) x = fpcOther;
  t['+'] = t['-'] = fpcSign;
  t[' '] = fpcWhite;
  t['\t'] = t['\n'] = t['\r'] = kFPControlWhite;
  for (int c = '0'; c <= '9'; ++c) t[static_cast<size_t>(c)] = fpcDigit;
  t['E'] = t['e'] = fpcExpMark;
  t['.'] = kFPDot;
  t[','] = kFPComma;
  return t;
}();

template <typename Char>
bool ScanUsualFPNumber(const Char* p, const Char* end, bool ControlWhite, bool ExpAllowed, int32_t DecSepMode,
                       const Char*& Stop, double& Value) {
  const bool dotSep = DecSepMode == 1 || DecSepMode == 3, commaSep = DecSepMode == 2 || DecSepMode == 3;
  auto isSep = [&](const Char* q) { return q < end && ((*q == '.' && dotSep) || (*q == ',' && commaSep)); };
  auto isDigit = [&](const Char* q) { return q < end && *q >= '0' && *q <= '9'; };
  auto isWhite = [&](Char c) { return c == ' ' || (ControlWhite && (c == '\t' || c == '\n' || c == '\r')); };
  while (p < end && isWhite(*p)) ++p;
  bool neg = false;
  if (p < end && (*p == '+' || *p == '-')) neg = *p++ == '-';
  if (!isDigit(p)) return false;
  // The digits as the converter takes them from the collected text: leading
  // zeros do not count, the digits after the point lower the exponent. More
  // than 19 digits wrap mant around, but are then refused.
  uint64_t mant = 0;
  auto addDigits = [&] {
    const Char* from = p;
    for (uint32_t eight; end - p >= 8 && EightDigits(p, eight); p += 8) mant = mant * 100000000u + eight;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) mant = mant * 10 + static_cast<uint64_t>(*p - '0');
    return p - from;
  };
  while (p < end && *p == '0') ++p;
  auto sig = addDigits();
  int scale = 0;
  if (isSep(p)) {
    const Char* first = ++p;
    if (mant == 0)
      while (p < end && *p == '0') ++p;
    sig += addDigits();
    scale = -static_cast<int>(p - first);
  }
  if (sig > 19) return false;
  int exp = 0;
  if (ExpAllowed && p < end && (*p == 'E' || *p == 'e')) {
    ++p;
    bool expNeg = false;
    if (p < end && (*p == '+' || *p == '-')) expNeg = *p++ == '-';
    int digits = 0;
    for (; isDigit(p) && digits <= 3; ++p, ++digits) exp = exp * 10 + (*p - '0');
    if (digits < 1 || digits > 3) return false;  // 3 digits stay below the limit 4200
    if (expNeg) exp = -exp;
  }
  if (isSep(p) || isDigit(p)) return false;
  if (!DecimalPartsToLimitedDouble(neg, mant, exp + scale, uc_MaxDouble, Value)) return false;
  Stop = p;
  return true;
}

template <typename Source>
double ScanFPNumber(Source& Src, const TFPScanRules& Rules, bool ExpAllowed, int32_t DecSepMode) {
  constexpr int32_t kExpLimit = 4200;
  // The classes of the extra codes for this call.
  const uint8_t dotClass = (DecSepMode == 1 || DecSepMode == 3) ? fpcSep : fpcOther;
  const uint8_t commaClass = (DecSepMode == 2 || DecSepMode == 3) ? fpcSep : fpcOther;
  const uint8_t controlClass = Rules.ControlCharsWhite ? fpcWhite : fpcOther;
  const int8_t expNext = ExpAllowed ? 6 : kFPComplete;
  TFPNumberText num;
  // Value of the exponent digits so far; it stops growing past the limit,
  // which keeps the limit test true from then on.
  int32_t expValue = 0;
  int state = 1;
  while (state >= 1 && state <= 8) {
    const auto c = static_cast<uint32_t>(Src.Next());
    uint8_t cls = c < 128 ? kFPAsciiClass[c] : static_cast<uint8_t>(fpcOther);
    if (cls >= kFPDot) cls = cls == kFPDot ? dotClass : (cls == kFPComma ? commaClass : controlClass);
    int next = Rules.Next[state][cls];
    if (next == kFPExpOrComplete) next = expNext;
    if (cls == fpcDigit && next == 8) {
      const auto d = static_cast<int32_t>(c - '0');
      if (state != 8) expValue = d;  // the first exponent digit sets
      else if (expValue <= kExpLimit) expValue = expValue * 10 + d;  // later ones add
    }
    state = next;
    if (state >= 1 && state <= 8 && cls != fpcWhite && expValue <= kExpLimit)
      num.Add(cls == fpcSep ? '.' : (cls == fpcExpMark ? 'E' : static_cast<char>(c)));
  }
  if (state != kFPComplete) return 0;
  if (num.EndsWithPoint()) num.Add('0');
  return DecimalToLimitedDouble(num.Text(), uc_MaxDouble);
}

}  // namespace kyn
