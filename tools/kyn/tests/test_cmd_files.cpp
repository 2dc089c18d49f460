// kyn copy, ls, count, find, du, rmtree, trash, drives, free, sysdirs, env,
// assoc.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "kyn_runner.h"
#include "kyntest/deeptree.h"

using kyntest::KynResult;
using kyntest::ReadFile;
using kyntest::RunKyn;
using kyntest::TempDir;
namespace fs = std::filesystem;

namespace {

void Tree(const TempDir& dir) {
  dir.Put("Data/a.txt", "alpha");
  dir.Put("Data/B.TXT", "beta");
  dir.Put("Data/c.dat", "gamma");
  dir.Put("Data/Sub/d.txt", "delta");
}

// Sets environment variables for the kyn processes started while it lives,
// and puts the old values back at the end.
class ScopedEnv {
 public:
  ScopedEnv(std::initializer_list<std::pair<const char*, std::string>> vars) {
    for (const auto& [name, value] : vars) {
      const char* old = getenv(name);
      saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
      setenv(name, value.c_str(), 1);
    }
  }
  ~ScopedEnv() {
    for (const auto& [name, old] : saved_) {
      if (old) setenv(name, old->c_str(), 1);
      else unsetenv(name);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// Runs kyn without waiting, its standard error going to errFile (or
// nowhere); returns its process id.
pid_t StartKyn(const std::vector<std::string>& args, const std::string& errFile = "/dev/null") {
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, 1);
    dup2(err, 2);
    kyntest::ExecKyn(args);
  }
  return pid;
}

// Runs a program (looked up in PATH) and returns its exit status.
int RunProgram(std::vector<std::string> args) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

// Waits up to five seconds for ready().
template <typename Ready>
bool WaitFor(Ready ready) {
  for (int i = 0; i < 5000; ++i) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// The temporary file a replacement of `name` grows in, in folder: its size,
// or -1 when there is none.
int64_t PartSize(const std::string& folder, const std::string& name) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().filename().string().rfind("." + name + ".kyn-partial-", 0) == 0) {
      const auto size = e.file_size(ec);
      return ec ? -1 : static_cast<int64_t>(size);
    }
  return -1;
}

// What the call-count shim saw of one run of kyn: the count of each name it
// counts, with the sums of the listings, lookups and syncs.
struct CallCounts {
  KynResult run;
  std::map<std::string, long> n;
  bool active = false;
  long Sum(std::initializer_list<const char*> names) const {
    long sum = 0;
    for (const char* name : names) {
      const auto it = n.find(name);
      sum += it == n.end() ? 0 : it->second;
    }
    return sum;
  }
  long Listings() const { return Sum({"getdents64", "opendir", "fdopendir"}); }
  long Lookups() const {
    return Sum({"open", "open64", "openat", "openat64", "stat", "stat64", "lstat", "lstat64", "fstatat", "fstatat64",
                "statx"});
  }
  long Syncs() const { return Sum({"fsync", "fdatasync", "syncfs", "sync", "sync_file_range"}); }
};

// Runs kyn with the call-count shim preloaded.
CallCounts CountCalls(const std::vector<std::string>& args) {
  const TempDir dir("calls");
  const std::string file = dir.File("counts");
  CallCounts c;
  {
    const ScopedEnv env{{"LD_PRELOAD", KYN_CALLCOUNT_SHIM}, {"KYN_CALLCOUNT_FILE", file}};
    c.run = RunKyn(args);
  }
  std::ifstream in(file);
  std::string name;
  long count = 0;
  while (in >> name >> count) c.n[name] = count;
  c.active = c.n["active"] == 1;
  return c;
}

constexpr char kShadowed[] =
    "the shim does not see kyn's calls: a sanitizer's interceptors in the program take them first";

}  // namespace

TEST(KynFiles, EverySubcommandHasHelp) {
  for (const char* sub : {"copy", "ls", "count", "find", "du", "rmtree", "trash", "drives", "free", "sysdirs",
                          "env", "assoc"}) {
    const auto r = RunKyn({sub, "--help"});
    EXPECT_EQ(r.status, 0) << sub;
    EXPECT_NE(r.out.find("Usage"), std::string::npos) << sub;
  }
}

