// Byte streams and text files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "kyn/platform.h"
#include "kyntest/tempdir.h"

using namespace kyn;

namespace {

// Tests of named files, each in a fresh folder.
class InFolder : public ::testing::Test {
 protected:
  // Name turns the path of leaf in the temporary folder into the library's String by way of UTF-8,
  // as the streams and text files expect. Slurp and Put work on raw bytes, so checks see exactly
  // what was written.
  String Name(const char* leaf) const { return Utf8ToString(tmp_.File(leaf)); }
  std::string Slurp(const char* leaf) const { return tmp_.Read(leaf); }
  void Put(const char* leaf, const std::string& bytes) const { tmp_.Put(leaf, bytes); }
  // Members are initialised in declaration order, so tmp_ must stay above dir_: dir_ is built from
  // tmp_.Path().
  const kyntest::TempDir tmp_{"platform"};
  const std::string dir_ = tmp_.Path();
};

}  // namespace

// Trace: "hello" gives size 5. Writing "!" at position 8 gives size 9 and zero-fills bytes 5 to 7.
// From position 3, Read asks for 16 and returns the 6 bytes left without throwing. From position 7
// only 2 bytes remain, so ReadBuffer of 5 throws. Seek(-2, soEnd) lands on 9 - 2 = 7.
TEST(MemoryStream, ReadWriteSeekAndShortReads) {
  TMemoryStream m;
  m.WriteBuffer("hello", 5);
  EXPECT_EQ(m.Size(), 5);
  m.Seek(8, TSeekOrigin::soBeginning);  // past the end: a write fills the gap
  m.WriteBuffer("!", 1);
  EXPECT_EQ(m.Size(), 9);
  EXPECT_EQ(m.Bytes()[6], 0);
  m.SetPosition(3);
  char buf[16];
  EXPECT_EQ(m.Read(buf, 16), 6);
  m.SetPosition(7);
  EXPECT_THROW(m.ReadBuffer(buf, 5), EReadError);
  EXPECT_THROW(m.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
  EXPECT_EQ(m.Seek(-2, TSeekOrigin::soEnd), 7);
  // Positions beyond 64 bits are stream errors.
  EXPECT_THROW(m.Seek(INT64_MAX, TSeekOrigin::soEnd), EStreamError);
  // Seeking to INT64_MAX is accepted, but writing one byte there would pass the 64-bit limit, so
  // the write throws and the size stays 9.
  m.Seek(INT64_MAX, TSeekOrigin::soBeginning);
  EXPECT_THROW(m.WriteBuffer("x", 1), EWriteError);
  EXPECT_EQ(m.Size(), 9);
  TMemoryStream other;
  // A negative count to CopyFrom is a read error.
  EXPECT_THROW(other.CopyFrom(m, -1), EReadError);
}

TEST(FileStream, LoadsAndCopiesAPipeWhole) {
  // The first run uses LoadFromStream and the second CopyFrom with count 0, which copies up to the
  // end (100000 bytes). A pipe has no size and cannot seek, so both must read until the writer
  // closes.
  for (const bool copy : {false, true}) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const std::string text(100000, 'p');
    // The writer runs alongside the reader because a pipe holds only a limited amount. It sends
    // pieces of at most 777 bytes, so reads get short pieces. Closing fds[1] is what gives the
    // reader its end of file.
    std::thread writer([&] {
      for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(fds[1], text.data() + done, std::min<size_t>(text.size() - done, 777));
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
      close(fds[1]);
    });
    // /dev/fd/N opens the pipe's read end by name, through the same path as an ordinary file.
    TFileStream pipe(Utf8ToString("/dev/fd/" + std::to_string(fds[0])), fmOpenRead);
    TMemoryStream m;
    if (copy) {
      EXPECT_EQ(m.CopyFrom(pipe, 0), 100000);
    } else {
      m.LoadFromStream(pipe);
    }
    // The writer is joined before the read end is closed, so it never writes into a closed pipe.
    writer.join();
    close(fds[0]);
    EXPECT_EQ(std::string(m.Bytes().begin(), m.Bytes().end()), text) << copy;
  }
}

