/*
 * Converts between UTF-8 bytes, Windows-1252 bytes and UTF-16 strings. General text decoding
 * replaces each broken UTF-8 sequence with one U+FFFD and scans ASCII runs eight bytes at a time.
 * File names instead keep each undecodable byte as a lone surrogate, so FileNameToBytes returns
 * the bytes FileNameFromBytes was given. For Windows-1252, only bytes 0x80..0x9F need the table;
 * every other byte is its own code point.
 */
#include "kyn/platform/string.h"

#include <array>
#include <cstring>

#include "kyn/platform/path.h"

namespace kyn {

namespace {

// Code points of the bytes 0x80..0x9F in Windows-1252.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Example: U+00E9 is below 0x800 and gives the two bytes C3 A9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Example: U+1F600 minus 0x10000 is 0xF600, which gives the pair D83D DE00.
void AppendUtf16(String& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

// Length of the valid UTF-8 sequence at s[i], 0 when it is not valid.
size_t ValidSequence(std::string_view s, size_t i, char32_t& cp) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  size_t n;
  char32_t min;
  // Leads C0, C1 and F5 and above never start a valid sequence, and neither does a continuation
  // byte used as a lead.
  if (c >= 0xC2 && c <= 0xDF) { n = 2; cp = c & 0x1F; min = 0x80; }
  else if (c >= 0xE0 && c <= 0xEF) { n = 3; cp = c & 0x0F; min = 0x800; }
  else if (c >= 0xF0 && c <= 0xF4) { n = 4; cp = c & 0x07; min = 0x10000; }
  else return 0;
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // Rejects overlong forms (E0 80 80 decodes to 0, below the 0x800 minimum), values past U+10FFFF,
  // and UTF-16 surrogates.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

namespace {

// One step of the UTF-8 decoder at s[i] (not ASCII): the code point of a
// well-formed sequence, or kBroken. Returns the index after what the step
// consumed: the sequence, or for a broken one its first byte and the
// continuation bytes that follow it.
constexpr char32_t kBroken = ~char32_t{0};

size_t DecodeStep(std::string_view s, size_t i, char32_t& cp) {
  const size_t n = s.size();
  const unsigned char c = static_cast<unsigned char>(s[i]);
  size_t len = 0;
  char32_t min = 0;
  cp = 0;
  // Unlike ValidSequence, this accepts leads C0, C1 and F5 to F7 here. They then fail the minimum
  // or maximum check and end as kBroken.
  if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; min = 0x80; }
  else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; min = 0x800; }
  else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; min = 0x10000; }
  bool ok = len > 0 && i + len <= n;
  for (size_t k = 1; ok && k < len; ++k) {
    const unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) ok = false;
    else cp = (cp << 6) | (cc & 0x3F);
  }
  if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
  if (ok) return i + len;
  cp = kBroken;
  // Example: in E2 82 41 the sequence breaks at 41, so the step consumes E2 and 82 and yields one
  // U+FFFD; 41 starts the next step.
  ++i;
  // Skip the continuation bytes of the broken sequence.
  while (i < n && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

// The length of the run of ASCII bytes at s[i..).
size_t AsciiRun(std::string_view s, size_t i) {
  const size_t start = i, n = s.size();
  constexpr uint64_t kHighBits = 0x8080808080808080u;
  // memcpy reads each 8-byte word with no alignment rules. A word with any high bit set stops the
  // scan, and the byte loop then finds the exact end.
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    if (w & kHighBits) break;
  }
  while (i < n && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  return i - start;
}

}  // namespace

void Utf8ToString(std::string_view s, String& out) {
  out.clear();
  // Each input byte yields at most one UTF-16 unit (a 4-byte sequence gives two), so s.size()
  // units always suffice.
  out.reserve(s.size());
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const size_t ascii = AsciiRun(s, i);
    if (ascii > 0) {
      const size_t at = out.size();
      out.resize(at + ascii);
      char16_t* d = out.data() + at;
      for (size_t k = 0; k < ascii; ++k) d[k] = static_cast<unsigned char>(s[i + k]);
      i += ascii;
      continue;
    }
    char32_t cp;
    i = DecodeStep(s, i, cp);
    if (cp == kBroken) out += u'\uFFFD';
    else AppendUtf16(out, cp);
  }
}

