// Test support for writers that save whole files: a folder with an old file
// in it, and a way to run a save in a child process where it must fail, either
// because the folder may not be written or because a file-size limit cuts the
// write off halfway. The tests then check that the old file survived byte for
// byte and that no temporary file was left behind.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "kyntest/tempdir.h"

namespace kyntest {

enum class SaveFault {
  ReadOnlyFolder,  // the folder is mode 0555; a root process gives up root first
  FileSizeLimit,   // RLIMIT_FSIZE of 1 KiB, SIGXFSZ ignored so writes fail with EFBIG
};

// What the save did in the child.
enum class SaveOutcome { ReturnedTrue, ReturnedFalse, Raised, Died };

inline const char* FaultName(SaveFault f) {
  return f == SaveFault::ReadOnlyFolder ? "read-only folder" : "file-size limit";
}

constexpr rlim_t kSaveLimit = 1024;

// Runs save in a forked child under the fault and reports how it ended.
inline SaveOutcome RunFailingSave(SaveFault fault, const std::function<bool()>& save) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (fault == SaveFault::FileSizeLimit) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit lim{kSaveLimit, kSaveLimit};
      if (setrlimit(RLIMIT_FSIZE, &lim) != 0) _exit(90);
    } else if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
      _exit(91);
    }
    int code = 3;
    try {
      code = save() ? 0 : 1;
    } catch (const std::exception&) {
      code = 2;
    }
    _exit(code);
  }
  int st = 0;
  if (pid < 0 || waitpid(pid, &st, 0) != pid || !WIFEXITED(st)) return SaveOutcome::Died;
  switch (WEXITSTATUS(st)) {
    case 0: return SaveOutcome::ReturnedTrue;
    case 1: return SaveOutcome::ReturnedFalse;
    case 2: return SaveOutcome::Raised;
    default: return SaveOutcome::Died;
  }
}

// A folder under /tmp that a process without root may enter, holding old
// files to be replaced; removed at the end.
class SaveFolder : public TempDir {
 public:
  SaveFolder() : TempDir("save") { chmod(Path().c_str(), 0755); }

  std::string Put(const std::string& name, const std::string& bytes) const {
    const std::string p = TempDir::Put(name, bytes);
    chmod(p.c_str(), 0644);
    return p;
  }

  // Runs save under the fault (the folder made read-only for the read-only
  // fault) and checks that name still holds old, byte for byte, with nothing
  // else left in the folder. Returns the outcome for further checks.
  SaveOutcome ExpectOldKept(SaveFault fault, const std::string& name, const std::string& old,
                            const std::function<bool()>& save) const {
    const std::vector<std::string> before = Names();
    if (fault == SaveFault::ReadOnlyFolder) chmod(Path().c_str(), 0555);
    const SaveOutcome outcome = RunFailingSave(fault, save);
    chmod(Path().c_str(), 0755);
    EXPECT_NE(outcome, SaveOutcome::Died) << FaultName(fault);
    EXPECT_TRUE(Read(name) == old) << FaultName(fault) << ": the old file was changed";
    EXPECT_EQ(Names(), before) << FaultName(fault) << ": files were left behind";
    return outcome;
  }
};

// Both faults, for a table over them.
inline const SaveFault kSaveFaults[] = {SaveFault::ReadOnlyFolder, SaveFault::FileSizeLimit};

// For a writer that reports failures: under each fault, save (given the path
// of a file that holds old) must raise and leave the old file as it was.
inline void ExpectFailedSavesRaise(const std::function<void(const std::string& path)>& save) {
  const std::string old = "old content\r\n";
  for (const SaveFault fault : kSaveFaults) {
    SaveFolder dir;
    const std::string target = dir.Put("target", old);
    const SaveOutcome outcome = dir.ExpectOldKept(fault, "target", old, [&] {
      save(target);
      return true;
    });
    EXPECT_EQ(outcome, SaveOutcome::Raised) << FaultName(fault);
  }
}

}  // namespace kyntest
