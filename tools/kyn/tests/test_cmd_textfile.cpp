// kyn textfile type|lines|asc|detect|find.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kyn_runner.h"

using kyntest::RunKyn;
using kyntest::TempDir;

TEST(KynTextfile, Subcommands) {
  TempDir dir;
  const std::string asc = dir.Put("h.asc", "Test\r\n 5 \r\n7 rows\r\ntrue\tfalse  FALSE True\r\n1 2\r\n");
  const std::string lfAsc = dir.Put("lf.asc", "Test\n5\n7\nTRUE FALSE FALSE TRUE\n");
  const std::string bad = dir.Put("bad.asc", "Test\nx\n7\nTRUE FALSE FALSE TRUE\n");
  const std::string utf8 = dir.Put("u.txt", "\xEF\xBB\xBF" "eins\r\nzwei \xC3\x84RGER\r\n");
  const std::string ansi = dir.Put("a.txt", "eins\r\nzwei \xC4RGER");
  // With several inputs each type is prefixed by its name; "-" is standard input, here detected as
  // RTF.
  const kyntest::CliCase cases[] = {
      {{"textfile", "type", utf8}, "", 0, "tftUTF8\n"},
      {{"textfile", "type", ansi, "-"}, "{\\rtf1", 0, ansi + ": tftUnknown\n-: tftRTF\n"},
      {{"textfile", "lines", asc}, "", 0, "5\n"},
      {{"textfile", "lines", "-"}, "a\nb\rc", 0, "3\n"},
      {{"textfile", "asc", asc}, "", 0, "result: 0\nheader: Test\ncounts: 5 7\nflags: TRUE FALSE FALSE TRUE\n"},
      {{"textfile", "asc", "--stream", asc}, "", 1,
       "result: -3\nheader: Test\ncounts: 5 7\nflags: TRUE FALSE FALSE FALSE\n"},
      {{"textfile", "asc", "--stream", lfAsc}, "", 0,
       "result: 0\nheader: Test\ncounts: 5 7\nflags: TRUE FALSE FALSE TRUE\n"},
      {{"textfile", "asc", bad}, "", 1, "result: -1\nheader: Test\ncounts: 0 0\nflags: FALSE FALSE FALSE FALSE\n"},
      // The byte-order mark is the first character of line 1.
      {{"textfile", "detect", utf8, "RGER"}, "", 0, "12\n"},
      {{"textfile", "detect", utf8, "rger"}, "", 1, ""},
      {{"textfile", "detect", utf8, "ZWEI", "-i", "--limit", "6"}, "", 0, "6\n"},
      {{"textfile", "detect", utf8, "RGER", "--limit", "11"}, "", 1, ""},
      {{"textfile", "find", utf8, "\xC3\xA4rger", "-i"}, "", 0, "6:zwei \xC3\x84RGER\n"},
      {{"textfile", "find", ansi, "\xC3\xA4rger", "-i", "--ansi"}, "", 0, "6:zwei \xC3\x84RGER\n"},
      {{"textfile", "find", utf8, "\xC3\xA4rger"}, "", 1, ""},
      {{"textfile", "find", "-", "b"}, "a\nab\n", 0, "2:ab\n"},
  };
  kyntest::ExpectCliCases(cases);
}

TEST(KynTextfile, Failures) {
  // Each case fails with status 2 and a message: missing arguments, unreadable files or folders,
  // and extra arguments.
  const std::vector<std::vector<std::string>> cases = {
      {"textfile"}, {"textfile", "lines"}, {"textfile", "lines", "/no/such/file"},
      {"textfile", "asc", "/no/such/file"}, {"textfile", "find", "/no/such/file", "x"},
      {"textfile", "type", "/"}, {"textfile", "detect", "a", "b", "c"},
  };
  for (const auto& args : cases) {
    const auto r = RunKyn(args);
    EXPECT_EQ(r.status, 2) << args.back();
    EXPECT_FALSE(r.err.empty()) << args.back();
  }
  EXPECT_EQ(RunKyn({"textfile", "find", "--help"}).status, 0);
}
