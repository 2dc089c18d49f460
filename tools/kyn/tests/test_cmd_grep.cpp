// kyn grep and kyn regex.
#include <gtest/gtest.h>

#include <fstream>

#include "kyn_runner.h"

using kyntest::RunKyn;

namespace {

// Starts kyn with the given descriptors as its standard input, output and
// error; the caller waits for it.
pid_t StartKyn(const std::vector<std::string>& args, int in, int out, int err) {
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    kyntest::ExecKyn(args);
  }
  return pid;
}

int ExitStatusOf(int st) { return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st); }

}  // namespace

TEST(KynGrep, PrintsMatchingLinesWithPositions) {
  const auto r = RunKyn({"grep", "a.*b"}, "xa1b2b\nnothing\r\nab\rzzz\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1:2:4:xa1b2b\n3:1:2:ab\rzzz\n");  // a lone CR stays inside the line
  EXPECT_TRUE(r.err.empty());
}

TEST(KynGrep, CountsLinesAsOtherToolsDo) {
  // LF ends a line, a CR right before it is dropped, a lone CR (progress
  // output) stays inside the line; the last line needs no LF.
  const std::string progress = "copy 10%\rcopy 50%\rcopy 100%\r\nERROR disk\r\n\rERROR again\nend\nERROR\r";
  const std::string want =
      "1:1:4:copy 10%\rcopy 50%\rcopy 100%\n"
      "2:1:4:ERROR disk\n"
      "3:2:5:\rERROR again\n"
      "5:1:4:ERROR\r\n";
  kyntest::TempDir tmp;
  const std::string file = tmp.Put("progress.log", progress);
  for (const auto& r : {RunKyn({"grep", "-i", "[ce][or][pr][yo]", file}),
                        RunKyn({"grep", "-i", "[ce][or][pr][yo]"}, progress)}) {
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, want);
  }
}

TEST(KynGrep, OptionsAndExitStatus) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out;
  } cases[] = {
      {{"grep", "ABC"}, "xAbc\n", 1, ""},
      {{"grep", "-i", "ABC"}, "xAbc\n", 0, "1:2:4:xAbc\n"},
      {{"grep", "--start", "2", "^ab"}, "abab\n", 1, ""},
      {{"grep", "--start", "2", "ab"}, "abab\n", 0, "1:3:4:abab\n"},
      {{"grep", "b*$"}, "a\n", 0, "1:2:1:a\n"},
      {{"grep", "\xce\xbb+x"}, "\xc3\xa9\xce\xbb\xce\xbbx\n", 0, "1:2:4:\xc3\xa9\xce\xbb\xce\xbbx\n"},
      {{"grep", "x"}, "", 1, ""},
  };
  for (const Case& c : cases) {
    const auto r = RunKyn(c.args, c.input);
    EXPECT_EQ(r.status, c.status) << c.args.back() << r.err;
    EXPECT_EQ(r.out, c.out) << c.args.back();
  }
}

TEST(KynGrep, BadPatternIsStatus2WithLibraryText) {
  const auto r = RunKyn({"grep", "[]"}, "abc\n");
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(r.out.empty());
  EXPECT_NE(r.err.find("error in regular expression - empty set"), std::string::npos) << r.err;
  const auto q = RunKyn({"grep", "a**"}, "abc\n");
  EXPECT_EQ(q.status, 2);
  EXPECT_NE(q.err.find("*, ?, + have to be applied to groups or sets only"), std::string::npos) << q.err;
}

TEST(KynGrep, ReadsFiles) {
  kyntest::TempDir tmp;
  const std::string a = tmp.Put("a.txt", "key=1\nother\n"), b = tmp.Put("b.txt", "none\nkey=\n");
  auto r = RunKyn({"grep", "^key=.*", a});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1:1:5:key=1\n");
  r = RunKyn({"grep", "^key=.*", a, b});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, a + ":1:1:5:key=1\n" + b + ":2:1:4:key=\n");
  r = RunKyn({"grep", "x", tmp.File("missing.txt")});
  EXPECT_EQ(r.status, 2);
  EXPECT_FALSE(r.err.empty());
  // A file that cannot be read does not keep the others from being searched.
  r = RunKyn({"grep", "^key=.*", tmp.File("missing.txt"), tmp.Path(), b});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, b + ":2:1:4:key=\n");
  EXPECT_NE(r.err.find("missing.txt"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("is a folder"), std::string::npos) << r.err;
}

