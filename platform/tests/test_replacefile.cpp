// Replacing whole files: the writers that create or rewrite a file by name
// keep the old file when they fail, follow symbolic links, keep permission
// bits; appending stays in place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kyn/platform.h"
#include "kyntest/failing_save.h"
#include "kyntest/small_disk.h"

using namespace kyn;
using kyntest::SaveFault;
using kyntest::SaveFolder;
using kyntest::SaveOutcome;

namespace {

const std::string kOld = "old content\r\nline 2\r\n";
// More than the child's file-size limit, so that the write fails halfway, and
// more than the write buffers, so that a text file writes (and fails) within
// Write already.
const std::string kNew = std::string(70000, 'n') + "\r\n";

String U(const std::string& s) { return Utf8ToString(s); }

mode_t ModeOf(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

struct Writer {
  const char* name;
  std::function<void(const String&)> write;  // writes kNew to the named file
};

const Writer kWriters[] = {
    {"ReplaceFileContents", [](const String& n) { ReplaceFileContents(n, kNew); }},
    {"TFileStream fmCreate",
     [](const String& n) {
       TFileStream f(n, fmCreate);
       f.WriteBuffer(kNew.data(), static_cast<int64_t>(kNew.size()));
       f.Close();
     }},
    {"TMemoryStream::SaveToFile",
     [](const String& n) {
       TMemoryStream m;
       m.WriteBuffer(kNew.data(), static_cast<int64_t>(kNew.size()));
       m.SaveToFile(n);
     }},
    {"TTextFile::Rewrite",
     [](const String& n) {
       TTextFile f;
       f.Rewrite(n);
       f.Write(U(kNew));
       f.Close();
     }},
    {"TTextFile swallowing write errors",
     [](const String& n) {
       TTextFile f;
       f.Rewrite(n);
       try {
         f.Write(U(kNew));
       } catch (const std::exception&) {
       }
       f.Close();
     }},
};

TEST(ReplaceFile, FailedSavesKeepTheOldFile) {
  for (const Writer& w : kWriters) {
    for (const SaveFault fault : kyntest::kSaveFaults) {
      SCOPED_TRACE(w.name);
      SaveFolder dir;
      const std::string target = dir.Put("data.txt", kOld);
      const SaveOutcome outcome = dir.ExpectOldKept(fault, "data.txt", kOld, [&] {
        w.write(U(target));
        return true;
      });
      EXPECT_EQ(outcome, SaveOutcome::Raised) << kyntest::FaultName(fault);
    }
  }
}

TEST(ReplaceFile, SuccessfulSavesReplaceAndKeepPermissionBits) {
  for (const Writer& w : kWriters) {
    for (const mode_t mode : {0600, 0640, 0755}) {
      SCOPED_TRACE(w.name);
      SaveFolder dir;
      const std::string target = dir.Put("data.txt", kOld);
      chmod(target.c_str(), mode);
      w.write(U(target));
      EXPECT_EQ(dir.Read("data.txt"), kNew);
      EXPECT_EQ(ModeOf(target), mode);
      EXPECT_EQ(dir.Names(), std::vector<std::string>{"data.txt"});
    }
  }
}

TEST(ReplaceFile, NewFileGetsTheModeOpenWouldGive) {
  SaveFolder dir;
  const mode_t old = umask(027);
  ReplaceFileContents(U(dir.File("new.txt")), "x");
  umask(old);
  EXPECT_EQ(ModeOf(dir.File("new.txt")), 0640u);
  EXPECT_EQ(dir.Read("new.txt"), "x");
}

TEST(ReplaceFile, WritesThroughSymbolicLinksToTheFileTheyName) {
  SaveFolder dir;
  std::filesystem::create_directory(dir.File("sub"));
  dir.Put("sub/real.txt", kOld);
  // link2 -> link1 -> sub/real.txt, relative links resolved from their folder
  ASSERT_EQ(symlink("sub/real.txt", dir.File("link1").c_str()), 0);
  ASSERT_EQ(symlink(dir.File("link1").c_str(), dir.File("link2").c_str()), 0);
  ReplaceFileContents(U(dir.File("link2")), "new");
  EXPECT_EQ(dir.Read("sub/real.txt"), "new");
  for (const char* link : {"link1", "link2"}) {
    struct stat st;
    ASSERT_EQ(lstat(dir.File(link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << link << " was replaced instead of its target";
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"link1", "link2", "sub"}));

  ASSERT_EQ(symlink("later.txt", dir.File("dangling").c_str()), 0);
  TTextFile f;
  f.Rewrite(U(dir.File("dangling")));
  f.Write(u"made");
  f.Close();
  EXPECT_EQ(dir.Read("later.txt"), "made");

  // A loop of links is refused, as open() refuses it, and stays a loop.
  ASSERT_EQ(symlink("lb", dir.File("la").c_str()), 0);
  ASSERT_EQ(symlink("la", dir.File("lb").c_str()), 0);
  EXPECT_THROW(ReplaceFileContents(U(dir.File("la")), "x"), EFCreateError);
  struct stat st;
  ASSERT_EQ(lstat(dir.File("la").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST(ReplaceFile, ExceptionThatAbandonsAWriterKeepsTheOldFile) {
  struct Abandon {};
  const std::function<void(const String&)> writers[] = {
      [](const String& n) {
        TFileStream f(n, fmCreate);
        f.WriteBuffer("partial", 7);
        throw Abandon{};
      },
      [](const String& n) {
        TTextFile f;
        f.Rewrite(n);
        f.Write(u"partial");
        throw Abandon{};
      },
  };
  for (const auto& write : writers) {
    SaveFolder dir;
    const std::string target = dir.Put("data.txt", kOld);
    EXPECT_THROW(write(U(target)), Abandon);
    EXPECT_EQ(dir.Read("data.txt"), kOld);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"data.txt"});
  }
  // Leaving the scope normally still completes the file.
  SaveFolder dir;
  const std::string target = dir.Put("data.txt", kOld);
  {
    TTextFile f;
    f.Rewrite(U(target));
    f.Write(u"done");
  }
  EXPECT_EQ(dir.Read("data.txt"), "done");
}

TEST(ReplaceFile, DevicesAndPipesAreWrittenInPlaceAndTheirFailuresReported) {
  ReplaceFileContents(u"/dev/null", "nothing");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ReplaceFileContents(U("/dev/fd/" + std::to_string(fds[1])), "through the pipe");
  close(fds[1]);
  char buf[64];
  EXPECT_EQ(std::string(buf, static_cast<size_t>(read(fds[0], buf, sizeof buf))), "through the pipe");
  close(fds[0]);

  TFileStream full(u"/dev/full", fmCreate);
  full.WriteBuffer("x", 1);
  EXPECT_THROW(full.Close(), EWriteError);
  TTextFile text;
  text.Rewrite(u"/dev/full");
  text.WriteLn(u"x");
  EXPECT_THROW(text.Close(), EStreamError);
  EXPECT_FALSE(text.IsOpen());
}

TEST(ReplaceFile, RefusesFoldersAndFilesTheProcessMayNotWrite) {
  SaveFolder dir;
  EXPECT_THROW(ReplaceFileContents(U(dir.File("")), "x"), EFCreateError);
  EXPECT_THROW(TFileStream(U(dir.File("no/such/folder")), fmCreate), EFCreateError);
  // Code 0 in a name would end it early and name another file.
  dir.Put("victim.txt", kOld);
  EXPECT_THROW(ReplaceFileContents(U(dir.File("victim.txt")) + String(u"\0.bak", 5), kNew), EFCreateError);
  EXPECT_EQ(dir.Read("victim.txt"), kOld);
  // A read-only file in a folder anyone may write: the rename would succeed,
  // but the file itself may not be written.
  chmod(dir.File("").c_str(), 0777);
  const std::string target = dir.Put("ro.txt", kOld);
  chmod(target.c_str(), 0444);
  const SaveOutcome outcome = kyntest::RunFailingSave(SaveFault::ReadOnlyFolder, [&] {
    ReplaceFileContents(U(target), kNew);
    return true;
  });
  EXPECT_EQ(outcome, SaveOutcome::Raised);
  EXPECT_EQ(dir.Read("ro.txt"), kOld);
}

TEST(ReplaceFile, AppendWritesInPlace) {
  SaveFolder dir;
  const std::string target = dir.Put("log.txt", "a\r\n");
  ASSERT_EQ(link(target.c_str(), dir.File("other-name").c_str()), 0);
  TTextFile f;
  f.Append(U(target));
  f.WriteLn(u"b");
  f.Close();
  EXPECT_EQ(dir.Read("other-name"), "a\r\nb\r\n");  // the same file, not a copy
  f.Append(U(dir.File("fresh.txt")));
  f.WriteLn(u"c");
  f.Close();
  EXPECT_EQ(dir.Read("fresh.txt"), "c\r\n");
}

// The writers that append to a file in place; each appends kNew, or gives up
// halfway by an exception.
struct Abandoned : std::runtime_error {
  Abandoned() : std::runtime_error("abandoned") {}
};

const Writer kAppenders[] = {
    {"TTextFile::Append",
     [](const String& n) {
       TTextFile f;
       f.Append(n);
       f.Write(U(kNew));
       f.Close();
     }},
    {"TTextFile::Append swallowing write errors",
     [](const String& n) {
       TTextFile f;
       f.Append(n);
       try {
         f.Write(U(kNew));
       } catch (const std::exception&) {
       }
       f.Close();
     }},
    {"TTextFile::Append abandoned by an exception",
     [](const String& n) {
       TTextFile f;
       f.Append(n);
       f.Write(u"half a li");
       f.Flush();  // the bytes are in the file
       throw Abandoned();
     }},
    {"TFileStream fmAppend",
     [](const String& n) {
       TFileStream f(n, fmAppend);
       f.WriteBuffer(kNew.data(), static_cast<int64_t>(kNew.size()));
       f.Close();
     }},
    {"TAppendFile",
     [](const String& n) {
       TAppendFile f(n);
       f.Write(kNew.data(), kNew.size());
       f.Commit();
     }},
};

// An append that fails (past a file-size limit, or refused in a folder the
// process may not write) or is abandoned leaves the file as it was: cut back
// to its old length, never a torn last line. An append that would have
// created the file leaves none.
TEST(AppendFile, FailedAppendsLeaveTheFileAsItWas) {
  for (const Writer& w : kAppenders) {
    for (const SaveFault fault : kyntest::kSaveFaults) {
      SCOPED_TRACE(w.name);
      SaveFolder dir;
      const std::string target = dir.Put("log.txt", kOld);
      const SaveOutcome outcome = dir.ExpectOldKept(fault, "log.txt", kOld, [&] {
        w.write(U(target));
        return true;
      });
      EXPECT_EQ(outcome, SaveOutcome::Raised) << kyntest::FaultName(fault);
    }
    SCOPED_TRACE(w.name);
    SaveFolder dir;
    EXPECT_EQ(kyntest::RunFailingSave(SaveFault::FileSizeLimit,
                                      [&] {
                                        w.write(U(dir.File("new.txt")));
                                        return true;
                                      }),
              SaveOutcome::Raised);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{}) << "a file the failed append created was left";
  }
  // Without a fault the same appenders keep what they wrote.
  SaveFolder dir;
  const std::string target = dir.Put("log.txt", kOld);
  for (const Writer& w : kAppenders) {
    const std::string before = dir.Read("log.txt");
    try {
      w.write(U(target));
    } catch (const Abandoned&) {
      EXPECT_EQ(dir.Read("log.txt"), before) << w.name;
      continue;
    }
    EXPECT_EQ(dir.Read("log.txt"), before + kNew) << w.name;
  }
}

// On a real full disk: a save that does not fit keeps the old file and leaves
// no temporary, an append that does not fit is cut back.
TEST(AppendFile, FullDiskLosesNothing) {
  const std::string old(16000, 'o');  // a quarter of the disk; kNew does not fit beside it
  const kyntest::SmallDiskRun run = kyntest::RunOnSmallDisk(64 * 1024, [&](const std::string& dir) {
    std::string complaints;
    for (const auto* table : {&kWriters, &kAppenders}) {
      for (const Writer& w : *table) {
        const std::string target = dir + "/data.txt";
        kyntest::WriteFile(target, old);
        bool raised = false;
        try {
          w.write(U(target));
        } catch (const std::exception&) {
          raised = true;
        }
        if (!raised) complaints += std::string(w.name) + ": did not raise; ";
        if (kyntest::ReadFile(target) != old) complaints += std::string(w.name) + ": the file changed; ";
        for (const auto& e : std::filesystem::directory_iterator(dir))
          if (e.path().filename() != "data.txt") complaints += std::string(w.name) + ": left " + e.path().string() + "; ";
      }
    }
    return complaints;
  });
  if (run.skipped) GTEST_SKIP() << run.message;
  EXPECT_EQ(run.message, "");
}

// An append writes past the old end only: what was there cannot be
// overwritten or cut off through it.
TEST(AppendFile, WritesOnlyPastTheOldEnd) {
  SaveFolder dir;
  const std::string target = dir.Put("log.txt", kOld);
  TFileStream f(U(target), fmAppend);
  EXPECT_EQ(f.Position(), static_cast<int64_t>(kOld.size()));
  f.Seek(0, TSeekOrigin::soBeginning);
  EXPECT_THROW(f.WriteBuffer("x", 1), EWriteError);
  EXPECT_THROW(f.SetSize(3), EWriteError);
  f.Seek(0, TSeekOrigin::soEnd);
  f.WriteBuffer("end", 3);
  f.Close();
  EXPECT_EQ(dir.Read("log.txt"), kOld + "end");
}

TEST(ReplaceFile, ClosedStreamRefusesFurtherUse) {
  SaveFolder dir;
  TFileStream f(U(dir.File("x.bin")), fmCreate);
  f.WriteBuffer("abc", 3);
  f.Close();
  f.Close();  // again: nothing to do
  EXPECT_EQ(dir.Read("x.bin"), "abc");
  EXPECT_THROW(f.WriteBuffer("d", 1), EStreamError);
  char c;
  EXPECT_THROW(f.Read(&c, 1), EStreamError);
}

TEST(FileStream, ReadsFilesThatCannotSeek) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string text = "one\ntwo\r\n" + std::string(100000, 'z') + "\n";
  std::thread writer([&] {
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    close(fds[1]);
  });
  TTextFile f;
  f.Reset(U("/dev/fd/" + std::to_string(fds[0])));
  std::vector<size_t> lengths;
  while (!f.Eof()) lengths.push_back(f.ReadLn().size());
  f.Close();
  writer.join();
  close(fds[0]);
  EXPECT_EQ(lengths, (std::vector<size_t>{3, 3, 100000}));
}

}  // namespace

namespace {

// The temporary files of a save of leaf in dir.
std::vector<std::string> Temporaries(const SaveFolder& dir, const std::string& leaf) {
  std::vector<std::string> r;
  for (const std::string& n : dir.Names())
    if (n.rfind("." + leaf + ".kyn-partial-", 0) == 0) r.push_back(n);
  return r;
}

int WaitStatus(pid_t pid) {
  int st = 0;
  return waitpid(pid, &st, 0) == pid ? st : -1;
}

}  // namespace

// Two processes save one file over and over while a third reads it: every
// read sees one whole version, never an empty or torn file.
TEST(ReplaceFile, ConcurrentSavesNeverShowAPartialFile) {
  SaveFolder dir;
  const std::string target = dir.Put("shared.dat", std::string(3000, 'o'));
  const struct {
    char fill;
    size_t size;
  } versions[] = {{'a', 5000}, {'b', 9000}};
  std::vector<pid_t> writers;
  for (const auto& v : versions) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const std::string bytes(v.size, v.fill);
      try {
        for (int i = 0; i < 600; ++i) ReplaceFileContents(U(target), bytes);
      } catch (const std::exception&) {
        _exit(1);
      }
      _exit(0);
    }
    writers.push_back(pid);
  }
  const auto whole = [&](const std::string& s) {
    if (s == std::string(3000, 'o')) return true;
    for (const auto& v : versions)
      if (s == std::string(v.size, v.fill)) return true;
    return false;
  };
  int reads = 0, torn = 0;
  for (;;) {
    int st = 0;
    bool running = false;
    for (const pid_t pid : writers) running = running || waitpid(pid, &st, WNOHANG) == 0;
    const std::string seen = kyntest::ReadFile(target);
    ++reads;
    if (!whole(seen)) ++torn;
    if (!running) break;
  }
  for (const pid_t pid : writers) waitpid(pid, nullptr, 0);
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  EXPECT_TRUE(whole(dir.Read("shared.dat")));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"shared.dat"});
}

