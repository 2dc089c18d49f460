// kyn path ... and kyn password.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kyn_runner.h"

using kyntest::RunKyn;
using kyntest::TempDir;

TEST(KynPath, Subcommands) {
  // Each case gives the arguments, standard input, expected exit status and expected standard
  // output.
  const kyntest::CliCase cases[] = {
      {{"path", "strip-ext", "c:\\a.b\\file.tar.gz", "/x.d/.profile"}, "", 0, "c:\\a.b\\file\n/x.d/\n"},
      {{"path", "strip-path", "c:\\a\\file.txt", "a/b"}, "", 0, "file.txt\nb\n"},
      {{"path", "parent", "c:\\a\\b\\", "c:\\"}, "", 0, "c:\\a\\\n\n"},
      {{"path", "is-root", "E:\\", "/"}, "", 0, "true\ntrue\n"},
      {{"path", "is-root", "E:\\", "E:"}, "", 1, "true\nfalse\n"},
      {{"path", "drive", "d:\\data", "1:"}, "", 0, "3\n0\n"},
      {{"path", "drive", "data"}, "", 1, "-1\n"},
      {{"path", "abridge", "20", "D:\\dir1\\dir2\\dir3\\file.txt"}, "", 0, "D:\\..\\..\\..\\file.txt\n"},
      {{"path", "83", "D:\\DOS\\COMMAND.COM"}, "", 0, "true\n"},
      {{"path", "83", "D:\\PROGRAM FILES"}, "", 1, "false\n"},
      {{"path", "insert-ext", "_old", "c:\\x\\data.tar.gz"}, "", 0, "c:\\x\\data_old.tar.gz\n"},
      {{"path", "default-ext", "txt", "data", "data.csv"}, "", 0, "data.txt\ndata.csv\n"},
      {{"path", "strip-path", "-"}, "a/b.txt\r\nc\\d\n", 0, "b.txt\nd\n"},
  };
  kyntest::ExpectCliCases(cases);
}

TEST(KynPath, LongNames) {
  TempDir dir;
  std::filesystem::create_directories(dir.File("Long Name/Inner"));
  // A relative name is resolved against the working directory, and "." segments are dropped.
  const auto r = RunKyn({"path", "long", "Long Name/./Inner"}, "", dir.Path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, dir.File("Long Name/Inner") + "\n");
}

TEST(KynPath, Usage) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"path"}, {"path", "strip-ext"}, {"path", "abridge", "x", "a\\b"}, {"path", "nope", "a"}}) {
    const auto r = RunKyn(args);
    EXPECT_EQ(r.status, 2) << args.back();
    EXPECT_FALSE(r.err.empty()) << args.back();
  }
  EXPECT_EQ(RunKyn({"path", "--help"}).status, 0);
  EXPECT_EQ(RunKyn({"password", "--help"}).status, 0);
}

TEST(KynPassword, LengthAndAlphabet) {
  const std::pair<std::vector<std::string>, size_t> cases[] = {
      {{"password"}, 8}, {{"password", "2"}, 4}, {{"password", "30", "--mixed"}, 14},
      {{"password", "11", "--special", "--mixed"}, 11},
  };
  for (const auto& [args, len] : cases) {
    const auto r = RunKyn(args);
    EXPECT_EQ(r.status, 0) << r.err;
    // Output is the password plus one LF.
    ASSERT_EQ(r.out.size(), len + 1) << r.out;
    EXPECT_EQ(r.out.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_!$%#=\n"),
              std::string::npos)
        << r.out;
  }
  const auto plain = RunKyn({"password", "14"});
  // Without --mixed or --special only lower-case letters and digits occur.
  EXPECT_EQ(plain.out.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789\n"), std::string::npos) << plain.out;
  // Two runs with the same length produce different passwords.
  EXPECT_NE(plain.out, RunKyn({"password", "14"}).out);
  EXPECT_EQ(RunKyn({"password", "many"}).status, 2);
}
