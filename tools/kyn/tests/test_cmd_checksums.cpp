// kyn crc32 / crc16 / sha1 / ascii85 / comb / perm.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "kyn_runner.h"

using kyntest::RunKyn;

namespace {

// A folder in /tmp with a few files of different sizes and contents.
struct Files {
  Files() {
    std::string big;
    // The uint32_t product wraps, and shifting then truncating to char gives varied bytes, zero
    // and high ones included, over 300000 bytes.
    for (uint32_t i = 0; i < 300000; ++i) big += static_cast<char>((i * 7919u) >> 3);
    tmp.Put("empty", "");
    tmp.Put("digits", "123456789");
    tmp.Put("text with blank.txt", "The quick brown fox\njumps over the lazy dog\n");
    tmp.Put("big.bin", big);
    // The paths are kept in this fixed order so that kyn's output lines can be compared line by
    // line with sha1sum and the Python script.
    for (const char* name : {"empty", "digits", "text with blank.txt", "big.bin"}) paths.push_back(tmp.File(name));
  }
  kyntest::TempDir tmp;
  // This reference binds to tmp's path, so it must stay declared after tmp: members are
  // initialised in declaration order.
  const std::string& dir = tmp.Path();
  std::vector<std::string> paths;
};

// Standard output of a shell command.
std::string Shell(const std::string& cmd) {
  std::string out;
  // If popen fails, the result is empty; callers assert that it is not empty before comparing.
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), f)) > 0) out.append(buf.data(), n);
  pclose(f);
  return out;
}

std::string Quoted(const std::vector<std::string>& paths) {
  std::string s;
  // Single quotes keep "text with blank.txt" as one shell argument.
  for (const std::string& p : paths) s += " '" + p + "'";
  return s;
}

}  // namespace

TEST(CmdChecksums, StandardInputCheckValues) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // These are the check values for the nine ASCII digits; plain crc16 gives the same value as
  // zmodem, and ccitt a different one.
  const Case cases[] = {
      {{"crc32"}, "cbf43926  -\n"},
      {{"crc16"}, "31c3  -\n"},
      {{"crc16", "--mode", "zmodem"}, "31c3  -\n"},
      {{"crc16", "--mode", "ccitt"}, "29b1  -\n"},
      {{"sha1"}, "f7c3bc1d808e04732adf679965ccc34ca7ae3441  -\n"},
      {{"sha1", "-"}, "f7c3bc1d808e04732adf679965ccc34ca7ae3441  -\n"},
  };
  for (const Case& c : cases) {
    // The data comes on standard input, so each output line names "-".
    const auto r = RunKyn(c.args, "123456789");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out) << c.args[0];
  }
}

TEST(CmdChecksums, Sha1AgreesWithSha1sum) {
  Files f;
  std::vector<std::string> args{"sha1"};
  args.insert(args.end(), f.paths.begin(), f.paths.end());
  const auto r = RunKyn(args);
  EXPECT_EQ(r.status, 0) << r.err;
  // The whole output is compared, including the two-space separator that sha1sum uses.
  const std::string want = Shell("sha1sum" + Quoted(f.paths));
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(r.out, want);
}

TEST(CmdChecksums, Crc32AgreesWithZlib) {
  Files f;
  std::vector<std::string> args{"crc32"};
  args.insert(args.end(), f.paths.begin(), f.paths.end());
  const auto r = RunKyn(args);
  EXPECT_EQ(r.status, 0) << r.err;
  // This prints zlib's CRC-32 in the same "%08x  path" form as kyn, one line per file.
  const std::string want = Shell(
      "python3 -c 'import sys, zlib\nfor p in sys.argv[1:]:\n"
      "    print(\"%08x  %s\" % (zlib.crc32(open(p, \"rb\").read()), p))'" + Quoted(f.paths));
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(r.out, want);
}

