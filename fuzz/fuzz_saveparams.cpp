// The save dialog's parameter reading. A key written as key="value" behind
// other well-formed pairs reads back with ExtractParamAsString (any letter
// case of the key), an integer written in decimal reads back with
// ExtractParamAsInt and a double written in its shortest form with
// ExtractParamAsDouble (clamped to +-uc_MaxDouble, as the scanner does, and
// within one unit in the last place: it reads through 80 bits). On any
// parameter text and any key the three raise
// nothing but EKYNFileSysError, with its documented message, and exactly when
// the key's value is empty.
// Input: a selector byte; bit 0 set: the rest is a parameter text after a
// length byte and the key; bit 0 clear: pairs before the key, the key, the
// value (any text, an int32 or a double, by bits 1-2) and pairs after it.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_helpers.h"
#include "latin1.h"
#include "kyn/filesys.h"
#include "kyn/univconst.h"

namespace {

// A key of 1..6 characters that needs no quoting; keys differ from the one
// read back (the first byte decides, and only the read key may start with k).
kyn::String Key(kynfuzz::Input& in, bool readKey) {
  static const char kChars[] = "abkKZ09_.-";
  kyn::String s(1, readKey ? u'k' : u'a');
  const size_t n = in.take<uint8_t>() % 6;
  while (s.size() <= n) s += static_cast<char16_t>(kChars[in.take<uint8_t>() % (sizeof kChars - 1)]);
  return s;
}

// Any text without a double quote (which would end the value).
kyn::String Value(kynfuzz::Input& in) {
  kyn::String v = kynfuzz::Latin1(in.bytes(in.take<uint8_t>() % 16));
  for (char16_t& c : v)
    if (c == u'"') c = u'\'';
  return v;
}

kyn::String Pairs(kynfuzz::Input& in) {
  static const char16_t* const kSep[] = {u" ", u"  ", u"   "};  // only the blank separates
  kyn::String s;
  for (size_t n = in.take<uint8_t>() % 4; n > 0; --n)
    s += Key(in, false) + u"=\"" + Value(in) + u"\"" + kSep[in.take<uint8_t>() % 3];
  return s;
}

// Calls all three readers; checks that only the documented error comes, and
// only for an empty value.
void ReadAll(kyn::TUnivSaveDialog& d, const kyn::String& key) {
  const kyn::String value = d.ExtractParamAsString(key);
  for (int which = 0; which < 2; ++which) {
    bool raised = false;
    try {
      if (which == 0) d.ExtractParamAsInt(key);
      else d.ExtractParamAsDouble(key);
    } catch (const kyn::EKYNFileSysError& e) {
      raised = true;
      KYN_FUZZ_FAIL_IF(e.Message() != u"Component \"dlg\": " + key + u" is not specified in property Parameters");
    }
    KYN_FUZZ_FAIL_IF(raised != value.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kynfuzz::Input in(data, size);
  const uint8_t sel = in.take<uint8_t>();
  kyn::TUnivSaveDialog d(nullptr);
  d.SetName(u"dlg");
  if (sel & 1) {
    const kyn::String key = kynfuzz::Latin1(in.bytes(in.take<uint8_t>() % 12));
    d.SetParameters(kynfuzz::Latin1(in.rest()));
    ReadAll(d, key);
    return 0;
  }
  const kyn::String before = Pairs(in);
  const kyn::String key = Key(in, true);
  kyn::String value;
  int32_t i = 0;
  double x = 0;
  switch ((sel >> 1) & 3) {
    case 1: {
      i = in.take<int32_t>();
      value = kynfuzz::Latin1(std::to_string(i));
      break;
    }
    case 2: {
      x = in.take<double>();
      if (!std::isfinite(x)) x = 0;
      char buf[64];
      value = kynfuzz::Latin1(std::string(buf, std::to_chars(buf, buf + sizeof buf, x).ptr));
      break;
    }
    default:
      value = Value(in);
  }
  d.SetParameters(before + key + u"=\"" + value + u"\" " + Pairs(in));
  kyn::String upper = key;
  for (char16_t& c : upper) c = kyn::AsciiUpper(c);
  KYN_FUZZ_FAIL_IF(d.ExtractParamAsString(key) != value || d.ExtractParamAsString(upper) != value);
  if (((sel >> 1) & 3) == 1) KYN_FUZZ_FAIL_IF(d.ExtractParamAsInt(key) != i);
  if (((sel >> 1) & 3) == 2) {
    // The number scanner reads through 80 bits and then rounds to double, so
    // the value read back may be one unit in the last place from x.
    const double limit = static_cast<double>(kyn::uc_MaxDouble);
    const double want = std::fmax(-limit, std::fmin(x, limit)), got = d.ExtractParamAsDouble(upper);
    KYN_FUZZ_FAIL_IF(got != want && got != std::nextafter(want, got));
  }
  ReadAll(d, key);
  return 0;
}
