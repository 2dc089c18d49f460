// Directory, drive and system queries.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "fs_fixture.h"
#include "kyn/filesys.h"
#include "kyn/platform/path.h"
#include "kyntest/failing_save.h"

extern char** environ;

using namespace kyn;
using namespace kyn::test;

namespace {

class SysQueries : public FsTest {
 protected:
  void TearDown() override {
    for (char16_t d : {u'A', u'D', u'E', u'P', u'S'}) MapDrive(d, u"");
    FsTest::TearDown();
  }
};

}  // namespace

TEST_F(SysQueries, DirEmpty) {
  Dir("empty");
  Dir("outer/inner");
  Put("dotonly/.x", "");
  EXPECT_TRUE(DirEmpty(N("empty")));
  EXPECT_TRUE(DirEmpty(N("missing")));
  EXPECT_FALSE(DirEmpty(N("OUTER")));
  EXPECT_FALSE(DirEmpty(N("dotonly\\")));
}

TEST_F(SysQueries, WriteProbes) {
  Dir("w");
  EXPECT_FALSE(DirIsReadOnly(N("w")));
  EXPECT_TRUE(DirEmpty(N("w"))) << "the probe file is gone";
  // A read-only mount stops root as well as everyone else.
  EXPECT_TRUE(DirIsReadOnly(u"/proc"));
  EXPECT_TRUE(DirIsReadOnly(N("missing")));
  MapDrive(u'P', u"/proc");
  MapDrive(u'S', Utf8ToString(P("w")));
  EXPECT_TRUE(DiskIsReadOnly('P' - 'A'));
  EXPECT_FALSE(DiskIsReadOnly('S' - 'A'));
  EXPECT_TRUE(DirEmpty(N("w")));
  EXPECT_TRUE(DiskIsReadOnly('Z' - 'A')) << "unmapped";
  EXPECT_TRUE(DiskIsReadOnly(200));
  if (geteuid() != 0) {  // permission bits stop everyone but root
    chmod(P("w").c_str(), 0555);
    EXPECT_TRUE(DirIsReadOnly(N("w")));
  }
}

// A user's file that bears the probe's name is neither truncated nor erased,
// whatever its permissions, and the answers stay right: a writable folder is
// writable, a folder that may not be written (by a process without root) is
// read-only, also when the user's file in it may be written.
TEST_F(SysQueries, WriteProbesLeaveAUsersFileOfTheProbesNameAlone) {
  const std::string kProbe = "$%$LO%$.$$$";
  const std::string kPrecious = "precious data\r\n";
  for (const mode_t fileMode : {0644, 0666, 0444}) {
    SCOPED_TRACE(fileMode);
    kyntest::SaveFolder dir;
    const std::string user = dir.Put(kProbe, kPrecious);
    chmod(user.c_str(), fileMode);
    const String folder = Utf8ToString(dir.Path());
    const auto unchanged = [&] {
      EXPECT_EQ(dir.Read(kProbe), kPrecious);
      EXPECT_EQ(dir.Names(), std::vector<std::string>{kProbe}) << "a probe file was left";
    };
    EXPECT_FALSE(DirIsReadOnly(folder));
    unchanged();
    MapDrive(u'S', folder);
    EXPECT_FALSE(DiskIsReadOnly('S' - 'A'));
    unchanged();
    // Both probes again without root, in a folder that may not be written.
    chmod(dir.Path().c_str(), 0555);
    EXPECT_EQ(kyntest::RunFailingSave(kyntest::SaveFault::ReadOnlyFolder, [&] { return DirIsReadOnly(folder); }),
              kyntest::SaveOutcome::ReturnedTrue);
    EXPECT_EQ(kyntest::RunFailingSave(kyntest::SaveFault::ReadOnlyFolder,
                                      [&] { return DiskIsReadOnly('S' - 'A'); }),
              kyntest::SaveOutcome::ReturnedTrue);
    unchanged();
    // And in a writable folder without root: the probe still finds it so.
    chmod(dir.Path().c_str(), 0777);
    EXPECT_EQ(kyntest::RunFailingSave(kyntest::SaveFault::ReadOnlyFolder, [&] { return DirIsReadOnly(folder); }),
              kyntest::SaveOutcome::ReturnedFalse);
    chmod(dir.Path().c_str(), 0755);
    unchanged();
  }
}

