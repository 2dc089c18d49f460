// The readers that take one byte at a time leave every stream where reading
// byte by byte leaves it. On the library's repositionable streams they read
// ahead in blocks and seek back; here each reader runs over those streams
// and over a pipe-like stream (no seeking, so nothing may be read ahead), and
// the results and positions must agree call by call.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kyn/streams.h"
#include "kyntest/tempdir.h"

using namespace kyn;

namespace {

// Delivers its bytes in order and cannot seek; any seek other than to the
// current position fails, as on a pipe.
class TPipeLikeStream : public TStream {
 public:
  explicit TPipeLikeStream(std::string Bytes) : FBytes(std::move(Bytes)) {}
  int64_t Read(void* Buffer, int64_t Count) override {
    const int64_t n = std::min<int64_t>(Count, static_cast<int64_t>(FBytes.size()) - FPos);
    if (n <= 0) return 0;
    std::memcpy(Buffer, FBytes.data() + FPos, static_cast<size_t>(n));
    FPos += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override {
    if (Offset != 0 || Origin != TSeekOrigin::soCurrent) throw EStreamError(u"the stream cannot seek");
    return FPos;
  }
  int64_t Size() override { return static_cast<int64_t>(FBytes.size()); }
  void SetSize(int64_t) override {}

 private:
  std::string FBytes;
  int64_t FPos = 0;
};

// One call of a reader, its results as text.
using TReader = std::string (*)(TStream&);

std::string Tag(TStream& s) {
  String attrs, enclosed;
  const int32_t i = ReadNextTagInStream(s, {u"a", u"data", u"x"}, attrs, enclosed);
  return std::to_string(i) + "|" + StringToUtf8(attrs) + "|" + StringToUtf8(enclosed);
}

std::string XmlTag(TStream& s) {
  TXMLTag t;
  if (!ReadXMLTag(s, t)) return "none";
  return StringToUtf8(t.Name) + "|" + StringToUtf8(t.Text) + "|" + std::to_string(t.Attributes.size());
}

std::string Number(TStream& s) {
  const double v = ScanStreamFPNum(s, true, 3);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%a", v);
  return buf;
}

std::string Line(TStream& s) {
  bool eos = false;
  return StringToUtf8(ReadLnStream(s, eos, lemCRLF)) + (eos ? "|end" : "");
}

// Runs the readers in turn over the input on every kind of stream and
// compares each call's results and the position after it with the pipe.
void CheckAgainstPipe(const std::string& input, const std::vector<TReader>& readers) {
  const kyntest::TempFile temp(input, "readahead");
  const std::string& path = temp.Path();
  TPipeLikeStream pipe(input);
  TStringStream str{std::string_view(input)};
  TMemoryStream mem;
  mem.WriteBuffer(input.data(), static_cast<int64_t>(input.size()));
  mem.SetPosition(0);
  {
    TFileStream file(Utf8ToString(path), fmOpenRead);
    TStream* const streams[] = {&str, &mem, &file};
    for (size_t call = 0; pipe.Position() < pipe.Size() && call < 10000; ++call) {
      const TReader read = readers[call % readers.size()];
      const std::string expected = read(pipe);
      for (TStream* s : streams) {
        ASSERT_EQ(read(*s), expected) << StringToUtf8(s->ClassName()) << " call " << call;
        ASSERT_EQ(s->Position(), pipe.Position()) << StringToUtf8(s->ClassName()) << " call " << call;
      }
    }
  }
}

// Text from a small alphabet rich in markup and number characters, so that
// tags, end tags and numbers fall across the block boundaries.
std::string RandomText(std::mt19937& rng, size_t size) {
  static const char* const pieces[] = {"<a>", "</a>", "</A>", "<data k=\"1\">", "</data>", "<x/>", "<!-- c -->",
                                       "1.5", "-2e3", ",25", " ", "\r\n", "e", "<", ">", "/", "7", "text"};
  std::uniform_int_distribution<size_t> pick(0, std::size(pieces) - 1);
  std::string s;
  while (s.size() < size) s += pieces[pick(rng)];
  return s;
}

}  // namespace

TEST(ReadAhead, PositionsMatchTheBytewiseReadingOnFixedInputs) {
  const std::string inputs[] = {
      "",
      "<a>1</a> <data k=\"2\">2</data>tail",
      "<a>1<a>2</a>3</a>rest<x/>",
      "1.5 -2.25e2 3,5 x 7E 8e+ 12",
      "<data>" + std::string(20000, 'q') + "</DATA>after",
      "<a>" + std::string(8191, '>') + "</a>" + std::string(9000, '<'),
      "line one\r\nline two\r\n<a>x</a>",
  };
  for (const std::string& in : inputs) {
    SCOPED_TRACE(in.substr(0, 40));
    CheckAgainstPipe(in, {Tag});
    CheckAgainstPipe(in, {XmlTag});
    CheckAgainstPipe(in, {Number});
    CheckAgainstPipe(in, {Tag, Number, Line, XmlTag});
  }
}

TEST(ReadAhead, PositionsMatchTheBytewiseReadingOnRandomInputs) {
  std::mt19937 rng(16);
  for (int round = 0; round < 12; ++round) {
    const std::string in = RandomText(rng, round < 6 ? 300 : 30000);
    SCOPED_TRACE(round);
    CheckAgainstPipe(in, {Tag});
    CheckAgainstPipe(in, {Number, Tag, XmlTag});
  }
}
