// Copies with progress and abort, tree copy and deletion, group deletes,
// the trash, case renaming, scans and searches.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

#include "fs_fixture.h"
#include "kyntest/deeptree.h"
#include "kyntest/failing_save.h"
#include "kyn/filesys.h"
#include "kyn/platform/exceptions.h"
#include "kyn/platform/path.h"

using namespace kyn;
using namespace kyn::test;

namespace {

using Calls = std::vector<std::pair<int64_t, int64_t>>;

class FileOps : public FsTest {
 protected:
  uint32_t Mode(const std::string& leaf) const {
    struct stat st;
    return stat(P(leaf).c_str(), &st) == 0 ? st.st_mode & 07777 : 0xFFFF;
  }
};

// The process's umask for one scope.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(umask(mask)) {}
  ~ScopedUmask() { umask(old_); }

 private:
  mode_t old_;
};

// The soft limit of open files for one scope.
class ScopedFileLimit {
 public:
  explicit ScopedFileLimit(rlim_t files) {
    getrlimit(RLIMIT_NOFILE, &old_);
    rlimit low = old_;
    low.rlim_cur = std::min(files, old_.rlim_cur);
    setrlimit(RLIMIT_NOFILE, &low);
  }
  ~ScopedFileLimit() { setrlimit(RLIMIT_NOFILE, &old_); }

 private:
  rlimit old_{};
};

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

