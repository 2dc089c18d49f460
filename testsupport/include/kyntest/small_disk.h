// A real full disk for tests: a tmpfs of a few pages mounted in a child
// process that has a mount namespace of its own, so that the mount goes with
// the child whatever happens to it. Mounting needs root (or a user namespace
// that allows it); where the sandbox forbids it, the run reports the reason,
// for the test to skip with it rather than pass silently.
#pragma once

#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <string>

namespace kyntest {

// How a run on a small disk ended: Skipped with the reason, or run, with the
// body's complaints (empty when all was well).
struct SmallDiskRun {
  bool skipped = false;
  std::string message;
};

// Runs body in a forked child on a fresh tmpfs of `bytes` bytes mounted at a
// folder under /tmp (passed to body). body returns what went wrong, "" when
// nothing did; it may fork and exec (the children see the mount too).
inline SmallDiskRun RunOnSmallDisk(size_t bytes, const std::function<std::string(const std::string& dir)>& body) {
  int report[2];
  if (pipe(report) != 0) return {false, "cannot make a pipe"};
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    const auto say = [&](const std::string& text) {
      if (write(report[1], text.data(), text.size()) < 0) _exit(3);
    };
    if (unshare(CLONE_NEWNS) != 0) {
      say(std::string("S") + "no mount namespace may be made here: " + std::strerror(errno));
      _exit(0);
    }
    // Mounts made here must not reach the rest of the system.
    if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      say(std::string("S") + "mounts cannot be made private here: " + std::strerror(errno));
      _exit(0);
    }
    char dir[] = "/tmp/kyn-smalldisk-XXXXXX";
    if (!mkdtemp(dir)) {
      say("Fcannot make a folder under /tmp");
      _exit(0);
    }
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    if (mount("tmpfs", dir, "tmpfs", 0, options.c_str()) != 0) {
      const int err = errno;
      rmdir(dir);
      say(std::string("S") + "mounting a tmpfs is not permitted here: " + std::strerror(err));
      _exit(0);
    }
    std::string complaints;
    try {
      complaints = body(dir);
    } catch (const std::exception& e) {
      complaints = std::string("the test itself raised: ") + e.what();
    }
    umount2(dir, MNT_DETACH);
    rmdir(dir);
    say("F" + complaints);
    _exit(0);
  }
  close(report[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(report[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(report[0]);
  int st = 0;
  if (pid < 0 || waitpid(pid, &st, 0) != pid || !WIFEXITED(st) || WEXITSTATUS(st) != 0 || text.empty())
    return {false, "the child on the small disk died (status " + std::to_string(st) + ")"};
  return {text[0] == 'S', text.substr(1)};
}

}  // namespace kyntest
