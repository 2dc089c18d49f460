/*
 * Text scanners for quoted names, delimited parameters, line and column coordinates, and
 * angle-bracket tags. The tag readers pull characters through a TTagSource; TStringTagSource
 * serves a string from a 1-based Position and moves that Position forward when it is destroyed.
 * ReadTagText finds the next "<" and collects up to ">", passing over markup such as comments.
 * ReadNextTag and DetectNextTagInString then map the tag name to an index in the caller's list,
 * and ReadNextTag also gathers the text up to the matching end tag.
 */
#include "kyn/stringl/strparse.h"

#include <vector>

#include "kyn/stringl/strings.h"

namespace kyn {

namespace {

// Blanks and control codes end an unquoted name.
bool EndsName(char16_t c) { return c <= 32; }

// Index of the first entry equal to Name folded to lower case, else the last
// index.
int32_t LookupTag(StringView Name, const TStrArray& Tags) {
  const String folded = AsciiLowerCase(Name);
  for (size_t i = 0; i < Tags.size(); ++i)
    if (Tags[i] == folded) return static_cast<int32_t>(i);
  return static_cast<int32_t>(Tags.size()) - 1;
}

// The characters of s from a 1-based position, which is left after the
// characters read when the source ends.
class TStringTagSource : public TTagSource {
 public:
  TStringTagSource(StringView s, int32_t& Position) : FPos(Position) {
    if (Position >= 1 && static_cast<size_t>(Position) <= s.size()) {
      FCur = s.data() + (Position - 1);
      FEnd = s.data() + s.size();
    }
    FStart = FCur;
  }
  // Position advances only here, by the characters consumed, so callers see the new value once the
  // source is destroyed.
  ~TStringTagSource() override { FPos += static_cast<int32_t>(FCur - FStart); }
  TStringTagSource(const TStringTagSource&) = delete;
  TStringTagSource& operator=(const TStringTagSource&) = delete;

 protected:
  // The whole string is available from the start, so there is never more to fetch.
  bool Fill() override { return false; }