TEST_F(FileOps, CopyReportsEveryBlockAndCopiesTheBytes) {
  struct Case {
    size_t size;
    Calls calls;
  };
  const Case cases[] = {
      {20000, {{0, 20000}, {0, 20000}, {8192, 20000}, {16384, 20000}, {20000, 20000}}},
      {8192, {{0, 8192}, {0, 8192}, {8192, 8192}, {8192, 8192}}},
      {0, {{0, 0}, {0, 0}, {0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Put("src", Bytes(c.size));
    Calls calls;
    EXPECT_EQ(FileCopyFeedBk(N("src"), N("dst"), false,
                             [&](int64_t done, int64_t size) { calls.emplace_back(done, size); }),
              0);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(Slurp("dst"), Bytes(c.size));
  }
}

// The block callbacks a copy of `size` bytes makes: (0, size) before, one per
// block of 8192 bytes with the bytes before it (the last one short or
// empty), and (size, size) at the end.
Calls CopyCalls(int64_t size) {
  Calls calls{{0, size}};
  for (int64_t at = 0; at <= size; at += 8192) calls.emplace_back(at, size);
  calls.emplace_back(size, size);
  return calls;
}

TEST_F(FileOps, LargeCopiesReportEveryBlockAndStopAtTheNextOne) {
  // Large files move in large steps; the callback still sees every block,
  // and an abort in the middle of a step stops the copy after that block.
  // A source on another file system (where there is one) is copied through
  // a buffer.
  std::vector<std::string> bases{"/tmp"};
  if (fs::is_directory("/dev/shm")) bases.push_back("/dev/shm");
  const int64_t size = (20 << 20) + 1000;  // a short last block
  for (const std::string& base : bases) {
    SCOPED_TRACE(base);
    const kyntest::TempDir other("fs", base);
    const String src = Utf8ToString(other.Put("src", Bytes(size)));
    Calls calls;
    ASSERT_EQ(FileCopyFeedBk(src, N("dst"), false, [&](int64_t done, int64_t total) { calls.emplace_back(done, total); }),
              0);
    EXPECT_EQ(calls, CopyCalls(size));
    EXPECT_TRUE(Slurp("dst") == Bytes(size));
    // Stopped at the block that starts at 9 MiB: nothing more is reported,
    // and the old destination stays.
    Put("dst", "old");
    calls.clear();
    ASSERT_EQ(FileCopyFeedBk(src, N("dst"), false,
                             [&](int64_t done, int64_t total) {
                               calls.emplace_back(done, total);
                               if (calls.size() > 1 && done == (9 << 20)) AbortAnyFileCopying();
                             }),
              0);
    const size_t blocks = (9 << 20) / 8192 + 1;  // up to and with the one at 9 MiB
    ASSERT_EQ(calls.size(), blocks + 2);
    EXPECT_EQ(calls.back(), std::make_pair(int64_t(9 << 20) + 8192, size));
    EXPECT_EQ(AbortedCopyTarget(), N("dst"));
    EXPECT_EQ(Slurp("dst"), "old");
    EXPECT_EQ(tmp_.Names(), std::vector<std::string>{"dst"});
  }
}

TEST_F(FileOps, CopiesKeepTheHolesOfSparseFiles) {
  // 64 MiB with data in three places, one of them at the end, and 64 MiB
  // that end in a hole: the copies take no more room on disk than their
  // sources (1 MiB allowed for the file system's own choices).
  struct Case {
    const char* name;
    bool dataAtEnd;
  };
  const int64_t size = 64 << 20;
  for (const Case c : {Case{"data at the end", true}, Case{"a hole at the end", false}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(P("tree"));
    fs::remove_all(P("copy"));
    Dir("tree");
    const std::string src = P("tree/sparse");
    const int fd = open(src.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string chunk = Bytes(100000);
    for (const int64_t at : {int64_t(0), int64_t(20 << 20) + 123}) ASSERT_EQ(pwrite(fd, chunk.data(), chunk.size(), at), 100000);
    if (c.dataAtEnd) ASSERT_EQ(pwrite(fd, "z", 1, size - 1), 1);
    else ASSERT_EQ(ftruncate(fd, size), 0);
    close(fd);
    struct stat in;
    ASSERT_EQ(stat(src.c_str(), &in), 0);
    ASSERT_EQ(in.st_size, size);
    if (in.st_blocks * 512 >= size) GTEST_SKIP() << "the file system of the tests keeps no holes";
    Calls calls;
    ASSERT_EQ(FileCopyFeedBk(N("tree/sparse"), N("copy.bin"), false,
                             [&](int64_t done, int64_t total) { calls.emplace_back(done, total); }),
              0);
    CopyFileTree(N("tree"), N("copy"), false);
    EXPECT_EQ(TreeCopyFilesDone(), 1);
    EXPECT_EQ(calls, CopyCalls(size)) << "the holes are reported as blocks copied";
    const std::string original = Slurp("tree/sparse");
    for (const char* copy : {"copy.bin", "copy/sparse"}) {
      SCOPED_TRACE(copy);
      struct stat out;
      ASSERT_EQ(stat(P(copy).c_str(), &out), 0);
      EXPECT_EQ(out.st_size, size);
      EXPECT_LE(out.st_blocks, in.st_blocks + (1 << 20) / 512);
      EXPECT_TRUE(Slurp(copy) == original);
    }
  }
}

TEST_F(FileOps, CopyIntoADirectoryKeepsTheSourceNameAndStamps) {
  Put("a/Report.TXT", "data");
  Dir("out");
  struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, P("a/Report.TXT").c_str(), old, 0), 0);
  chmod(P("a/Report.TXT").c_str(), 0444);
  // Windows-style names on a drive mapped to the folder, in another case:
  // folders that must exist match without regard to case.
  MapDrive(u'K', Utf8ToString(root_));
  EXPECT_EQ(FileCopyFeedBk(u"k:\\A\\Report.TXT", u"K:\\OUT\\", true), 0);
  MapDrive(u'K', u"");
  struct stat st;
  ASSERT_EQ(stat(P("out/Report.TXT").c_str(), &st), 0);
  EXPECT_EQ(Slurp("out/Report.TXT"), "data");
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "attributes copied without read-only";
}

TEST_F(FileOps, ACopyTakesANewDestinationNameAsWritten) {
  // A destination that does not exist under its exact name is made under
  // that name: an entry that differs only in case is neither replaced nor
  // copied into (cp does the same).
  Put("src.txt", "new");
  Put("report.txt", "old");
  Dir("out");
  EXPECT_EQ(FileCopyFeedBk(N("src.txt"), N("Report.TXT"), false), 0);
  EXPECT_EQ(FileCopyFeedBk(N("src.txt"), N("OUT"), false), 0);
  EXPECT_EQ(Slurp("report.txt"), "old");
  EXPECT_EQ(Slurp("Report.TXT"), "new");
  EXPECT_EQ(Slurp("OUT"), "new");
  EXPECT_TRUE(fs::is_empty(P("out")));
  // The exact name of an existing file or folder is that entry.
  EXPECT_EQ(FileCopyFeedBk(N("src.txt"), N("report.txt"), false), 0);
  EXPECT_EQ(FileCopyFeedBk(N("src.txt"), N("out"), false), 0);
  EXPECT_EQ(Slurp("report.txt"), "new");
  EXPECT_EQ(Slurp("out/src.txt"), "new");
}

TEST_F(FileOps, AnAbortedCopyWritesNothing) {
  Put("big", Bytes(100000));
  Put("old", "old content");
  // An abort during the first block: a new destination is not created, an
  // old one keeps its bytes, and nothing is left beside them.
  for (const char* dest : {"part", "old"}) {
    SCOPED_TRACE(dest);
    int calls = 0;
    const int32_t status = FileCopyFeedBk(N("big"), N(dest), false, [&](int64_t, int64_t) {
      if (++calls == 2) AbortAnyFileCopying();
    });
    EXPECT_EQ(status, 0) << "an abort the caller asked for is no failure";
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(FileCopyingAborted());
    EXPECT_EQ(AbortedCopyTarget(), N(dest));
  }
  EXPECT_FALSE(Exists("part"));
  EXPECT_EQ(Slurp("old"), "old content");
  EXPECT_EQ(tmp_.Names(), (std::vector<std::string>{"big", "old"}));
  // The next copy clears the flag and completes.
  EXPECT_EQ(FileCopyFeedBk(N("big"), N("part"), false), 0);
  EXPECT_FALSE(FileCopyingAborted());
  EXPECT_EQ(AbortedCopyTarget(), u"");
  EXPECT_EQ(Slurp("part"), Bytes(100000));
  // An abort that comes once the source is read to its end lets the copy
  // complete.
  EXPECT_EQ(FileCopyFeedBk(N("big"), N("old"), false, [](int64_t done, int64_t size) {
              if (done == size) AbortAnyFileCopying();
            }),
            0);
  EXPECT_TRUE(FileCopyingAborted());
  EXPECT_EQ(AbortedCopyTarget(), u"");
  EXPECT_EQ(Slurp("old"), Bytes(100000));
}

TEST_F(FileOps, AnAbortedTreeCopyKeepsTheFilesItFinished) {
  Put("src/a", Bytes(100));
  Put("src/b", Bytes(100000));
  Put("src/c", Bytes(10));
  Put("dst/b", "old b");
  // Cut short in the middle of b: a stays, b keeps its old bytes, c is never
  // started.
  CopyFileTree(N("src"), N("dst"), false, [](int64_t done, int64_t, const String& name, int32_t) {
    if (name.back() == u'b' && done > 0) AbortAnyFileCopying();
  });
  EXPECT_TRUE(FileCopyingAborted());
  EXPECT_EQ(TreeCopyFilesDone(), 1);
  EXPECT_EQ(TreeCopyFailures(), 0);
  EXPECT_EQ(AbortedCopyTarget(), N("dst/b"));
  EXPECT_EQ(Slurp("dst/a"), Bytes(100));
  EXPECT_EQ(Slurp("dst/b"), "old b");
  EXPECT_FALSE(Exists("dst/c"));
  EXPECT_EQ(std::distance(fs::directory_iterator(P("dst")), fs::directory_iterator()), 2) << "no temporary left";
  // At the end of a: a is complete, the copy stops before b and nothing is
  // cut short.
  fs::remove_all(P("dst"));
  CopyFileTree(N("src"), N("dst"), false, [](int64_t done, int64_t size, const String& name, int32_t) {
    if (name.back() == u'a' && done == size) AbortAnyFileCopying();
  });
  EXPECT_EQ(TreeCopyFilesDone(), 1);
  EXPECT_EQ(AbortedCopyTarget(), u"");
  EXPECT_EQ(Slurp("dst/a"), Bytes(100));
  EXPECT_FALSE(Exists("dst/b"));
}

TEST_F(FileOps, FailingCopiesKeepTheDestination) {
  Put("dst", "precious");
  Put("src", "new");
  // Missing source: an I/O error before anything else.
  EXPECT_THROW(FileCopyFeedBk(N("missing"), N("dst"), false), EInOutError);
  EXPECT_EQ(Slurp("dst"), "precious");
  // The destination is the source itself (also through another spelling, a
  // link or a second name).
  fs::create_symlink(P("dst"), P("link"));
  fs::create_hard_link(P("dst"), P("second"));
  EXPECT_EQ(FileCopyFeedBk(N("dst"), Utf8ToString(root_ + "/./dst"), false), -2);
  EXPECT_EQ(FileCopyFeedBk(N("dst"), N("link"), false), -2);
  EXPECT_EQ(FileCopyFeedBk(N("dst"), N("second"), false), -2);
  EXPECT_EQ(Slurp("dst"), "precious");
  // The destination folder does not exist.
  Calls calls;
  EXPECT_EQ(FileCopyFeedBk(N("src"), N("no/such/dst"), false,
                           [&](int64_t done, int64_t size) { calls.emplace_back(done, size); }),
            -2);
  EXPECT_EQ(calls, (Calls{{0, 3}, {0, 3}}));
}

TEST_F(FileOps, ACopyThatFailsWritingKeepsTheOldDestination) {
  // Under each fault the 20000 bytes cannot be written whole: the destination
  // keeps its old bytes and no temporary file stays behind.
  for (const kyntest::SaveFault fault : kyntest::kSaveFaults) {
    kyntest::SaveFolder dir;
    const String src = Utf8ToString(dir.Put("src", Bytes(20000)));
    const String dst = Utf8ToString(dir.Put("dst", "old content"));
    const kyntest::SaveOutcome outcome =
        dir.ExpectOldKept(fault, "dst", "old content", [&] { return FileCopyFeedBk(src, dst, false) == 0; });
    EXPECT_EQ(outcome, kyntest::SaveOutcome::ReturnedFalse) << kyntest::FaultName(fault);
  }
  // Nor does an aborted one.
  Put("old", "old content");
  Put("big", Bytes(100000));
  EXPECT_EQ(FileCopyFeedBk(N("big"), N("old"), false, [](int64_t done, int64_t) {
              if (done > 0) AbortAnyFileCopying();
            }),
            0);
  EXPECT_EQ(Slurp("old"), "old content");
}

TEST_F(FileOps, CopyFileTreeCopiesFilesFoldersAndLinks) {
  Put("src/a.txt", "A");
  Put("src/sub/b.txt", Bytes(9000));
  Dir("src/empty");
  Put("outside/secret", "S");
  fs::create_directory_symlink(P("outside"), P("src/link"));
  Put("copy/link", "a file the link replaces");
  std::vector<std::string> seen;
  CopyFileTree(Utf8ToString(root_ + "\\src"), Utf8ToString(root_ + "\\copy"), false,
               [&](int64_t done, int64_t size, const String& name, int32_t n) {
                 seen.push_back(StringToUtf8(name) + " " + std::to_string(done) + "/" +
                                std::to_string(size) + " #" + std::to_string(n));
               });
  EXPECT_EQ(Slurp("copy/a.txt"), "A");
  EXPECT_EQ(Slurp("copy/sub/b.txt"), Bytes(9000));
  EXPECT_TRUE(fs::is_directory(P("copy/empty")));
  ASSERT_TRUE(fs::is_symlink(P("copy/link")));
  EXPECT_EQ(fs::read_symlink(P("copy/link")), P("outside"));
  const std::string a = root_ + "\\copy\\a.txt", b = root_ + "\\copy\\sub\\b.txt";
  EXPECT_EQ(seen, (std::vector<std::string>{
                      a + " 0/1 #1", a + " 0/1 #1", a + " 1/1 #1", a + " 1/1 #1",
                      b + " 0/9000 #2", b + " 0/9000 #2", b + " 8192/9000 #2", b + " 9000/9000 #2",
                      b + " 9000/9000 #2"}));
  EXPECT_EQ(StringToUtf8(CurrentTreeCopyTarget()), b);
}

TEST_F(FileOps, CopyFileTreeRefusesToCopyIntoItself) {
  Put("src/a.txt", "A");
  CopyFileTree(N("src"), N("SRC"), false);  // the same folder, other case
  CopyFileTree(N("src"), N("src/inner/deeper"), false);
  fs::create_directory_symlink(P("src"), P("alias"));
  CopyFileTree(N("src"), N("alias/x"), false);
  EXPECT_EQ(std::distance(fs::directory_iterator(P("src")), fs::directory_iterator()), 1);
  // An empty source is the current folder.
  const fs::path cwd = fs::current_path();
  fs::current_path(P("src"));
  CopyFileTree(u"", u"backup", false);
  fs::current_path(cwd);
  EXPECT_FALSE(Exists("src/backup"));
  EXPECT_FALSE(Exists("SRC"));
}

TEST_F(FileOps, CopyFileTreeNeverWritesThroughLinksInTheDestination) {
  Put("src/sub/a.txt", "new");
  Put("src/b.txt", "new");
  Put("outside/a.txt", "old");
  Put("outside/b.txt", "old");
  Dir("dst");
  fs::create_directory_symlink(P("outside"), P("dst/sub"));
  fs::create_symlink(P("outside/b.txt"), P("dst/b.txt"));
  std::vector<std::string> failed;
  CopyFileTree(N("src"), N("dst"), false, nullptr,
               [&](const String& name, const String&) { failed.push_back(StringToUtf8(name)); });
  EXPECT_EQ(Slurp("outside/a.txt"), "old");
  EXPECT_EQ(Slurp("outside/b.txt"), "old");
  // What was not copied is counted and named.
  EXPECT_EQ(TreeCopyFailures(), 2);
  EXPECT_EQ(failed, (std::vector<std::string>{P("dst/b.txt"), P("dst/sub/")}));
}

TEST_F(FileOps, CopyFileTreeKeepsSourceNamesThatDifferOnlyInCase) {
  Put("src/A.txt", "upper");
  Put("src/a.txt", "lower");
  Put("src/Sub/x", "U");
  Put("src/sub/x", "L");
  Put("src/sub/only", "o");
  Put("src/N", "file");
  Put("src/n/inner", "dir");
  // An entry that was in the destination before is still the same entry in
  // another spelling, and is replaced.
  Put("dst/OLD.TXT", "before");
  Put("src/old.txt", "after");
  CopyFileTree(N("src"), N("dst"), false);
  EXPECT_EQ(TreeCopyFailures(), 0);
  EXPECT_EQ(Slurp("dst/A.txt"), "upper");
  EXPECT_EQ(Slurp("dst/a.txt"), "lower");
  EXPECT_EQ(Slurp("dst/Sub/x"), "U");
  EXPECT_EQ(Slurp("dst/sub/x"), "L");
  EXPECT_EQ(Slurp("dst/sub/only"), "o");
  EXPECT_FALSE(Exists("dst/Sub/only"));
  EXPECT_EQ(Slurp("dst/N"), "file");
  EXPECT_EQ(Slurp("dst/n/inner"), "dir");
  EXPECT_EQ(Slurp("dst/OLD.TXT"), "after");
  EXPECT_FALSE(Exists("dst/old.txt"));
}
TEST_F(FileOps, DelDirTreeDeletesTreesButNotLinkTargets) {
  Put("t/a", "1");
  Put("t/.hidden", "2");
  Put("t/sub/deep/c", "3");
  Put("keep/file", "4");
  fs::create_directory_symlink(P("keep"), P("t/sub/link"));
  fs::create_directory_symlink(P("keep"), P("dirlink"));
  EXPECT_EQ(DelDirTree(N("t")), u"");
  EXPECT_FALSE(Exists("t"));
  EXPECT_EQ(DelDirTree(N("dirlink")), u"");
  EXPECT_FALSE(Exists("dirlink"));
  EXPECT_EQ(Slurp("keep/file"), "4");
}

TEST_F(FileOps, DelDirTreeStopsAtAReadOnlyFile) {
  Put("t/a/ro", "1");
  Put("t/b/c", "2");
  chmod(P("t/a/ro").c_str(), 0444);
  EXPECT_EQ(StringToUtf8(DelDirTree(Utf8ToString(root_ + "\\T"))), root_ + "\\t\\a\\ro");
  EXPECT_TRUE(Exists("t/a/ro"));
  EXPECT_TRUE(Exists("t/b/c")) << "deletion stops at the first failure";
}

TEST_F(FileOps, DelDirTreeRefusesTheRoot) {
  for (const char16_t* root : {u"/", u"C:\\", u"//", u"/tmp/..", u""}) {
    SCOPED_TRACE(StringToUtf8(root));
    EXPECT_EQ(DelDirTree(root), root);
  }
  EXPECT_TRUE(fs::exists("/tmp"));
}

// The last element "." or ".." (also with separators after it, on a drive)
// names a folder the caller stands in or above: nothing is deleted, as for the
// root. So is a folder that holds the working folder, reached in any way.
TEST_F(FileOps, DelDirTreeRefusesDotNamesAndTheWorkingFolder) {
  const auto layOut = [&] {
    Put("a/b/work/file", "w");
    Put("a/sibling/file", "s");
  };
  layOut();
  fs::create_directory_symlink(P("a"), P("alias"));
  MapDrive(u'M', Utf8ToString(P("a/b/work")));
  const fs::path cwd = fs::current_path();
  fs::current_path(P("a/b/work"));
  for (const char16_t* name : {u".", u"..", u"./", u"..\\", u".\\\\", u"../.", u"work/..", u"work\\..\\", u"M:.",
                               u"M:..", u"M:\\..\\", u"m:/./", u"../b/.."}) {
    SCOPED_TRACE(StringToUtf8(name));
    EXPECT_EQ(DelDirTreeRefusal(name), TDelTreeRefusal::dtrDotName);
    EXPECT_EQ(DelDirTree(name), name);
    EXPECT_EQ(Slurp("a/b/work/file"), "w");
    layOut();  // before the mend, one case deletes what the next one needs
  }
  for (const String& name : {N("a"), N("A/B"), N("a/b/work"), N("alias/b"), String(u"M:\\"), String(u"../../../a")}) {
    SCOPED_TRACE(StringToUtf8(name));
    EXPECT_EQ(DelDirTreeRefusal(name), TDelTreeRefusal::dtrWorkingFolder);
    EXPECT_EQ(DelDirTree(name), name);
    EXPECT_EQ(Slurp("a/b/work/file"), "w");
    layOut();
  }
  EXPECT_EQ(DelDirTreeRefusal(u"/tmp/.."), TDelTreeRefusal::dtrDotName);
  EXPECT_EQ(DelDirTreeRefusal(u"C:\\"), TDelTreeRefusal::dtrSystemRoot);
  // A sibling goes; a link to a folder above the working folder goes as a link.
  EXPECT_EQ(DelDirTreeRefusal(u"../../sibling"), TDelTreeRefusal::dtrNone);
  EXPECT_EQ(DelDirTree(u"../../sibling"), u"");
  EXPECT_EQ(DelDirTree(N("alias")), u"");
  fs::current_path(cwd);
  MapDrive(u'M', u"");
  EXPECT_FALSE(Exists("a/sibling"));
  EXPECT_FALSE(Exists("alias"));
  EXPECT_EQ(Slurp("a/b/work/file"), "w");
}

// With M: mapped to root/drive, no name on M: reaches root/neighbour or
// root/x.txt through "..": every function resolves ".." at the drive's root.
TEST_F(FileOps, NamesOnADriveStayInsideItsFolder) {
  const auto join = [](const TStringList& list) {
    std::string r;
    for (const std::string& s : Lines(list)) r += s + "|";
    return r;
  };
  struct Case {
    const char* what;
    std::function<std::string()> op;
    std::string result;
  };
  const Case cases[] = {
      {"GetFileSize", [] { return std::to_string(GetFileSize(u"M:\\..\\x.txt")); }, "6"},
      {"GetFileSize beside", [] { return std::to_string(GetFileSize(u"M:\\..\\neighbour\\n.txt")); }, "-1"},
      {"DelDirTree beside", [] { return StringToUtf8(DelDirTree(u"M:\\..\\neighbour")); }, "M:\\neighbour\\"},
      {"DelDirTree ..", [] { return StringToUtf8(DelDirTree(u"M:\\..\\")); }, "M:\\..\\"},
      {"DelDirTree inside",
       [&] {
         const std::string failed = StringToUtf8(DelDirTree(u"M:\\..\\sub"));
         return failed + (Exists("drive/sub") ? "kept" : "gone");
       },
       "gone"},
      {"DeleteFiles", [] { return std::to_string(DeleteFiles(u"M:\\..\\*.txt")); }, "1"},
      {"MoveToRecycleBin", [] { return std::to_string(MoveToRecycleBin(u"M:/../*.TXT")); }, "1"},
      {"SetAllFilenameCase",
       [&] {
         SetAllFilenameCase(u"M:\\..\\*.*", true);
         return Slurp("drive/SUB/DEEP.TXT");
       },
       "deep"},
      {"ScanFilesToStrList",
       [&] {
         TStringList list;
         ScanFilesToStrList(u"m:\\..\\*.txt", true, &list);
         return join(list);
       },
       "M:\\x.txt|M:\\sub\\deep.txt|"},
      {"CountFiles", [] { return std::to_string(CountFiles(u"M:\\..\\*.*", true)); }, "2"},
      {"FileDetect beside", [] { return StringToUtf8(FileDetect(u"M:\\..\\n.txt")); }, ""},
      {"FileDetect", [] { return StringToUtf8(FileDetect(u"M:\\..\\DEEP.TXT")); }, "M:\\sub\\deep.txt"},
      {"FileCopyFeedBk",
       [&] {
         const int32_t status = FileCopyFeedBk(u"M:\\..\\x.txt", u"M:\\..\\copy.txt", false);
         return std::to_string(status) + Slurp("drive/copy.txt");
       },
       "0inside"},
      {"CopyFileTree",
       [&] {
         CopyFileTree(u"M:\\..\\neighbour", u"M:\\copy", false);
         return std::to_string(CountFiles(u"M:\\copy\\*.*", true));
       },
       "0"},
      {"DirExists", [] { return std::to_string(DirExists(u"M:\\..\\neighbour")); }, "0"},
      {"DOSToWinPath", [] { return StringToUtf8(DOSToWinPath(u"M:\\..\\X.TXT")); }, "M:\\x.txt"},
  };
  // Everything outside the drive's folder, with the contents of files.
  const auto outside = [&] {
    std::vector<std::string> r;
    for (auto it = fs::recursive_directory_iterator(root_); it != fs::end(it); ++it) {
      const std::string rel = fs::relative(it->path(), root_).string();
      if (rel == "drive") it.disable_recursion_pending();
      r.push_back(it->is_regular_file() ? rel + "=" + Slurp(rel) : rel + "/");
    }
    std::sort(r.begin(), r.end());
    return r;
  };
  const std::vector<std::string> untouched = {"drive/", "neighbour/", "neighbour/n.txt=neighbour", "x.txt=outside!"};
  MapDrive(u'M', Utf8ToString(P("drive")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(root_)) fs::remove_all(e.path());
    Put("drive/x.txt", "inside");
    Put("drive/sub/deep.txt", "deep");
    Put("neighbour/n.txt", "neighbour");
    Put("x.txt", "outside!");
    try {
      EXPECT_EQ(c.op(), c.result);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    EXPECT_EQ(outside(), untouched);
  }
  MapDrive(u'M', u"");
}

TEST_F(FileOps, DeleteFilesSkipsFoldersAndDotNames) {
  Put("d/a.txt", "");
  Put("d/b.dat", "");
  Put("d/.dot", "");
  Dir("d/sub.txt");
  EXPECT_EQ(DeleteFiles(Utf8ToString(root_ + "\\D\\*.*")), 2);
  EXPECT_TRUE(Exists("d/.dot"));
  EXPECT_TRUE(Exists("d/sub.txt"));
  EXPECT_FALSE(Exists("d/a.txt"));
  EXPECT_EQ(DeleteFiles(N("d/*.txt")), 0);
}

TEST_F(FileOps, MoveToRecycleBinUsesTheUserTrash) {
  Put("d/one.log", "1");
  Put("d/two.LOG", "2");
  Put("d/keep.txt", "3");
  EXPECT_EQ(MoveToRecycleBin(N("d/*.log")), 2);
  EXPECT_FALSE(Exists("d/one.log"));
  EXPECT_TRUE(Exists("d/keep.txt"));
  const std::string trash = kXdgHome + "/data/Trash/files/";
  EXPECT_TRUE(fs::exists(trash + "one.log"));
  EXPECT_TRUE(fs::exists(trash + "two.LOG"));
}

// A file the trash does not take is reported with the trash's own reason and
// stays where it was. Here the user's trash cannot be made: a file is in its
// place.
TEST_F(FileOps, MoveToRecycleBinReportsWhatTheTrashRefused) {
  Put("d/a.log", "a");
  Put("d/b.LOG", "b");
  std::vector<std::string> failures;
  const TRecycleFailure collect = [&](const String& name, const String& reason) {
    failures.push_back(StringToUtf8(name) + ": " + StringToUtf8(reason));
  };
  const std::string trash = kXdgHome + "/data/Trash", aside = kXdgHome + "/data/Trash.aside";
  const bool hadTrash = fs::exists(trash);
  if (hadTrash) fs::rename(trash, aside);
  kyntest::WriteFile(trash, "in the way");
  const int32_t moved = MoveToRecycleBin(N("d/*.log"), collect);
  fs::remove(trash);
  if (hadTrash) fs::rename(aside, trash);
  EXPECT_EQ(moved, 0);
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].rfind(P("d/a.log") + ": ", 0), 0u) << failures[0];
  EXPECT_EQ(failures[1].rfind(P("d/b.LOG") + ": ", 0), 0u) << failures[1];
  EXPECT_NE(failures[0].find(trash), std::string::npos) << "GIO names the trash it could not make";
  EXPECT_EQ(Slurp("d/a.log"), "a");
  EXPECT_EQ(Slurp("d/b.LOG"), "b");
  // With the trash back, the same call moves both.
  failures.clear();
  EXPECT_EQ(MoveToRecycleBin(N("d/*.log"), collect), 2);
  EXPECT_TRUE(failures.empty());
}

// A file on another file system than the user's trash (here tmpfs at
// /dev/shm, a mount GIO keeps no trash on) cannot be trashed: the reason is
// reported and the file stays.
TEST_F(FileOps, MoveToRecycleBinReportsAFileOnAnotherFileSystem) {
  struct stat shm, home;
  if (stat("/dev/shm", &shm) != 0 || stat(kXdgHome.c_str(), &home) != 0 || shm.st_dev == home.st_dev)
    GTEST_SKIP() << "no /dev/shm on a file system of its own";
  const kyntest::TempDir shmDir("trash", "/dev/shm");
  const std::string& dir = shmDir.Path();
  kyntest::WriteFile(dir + "/f.txt", "on tmpfs");
  std::vector<std::string> failures;
  EXPECT_EQ(MoveToRecycleBin(Utf8ToString(dir + "/*.txt"),
                             [&](const String& name, const String& reason) {
                               failures.push_back(StringToUtf8(name) + ": " + StringToUtf8(reason));
                             }),
            0);
  ASSERT_EQ(failures.size(), 1u);
  const std::string head = dir + "/f.txt: ";
  EXPECT_EQ(failures[0].rfind(head, 0), 0u) << failures[0];
  EXPECT_GT(failures[0].size(), head.size()) << "a reason follows the name";
  EXPECT_EQ(kyntest::ReadFile(dir + "/f.txt"), "on tmpfs");
}

TEST_F(FileOps, MoveFolderToRecycleBinMovesTheFolderItself) {
  Put("movedtree/sub/a", "a");
  Put("file", "f");
  Put("keep/k", "k");
  fs::create_directory_symlink(P("keep"), P("movedlink"));
  std::vector<std::string> failures;
  const TRecycleFailure collect = [&](const String& name, const String& reason) {
    failures.push_back(StringToUtf8(name) + ": " + StringToUtf8(reason));
  };
  const std::string trashed = kXdgHome + "/data/Trash/files/";
  EXPECT_TRUE(MoveFolderToRecycleBin(N("MovedTree"), collect));
  EXPECT_FALSE(Exists("movedtree"));
  EXPECT_EQ(kyntest::ReadFile(trashed + "movedtree/sub/a"), "a");
  EXPECT_TRUE(MoveFolderToRecycleBin(N("movedlink/"), collect));
  EXPECT_FALSE(Exists("movedlink"));
  EXPECT_TRUE(fs::is_symlink(trashed + "movedlink")) << "the link moves, not its target";
  EXPECT_EQ(Slurp("keep/k"), "k");
  EXPECT_TRUE(failures.empty());
  // Refused: what DelDirTree refuses, and names that are no folder.
  const fs::path cwd = fs::current_path();
  fs::current_path(P("keep"));
  for (const String& name : {N("file"), N("missing"), N("keep/.."), String(u"."), String(u"/"), N("keep")})
    EXPECT_FALSE(MoveFolderToRecycleBin(name, collect)) << StringToUtf8(name);
  fs::current_path(cwd);
  EXPECT_EQ(failures, (std::vector<std::string>{P("file") + ": Not a directory",
                                                P("missing") + ": No such file or directory",
                                                P("keep/..") + ": a name ending in \".\" or \"..\" is refused",
                                                ".: a name ending in \".\" or \"..\" is refused",
                                                "/: the root folder is refused",
                                                P("keep") + ": it holds the current working folder"}));
  EXPECT_EQ(Slurp("keep/k"), "k");
  EXPECT_EQ(Slurp("file"), "f");
  // A mask still moves files only.
  EXPECT_EQ(MoveToRecycleBin(N("k*")), 0);
  EXPECT_TRUE(Exists("keep"));
}

TEST_F(FileOps, SetAllFilenameCaseRenamesTheWholeTree) {
  Put("Tree/Sub/Mixed.Txt", "m");
  Put("Tree/top.dat", "t");
  SetAllFilenameCase(N("tree/*.*"), true);
  EXPECT_EQ(Slurp("Tree/SUB/MIXED.TXT"), "m");
  EXPECT_EQ(Slurp("Tree/TOP.DAT"), "t");
  SetAllFilenameCase(N("Tree/*.TXT"), false);  // only matching entries change
  EXPECT_TRUE(Exists("Tree/SUB/MIXED.TXT"));
  SetAllFilenameCase(N("tree/*.*"), false);
  EXPECT_EQ(Slurp("Tree/sub/mixed.txt"), "m");
}

TEST_F(FileOps, SetAllFilenameCaseNeverOverwritesOrMovesEntries) {
  Put("d/a", "lower");
  Put("d/A", "upper");
  EXPECT_THROW(SetAllFilenameCase(N("d/a"), true), EInOutError);
  EXPECT_EQ(Slurp("d/A"), "upper");
  EXPECT_EQ(Slurp("d/a"), "lower");
  // Folders whose names differ only in case: entries stay in their folder.
  Put("x/file", "x");
  Put("X/other", "X");
  SetAllFilenameCase(N("x/*.*"), true);
  EXPECT_EQ(Slurp("x/FILE"), "x");
  EXPECT_FALSE(Exists("X/FILE"));
  SetAllFilenameCase(N("X/*.*"), true);
  EXPECT_EQ(Slurp("X/OTHER"), "X");
}

TEST_F(FileOps, ScanReturnsStoredNamesInTheCallersStyle) {
  Put("Data/readme.txt", "");
  Put("Data/Notes.TXT", "");
  Put("Data/other.dat", "");
  Put("Data/Sub/deep.txt", "");
  Put("Data/.hid/x.txt", "");
  Put("elsewhere/out.txt", "");
  fs::create_directory_symlink(P("elsewhere"), P("Data/link"));
  MapDrive(u'K', Utf8ToString(root_));
  TStringList list;
  list.Add(u"kept");
  std::vector<std::string> folders;
  ScanFilesToStrList(u"k:\\data\\*.txt", true, &list, [&](const String& dir, int32_t n) {
    folders.push_back(StringToUtf8(dir) + " " + std::to_string(n));
  });
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"kept", "K:\\Data\\Notes.TXT", "K:\\Data\\readme.txt",
                                                    "K:\\Data\\Sub\\deep.txt"}));
  EXPECT_EQ(folders, (std::vector<std::string>{"K:\\Data\\ 0", "K:\\Data\\Sub\\ 2"}));
  EXPECT_EQ(CountFiles(u"K:/DATA/*.*", true), 4);
  EXPECT_EQ(CountFiles(u"K:/DATA/*.*", false), 3);
  MapDrive(u'K', u"");
  list.Clear();
  ScanFilesToStrList(N("DATA/SUB/*"), false, &list);
  EXPECT_EQ(Lines(list), std::vector<std::string>{P("Data/Sub/deep.txt")});
  ScanFilesToStrList(N("data/*.txt"), true, nullptr);  // no list: nothing happens
}

