// An X server of the test's own (Xvfb on a free display number) and the
// helpers that drive windows in it with xdotool. When Xvfb or xdotool is
// missing, or the server does not start, Available() is false with the reason
// in Reason(), and the tests skip with that reason.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace kyntest {

inline bool OnPath(const std::string& prog) {
  return std::system(("command -v " + prog + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts argv with the environment plus DISPLAY (display "-" removes the
// display settings); stdout goes to outFile when given. Returns the child's
// pid, or -1.
inline pid_t Spawn(const std::vector<std::string>& argv, const std::string& display,
                   const std::string& outFile = std::string()) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // Settings in memory and no accessibility bus: the test's session has
  // neither a desktop settings service nor a D-Bus session.
  setenv("GSETTINGS_BACKEND", "memory", 1);
  setenv("NO_AT_BRIDGE", "1", 1);
  if (display == "-") {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
  } else if (!display.empty()) {
    setenv("DISPLAY", display.c_str(), 1);
  }
  if (!outFile.empty()) {
    const int fd = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) dup2(fd, 1);
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

// Waits up to timeout for the child; returns its exit status, or -1 when it
// did not end in time (after killing it, when kill is set).
inline int WaitFor(pid_t pid, std::chrono::milliseconds timeout, bool killLate = true) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int st = 0;
    const pid_t r = waitpid(pid, &st, WNOHANG);
    if (r == pid) return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    if (r < 0) return -1;
    if (std::chrono::steady_clock::now() > end) {
      if (!killLate) return -1;
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

class XSession {
 public:
  XSession() {
    if (!OnPath("Xvfb")) {
      FReason = "Xvfb is not installed";
      return;
    }
    if (!OnPath("xdotool")) {
      FReason = "xdotool is not installed";
      return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
      FReason = "pipe failed";
      return;
    }
    FPid = fork();
    if (FPid == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const int devnull = open("/dev/null", O_WRONLY);
      if (devnull >= 0) dup2(devnull, 2);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // Xvfb writes the display number it chose once it accepts connections.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
      FReason = "Xvfb did not start";
      Stop();
      return;
    }
    FDisplay = ":" + number;
  }
  ~XSession() { Stop(); }
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  bool Available() const { return !FDisplay.empty(); }
  const std::string& Reason() const { return FReason; }
  const std::string& Display() const { return FDisplay; }

  // Runs xdotool with the arguments; returns its standard output.
  std::string Xdotool(const std::string& args) const {
    const std::string cmd = "DISPLAY=" + FDisplay + " timeout 30 xdotool " + args + " 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[256];
      while (fgets(buf, sizeof buf, p)) out += buf;
      pclose(p);
    }
    return out;
  }

  // Presses key until the program ends (a key pressed while the toolkit is
  // still busy with the text typed before can be lost); returns its exit
  // status, or -1 when it did not end within about 30 s.
  int PressUntilExit(pid_t pid, const std::string& key) const {
    for (int i = 0; i < 15; ++i) {
      Xdotool("key " + key);
      const int st = WaitFor(pid, std::chrono::seconds(2), false);
      if (st >= 0) return st;
    }
    return WaitFor(pid, std::chrono::milliseconds(0));
  }

  // Waits for a visible window whose title contains name and gives it the
  // keyboard focus; returns its id or "".
  std::string FocusWindow(const std::string& name) const {
    std::string id = Xdotool("search --sync --onlyvisible --name '" + name + "'");
    const size_t nl = id.find('\n');
    if (nl != std::string::npos) id.erase(nl);
    if (!id.empty()) Xdotool("windowfocus --sync " + id);
    return id;
  }

 private:
  void Stop() {
    if (FPid > 0) {
      kill(FPid, SIGTERM);
      WaitFor(FPid, std::chrono::seconds(5));
      FPid = -1;
    }
  }

  pid_t FPid = -1;
  std::string FDisplay;
  std::string FReason;
};

}  // namespace kyntest
