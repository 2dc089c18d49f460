// The rules every subcommand keeps: "-" and a missing file argument read
// standard input, one exit status rule (0 success, 1 negative answer, 2 usage
// error or I/O failure), failed writes reported and never taken for success,
// and --version.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "kyn_runner.h"

using kyntest::KynResult;
using kyntest::RunKyn;
using kyntest::TempDir;

namespace {

// How a write of kyn is made to fail.
enum class Fault { None, SizeLimit, ReadOnlyFolder };

// Runs kyn in dir with standard output sent to outPath (standard error
// collected) and standard input read from inPath. SizeLimit caps files at
// 8 KiB; ReadOnlyFolder makes dir mode 0555 and runs kyn without root.
KynResult RunKynTo(const std::vector<std::string>& args, const std::string& outPath, const TempDir& dir,
                   Fault fault = Fault::None, const std::string& inPath = "/dev/null") {
  // Made empty here because the child opens it without O_CREAT, which a read-only folder would
  // refuse anyway.
  const std::string errPath = dir.File("stderr.txt");
  std::ofstream(errPath).flush();
  // The mode is set before forking so the child sees it, and restored after the wait so the folder
  // can be written and removed again.
  if (fault == Fault::ReadOnlyFolder) chmod(dir.Path().c_str(), 0555);
  const pid_t pid = fork();
  if (pid == 0) {
    // Opened with O_CREAT, so under ReadOnlyFolder the output file must already exist.
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_TRUNC);
    const int in = open(inPath.c_str(), O_RDONLY);
    // A failed setup step ends the child with 127, which no test expects, so it shows up as a
    // wrong status.
    if (out < 0 || err < 0 || in < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 || dup2(in, 0) < 0) _exit(127);
    if (chdir(dir.Path().c_str()) != 0) _exit(127);
    const rlimit lim{8192, 8192};
    // With RLIMIT_FSIZE at 8 KiB, writing a file past 8192 bytes fails, which the tests expect to
    // surface as "File too large".
    if (fault == Fault::SizeLimit && setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(127);
    // Root ignores the 0555 mode, so a root run drops to another group and user; the group goes
    // first, since after setuid the process may no longer change it.
    if (fault == Fault::ReadOnlyFolder && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(127);
    kyntest::ExecKyn(args);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  chmod(dir.Path().c_str(), 0755);
  KynResult r;
  // A killed kyn reports 128 plus the signal number, as a shell does.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  r.err = kyntest::ReadFile(errPath);
  return r;
}

// Subcommands that read one input file, with the file's place in the
// arguments marked by FILE.
struct Reader {
  std::vector<std::string> args;
  std::string input;
};

const std::string kCsv = "b,2\na,1\n";

const Reader kReaders[] = {
    {{"crc32", "FILE"}, "123456789"},
    {{"sha1", "FILE"}, "abc"},
    {{"ascii85", "encode", "FILE"}, "Man "},
    {{"ascii85", "decode", "FILE"}, "9jqo^~>"},
    {{"rle", "encode", "FILE"}, "aaaaaaaab"},
    {{"rle", "decode", "FILE"}, "plain bytes"},
    {{"html", "FILE", "--set", "a=b"}, "<p><#a></p>\n"},
    {{"words", "FILE"}, "one two\nthree\n"},
    {{"xml", "tags", "FILE", "--names", "a"}, "<a x=\"1\">t</a>"},
    {{"table", "sort", "FILE", "--col", "1"}, kCsv},
    {{"table", "find", "FILE", "a"}, kCsv},
};

// An empty file drops the FILE placeholder, leaving kyn with no file argument at all.
std::vector<std::string> WithFile(const Reader& r, const std::string& file) {
  std::vector<std::string> args;
  for (const std::string& a : r.args)
    if (a != "FILE") args.push_back(a);
    else if (!file.empty()) args.push_back(file);
  return args;
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement containing from is not replaced
  // again: Replace("aXa", "a", "-a") gives "-aX-a".
  for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size()) s.replace(p, from.size(), to);
  return s;
}

TEST(KynRules, DashAndNoFileReadStandardInput) {
  TempDir dir;
  for (const Reader& rd : kReaders) {
    const std::string file = dir.Put("input", rd.input);
    const KynResult fromFile = RunKyn(WithFile(rd, file));
    // ASSERT stops the test at the first reader that fails on a real file, since the comparisons
    // below would then mean nothing.
    ASSERT_EQ(fromFile.status, 0) << rd.args[0] << ": " << fromFile.err;
    const KynResult dash = RunKyn(WithFile(rd, "-"), rd.input);
    EXPECT_EQ(dash.status, 0) << rd.args[0] << ": " << dash.err;
    // Listings that name the file name standard input "-".
    EXPECT_EQ(dash.out, Replace(fromFile.out, file, "-")) << rd.args[0];
    const KynResult none = RunKyn(WithFile(rd, ""), rd.input);
    EXPECT_EQ(none.status, 0) << rd.args[0] << ": " << none.err;
    // Without a file argument words prints just the count, 3 for its three words; crc32 and sha1
    // print as they do for "-", and every other reader prints what it prints for the named file.
    if (rd.args[0] == "words") EXPECT_EQ(none.out, "3\n");
    else if (rd.args[0] == "crc32" || rd.args[0] == "sha1") EXPECT_EQ(none.out, dash.out);
    else EXPECT_EQ(none.out, fromFile.out) << rd.args[0];
  }
}

TEST(KynRules, MissingOrUnreadableInputIsStatus2) {
  TempDir dir;
  for (const Reader& rd : kReaders) {
    // Both a missing path and a directory must give status 2 and a message naming the path.
    for (const std::string& bad : {dir.File("missing"), dir.Path()}) {
      const KynResult r = RunKyn(WithFile(rd, bad));
      EXPECT_EQ(r.status, 2) << rd.args[0] << " " << bad;
      EXPECT_NE(r.err.find(bad), std::string::npos) << rd.args[0] << ": " << r.err;
    }
  }
}

TEST(KynRules, StandardInputThatCannotBeReadIsStatus2) {
  TempDir dir;
  std::vector<std::vector<std::string>> commands;
  for (const Reader& rd : kReaders) commands.push_back(WithFile(rd, "-"));
  commands.insert(commands.end(), {{"str", "capitalize"},
                                   {"str", "countwords"},
                                   {"path", "strip-ext", "-"},
                                   {"textfile", "lines", "-"},
                                   {"textfile", "type", "-"},
                                   {"label", "read", "-"}});
  for (const auto& args : commands) {
    // A folder as standard input: every read fails.
    const KynResult r = RunKynTo(args, dir.File("out.txt"), dir, Fault::None, dir.Path());
    EXPECT_EQ(r.status, 2) << args[0] << " " << args[1] << ": " << r.err;
    EXPECT_TRUE(r.err.find("standard input") != std::string::npos || r.err.find("/dev/stdin") != std::string::npos)
        << args[0] << ": " << r.err;
  }
}

TEST(KynRules, NegativeAnswersAreStatus1) {
  const struct {
    std::vector<std::string> args;
    std::string input;
  } cases[] = {
      {{"table", "find", "-", "zz"}, kCsv},  // no match
      {{"ascii85", "decode"}, "9j o^~>"},    // invalid data
      {{"rle", "decode"}, "x\xA5"},          // ends inside a run item
  };
  // These cases give no file argument, so each reads its input from standard input.
  for (const auto& c : cases) EXPECT_EQ(RunKyn(c.args, c.input).status, 1) << c.args[0];
}

TEST(KynRules, FailedWriteToStandardOutputIsStatus2) {
  TempDir dir;
  const std::string file = dir.Put("t.csv", kCsv);
  const std::vector<std::vector<std::string>> cases = {
      {"tables"},
      {"format", "3.5"},
      {"str", "center", "ab", "8"},
      {"color", "hex", "FF"},
      {"url", "encode", "a b"},
      {"crc32", file},
      {"rle", "encode", file},
      {"words", file},
      {"table", "sort", file, "--col", "1"},
      {"comb", "2", "5"},
      {"colorscale", "rainbow"},
      {"--help"},
      {"--version"},
  };
  for (const auto& args : cases) {
    // Writes to /dev/full fail for lack of space, so every command, --help and --version included,
    // must notice the failed output and exit 2.
    const KynResult r = RunKynTo(args, "/dev/full", dir);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_NE(r.err.find("standard output"), std::string::npos) << args[0] << ": " << r.err;
  }
}

TEST(KynRules, FailedWriteToAnOutputFileIsStatus2AndNoSuccessMessage) {
  TempDir dir;
  const std::string csv = dir.Put("t.csv", kCsv);
  const std::string page = dir.Put("p.html", "<p>x</p>\n");
  const std::vector<std::vector<std::string>> cases = {
      {"colorscale", "rainbow", "--txt", "/dev/full"},
      {"colorscale", "rainbow", "--png", "/dev/full"},
      {"table", "sort", csv, "--col", "1", "--out", "/dev/full"},
      {"html", page, "--out", "/dev/full"},
  };
  for (const auto& args : cases) {
    // RunKyn collects standard output, which must stay empty: no success message after the failed
    // file write.
    const KynResult r = RunKyn(args);
    EXPECT_EQ(r.status, 2) << args[0] << " " << args[2];
    EXPECT_EQ(r.out, "") << args[0];
    EXPECT_NE(r.err.find("/dev/full"), std::string::npos) << r.err;
  }
}

TEST(KynRules, FailedOutputFileKeepsTheOldFile) {
  TempDir dir;
  chmod(dir.Path().c_str(), 0755);
  std::string table;
  // 7919 and 3000 share no factor, so the keys are 0 to 2999, each exactly once in scrambled
  // order; the table, like the 30000-byte page, is far over the 8 KiB limit.
  for (int i = 0; i < 3000; ++i) table += std::to_string((i * 7919) % 3000) + ",row " + std::to_string(i) + "\n";
  const std::string page = std::string(30000, 'p') + "\n";
  const struct {
    std::string name, old;
    std::vector<std::string> args;
  } cases[] = {
      {"data.csv", table, {"table", "sort", "data.csv", "--col", "1", "--out", "data.csv"}},
      {"scale.col", "1 1\r\n000000FF\r\n", {"colorscale", "rainbow", "--txt", "scale.col"}},
      {"page.html", page, {"html", "page.html", "--out", "page.html"}},
  };
  const struct {
    Fault fault;
    std::string message;
  } faults[] = {{Fault::SizeLimit, "File too large"}, {Fault::ReadOnlyFolder, "Permission denied"}};
  for (const auto& f : faults) {
    for (const auto& c : cases) {
      // The old contents are written again before each case, so one run's damage cannot spoil the
      // next.
      dir.Put(c.name, c.old);
      chmod(dir.File(c.name).c_str(), 0644);
      // stdout.txt is recreated empty before each run, so it exists when the folder is read-only
      // and a leftover from an earlier run cannot pass the emptiness check.
      std::ofstream(dir.File("stdout.txt")).flush();
      const KynResult r = RunKynTo(c.args, dir.File("stdout.txt"), dir, f.fault);
      EXPECT_EQ(r.status, 2) << c.name << ": " << r.err;
      EXPECT_NE(r.err.find(f.message), std::string::npos) << r.err;
      // A run that fails midway must leave the target exactly as it was, neither truncated nor
      // partly written.
      EXPECT_TRUE(kyntest::ReadFile(dir.File(c.name)) == c.old) << c.name << " was changed";
      EXPECT_EQ(kyntest::ReadFile(dir.File("stdout.txt")), "") << c.name;
    }
  }
}

TEST(KynRules, VersionAndExitStatusInTheHelp) {
  const KynResult v = RunKyn({"--version"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out, std::string("kyn ") + KYN_VERSION + "\n");
  const KynResult h = RunKyn({"--help"});
  EXPECT_NE(h.out.find("Exit status: 0 success; 1 a negative answer"), std::string::npos) << h.out;
}

}  // namespace
