#include "kyn/kynbase/numscan.h"

#include "kyn/kynbase/fpscan.h"

namespace kyn {

// Past the end of the text the character counts as Z: outside any number.
// The state after the exponent marker or its sign completes the number at
// such a character, so "1.5Ex" reads as 1.5.
constexpr TFPScanRules kFPTextRules = {
    {
        {},                                                          // unused
        {4, 2, 1, 3, kFPError, kFPError},                            // 1 start
        {4, kFPError, kFPError, 3, kFPError, kFPError},              // 2 after sign
        {4, 9, 9, 3, kFPExpOrComplete, 9},                           // 3 integer digits
        {kFPError, 9, 9, 5, kFPExpOrComplete, 9},                    // 4 after separator
        {kFPError, 9, 9, 5, kFPExpOrComplete, 9},                    // 5 fraction digits
        {kFPError, 7, kFPError, 8, kFPError, 9},                     // 6 after exponent marker
        {kFPError, kFPError, kFPError, 8, kFPError, 9},              // 7 after exponent sign
        {9, 9, 9, 8, 9, 9},                                          // 8 exponent digits
    },
    false,  // only the blank is white
};

namespace {

// The characters of a text from a 1-based position on; Pos ends one past the
// character that stopped the scan.
struct TTextSource {
  StringView Text;
  int64_t Pos;  // 64 bits: stepping past INT32_MAX must not overflow
  char16_t Next() {
    const int64_t p = Pos++;
    return p >= 1 && static_cast<uint64_t>(p) <= Text.size() ? Text[static_cast<size_t>(p - 1)] : u'Z';
  }
};

bool InText(StringView Text, int64_t Pos) {
  return Pos >= 1 && static_cast<uint64_t>(Pos) <= Text.size();
}

}  // namespace

namespace {

// The usual number, scanned without the machine: blanks, an optional sign,
// integer digits, optionally a separator and digits, optionally an exponent
// marker, an optional sign and 1 to 3 digits, then a character that ends the
// number (not a digit, not a separator). The digits go into the integer
// and exponent the converter takes, as it would take them from the text
// the machine collects. False for anything else, and when the value needs
// the full conversion; the machine then scans from the start.
bool ScanUsualNumber(StringView Text, bool ExpAllowed, int32_t DecSepMode, int32_t& ScanPos, double& Value) {
  if (ScanPos < 1) return false;
  const char16_t* p = Text.data() + (ScanPos - 1);
  const char16_t* const end = Text.data() + Text.size();
  if (p >= end) return false;
  const bool dotSep = DecSepMode == 1 || DecSepMode == 3, commaSep = DecSepMode == 2 || DecSepMode == 3;
  auto isSep = [&](const char16_t* q) { return q < end && ((*q == u'.' && dotSep) || (*q == u',' && commaSep)); };
  auto isDigit = [&](const char16_t* q) { return q < end && *q >= u'0' && *q <= u'9'; };
  while (p < end && *p == u' ') ++p;
  bool neg = false;
  if (p < end && (*p == u'+' || *p == u'-')) neg = *p++ == u'-';
  if (!isDigit(p)) return false;
  uint64_t mant = 0;
  int sig = 0, scale = 0;
  auto addDigit = [&](char16_t c, bool afterPoint) {
    if (mant == 0 && c == u'0') {
      if (afterPoint) --scale;
      return true;
    }
    if (++sig > 19) return false;
    mant = mant * 10 + static_cast<uint64_t>(c - u'0');
    if (afterPoint) --scale;
    return true;
  };
  for (; isDigit(p); ++p)
    if (!addDigit(*p, false)) return false;
  if (isSep(p)) {
    for (++p; isDigit(p); ++p)
      if (!addDigit(*p, true)) return false;
  }
  int exp = 0;
  if (ExpAllowed && p < end && (*p == u'E' || *p == u'e')) {
    ++p;
    bool expNeg = false;
    if (p < end && (*p == u'+' || *p == u'-')) expNeg = *p++ == u'-';
    int digits = 0;
    for (; isDigit(p); ++p, ++digits) exp = exp * 10 + (*p - u'0');
    if (digits < 1 || digits > 3) return false;
    if (expNeg) exp = -exp;
  }
  if (isSep(p) || isDigit(p)) return false;
  if (!DecimalPartsToLimitedDouble(neg, mant, exp + scale, uc_MaxDouble, Value)) return false;
  ScanPos = static_cast<int32_t>(p - Text.data()) + 1;
  return true;
}

}  // namespace

double ScanFPNum(StringView Text, bool ExpAllowed, int32_t DecSepMode, int32_t& ScanPos) {
  double fast;
  if (ScanUsualNumber(Text, ExpAllowed, DecSepMode, ScanPos, fast)) return fast;
  TTextSource src{Text, ScanPos};
  const double v = ScanFPNumber(src, kFPTextRules, ExpAllowed, DecSepMode);
  ScanPos = static_cast<int32_t>(src.Pos - 1);
  return v;
}

namespace {
void SkipBlanks(StringView Text, int32_t& ScanPos) {
  while (ScanPos >= 1 && static_cast<size_t>(ScanPos) < Text.size() && Text[static_cast<size_t>(ScanPos - 1)] == u' ')
    ++ScanPos;
}
}  // namespace

int32_t ScanDecimal(StringView Text, int32_t& ScanPos) {
  if (Text.empty()) return 0;
  SkipBlanks(Text, ScanPos);
  bool neg = false;
  if (InText(Text, ScanPos)) {
    const char16_t c = Text[static_cast<size_t>(ScanPos - 1)];
    if (c == u'-') { neg = true; ++ScanPos; }
    else if (c == u'+') ++ScanPos;
  }
  uint32_t v = 0;
  while (InText(Text, ScanPos)) {
    const char16_t c = Text[static_cast<size_t>(ScanPos - 1)];
    if (c < u'0' || c > u'9') break;
    v = v * 10u + static_cast<uint32_t>(c - u'0');
    ++ScanPos;
  }
  if (neg) v = 0u - v;
  return static_cast<int32_t>(v);
}

uint32_t ScanHexNum(StringView Text, int32_t& ScanPos) {
  uint32_t v = 0;
  SkipBlanks(Text, ScanPos);
  while (InText(Text, ScanPos)) {
    char16_t c = Text[static_cast<size_t>(ScanPos - 1)];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    uint32_t d;
    if (c == u'$' && ScanPos == 1) {
      ++ScanPos;
      continue;
    }
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else break;
    v = v * 16u + d;
    ++ScanPos;
  }
  return v;
}

String IntToHexStr(uint32_t Value, int Digits) {
  if (Digits < 1) Digits = 1;
  if (Digits > 8) Digits = 8;
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  String s(static_cast<size_t>(Digits), u'0');
  for (int i = Digits - 1; i >= 0; --i) {
    s[static_cast<size_t>(i)] = kHex[Value & 0xF];
    Value >>= 4;
  }
  return s;
}

}  // namespace kyn
