/*
 * Converts between UTF-16 text and XML character data. Escaping replaces the four markup
 * characters with named references and writes every other character outside the kept range as a
 * decimal reference, joining a surrogate pair into one reference. Unescaping decodes each
 * reference body through a caller-supplied function and writes the result back as one or two
 * UTF-16 units; any reference it cannot decode is copied literally.
 */
#include "kyn/streams/xmlescape.h"

namespace kyn {

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Collects digits least significant first, then appends them reversed. Example: 233 gives
// '3','3','2', written as &#233;. Every caller here passes at most 0x10FFFF, which has seven
// digits, so eight slots are enough.
void AppendDecimalReference(String& Out, uint32_t v) {
  char16_t digits[8];
  int n = 0;
  do {
    digits[n++] = static_cast<char16_t>(u'0' + v % 10);
    v /= 10;
  } while (v != 0);
  Out += u"&#";
  while (n > 0) Out += digits[--n];
  Out += u';';
}

// A numeric reference body after its "#", or -1.
int32_t NumericReference(StringView Digits) {
  const bool hex = !Digits.empty() && (Digits[0] == u'x' || Digits[0] == u'X');
  if (hex) Digits.remove_prefix(1);
  if (Digits.empty()) return -1;
  const uint32_t base = hex ? 16 : 10;
  uint32_t v = 0;
  for (char16_t c : Digits) {
    uint32_t d;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    else if (hex && c >= u'a' && c <= u'f') d = c - u'a' + 10;
    else if (hex && c >= u'A' && c <= u'F') d = c - u'A' + 10;
    else return -1;
    v = v * base + d;  // v <= 0x10FFFF here, so this cannot overflow
    if (v > 0x10FFFF) return -1;
  }
  return static_cast<int32_t>(v);
}

}  // namespace

// Example: 0x1F600 less 0x10000 is 0xF600, which gives the units 0xD83D and 0xDE00.
void AppendCodePoint(String& Out, uint32_t Cp) {
  if (Cp < 0x10000) {
    Out += static_cast<char16_t>(Cp);
    return;
  }
  Cp -= 0x10000;
  Out += static_cast<char16_t>(0xD800 + (Cp >> 10));
  Out += static_cast<char16_t>(0xDC00 + (Cp & 0x3FF));
}

void AppendXMLEscaped(String& Out, StringView s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    switch (c) {
      case u'&': Out += u"&amp;"; continue;
      case u'<': Out += u"&lt;"; continue;
      case u'>': Out += u"&gt;"; continue;
      case u'"': Out += u"&quot;"; continue;
      default: break;
    }
    // Kept as is: non-control characters that are not C1 controls and that WideCharToAnsi maps to
    // a nonnegative result. A valid surrogate pair becomes one reference; for example, D83D DE00
    // gives &#128512;.
    if (c >= 0x20 && !(c >= 0x80 && c <= 0x9F) && WideCharToAnsi(c) >= 0) {
      Out += c;
    } else if (IsHighSurrogate(c) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) {
      AppendDecimalReference(Out, 0x10000 + ((uint32_t{c} - 0xD800) << 10) + (uint32_t{s[i + 1]} - 0xDC00));
      ++i;
    } else {
      AppendDecimalReference(Out, c);
    }
  }
}

String XMLEscape(StringView s) {
  String out;
  out.reserve(s.size());
  AppendXMLEscaped(out, s);
  return out;
}

int32_t XMLReferenceCode(StringView Body) {
  // Named references match case-sensitively, and "#x41" yields 65.
  if (!Body.empty() && Body[0] == u'#') return NumericReference(Body.substr(1));
  if (Body == u"amp") return u'&';
  if (Body == u"lt") return u'<';
  if (Body == u"gt") return u'>';
  if (Body == u"quot") return u'"';
  if (Body == u"apos") return u'\'';
  return -1;
}

String XMLUnescape(StringView s, int32_t (*Decode)(StringView Body)) {
  String out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == u'&') {
      // The ';' is looked for only within the next XMLMaxReferenceBody+1 characters, so a body is
      // at most XMLMaxReferenceBody long. If there is no ';' or Decode returns a negative value,
      // the '&' is copied and scanning resumes just after it.
      const size_t semi = s.substr(i + 1, XMLMaxReferenceBody + 1).find(u';');
      if (semi != StringView::npos) {
        const int32_t cp = Decode(s.substr(i + 1, semi));
        if (cp >= 0) {
          AppendCodePoint(out, static_cast<uint32_t>(cp));
          // Skips the '&', the body and the ';'. For "&lt;x", semi is 2, so i moves by 4 to the x.
          i += semi + 2;
          continue;
        }
      }
    }
    out += s[i++];
  }
  return out;
}

}  // namespace kyn
