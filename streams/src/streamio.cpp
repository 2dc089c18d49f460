#include "kyn/streams/streamio.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>

#include "kyn/kynbase/fpscan.h"
#include "kyn/stringl/textmatcher.h"
#include "readahead.h"

namespace kyn {

namespace {

constexpr int64_t kWriteBlock = 4096;
constexpr int64_t kReadBlock = 256;

// One byte from the stream; false when the read delivered nothing.
bool ReadByte(TStream& s, uint8_t& b) { return s.Read(&b, 1) > 0; }

// Reads Count raw bytes into a zeroed buffer; Error tells whether they all came.
void ReadRaw(TStream& s, uint8_t* buf, int64_t Count, bool& Error) {
  std::memset(buf, 0, static_cast<size_t>(Count));
  try {
    s.ReadBuffer(buf, Count);
    Error = false;
  } catch (...) {
    Error = true;  // the bytes that arrived stay in the buffer
  }
}

}  // namespace

// ------------------------------------------------------------------ writers

void WriteStringStream(TStream& OutStream, StringView Text) {
  if (Text.empty()) return;
  uint8_t buf[kWriteBlock];
  int64_t n = 0;
  for (char16_t c : Text) {
    buf[n++] = static_cast<uint8_t>(c & 0xFF);
    if (n == kWriteBlock) {
      OutStream.WriteBuffer(buf, n);
      n = 0;
    }
  }
  OutStream.WriteBuffer(buf, n);
}

void WriteLnStream(TStream& OutStream, StringView Text) {
  WriteStringStream(OutStream, Text);
  static constexpr uint8_t kCRLF[2] = {13, 10};
  OutStream.WriteBuffer(kCRLF, 2);
}

void WriteExtendedToStream(TStream& OutStream, long double Value) {
  uint8_t buf[sizeof(long double)];
  std::memcpy(buf, &Value, sizeof Value);
  OutStream.WriteBuffer(buf, 10);  // the x87 format occupies the first 10 bytes
}

void WriteLongintToStream(TStream& OutStream, int32_t Value) {
  const auto u = static_cast<uint32_t>(Value);
  const uint8_t buf[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8),
                          static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 24)};
  OutStream.WriteBuffer(buf, 4);
}

// ------------------------------------------------------------------ readers

String ReadLnStream(TStream& InStream, bool& EndOfStream, int32_t Mode) {
  String line;
  EndOfStream = false;
  bool ended = false;
  uint8_t cur = 0;
  while (!ended) {
    const uint8_t prev = cur;
    if (!ReadByte(InStream, cur)) {
      EndOfStream = true;
      break;
    }
    if (cur >= 32 || cur == 9) {
      line += static_cast<char16_t>(cur);
      continue;
    }
    switch (Mode) {
      case lemLF: ended = cur == 10; break;
      case lemCR: ended = cur == 13; break;
      case lemCROrLF: ended = cur == 10 || cur == 13; break;
      case lemLFCR: ended = cur == 13 && prev == 10; break;
      case lemCRLF: ended = cur == 10 && prev == 13; break;
      default: break;
    }
  }
  return line;
}

long double ReadExtendedFromStream(TStream& InStream, bool& Error) {
  uint8_t buf[sizeof(long double)];
  ReadRaw(InStream, buf, 10, Error);
  std::memset(buf + 10, 0, sizeof buf - 10);
  long double v;
  std::memcpy(&v, buf, sizeof v);
  return v;
}