TEST(KynRegex, PrintsTheTokenListing) {
  auto r = RunKyn({"regex", "--print", "ab*[0-9]"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, " taNormal: a\n  taMult0: (string) b\n    taSet: 0123456789\nno errors\n");
  r = RunKyn({"regex", "--print", "a]"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, " taNormal: a\nmismatch of set brackets\n");
  EXPECT_NE(r.err.find("mismatch of set brackets"), std::string::npos);
  r = RunKyn({"regex", "ab"});
  EXPECT_EQ(r.status, 2);
}

TEST(KynGrep, DashAndNoFileReadStandardInput) {
  kyntest::TempDir tmp;
  const std::string a = tmp.Put("a.txt", "key=1\n");
  auto r = RunKyn({"grep", "key", "-"}, "no\nkey=2\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "2:1:3:key=2\n");
  r = RunKyn({"grep", "key", a, "-"}, "key=2\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, a + ":1:1:3:key=1\n-:1:1:3:key=2\n");
  r = RunKyn({"grep", "key", "-"}, "none\n");
  EXPECT_EQ(r.status, 1);
  r = RunKyn({"grep", "key", tmp.Path()});  // a folder is no readable input
  EXPECT_EQ(r.status, 2);
  EXPECT_FALSE(r.err.empty());
}

TEST(KynGrep, FailedWriteIsStatus2WithMessage) {
  kyntest::TempDir tmp;
  const std::string input = tmp.Put("in.txt", "ERROR one\n");
  const int in = open(input.c_str(), O_RDONLY | O_CLOEXEC);
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  const int err = open(tmp.File("err.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_TRUE(in >= 0 && full >= 0 && err >= 0);
  const pid_t pid = StartKyn({"grep", "ERROR"}, in, full, err);
  int st = 0;
  waitpid(pid, &st, 0);
  for (int fd : {in, full, err}) close(fd);
  EXPECT_EQ(ExitStatusOf(st), 2);
  EXPECT_NE(kyntest::ReadFile(tmp.File("err.txt")).find("cannot write to standard output"), std::string::npos);
}

TEST(KynGrep, MatchesArriveWhileTheInputStaysOpen) {
  // As in tail -f log | kyn grep ERROR: each match is written before the
  // input ends.
  int in[2], out[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  signal(SIGPIPE, SIG_IGN);
  const pid_t pid = StartKyn({"grep", "ERROR"}, in[0], out[1], 2);
  close(in[0]);
  close(out[1]);
  const std::string lines = "starting\nERROR first\n";
  ASSERT_EQ(write(in[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  std::string got;
  pollfd p{out[0], POLLIN, 0};
  while (got.find('\n') == std::string::npos && poll(&p, 1, 20000) > 0) {
    char buf[256];
    const ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  EXPECT_EQ(got, "2:1:5:ERROR first\n");
  close(in[1]);
  close(out[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  EXPECT_EQ(ExitStatusOf(st), 0);
}


TEST(KynGrep, BigInputInConstantMemory) {
  // 48 MB of lines need no more memory than 1 MB: the tool holds one line
  // at a time, not the file.
  kyntest::TempDir tmp;
  std::string block;
  for (int i = 0; i < 1000; ++i)
    block += i == 500 ? "a line that holds ERROR 42 in it\n" : "an ordinary line of a log file, 47 bytes long\n";
  const std::string small = tmp.File("small.log"), big = tmp.File("big.log");
  {
    std::ofstream s(small, std::ios::binary), b(big, std::ios::binary);
    for (int i = 0; i < 1000; ++i) {
      if (i < 20) s << block;
      b << block;
    }
  }
  const long smallKb = kyntest::PeakMemoryKb({"grep", "ERROR [0-9]+", small}),
             bigKb = kyntest::PeakMemoryKb({"grep", "ERROR [0-9]+", big});
  EXPECT_LT(bigKb, smallKb + 8 * 1024) << "peak memory in KB for 1 MB: " << smallKb;
}