 private:
  int32_t& FPos;
  const char16_t* FStart;
};

}  // namespace

// Fed one character at a time. Leading blanks and control codes are skipped, a doubled quote
// inside quotes adds one quote, and the character after the closing quote is dropped as the name
// ends: with quote ", the input "a""b" gives a"b.
void ParseQuotedName(char16_t Ch, char16_t Quote, String& Name, TQuotedStrState& State) {
  switch (State) {
    case vsStart:
      if (EndsName(Ch)) return;
      Name.clear();
      if (Ch == Quote) {
        State = vs1stQuote;
      } else {
        Name += Ch;
        State = vsNormal;
      }
      return;
    case vs1stQuote:
      if (Ch == Quote) State = vsQuote;
      else Name += Ch;
      return;
    case vsQuote:
      if (Ch == Quote) {
        Name += Quote;
        State = vs1stQuote;
      } else {
        State = vsEnd;
      }
      return;
    case vsNormal:
      if (EndsName(Ch)) State = vsEnd;
      else Name += Ch;
      return;
    case vsEnd:
      return;
  }
}

// Index is 0-based and fields are split at Delimiter outside quotes: "a, "b c" ,d" at Index 1
// gives "b c". Blanks at the edges of a field are trimmed unless they came from inside quotes.
String ExtractParam(StringView Params, int32_t Index, char16_t Delimiter, char16_t Quote, StringView Default) {
  if (Index < 0) return String(Default);
  // A zero Quote, or one equal to the delimiter, turns quoting off.
  const bool quoting = Quote != 0 && Quote != Delimiter;
  int32_t current = 0;
  String value;
  std::vector<bool> literal;  // per character of value: taken from inside quotes
  bool quoted = false, inQuote = false;
  // The loop runs one step past the end so that the last field is closed like the others.
  for (size_t i = 0; i <= Params.size(); ++i) {
    const bool atEnd = i == Params.size();
    const char16_t c = atEnd ? 0 : Params[i];
    if (atEnd || (!inQuote && c == Delimiter)) {
      if (current == Index) {
        size_t b = 0, e = value.size();
        while (b < e && value[b] == u' ' && !literal[b]) ++b;
        while (e > b && value[e - 1] == u' ' && !literal[e - 1]) --e;
        // An empty unquoted field gives Default, while a quoted empty field "" gives an empty
        // string.
        if (b == e && !quoted) return String(Default);
        return value.substr(b, e - b);
      }
      ++current;
      continue;
    }
    if (current != Index) {
      // Fields before the wanted one are only tracked for quotes, so a quoted delimiter does not
      // shift the count.
      if (quoting && c == Quote) inQuote = !inQuote;  // a doubled quote toggles twice
      continue;
    }
    if (quoting && c == Quote) {
      quoted = true;
      if (inQuote && i + 1 < Params.size() && Params[i + 1] == Quote) {
        value += Quote;
        literal.push_back(true);
        ++i;
      } else {
        inQuote = !inQuote;
      }
      continue;
    }
    value += c;
    literal.push_back(inQuote);
  }
  return String(Default);
}

void TextLineCoords(StringView s, int32_t Position, int32_t& Line, int32_t& Column) {
  if (Position < 1 || static_cast<size_t>(Position) > s.size() + 1) {
    Line = Column = 0;
    return;
  }
  int32_t line = 1, lineStart = 1;
  for (int32_t i = 1; i < Position; ++i) {
    const char16_t c = s[static_cast<size_t>(i - 1)];
    const bool crBeforeLf = c == u'\r' && static_cast<size_t>(i) < s.size() && s[static_cast<size_t>(i)] == u'\n';
    if (c == u'\n' || (c == u'\r' && !crBeforeLf)) {
      ++line;
      lineStart = i + 1;
    }
  }
  Line = line;
  Column = Position - lineStart + 1;
}

// Tag receives the text after "<" through the ">". TagOffset counts the characters read before
// that "<", skipped markup included, or is -1 when no "<" was found. The result is false at the
// end of input and also for a tag that is never closed. In XML mode, quotes hide ">" and a comment
// closes only at "-->".
bool ReadTagText(TTagSource& Src, TTagSyntax Syntax, String& Tag, String* TextBefore, int64_t* TagOffset) {
  const bool xml = Syntax == TTagSyntax::Xml;
  int64_t count = 0;
  for (;;) {
    Tag.clear();
    char16_t c = 0;
    bool ok;
    while ((ok = Src.NextChar(c)) && c != u'<') {
      ++count;
      if (TextBefore) *TextBefore += c;
    }
    if (!ok) {
      if (TagOffset) *TagOffset = -1;
      return false;
    }
    if (TagOffset) *TagOffset = count;
    ++count;
    bool closed = false;
    char16_t quote = 0;
    while (!closed && Src.NextChar(c)) {
      ++count;
      if (xml && Tag.starts_with(u"!--")) {
        closed = c == u'>' && Tag.size() >= 5 && Tag.ends_with(u"--");
      } else if (xml && quote != 0) {
        if (c == quote) quote = 0;
      } else if (xml && (c == u'"' || c == u'\'')) {
        quote = c;
      } else {
        closed = c == u'>';
      }
      Tag += c;
    }
    // Tags beginning with "!", or with "?" in XML mode, are passed over and the next tag is read;
    // their text is not added to TextBefore.
    const bool markup = !Tag.empty() && (Tag[0] == u'!' || (xml && Tag[0] == u'?'));
    if (!markup) return closed;
  }
}

int32_t ReadNextTag(TTagSource& Src, const TStrArray& Tags, String& AttribText, String& Enclosed) {
  AttribText.clear();
  Enclosed.clear();
  if (Tags.empty()) return -1;
  String tag;
  ReadTagText(Src, TTagSyntax::Plain, tag);
  const size_t blank = tag.find(u' ');
  if (tag.find(u"/>") != String::npos) {
    // Self-closing: "/>" can only stand at the end, as reading stops at ">".
    if (blank == String::npos) return LookupTag(StringView(tag).substr(0, tag.size() - 2), Tags);
    // Attributes lie between the first blank and the trailing "/>".
    AttribText = StripLTBlanks(StringView(tag).substr(blank + 1, tag.size() - 2 - (blank + 1)));
    return LookupTag(StringView(tag).substr(0, blank), Tags);
  }
  if (blank != String::npos) {
    AttribText = StripLTBlanks(StringView(tag).substr(blank + 1, tag.size() - 1 - (blank + 1)));
    // The last character is kept so that the single pop_back below removes the ">" in both cases.
    tag = tag.substr(0, blank) + tag.back();
  }
  if (!tag.empty()) tag.pop_back();
  const String name = AsciiLowerCase(tag);
  const int32_t result = LookupTag(name, Tags);
  // End tags and empty names collect no enclosed text. If the end tag never comes, Enclosed holds
  // the rest of the source.
  if (!name.empty() && name[0] != u'/') {
    // The end tag contains a single ">", its last character, so it is found
    // the moment that ">" has been read: the text read is tested at each ">"
    // only. The work is linear in the length of the text.
    const String endTag = u"</" + name + u">";
    const size_t endLen = endTag.size();
    auto endsWithEndTagAt = [&](size_t last) {  // last: index of a ">" in Enclosed
      if (last + 1 < endLen) return false;
      const size_t from = last + 1 - endLen;
      if (Enclosed[from] != u'<' || Enclosed[from + 1] != u'/') return false;
      for (size_t k = 2; k + 1 < endLen; ++k)
        if (AsciiLower(Enclosed[from + k]) != endTag[k]) return false;
      return true;
    };
    const char16_t* run;
    for (size_t n; (n = Src.Peek(run)) > 0;) {
      // Take the whole run, then look for the end tag at each ">" in it.
      const size_t old = Enclosed.size();
      Enclosed.append(run, n);
      for (size_t i = old; i < Enclosed.size(); ++i) {
        if (Enclosed[i] != u'>' || !endsWithEndTagAt(i)) continue;
        Src.Take(i + 1 - old);  // what follows the end tag stays unread
        // The end tag itself is cut off Enclosed.
        Enclosed.resize(i + 1 - endLen);
        return result;
      }
      Src.Take(n);
    }
  }
  return result;
}

int32_t ReadNextTagInString(StringView s, int32_t& Position, const TStrArray& Tags, String& AttribText,
                            String& Enclosed) {
  if (!Tags.empty() && Position < 1) Position = 1;
  TStringTagSource src(s, Position);
  return ReadNextTag(src, Tags, AttribText, Enclosed);
}

int32_t DetectNextTagInString(StringView s, int32_t& Position, int32_t& TagStart, const TStrArray& Tags,
                              String& AttribText, bool& EndTag) {
  if (Tags.empty()) return -1;
  AttribText.clear();
  EndTag = false;
  if (Position < 1) Position = 1;
  const int32_t from = Position;
  TStringTagSource src(s, Position);
  String tag;
  int64_t offset = -1;
  if (!ReadTagText(src, TTagSyntax::Plain, tag, nullptr, &offset) && offset < 0) {
    TagStart = 0;
    return -1;
  }
  // TagStart is 1-based: from Position 1 in "ab<x>", offset 2 gives 3. An unclosed tag still
  // reports its start.
  TagStart = static_cast<int32_t>(from + offset);
  StringView body(tag);
  if (body.ends_with(u"/>")) body.remove_suffix(2);
  else if (body.ends_with(u">")) body.remove_suffix(1);
  if (body.starts_with(u"/")) {
    EndTag = true;
    body.remove_prefix(1);
  }
  // Text after the first blank becomes the attribute text, and the part before it is the name that
  // is looked up.
  const size_t blank = body.find(u' ');
  if (blank != StringView::npos) {
    AttribText = StripLTBlanks(body.substr(blank + 1));
    body = body.substr(0, blank);
  }
  return LookupTag(body, Tags);
}

}  // namespace kyn
