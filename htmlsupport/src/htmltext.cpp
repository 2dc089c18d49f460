/*
 * Helpers for plain text in HTML: a word counter that skips tag contents and can be fed in pieces,
 * URL path extraction and percent-coding, conversion between characters and character references,
 * a default page head and foot, and body extraction and body-to-text conversion. DecodeReference
 * is the single decoder behind HTMLEntityToAnsi and ResolveHTMLEntities, and AnsiToHTMLEntity is
 * the encoder that MakeStringHTMLCompatible and DefaultHTMLHead build on. The body functions
 * search an ASCII-lowercased copy and cut the original at the positions found there, so element
 * names match in any case while the content keeps its own.
 */
#include "kyn/htmlsupport/htmltext.h"

#include <array>
#include <string>

#include "kyn/kynbase/langtables.h"
#include "kyn/stringl/strings.h"
#include "kyn/streams/xmlescape.h"

namespace kyn {

namespace {

bool IsHexDigit(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Expects a character that passed IsHexDigit; OR-ing 0x20 folds 'A'..'F' onto 'a'..'f', so 'C' and
// 'c' both give 12.
int HexValue(char16_t c) {
  if (c <= u'9') return c - u'0';
  return (c | 0x20) - u'a' + 10;
}

bool IsSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

String Decimal(uint32_t v) {
  const std::string d = std::to_string(v);
  return String(d.begin(), d.end());
}

// The code point of a reference written without "&" and ";": the XML rule
// set of XMLReferenceCode, then the HTML Latin-1 names; -1 when unknown.
int32_t DecodeReference(StringView body) {
  const int32_t cp = XMLReferenceCode(body);
  if (cp >= 0) return cp;
  // The table is indexed by code point; each entry carries "&" and ";", which substr strips before
  // an exact, case-sensitive comparison, so "auml" matches and "AUML" does not.
  for (int c = HTMLLat1Entities.low(); c <= HTMLLat1Entities.high(); ++c) {
    const StringView full = HTMLLat1Entities[c];
    if (body == full.substr(1, full.size() - 2)) return c;
  }
  return -1;
}

String URLDecodePass(StringView s) {
  String out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // Only "%" plus two hex digits is decoded, into one code unit of 0..255 ("%E4" gives U+00E4,
    // with no UTF-8 combining); "%4" or "%zz" is copied as text.
    if (s[i] == u'%' && i + 2 < s.size() && IsHexDigit(s[i + 1]) && IsHexDigit(s[i + 2])) {
      out += static_cast<char16_t>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool IsHtmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f'; }

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Position of the first element tag "<name" (folded text) at or after From
// that is followed by ">", "/", white space or the end; npos when none.
size_t FindElement(const String& Folded, StringView OpenText, size_t From) {
  // A hit followed by another name character, as in "<bodyx", is rejected and the search resumes
  // one position later.
  for (size_t p = Folded.find(OpenText, From); p != String::npos; p = Folded.find(OpenText, p + 1)) {
    const size_t after = p + OpenText.size();
    if (after >= Folded.size() || Folded[after] == u'>' || Folded[after] == u'/' || IsHtmlSpace(Folded[after]))
      return p;
  }
  return String::npos;
}

// Index just after the ">" that closes the tag whose inside begins at From;
// quoted attribute values may hold ">". Text's size when there is no ">".
size_t TagEnd(StringView Text, size_t From) {
  char16_t quote = 0;
  for (size_t i = From; i < Text.size(); ++i) {
    const char16_t c = Text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'>') {
      return i + 1;
    }
  }
  // An unbalanced quote: the first ">" ends the tag after all.
  const size_t gt = Text.find(u'>', From);
  return gt == StringView::npos ? Text.size() : gt + 1;
}

bool IsBlockElement(StringView name) {
  static constexpr const char16_t* kBlocks[] = {
      u"address", u"article", u"aside", u"blockquote", u"br", u"caption", u"dd", u"div", u"dl", u"dt",
      u"fieldset", u"figcaption", u"figure", u"footer", u"form", u"h1", u"h2", u"h3", u"h4", u"h5", u"h6",
      u"header", u"hr", u"li", u"main", u"nav", u"ol", u"p", u"pre", u"section", u"table", u"tr", u"ul"};
  for (const char16_t* b : kBlocks)
    if (name == b) return true;
  return false;
}

}  // namespace

// ------------------------------------------------------------ words and URLs

void THTMLWordCounter::Feed(StringView Text) {
  // The separators as a byte table, so that the loop below has no branch
  // per character outside tags.
  static const std::array<uint8_t, 256> kSep = [] {
    std::array<uint8_t, 256> t{};
    for (size_t c = 0; c < 256; ++c) t[c] = WordSeps.Contains(static_cast<char16_t>(c)) ? 1 : 0;
    return t;
  }();
  const char16_t* p = Text.data();
  const char16_t* const end = p + Text.size();
  // The state lives in locals for the loop and is stored back at the end, so a text split over
  // several Feed calls counts as one.
  uint32_t run = FRun;
  bool firstDigit = FFirstDigit;
  int64_t count = FCount;
  const bool skip = FSkipNumbers;
  while (p != end) {
    if (FInsideTag) {
      // Only ">" matters inside a tag; the run stays open across the tag.
      while (p != end && *p != u'>') ++p;
      if (p == end) break;
      FInsideTag = false;  // the ">" itself is a separator, handled below
    }
    for (; p != end; ++p) {
      const char16_t c = *p;
      if (c == u'<') {
        FInsideTag = true;
        ++p;
        break;
      }
      const uint32_t sep = c < 256 ? kSep[c] : 0;
      // A word is counted when a separator ends a run of two or more non-separators, unless
      // numbers are skipped and the run began with a digit; with SkipNumbers, "12 " adds 0, "ab "
      // adds 1, and "a " never adds.
      count += sep & static_cast<uint32_t>(run >= 2) & static_cast<uint32_t>(!(skip && firstDigit));
      if (run == 0) firstDigit = c >= u'0' && c <= u'9';
      // run saturates at 2 because the rule only asks whether two characters were seen; code units
      // from 256 up are never separators.
      run = sep ? 0 : (run < 2 ? run + 1 : 2);
    }
  }
  FRun = run;
  FFirstDigit = firstDigit;
  FCount = count;
}

int32_t CountWordsHTML(StringView Text, bool SkipNumbers, bool& InsideTag) {
  // A fresh counter per call drops a run still open at the end of Text, which is why "one two"
  // counts 1.
  THTMLWordCounter counter(SkipNumbers, InsideTag);
  counter.Feed(Text);
  InsideTag = counter.InsideTag();
  return static_cast<int32_t>(static_cast<uint32_t>(counter.Count()));
}

String ExtractHTTPPath(StringView URL) {
  String r(URL);
  const size_t p = AsciiLowerCase(URL).find(u"http://");
  if (p != String::npos) r.erase(0, p + 7);
  const size_t slash = r.rfind(u'/');
  if (slash == String::npos) return String();
  r.resize(slash + 1);
  return r;
}

String URLEncode(StringView s) {
  static constexpr char16_t kReserved[] = u"!*();:@&=+$,/?%#[] ";
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  String out;
  out.reserve(s.size());
  for (const char16_t c : s) {
    // The set is ASCII only, so c >> 4 and c & 15 index kHex within range (' ' gives "%20"); the
    // literal's NUL ends the view and is not in the set.
    if (StringView(kReserved).find(c) != StringView::npos) {
      out += u'%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// Two passes also undo a double encoding: "%2541" gives "%41", then "A".
String URLDecode(StringView s) { return URLDecodePass(URLDecodePass(s)); }

// ------------------------------------------------------------ references

String AnsiToHTMLEntity(char16_t c) {
  switch (c) {
    case u'&': return u"&amp;";
    case u'<': return u"&lt;";
    case u'>': return u"&gt;";
    case u'"': return u"&quot;";
    case u'\'': return u"&#39;";
    default: break;
  }
  // Codes 160..255 use the named references of the table, other codes from 127 on a decimal
  // reference such as "&#8364;"; lone surrogates and the rest of ASCII pass unchanged.
  if (c >= 160 && c <= 255) return String(HTMLLat1Entities[c]);
  if (c >= 127 && !IsSurrogate(c)) return u"&#" + Decimal(c) + u";";
  return String(1, c);
}

String MakeStringHTMLCompatible(StringView s) {
  String out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (!IsSurrogate(c)) {
      out += AnsiToHTMLEntity(c);
    } else if (c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as "&#128512;".
      const uint32_t cp = 0x10000 + ((static_cast<uint32_t>(c) - 0xD800) << 10) + (s[i + 1] - 0xDC00u);
      out += u"&#" + Decimal(cp) + u";";
      ++i;
    } else {
      out += u"&#65533;";
    }
  }
  return out;
}

char16_t HTMLEntityToAnsi(StringView Entity) {
  if (!Entity.empty() && Entity.front() == u'&') Entity.remove_prefix(1);
  if (!Entity.empty() && Entity.back() == u';') Entity.remove_suffix(1);
  const int32_t cp = DecodeReference(Entity);
  // A code point above 0xFFFF does not fit one char16_t and gives 0, as unknown references and
  // "&#0;" do.
  return cp < 0 || cp > 0xFFFF ? char16_t{0} : static_cast<char16_t>(cp);
}

String ResolveHTMLEntities(StringView s) { return XMLUnescape(s, DecodeReference); }

// ------------------------------------------------------------ page frame

String DefaultHTMLHead(const String& Title, const String& CharSet, const String& Description,
                       const String& StyleSheet, bool OpenBody) {
  const String title = StripLTBlanks(Title).empty() ? String(u"Untitled") : Title;
  String h = u"<!DOCTYPE html>\r\n<html>\r\n<head>\r\n";
  h += u"<meta charset=\"" + MakeStringHTMLCompatible(CharSet.empty() ? String(u"utf-8") : CharSet) + u"\">\r\n";
  h += u"<title>" + MakeStringHTMLCompatible(title) + u"</title>\r\n";
  if (!Description.empty())
    h += u"<meta name=\"description\" content=\"" + MakeStringHTMLCompatible(Description) + u"\">\r\n";
  if (!StyleSheet.empty())
    h += u"<link rel=\"stylesheet\" href=\"" + MakeStringHTMLCompatible(StyleSheet) + u"\">\r\n";
  h += u"</head>\r\n";
  if (OpenBody) h += u"<body>\r\n";
  return h;
}

String DefaultHTMLFoot(bool CloseBody) {
  return String(CloseBody ? u"</body>\r\n" : u"") + u"</html>\r\n";
}

// ------------------------------------------------------------ body

String ExtractHTMLBody(StringView HTML) {
  const String folded = AsciiLowerCase(HTML);
  const size_t open = FindElement(folded, u"<body", 0);
  if (open == String::npos) return String(HTML);
  // open + 5 is just past "<body"; TagEnd skips the attributes, honouring a quoted ">", so start
  // is the first content character.
  const size_t start = TagEnd(HTML, open + 5);
  size_t end = FindElement(folded, u"</body", start);
  if (end == String::npos) end = HTML.size();
  return String(HTML.substr(start, end - start));
}

String ConvertHTMLBodyToText(StringView HTML, char16_t LineBreak) {
  const String body = ExtractHTMLBody(HTML);
  const String folded = AsciiLowerCase(body);
  String out;
  bool pendingSpace = false, pendingBreak = false;
  // Resolves references in the span and collapses white space: a pending break or space is written
  // only before the next visible character, never at the start, and a break wins over a space.
  auto emitText = [&](size_t from, size_t to) {
    if (to <= from) return;
    for (const char16_t c : ResolveHTMLEntities(StringView(body).substr(from, to - from))) {
      if (IsHtmlSpace(c)) {
        pendingSpace = true;
        continue;
      }
      if (!out.empty()) {
        if (pendingBreak) out += LineBreak;
        else if (pendingSpace) out += u' ';
      }
      pendingBreak = pendingSpace = false;
      out += c;
    }
  };
  const size_t n = body.size();
  size_t textStart = 0, i = 0;
  while (i < n) {
    if (body[i] != u'<' || i + 1 >= n) {
      ++i;
      continue;
    }
    const char16_t next = body[i + 1];
    const bool closing = next == u'/';
    // A tag starts with a letter, "!", "?" or "/" plus a letter; in "a < b" or "a<3" the "<" stays
    // text.
    if (!(IsAsciiLetter(next) || next == u'!' || next == u'?' || (closing && i + 2 < n && IsAsciiLetter(body[i + 2])))) {
      ++i;  // a "<" that starts no tag is text
      continue;
    }
    emitText(textStart, i);
    if (folded.compare(i, 4, u"<!--") == 0) {
      const size_t endComment = folded.find(u"-->", i + 4);
      i = endComment == String::npos ? n : endComment + 3;
      textStart = i;
      continue;
    }
    size_t k = i + (closing ? 2 : 1);
    const size_t nameStart = k;
    while (k < n && (IsAsciiLetter(folded[k]) || (folded[k] >= u'0' && folded[k] <= u'9'))) ++k;
    const String name = folded.substr(nameStart, k - nameStart);
    i = TagEnd(body, k);
    // Script and style contents are skipped to the matching closing tag, so a "</p>" inside a
    // script string neither ends it nor breaks a line.
    if (!closing && (name == u"script" || name == u"style")) {
      const size_t close = FindElement(folded, u"</" + name, i);
      i = close == String::npos ? n : TagEnd(body, close + 2 + name.size());
    } else if (IsBlockElement(name)) {
      pendingBreak = true;
    } else if (name == u"td" || name == u"th") {
      pendingSpace = true;
    }
    textStart = i;
  }
  emitText(textStart, n);
  return out;
}

}  // namespace kyn
