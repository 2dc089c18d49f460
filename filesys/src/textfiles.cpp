#include "kyn/filesys/textfiles.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

#include "kyn/platform/locale.h"
#include "kyn/stringl/textmatcher.h"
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
  const int64_t n = F.SkipLines(std::numeric_limits<int64_t>::max());
  F.Reset();
  return static_cast<int32_t>(n);
}

int32_t CountLinesInTextFile(const String& FileName, TTextEncoding Encoding) {
  TTextFile f;
  f.SetEncoding(Encoding);
  f.Reset(FileName);
  const int32_t n = CountLinesInTextFile(f);
  f.Close();
  return n;
}

int32_t DetectStringInFile(const String& FileName, StringView Text, bool IgnoreCase, int32_t Limit,
                           TTextEncoding Encoding) {
  TTextMatcher matcher(Text, IgnoreCase);
  const auto len = static_cast<int64_t>(Text.size());
  TTextFile f;
  f.SetEncoding(Encoding);
  f.Reset(FileName);
  int64_t offset = 0;  // characters of the lines before the current one
  int64_t found = 0;
  while (!Text.empty() && !f.Eof() && offset < Limit) {
    matcher.Restart();
    int64_t pos = 0;  // characters read of the current line
    bool matched = false;
    while (!f.Eoln()) {
      ++pos;
      if (matcher.Feed(f.ReadChar())) {
        matched = true;
        break;
      }
      // A match that has not ended yet would start beyond the limit.
      if (offset + pos - len + 1 > Limit) break;
    }
    if (matched) {
      if (offset + pos - len + 1 <= Limit) found = offset + pos - len + 1;
      break;
    }
    if (offset + pos - len + 1 > Limit) break;
    offset += pos;
    SkipLine(f);
  }
  f.Close();
  return static_cast<int32_t>(found);
}

namespace {

// The search of FindFirstMatchInTextFile in one line, which is read piece by
// piece: the pieces are folded (cut where folding does not depend on what
// lies across the cut) and searched with the end of the folded text before
// them, so a line of any length costs memory for one piece only.
class TLineSearch {
 public:
  TLineSearch(const String& Pattern, bool IgnoreCase) : FPattern(Pattern), FIgnoreCase(IgnoreCase) {}

  // Reads the next line; the 0-based position in it of the first
  // occurrence, or -1. After a hit the rest of the line is unread.
  int64_t Search(TTextFile& F) {
    FPending.clear();
    FHay.clear();
    FHayPos.clear();
    FPendingAt = 0;
    FKept.clear();
    FKeeping = true;
    FEnded = false;
    while (!FEnded) {
      const size_t before = FPending.size();
      FEnded = F.ReadLnPart(FPending, kPiece);
      Keep(StringView(FPending).substr(before));
      size_t cut = FPending.size();
      if (!FEnded && FIgnoreCase) {
        cut = LocaleLowerCutPoint(FPending);
        if (cut == 0) continue;  // no place to cut yet: read on
      }
      const int64_t at = Feed(StringView(FPending).substr(0, cut));
      if (at >= 0) return at;
      FPending.erase(0, cut);
      FPendingAt += cut;
    }
    return -1;
  }

  // After a hit: reads the rest of the line and gives the whole line, read
  // again from the file when it was too long to keep.
  void TakeLine(TTextFile& F, int64_t LineIx, String& Line) {
    size_t length = FPendingAt + FPending.size();
    while (!FEnded) {
      FPending.clear();
      FEnded = F.ReadLnPart(FPending, kPiece);
      length += FPending.size();
      Keep(FPending);
    }
    if (FKeeping) {
      Line = std::move(FKept);
      return;
    }
    F.Reset();
    F.SkipLines(LineIx);
    Line.reserve(length);
    F.ReadLnPart(Line, length);
  }

 private:
  static constexpr size_t kPiece = 1 << 16;
  static constexpr size_t kKeep = 1 << 16;

  // Short lines are kept as they are read, so that a hit needs no second
  // reading.
  void Keep(StringView Piece) {
    if (!FKeeping) return;
    FKept += Piece;
    if (FKept.size() > kKeep) {
      FKeeping = false;
      String().swap(FKept);
    }
  }

  // Folds the next piece of the line and searches it.
  int64_t Feed(StringView Piece) {
    if (FIgnoreCase) {
      FHay += LocaleLowerMapped(Piece, FSource);
      for (size_t i = 0; i + 1 < FSource.size(); ++i) FHayPos.push_back(FPendingAt + FSource[i]);
    } else {
      FHay += Piece;
      for (size_t i = 0; i < Piece.size(); ++i) FHayPos.push_back(FPendingAt + i);
    }
    const size_t at = FHay.find(FPattern);
    if (at != String::npos) return static_cast<int64_t>(FHayPos[at]);
    // An occurrence that has begun can have at most Length - 1 characters.
    const size_t keep = std::min(FHay.size(), FPattern.size() - 1);
    FHay.erase(0, FHay.size() - keep);
    FHayPos.erase(FHayPos.begin(), FHayPos.end() - static_cast<std::ptrdiff_t>(keep));
    return -1;
  }

  const String& FPattern;
  const bool FIgnoreCase;
  String FPending;             // read, not yet folded
  size_t FPendingAt = 0;       // its position in the line
  String FHay;                 // folded text searched
  std::vector<size_t> FHayPos;  // the position in the line of each character of FHay
  std::vector<size_t> FSource;
  String FKept;  // the line read so far, while it is short
  bool FKeeping = true;
  bool FEnded = false;  // the line has been read to its end
};

}  // namespace

int32_t FindFirstMatchInTextFile(const String& FileName, StringView Text, bool IgnoreCase, String& Line,
                                 TTextEncoding Encoding) {
  Line.clear();
  const String pattern = IgnoreCase ? LocaleLower(Text) : String(Text);
  TTextFile f;
  f.SetEncoding(Encoding);
  f.Reset(FileName);
  int32_t result = 0;
  TLineSearch search(pattern, IgnoreCase);
  for (int64_t lineIx = 0; !pattern.empty() && !f.Eof(); ++lineIx) {
    const int64_t at = search.Search(f);
    if (at < 0) continue;
    result = static_cast<int32_t>(at + 1);
    search.TakeLine(f, lineIx, Line);
    break;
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