TEST_F(FileOps, FileDetectSearchesDepthFirst) {
  Put("d/b/x/target.bin", "1");
  Put("d/c/target.bin", "2");
  Put("d/.h/target.bin", "3");
  EXPECT_EQ(StringToUtf8(FileDetect(N("D/TARGET.BIN"))), P("d/b/x/target.bin"));
  EXPECT_EQ(StringToUtf8(FileDetect(N("d/c/*.bin"))), P("d/c/target.bin"));
  EXPECT_EQ(FileDetect(N("d/nothing.bin")), u"");
}

TEST_F(FileOps, SizesAndDirectoryTests) {
  Put("f.txt", "12345");
  Dir("sub");
  // A sparse file beyond 32 bits.
  ASSERT_EQ(truncate((Put("big", ""), P("big")).c_str(), 5LL << 30), 0);
  EXPECT_EQ(GetFileSize(N("F.TXT")), 5);
  EXPECT_EQ(GetFileSize(N("f.*")), 5);
  EXPECT_EQ(GetFileSize(N("big")), 5LL << 30);
  EXPECT_EQ(GetFileSize(N("none")), -1);
  EXPECT_TRUE(DirExists(N("SUB")));
  EXPECT_TRUE(DirExists(N("sub\\")));
  for (const String& name : {String(), N("f.txt"), N("missing")}) EXPECT_FALSE(DirExists(name));
}

