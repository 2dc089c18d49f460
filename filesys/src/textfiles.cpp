#include "kyn/filesys/textfiles.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "kyn/platform/locale.h"
#include "kyn/streams/streamio.h"
#include "kyn/stringl/strings.h"

namespace kyn {

namespace {

// Steps over the rest of the current line and its line end, one character at
// a time, so that a long line is never held.
void SkipLine(TTextFile& F) {
  while (!F.Eoln()) F.ReadChar();
  F.ReadLn();
}

// Reads an integer token and skips the rest of its line; false (Value left
// alone) when the token is not a valid 32-bit integer.
bool ReadCountLine(TTextFile& F, int32_t& Value) {
  int64_t v;
  try {
    v = F.ReadInteger();
  } catch (const EInOutError&) {
    return false;
  }
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
  Value = static_cast<int32_t>(v);
  SkipLine(F);
  return true;
}

// Parses the flag line (already folded to upper case and stripped): three
// words TRUE or FALSE, then the fourth flag. 0, or -3 at a bad word.
int32_t ParseFlags(String Line, bool& Flag1, bool& Flag2, bool& Flag3, bool& Flag4) {
  Flag1 = Flag2 = Flag3 = Flag4 = false;
  bool* flags[3] = {&Flag1, &Flag2, &Flag3};
  for (bool* flag : flags) {
    if (Line.starts_with(u"TRUE")) {
      *flag = true;
      Line = StripLTBlanks(StringView(Line).substr(4));
    } else if (Line.starts_with(u"FALSE")) {
      Line = StripLTBlanks(StringView(Line).substr(5));
    } else {
      return -3;
    }
  }
  Flag4 = Line.starts_with(u"TRUE");
  return 0;
}

String UpperStripped(StringView Line) {
  String s(Line);
  for (char16_t& c : s) c = AsciiUpper(c);
  return StripLTBlanks(s);
}

// Reads a count from the stream and skips the rest of its line, unless the
// line feed that ends the line also ended the number.
int32_t ReadStreamCountLine(TStream& InStream) {
  const int64_t before = InStream.Position();
  const int32_t v = ScanStreamDecimal(InStream);
  const int64_t after = InStream.Position();
  bool endedByLF = false;
  if (after > before) {
    InStream.SetPosition(after - 1);
    uint8_t last = 0;
    endedByLF = InStream.Read(&last, 1) == 1 && last == 10;
    InStream.SetPosition(after);
  }
  if (!endedByLF) {
    bool eos = false;
    ReadLnStream(InStream, eos, lemLF);
  }
  return v;
}

}  // namespace

TTextfileType CheckTextFileType(const String& FileName) {
  uint8_t b[4] = {0, 0, 0, 0};
  {
    TFileStream fs(FileName, fmOpenRead);
    int64_t got = 0;
    while (got < 4) {
      const int64_t n = fs.Read(b + got, 4 - got);
      if (n <= 0) break;
      got += n;
    }
  }
  if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return tftUTF8;
  if (b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) return tftUnicode4_le;
  if (b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) return tftUnicode4_be;
  if (b[0] == 0xFF && b[1] == 0xFE) return tftUnicode_le;
  if (b[0] == 0xFE && b[1] == 0xFF) return tftUnicode_be;
  if (b[0] == 0x7B && b[1] == 0x5C && b[2] == 0x72) return tftRTF;
  return tftUnknown;
}

int32_t ReadHeaderOfASC(const String& FileName, String& HeaderText, int32_t& FirstCount,
                        int32_t& SecondCount, bool& Flag1, bool& Flag2, bool& Flag3, bool& Flag4,
                        TTextEncoding Encoding) {
  int32_t result = 0;
  TTextFile f;
  f.SetEncoding(Encoding);
  f.Reset(FileName);
  HeaderText = f.ReadLn();
  if (HeaderText.find(u'\n') != String::npos) result = -4;
  if (!ReadCountLine(f, FirstCount)) result = -1;
  if (result == 0 && !ReadCountLine(f, SecondCount)) result = -2;
  if (result == 0) {
    String line = f.ReadLn();
    for (char16_t& c : line) c = c == u'\t' ? u' ' : c;
    result = ParseFlags(UpperStripped(line), Flag1, Flag2, Flag3, Flag4);
  }
  f.Close();
  return result;
}

int32_t ReadHeaderOfASC(TStream& InStream, String& HeaderText, int32_t& FirstCount,
                        int32_t& SecondCount, bool& Flag1, bool& Flag2, bool& Flag3, bool& Flag4) {
  bool eos = false;
  HeaderText = ReadLnStream(InStream, eos, lemLF);
  FirstCount = ReadStreamCountLine(InStream);
  SecondCount = ReadStreamCountLine(InStream);
  Flag1 = Flag2 = Flag3 = Flag4 = false;
  const String line = ReadLnStream(InStream, eos, lemLF);
  return ParseFlags(UpperStripped(line), Flag1, Flag2, Flag3, Flag4);
}

int32_t CountLinesInTextFile(TTextFile& F) {
  F.Reset();
  int32_t n = 0;
  while (!F.Eof()) {
    SkipLine(F);
    ++n;
  }
  F.Reset();
  return n;
}

int32_t CountLinesInTextFile(const String& FileName, TTextEncoding Encoding) {
  TTextFile f;
  f.SetEncoding(Encoding);
  f.Reset(FileName);
  const int32_t n = CountLinesInTextFile(f);
  f.Close();
  return n;
}

namespace {

// Searches the rest of the current line for Pattern (not empty), folding the
// ASCII letters of the text when Fold is set, and steps over the line end
// unless a match was found. The text passes through a window of a few
// thousand characters, so memory stays bounded however long the line is.
// Returns the match position in the line (from 1), or 0; LineLength receives
// the characters read. Gives up with 0 once a match could only start after
// position MaxStart.
int64_t FindInLine(TTextFile& F, const String& Pattern, bool Fold, int64_t MaxStart, int64_t& LineLength) {
  const size_t window = std::max<size_t>(4096, 2 * Pattern.size());
  String buf;
  int64_t bufStart = 0;  // characters of the line before buf
  while (!F.Eoln()) {
    while (buf.size() < window && !F.Eoln()) {
      const char16_t c = F.ReadChar();
      buf += Fold ? AsciiLower(c) : c;
    }
    const size_t at = buf.find(Pattern);
    if (at != String::npos) {
      LineLength = bufStart + static_cast<int64_t>(buf.size());
      return bufStart + static_cast<int64_t>(at) + 1;
    }
    // Keep the tail that may begin a match.
    const size_t keep = std::min(buf.size(), Pattern.size() - 1);
    bufStart += static_cast<int64_t>(buf.size() - keep);
    buf.erase(0, buf.size() - keep);
    if (bufStart + 1 > MaxStart) {
      LineLength = bufStart + static_cast<int64_t>(buf.size());
      return 0;
    }
  }
  LineLength = bufStart + static_cast<int64_t>(buf.size());
  F.ReadLn();
  return 0;
}

}  // namespace

int32_t DetectStringInFile(const String& FileName, StringView Text, bool IgnoreCase, int32_t Limit,
                           TTextEncoding Encoding) {
  const String pattern = IgnoreCase ? AsciiLowerCase(Text) : String(Text);
  TTextFile f;
  f.SetEncoding(Encoding);
  f.Reset(FileName);
  int64_t offset = 0;  // characters of the lines before the current one
  int64_t found = 0;
  while (!pattern.empty() && !f.Eof() && offset < Limit) {
    int64_t length = 0;
    const int64_t pos = FindInLine(f, pattern, IgnoreCase, Limit - offset, length);
    if (pos > 0) {
      if (offset + pos <= Limit) found = offset + pos;
      break;
    }
    offset += length;
  }
  f.Close();
  return static_cast<int32_t>(found);
}

int32_t FindFirstMatchInTextFile(const String& FileName, StringView Text, bool IgnoreCase, String& Line,
                                 TTextEncoding Encoding) {
  Line.clear();
  const String pattern = IgnoreCase ? LocaleLower(Text) : String(Text);
  TTextFile f;
  f.SetEncoding(Encoding);
  f.Reset(FileName);
  int32_t result = 0;
  std::vector<size_t> source;
  while (!pattern.empty() && !f.Eof()) {
    String line = f.ReadLn();
    size_t at;
    if (IgnoreCase) {
      at = LocaleLowerMapped(line, source).find(pattern);
      if (at != String::npos) at = source[at];
    } else {
      at = line.find(pattern);
    }
    if (at != String::npos) {
      result = static_cast<int32_t>(at + 1);
      Line = std::move(line);
      break;
    }
  }
  f.Close();
  return result;
}

namespace {

template <typename WriteLines>
void AppendLines(const String& FileName, TTextEncoding Encoding, WriteLines write) {
  TTextFile f;
  f.SetEncoding(Encoding);
  f.Append(FileName);
  write(f);
  f.Close();
}

}  // namespace

void AppendToTextFile(const String& FileName, StringView Line, TTextEncoding Encoding) {
  AppendLines(FileName, Encoding, [&](TTextFile& f) { f.WriteLn(Line); });
}

void AppendToTextFile(const String& FileName, const TStringList& Lines, TTextEncoding Encoding) {
  AppendLines(FileName, Encoding, [&](TTextFile& f) {
    for (int i = 0; i < Lines.Count(); ++i) f.WriteLn(Lines[i]);
  });
}

String ReadNextWordInTextFile(TTextFile& F) {
  String word;
  char16_t c = u' ';
  while (c <= u' ' && !F.Eof()) c = F.ReadChar();
  while (c > u' ') {
    word += c;
    if (F.Eof()) break;
    c = F.ReadChar();
  }
  return word;
}

}  // namespace kyn