TEST(KynFiles, CopyFilesAndTrees) {
  TempDir dir;
  Tree(dir);
  auto r = RunKyn({"copy", dir.File("DATA/A.TXT"), dir.File("copy.txt")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1 file, 5 bytes copied\n");
  EXPECT_EQ(ReadFile(dir.File("copy.txt")), "alpha");
  r = RunKyn({"copy", "-", dir.File("stdin.txt")}, "from stdin");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir.File("stdin.txt")), "from stdin");
  r = RunKyn({"copy", "--tree", dir.File("data"), dir.File("Copy")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "4 files, 19 bytes copied\n");
  EXPECT_EQ(ReadFile(dir.File("Copy/Sub/d.txt")), "delta");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err;
  };
  const Case failures[] = {
      {{"copy", dir.File("missing"), dir.File("x")}, 2, "missing"},
      {{"copy", dir.File("Data/a.txt"), dir.File("no/such/x")}, 2, "cannot create the destination"},
      {{"copy", "--tree", dir.File("none"), dir.File("x")}, 2, "cannot read folder"},
      {{"copy", "--tree", dir.File("Data"), dir.File("Data/Sub/again")}, 2, "inside the source"},
      {{"copy", dir.File("Data/a.txt")}, 2, "DST"},
  };
  for (const Case& c : failures) {
    r = RunKyn(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[1];
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(dir.File("Data/Sub/again")));
}

// A copy waits for the disk only when asked: --sync syncs every file and
// its folder (and the folders a tree copy makes), without it nothing is
// synced, as with cp.
TEST(KynFiles, CopiesSyncOnlyWhenAsked) {
  TempDir dir;
  Tree(dir);
  struct Case {
    std::vector<std::string> args;
    long syncs;  // at least this many with --sync
  };
  const Case cases[] = {
      {{"copy", dir.File("Data/a.txt"), dir.File("copy.txt")}, 2},
      {{"copy", "--tree", dir.File("Data"), dir.File("Copy")}, 2 * 4 + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    for (const bool sync : {false, true}) {
      std::vector<std::string> args = c.args;
      if (sync) args.insert(args.begin() + 1, "--sync");
      fs::remove_all(dir.File("Copy"));
      const CallCounts calls = CountCalls(args);
      ASSERT_EQ(calls.run.status, 0) << calls.run.err;
      if (!calls.active) GTEST_SKIP() << kShadowed;
      if (sync) EXPECT_GE(calls.Syncs(), c.syncs);
      else EXPECT_EQ(calls.Syncs(), 0);
    }
  }
  EXPECT_EQ(ReadFile(dir.File("Copy/Sub/d.txt")), "delta");
}

// A single copy looks up the names it is given and creates a new name
// directly: no folder is listed, however many entries it holds.
TEST(KynFiles, ACopyListsNoFolder) {
  TempDir dir;
  for (int i = 0; i < 200; ++i) dir.Put("big/f" + std::to_string(i), "x");
  dir.Put("src.txt", "source");
  for (const char* dest : {"big/new.txt", "big/f7", "big"}) {
    const CallCounts calls = CountCalls({"copy", dir.File("src.txt"), dir.File(dest)});
    ASSERT_EQ(calls.run.status, 0) << calls.run.err;
    if (!calls.active) GTEST_SKIP() << kShadowed;
    EXPECT_EQ(calls.Listings(), 0) << dest;
  }
  EXPECT_EQ(dir.Read("big/new.txt"), "source");
  EXPECT_EQ(dir.Read("big/f7"), "source");
  EXPECT_EQ(dir.Read("big/src.txt"), "source");
}

// Tree copies and walks do work in proportion to what they copy or walk:
// twice the files (or twice the depth) take at most about twice the
// listings and lookups, and a folder is listed once, not once per file.
TEST(KynFiles, CopiesAndWalksDoWorkInProportion) {
  struct Run {
    long listings = 0, lookups = 0;
  };
  const auto flat = [](int files) {
    TempDir dir;
    for (int i = 0; i < files; ++i) dir.Put("src/file-" + std::to_string(i) + ".txt", "x");
    dir.Put("old/file-1.txt", "an older copy");  // an existing destination is matched file by file
    Run r;
    for (const char* dest : {"new", "old"}) {
      const CallCounts calls = CountCalls({"copy", "--tree", dir.File("src"), dir.File(dest)});
      EXPECT_EQ(calls.run.status, 0) << calls.run.err;
      EXPECT_EQ(calls.run.out, std::to_string(files) + " files, " + std::to_string(files) + " bytes copied\n");
      if (!calls.active) return Run{-1, -1};
      r.listings += calls.Listings();
      r.lookups += calls.Lookups();
    }
    return r;
  };
  const auto chain = [](int levels) {
    TempDir dir;
    kyntest::DeepTree tree(dir.File("chain"), levels, 1);
    const CallCounts calls = CountCalls({"count", "-r", dir.File("chain/*.*")});
    EXPECT_EQ(calls.run.out, std::to_string(levels) + "\n");
    return calls.active ? Run{calls.Listings(), calls.Lookups()} : Run{-1, -1};
  };
  const Run small = flat(1000), large = flat(2000);
  if (small.lookups < 0 || large.lookups < 0) GTEST_SKIP() << kShadowed;
  EXPECT_LE(large.lookups, 2 * small.lookups + 50);
  EXPECT_LE(large.listings, 2 * small.listings + 10);
  // Each copy lists its source folder once (a few calls of the system for
  // a listing of 2000 names), never once per file.
  EXPECT_LE(large.listings, 2 * 20);
  // 300 levels more cost a few calls per level, whatever lies above them (a
  // walk that went from the top for each level would need tens of
  // thousands).
  const Run shallow = chain(300), deep = chain(600);
  EXPECT_LE(deep.lookups - shallow.lookups, 4 * 300);
  EXPECT_LE(deep.listings - shallow.listings, 3 * 300);
  EXPECT_LE(deep.listings, 3 * 601);
}

// Data moves in large blocks: ls writes its lines in blocks of 64 KiB (two
// calls each at most, through the C library's buffer), not a line (or a
// small buffer) at a time, and a copy reads its source in steps
// far larger than its 8192-byte progress blocks (inside the system, or
// through a buffer of 128 KiB), where one read per block would take 4096
// reads for 32 MiB. The counts are the system's own.
TEST(KynFiles, OutputAndCopiesMoveLargeBlocks) {
  TempDir dir;
  for (int i = 0; i < 3000; ++i)
    dir.Put("t/sub" + std::to_string(i % 3) + "/a-file-with-a-longish-name-" + std::to_string(i), "");
  const CallCounts ls = CountCalls({"ls", "-r", dir.File("t/*")});
  ASSERT_EQ(ls.run.status, 0) << ls.run.err;
  ASSERT_EQ(std::count(ls.run.out.begin(), ls.run.out.end(), '\n'), 3000);
  if (!ls.n.count("syscw")) GTEST_SKIP() << "the system counts no calls per process";
  // A sanitizer's runtime in the program makes calls of its own.
  if (!ls.active) GTEST_SKIP() << kShadowed;
  EXPECT_LE(ls.n.at("syscw"), static_cast<long>(2 * (ls.run.out.size() / 65536) + 3));

  const std::string big(32 << 20, 'x');
  dir.Put("big.bin", big);
  const CallCounts copy = CountCalls({"copy", dir.File("big.bin"), dir.File("copy.bin")});
  ASSERT_EQ(copy.run.status, 0) << copy.run.err;
  EXPECT_TRUE(dir.Read("copy.bin") == big);
  EXPECT_LE(copy.n.at("syscr"), 600) << "reads (and copies inside the system) of a 32 MiB copy";
}

TEST(KynFiles, SignalsDuringACopyLeaveTheOldFile) {
  // SIGINT stops the copy after its current block (exit 1, saying what was
  // not written); SIGTERM ends kyn, which first removes its temporary. Both
  // leave the old destination byte for byte.
  struct Case {
    int sig;
    bool exits;  // with status 1, else killed by the signal
  };
  for (const Case c : {Case{SIGINT, true}, Case{SIGTERM, false}}) {
    SCOPED_TRACE(strsignal(c.sig));
    TempDir dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string dest = dir.Put("dest", "old content");
    const pid_t pid = StartKyn({"copy", fifo, dest}, dir.File("err"));
    // kyn opens the source twice: once for its size, then to copy.
    const int fd = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(WaitFor([&] { return PartSize(dir.Path(), "dest") >= 0; }));
    const std::string block(8192, 'b');
    ASSERT_EQ(write(fd, block.data(), block.size()), 8192);
    ASSERT_TRUE(WaitFor([&] { return PartSize(dir.Path(), "dest") == 8192; }));
    kill(pid, c.sig);
    int status = 0;
    if (c.exits) {
      // kyn waits in the middle of its next block: end the block.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ASSERT_EQ(write(fd, block.data(), block.size()), 8192);
    }
    ASSERT_TRUE(WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; }));
    close(fd);
    if (c.exits) {
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_EQ(WEXITSTATUS(status), 1);
      EXPECT_EQ(dir.Read("err"), "kyn: copy interrupted: '" + dest + "' was not written\n");
    } else {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), SIGTERM);
    }
    EXPECT_EQ(dir.Read("dest"), "old content");
    EXPECT_EQ(PartSize(dir.Path(), "dest"), -1) << "a temporary was left";
  }
}

