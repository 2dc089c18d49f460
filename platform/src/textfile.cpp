/*
 * Reads and writes text files in UTF-8 or Windows-1252 over a TFileStream, with a 64 KiB byte
 * buffer for reading and an encoded output buffer for writing. Reading decodes to UTF-16 one
 * character at a time and hands out a supplementary character over two calls through FPendingLow.
 * Bytes that are characters of their own take bulk paths. Lines end at CR, LF or CR LF. Reset,
 * Rewrite and Append close any open file first; Close or the destructor flushes and commits
 * writes, and failures discard them.
 */
#include "kyn/platform/textfile.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "kyn/platform/bytescan.h"
#include "kyn/platform/numconv.h"

namespace kyn {

namespace {
constexpr size_t kTextBufSize = 64 * 1024;
}

TTextFile::~TTextFile() {
  // A new version or an append abandoned by an exception must not change the
  // file.
  if (FMode == Mode::Write && std::uncaught_exceptions() > FUncaught) {
    FStream->Discard();
    Drop();
    return;
  }
  try {
    Close();
  } catch (...) {
  }
}

void TTextFile::RequireMode(Mode m) const {
  if (FMode == Mode::Closed) throw EInOutError("File not open");
  if (FMode != m) throw EInOutError(m == Mode::Read ? "File not open for input" : "File not open for output");
}

void TTextFile::Reset(const String& FileName) {
  // Closing first flushes and commits a file open for writing; if that throws, the new file is
  // never opened.
  Close();
  FStream = std::make_unique<TFileStream>(FileName, fmOpenRead);
  FFileName = FileName;
  FMode = Mode::Read;
}

void TTextFile::Rewrite(const String& FileName) {
  Close();
  FStream = std::make_unique<TFileStream>(FileName, fmCreate);
  FFileName = FileName;
  FMode = Mode::Write;
  // Counts the exceptions already in flight, so the destructor discards only when a newer
  // exception unwinds it.
  FUncaught = std::uncaught_exceptions();
}

void TTextFile::Append(const String& FileName) {
  Close();
  FStream = std::make_unique<TFileStream>(FileName, fmAppend);
  FFileName = FileName;
  FMode = Mode::Write;
  FUncaught = std::uncaught_exceptions();
}

void TTextFile::Reset() {
  if (FMode == Mode::Closed) throw EInOutError("File not open");
  const String name = FFileName;
  Reset(name);
}

void TTextFile::Close() {
  if (FMode == Mode::Write) {
    try {
      Flush();
      FStream->Close();
    } catch (...) {
      // A failed flush or commit discards the new content and still leaves the file closed before
      // rethrowing.
      FStream->Discard();
      Drop();
      throw;
    }
  }
  // In read mode, or when already closed, Close only drops state.
  Drop();
}

void TTextFile::Drop() noexcept {
  FStream.reset();
  FMode = Mode::Closed;
  FBuf.clear();
  FBufPos = 0;
  FAtEnd = false;
  FPendingLow = 0;
  FOut.clear();
}

void TTextFile::Flush() {
  RequireMode(Mode::Write);
  if (!FOut.empty()) {
    FStream->WriteBuffer(FOut.data(), static_cast<int64_t>(FOut.size()));
    FOut.clear();
  }
  FStream->Flush();
}

bool TTextFile::FillBuffer() {
  FBuf.resize(kTextBufSize);
  // The stream's Read returns fewer bytes only at the end, so a short fill still holds data and 0
  // marks the end.
  const int64_t n = FStream->Read(FBuf.data(), static_cast<int64_t>(FBuf.size()));
  FBuf.resize(static_cast<size_t>(n));
  FBufPos = 0;
  FAtEnd = n <= 0;
  return n > 0;
}

int TTextFile::PeekByte() {
  // At the end, readers may ask again and again; answer without a read.
  if (FBufPos >= FBuf.size() && (FAtEnd || !FillBuffer())) return -1;
  return FBuf[FBufPos];
}

int TTextFile::GetByte() {
  const int b = PeekByte();
  if (b >= 0) ++FBufPos;
  return b;
}

char16_t TTextFile::DecodeNext() {
  if (FPendingLow) {
    const char16_t c = FPendingLow;
    FPendingLow = 0;
    return c;
  }
  const int b = GetByte();
  // Past the end a read yields 0x1A.
  if (b < 0) return u'\x1A';
  if (FEncoding == TTextEncoding::Windows1252) return AnsiCharToWide(static_cast<unsigned char>(b));
  if (b < 0x80) return static_cast<char16_t>(b);
  int len = 0;
  char32_t cp = 0, min = 0;
  if ((b & 0xE0) == 0xC0) { len = 2; cp = b & 0x1F; min = 0x80; }
  else if ((b & 0xF0) == 0xE0) { len = 3; cp = b & 0x0F; min = 0x800; }
  else if ((b & 0xF8) == 0xF0) { len = 4; cp = b & 0x07; min = 0x10000; }
  else return u'\uFFFD';
  for (int k = 1; k < len; ++k) {
    const int c = PeekByte();
    // A byte that breaks the sequence is left unread and starts the next character, so E2 41 gives
    // U+FFFD and then 'A'.
    if (c < 0 || (c & 0xC0) != 0x80) return u'\uFFFD';
    ++FBufPos;
    cp = (cp << 6) | (c & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return u'\uFFFD';
  if (cp < 0x10000) return static_cast<char16_t>(cp);
  cp -= 0x10000;
  // U+1F600 returns D83D now and leaves DE00 in FPendingLow for the next call; Eof, Eoln and the
  // line readers all check it.
  FPendingLow = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  return static_cast<char16_t>(0xD800 + (cp >> 10));
}

bool TTextFile::Eof() {
  RequireMode(Mode::Read);
  return FPendingLow == 0 && PeekByte() < 0;
}

bool TTextFile::Eoln() {
  RequireMode(Mode::Read);
  if (FPendingLow) return false;
  const int b = PeekByte();
  return b < 0 || b == '\r' || b == '\n';
}

String TTextFile::ReadLn() {
  RequireMode(Mode::Read);
  String line;
  for (;;) {
    if (!FPendingLow) {
      const int b = PeekByte();
      if (b < 0) break;
      if (b == '\n') { ++FBufPos; break; }
      if (b == '\r') {
        ++FBufPos;
        if (PeekByte() == '\n') ++FBufPos;
        break;
      }
      // Bytes that are characters of their own skip DecodeNext.
      if (FEncoding == TTextEncoding::Windows1252 || b < 0x80) {
        ++FBufPos;
        line += AnsiCharToWide(static_cast<unsigned char>(b));
        continue;
      }
    }
    line += DecodeNext();
  }
  return line;
}

char16_t TTextFile::ReadChar() {
  RequireMode(Mode::Read);
  return DecodeNext();
}

size_t TTextFile::ReadChars(char16_t* Buf, size_t Max) {
  RequireMode(Mode::Read);
  size_t got = 0;
  while (got < Max) {
    if (FPendingLow == 0) {
      if (FBufPos >= FBuf.size() && (FAtEnd || !FillBuffer())) break;
      // A run of bytes that are characters of their own, widened in bulk.
      const uint8_t* p = FBuf.data() + FBufPos;
      const size_t avail = std::min(FBuf.size() - FBufPos, Max - got);
      size_t k = 0;
      if (FEncoding == TTextEncoding::Windows1252) {
        for (; k < avail; ++k) Buf[got + k] = AnsiCharToWide(p[k]);
      } else {
        // In UTF-8 mode the run stops at the first byte of 0x80 or above. With k = 0 the loop
        // falls through to DecodeNext for that character.
        for (; k < avail && p[k] < 0x80; ++k) Buf[got + k] = p[k];
      }
      FBufPos += k;
      got += k;
      if (k > 0) continue;
    }
    Buf[got++] = DecodeNext();
  }
  return got;
}

// Appends to Line up to Max units. True means the line end or file end was reached and consumed;
// false means Max came first and the line is unfinished.
bool TTextFile::ReadLnPart(String& Line, size_t Max) {
  RequireMode(Mode::Read);
  for (size_t taken = 0;;) {
    if (!FPendingLow) {
      const int b = PeekByte();
      if (b < 0) return true;
      if (b == '\n') {
        ++FBufPos;
        return true;
      }
      if (b == '\r') {
        ++FBufPos;
        if (PeekByte() == '\n') ++FBufPos;
        return true;
      }
    }
    // The line-end check comes before the Max check, so a line of exactly Max units still returns
    // true.
    if (taken == Max) return false;
    // The characters up to the next line end or non-ASCII byte, in bulk.
    if (!FPendingLow && (FEncoding == TTextEncoding::Windows1252 || FBuf[FBufPos] < 0x80)) {
      const uint8_t* p = FBuf.data() + FBufPos;
      const size_t avail = std::min(FBuf.size() - FBufPos, Max - taken);
      size_t k = 0;
      if (FEncoding == TTextEncoding::Windows1252) {
        while (k < avail && p[k] != '\n' && p[k] != '\r') ++k;
        const size_t at = Line.size();
        Line.resize(at + k);
        for (size_t j = 0; j < k; ++j) Line[at + j] = AnsiCharToWide(p[j]);
      } else {
        while (k < avail && p[k] < 0x80 && p[k] != '\n' && p[k] != '\r') ++k;
        Line.append(p, p + k);
      }
      FBufPos += k;
      taken += k;
      continue;
    }
    Line += DecodeNext();
    ++taken;
  }
}

// Counts the line ends of the rest of the buffer while they are fewer than
// Left and consumes the buffer; InLine tells whether characters follow the
// last line end. Otherwise (the block holds the line end that makes Left
// zero) leaves it to the caller and returns false.
bool TTextFile::SkipLinesInBlock(int64_t& Left, bool& InLine) {
  const uint8_t* p = FBuf.data() + FBufPos;
  const size_t n = FBuf.size() - FBufPos;
  // Line ends are LF plus CR minus CR LF pairs: "a\r\nb\nc\r" has 2 LF, 2 CR and 1 pair, so 3
  // ends.
  const size_t lf = CountByte(p, n, '\n');
  const size_t cr = CountByte(p, n, '\r');
  size_t pairs = 0;
  for (size_t i = 0; cr > 0 && i < n; ++i) {
    const auto* at = static_cast<const uint8_t*>(std::memchr(p + i, '\r', n - i));
    if (at == nullptr) break;
    i = static_cast<size_t>(at - p);
    if (i + 1 < n && p[i + 1] == '\n') ++pairs;
  }
  const auto ends = static_cast<int64_t>(lf + cr - pairs);
  // Equality also returns false, because the end that finishes the skip must be consumed exactly,
  // by the caller.
  if (ends >= Left) return false;
  Left -= ends;
  // The caller has checked PeekByte, so the rest of the block is not empty and p[n - 1] exists.
  const uint8_t last = p[n - 1];
  InLine = last != '\n' && last != '\r';
  FBufPos = FBuf.size();
  // A CR LF split between two blocks is one line end.
  if (last == '\r' && PeekByte() == '\n') ++FBufPos;
  return true;
}

int64_t TTextFile::SkipLines(int64_t Count) {
  RequireMode(Mode::Read);
  if (Count <= 0) return 0;
  int64_t left = Count;
  // A pending second half of a surrogate pair belongs to the current line.
  bool inLine = FPendingLow != 0;
  FPendingLow = 0;
  while (left > 0 && PeekByte() >= 0) {
    if (SkipLinesInBlock(left, inLine)) continue;
    // The last lines to skip end in this block: step over them one by one.
    while (left > 0 && PeekByte() >= 0) {
      const uint8_t* p = FBuf.data() + FBufPos;
      const size_t n = FBuf.size() - FBufPos;
      size_t k = 0;
      while (k < n && p[k] != '\n' && p[k] != '\r') ++k;
      FBufPos += k;
      // No line end in the rest of the block means all of it belongs to the current line, and the
      // next pass refills.
      if (k == n) {
        inLine = true;
        continue;
      }
      ReadLn();  // only the line end is left of the line
      inLine = false;
      --left;
    }
  }
  // A last line without a line end.
  if (left > 0 && inLine) --left;
  // Skipping 5 lines of "a\nb" counts one line end plus the unfinished "b", and returns 2.
  return Count - left;
}

int64_t TTextFile::ReadInteger() {
  RequireMode(Mode::Read);
  int b;
  while ((b = PeekByte()) == ' ' || b == '\t' || b == '\r' || b == '\n') ++FBufPos;
  // End of file with no token returns 0 rather than throwing.
  if (b < 0) return 0;
  std::string tok;
  while ((b = PeekByte()) >= 0 && b != ' ' && b != '\t' && b != '\r' && b != '\n') {
    tok += static_cast<char>(b);
    ++FBufPos;
    // Collection stops after 65 bytes, leaving the rest of a longer token for the next read.
    if (tok.size() > 64) break;
  }
  int64_t v = 0;
  // Malformed and out-of-range tokens alike are errors.
  if (!ParseInteger(tok, v)) throw EInOutError("Invalid numeric format");
  return v;
}

void TTextFile::Write(StringView Text) {
  RequireMode(Mode::Write);
  if (FEncoding == TTextEncoding::Utf8) FOut += StringToUtf8(Text);
  else FOut += StringToAnsi(Text);
  // Encoded text collects in FOut and goes to the stream once it reaches 64 KiB; Flush sends the
  // rest.
  if (FOut.size() >= kTextBufSize) {
    FStream->WriteBuffer(FOut.data(), static_cast<int64_t>(FOut.size()));
    FOut.clear();
  }
}

void TTextFile::WriteLn(StringView Text) {
  Write(Text);
  // Every line ends with CR LF, whatever the platform.
  Write(u"\r\n");
}

}  // namespace kyn