TEST(CmdChecksums, UnreadableFilesAreReportedAndTheRestPrinted) {
  Files f;
  // The missing file comes first, yet digits is still printed: errors do not stop the other files,
  // but they turn the status to 2.
  const auto r = RunKyn({"crc32", f.dir + "/missing", f.dir + "/digits"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "cbf43926  " + f.dir + "/digits\n");
  EXPECT_NE(r.err.find("missing"), std::string::npos);
  EXPECT_EQ(RunKyn({"sha1", f.dir}).status, 2);  // a folder
}

TEST(CmdChecksums, Ascii85EncodeAndDecode) {
  auto r = RunKyn({"ascii85", "encode"}, "Man ");
  EXPECT_EQ(r.status, 0) << r.err;
  // The four bytes "Man " encode to one five-character group, then the "~>" end mark and a
  // newline.
  EXPECT_EQ(r.out, "9jqo^~>\n");
  // The decoder skips the newline, and the final two-character group yields the single byte "A".
  r = RunKyn({"ascii85", "decode"}, "9jqo^\n!b~>");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Man A");
  // Binary data through both directions, from a file.
  Files f;
  r = RunKyn({"ascii85", "encode", f.dir + "/big.bin"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto back = RunKyn({"ascii85", "decode"}, r.out);
  EXPECT_EQ(back.status, 0) << back.err;
  std::ifstream in(f.dir + "/big.bin", std::ios::binary);
  const std::string original((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(back.out == original);
  // Empty input encodes to the end mark alone.
  EXPECT_EQ(RunKyn({"ascii85", "encode"}).out, "~>\n");
}

TEST(CmdChecksums, Ascii85DecodeFailsOnBadInput) {
  // A space inside a group fails with status -1 and a 'z' inside a group with status -2; these
  // data errors exit with 1, while argument errors exit with 2.
  auto r = RunKyn({"ascii85", "decode"}, "9j o^~>");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("status -1"), std::string::npos) << r.err;
  r = RunKyn({"ascii85", "decode"}, "9zqo^~>");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("status -2"), std::string::npos) << r.err;
  EXPECT_EQ(RunKyn({"ascii85", "recode"}).status, 2);
  EXPECT_EQ(RunKyn({"ascii85"}).status, 2);
  EXPECT_EQ(RunKyn({"ascii85", "decode", "/nonexistent/kyn-file"}).status, 2);
}

TEST(CmdChecksums, CombinationsAndPermutations) {
  auto r = RunKyn({"comb", "2", "4"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Choosing 2 of 4 lists the six pairs in lexicographic order, numbered from 1.
  EXPECT_EQ(r.out, "1 2\n1 3\n1 4\n2 3\n2 4\n3 4\n");
  r = RunKyn({"comb", "3", "3"});
  EXPECT_EQ(r.out, "1 2 3\n");
  r = RunKyn({"perm", "3"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Permutations come in the order the tool makes them, not sorted, so the whole sequence of six
  // is fixed here.
  EXPECT_EQ(r.out, "1 2 3\n2 1 3\n2 3 1\n1 3 2\n3 1 2\n3 2 1\n");
  EXPECT_EQ(RunKyn({"perm", "1"}).out, "1\n");
  // Refused: k greater than n, zero, 256, a non-number, a missing count, and an unknown crc16
  // mode; each gives status 2, a message, and no output.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"comb", "3", "2"}, {"comb", "0", "4"}, {"comb", "2", "256"}, {"comb", "x", "4"},
        {"comb", "2"}, {"perm", "0"}, {"perm", "256"}, {"perm"}, {"crc16", "--mode", "kermit"}}) {
    const auto b = RunKyn(bad);
    EXPECT_EQ(b.status, 2) << bad[0] << " " << (bad.size() > 1 ? bad[1] : "");
    EXPECT_FALSE(b.err.empty());
    EXPECT_TRUE(b.out.empty());
  }
}

TEST(CmdChecksums, EverySubcommandHasHelp) {
  for (const char* sub : {"crc32", "crc16", "sha1", "ascii85", "comb", "perm"}) {
    const auto r = RunKyn({sub, "--help"});
    EXPECT_EQ(r.status, 0) << sub;
    // Each help text names its own subcommand.
    EXPECT_NE(r.out.find(sub), std::string::npos) << sub;
  }
}

TEST(CmdChecksums, DemoSection) {
  kyntest::TempDir tmp;
  const auto r = RunKyn({"demo", "--dir", tmp.File("out")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("## Checksums and encodings"), std::string::npos);
  EXPECT_NE(r.out.find("cbf43926"), std::string::npos);
  EXPECT_NE(r.out.find("read back: yes, 3 entries"), std::string::npos);
}
