/*
 * Reads tags and their attributes from byte streams and text files. Two character sources adapt a
 * stream or a file to TTagSource, and ReadNextTag or ReadTagText draws characters from them.
 * Element reading splits the raw tag into end-tag and self-closing flags, a lower-cased name, and
 * attributes parsed by ParseXMLAttributes with their references unescaped. Two further scanners
 * pull name/value pairs out of loose attribute text using 1-based positions.
 */
#include "kyn/streams/xmltags.h"

#include "kyn/streams/xmlescape.h"
#include "kyn/kynbase/errors.h"
#include "kyn/stringl/strings.h"
#include "kyn/stringl/strparse.h"
#include "readahead.h"

namespace kyn {

// ------------------------------------------------------------ attributes

int32_t ScanXMLAttribPair(StringView AttribText, int32_t& Pos, String& Name, String& Value) {
  Name.clear();
  Value.clear();
  const int64_t len = static_cast<int64_t>(AttribText.size());
  if (Pos < 1 || Pos > len) return xacNothingLeft;
  // Pos is 1-based and moves past every character examined, including the quote, blank or '=' that
  // ends a pair, so the next call starts after it. Example on a="1" b=2 from position 1: name a,
  // value 1, and Pos ends at 6. The next call then starts at the blank, which begins the next
  // Name.
  enum { kName, kAfterEquals, kQuoted, kUnquoted } state = kName;
  int32_t code = xacOk;
  bool done = false;
  for (;;) {
    const char16_t c = AttribText[static_cast<size_t>(Pos - 1)];
    switch (state) {
      case kName:
        // A name that runs to the end of the text without an '=' still returns xacOk with an empty
        // value.
        if (c == u'"') { code = xacQuoteInName; done = true; }
        else if (c == u'=') state = kAfterEquals;
        else Name += c;
        break;
      case kAfterEquals:
        if (c == u'"') state = kQuoted;
        else if (c == u'=') { code = xacDoubleEquals; done = true; }
        else if (c != u' ') { Value += c; state = kUnquoted; }
        break;
      case kQuoted:
        if (c == u'"') done = true;
        else Value += c;
        break;
      case kUnquoted:
        if (c == u' ' || c == u'"') done = true;
        else if (c == u'=') { code = xacEqualsInValue; done = true; }
        else Value += c;
        break;
    }
    ++Pos;
    if (Pos > len || done) break;
  }
  Name = StripLTBlanks(Name);
  return code;
}

String ScanForXMLAttrib(StringView AttribText, StringView AttribName) {
  const String wanted = AsciiLowerCase(AttribName);
  int32_t pos = 1;
  String name, value;
  // Stops at the first pair whose code is not xacOk. An empty result therefore covers an absent
  // name, an empty value, or a name lying beyond a malformed pair.
  while (ScanXMLAttribPair(AttribText, pos, name, value) == xacOk)
    if (AsciiLowerCase(name) == wanted) return value;
  return String();
}

// ------------------------------------------------------------------ tags

namespace {

// A byte stream, one character per byte: widened as Latin-1 by the tag
// readers (byte b is U+00b) and through Windows-1252 by the element reader.
// The stream is left just after the characters the reader took.
class TByteSource : public TTagSource {
 public:
  TByteSource(TStream& s, bool Windows1252) : FBytes(s), FWindows1252(Windows1252) { FCur = FEnd = FChars; }
  // Takes only the FCur - FChars characters already consumed, so the rest of the block stays
  // unread in the stream.
  ~TByteSource() override {
    // Bytes and characters correspond one to one.
    FBytes.Take(static_cast<size_t>(FCur - FChars));
    FCur = FEnd;
  }
  TByteSource(const TByteSource&) = delete;
  TByteSource& operator=(const TByteSource&) = delete;

 protected:
  bool Fill() override {
    // Marks the whole previous block as taken, because FChars is about to be overwritten with the
    // next one.
    FBytes.Take(static_cast<size_t>(FBytes.End() - FBytes.Cur()));
    FCur = FEnd = FChars;
    if (!FBytes.Fill()) return false;
    const uint8_t* b = FBytes.Cur();
    const size_t n = static_cast<size_t>(FBytes.End() - b);
    if (FWindows1252)
      for (size_t i = 0; i < n; ++i) FChars[i] = AnsiCharToWide(b[i]);
    else
      for (size_t i = 0; i < n; ++i) FChars[i] = b[i];
    FCur = FChars;
    FEnd = FChars + n;
    return true;
  }

 private:
  TReadAhead FBytes;  // the block behind FChars, none of it taken yet
  bool FWindows1252;
  // The reader yields one character per byte, so a full block always fits here.
  char16_t FChars[TReadAhead::kMaxBlock];
};

// A text file, its end tested before each read.
class TCharSource : public TTagSource {
 public:
  explicit TCharSource(TTextFile& f) : FFile(f) {}

 protected:
  bool Fill() override {
    // Eof is checked before each ReadChar, and each fill delivers exactly one character, held in
    // FChar.
    if (FFile.Eof()) return false;
    FChar = FFile.ReadChar();
    FCur = &FChar;
    FEnd = FCur + 1;
    return true;
  }

