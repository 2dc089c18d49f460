#include "kyn/platform/replacefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "kyn/platform/exceptions.h"
#include "kyn/platform/path.h"

namespace kyn {

namespace {

// Longest chain of symbolic links followed, as the kernel's own limit.
constexpr int kMaxLinks = 40;
// Part of the target's name kept in the temporary file's name, so that the
// latter stays within the 255 bytes a name may have.
constexpr size_t kMaxNameStem = 200;

std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Leaf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that path names once every symbolic link on its last part is
// followed; a dangling link gives the name it points to. Empty for a chain
// longer than the system follows (a loop), which open() would refuse.
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<size_t>(n) >= target.size()) return path;  // let open() report it
    target.resize(static_cast<size_t>(n));
    path = !target.empty() && target[0] == '/' ? target : Folder(path) + "/" + target;
  }
  return std::string();
}

// A name part no two temporary files of this process share and other
// processes are unlikely to pick; O_EXCL settles any collision.
std::string UniqueTag() {
  static std::atomic<uint64_t> counter{0};
  uint64_t v = static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ULL ^
               static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
               (counter.fetch_add(1) << 40);
  static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string tag;
  for (int i = 0; i < 10; ++i, v /= 36) tag += digits[v % 36];
  return tag;
}

[[noreturn]] void CannotCreate(const std::string& path, int err) {
  throw EFCreateError("Cannot create file \"" + path + "\": " + std::strerror(err));
}

}  // namespace

TReplaceFile::TReplaceFile(const String& FileName, bool ExactName) {
  const std::string given = ExactName ? ResolveParentPath(FileName) : ResolvePath(FileName);
  if (given.empty()) CannotCreate(StringToUtf8(FileName), ENOENT);  // a name that names nothing
  struct stat st;
  const bool exists = ::stat(given.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) CannotCreate(given, EISDIR);
  FTarget = exists && !S_ISREG(st.st_mode) ? given : FollowLinks(given);
  if (FTarget.empty()) CannotCreate(given, ELOOP);
  struct stat named;
  if (exists && (!S_ISREG(st.st_mode) || ::stat(FTarget.c_str(), &named) != 0 || named.st_dev != st.st_dev ||
                 named.st_ino != st.st_ino)) {
    // No regular file that a rename could replace: a device, a FIFO, or a
    // link that names no path (/dev/stdout on a pipe, /proc/self/fd/N).
    FTarget = given;
    FHandle = ::open(given.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (FHandle < 0) CannotCreate(given, errno);
    return;
  }
  if (exists && ::faccessat(AT_FDCWD, FTarget.c_str(), W_OK, AT_EACCESS) != 0) CannotCreate(given, errno);

  const std::string stem = Folder(FTarget) + "/." + Leaf(FTarget).substr(0, kMaxNameStem) + ".";
  for (int attempt = 0; FHandle < 0; ++attempt) {
    FTemp = stem + UniqueTag();
    FHandle = ::open(FTemp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (FHandle < 0 && (errno != EEXIST || attempt >= 100)) {
      const int err = errno;
      FTemp.clear();
      CannotCreate(given, err);
    }
  }
  if (exists) {
    if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) && ::fchown(FHandle, st.st_uid, st.st_gid) != 0) {
      // Only a privileged process may give a file away; the copy is then ours.
    }
    if (::fchmod(FHandle, st.st_mode & 07777) != 0) {
      const int err = errno;
      Discard();
      CannotCreate(given, err);
    }
  }
}

TReplaceFile::~TReplaceFile() { Discard(); }

void TReplaceFile::Fail(const std::string& What) {
  const int err = errno;
  Discard();
  throw EWriteError(What + " \"" + FTarget + "\": " + std::strerror(err));
}

void TReplaceFile::Write(const void* Data, size_t Count) {
  if (FHandle < 0) {
    errno = EBADF;
    Fail("Write error on");
  }
  const auto* p = static_cast<const char*>(Data);
  while (Count > 0) {
    const ssize_t n = ::write(FHandle, p, Count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      Fail("Write error on");
    }
    p += n;
    Count -= static_cast<size_t>(n);
  }
}

void TReplaceFile::Commit() {
  if (FHandle < 0) {
    errno = EBADF;
    Fail("Cannot replace file");
  }
  if (FTemp.empty()) {  // a device or FIFO written in place
    const int fd = FHandle;
    FHandle = -1;
    if (::close(fd) != 0) Fail("Write error on");
    return;
  }
  if (::fsync(FHandle) != 0) Fail("Write error on");
  const int fd = FHandle;
  FHandle = -1;
  if (::close(fd) != 0) Fail("Write error on");
  if (::rename(FTemp.c_str(), FTarget.c_str()) != 0) Fail("Cannot replace file");
  FTemp.clear();
  // Make the new name itself durable; a failure here loses nothing that the
  // rename has not already made visible.
  const int dir = ::open(Folder(FTarget).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    if (::fsync(dir) != 0) {
      // Some file systems cannot sync a folder; the data itself is synced.
    }
    ::close(dir);
  }
}

void TReplaceFile::Discard() noexcept {
  if (FHandle >= 0) ::close(FHandle);
  FHandle = -1;
  if (!FTemp.empty()) ::unlink(FTemp.c_str());
  FTemp.clear();
}

void ReplaceFileContents(const String& FileName, std::string_view Bytes) {
  TReplaceFile f(FileName);
  f.Write(Bytes.data(), Bytes.size());
  f.Commit();
}

}  // namespace kyn