double ReadDoubleFromStream(TStream& InStream, bool& Error) {
  uint8_t buf[8];
  ReadRaw(InStream, buf, 8, Error);
  uint64_t u = 0;
  for (int i = 7; i >= 0; --i) u = (u << 8) | buf[i];
  double v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

int32_t ReadLongintFromStream(TStream& InStream, bool& Error) {
  uint8_t buf[4];
  ReadRaw(InStream, buf, 4, Error);
  const uint32_t u = buf[0] | (uint32_t{buf[1]} << 8) | (uint32_t{buf[2]} << 16) | (uint32_t{buf[3]} << 24);
  return static_cast<int32_t>(u);
}

bool FindInStream(TStream& InStream, uint8_t B) {
  uint8_t c;
  while (ReadByte(InStream, c))
    if (c == B) return true;
  return false;
}

String StreamAsString(TStream& InStream) {
  String text;
  uint8_t buf[kReadBlock];
  for (;;) {
    const int64_t n = InStream.Read(buf, kReadBlock);
    for (int64_t i = 0; i < n; ++i) text += static_cast<char16_t>(buf[i]);
    if (n < kReadBlock) break;
  }
  return text;
}

String ReadStreamUntil(TStream& InStream, StringView Target, int32_t& ErrCode) {
  ErrCode = -1;
  TTextMatcher matcher(Target);
  const int64_t start = InStream.Position();
  String text;
  // Index of the last character of the first occurrence, once one is seen.
  int64_t found = -1;
  uint8_t buf[kReadBlock];
  for (;;) {
    const int64_t n = InStream.Read(buf, kReadBlock);
    if (n > 0) {
      const size_t before = text.size();
      text.resize(before + static_cast<size_t>(n));
      std::copy(buf, buf + n, text.begin() + static_cast<std::ptrdiff_t>(before));
      const uint8_t* p = buf;
      if (matcher.FeedUntilMatch(p, buf + n)) found = static_cast<int64_t>(before) + (p - buf) - 1;
    }
    if (n < kReadBlock || found >= 0) break;
  }
  if (found >= 0) {
    ErrCode = 0;
    text.resize(static_cast<size_t>(found + 1));
    InStream.SetPosition(start + found + 1);
  }
  return text;
}

int32_t CountLinesInStream(TStream& InStream) {
  uint32_t count = 0;
  uint8_t c;
  while (ReadByte(InStream, c))
    if (c == 10) ++count;
  return static_cast<int32_t>(count);
}

// ------------------------------------------------------------ number scanning

int32_t ScanStreamDecimal(TStream& InStream) {
  uint8_t c = ' ';
  bool ok = true;
  while (ok && (c == ' ' || c == 10 || c == 13)) ok = ReadByte(InStream, c);
  bool neg = false;
  if (ok && c == '-') {
    neg = true;
    ok = ReadByte(InStream, c);
  } else if (ok && c == '+') {
    ok = ReadByte(InStream, c);
  }
  uint32_t v = 0;
  while (ok && c >= '0' && c <= '9') {
    v = v * 10u + static_cast<uint32_t>(c - '0');
    ok = ReadByte(InStream, c);
  }
  return static_cast<int32_t>(neg ? 0u - v : v);
}

namespace {

// The stream scanner differs from the text scanner in two points: TAB, LF
// and CR are white, and after the exponent marker or its sign any other
// character is an error ("1.5Ex" reads as 0), since the stream cannot give
// the characters back.
constexpr TFPScanRules kStreamRules = {
    {
        {},                                                          // unused
        {4, 2, 1, 3, kFPError, kFPError},                            // 1 start
        {4, kFPError, kFPError, 3, kFPError, kFPError},              // 2 after a sign
        {4, 9, 9, 3, kFPExpOrComplete, 9},                           // 3 integer digits
        {kFPError, 9, 9, 5, kFPExpOrComplete, 9},                    // 4 after the separator
        {kFPError, 9, 9, 5, kFPExpOrComplete, 9},                    // 5 fraction digits
        {kFPError, 7, kFPError, 8, kFPError, kFPError},              // 6 after the exponent mark
        {kFPError, kFPError, kFPError, 8, kFPError, kFPError},       // 7 after the exponent sign
        {9, 9, 9, 8, 9, 9},                                          // 8 exponent digits
    },
    true,
};

// The bytes of a stream; a failed read (the end) counts as the letter Z.
struct TStreamSource {
  TReadAhead& Bytes;
  uint8_t Next() {
    uint8_t c;
    return Bytes.Next(c) ? c : static_cast<uint8_t>('Z');
  }
};

}  // namespace

double ScanStreamFPNum(TStream& InStream, bool ExpAllowed, int32_t DecSepMode) {
  TReadAhead bytes(InStream);
  if (!bytes.Fill()) return 0;  // at the end the machine stops at once, with 0
  // A number that ends inside the block read takes the short path; the
  // character ending it is read, as the machine reads it.
  const uint8_t* stop;
  double fast;
  if (ScanUsualFPNumber(bytes.Cur(), bytes.End(), true, ExpAllowed, DecSepMode, stop, fast) && stop < bytes.End()) {
    bytes.Take(static_cast<size_t>(stop - bytes.Cur()) + 1);
    bytes.Finish();
    return fast;
  }
  TStreamSource src{bytes};
  const double v = ScanFPNumber(src, kStreamRules, ExpAllowed, DecSepMode);
  bytes.Finish();
  return v;
}

}  // namespace kyn
