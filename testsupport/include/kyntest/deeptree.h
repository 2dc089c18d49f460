// Trees deeper than the longest path the system accepts (PATH_MAX), built,
// read and removed with calls relative to open folders, and a way to run
// code without root, where permission bits must bind.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace kyntest {

// Gives up root in a forked child (uid and gid of nobody); true when the
// process then runs without root.
inline bool DropRoot() {
  if (geteuid() != 0) return true;
  return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

// Runs body in a forked child without root; its result (0 to 255) is the
// child's exit status, -1 when the child died or could not give up root.
template <typename Body>
int RunWithoutRoot(const Body& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(DropRoot() ? body() : 254);
  int st = 0;
  if (pid < 0 || waitpid(pid, &st, 0) != pid || !WIFEXITED(st) || WEXITSTATUS(st) == 254) return -1;
  return WEXITSTATUS(st);
}

// Removes a tree of any depth (rm -rf, which walks relative to its folders).
inline void RemoveTree(const std::string& path) {
  const pid_t pid = fork();
  if (pid == 0) {
    execlp("rm", "rm", "-rf", "--", path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int st = 0;
  if (pid > 0) waitpid(pid, &st, 0);
}

// A chain of folders below `top` (which is made). Folder i (from 0) is named
// Folders()[i]; the folder `level` deep holds the file FileName(level) with
// the text "level " + level: every level but the deepest, or with
// filePerLevel off only the deepest. Removed with everything in it at the
// end.
class DeepTree {
 public:
  DeepTree(std::string top, int levels, size_t nameLength, bool filePerLevel = true) : top_(std::move(top)) {
    mkdir(top_.c_str(), 0755);
    int dir = open(top_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i <= levels && dir >= 0; ++i) {
      if (filePerLevel ? i < levels : i == levels) Write(dir, FileName(i), "level " + std::to_string(i));
      if (i == levels) break;
      std::string name = std::to_string(i) + "-";
      name += std::string(nameLength > name.size() ? nameLength - name.size() : 0, 'd');
      folders_.push_back(name);
      mkdirat(dir, name.c_str(), 0755);
      const int sub = openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      close(dir);
      dir = sub;
    }
    if (dir >= 0) close(dir);
  }
  ~DeepTree() { RemoveTree(top_); }
  DeepTree(const DeepTree&) = delete;
  DeepTree& operator=(const DeepTree&) = delete;

  const std::string& Top() const { return top_; }
  const std::vector<std::string>& Folders() const { return folders_; }
  static std::string FileName(int level) { return "f" + std::to_string(level) + ".txt"; }
  // The path below a top folder of the first `levels` folders, each followed
  // by sep.
  std::string Below(int levels, char sep = '/') const {
    std::string path;
    for (int i = 0; i < levels; ++i) path += folders_[static_cast<size_t>(i)] + sep;
    return path;
  }

  // Reads leaf in the folder `levels` deep below root (which may be another
  // top than this tree's, such as a copy of it); "<missing>" when absent.
  std::string Read(const std::string& root, int levels, const std::string& leaf) const {
    const int dir = OpenBelow(root, levels);
    if (dir < 0) return "<missing>";
    const int fd = openat(dir, leaf.c_str(), O_RDONLY | O_CLOEXEC);
    close(dir);
    if (fd < 0) return "<missing>";
    std::string bytes;
    char buf[4096];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<size_t>(n));
    close(fd);
    return bytes;
  }
  // The names in the folder `levels` deep below root, sorted; empty when it
  // cannot be opened.
  std::vector<std::string> List(const std::string& root, int levels) const {
    std::vector<std::string> names;
    const int dir = OpenBelow(root, levels);
    if (dir < 0) return names;
    DIR* d = fdopendir(dir);
    if (!d) {
      close(dir);
      return names;
    }
    while (const dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  static void Write(int dir, const std::string& leaf, const std::string& bytes) {
    const int fd = openat(dir, leaf.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return;
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      // The reading side reports what is missing.
    }
    close(fd);
  }
  int OpenBelow(const std::string& root, int levels) const {
    int dir = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < levels && dir >= 0; ++i) {
      const int sub = openat(dir, folders_[static_cast<size_t>(i)].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      close(dir);
      dir = sub;
    }
    return dir;
  }

  std::string top_;
  std::vector<std::string> folders_;
};

}  // namespace kyntest