TEST(KynFiles, CopiesGiveThePermissionsCpGives) {
  TempDir dir;
  const mode_t oldMask = umask(022);
  for (const mode_t mode : {0600, 0640, 0644, 0700, 0750, 0755, 0444, 0604}) {
    SCOPED_TRACE(testing::Message() << std::oct << mode);
    const std::string src = dir.Put("s", "data");
    ASSERT_EQ(chmod(src.c_str(), mode), 0);
    for (const char* leaf : {"k", "c", "ka", "cp"}) fs::remove(dir.File(leaf));
    ASSERT_EQ(RunKyn({"copy", src, dir.File("k")}).status, 0);
    ASSERT_EQ(RunProgram({"cp", src, dir.File("c")}), 0);
    EXPECT_EQ(ModeOf(dir.File("k")), ModeOf(dir.File("c")));
    // --attrs keeps the source's bits as cp -p does, with the owner's write
    // permission added.
    ASSERT_EQ(RunKyn({"copy", "--attrs", src, dir.File("ka")}).status, 0);
    ASSERT_EQ(RunProgram({"cp", "-p", src, dir.File("cp")}), 0);
    EXPECT_EQ(ModeOf(dir.File("ka")), ModeOf(dir.File("cp")) | 0200);
  }
  // Onto an existing file: a private one stays private (as with cp); an open
  // one becomes no more open than the private source (cp would keep it
  // open).
  struct Case {
    mode_t source, existing, expected;
  };
  for (const Case c : {Case{0644, 0600, 0600}, Case{0600, 0644, 0600}, Case{0640, 0604, 0600}}) {
    const std::string src = dir.Put("s", "new");
    const std::string dst = dir.Put("d", "old");
    chmod(src.c_str(), c.source);
    chmod(dst.c_str(), c.existing);
    ASSERT_EQ(RunKyn({"copy", src, dst}).status, 0);
    EXPECT_EQ(ModeOf(dst), c.expected) << std::oct << c.source << " onto " << c.existing;
    EXPECT_EQ(dir.Read("d"), "new");
  }
  // Trees: files as cp -r gives them, folders too with the owner's access.
  dir.Put("t/open/a", "a");
  dir.Put("t/private/b", "b");
  chmod(dir.File("t/private/b").c_str(), 0600);
  chmod(dir.File("t/private").c_str(), 0700);
  chmod(dir.File("t/open").c_str(), 0755);
  ASSERT_EQ(RunKyn({"copy", "--tree", dir.File("t"), dir.File("kt")}).status, 0);
  ASSERT_EQ(RunProgram({"cp", "-r", dir.File("t"), dir.File("ct")}), 0);
  for (const char* leaf : {"", "/open", "/open/a", "/private", "/private/b"})
    EXPECT_EQ(ModeOf(dir.File("kt") + leaf), ModeOf(dir.File("ct") + leaf)) << leaf;
  umask(oldMask);
}

