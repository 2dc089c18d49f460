// kyn save-dialog on the terminal (--no-gui): the questions are answered on
// standard input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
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

// Sets (or, given nothing, removes) an environment variable for the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  ~ScopedEnv() { Set(old_); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  void Set(const std::optional<std::string>& v) {
    if (v) setenv(name_, v->c_str(), 1);
    else unsetenv(name_);
  }
  const char* name_;
  std::optional<std::string> old_;
};

// Whether the dynamic loader's report (LD_DEBUG=files) names a GTK library.
bool LoadedGtk(const std::string& loaderReport) {
  return loaderReport.find("file=libgtk-3.so") != std::string::npos ||
         loaderReport.find("file=libgdk-3.so") != std::string::npos;
}

// GTK is loaded only where the native dialog is shown: kyn itself neither
// links it nor loads it for any other subcommand, or for the dialog asked on
// the terminal.
TEST(KynSaveDialog, GtkIsLoadedOnlyForTheNativeDialog) {
  ScopedEnv debug("LD_DEBUG", "files");
  const std::string params = "ext=dat";
  {
    ScopedEnv display("DISPLAY", std::nullopt);
    // Without a display the dialog asks on the terminal; no answer cancels.
    const std::vector<std::pair<std::vector<std::string>, int>> runs = {
        {{"--version"}, 0}, {{"rle", "--help"}, 0}, {{"save-dialog", "--params", params}, 1}};
    for (const auto& [args, status] : runs) {
      const auto r = RunKyn(args);
      EXPECT_EQ(r.status, status) << args[0];
      EXPECT_NE(r.err.find("file=libc.so"), std::string::npos) << "no loader report for " << args[0];
      EXPECT_FALSE(LoadedGtk(r.err)) << args[0];
    }
  }
  ScopedEnv display("DISPLAY", ":kyn-no-such-display");
  const auto terminal = RunKyn({"save-dialog", "--no-gui", "--params", params}, "/tmp/x\n");
  EXPECT_EQ(terminal.out, "/tmp/x.dat\n");
  EXPECT_FALSE(LoadedGtk(terminal.err));
#ifdef KYN_HAVE_SAVE_DIALOG_HELPER
  // With a display named, the dialog executable beside kyn takes over; this
  // one cannot reach its display and falls back to the terminal.
  const auto native = RunKyn({"save-dialog", "--params", params, "--name", "/tmp/y"}, "\n");
  EXPECT_EQ(native.status, 0) << native.err;
  EXPECT_EQ(native.out, "/tmp/y.dat\n");
  EXPECT_TRUE(LoadedGtk(native.err));
  EXPECT_NE(native.err.find("the native dialog cannot start"), std::string::npos);
#endif
}

}  // namespace
