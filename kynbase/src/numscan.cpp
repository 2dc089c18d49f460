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

double ScanFPNum(StringView Text, bool ExpAllowed, int32_t DecSepMode, int32_t& ScanPos) {
  if (ScanPos >= 1 && static_cast<size_t>(ScanPos) <= Text.size()) {
    const char16_t* stop;
    double fast;
    if (ScanUsualFPNumber(Text.data() + (ScanPos - 1), Text.data() + Text.size(), false, ExpAllowed, DecSepMode,
                          stop, fast)) {
      ScanPos = static_cast<int32_t>(stop - Text.data()) + 1;
      return fast;
    }
  }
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