TEST_F(FileOps, CopiesNeverWidenPermissions) {
  ScopedUmask mask(027);
  struct Case {
    mode_t source;
    mode_t existing;  // 0: no destination before
    bool attrs;
    mode_t expected;
  };
  const Case cases[] = {
      {0600, 0, false, 0600},     // private stays private
      {0644, 0, false, 0640},     // masked by the umask, as cp does
      {0755, 0, false, 0750},
      {0444, 0, false, 0440},
      {04755, 0, false, 0750},    // no set-user-ID on a copy
      {0600, 0644, false, 0600},  // an existing file is narrowed to the source
      {0644, 0600, false, 0600},  // and never opened wider than it was
      {0755, 0640, false, 0640},
      {0444, 0, true, 0644},      // CopyAttr: the source's bits with owner write
      {0604, 0, true, 0604},      // not masked
      {0640, 0666, true, 0640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.source << " onto " << c.existing << (c.attrs ? " attrs" : ""));
    Put("s", Bytes(20000));
    ASSERT_EQ(chmod(P("s").c_str(), c.source), 0);
    fs::remove(P("d"));
    if (c.existing) {
      Put("d", "old");
      ASSERT_EQ(chmod(P("d").c_str(), c.existing), 0);
    }
    // While it is written the new content is its owner's alone.
    mode_t widest = 0;
    EXPECT_EQ(FileCopyFeedBk(N("s"), N("d"), c.attrs,
                             [&](int64_t, int64_t) {
                               for (const auto& e : fs::directory_iterator(root_))
                                 if (e.path().filename().string().rfind(".d.", 0) == 0) {
                                   struct stat st;
                                   if (stat(e.path().c_str(), &st) == 0) widest |= st.st_mode & 0777;
                                 }
                             }),
              0);
    EXPECT_EQ(widest & 077, 0u);
    EXPECT_EQ(Mode("d"), c.expected);
    EXPECT_EQ(Slurp("d"), Bytes(20000));
  }
}