// ReadSome returns what has arrived instead of waiting for the full count. Trace: after "second",
// a request for 3 gives "sec", the next call gives the remaining "ond", and with the writer closed
// a further call gives 0.
TEST(FileStream, ReadSomeReturnsWhatAPipeHasReady) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  TFileStream pipe(Utf8ToString("/dev/fd/" + std::to_string(fds[0])), fmOpenRead);
  char buf[64];
  ASSERT_EQ(write(fds[1], "first", 5), 5);
  // The writer stays open: only what has arrived comes back.
  EXPECT_EQ(pipe.ReadSome(buf, sizeof buf), 5);
  EXPECT_EQ(std::string(buf, 5), "first");
  ASSERT_EQ(write(fds[1], "second", 6), 6);
  close(fds[1]);
  EXPECT_EQ(pipe.ReadSome(buf, 3), 3);
  EXPECT_EQ(pipe.ReadSome(buf + 3, sizeof buf), 3);
  EXPECT_EQ(std::string(buf, 6), "second");
  EXPECT_EQ(pipe.ReadSome(buf, sizeof buf), 0);
  close(fds[0]);
}

// Each character becomes one Windows-1252 byte: ä is 0xE4, € is 0x80, and U+0100 has no byte, so
// it is stored as '?'. DataText decodes the bytes, so € comes back but U+0100 stays '?'.
TEST(StringStream, HoldsTextOneBytePerCharacter) {
  TStringStream s(String(u"\u00E4\u20AC\u0100"));
  EXPECT_EQ(s.DataString(), "\xE4\x80?");
  EXPECT_EQ(s.DataText(), u"\u00E4\u20AC?");
}

// Byte i holds 'a' + i % 26. Index 99 is 'v' (99 % 26 = 21) and index 103 is 'z' (25); XYZ
// overwrites 100 to 102. The block closes f so its bytes are in the file before Slurp.
TEST_F(InFolder, FileStreamMixesBufferedReadsWritesAndSeeks) {
  {
    TFileStream f(Name("a.bin"), fmCreate);
    std::string big(200000, 'x');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
    f.WriteBuffer(big.data(), static_cast<int64_t>(big.size()));
    // Size must count bytes still held in the write buffer, not only those already in the file.
    EXPECT_EQ(f.Size(), 200000);  // pending bytes count
    f.SetPosition(100);
    f.WriteBuffer("XYZ", 3);
    f.SetPosition(99);
    char b[5] = {};
    // The read must see the bytes just overwritten at position 100, even though they may still be
    // buffered.
    f.ReadBuffer(b, 5);  // reads across the overwritten bytes
    EXPECT_EQ(std::string(b, 5), "vXYZz");
    // Seeking to the end and writing appends at 200000, which gives 200003 bytes.
    f.Seek(0, TSeekOrigin::soEnd);
    f.WriteBuffer("END", 3);
  }
  const std::string all = Slurp("a.bin");
  ASSERT_EQ(all.size(), 200003u);
  EXPECT_EQ(all.substr(99, 5), "vXYZz");
  EXPECT_EQ(all.substr(200000), "END");

  TFileStream r(Name("a.bin"), fmOpenRead);
  std::string got;
  char c;
  while (r.Read(&c, 1) == 1) got += c;  // one byte per call, as readers do
  EXPECT_EQ(got, all);
  // The stream was opened with fmOpenRead, so a write is rejected with EWriteError.
  EXPECT_THROW(r.WriteBuffer("x", 1), EWriteError);
}

TEST_F(InFolder, FileStreamOpenFailuresArePlatformErrors) {
  EXPECT_THROW(TFileStream(Name("missing"), fmOpenRead), EFOpenError);
  EXPECT_THROW(TFileStream(Name("no/such/dir/x"), fmCreate), EFCreateError);
  // A directory opened for reading fails like a missing file.
  EXPECT_THROW(TFileStream(Utf8ToString(dir_), fmOpenRead), EFOpenError);
}

// CRLF, LF and a lone CR each end one line, "\r\n\r\n" gives an empty line, and the last line
// needs no line end. Byte 0xE4 reads as ä, so the default encoding is the 8-bit one.
TEST_F(InFolder, TextFileReadsEveryLineEndAndCharacters) {
  Put("t.txt", std::string("one\r\ntwo\nthree\rfour\xE4\r\n\r\nlast"));
  TTextFile f;
  f.Reset(Name("t.txt"));
  std::vector<String> lines;
  while (!f.Eof()) lines.push_back(f.ReadLn());
  EXPECT_EQ(lines, (std::vector<String>{u"one", u"two", u"three", u"four\u00E4", u"", u"last"}));
  // Reset with no name reopens the same file at its start, and ReadChar returns the line-end
  // characters CR and LF themselves.
  f.Reset();
  String chars;
  for (int i = 0; i < 5; ++i) chars += f.ReadChar();
  EXPECT_EQ(chars, u"one\r\n");
  f.Close();
  EXPECT_THROW(f.ReadLn(), EInOutError);
}

