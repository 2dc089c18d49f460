// ReadXMLTag, the element reader of the library's own XML files.
// Selector byte bit 0 clear: the rest is a byte stream; every read that gives
// a tag moves forward, no read goes past the stream's end, and a read that
// gives none ends the reading. Bit 0 set: the rest describes a document of
// tags (names, attributes and text between the tags, any UTF-16 text) that
// is written with XMLEscape, in Windows-1252, with white space chosen by the
// input around names, attributes and "="; reading it gives back exactly the
// tags written, and then no more.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_helpers.h"
#include "kyn/streams.h"

namespace {

struct Tag {
  kyn::String Name;
  bool EndTag = false;
  bool SelfClosing = false;
  std::vector<std::pair<kyn::String, kyn::String>> Attributes;
  kyn::String Text;
};

const char* const kSpace[] = {" ", "\t", "\r\n", "  \n "};

std::string Space(kynfuzz::Input& in, bool optional) {
  const uint8_t k = in.take<uint8_t>();
  if (optional && (k & 4)) return "";
  return kSpace[k & 3];
}

// A name of 1..8 characters: letters first, then letters, digits and _ - . :
kyn::String Name(kynfuzz::Input& in) {
  static const char kFirst[] = "abcxyzABCXYZ_";
  static const char kRest[] = "abcxyzABCXYZ_-.:09";
  const size_t n = 1 + in.take<uint8_t>() % 8;
  kyn::String s(1, static_cast<char16_t>(kFirst[in.take<uint8_t>() % (sizeof kFirst - 1)]));
  while (s.size() < n) s += static_cast<char16_t>(kRest[in.take<uint8_t>() % (sizeof kRest - 1)]);
  return s;
}

kyn::String AnyText(kynfuzz::Input& in) { return kynfuzz::Text(in.bytes(2 * (in.take<uint8_t>() % 12)), true); }

std::string Ansi(const kyn::String& s) { return kyn::StringToAnsi(kyn::XMLEscape(s)); }

void RoundTrip(kynfuzz::Input& in) {
  std::vector<Tag> tags;
  std::string doc;
  while (!in.empty() && tags.size() < 24) {
    Tag t;
    t.Text = AnyText(in);
    doc += Ansi(t.Text) + "<";
    const uint8_t kind = in.take<uint8_t>() % 3;  // 0 open, 1 end, 2 self-closing
    t.EndTag = kind == 1;
    t.SelfClosing = kind == 2;
    const kyn::String name = Name(in);
    t.Name = kyn::AsciiLowerCase(name);
    doc += (t.EndTag ? "/" : "") + kyn::StringToAnsi(name);
    const size_t attrs = t.EndTag ? 0 : in.take<uint8_t>() % 4;
    for (size_t a = 0; a < attrs; ++a) {
      const kyn::String an = Name(in), av = AnyText(in);
      doc += Space(in, false) + kyn::StringToAnsi(an) + Space(in, true) + "=" + Space(in, true) + "\"" +
             Ansi(av) + "\"";
      t.Attributes.emplace_back(an, av);
    }
    doc += Space(in, true) + (t.SelfClosing ? "/>" : ">");
    tags.push_back(std::move(t));
  }
  kyn::TStringStream s{std::string_view(doc)};
  kyn::TXMLTag got;
  for (const Tag& want : tags) {
    KYN_FUZZ_FAIL_IF(!kyn::ReadXMLTag(s, got));
    KYN_FUZZ_FAIL_IF(got.Name != want.Name || got.EndTag != want.EndTag || got.SelfClosing != want.SelfClosing);
    KYN_FUZZ_FAIL_IF(!got.AttributesValid || got.Attributes != want.Attributes || got.Text != want.Text);
  }
  KYN_FUZZ_FAIL_IF(s.Position() != s.Size());
  KYN_FUZZ_FAIL_IF(kyn::ReadXMLTag(s, got));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kynfuzz::Input in(data, size);
  if (in.take<uint8_t>() & 1) {
    RoundTrip(in);
    return 0;
  }
  const std::string bytes = in.rest();
  kyn::TStringStream s{std::string_view(bytes)};
  kyn::TXMLTag tag;
  for (size_t reads = 0;; ++reads) {
    KYN_FUZZ_FAIL_IF(reads > bytes.size());
    const int64_t before = s.Position();
    const bool ok = kyn::ReadXMLTag(s, tag);
    KYN_FUZZ_FAIL_IF(s.Position() > s.Size());
    if (!ok) break;
    KYN_FUZZ_FAIL_IF(s.Position() <= before);
    KYN_FUZZ_FAIL_IF(bytes[static_cast<size_t>(s.Position()) - 1] != '>');
  }
  return 0;
}