TEST_F(FileOps, TreeCopiesKeepPrivateFilesAndFoldersPrivate) {
  ScopedUmask mask(022);
  Put("src/open/a", "a");
  Put("src/private/b", "b");
  Put("src/private/inner/c", "c");
  Put("src/sealed/d", "d");
  chmod(P("src/open/a").c_str(), 0444);
  chmod(P("src/private/b").c_str(), 0600);
  chmod(P("src/private/inner").c_str(), 0750);
  chmod(P("src/private").c_str(), 0700);
  chmod(P("src/sealed").c_str(), 0500);
  chmod(P("src").c_str(), 0710);
  for (const bool attrs : {false, true}) {
    SCOPED_TRACE(attrs);
    CopyFileTree(N("src"), N("dst"), attrs);
    EXPECT_EQ(TreeCopyFailures(), 0);
    EXPECT_EQ(TreeCopyFilesDone(), 4);
    EXPECT_EQ(Mode("dst"), 0710u);
    EXPECT_EQ(Mode("dst/open"), 0755u);
    EXPECT_EQ(Mode("dst/open/a"), attrs ? 0644u : 0444u);
    EXPECT_EQ(Mode("dst/private"), 0700u);
    EXPECT_EQ(Mode("dst/private/b"), 0600u);
    EXPECT_EQ(Mode("dst/private/inner"), 0750u);
    // A read-only source folder gives its owner a copy to fill and delete.
    EXPECT_EQ(Mode("dst/sealed"), 0700u);
    EXPECT_EQ(Slurp("dst/sealed/d"), "d");
    chmod(P("dst/open/a").c_str(), 0644);  // a read-only file stops DelDirTree
    EXPECT_EQ(DelDirTree(N("dst")), u"");
  }
  chmod(P("src/sealed").c_str(), 0700);
}

