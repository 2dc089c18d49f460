// ScanForXMLAttrib and the pair scanner on arbitrary attribute texts, and on
// texts where the name (made writable: no blank, quote or equals sign) with a
// value (the text without double quotes) is written as name="value" behind a
// well-formed pair and before the rest of the text: the value reads back, in
// any letter case of the name, and the pair scanner stops right after its
// closing quote, so a value never runs into what follows.
// Input: one length byte, that many bytes of attribute name, then the
// attribute text (one byte per character).
#include <cstdint>
#include <cstdlib>

#include "fuzz_helpers.h"
#include "latin1.h"
#include "kyn/streams.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kynfuzz::Input in(data, size);
  const size_t nameLen = in.take<uint8_t>() % 16;
  const kyn::String name = kynfuzz::Latin1(in.bytes(nameLen));
  const kyn::String text = kynfuzz::Latin1(in.rest());

  // A value is a run of the text, so it stands in it.
  const kyn::String value = kyn::ScanForXMLAttrib(text, name);
  if (!value.empty() && text.find(value) == kyn::String::npos) abort();

  // The pair scanner always advances and ends with "nothing left".
  int32_t pos = 1;
  kyn::String n, v;
  size_t scans = 0;
  for (;;) {
    const int32_t before = pos;
    const int32_t code = kyn::ScanXMLAttribPair(text, pos, n, v);
    if (code == kyn::xacNothingLeft) break;
    if (code < 0 || code > 3 || pos <= before || pos > static_cast<int32_t>(text.size()) + 1) abort();
    if (!n.empty() && (n.front() == u' ' || n.back() == u' ')) abort();
    if (++scans > text.size()) abort();
  }

  kyn::String wname, wvalue;
  for (char16_t c : name)
    if (c != u' ' && c != u'"' && c != u'=') wname += c;
  for (char16_t c : text) wvalue += c == u'"' ? u'\'' : c;
  if (wname.empty() || kyn::AsciiLowerCase(wname) == u"z") return 0;
  const kyn::String head = u"z=\"" + wvalue.substr(0, wvalue.size() / 3) + u"\"  " + wname + u"=\"";
  const kyn::String written = head + wvalue + u"\"" + text;
  KYN_FUZZ_FAIL_IF(kyn::ScanForXMLAttrib(written, wname) != wvalue);
  KYN_FUZZ_FAIL_IF(kyn::ScanForXMLAttrib(written, kyn::AsciiLowerCase(wname)) != wvalue);
  pos = 1;
  KYN_FUZZ_FAIL_IF(kyn::ScanXMLAttribPair(written, pos, n, v) != kyn::xacOk);
  KYN_FUZZ_FAIL_IF(kyn::ScanXMLAttribPair(written, pos, n, v) != kyn::xacOk || n != wname || v != wvalue);
  KYN_FUZZ_FAIL_IF(pos != static_cast<int32_t>(head.size() + wvalue.size()) + 2);
  return 0;
}
