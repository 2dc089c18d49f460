// The save dialog with its GTK back-end, shown in an X server of the test's
// own and driven with xdotool as a user would.
#include <gtest/gtest.h>

#include <filesystem>

#include "kyntest/tempdir.h"
#include "xsession.h"

namespace {

using kyntest::ReadFile;
using kyntest::XSession;

class GtkSaveDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!X.Available()) GTEST_SKIP() << "no X server for the dialog tests: " << X.Reason();
  }

  // Starts the probe with the arguments; its output goes to Out.
  pid_t Start(std::vector<std::string> args) {
    args.insert(args.begin(), KYN_SAVEDIALOG_PROBE);
    Out = Dir + "/out.txt";
    return kyntest::Spawn(args, X.Display(), Out);
  }

  // Polls the state file until it holds a line beginning with key; returns
  // the rest of that line, or "<timeout>".
  std::string AwaitState(pid_t probe, int signal, const std::string& key) {
    for (int i = 0; i < 200; ++i) {
      kill(probe, signal);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      std::string s = ReadFile(State());
      if (s.rfind(key, 0) == 0) {
        s.erase(0, key.size());
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
      }
    }
    return "<timeout>";
  }

  std::string State() const { return Dir + "/state.txt"; }

  XSession X;
  kyntest::TempDir Tmp{"dialog"};
  const std::string Dir = Tmp.Path();
  std::string Out;
};

TEST_F(GtkSaveDialog, TypedNameConfirmedWithReturnGetsTheForcedExtension) {
  const pid_t p = Start({"--params", "filter=\"Text (*.txt)|*.txt|All files|*.*\" ext=dat caption=\"Save results\" "
                                     "initialdir=\"" + Dir + "\"", "--state", State()});
  ASSERT_NE(X.FocusWindow("Save results"), "");
  X.Xdotool("key --clearmodifiers ctrl+a");
  X.Xdotool("type --delay 30 report.old.txt");
  ASSERT_EQ(AwaitState(p, SIGUSR2, "typed="), "report.old.txt");
  ASSERT_EQ(X.PressUntilExit(p, "Return"), 0);
  EXPECT_EQ(ReadFile(Out), "true\n" + Dir + "/report.dat\n1\n");
}

TEST_F(GtkSaveDialog, EscapeCancelsAndKeepsTheName) {
  const pid_t p = Start({"--params", "filter=\"Text (*.txt)|*.txt|CSV (*.csv)|*.csv\" caption=\"Save draft\"",
                         "--name", Dir + "/draft.txt", "--index", "2"});
  ASSERT_NE(X.FocusWindow("Save draft"), "");
  ASSERT_EQ(X.PressUntilExit(p, "Escape"), 0);
  EXPECT_EQ(ReadFile(Out), "false\n" + Dir + "/draft.txt\n2\n");
}

TEST_F(GtkSaveDialog, SelectingAnotherTypeChangesTheTypedExtension) {
  struct Case {
    const char* switchTo;
    const char* typedAfter;
    const char* index;
  };
  for (const Case& c : {Case{"2", "data.csv", "2"}, Case{"3", "data.txt", "3"}}) {
    SCOPED_TRACE(c.switchTo);
    std::filesystem::remove(State());
    const pid_t p = Start({"--params",
                           "filter=\"Text (*.txt)|*.txt|CSV (*.csv)|*.csv|All files|*.*\" caption=\"Save data\" "
                           "initialdir=\"" + Dir + "\"",
                           "--state", State(), "--switch-to", c.switchTo});
    ASSERT_NE(X.FocusWindow("Save data"), "");
    X.Xdotool("key --clearmodifiers ctrl+a");
    X.Xdotool("type --delay 30 data.txt");
    ASSERT_EQ(AwaitState(p, SIGUSR2, "typed="), "data.txt");
    EXPECT_EQ(AwaitState(p, SIGUSR1, "switched="), c.typedAfter);
    ASSERT_EQ(X.PressUntilExit(p, "Return"), 0);
    EXPECT_EQ(ReadFile(Out), std::string("true\n") + Dir + "/" + c.typedAfter + "\n" + c.index + "\n");
  }
}

// Without a display the dialog cannot start; that is an error, not a cancel.
TEST(GtkSaveDialogNoDisplay, ReportsTheInitialisationError) {
  const kyntest::TempDir tmp("dialog");
  const std::string out = tmp.File("out.txt");
  const pid_t p = kyntest::Spawn({KYN_SAVEDIALOG_PROBE, "--params", "caption=x"}, "-", out);
  EXPECT_EQ(kyntest::WaitFor(p, std::chrono::seconds(30)), 2);
  EXPECT_EQ(ReadFile(out), "error\nComponent \"probe\": Error in standard dialog (errnum = $0002).\n");
}

}  // namespace
