// The three scanners on arbitrary text from arbitrary start positions.
// Invariants: from a valid start (1..Length+1) ScanPos never moves before the
// start nor beyond Length+1; from any other start it stays where it was; the
// floating value is finite and within +-uc_MaxDouble. From a valid start each
// scanner agrees with a model: ScanFPNum with a transcription of its state
// table, which collects the number text, converted by the C library (80 bits,
// then double) and within one unit in the last place of std::from_chars where
// that accepts the text; ScanDecimal and ScanHexNum with their loops written
// out. Values and end positions must be equal.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_helpers.h"
#include "kyn/kynbase/numscan.h"
#include "kyn/univconst.h"

namespace {

struct FPResult {
  double value;
  int32_t pos;
  bool complete;  // false after an error
};

// The state machine: states 1-8 working, 9 complete, -1 error.
FPResult ModelFP(const kyn::String& t, bool expAllowed, int mode, int32_t pos) {
  static const int kNext[8][6] = {
      // SEP SIGN BLANK DIGIT EXP OTHER
      {4, 2, 1, 3, -1, -1}, {4, -1, -1, 3, -1, -1}, {4, 9, 9, 3, 6, 9}, {-1, 9, 9, 5, 6, 9},
      {-1, 9, 9, 5, 6, 9},  {-1, 7, -1, 8, -1, 9},  {-1, -1, -1, 8, -1, 9}, {9, 9, 9, 8, 9, 9}};
  std::string number, expDigits;
  int state = 1;
  while (state >= 1 && state <= 8) {
    char16_t c = pos <= static_cast<int32_t>(t.size()) ? t[static_cast<size_t>(pos - 1)] : u'Z';
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    ++pos;
    const bool sep = (c == u'.' && (mode == 1 || mode == 3)) || (c == u',' && (mode == 2 || mode == 3));
    const int cls = sep ? 0 : (c == u'+' || c == u'-') ? 1 : c == u' ' ? 2 : (c >= u'0' && c <= u'9') ? 3
                  : c == u'E' ? 4 : 5;
    int next = kNext[state - 1][cls];
    if (cls == 4 && next == 6 && !expAllowed) next = 9;
    if (cls == 3 && (state == 6 || state == 7)) expDigits = std::string(1, static_cast<char>(c));
    else if (cls == 3 && state == 8) expDigits += static_cast<char>(c);
    if (next >= 1 && next <= 8) {
      if (c == u',') c = u'.';
      // The exponent's value, leading zeros aside, without overflow.
      const size_t nz = std::min(expDigits.find_first_not_of('0'), expDigits.size());
      const std::string digits = expDigits.substr(nz);
      const bool small = digits.size() < 5 && (digits.empty() || std::stoi(digits) <= 4200);
      if (small) number += static_cast<char>(c);
    }
    state = next;
  }
  --pos;
  if (state != 9) return {0, pos, false};
  if (!number.empty() && number.back() == '.') number += '0';
  long double v = std::strtold(number.c_str(), nullptr);
  const long double limit = kyn::uc_MaxDouble;
  v = v > limit ? limit : v < -limit ? -limit : v;
  return {static_cast<double>(v), pos, true};
}

int32_t ModelDecimal(const kyn::String& t, int32_t& pos) {
  if (t.empty()) return 0;
  const int32_t n = static_cast<int32_t>(t.size());
  while (pos < n && t[static_cast<size_t>(pos - 1)] == u' ') ++pos;
  bool minus = false;
  if (pos <= n && (t[static_cast<size_t>(pos - 1)] == u'-' || t[static_cast<size_t>(pos - 1)] == u'+'))
    minus = t[static_cast<size_t>(pos++ - 1)] == u'-';
  uint32_t v = 0;
  for (; pos <= n && t[static_cast<size_t>(pos - 1)] >= u'0' && t[static_cast<size_t>(pos - 1)] <= u'9'; ++pos)
    v = v * 10 + (t[static_cast<size_t>(pos - 1)] - u'0');
  return static_cast<int32_t>(minus ? 0u - v : v);
}

uint32_t ModelHex(const kyn::String& t, int32_t& pos) {
  const int32_t n = static_cast<int32_t>(t.size());
  while (pos < n && t[static_cast<size_t>(pos - 1)] == u' ') ++pos;
  uint32_t v = 0;
  for (; pos <= n; ++pos) {
    char16_t c = t[static_cast<size_t>(pos - 1)];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
    if (c == u'$' && pos == 1) continue;
    const int d = (c >= u'0' && c <= u'9') ? c - u'0' : (c >= u'A' && c <= u'F') ? c - u'A' + 10 : -1;
    if (d < 0) break;
    v = v * 16 + static_cast<uint32_t>(d);
  }
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kynfuzz::Input in(data, size);
  const uint8_t mode = in.take<uint8_t>();
  const int32_t rawStart = in.take<int32_t>();
  // Low bit of mode: text as one byte per character (finds number syntax
  // quickly) or as raw UTF-16 code units.
  kyn::String text;
  if (mode & 1) {
    const std::string bytes = in.rest();
    text.assign(bytes.begin(), bytes.end());
    for (char16_t& c : text) c &= 0xFF;
  } else {
    text = in.rest16();
  }
  const int64_t len = static_cast<int64_t>(text.size());
  // Mostly starts near the text, sometimes any 32-bit value.
  const int32_t start = (mode & 2) ? rawStart : static_cast<int32_t>(rawStart % (len + 8)) - 3;
  const bool valid = start >= 1 && start <= len + 1;

  int32_t pos = start;
  switch ((mode >> 2) % 3) {
    case 0: {
      const bool expAllowed = (mode & 32) != 0;
      const int decSep = (mode >> 6) % 5;
      const double v = kyn::ScanFPNum(text, expAllowed, decSep, pos);
      KYN_FUZZ_FAIL_IF(!std::isfinite(v) || std::fabs(v) > static_cast<double>(kyn::uc_MaxDouble));
      KYN_FUZZ_FAIL_IF(!valid && v != 0);
      if (valid) {
        const FPResult want = ModelFP(text, expAllowed, decSep, start);
        KYN_FUZZ_FAIL_IF(v != want.value || pos != want.pos);
        // The characters of a complete number, where from_chars reads all of
        // them, give the same double but for the rounding through 80 bits.
        std::string plain;
        for (int32_t i = start; i < pos; ++i) plain += static_cast<char>(text[static_cast<size_t>(i - 1)]);
        double x = 0;
        const auto r = std::from_chars(plain.data(), plain.data() + plain.size(), x);
        if (want.complete && r.ec == std::errc() && r.ptr == plain.data() + plain.size() && std::fabs(x) < 1e300 && std::fabs(x) > 1e-300)
          KYN_FUZZ_FAIL_IF(v != x && v != std::nextafter(x, v));
      }
      break;
    }
    case 1: {
      const int32_t v = kyn::ScanDecimal(text, pos);
      KYN_FUZZ_FAIL_IF(!valid && v != 0);
      int32_t want = start;
      if (valid) KYN_FUZZ_FAIL_IF(v != ModelDecimal(text, want) || pos != want);
      break;
    }
    default: {
      const uint32_t v = kyn::ScanHexNum(text, pos);
      KYN_FUZZ_FAIL_IF(!valid && v != 0);
      int32_t want = start;
      if (valid) KYN_FUZZ_FAIL_IF(v != ModelHex(text, want) || pos != want);
      break;
    }
  }
  if (valid) {
    KYN_FUZZ_FAIL_IF(pos < start || pos > len + 1);
  } else {
    KYN_FUZZ_FAIL_IF(pos != start);
  }
  return 0;
}
