// XML escaping and character references: unescaping what the escaper wrote
// gives the text back for any UTF-16 text (HTML's reference resolver too);
// the escaper's output holds only characters a Windows-1252 file can store
// and no markup; XMLUnescape and XMLReferenceCode agree with a plain model of
// the reference grammar on any text.
// Input: a selector byte (bit 0: the rest is UTF-16, else one byte per
// character), then the text.
#include <cstdint>
#include <cstdlib>

#include "fuzz_helpers.h"
#include "kyn/htmlsupport.h"
#include "kyn/streams.h"

namespace {

int Digit(char16_t c, int base) {
  int d = -1;
  if (c >= u'0' && c <= u'9') d = c - u'0';
  if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
  if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
  return d < base ? d : -1;
}

// A reference body: one of the five names, or "#" with decimal digits, or
// "#x"/"#X" with hexadecimal digits, up to 0x10FFFF.
int32_t ModelCode(kyn::StringView b) {
  if (b == u"amp") return '&';
  if (b == u"lt") return '<';
  if (b == u"gt") return '>';
  if (b == u"quot") return '"';
  if (b == u"apos") return '\'';
  if (b.size() < 2 || b[0] != u'#') return -1;
  const bool hex = b[1] == u'x' || b[1] == u'X';
  const size_t first = hex ? 2 : 1;
  if (first >= b.size()) return -1;
  uint64_t v = 0;
  for (size_t i = first; i < b.size(); ++i) {
    const int d = Digit(b[i], hex ? 16 : 10);
    if (d < 0) return -1;
    v = v * (hex ? 16 : 10) + static_cast<uint64_t>(d);
    if (v > 0x10FFFF) return -1;
  }
  return static_cast<int32_t>(v);
}

kyn::String ModelUnescape(kyn::StringView s) {
  kyn::String r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'&') {
      const size_t semi = s.find(u';', i + 1);
      if (semi != kyn::StringView::npos && semi - i - 1 <= kyn::XMLMaxReferenceBody) {
        const int32_t cp = ModelCode(s.substr(i + 1, semi - i - 1));
        if (cp >= 0) {
          kyn::AppendCodePoint(r, static_cast<uint32_t>(cp));
          i = semi;
          continue;
        }
      }
    }
    r += s[i];
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kynfuzz::Input in(data, size);
  const bool wide = in.take<uint8_t>() & 1;
  const kyn::String s = kynfuzz::Text(in.rest(), wide);

  const kyn::String e = kyn::XMLEscape(s);
  KYN_FUZZ_FAIL_IF(kyn::XMLUnescape(e) != s);
  KYN_FUZZ_FAIL_IF(kyn::ResolveHTMLEntities(e) != s);
  for (char16_t c : e)
    KYN_FUZZ_FAIL_IF(c < 32 || (c >= 0x80 && c <= 0x9F) || c == u'<' || c == u'>' || c == u'"' ||
                     kyn::WideCharToAnsi(c) < 0);
  kyn::String appended = u"x";
  kyn::AppendXMLEscaped(appended, s);
  KYN_FUZZ_FAIL_IF(appended != u"x" + e);

  KYN_FUZZ_FAIL_IF(kyn::XMLUnescape(s) != ModelUnescape(s));
  if (s.size() <= kyn::XMLMaxReferenceBody) KYN_FUZZ_FAIL_IF(kyn::XMLReferenceCode(s) != ModelCode(s));
  return 0;
}
