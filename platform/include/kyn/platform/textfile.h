// Text files: the open text file that readers and writers of the library work
// with.
//
// Open with Reset (reading), Rewrite (create or replace) or Append (writing at
// the end; the file is created when missing). Rewrite writes a new version
// beside the file (TReplaceFile) that replaces it only when Close succeeds, or
// when the text file is destroyed while no exception propagates through its
// scope. Append writes in place (TAppendFile) and keeps what it wrote on the
// same terms. A failed write or an exception that abandons the file leaves
// the old content byte for byte: a failed append is cut back to the file's
// old length, a file it created is removed. A failed write is remembered:
// Close then raises even when the writer swallowed the first error. Append
// creates the file when it is missing, and only then: any other failure to
// open it raises. Text is 8-bit Windows-1252 by default;
// SetEncoding(TTextEncoding::Utf8) selects UTF-8 for the file.
// Reading accepts CR LF, LF and a lone CR as line end; WriteLn ends lines with
// CR LF. ReadChar delivers line-end characters as they stand and returns
// u'\x1A' at the end of the file. Failures of the file itself raise the
// stream errors: EFOpenError when it cannot be opened, EFCreateError when it
// cannot be created, EReadError and EWriteError. Using a file in the wrong
// mode, and a token that is no number, raise EInOutError.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kyn/platform/streams.h"
#include "kyn/platform/string.h"

namespace kyn {

enum class TTextEncoding { Windows1252, Utf8 };

class TTextFile {
 public:
  TTextFile() = default;
  ~TTextFile();
  TTextFile(const TTextFile&) = delete;
  TTextFile& operator=(const TTextFile&) = delete;

  void SetEncoding(TTextEncoding e) { FEncoding = e; }
  TTextEncoding Encoding() const { return FEncoding; }

  void Reset(const String& FileName);
  void Rewrite(const String& FileName);
  void Append(const String& FileName);
  // Back to the start of the file, open for reading.
  void Reset();
  void Close();

  bool IsOpen() const { return FMode != Mode::Closed; }
  bool IsReading() const { return FMode == Mode::Read; }
  const String& FileName() const { return FFileName; }

  // True when nothing is left to read.
  bool Eof();
  // True at a line end or at the end of the file.
  bool Eoln();
  // Reads the rest of the current line and steps over its line end.
  String ReadLn();
  // Reads one character (UTF-16 code unit).
  char16_t ReadChar();
  // Reads up to Max characters into Buf, exactly those that ReadChar would
  // deliver one by one (line ends as they stand); returns how many. Fewer
  // than Max only at the end of the file, 0 there.
  size_t ReadChars(char16_t* Buf, size_t Max);
  // Reads the current line as ReadLn does, but appends at most Max
  // characters of it to Line. True when the line ended (its line end is
  // stepped over) or the file did; false when Max characters were appended
  // and the line goes on, the next call continuing it.
  bool ReadLnPart(String& Line, size_t Max);
  // Steps over up to Count lines as that many calls of ReadLn would, each
  // while Eof is false, and returns how many lines it stepped over. Reads
  // block by block without building the lines, so a line of any length
  // costs no memory.
  int64_t SkipLines(int64_t Count);
  // Skips blanks, tabs and line ends, then reads an optionally signed decimal
  // integer token ending at white space or the end of the file. A malformed
  // token, or one whose value lies outside the 64-bit signed range, raises
  // EInOutError("Invalid numeric format"); 0 at the end of file.
  int64_t ReadInteger();

  void Write(StringView Text);
  void WriteLn(StringView Text = {});
  void Flush();

 private:
  enum class Mode { Closed, Read, Write };
  void RequireMode(Mode m) const;
  int PeekByte();  // -1 at end
  int GetByte();
  char16_t DecodeNext();
  bool FillBuffer();
  bool SkipLinesInBlock(int64_t& Left, bool& InLine);
  void Drop() noexcept;

  std::unique_ptr<TFileStream> FStream;
  String FFileName;
  Mode FMode = Mode::Closed;
  int FUncaught = 0;        // exceptions in flight when it was opened
  TTextEncoding FEncoding = TTextEncoding::Windows1252;
  std::vector<uint8_t> FBuf;
  size_t FBufPos = 0;
  bool FAtEnd = false;  // the stream has no more bytes; no further reads
  char16_t FPendingLow = 0;  // second half of a surrogate pair read from UTF-8
  std::string FOut;
};

}  // namespace kyn
