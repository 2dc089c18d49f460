// URLDecode and URLEncode on arbitrary UTF-16 text: decoding equals two
// passes of a plain decoder, and since the decoder runs two passes, decoding
// what was encoded twice gives the text back; ExtractHTTPPath against its
// rule (drop up to the first "http://" in any case, cut after the last "/"),
// so its result is a substring of the input.
#include <cstdint>
#include <cstdlib>

#include "fuzz_helpers.h"
#include "kyn/htmlsupport.h"

namespace {

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// One decoding pass, written out on its own as the reference.
kyn::String DecodeOnce(const kyn::String& s) {
  kyn::String r;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
      r += static_cast<char16_t>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
      i += 2;
    } else {
      r += s[i];
    }
  }
  return r;
}

kyn::String ModelHTTPPath(const kyn::String& url) {
  kyn::String folded = url;
  for (char16_t& c : folded)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  const size_t p = folded.find(u"http://");
  const kyn::String rest = p == kyn::String::npos ? url : url.substr(p + 7);
  const size_t slash = rest.rfind(u'/');
  return slash == kyn::String::npos ? kyn::String() : rest.substr(0, slash + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kynfuzz::Input in(data, size);
  const kyn::String s = in.rest16();
  const kyn::String d = kyn::URLDecode(s);
  kynfuzz::Check(d.size() <= s.size());
  kynfuzz::Check(d == DecodeOnce(DecodeOnce(s)));
  const kyn::String e = kyn::URLEncode(s);
  kynfuzz::Check(e.size() >= s.size() && e.size() <= 3 * s.size());
  // Encoding escapes "%", so the first decoding pass gives s back and the
  // second decodes what s itself holds.
  kynfuzz::Check(kyn::URLDecode(e) == DecodeOnce(s));
  KYN_FUZZ_FAIL_IF(kyn::URLDecode(kyn::URLEncode(e)) != s);
  const kyn::String path = kyn::ExtractHTTPPath(s);
  KYN_FUZZ_FAIL_IF(path != ModelHTTPPath(s) || s.find(path) == kyn::String::npos);
  return 0;
}