TEST(KynFiles, TreesDeeperThanThePathLimitAreWhole) {
  TempDir dir;
  kyntest::DeepTree tree(dir.File("deep"), 25, 200);
  struct RemoveCopy {
    std::string path;
    ~RemoveCopy() { kyntest::RemoveTree(path); }
  } removeCopy{dir.File("copy")};
  // "level 0" to "level 9" and "level 10" to "level 24".
  auto r = RunKyn({"copy", "--tree", dir.File("deep"), dir.File("copy")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "25 files, 190 bytes copied\n");
  EXPECT_EQ(tree.Read(dir.File("copy"), 24, "f24.txt"), "level 24");
  r = RunKyn({"count", "-r", dir.File("copy/*.txt")});
  EXPECT_EQ(r.out, "25\n");
  const std::string deepest = dir.File("deep/") + tree.Below(24) + "f24.txt";
  r = RunKyn({"ls", "-r", dir.File("deep/*.txt")});
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 25);
  EXPECT_EQ(r.out.substr(r.out.size() - deepest.size() - 1), deepest + "\n");
  EXPECT_EQ(RunKyn({"find", dir.File("deep/F24.TXT")}).out, deepest + "\n");
}

TEST(KynFiles, TreeCopyNamesAFolderItCannotRead) {
  TempDir dir;
  chmod(dir.Path().c_str(), 0777);  // so that a process without root may write the copy
  const mode_t oldMask = umask(022);  // and read the rest of the tree
  dir.Put("src/a.txt", "A");
  dir.Put("src/locked/x.txt", "X");
  dir.Put("src/z.txt", "Z");
  chmod(dir.File("src/locked").c_str(), 0);
  umask(oldMask);
  // Root reads every folder: kyn runs without it.
  const int code = kyntest::RunWithoutRoot([&] {
    const auto r = RunKyn({"copy", "--tree", dir.File("src"), dir.File("dst")});
    const std::string expected = "kyn: copy: Cannot read folder \"" + dir.File("src/locked/") +
                                 "\": Permission denied\nkyn: copy: 1 entry could not be copied; 2 files copied\n";
    if (r.status == 2 && r.err == expected) return 0;
    std::fprintf(stderr, "status %d, standard error:\n%s", r.status, r.err.c_str());
    return 1;
  });
  chmod(dir.File("src/locked").c_str(), 0755);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(dir.Read("dst/a.txt"), "A");
  EXPECT_EQ(dir.Read("dst/z.txt"), "Z");
}

