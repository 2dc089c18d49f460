// kyn rle encode|decode [FILE]: run-length coding of a file or of standard
// input, written to standard output. Binary-safe.
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "kyn/dstruct.h"
#include "kyn/platform/random.h"
#include "kyn/platform/streams.h"

namespace {

using kyn::TBytes;
using Chunk = std::span<const uint8_t>;

// 64 KiB serves as both the read chunk size and the coder's buffer length, which is why every full
// block from GetResult is written as exactly kBlock bytes.
constexpr int32_t kBlock = 1 << 16;

// Passes the bytes of FILE (standard input when empty or "-") to fn chunk by
// chunk.
void ForEachChunk(const std::string& file, const std::function<void(Chunk)>& fn) {
  // One buffer is reused for every read, so the Chunk passed to fn points into it and is valid
  // only during that call.
  std::vector<uint8_t> buf(kBlock);
  kyn::TFileStream in(kyn::cli::InputName(file), kyn::fmOpenRead);
  for (;;) {
    const int64_t n = in.Read(buf.data(), static_cast<int64_t>(buf.size()));
    // Ends at the end of the input (a count of 0) and also on any negative count.
    if (n <= 0) return;
    fn(Chunk(buf.data(), static_cast<size_t>(n)));
  }
}

void Write(const TBytes& block, int32_t n) {
  std::cout.write(reinterpret_cast<const char*>(block.data()), n);
}

// The order of steps matters: every chunk is fed first, full blocks are drained whenever Encode
// reports them, and Finish comes last to flush the rest, including a last block shorter than
// kBlock.
void Encode(const std::string& file) {
  kyn::TRLEncoder rle(nullptr);
  rle.SetBufLeng(kBlock);
  TBytes block;
  ForEachChunk(file, [&](Chunk c) {
    if (rle.Encode(c))
      while (rle.GetResult(block)) Write(block, kBlock);
  });
  // Finish is called repeatedly until it returns 0 or less, and each call yields n valid bytes at
  // the front of block.
  for (int32_t n; (n = rle.Finish(block)) > 0;) Write(block, n);
}

void Decode(const std::string& file) {
  kyn::TRLEncoder rle(nullptr);
  rle.SetBufLeng(kBlock);
  TBytes block;
  ForEachChunk(file, [&](Chunk c) {
    if (rle.Decode(c))
      while (rle.GetResult(block)) Write(block, kBlock);
  });
  for (int32_t n; (n = rle.FinishDecode(block)) > 0;) Write(block, n);
  // A state other than rlData after the final flush means the data stopped inside a run item. The
  // output is flushed first, so the bytes already decoded reach standard output before the failure
  // is reported.
  if (rle.DecodeState() != kyn::rlData) {
    std::cout.flush();
    throw kyn::cli::Failure("rle decode: the input ends inside a run item", kyn::cli::kExitNegative);
  }
}

const bool registered = kyn::cli::RegisterFamily("rle", [](CLI::App& app) {
  auto* rle = app.add_subcommand("rle", "Run-length coding (lead-in byte 0xA5) to standard output");
  rle->require_subcommand(1);
  // Both subcommands bind the same string, which is safe because require_subcommand(1) lets only
  // one of them run.
  auto file = std::make_shared<std::string>();
  auto* enc = rle->add_subcommand("encode", "Run-length encode FILE or standard input");
  enc->add_option("FILE", *file, "Input file (standard input when absent or -)");
  enc->callback([file] { Encode(*file); });
  auto* dec = rle->add_subcommand("decode", "Decode run-length coded FILE or standard input");
  dec->add_option("FILE", *file, "Input file (standard input when absent or -)");
  dec->callback([file] { Decode(*file); });
});

// Formats the bytes as two upper-case hex digits each, separated by single spaces; for example the
// bytes 0x0A and 0xFF become "0A FF".
std::string Hex(const TBytes& b) {
  std::ostringstream s;
  for (size_t i = 0; i < b.size(); ++i)
    s << (i ? " " : "") << std::hex << std::uppercase << std::setw(2) << std::setfill('0') << int(b[i]);
  return s.str();
}

std::string Bits(const kyn::TBitFld& f) {
  std::string s;
  for (int32_t i = 0; i <= f.Size(); ++i) s += f.GetBit(i) ? '1' : '0';
  return s;
}

void Demo(kyn::cli::DemoContext& ctx) {
  std::ostream& out = ctx.out;
  kyn::TBitFld bits(nullptr);
  bits.SetSize(23);
  for (int32_t i : {0, 3, 5, 6, 7, 8, 20}) bits.SetBit(i, true);
  out << "bit field, Size 23:      " << Bits(bits) << "  (" << bits.CountTrueBits()
      << " true, first at " << bits.FirstTrueBit() << ")\n";
  kyn::TBitFld mask(nullptr);
  mask.SetSize(23);
  for (int32_t i = 4; i <= 12; ++i) mask.SetBit(i, true);
  bits.CombineWith(&mask, kyn::loANDNot);
  out << "and not bits 4..12:      " << Bits(bits) << "\n";
  // The current seed is saved and restored around the fixed-seed fill, so the demo's random fill
  // repeats from run to run and the program's random state is left as it was.
  const uint32_t seed = kyn::RandSeed();
  kyn::RandSeed(2024);
  bits.RandomFill(25.0);
  kyn::RandSeed(seed);
  out << "random fill with 25 %:   " << Bits(bits) << "  (" << bits.CountTrueBits() << " true)\n";

  kyn::TFifo fifo(nullptr);
  fifo.SetSize(6);
  for (char c : std::string("abcde")) fifo.PutByte(static_cast<uint8_t>(c));
  out << "FIFO of Size 6 holds abcde (full); PutByte('f') " << (fifo.PutByte('f') ? "accepted" : "refused")
      << ", ForceByte('f') " << (fifo.ForceByte('f') ? "dropped the oldest" : "fit") << "\n";
  uint8_t first = 0;
  fifo.GetByte(first);
  fifo.LoadBack('X');
  std::string rest;
  for (uint8_t b; fifo.GetByte(b);) rest += static_cast<char>(b);
  out << "GetByte gives " << static_cast<char>(first) << ", then LoadBack('X') puts X in front: " << rest
      << "\n";

  kyn::TStringAccu words(nullptr);
  for (const char16_t* w : {u"to", u"be", u"or", u"not", u"to", u"be"}) words.Add(w);
  out << "word counts of \"to be or not to be\":";
  for (int32_t i = 1; i <= words.Size(); ++i)
    out << " " << kyn::cli::U8(words.Elem(i)) << "=" << words.Count(i);
  out << "\n";

  // The input mixes a long run, a single byte, a short run, the 0xA5 byte that the rle help names
  // as lead-in, and another run.
  const std::string text = "AAAAAAAAAAAABCCC\xA5wwwwwwww!";
  const TBytes in(text.begin(), text.end());
  kyn::TRLEncoder rle(nullptr);
  rle.Encode(in, static_cast<int32_t>(in.size()));
  TBytes coded;
  const int32_t n = rle.Finish(coded);
  // Finish returns how many bytes of coded are valid, so coded is cut to that length before it is
  // printed and decoded.
  coded.resize(static_cast<size_t>(n));
  out << "run-length coding of " << in.size() << " bytes " << Hex(in) << "\n  gives " << n << " bytes "
      << Hex(coded) << "\n";
  // Resets the coder so no state left from encoding carries into the decode.
  rle.Reset();
  rle.Decode(std::span<const uint8_t>(coded));
  TBytes back;
  // FinishDecode fills back and returns the decoded length, which trims back before it is compared
  // with in.
  back.resize(static_cast<size_t>(rle.FinishDecode(back)));
  out << "  and decodes back " << (back == in ? "to the same bytes" : "WRONGLY") << "\n";
}

const bool demo = kyn::cli::RegisterDemo(75, "Bit fields, FIFO and run-length coding", Demo);

}  // namespace