// The new content is private while it is written; the final bits come at the
// end: the old file's, the umask's for a new file, or the ones asked for.
TEST(ReplaceFile, TemporaryIsPrivateUntilCommit) {
  SaveFolder dir;
  const std::string old = dir.Put("old.txt", kOld);
  chmod(old.c_str(), 0664);
  const mode_t mask = umask(022);
  struct Case {
    std::string leaf;
    bool setMode;
    mode_t expected;
  };
  for (const Case& c : {Case{"old.txt", false, 0664}, Case{"new.txt", false, 0644}, Case{"chosen.txt", true, 0640}}) {
    SCOPED_TRACE(c.leaf);
    TReplaceFile f(U(dir.File(c.leaf)));
    if (c.setMode) f.SetMode(0640);
    f.Write("secret", 6);
    const std::vector<std::string> partial = Temporaries(dir, c.leaf);
    ASSERT_EQ(partial.size(), 1u);
    EXPECT_EQ(ModeOf(dir.File(partial[0])), 0600u);
    f.Commit();
    EXPECT_EQ(ModeOf(dir.File(c.leaf)), c.expected);
    EXPECT_EQ(dir.Read(c.leaf), "secret");
  }
  umask(mask);
}

// A writable file in a folder that may not be written: the save fails, the
// file keeps its content, and the message names the folder.
TEST(ReplaceFile, ReadOnlyFolderIsNamedInTheMessage) {
  SaveFolder dir;
  const std::string target = dir.Put("data.txt", kOld);
  chmod(target.c_str(), 0666);
  chmod(dir.Path().c_str(), 0555);
  const SaveOutcome outcome = kyntest::RunFailingSave(SaveFault::ReadOnlyFolder, [&] {
    try {
      ReplaceFileContents(U(target), kNew);
    } catch (const EFCreateError& e) {
      return std::string(e.what()).find("folder \"" + dir.Path() + "\"") != std::string::npos;
    }
    return false;
  });
  chmod(dir.Path().c_str(), 0755);
  EXPECT_EQ(outcome, SaveOutcome::ReturnedTrue);
  EXPECT_EQ(dir.Read("data.txt"), kOld);
}

