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

namespace {

// Standard output and exit status of a shell command.
std::pair<std::string, int> Shell(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return {out, -1};
  char buf[65536];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int st = pclose(p);
  return {out, WIFEXITED(st) ? WEXITSTATUS(st) : -1};
}

// "LINE:START:END:text" lines as "LINE:text", as grep -n prints them.
std::string WithoutPositions(const std::string& out) {
  std::string result;
  for (size_t i = 0; i < out.size();) {
    const size_t end = out.find('\n', i);
    const size_t c1 = out.find(':', i), c2 = out.find(':', c1 + 1), c3 = out.find(':', c2 + 1);
    result += out.substr(i, c1 + 1 - i) + out.substr(c3 + 1, end - c3);
    i = end + 1;
  }
  return result;
}

}  // namespace

TEST(KynGrep, SelectsTheLinesGnuGrepSelects) {
  // Text with and without the required literals of the patterns, non-ASCII
  // UTF-8, CR LF and lone CR, lines across the reading blocks (256 KiB) and
  // a last line without its line end. GNU grep keeps a CR before LF in the
  // line, so it reads a copy with those CRs removed.
  std::string text;
  for (int i = 0; i < 40000; ++i) {
    switch (i % 11) {
      case 0: text += "static inline int x" + std::to_string(i) + "_t;\n"; break;
      case 1: text += "STATIC  INLINE ab\r\n"; break;
      case 2: text += "\xc3\xa9t\xc3\xa9 \xce\xbbxy ab cd ef\n"; break;
      case 3: text += "zzabcdcdefzz\r\n"; break;
      case 4: text += "progress 10%\rprogress 100%\r\n"; break;
      case 5: text += "\n"; break;
      case 6: text += std::string(i % 97, 'q') + "x_t xa_t\n"; break;
      case 7: text += "abc" + std::string(i % 5, ' ') + "\n"; break;
      default: text += "nothing to see " + std::to_string(i) + "\n"; break;
    }
    if (i % 9001 == 0) text += std::string(300000, 'w') + "abc" + std::string(1000, 'w') + "\n";
  }
  text += "last line abc \xc3\xa9";
  std::string unix = text;
  for (size_t at; (at = unix.find("\r\n")) != std::string::npos;) unix.erase(at, 1);
  kyntest::TempDir tmp;
  const std::string file = tmp.Put("text.txt", text), plain = tmp.Put("plain.txt", unix);

  const struct {
    const char* pattern;
    bool ignoreCase;
  } cases[] = {
      {"abc", false},         {"e", false},           {"x[0-9]+_t", false},    {"STATIC.INLINE", true},
      {"static.inline", false}, {"ab(cd)+ef", false}, {"^ab", false},          {"c$", false},
      {"b *$", false},        {"\xc3\xa9+t", false},  {"\xce\xbbx?y", false},  {"[^a-z ]", false},
      {"AB", true},           {"q*x_t", false},       {"%.p", false},          {"absent", false},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"grep", c.pattern, file};
    if (c.ignoreCase) args.insert(args.begin() + 1, "-i");
    const auto kyn = RunKyn(args);
    const auto gnu = Shell(std::string("LC_ALL=C.UTF-8 grep -n -E ") + (c.ignoreCase ? "-i '" : "'") + c.pattern +
                           "' " + plain);
    EXPECT_EQ(kyn.status, gnu.second) << c.pattern << kyn.err;
    EXPECT_TRUE(WithoutPositions(kyn.out) == gnu.first) << c.pattern;
    // The same from a pipe, which delivers the text in other pieces.
    args.pop_back();
    const auto piped = RunKyn(args, text);
    EXPECT_EQ(piped.status, kyn.status) << c.pattern;
    EXPECT_TRUE(piped.out == kyn.out) << c.pattern;
  }
}

TEST(KynGrep, PositionsCountUtf16UnitsOfTheDecodedLine) {
  // The bytes-only search of a literal and the decoded search of a pattern
  // give the same positions, whatever the characters before the match.
  const std::string line = "\xc3\xa9\xf0\x9f\x98\x80 \xe2\x82\xac abc\xce\xbb abc";
  kyntest::ExpectCliCases(std::vector<kyntest::CliCase>{
      {{"grep", "abc"}, line + "\n", 0, "1:7:9:" + line + "\n"},
      {{"grep", "ab[c]"}, line + "\n", 0, "1:7:9:" + line + "\n"},
      {{"grep", "-i", "ABC"}, line + "\r\n", 0, "1:7:9:" + line + "\n"},
      {{"grep", "--start", "8", "abc"}, line, 0, "1:12:14:" + line + "\n"},
      {{"grep", "c\xce\xbb"}, line, 0, "1:9:10:" + line + "\n"},
  });
}

TEST(KynGrep, StopsAtTheFirstMatchWhenNobodyReadsTheOutput) {
  // As GNU grep does with its output on /dev/null: the status is known at
  // the first match, so kyn ends without waiting for the rest of the input.
  int in[2];
  ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
  const int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t pid = StartKyn({"grep", "ERROR"}, in[0], devnull, devnull);
  close(in[0]);
  const std::string lines = "starting\nERROR first\n";
  ASSERT_EQ(write(in[1], lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  int st = 0;
  pid_t done = 0;
  for (int i = 0; i < 2000 && (done = waitpid(pid, &st, WNOHANG)) == 0; ++i) usleep(10000);
  close(in[1]);
  if (done == 0) waitpid(pid, &st, 0);
  close(devnull);
  EXPECT_EQ(done, pid) << "kyn waited for the end of the input";
  EXPECT_EQ(ExitStatusOf(st), 0);
}

TEST(KynGrep, ALongLineWithoutLineEndNeedsLittleMoreThanItsBytes) {
  // 48 MB in one line: the line is held once, as bytes, and is not decoded
  // where the pattern's literal is searched on the bytes or missing.
  kyntest::TempDir tmp;
  const std::string small = tmp.Put("small.txt", "abc\n");
  const std::string big = tmp.File("big.txt");
  {
    std::ofstream b(big, std::ios::binary);
    const std::string block(1 << 20, 'x');
    for (int i = 0; i < 48; ++i) b << block;
    b << "abc";
  }
  // A literal is found on the bytes; a line without "zz" is never decoded.
  for (const char* pattern : {"abc", "zz[0-9]"}) {
    const int status = pattern[0] == 'z' ? 1 : 0;
    const long smallKb = kyntest::PeakMemoryKb({"grep", pattern, small}, status),
               bigKb = kyntest::PeakMemoryKb({"grep", pattern, big}, status);
    EXPECT_LT(bigKb, smallKb + 72 * 1024) << pattern << ": peak memory in KB for a short line: " << smallKb;
  }
}