 private:
  TTextFile& FFile;
  char16_t FChar = 0;
};

void RequireTags(const TStrArray& TagList, const char16_t* Caller) {
  if (TagList.empty()) throw EKYNError(String(Caller) + u": the tag list is empty");
}

bool IsXMLSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool ReadElementTag(TTagSource& Src, TXMLTag& Tag) {
  // Every field is reset first, so a false return at end of input leaves no data from an earlier
  // tag.
  Tag.Name.clear();
  Tag.Attributes.clear();
  Tag.Text.clear();
  Tag.EndTag = Tag.SelfClosing = false;
  Tag.AttributesValid = true;
  String text, raw;
  if (!ReadTagText(Src, TTagSyntax::Xml, raw, &text)) return false;
  Tag.Text = XMLUnescape(text);
  StringView t(raw);
  t.remove_suffix(1);  // the ">"
  size_t e = t.size();
  while (e > 0 && IsXMLSpace(t[e - 1])) --e;
  // Trailing blanks are skipped before testing for '/'. Example: the raw text img src=x/> gives
  // SelfClosing, the name img, and the attribute src with value x; ParseXMLAttributes drops the
  // final '/'.
  Tag.SelfClosing = e > 0 && t[e - 1] == u'/';
  size_t i = 0;
  if (!t.empty() && t[0] == u'/') {
    Tag.EndTag = true;
    i = 1;
  }
  const size_t nameStart = i;
  while (i < t.size() && !IsXMLSpace(t[i]) && t[i] != u'/') ++i;
  Tag.Name = AsciiLowerCase(t.substr(nameStart, i - nameStart));
  // An attribute syntax error only clears AttributesValid; the tag itself is still returned.
  Tag.AttributesValid = ParseXMLAttributes(t.substr(i), Tag.Attributes);
  return true;
}

}  // namespace

int32_t ReadNextTagInStream(TStream& InStream, const TStrArray& TagList, String& Attributes,
                            String& EnclosedText) {
  RequireTags(TagList, u"ReadNextTagInStream");
  // Bytes are widened as Latin-1 here, whereas ReadXMLTag on a stream uses Windows-1252.
  TByteSource src(InStream, false);
  return ReadNextTag(src, TagList, Attributes, EnclosedText);
}

int32_t ReadNextTagInTextFile(TTextFile& InFile, const TStrArray& TagList, String& Attributes,
                              String& EnclosedText) {
  RequireTags(TagList, u"ReadNextTagInTextFile");
  TCharSource src(InFile);
  return ReadNextTag(src, TagList, Attributes, EnclosedText);
}

// --------------------------------------------------------------- elements

const String* TXMLTag::Attribute(StringView AName) const {
  for (const auto& [name, value] : Attributes)
    if (name.size() == AName.size() && AsciiLowerCase(name) == AsciiLowerCase(AName)) return &value;
  return nullptr;
}

// Out is appended to, never cleared. On a false return it keeps the pairs parsed before the error,
// and duplicate names are all kept in order.
bool ParseXMLAttributes(StringView Text, std::vector<std::pair<String, String>>& Out) {
  const size_t n = Text.size();
  size_t i = 0;
  for (;;) {
    while (i < n && IsXMLSpace(Text[i])) ++i;
    if (i >= n) return true;
    if (Text[i] == u'/') {  // the slash of a self-closing tag, alone at the end
      ++i;
      while (i < n && IsXMLSpace(Text[i])) ++i;
      return i >= n;
    }
    const size_t start = i;
    while (i < n && !IsXMLSpace(Text[i]) && Text[i] != u'=') ++i;
    if (i == start) return false;
    String name(Text.substr(start, i - start));
    while (i < n && IsXMLSpace(Text[i])) ++i;
    if (i >= n || Text[i] != u'=') return false;
    ++i;
    while (i < n && IsXMLSpace(Text[i])) ++i;
    String value;
    if (i < n && (Text[i] == u'"' || Text[i] == u'\'')) {
      // Either quote character may delimit a value. No escape for the delimiting quote is
      // recognised, so the value ends at its next occurrence.
      const size_t close = Text.find(Text[i], i + 1);
      if (close == StringView::npos) return false;
      value = XMLUnescape(Text.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      const size_t vs = i;
      while (i < n && !IsXMLSpace(Text[i])) ++i;
      StringView v = Text.substr(vs, i - vs);
      if (i >= n && v.ends_with(u'/')) v.remove_suffix(1);  // name=value/ ending a self-closing tag
      value = XMLUnescape(v);
    }
    Out.emplace_back(std::move(name), std::move(value));
  }
}

bool ReadXMLTag(TStream& InStream, TXMLTag& Tag) {
  TByteSource src(InStream, true);
  return ReadElementTag(src, Tag);
}

bool ReadXMLTag(TTextFile& InFile, TXMLTag& Tag) {
  TCharSource src(InFile);
  return ReadElementTag(src, Tag);
}

}  // namespace kyn