// Trace: in the default encoding ä€ is written as E4 80, and every line ends in CRLF. The UTF-8
// append adds 😀 as four bytes, and Append creates a file that is missing.
TEST_F(InFolder, TextFileWritesCrLfInEitherEncodingAndAppends) {
  TTextFile w;
  w.Rewrite(Name("w.txt"));
  w.WriteLn(u"\u00E4\u20AC");
  w.Write(u"x");
  w.Close();
  EXPECT_EQ(Slurp("w.txt"), "\xE4\x80\r\nx");
  w.SetEncoding(TTextEncoding::Utf8);
  w.Append(Name("w.txt"));
  w.WriteLn(u"\U0001F600");
  w.Close();
  EXPECT_EQ(Slurp("w.txt"), "\xE4\x80\r\nx\xF0\x9F\x98\x80\r\n");
  w.Append(Name("new.txt"));  // created when missing
  w.WriteLn(u"n");
  w.Close();
  EXPECT_EQ(Slurp("new.txt"), "n\r\n");

  TTextFile r;
  r.SetEncoding(TTextEncoding::Utf8);
  r.Reset(Name("w.txt"));
  // E4 80 is no valid UTF-8, and the pair decodes to a single U+FFFD.
  EXPECT_EQ(r.ReadLn(), u"\uFFFD");  // the 8-bit bytes are no UTF-8
  EXPECT_EQ(r.ReadLn(), u"x\U0001F600");
  // A file opened with Reset is read-only for Write.
  EXPECT_THROW(r.Write(u"no"), EInOutError);
}

// Tokens are separated by blanks, TAB and line ends, and a leading + is accepted. 99999999999 is
// beyond 32 bits. "12x" is a bad token: it throws and is used up, so the file is at its end, where
// ReadInteger returns 0 without throwing.
TEST_F(InFolder, TextFileReadsIntegerTokens) {
  Put("n.txt", "  12 -7\r\n+3\n\t99999999999 12x");
  TTextFile f;
  f.Reset(Name("n.txt"));
  EXPECT_EQ(f.ReadInteger(), 12);
  EXPECT_EQ(f.ReadInteger(), -7);
  EXPECT_EQ(f.ReadInteger(), 3);
  EXPECT_EQ(f.ReadInteger(), 99999999999);
  EXPECT_THROW(f.ReadInteger(), EInOutError);
  EXPECT_TRUE(f.Eof());
  EXPECT_EQ(f.ReadInteger(), 0);
}

// Each case uses a fresh file. The limits themselves are valid, leading zeros included. Every bad
// token must throw yet use up only itself, so the " 5" after it still reads as 5.
TEST_F(InFolder, TextFileIntegerRange) {
  // Tokens at and beyond the 64-bit limits, each followed by a good token
  // that must still be read after the error.
  struct Case {
    const char* token;
    bool valid;
    int64_t value;
  } const cases[] = {
      {"9223372036854775807", true, INT64_MAX},
      {"-9223372036854775808", true, INT64_MIN},
      {"0009223372036854775807", true, INT64_MAX},
      {"9223372036854775808", false, 0},
      {"-9223372036854775809", false, 0},
      {"18446744073709551619", false, 0},  // 3 after a 64-bit wrap
      {"99999999999999999999999", false, 0},
  };
  for (const auto& c : cases) {
    Put("r.txt", std::string(c.token) + " 5");
    TTextFile f;
    f.Reset(Name("r.txt"));
    if (c.valid) EXPECT_EQ(f.ReadInteger(), c.value) << c.token;
    else EXPECT_THROW(f.ReadInteger(), EInOutError) << c.token;
    EXPECT_EQ(f.ReadInteger(), 5) << c.token;
  }
}

