// Runs the kyn executable with arguments and optional standard input and
// collects its exit status, standard output and standard error. The tests
// that give kyn files make them in a kyntest::TempDir.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kyntest/tempdir.h"

namespace kyntest {

// In a forked child: replaces the process with kyn and the arguments, or
// ends it with status 127 when that fails.
[[noreturn]] inline void ExecKyn(const std::vector<std::string>& args) {
  std::string exe = KYN_EXE;
  std::vector<std::string> copy = args;
  std::vector<char*> argv{exe.data()};
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(exe.c_str(), argv.data());
  _exit(127);
}

struct KynResult {
  int status = -1;
  std::string out;
  std::string err;
};

inline KynResult RunKyn(const std::vector<std::string>& args, const std::string& input = {},
                        const std::string& workdir = {}) {
  signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  if (pipe(in) || pipe(out) || pipe(err)) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
    if (!workdir.empty() && chdir(workdir.c_str()) != 0) _exit(127);
    ExecKyn(args);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  KynResult r;
  size_t written = 0;
  if (input.empty()) { close(in[1]); in[1] = -1; }
  bool outOpen = true, errOpen = true;
  while (outOpen || errOpen || in[1] >= 0) {
    pollfd fds[3];
    int n = 0;
    if (outOpen) fds[n++] = {out[0], POLLIN, 0};
    if (errOpen) fds[n++] = {err[0], POLLIN, 0};
    if (in[1] >= 0) fds[n++] = {in[1], POLLOUT, 0};
    if (poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      if (!fds[i].revents) continue;
      if (fds[i].fd == in[1]) {
        // At most what a pipe takes without blocking once it polls writable:
        // a larger write could wait for kyn while kyn waits for its output
        // to be read.
        const ssize_t w = write(in[1], input.data() + written, std::min<size_t>(input.size() - written, PIPE_BUF));
        if (w > 0) written += static_cast<size_t>(w);
        if (w < 0 || written == input.size()) { close(in[1]); in[1] = -1; }
        continue;
      }
      char buf[65536];
      const ssize_t got = read(fds[i].fd, buf, sizeof buf);
      std::string& dst = fds[i].fd == out[0] ? r.out : r.err;
      if (got > 0) dst.append(buf, static_cast<size_t>(got));
      else (fds[i].fd == out[0] ? outOpen : errOpen) = false;
    }
  }
  close(out[0]);
  close(err[0]);
  int st = 0;
  waitpid(pid, &st, 0);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return r;
}

// One run of kyn and what it should give: exit status and standard output.
struct CliCase {
  std::vector<std::string> args;
  std::string input;
  int status;
  std::string out;
};

// Runs each case and checks its status and output (needs GoogleTest).
template <typename Cases>
void ExpectCliCases(const Cases& cases) {
  for (const CliCase& c : cases) {
    const auto r = RunKyn(c.args, c.input);
    std::string cmd;
    for (const std::string& a : c.args) cmd += a + ' ';
    EXPECT_EQ(r.status, c.status) << cmd << r.err;
    EXPECT_EQ(r.out, c.out) << cmd;
  }
}

// Peak resident memory, in KB, of kyn run with the arguments, its standard
// output to a temporary file (on /dev/null a search may stop at its first
// match) and its other streams on /dev/null; expects exit status Status. A sanitizer build keeps freed
// memory in quarantine for a while; that is switched off here, since the
// check is about what the tool holds on to.
inline long PeakMemoryKb(const std::vector<std::string>& args, int Status = 0) {
  const char* old = getenv("ASAN_OPTIONS");
  const std::string saved = old ? old : "";
  setenv("ASAN_OPTIONS", (saved + ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0").c_str(), 1);
  const int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
  FILE* out = tmpfile();
  const pid_t pid = fork();
  if (pid == 0) {
    for (int fd : {0, 2}) dup2(devnull, fd);
    if (out) dup2(fileno(out), 1);
    ExecKyn(args);
  }
  int st = 0;
  rusage usage{};
  const bool waited = wait4(pid, &st, 0, &usage) == pid;
  close(devnull);
  if (out) fclose(out);
  if (old) setenv("ASAN_OPTIONS", saved.c_str(), 1);
  else unsetenv("ASAN_OPTIONS");
  EXPECT_TRUE(waited && WIFEXITED(st) && WEXITSTATUS(st) == Status) << args.back();
  return usage.ru_maxrss;
}

}  // namespace kyntest