TEST_F(FileOps, WalksReachTreesDeeperThanThePathLimit) {
  // 25 levels of 200-character folder names: the deeper paths are longer
  // than the system accepts.
  kyntest::DeepTree tree(P("deep"), 25, 200);
  struct RemoveCopy {
    std::string path;
    ~RemoveCopy() { kyntest::RemoveTree(path); }
  } removeCopy{P("copy")};
  ASSERT_EQ(tree.Read(P("deep"), 24, "f24.txt"), "level 24");
  ASSERT_GT(tree.Below(25).size(), size_t{PATH_MAX});
  const std::string top = P("deep") + "/";
  // Scans and counts: every level, files before the folder below them.
  EXPECT_EQ(CountFiles(N("deep/*.txt"), true), 25);
  TStringList list;
  std::vector<std::string> folders;
  ScanFilesToStrList(N("deep/*.*"), true, &list,
                     [&](const String& dir, int32_t) { folders.push_back(StringToUtf8(dir)); });
  std::vector<std::string> expected, expectedFolders;
  for (int i = 0; i < 25; ++i) {
    expected.push_back(top + tree.Below(i) + kyntest::DeepTree::FileName(i));
    expectedFolders.push_back(top + tree.Below(i));
  }
  expectedFolders.push_back(top + tree.Below(25));
  EXPECT_EQ(Lines(list), expected);
  EXPECT_EQ(folders, expectedFolders);
  EXPECT_EQ(StringToUtf8(FileDetect(N("deep/F24.TXT"))), expected.back());
  // The copy misses nothing and reports nothing missing.
  std::vector<std::string> failed, targets;
  CopyFileTree(
      N("deep"), N("copy"), false,
      [&](int64_t, int64_t, const String& name, int32_t n) {
        if (static_cast<size_t>(n) > targets.size()) targets.push_back(StringToUtf8(name));
      },
      [&](const String&, const String& message) { failed.push_back(StringToUtf8(message)); });
  EXPECT_EQ(failed, std::vector<std::string>{});
  EXPECT_EQ(TreeCopyFailures(), 0);
  EXPECT_EQ(TreeCopyFilesDone(), 25);
  // Depth first in byte order: a folder ("0-...") before the file beside it.
  std::vector<std::string> expectedTargets;
  for (int i = 24; i >= 0; --i) expectedTargets.push_back(P("copy/") + tree.Below(i) + kyntest::DeepTree::FileName(i));
  EXPECT_EQ(targets, expectedTargets);
  EXPECT_EQ(StringToUtf8(CurrentTreeCopyTarget()), P("copy/f0.txt"));
  for (int i = 0; i < 25; ++i)
    EXPECT_EQ(tree.Read(P("copy"), i, kyntest::DeepTree::FileName(i)), "level " + std::to_string(i));
  EXPECT_EQ(CountFiles(N("copy/*.*"), true), 25);
  // Renaming reaches the deepest level.
  SetAllFilenameCase(N("copy/*.*"), true);
  EXPECT_EQ(StringToUtf8(FileDetect(N("copy/f24.txt"))), P("copy/") + Upper(tree.Below(24)) + "F24.TXT");
  // Deletion empties every level.
  EXPECT_EQ(DelDirTree(N("copy")), u"");
  EXPECT_FALSE(Exists("copy"));
  EXPECT_EQ(DelDirTree(N("deep")), u"");
  EXPECT_FALSE(Exists("deep"));
}