TEST_F(SysQueries, DriveTypesFromTheMountTable) {
  MapDrive(u'P', u"/proc");
  MapDrive(u'S', u"/dev/shm");
  MapDrive(u'D', Utf8ToString(P("missing")));
  EXPECT_EQ(GetDiskDriveType(26), 0);
  EXPECT_EQ(GetDiskDriveType('Z' - 'A'), 1);
  EXPECT_EQ(GetDiskDriveType('D' - 'A'), 1);
  EXPECT_EQ(GetDiskDriveType('P' - 'A'), 3);
  if (fs::exists("/dev/shm")) {
    EXPECT_EQ(GetDiskDriveType('S' - 'A'), 6);
  }
}

TEST_F(SysQueries, DriveListAndFreeSpace) {
  MapDrive(u'E', Utf8ToString(root_));
  MapDrive(u'A', Utf8ToString(root_));
  MapDrive(u'd', Utf8ToString(root_));
  TStringList list;
  list.Add(u"old");
  BuildDriveList(&list);
  std::vector<std::string> expected = {"A:", "D:", "E:"};
  if (!DriveFolder(u'C').empty()) expected.insert(expected.begin() + 1, "C:");
  EXPECT_EQ(Lines(list), expected);
  const int64_t free = DiskFreeExtended('E' - 'A');
  const auto space = fs::space(root_).available;
  EXPECT_GT(free, 0);
  EXPECT_LE(std::abs(free - static_cast<int64_t>(space)), 64 << 20);
  EXPECT_EQ(DiskFreeExtended('Z' - 'A'), -1);
  EXPECT_EQ(DiskFreeExtended(200), -1);
}

TEST_F(SysQueries, SystemFolders) {
  const char* old = getenv("TMPDIR");
  const std::string saved = old ? old : "";
  setenv("TMPDIR", P("t").c_str(), 1);
  EXPECT_EQ(StringToUtf8(GetTempDir()), P("t") + "/");
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(GetTempDir(), u"/tmp/");
  if (old) setenv("TMPDIR", saved.c_str(), 1);
  else unsetenv("TMPDIR");
  EXPECT_TRUE(fs::is_directory(StringToUtf8(GetSystemDir())));
  EXPECT_TRUE(fs::is_directory(StringToUtf8(GetWindowsDir())));
}

TEST_F(SysQueries, EnvironmentIgnoresCaseAndTheLastMatchWins) {
  char a[] = "Kyn_Probe=first", b[] = "kyn_probex=no", c[] = "KYN_PROBE=second", d[] = "PATH=/bin";
  char* block[] = {a, b, c, d, nullptr};
  char** saved = environ;
  environ = block;
  const String probe = GetEnviroVar(u"kyn_probe");
  const String path = GetEnviroVar(u"path");
  const String none = GetEnviroVar(u"kyn_prob");
  const String empty = GetEnviroVar(u"");
  environ = saved;
  EXPECT_EQ(probe, u"second");
  EXPECT_EQ(path, u"/bin");
  EXPECT_EQ(none, u"");
  EXPECT_EQ(empty, u"");
}

TEST_F(SysQueries, ProgramAssociationsComeFromTheDesktop) {
  // A desktop entry made the default for plain text in the test's own
  // configuration folders (see fs_fixture.h).
  std::ofstream(kXdgHome + "/data/applications/kyn-viewer.desktop")
      << "[Desktop Entry]\nType=Application\nName=Kyn Viewer\nExec=true kyn-viewer %f\nMimeType=text/plain;\n";
  std::ofstream(kXdgHome + "/config/mimeapps.list")
      << "[Default Applications]\ntext/plain=kyn-viewer.desktop\n";
  EXPECT_EQ(GetProgAssoc(u"txt"), u"true kyn-viewer %f");
  EXPECT_EQ(GetProgAssoc(u"kynnosuchext"), u"");
  EXPECT_EQ(GetProgAssoc(u""), u"");
}