// A name that leads to a regular file with no name to rename over (a deleted
// file still open) is refused instead of being truncated in place.
TEST(ReplaceFile, RefusesAFileThatHasNoNameToReplace) {
  SaveFolder dir;
  const std::string path = dir.Put("gone.txt", kOld);
  const int fd = open(path.c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  unlink(path.c_str());
  EXPECT_THROW(ReplaceFileContents(U("/proc/self/fd/" + std::to_string(fd)), kNew), EFCreateError);
  struct stat st;
  ASSERT_EQ(fstat(fd, &st), 0);
  EXPECT_EQ(static_cast<size_t>(st.st_size), kOld.size());
  close(fd);
  EXPECT_TRUE(dir.Names().empty());
}

// Relative to an open folder: a file is replaced, a link is never written
// through, a device is written in place.
TEST(ReplaceFile, RelativeToAnOpenFolder) {
  SaveFolder dir;
  dir.Put("file.txt", kOld);
  dir.Put("elsewhere.txt", kOld);
  ASSERT_EQ(symlink("elsewhere.txt", dir.File("link").c_str()), 0);
  const int folder = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  {
    TReplaceFile f(folder, "file.txt", u"file.txt");
    EXPECT_TRUE(f.ReplacesExisting());
    f.Write("new", 3);
    f.Commit();
  }
  EXPECT_EQ(dir.Read("file.txt"), "new");
  EXPECT_THROW(TReplaceFile(folder, "link", u"link"), EFCreateError);
  EXPECT_EQ(dir.Read("elsewhere.txt"), kOld);
  const int dev = open("/dev", O_RDONLY | O_DIRECTORY);
  {
    TReplaceFile f(dev, "null", u"/dev/null");
    EXPECT_TRUE(f.InPlace());
    f.Write("x", 1);
    f.Commit();
  }
  close(dev);
  close(folder);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"elsewhere.txt", "file.txt", "link"}));
}

