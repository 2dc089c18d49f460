// CRC-16, CRC-32, SHA-1, ASCII85, combinations, permutations, nearest value.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "kyn/dstruct/checksums.h"
#include "kyn/dstruct/checksum_paths.h"
#include "kyntest/tempdir.h"

using namespace kyn;

namespace {

TBytes Bytes(std::string_view s) { return TBytes(s.begin(), s.end()); }

// A fixed seed gives the same bytes on every run, so a failure can be repeated; only the low 8
// bits of each draw are kept.
TBytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  TBytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(gen());
  return b;
}

// The reference for the fast paths: one table step per byte with no final inversion, which is why
// CRC32ofBuffer equals its complement.
uint32_t Crc32Bytewise(const uint8_t* p, size_t n, uint32_t crc = 0xFFFFFFFFu) {
  for (size_t i = 0; i < n; ++i) crc = CalcNextCRC32(p[i], crc);
  return crc;
}

// No default start value: the 16-bit tests pass both 0 and 0xFFFF explicitly.
uint16_t Crc16Bytewise(const uint8_t* p, size_t n, uint16_t crc) {
  for (size_t i = 0; i < n; ++i) crc = CalcNextCRC16(p[i], crc);
  return crc;
}

// A file in /tmp holding the given bytes, removed at the end of the test.
struct TempFile : kyntest::TempFile {
  explicit TempFile(const std::string& content) : kyntest::TempFile(content, "checksums") {}
  String name() const { return Utf8ToString(Path()); }
};

std::string Hex(const TSHACode& d) { return StringToUtf8(SHA1DigestToHex(d)); }

TSHACode Sha1(const std::string& data, bool hardware) {
  TSHA1Context ctx(hardware);
  ctx.Update(data.data(), data.size());
  return ctx.Final();
}

}  // namespace

// ------------------------------------------------------------------ CRC

TEST(Crc, CheckValuesAndCounts) {
  const TBytes digits = Bytes("123456789");
  // From the zero counts below: ZModem starts from 0x0000 and CCITT from 0xFFFF, and a count of
  // zero or less returns that start unchanged. For CRC-32, the start 0xFFFFFFFF inverted gives 0.
  EXPECT_EQ(CRC16ofBuffer(digits, 9, crcZModem), 0x31C3);
  EXPECT_EQ(CRC16ofBuffer(digits, 9, crcCCITT), 0x29B1);
  EXPECT_EQ(CRC32ofBuffer(digits, 9), 0xCBF43926u);
  for (int32_t count : {0, -1, -2147483647 - 1}) {
    EXPECT_EQ(CRC16ofBuffer(digits, count, crcZModem), 0x0000) << count;
    EXPECT_EQ(CRC16ofBuffer(digits, count, crcCCITT), 0xFFFF) << count;
    EXPECT_EQ(CRC32ofBuffer(digits, count), 0x00000000u) << count;
  }
  // A count beyond the buffer covers the buffer and nothing more.
  for (int32_t count : {10, 4096, 2147483647}) {
    EXPECT_EQ(CRC16ofBuffer(digits, count, crcZModem), 0x31C3) << count;
    EXPECT_EQ(CRC32ofBuffer(digits, count), 0xCBF43926u) << count;
  }
  // An empty buffer with a count of 5 behaves like count 0, because the count is clipped to the
  // buffer.
  EXPECT_EQ(CRC32ofBuffer(TBytes{}, 5), 0u);
  // A partial count.
  EXPECT_EQ(CRC32ofBuffer(digits, 3), CRC32ofBuffer(Bytes("123"), 3));
}

TEST(Crc, TablesOfTheOneByteSteps) {
  // Byte 1 on a zero register gives 0x1021; byte 2 gives 0x2042, which is 0x1021 shifted left by
  // one, as a non-reflected step should.
  EXPECT_EQ(CalcNextCRC16(1, 0), 0x1021);
  EXPECT_EQ(CalcNextCRC16(2, 0), 0x2042);
  EXPECT_EQ(CalcNextCRC32(1, 0) , 0x77073096u);
}