namespace {

// Texts whose line ends and multi-byte characters fall on the edges of the
// reading blocks (64 KiB), in both encodings.
std::vector<std::string> BlockEdgeTexts() {
  const size_t block = 64 * 1024;
  std::vector<std::string> texts = {"", "a", "one\r\ntwo\nthree\rfour\xE4\r\n\r\nlast", "x\r", "\n\n\r\r\n"};
  // With before = block - 1, CR is the last byte of the first 64 KiB block and LF the first byte
  // of the next. With block - 3, the four-byte 😀 is split 3 + 1 across the edge.
  for (const size_t before : {block - 3, block - 2, block - 1, block}) {
    texts.push_back(std::string(before, 'a') + "\r\nb\xf0\x9f\x98\x80\rc\n");
    texts.push_back(std::string(before, 'a') + "\xf0\x9f\x98\x80\xc3\xa9\n\n" + std::string(block, 'z'));
  }
  std::string many;
  // 30000 lines, cycling through CRLF, é with LF, and a lone CR, make 120000 bytes across several
  // blocks.
  for (int i = 0; i < 30000; ++i) many += i % 3 == 0 ? "line\r\n" : i % 3 == 1 ? "\xc3\xa9\n" : "cr\r";
  texts.push_back(many);
  return texts;
}

// What ReadLn gives line by line.
std::vector<String> LinesOf(TTextFile& f) {
  std::vector<String> lines;
  while (!f.Eof()) lines.push_back(f.ReadLn());
  return lines;
}

}  // namespace

// ReadChar one at a time and ReadLn line by line give the reference results, and each bulk reader
// must give the same.
TEST_F(InFolder, TextFileBulkReadsGiveWhatSingleReadsGive) {
  for (const TTextEncoding enc : {TTextEncoding::Utf8, TTextEncoding::Windows1252}) {
    for (const std::string& text : BlockEdgeTexts()) {
      Put("t.txt", text);
      TTextFile f;
      f.SetEncoding(enc);
      f.Reset(Name("t.txt"));
      String chars;
      while (!f.Eof()) chars += f.ReadChar();
      f.Reset();
      const std::vector<String> lines = LinesOf(f);

      // ReadChars in pieces of odd sizes.
      f.Reset();
      String bulk;
      // Pieces of 1, 4, 13, 40 and so on; the first short read means the end of the file.
      for (size_t piece = 1;; piece = piece * 3 + 1) {
        std::vector<char16_t> buf(piece);
        const size_t n = f.ReadChars(buf.data(), piece);
        bulk.append(buf.data(), n);
        if (n < piece) break;
      }
      EXPECT_EQ(bulk, chars) << text.size();

      // ReadLnPart with small and large limits.
      for (const size_t max : {size_t{1}, size_t{7}, size_t{1} << 20}) {
        f.Reset();
        std::vector<String> parts;
        while (!f.Eof()) {
          String line;
          while (!f.ReadLnPart(line, max)) ASSERT_LE(line.size() % max, max);
          parts.push_back(line);
        }
        EXPECT_EQ(parts, lines) << text.size() << " max " << max;
      }

      // SkipLines, then the lines after it.
      for (const int64_t skip : {int64_t{0}, int64_t{1}, int64_t{2}, int64_t{29999}, int64_t{1} << 40}) {
        f.Reset();
        const int64_t expected = std::min<int64_t>(skip, static_cast<int64_t>(lines.size()));
        ASSERT_EQ(f.SkipLines(skip), expected) << text.size() << " skip " << skip;
        EXPECT_EQ(LinesOf(f), std::vector<String>(lines.begin() + expected, lines.end())) << text.size();
      }
      // In the middle of a line, the rest of it counts as a line.
      if (text.size() > 1 && text[0] != '\r' && text[0] != '\n') {
        f.Reset();
        f.ReadChar();
        EXPECT_EQ(f.SkipLines(1 << 30), static_cast<int64_t>(lines.size())) << text.size();
      }
      f.Close();
    }
  }
}

// Starts at offsets 1 and 15 and sizes up to 65000 exercise unaligned and partial blocks. The
// values i * 7 % 251 lie in 0..250, so byte 255 never occurs and its count must be 0.
TEST(ByteScan, CountsEveryOccurrence) {
  std::string bytes;
  for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 7 % 251);
  for (const unsigned char b : {0, 10, 13, 250, 255}) {
    for (const size_t offset : {size_t{0}, size_t{1}, size_t{15}}) {
      for (const size_t size : {size_t{0}, size_t{17}, size_t{4095}, size_t{65000}}) {
        const size_t want = static_cast<size_t>(
            std::count(bytes.begin() + offset, bytes.begin() + offset + size, static_cast<char>(b)));
        EXPECT_EQ(CountByte(bytes.data() + offset, size, b), want) << int(b) << " " << offset << " " << size;
      }
    }
  }
  // More than 255 equal bytes in a row overflow no counter.
  const std::string same(100000, '\n');
  EXPECT_EQ(CountByte(same.data(), same.size(), '\n'), same.size());
}