// A text file's append ended by a signal after CleanUpWritesOnSignals is cut
// back, and a file that the append created is removed; the process still
// dies by that signal.
TEST(AppendFile, SignalsUndoUnfinishedAppends) {
  for (const int sig : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(sig);
    SaveFolder dir;
    const std::string log = dir.Put("log.txt", kOld);
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      CleanUpWritesOnSignals();
      TTextFile old, fresh;
      old.Append(U(log));
      old.Write(u"half a li");
      old.Flush();
      fresh.Append(U(dir.File("new.txt")));
      fresh.Write(u"half a li");
      fresh.Flush();
      raise(sig);
      _exit(3);
    }
    const int st = WaitStatus(pid);
    EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == sig) << st;
    EXPECT_EQ(dir.Read("log.txt"), kOld);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"log.txt"});
  }
}

// A process ended by a signal after CleanUpWritesOnSignals removes its
// unfinished temporaries and cuts its unfinished appends back; it still dies
// by that signal.
TEST(ReplaceFile, SignalsCleanUpUnfinishedWrites) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    SaveFolder dir;
    const std::string target = dir.Put("data.txt", kOld);
    const std::string log = dir.Put("log.txt", "line 1\n");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(ready[0]);
      CleanUpWritesOnSignals();
      TReplaceFile f(U(target));
      f.Write(kNew.data(), kNew.size());
      const int fd = open(log.c_str(), O_WRONLY | O_APPEND);
      RegisterAppendCleanup(fd, 7);
      if (write(fd, "half a li", 9) != 9) _exit(3);
      if (write(ready[1], "r", 1) != 1) _exit(3);
      for (;;) pause();
    }
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    kill(pid, sig);
    const int st = WaitStatus(pid);
    EXPECT_TRUE(WIFSIGNALED(st) && WTERMSIG(st) == sig) << st;
    EXPECT_EQ(dir.Read("data.txt"), kOld);
    EXPECT_EQ(dir.Read("log.txt"), "line 1\n");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"data.txt", "log.txt"}));
  }
}