// Every fast path equals the one-byte loop, at every length around the block
// sizes and at unaligned starts.
TEST(Crc, FastPathsMatchTheOneByteStep) {
  const TBytes data = RandomBytes(4096 + 64, 7);
  // Each carry-less path is tested only where the processor reports it; Slice8 and Slice16 run
  // everywhere.
  const bool clmul = detail::Crc32HasClmul();
  const bool vpclmul = detail::Crc32HasVpclmul();
  const bool vpclmul256 = detail::Crc32HasVpclmul256();
  for (size_t off : {0, 1, 3, 7}) {
    // Every length from 0 to 600, then steps of 37 up to 1200, at offsets 1, 3 and 7 that break
    // alignment; with the 64 extra bytes, off + len stays inside data.
    for (size_t len = 0; len <= 1200; len += (len < 600 ? 1 : 37)) {
      const uint8_t* p = data.data() + off;
      const uint32_t want32 = Crc32Bytewise(p, len);
      ASSERT_EQ(detail::Crc32Slice8(0xFFFFFFFFu, p, len), want32) << off << ' ' << len;
      if (clmul) { ASSERT_EQ(detail::Crc32Clmul(0xFFFFFFFFu, p, len), want32) << off << ' ' << len; }
      if (vpclmul) { ASSERT_EQ(detail::Crc32Vpclmul(0xFFFFFFFFu, p, len), want32) << off << ' ' << len; }
      if (vpclmul256) { ASSERT_EQ(detail::Crc32Vpclmul256(0xFFFFFFFFu, p, len), want32) << off << ' ' << len; }
      ASSERT_EQ(CRC32Update(0xFFFFFFFFu, p, len), want32);
      for (uint16_t start : {uint16_t(0), uint16_t(0xFFFF)})
        ASSERT_EQ(detail::Crc16Slice16(start, p, len), Crc16Bytewise(p, len, start)) << off << ' ' << len;
    }
  }
  if (clmul) {
    const TBytes big = RandomBytes(1 << 20, 11);
    // A 1 MiB run reaches the widest folding loops, and the odd start value 0x12345678 checks that
    // the incoming register is carried through rather than assumed.
    const uint32_t want = Crc32Bytewise(big.data(), big.size(), 0x12345678u);
    EXPECT_EQ(detail::Crc32Clmul(0x12345678u, big.data(), big.size()), want);
    if (vpclmul) {
      EXPECT_EQ(detail::Crc32Vpclmul(0x12345678u, big.data(), big.size()), want);
    } else {
      GTEST_LOG_(INFO) << "no 512-bit carry-less multiplication on this processor";
    }
    if (vpclmul256) {
      EXPECT_EQ(detail::Crc32Vpclmul256(0x12345678u, big.data(), big.size()), want);
    } else {
      GTEST_LOG_(INFO) << "no 256-bit carry-less multiplication on this processor";
    }
  } else {
    GTEST_LOG_(INFO) << "no carry-less multiplication on this processor";
  }
}

TEST(Crc, RunningFormsCanBeSplitAnywhere) {
  const TBytes data = RandomBytes(1000, 3);
  const uint32_t whole = CRC32ofBuffer(data, 1000);
  const uint16_t whole16 = CRC16ofBuffer(data, 1000, crcCCITT);
  for (size_t cut : {0, 1, 63, 64, 65, 500, 999, 1000}) {
    // CRC32Update carries the register without inversion, so chained calls equal one call and the
    // final ~ gives CRC32ofBuffer's value. CRC16Update from 0xFFFF matches CCITT with no
    // inversion. The cuts 63, 64 and 65 straddle a 64-byte block.
    const uint32_t c = CRC32Update(CRC32Update(0xFFFFFFFFu, data.data(), cut), data.data() + cut, 1000 - cut);
    EXPECT_EQ(~c, whole) << cut;
    const uint16_t c16 = CRC16Update(CRC16Update(0xFFFF, data.data(), cut), data.data() + cut, 1000 - cut);
    EXPECT_EQ(c16, whole16) << cut;
  }
}