String Utf8ToString(std::string_view s) {
  String out;
  Utf8ToString(s, out);
  return out;
}

// Counts the units that Utf8ToString would produce, using the same decoder, without building the
// string.
size_t Utf8ToStringLength(std::string_view s) {
  size_t units = 0, i = 0;
  const size_t n = s.size();
  while (i < n) {
    const size_t ascii = AsciiRun(s, i);
    units += ascii;
    i += ascii;
    if (i == n) break;
    char32_t cp;
    i = DecodeStep(s, i, cp);
    units += cp != kBroken && cp >= 0x10000 ? 2 : 1;
  }
  return units;
}

std::string StringToUtf8(StringView s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    // A high surrogate followed by a low one is joined: D83D DE00 gives U+1F600 and four bytes.
    // Any unpaired surrogate becomes U+FFFD.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

char16_t AnsiCharToWide(unsigned char c) {
  // Bytes 0x80..0x9F take the table entry at c - 0x80; every other byte maps to the same code
  // point.
  if (c >= 0x80 && c < 0xA0) return kHigh[c - 0x80];
  return c;
}

int WideCharToAnsi(char16_t c) {
  // Other code points are searched for among the 32 table entries; -1 means Windows-1252 has no
  // byte for that character.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return c;
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == c) return 0x80 + i;
  return -1;
}

String AnsiToString(std::string_view s) {
  String out(s.size(), u'\0');
  for (size_t i = 0; i < s.size(); ++i) out[i] = AnsiCharToWide(static_cast<unsigned char>(s[i]));
  return out;
}

AnsiString StringToAnsi(StringView s, char replacement) {
  AnsiString out(s.size(), '\0');
  for (size_t i = 0; i < s.size(); ++i) {
    const int b = WideCharToAnsi(s[i]);
    out[i] = b < 0 ? replacement : static_cast<char>(b);
  }
  return out;
}

// File names (declared in path.h): bytes that are not UTF-8 travel as lone
// surrogates U+DC80..U+DCFF.
String FileNameFromBytes(std::string_view Bytes) {
  // Most names are ASCII: those characters are copied in one run.
  size_t i = 0;
  while (i < Bytes.size() && static_cast<unsigned char>(Bytes[i]) < 0x80) ++i;
  String r(Bytes.begin(), Bytes.begin() + static_cast<std::ptrdiff_t>(i));
  if (i == Bytes.size()) return r;
  r.reserve(Bytes.size());
  while (i < Bytes.size()) {
    char32_t cp = 0;
    const size_t n = ValidSequence(Bytes, i, cp);
    if (n == 0) {
      // A byte that starts no valid sequence is kept alone as 0xDC00 plus the byte. Since ASCII is
      // always valid, this falls in U+DC80..U+DCFF.
      r += static_cast<char16_t>(0xDC00 + static_cast<unsigned char>(Bytes[i]));
      ++i;
      continue;
    }
    AppendUtf16(r, cp);
    i += n;
  }
  return r;
}

std::string FileNameToBytes(StringView Name) {
  // Most names are ASCII: those characters are copied in one run.
  size_t i = 0;
  while (i < Name.size() && Name[i] < 0x80) ++i;
  std::string r(Name.begin(), Name.begin() + static_cast<std::ptrdiff_t>(i));
  if (i == Name.size()) return r;
  r.reserve(Name.size());
  for (; i < Name.size(); ++i) {
    const char16_t c = Name[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < Name.size() && Name[i + 1] >= 0xDC00 &&
        Name[i + 1] <= 0xDFFF) {
      AppendUtf8(r, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (Name[i + 1] - 0xDC00));
      ++i;
    } else if (c >= 0xDC80 && c <= 0xDCFF) {
      r += static_cast<char>(c - 0xDC00);  // an undecodable byte of a stored name
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      AppendUtf8(r, 0xFFFD);
    } else {
      AppendUtf8(r, c);
    }
  }
  return r;
}

}  // namespace kyn