TEST_F(FileOps, LongChainsTakeLinearTimeAndFewHandles) {
  // 1000 nested folders, with one file at the bottom, walked with no more
  // than 256 open files allowed: a walk that held every folder open would
  // run out of them, one that looked up every path from the top would take
  // minutes.
  kyntest::DeepTree chain(P("chain"), 1000, 1, false);
  struct RemoveCopy {
    std::string path;
    ~RemoveCopy() { kyntest::RemoveTree(path); }
  } removeCopy{P("copy")};
  ScopedFileLimit limit(256);
  const std::string bottom = P("chain/") + chain.Below(1000) + "f1000.txt";
  EXPECT_EQ(CountFiles(N("chain/*.*"), true), 1);
  EXPECT_EQ(StringToUtf8(FileDetect(N("chain/f1000.txt"))), bottom);
  CopyFileTree(N("chain"), N("copy"), false);
  EXPECT_EQ(TreeCopyFailures(), 0);
  EXPECT_EQ(TreeCopyFilesDone(), 1);
  EXPECT_EQ(chain.Read(P("copy"), 1000, "f1000.txt"), "level 1000");
  SetAllFilenameCase(N("copy/*.*"), true);
  EXPECT_EQ(chain.List(P("copy"), 0), std::vector<std::string>{"0-"}) << "digits and '-' have no case";
  EXPECT_EQ(DelDirTree(N("copy")), u"");
  EXPECT_EQ(DelDirTree(N("chain")), u"");
  EXPECT_FALSE(Exists("chain"));
}

