// kyn save-dialog on the terminal (--no-gui): the questions are answered on
// standard input.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kyn_runner.h"

namespace {

using kyntest::RunKyn;

TEST(KynSaveDialog, AnswersOnTheTerminalSettleTheName) {
  kyntest::TempDir dir;
  const std::string d = dir.Path();
  dir.Put("taken.dat", "old");
  const std::string params = "filter=\"Data|*.dat\" ext=dat caption=\"Save results\"";
  struct Case {
    const char* what;
    std::vector<std::string> extra;
    std::string input;
    int status;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"typed name gets the forced extension", {}, d + "/report.old.txt\n", 0, d + "/report.dat\n"},
      {"empty answer keeps the proposed name", {"--name", d + "/p.txt"}, "\n", 0, d + "/p.dat\n"},
      {"end of input cancels", {}, "", 1, ""},
      {"existing file: no, then another name", {}, d + "/taken\nn\n" + d + "/fresh\n", 0, d + "/fresh.dat\n"},
      {"existing file: yes", {}, d + "/taken\ny\n", 0, d + "/taken.dat\n"},
      {"existing file: cancel", {}, d + "/taken\nc\n", 1, ""},
      {"existing file: unclear answers are asked again", {}, d + "/taken\nmaybe\ny\n", 0, d + "/taken.dat\n"},
      {"forbidden folder: cancel", {"--forbidden", d}, d + "/x\nc\n", 1, ""},
      {"forbidden folder: no, then elsewhere", {"--forbidden", d + "/sub"}, d + "/sub/x\nn\n" + d + "/y\n", 0,
       d + "/y.dat\n"},
      {"forbidden folder: yes", {"--forbidden", d}, d + "/x\ny\n", 0, d + "/x.dat\n"},
      {"a relative name is taken in initialdir", {"--params", "ext=dat initialdir=" + d}, "rel\n", 0,
       d + "/rel.dat\n"},
      {"an absolute name stays", {"--params", "ext=dat initialdir=" + d + "/sub"}, d + "/abs\n", 0,
       d + "/abs.dat\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"save-dialog", "--no-gui"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    // A case may bring parameters of its own.
    if (std::find(c.extra.begin(), c.extra.end(), "--params") == c.extra.end())
      args.insert(args.end(), {"--params", params});
    const auto r = RunKyn(args, c.input);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

TEST(KynSaveDialog, UsageErrors) {
  const auto missing = RunKyn({"save-dialog", "--no-gui"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("--params"), std::string::npos) << missing.err;
  const auto help = RunKyn({"save-dialog", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--no-gui"), std::string::npos);
}

}  // namespace
