// Replacing whole files: the writers that create or rewrite a file by name
// keep the old file when they fail, follow symbolic links, keep permission
// bits; appending stays in place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kyn/platform.h"
#include "kyntest/failing_save.h"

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