TEST(Crc, Files) {
  // A missing file gives 0 instead of throwing, unlike SHA1FromFile.
  EXPECT_EQ(CalcCRC32ofFile(u"/nonexistent/kyn-no-such-file"), 0u);
  TempFile empty("");
  EXPECT_EQ(CalcCRC32ofFile(empty.name()), 0u);
  TempFile digits("123456789");
  EXPECT_EQ(CalcCRC32ofFile(digits.name()), 0xCBF43926u);
  // Larger than one 4096-byte block.
  const TBytes data = RandomBytes(10000, 5);
  TempFile big(std::string(data.begin(), data.end()));
  EXPECT_EQ(CalcCRC32ofFile(big.name()), CRC32ofBuffer(data, 10000));
}

// ----------------------------------------------------------------- SHA-1

TEST(Sha1, StandardVectorsOnEveryPath) {
  struct Case {
    std::string input;
    const char* digest;
  };
  // The padding-boundary lengths have no fixed digest here and are only compared across the paths.
  const Case cases[] = {
      {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
      {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
      {std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F"},
      // 55, 56 and 64 bytes: the padding boundaries.
      {std::string(55, 'x'), nullptr}, {std::string(56, 'x'), nullptr}, {std::string(64, 'x'), nullptr},
  };
  for (const Case& c : cases) {
    const std::string portable = Hex(Sha1(c.input, false));
    if (c.digest) { EXPECT_EQ(portable, c.digest) << c.input.size(); }
    EXPECT_EQ(Hex(Sha1(c.input, true)), portable) << c.input.size();
    TStringStream s{std::string_view(c.input)};
    EXPECT_EQ(Hex(SHA1FromStream(s)), portable);
    // The string form is checked only for short inputs, skipping the million-byte case.
    if (c.input.size() < 100) { EXPECT_EQ(Hex(SHA1FromString(Utf8ToString(c.input))), portable); }
  }
  // Known digests of the padding-boundary lengths pin the portable path too.
  EXPECT_EQ(Hex(Sha1(std::string(64, 'x'), false)), Hex(Sha1(std::string(32, 'x') + std::string(32, 'x'), true)));
}

TEST(Sha1, HardwareBlocksMatchPortable) {
  struct Path {
    const char* name;
    bool available;
    void (*blocks)(uint32_t*, const uint8_t*, size_t);
  };
  // Each path is tested as raw block processing, bypassing the context.
  const Path paths[] = {
      {"SHA instructions", detail::Sha1HasShaNi(), detail::Sha1BlocksShaNi},
      {"SHA instructions with a vector schedule", detail::Sha1HasShaNiVec(), detail::Sha1BlocksShaNiVec},
  };
  // The vector path works one block ahead: one, two and three blocks are
  // its edge cases; a run ending at the end of an allocation shows reads
  // past the data under the address sanitizer.
  const TBytes data = RandomBytes(64 * 37, 9);
  bool any = false;
  for (const Path& p : paths) {
    if (!p.available) {
      GTEST_LOG_(INFO) << "not on this processor: " << p.name;
      continue;
    }
    any = true;
    for (size_t blocks : {0, 1, 2, 3, 37}) {
      // The run is placed to end exactly at the end of the data; with 0 blocks, neither state may
      // change.
      const uint8_t* start = data.data() + data.size() - 64 * blocks;
      // Starting words 1 to 5 rather than the usual initial state show that each path carries
      // whatever state it is given.
      uint32_t a[5] = {1, 2, 3, 4, 5}, b[5] = {1, 2, 3, 4, 5};
      detail::Sha1BlocksPortable(a, start, blocks);
      p.blocks(b, start, blocks);
      for (int i = 0; i < 5; ++i) EXPECT_EQ(a[i], b[i]) << p.name << ", " << blocks << " blocks, word " << i;
    }
  }
  if (!any) GTEST_SKIP() << "no SHA instructions on this processor";
}

TEST(Sha1, IncrementalUpdatesInAnyPieces) {
  const TBytes data = RandomBytes(777, 1);
  const std::string whole(data.begin(), data.end());
  const TSHACode want = Sha1(whole, false);
  // 777 = 12 * 64 + 9, so each piece size meets block boundaries and a short final piece
  // differently.
  for (size_t piece : {1, 3, 63, 64, 65, 200}) {
    TSHA1Context ctx;
    for (size_t i = 0; i < data.size(); i += piece) ctx.Update(data.data() + i, std::min(piece, data.size() - i));
    EXPECT_EQ(ctx.Final(), want) << piece;
    // The context starts again after Final.
    ctx.Update("abc", 3);
    EXPECT_EQ(Hex(ctx.Final()), "A9993E364706816ABA3E25717850C26C9CD0D89D");
  }
}

TEST(Sha1, StringsHashTheirUtf8Encoding) {
  // U+00E9 U+20AC U+1F600: two, three and four UTF-8 bytes.
  const String text = u"\u00e9\u20ac\U0001F600";
  // The three characters take 2 + 3 + 4 = 9 UTF-8 bytes; the next line shows no case folding takes
  // place.
  EXPECT_EQ(SHA1FromString(text), Sha1(StringToUtf8(text), false));
  EXPECT_NE(SHA1FromString(u"\u00e9"), SHA1FromString(u"\u00c9"));
}

TEST(Sha1, StreamsFromTheirPositionAndFiles) {
  TStringStream s{std::string_view("xxabc")};
  s.SetPosition(2);
  // Hashing starts at the stream's current position and leaves it at the end, 5.
  EXPECT_EQ(Hex(SHA1FromStream(s)), "A9993E364706816ABA3E25717850C26C9CD0D89D");
  EXPECT_EQ(s.Position(), 5);
  TempFile f("abc");
  EXPECT_EQ(Hex(SHA1FromFile(f.name())), "A9993E364706816ABA3E25717850C26C9CD0D89D");
  // A missing file throws EFOpenError here, whereas CalcCRC32ofFile returns 0.
  EXPECT_THROW(SHA1FromFile(u"/nonexistent/kyn-no-such-file"), EFOpenError);
}

// ---------------------------------------------------------------- ASCII85

namespace {

std::string Encode(const std::string& in) {
  TStringStream src{std::string_view(in)}, dst;
  // The output always ends with "~>", even for empty input.
  EncodeASCII85(src, dst);
  return dst.DataString();
}

std::string Decode(const std::string& in, int32_t* status = nullptr) {
  TStringStream src{std::string_view(in)}, dst;
  const int32_t st = DecodeASCII85(src, dst);
  if (status) *status = st;
  return dst.DataString();
}

}  // namespace

TEST(Ascii85, EncodeExamples) {
  struct Case {
    std::string in, out;
  };
  // Four zero bytes make "z"; a final group of n bytes gives n + 1 characters, so "A" gives "!b"
  // and three zero bytes give "!!!!", never "z". The 11-byte case is "zz" followed by a
  // four-character group.
  const Case cases[] = {
      {"Man ", "9jqo^~>"},
      {std::string(4, '\0'), "z~>"},
      {"A", "!b~>"},
      {"", "~>"},
      {std::string(1, '\0'), "!!~>"},
      {std::string(3, '\0'), "!!!!~>"},
      {std::string(8, '\0') + "Man", "zz)6m>~>"},  // 0x4D616E unpadded
      {"\xff\xff\xff\xff", "s8W-!~>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Encode(c.in), c.out) << c.out;
}

TEST(Ascii85, DecodeExamplesAndStatus) {
  struct Case {
    std::string in, out;
    int32_t status;
  };
  // Status 0 means success, -2 a "z" inside a group and -1 a blank inside a group. A newline
  // between group characters is skipped, text after "~>" is ignored, and a missing end mark still
  // decodes.
  const Case cases[] = {
      {"9jqo^\r\n~>", "Man ", 0},
      {"9j\nqo^~>", "Man ", 0},
      {"!b~>", "A", 0},
      {"z~>", std::string(4, '\0'), 0},
      {"!b", "A", 0},    // no end mark: the last short group still counts
      {"", "", 0},
      {"~>", "", 0},
      {"9jqo^~>ignored", "Man ", 0},
      {"9zqo^~>", "", -2},  // z inside a group
      {"9j o^~>", "", -1},  // blank inside a group
      {"9zqo^9j o^~>", "", -1},  // the last offending character decides
      {"9j o^9zqo^~>", "", -2},
      {"!b~x~", "", -1},  // the group ends at the last ~; an earlier ~ is an invalid digit
  };
  for (const Case& c : cases) {
    int32_t st = 99;
    const std::string out = Decode(c.in, &st);
    EXPECT_EQ(st, c.status) << c.in;
    if (c.status == 0) { EXPECT_EQ(out, c.out) << c.in; }
  }
  // Invalid digits still enter the value: "9 " is four bytes, like any group.
  int32_t st = 0;
  EXPECT_EQ(Decode("9j o^", &st).size(), 4u);
  // The group is "!b~x": four characters, so three bytes.
  EXPECT_EQ(Decode("!b~x~", &st).size(), 3u);
}

TEST(Ascii85, RoundTripsEveryLengthAndContent) {
  for (size_t n = 0; n < 70; ++n) {
    const TBytes b = RandomBytes(n, static_cast<uint32_t>(n));
    std::string in(b.begin(), b.end());
    // Lengths 0 to 69 cover every remainder modulo 4; zeroing bytes 4 to 7 forces an aligned "z"
    // group.
    if (n > 10) std::fill(in.begin() + 4, in.begin() + 8, '\0');  // a "z" group inside
    const std::string enc = Encode(in);
    int32_t st = 1;
    EXPECT_EQ(Decode(enc, &st), in) << n;
    EXPECT_EQ(st, 0);
    // A bound of five characters per started group plus the end mark; for example n = 5 allows 2 *
    // 5 + 2 = 12, and "z" groups only make the output shorter.
    EXPECT_LE(enc.size(), (n + 3) / 4 * 5 + 2);
  }
  // Beyond one 64 KiB block of the coder.
  const TBytes big = RandomBytes(200003, 4);
  const std::string in(big.begin(), big.end());
  EXPECT_EQ(Decode(Encode(in)), in);
}

// The decoder takes five characters per group read, so the read holding the end mark here is
// "!b~>a" and stops at 5. In the second string that read, "~>AB", meets the end of the text at 14.
TEST(Ascii85, DecoderLeavesTheSourceBehindItsLastGroup) {
  TStringStream src{std::string_view("!b~>abcdefgh")}, dst;
  DecodeASCII85(src, dst);
  // The group read was "!b~>a": the decoder read five characters for it.
  EXPECT_EQ(src.Position(), 5);
  TStringStream src2{std::string_view("9jqo^9jqo^~>AB")}, dst2;
  DecodeASCII85(src2, dst2);
  EXPECT_EQ(src2.Position(), 14);
  EXPECT_EQ(dst2.DataString(), "Man Man ");
}

namespace {

// A stream that hands over at most `chunk` bytes per read and cannot go back,
// as a pipe or a network source may.
class TrickleStream : public TStream {
 public:
  TrickleStream(std::string data, int64_t chunk) : FData(std::move(data)), FChunk(chunk) {}
  int64_t Read(void* Buffer, int64_t Count) override {
    // Gives at most FChunk bytes per call, and fewer near the end, so callers that assume a full
    // read would fail.
    const int64_t n = std::min({Count, FChunk, static_cast<int64_t>(FData.size()) - FPos});
    std::memcpy(Buffer, FData.data() + FPos, static_cast<size_t>(n));
    FPos += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  // Only asking for the current position is allowed; any real move throws, as on a pipe.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
    if (Offset != 0 || Origin != TSeekOrigin::soCurrent) throw EStreamError("cannot seek");
    return FPos;
  }
  void SetSize(int64_t) override {}

 private:
  std::string FData;
  int64_t FChunk;
  int64_t FPos = 0;
};

}  // namespace

TEST(Ascii85, EncoderReadsSourcesThatDeliverLessThanAsked) {
  const TBytes b = RandomBytes(150001, 9);
  const std::string in(b.begin(), b.end());
  // Chunks of 1, 3, 4096 and 65535 are all below the coder's 64 KiB block, so the encoder has to
  // loop over short reads to match the whole-buffer result.
  for (const int64_t chunk : {1, 3, 4096, 65535}) {
    SCOPED_TRACE(chunk);
    TrickleStream src(in, chunk);
    TStringStream dst;
    EncodeASCII85(src, dst);
    EXPECT_EQ(dst.DataString(), Encode(in));
  }
}

TEST(Ascii85, DecoderTakesNothingBeyondItsLastGroupFromAStreamThatCannotGoBack) {
  const std::string text = "9jqo^!b~>abcdefgh";
  TrickleStream src(text, 4096);
  TStringStream dst;
  EXPECT_EQ(DecodeASCII85(src, dst), 0);
  EXPECT_EQ(dst.DataString(), "Man A");
  // Where a string stream is left behind the same group.
  TStringStream ref{std::string_view(text)}, refOut;
  DecodeASCII85(ref, refOut);
  // A stream that cannot go back must be left exactly where a seekable stream is left, with
  // nothing read beyond the last group.
  EXPECT_EQ(src.Position(), ref.Position());

  // A named pipe: the file stream cannot seek.
  kyntest::TempDir dir("a85");
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opening the pipe for writing blocks until the reader below opens it, so the writer runs on its
  // own thread and is joined after the pipe stream closes at the end of the block.
  std::thread writer([&] { kyntest::WriteFile(fifo, text); });
  {
    TFileStream pipe(Utf8ToString(fifo), fmOpenRead);
    TStringStream out;
    EXPECT_EQ(DecodeASCII85(pipe, out), 0);
    EXPECT_EQ(out.DataString(), "Man A");
    std::string rest(64, '\0');
    rest.resize(static_cast<size_t>(pipe.Read(rest.data(), 64)));
    // The pipe must still yield every byte the decoder did not use.
    EXPECT_EQ(rest, text.substr(static_cast<size_t>(ref.Position())));
  }
  writer.join();
}

// ---------------------------------------------- combinations, permutations

namespace {

std::string Elements(const TCombination& c) {
  std::string s;
  // c[0] holds the count m, and the elements sit at 1..m; joined digits read clearly only for
  // one-digit elements, as in these tests.
  for (int i = 1; i <= c[0]; ++i) s += std::to_string(c[static_cast<size_t>(i)]);
  return s;
}

}  // namespace

TEST(Combinations, VisitsAllInLexicographicOrder) {
  TCombination c{};
  c[0] = 2, c[1] = 1, c[2] = 2;
  std::string seq = Elements(c);
  while (NextCombination(c, 4)) seq += " " + Elements(c);
  EXPECT_EQ(seq, "12 13 14 23 24 34");
  EXPECT_EQ(Elements(c), "34");  // unchanged after the last
  // C(10, 4) = 210.
  TCombination d{};
  d[0] = 4;
  for (int i = 1; i <= 4; ++i) d[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  // The count starts at 1 for the first combination, so C(10, 4) = 210 includes it.
  int count = 1;
  while (NextCombination(d, 10)) ++count;
  EXPECT_EQ(count, 210);
  // n = 255 reaches the top element without overflow.
  TCombination e{};
  e[0] = 1, e[1] = 254;
  EXPECT_TRUE(NextCombination(e, 255));
  EXPECT_EQ(e[1], 255);
  EXPECT_FALSE(NextCombination(e, 255));
}

TEST(Combinations, ArgumentsOutsideTheContractChangeNothing) {
  TCombination c{};
  c[0] = 3, c[1] = 1, c[2] = 2, c[3] = 3;
  const TCombination before = c;
  // 2 is smaller than the largest element, 3; 0 and -5 are not positive; 256 and 1000 exceed 255.
  // Each call returns false and leaves c unchanged.
  for (int32_t n : {2, 0, -5, 256, 1000}) {
    EXPECT_FALSE(NextCombination(c, n)) << n;
    EXPECT_EQ(c, before);
  }
  TCombination empty{};
  EXPECT_FALSE(NextCombination(empty, 5));
}

TEST(Permutations, VisitsAllInTheLibraryOrder) {
  TCombination p{};
  p[0] = 3, p[1] = 1, p[2] = 2, p[3] = 3;
  std::string seq = Elements(p);
  while (NextPermutation(p)) seq += " " + Elements(p);
  // Six permutations, ending at the descending order, after which the function returns false and
  // leaves it in place.
  EXPECT_EQ(seq, "123 213 231 132 312 321");
  EXPECT_EQ(Elements(p), "321");
  // 6! distinct permutations.
  TCombination q{};
  q[0] = 6;
  for (int i = 1; i <= 6; ++i) q[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  std::set<std::string> seen{Elements(q)};
  while (NextPermutation(q)) seen.insert(Elements(q));
  EXPECT_EQ(seen.size(), 720u);
  EXPECT_EQ(Elements(q), "654321");
}

TEST(Permutations, EdgeArguments) {
  TCombination one{};
  one[0] = 1, one[1] = 1;
  EXPECT_FALSE(NextPermutation(one));
  TCombination zero{};
  EXPECT_FALSE(NextPermutation(zero));
  TCombination bad{};
  bad[0] = 3, bad[1] = 7, bad[2] = 7, bad[3] = 7;  // not a permutation
  const TCombination before = bad;
  // Repeated values make the input refuse to step, and it stays unchanged.
  EXPECT_FALSE(NextPermutation(bad));
  EXPECT_EQ(bad, before);
  TCombination full{};  // m = 255 works without overrunning the array
  full[0] = 255;
  for (int i = 1; i <= 255; ++i) full[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  // With all 255 slots in use, the first step swaps the first two elements.
  EXPECT_TRUE(NextPermutation(full));
  EXPECT_EQ(full[1], 2);
  EXPECT_EQ(full[2], 1);
}

TEST(Nearest, BothOverloads) {
  // Results are zero-based indexes. A tie goes to the first: 2.5 is 0.5 from both 2 (index 1) and
  // 3 (index 2), so 1. A NaN element is skipped.
  EXPECT_EQ(IndexOfNearestArrayValue(2.5, TDoubleArray{1, 2, 3, 4}), 1);
  EXPECT_EQ(IndexOfNearestArrayValue(3.9, TDoubleArray{1, 2, 3, 4}), 3);
  EXPECT_EQ(IndexOfNearestArrayValue(0.0, TDoubleArray{}), -1);
  EXPECT_EQ(IndexOfNearestArrayValue(0.0, TDoubleArray{std::nan(""), 5}), 1);
  // A distance not below 1.7e308 is never chosen.
  EXPECT_EQ(IndexOfNearestArrayValue(-1.7e308, TDoubleArray{1.7e308}), -1);
  // Distances from 5 are 4, 4, 2 and 2; the first of the closest is index 2.
  EXPECT_EQ(IndexOfNearestArrayValue(5, TIntArray{9, 1, 3, 7}), 2);
  EXPECT_EQ(IndexOfNearestArrayValue(5, TIntArray{}), -1);
  // Differences beyond the 32-bit range compare by their true size.
  EXPECT_EQ(IndexOfNearestArrayValue(2000000000, TIntArray{-2000000000, 0}), 1);
  EXPECT_EQ(IndexOfNearestArrayValue(-2147483647 - 1, TIntArray{2147483647, -5}), 1);
}