TEST(KynFiles, LinksThatLeadNowhere) {
  TempDir dir;
  const std::string link = dir.File("dangling");
  ASSERT_EQ(symlink(dir.File("missing").c_str(), link.c_str()), 0);
  auto r = RunKyn({"du", link});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("no such file"), std::string::npos) << r.err;
  // cp: "not writing through dangling symlink".
  r = RunKyn({"copy", dir.Put("s", "data"), link});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("symbolic link to a file that does not exist"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir.File("missing")));
}

TEST(KynFiles, ListCountFindAndSize) {
  TempDir dir;
  Tree(dir);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  const std::string d = dir.File("Data/");
  const Case cases[] = {
      {{"ls", dir.File("DATA/*.txt")}, 0, d + "B.TXT\n" + d + "a.txt\n"},
      {{"ls", "-r", dir.File("data/*.TXT")}, 0, d + "B.TXT\n" + d + "a.txt\n" + d + "Sub/d.txt\n"},
      {{"ls", dir.File("Data/*.none")}, 1, ""},
      {{"count", "-r", dir.File("data/*.*")}, 0, "4\n"},
      {{"count", dir.File("Data/*.none")}, 1, "0\n"},
      {{"find", dir.File("data/D.TXT")}, 0, d + "Sub/d.txt\n"},
      {{"find", dir.File("data/x.txt")}, 1, ""},
      {{"du", dir.File("data/c.*")}, 0, "5\n"},
  };
  for (const Case& c : cases) {
    const auto r = RunKyn(c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args.back() << r.err;
    EXPECT_EQ(r.out, c.out) << c.args[0] << " " << c.args.back();
  }
  EXPECT_EQ(RunKyn({"du", "-"}, "12345678").out, "8\n");
  EXPECT_EQ(RunKyn({"du", dir.File("missing")}).status, 2);
}

TEST(KynFiles, RemoveTreesAndTrash) {
  TempDir dir;
  Tree(dir);
  KynResult r, none;
  {
    // The trash of a private data folder.
    const ScopedEnv env{{"XDG_DATA_HOME", dir.File("xdg")}, {"HOME", dir.Path()}};
    r = RunKyn({"trash", dir.File("Data/*.txt")});
    none = RunKyn({"trash", dir.File("Data/*.txt")});
  }
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "2 files moved to the trash\n");
  EXPECT_TRUE(fs::exists(dir.File("xdg/Trash/files/a.txt")));
  EXPECT_TRUE(fs::exists(dir.File("xdg/Trash/files/B.TXT")));
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(RunKyn({"trash", dir.File("nosuch/*.txt")}).status, 2);  // a missing folder
  EXPECT_EQ(RunKyn({"rmtree", dir.File("DATA/sub")}).status, 0);
  EXPECT_FALSE(fs::exists(dir.File("Data/Sub")));
  chmod(dir.File("Data/c.dat").c_str(), 0444);
  r = RunKyn({"rmtree", dir.File("Data")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(dir.File("Data/c.dat")), std::string::npos) << r.err;
  EXPECT_EQ(RunKyn({"rmtree", "/"}).status, 2);
}

// Like rm -r, rmtree refuses "." and ".." and says so; it also refuses the
// folder it is run in and every folder above it. Nothing is deleted.
TEST(KynFiles, RmtreeRefusesDotNamesAndTheWorkingFolder) {
  TempDir dir;
  const auto layOut = [&] {
    dir.Put("top/work/file", "w");
    dir.Put("top/other/file", "o");
  };
  layOut();
  const std::string work = dir.File("top/work");
  struct Case {
    std::string arg;
    std::string err;
  };
  const std::string dots = "refusing to remove '.' or '..' directory";
  const Case cases[] = {
      {".", dots},
      {"..", dots},
      {"../", dots},
      {".\\", dots},
      {"../other/..", dots},
      {"C:" + work + "\\..", dots},
      {work, "it holds the current working folder"},
      {dir.File("TOP"), "it holds the current working folder"},
      {"../../top", "it holds the current working folder"},
      {"/", "dangerous"},
  };
  for (const Case& c : cases) {
    const auto r = RunKyn({"rmtree", c.arg}, "", work);
    EXPECT_EQ(r.status, 2) << c.arg;
    EXPECT_NE(r.err.find("rmtree: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.arg << ": " << r.err;
    EXPECT_EQ(dir.Read("top/work/file"), "w") << c.arg;
    EXPECT_EQ(dir.Read("top/other/file"), "o") << c.arg;
    layOut();  // before the mend, one case deletes what the next one needs
  }
  const auto r = RunKyn({"rmtree", "../other"}, "", work);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(fs::exists(dir.File("top/other")));
  EXPECT_EQ(dir.Read("top/work/file"), "w");
}

// Trash failures are reported one by one with the trash's reason, with
// status 2, and the files stay where they were.
TEST(KynFiles, TrashReportsWhatItCouldNotMove) {
  TempDir dir;
  Tree(dir);
  dir.Put("blocked", "a file where the trash would go");
  KynResult r;
  {
    const ScopedEnv env{{"XDG_DATA_HOME", dir.File("blocked")}, {"HOME", dir.Path()}};
    r = RunKyn({"trash", dir.File("Data/*.txt")});
  }
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  for (const char* name : {"Data/B.TXT", "Data/a.txt"}) {
    const std::string line = "trash: cannot move '" + dir.File(name) + "' to the trash: ";
    const size_t at = r.err.find(line);
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_NE(r.err.substr(at + line.size()).find("Not a directory"), std::string::npos) << r.err;
  }
  EXPECT_NE(r.err.find("2 file(s) could not be moved; 0 files moved to the trash"), std::string::npos) << r.err;
  EXPECT_EQ(dir.Read("Data/a.txt"), "alpha");
  EXPECT_EQ(dir.Read("Data/B.TXT"), "beta");
}

// A file on another file system than the user's trash: tmpfs at /dev/shm,
// where GIO keeps no trash.
TEST(KynFiles, TrashReportsAFileOnAnotherFileSystem) {
  TempDir dir;
  struct stat shm, tmp;
  if (stat("/dev/shm", &shm) != 0 || stat(dir.Path().c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev)
    GTEST_SKIP() << "no /dev/shm on a file system of its own";
  const TempDir shmDir("trash", "/dev/shm");
  const std::string& other = shmDir.Path();
  kyntest::WriteFile(other + "/f.txt", "on tmpfs");
  KynResult r;
  {
    const ScopedEnv env{{"XDG_DATA_HOME", dir.File("xdg")}, {"HOME", dir.Path()}};
    r = RunKyn({"trash", other + "/*.txt"});
  }
  EXPECT_EQ(r.status, 2) << r.out;
  const std::string line = "trash: cannot move '" + other + "/f.txt' to the trash: ";
  const size_t at = r.err.find(line);
  ASSERT_NE(at, std::string::npos) << r.err;
  EXPECT_NE(r.err[at + line.size()], '\n') << "a reason follows: " << r.err;
  EXPECT_EQ(ReadFile(other + "/f.txt"), "on tmpfs");
}

// A folder name (not a mask) moves the folder itself; "." and ".." are refused.
TEST(KynFiles, TrashMovesAFolder) {
  TempDir dir;
  Tree(dir);
  KynResult moved, dot, dotdot;
  {
    const ScopedEnv env{{"XDG_DATA_HOME", dir.File("xdg")}, {"HOME", dir.Path()}};
    moved = RunKyn({"trash", dir.File("data/sub")});
    dot = RunKyn({"trash", "."}, "", dir.File("Data"));
    dotdot = RunKyn({"trash", "..\\"}, "", dir.File("Data"));
  }
  EXPECT_EQ(moved.status, 0) << moved.err;
  EXPECT_EQ(moved.out, "1 folder moved to the trash\n");
  EXPECT_FALSE(fs::exists(dir.File("Data/Sub")));
  EXPECT_EQ(ReadFile(dir.File("xdg/Trash/files/Sub/d.txt")), "delta");
  for (const auto& r : {dot, dotdot}) {
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("is refused"), std::string::npos) << r.err;
  }
  EXPECT_EQ(dir.Read("Data/a.txt"), "alpha");
}

TEST(KynFiles, NamesThatAreNotUtf8NameTheirOwnFiles) {
  TempDir dir;
  // A folder named with a Latin-1 byte beside one named with the character
  // that replaces bytes that are not UTF-8.
  const std::string odd = dir.File("w\xFF"), replaced = dir.File("w\xEF\xBF\xBD");
  dir.Put("w\xFF/a.txt", "a");
  dir.Put("w\xEF\xBF\xBD/b.txt", "b");
  auto r = RunKyn({"ls", odd + "/*.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, odd + "/a.txt\n");
  r = RunKyn({"copy", odd + "/a.txt", odd + "/\xFE.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(kyntest::ReadFile(odd + "/\xFE.txt"), "a");
  EXPECT_EQ(RunKyn({"rmtree", odd}).status, 0);
  EXPECT_FALSE(fs::exists(odd));
  EXPECT_TRUE(fs::exists(replaced + "/b.txt"));
  r = RunKyn({"path", "strip-path", odd + "/\xFE.txt"});
  EXPECT_EQ(r.out, "\xFE.txt\n");
}

TEST(KynFiles, DrivesFollowTheDriveMap) {
  TempDir dir;
  const char* old = getenv("KYN_DRIVES");
  const std::string saved = old ? old : "";
  setenv("KYN_DRIVES", ("D=" + dir.Path() + ";p=/proc;bad;C=").c_str(), 1);
  const auto drives = RunKyn({"drives"});
  const auto freeD = RunKyn({"free", "d:"});
  const auto freeC = RunKyn({"free", "C"});
  const auto bad = RunKyn({"free", "7"});
  if (old) setenv("KYN_DRIVES", saved.c_str(), 1);
  else unsetenv("KYN_DRIVES");
  EXPECT_EQ(drives.status, 0);
  EXPECT_EQ(drives.out.substr(0, drives.out.find("  ", 4)), "D:  " + dir.Path());
  EXPECT_NE(drives.out.find("\nP:  /proc  fixed"), std::string::npos) << drives.out;
  EXPECT_EQ(drives.out.find("C:"), std::string::npos) << "C= unmaps C:";
  EXPECT_EQ(freeD.status, 0);
  EXPECT_GT(std::stoll(freeD.out), 0);
  EXPECT_EQ(freeC.status, 1);
  EXPECT_EQ(bad.status, 2);
}

TEST(KynFiles, SystemQueries) {
  setenv("KYN_CLI_PROBE", "value", 1);
  auto r = RunKyn({"env", "kyn_cli_probe"});
  unsetenv("KYN_CLI_PROBE");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "value\n");
  EXPECT_EQ(RunKyn({"env", "KYN_CLI_PROBE"}).status, 1);
  EXPECT_EQ(RunKyn({"assoc", ".kynnosuchext"}).status, 1);
  r = RunKyn({"sysdirs"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("temp     /"), std::string::npos);
}