TEST_F(FileOps, TreeCopyCountsFoldersItCannotRead) {
  ScopedUmask mask(022);  // the rest of the tree readable without root
  Put("src/a.txt", "A");
  Put("src/locked/x.txt", "X");
  Put("src/z.txt", "Z");
  chmod(P("src/locked").c_str(), 0);
  chmod(root_.c_str(), 0777);  // so that a process without root may write the copy
  // Root reads every folder: the copy runs without it.
  const int code = kyntest::RunWithoutRoot([&] {
    std::vector<std::string> failed;
    CopyFileTree(N("src"), N("dst"), false, nullptr, [&](const String& name, const String& message) {
      failed.push_back(StringToUtf8(name) + ": " + StringToUtf8(message));
    });
    const std::vector<std::string> expected{P("src/locked/") + ": Cannot read folder \"" + P("src/locked/") +
                                            "\": Permission denied"};
    if (failed == expected && TreeCopyFailures() == 1 && TreeCopyFilesDone() == 2) return 0;
    for (const std::string& f : failed) std::fprintf(stderr, "failure reported: %s\n", f.c_str());
    return 1;
  });
  chmod(P("src/locked").c_str(), 0755);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Slurp("dst/a.txt"), "A");
  EXPECT_EQ(Slurp("dst/z.txt"), "Z");
}

TEST_F(FileOps, TreeCopyCountsEntriesThatVanish) {
  Put("src/a.txt", "A");
  Put("src/b.txt", "B");
  Put("src/c/d.txt", "D");
  std::vector<std::string> failed;
  CopyFileTree(
      N("src"), N("dst"), false,
      [&](int64_t, int64_t, const String&, int32_t n) {
        if (n == 1) {
          fs::remove(P("src/b.txt"));
          fs::remove_all(P("src/c"));
        }
      },
      [&](const String& name, const String&) { failed.push_back(StringToUtf8(name)); });
  EXPECT_EQ(failed, (std::vector<std::string>{P("src/b.txt"), P("src/c/")}));
  EXPECT_EQ(TreeCopyFailures(), 2);
  EXPECT_EQ(TreeCopyFilesDone(), 1);
}

TEST_F(FileOps, LinksThatLeadNowhere) {
  Put("s", "data");
  Put("real", "old");
  Put("dz", "12345");
  fs::create_symlink(P("missing"), P("dangling"));
  fs::create_symlink(P("real"), P("good"));
  // A copy onto a dangling link is refused, as cp refuses it: the file the
  // link names is not created.
  EXPECT_EQ(FileCopyFeedBk(N("s"), N("dangling"), false), -2);
  EXPECT_FALSE(Exists("missing"));
  EXPECT_TRUE(fs::is_symlink(P("dangling")));
  EXPECT_NE(StringToUtf8(LastCopyError()).find("symbolic link to a file that does not exist"), std::string::npos)
      << StringToUtf8(LastCopyError());
  // A link to a file: that file is replaced and the link stays.
  EXPECT_EQ(FileCopyFeedBk(N("s"), N("good"), false), 0);
  EXPECT_EQ(LastCopyError(), u"");
  EXPECT_EQ(Slurp("real"), "data");
  EXPECT_TRUE(fs::is_symlink(P("good")));
  // Sizes: a link has the size of what it names; one that names nothing has
  // none.
  EXPECT_EQ(GetFileSize(N("good")), 4);
  EXPECT_EQ(GetFileSize(N("dangling")), -1);
  EXPECT_EQ(GetFileSize(N("d*")), 5);
}
