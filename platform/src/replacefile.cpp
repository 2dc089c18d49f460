#include "kyn/platform/replacefile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "kyn/platform/exceptions.h"
#include "kyn/platform/filesystem.h"
#include "kyn/platform/path.h"

namespace kyn {

namespace {

// Longest chain of symbolic links followed, as the kernel's own limit.
constexpr int kMaxLinks = 40;
// Part of the target's name kept in the temporary file's name, so that the
// latter stays within the 255 bytes a name may have.
constexpr size_t kMaxNameStem = 200;
constexpr char kTempMark[] = ".kyn-partial-";
// Lookups retried when the file a name leads to changes under them (another
// process renaming its own save into place).
constexpr int kLookupAttempts = 20;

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
  for (int i = 0; i < 8; ++i, v /= 36) tag += digits[v % 36];
  return tag;
}

[[noreturn]] void CannotCreate(const std::string& name, const std::string& reason) {
  throw EFCreateError("Cannot create file \"" + name + "\": " + reason);
}

[[noreturn]] void CannotCreate(const std::string& name, int err) { CannotCreate(name, std::strerror(err)); }

// Writes Count bytes at the handle's offset; false (errno set) when it cannot.
bool WriteAll(int Handle, const void* Data, size_t Count) {
  const auto* p = static_cast<const char*>(Data);
  while (Count > 0) {
    const ssize_t n = ::write(Handle, p, Count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    p += n;
    Count -= static_cast<size_t>(n);
  }
  return true;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// ------------------------------------------------------------ signal clean-up

// What a fatal signal undoes: unfinished temporaries are removed, unfinished
// appends cut back. The handler reads only slots marked live, and only those
// of its own process (a forked child inherits the table).
enum : int { kSlotFree = 0, kSlotBusy = 1, kSlotLive = 2 };
enum : int { kUnlink = 1, kTruncate = 2 };

struct CleanupSlot {
  std::atomic<int> state{kSlotFree};
  int kind = 0;
  pid_t owner = 0;
  int handle = -1;      // the folder (unlink) or the file (truncate)
  int64_t length = 0;   // truncate: the old length
  char name[256] = {};  // unlink: the temporary's name in the folder
};

constexpr int kSlots = 128;
CleanupSlot gSlots[kSlots];

int ClaimSlot(int kind, int handle, const std::string& name, int64_t length) {
  if (name.size() >= sizeof gSlots[0].name) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kSlotFree;
    if (!gSlots[i].state.compare_exchange_strong(expected, kSlotBusy)) continue;
    CleanupSlot& s = gSlots[i];
    s.kind = kind;
    s.owner = ::getpid();
    s.handle = handle;
    s.length = length;
    std::memcpy(s.name, name.c_str(), name.size() + 1);
    s.state.store(kSlotLive);
    return i;
  }
  return -1;
}

void ReleaseSlot(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  gSlots[slot].state.store(kSlotBusy);
  gSlots[slot].state.store(kSlotFree);
}

extern "C" void CleanUpOnSignal(int sig) {
  const int saved = errno;
  const pid_t self = ::getpid();
  for (CleanupSlot& s : gSlots) {
    if (s.state.load() != kSlotLive || s.owner != self) continue;
    if (s.kind == kUnlink) ::unlinkat(s.handle, s.name, 0);
    else if (s.kind == kTruncate && ::ftruncate(s.handle, static_cast<off_t>(s.length)) != 0) {
      // Nothing more can be done in a dying process.
    }
  }
  errno = saved;
  // The handler was installed with SA_RESETHAND: the signal, raised again,
  // ends the process as it would have without us.
  ::raise(sig);
}

}  // namespace

void CleanUpWritesOnSignals() {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = CleanUpOnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    ::sigaction(sig, &sa, nullptr);
  }
}

int RegisterAppendCleanup(int Handle, int64_t Length) { return ClaimSlot(kTruncate, Handle, std::string(), Length); }

void ForgetAppendCleanup(int Slot) { ReleaseSlot(Slot); }

// ------------------------------------------------------------ TReplaceFile

TReplaceFile::TReplaceFile(const String& FileName, bool ExactName) : FName(StringToUtf8(FileName)) {
  const std::string given = ExactName ? ResolveParentPath(FileName) : ResolvePath(FileName);
  if (given.empty()) CannotCreate(FName, ENOENT);  // a name that names nothing
  FName = given;
  for (int attempt = 1;; ++attempt) {
    struct stat st;
    const bool exists = ::stat(given.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) CannotCreate(FName, EISDIR);
    // A device or FIFO, perhaps behind a link that names no path (/dev/stdout
    // on a pipe): written in place once its handle confirms what it is.
    if (exists && !S_ISREG(st.st_mode) && TryInPlace(AT_FDCWD, given)) return;
    const std::string target = FollowLinks(given);
    if (target.empty()) CannotCreate(FName, ELOOP);
    // The target must be the very file the name leads to; when another
    // process renamed a file into place meanwhile, look again.
    struct stat named;
    const bool found = ::lstat(target.c_str(), &named) == 0;
    if (exists != found || (exists && !SameFile(st, named))) {
      if (attempt < kLookupAttempts) continue;
      CannotCreate(FName, "the name leads to a file that has no name to replace");
    }
    const std::string folder = Folder(target);
    FFolder = folder;
    FDir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FDir < 0 && errno == EACCES) FDir = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (FDir < 0) CannotCreate(FName, errno);
    try {
      Open(FDir, Leaf(target), true);
    } catch (...) {
      Discard();
      throw;
    }
    return;
  }
}

TReplaceFile::TReplaceFile(int DirHandle, std::string_view Leaf, const String& DisplayName)
    : FName(FileNameToBytes(DisplayName)) {
  const size_t folderLen = FolderPartLength(DisplayName);
  FFolder = folderLen ? FileNameToBytes(StringView(DisplayName).substr(0, folderLen)) : std::string(".");
  FDir = DirHandle;  // the caller's, kept open until Commit or Discard
  FOwnDir = false;
  try {
    Open(FDir, std::string(Leaf), false);
  } catch (...) {
    Discard();
    throw;
  }
}

// Opens Leaf of the folder DirHandle in place when it is a device, FIFO or
// socket; false (nothing open) when the handle shows a regular file.
bool TReplaceFile::TryInPlace(int DirHandle, const std::string& Leaf) {
  const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | (DirHandle == AT_FDCWD ? 0 : O_NOFOLLOW);
  const int fd = ::openat(DirHandle, Leaf.c_str(), flags);
  if (fd < 0) CannotCreate(FName, errno);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    CannotCreate(FName, err);
  }
  if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  FHandle = fd;
  return true;
}

void TReplaceFile::Open(int DirHandle, const std::string& Leaf, bool FollowLastLink) {
  FLeaf = Leaf;
  struct stat st;
  const bool exists = ::fstatat(DirHandle, Leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists && S_ISLNK(st.st_mode))
    CannotCreate(FName, FollowLastLink ? "the file was replaced by a symbolic link meanwhile"
                                       : "it is a symbolic link, which is not written through");
  if (exists && S_ISDIR(st.st_mode)) CannotCreate(FName, EISDIR);
  if (exists && !S_ISREG(st.st_mode) && TryInPlace(DirHandle, Leaf)) return;
  FExisted = exists;
  if (exists) {
    FDevice = static_cast<uint64_t>(st.st_dev);
    FInode = static_cast<uint64_t>(st.st_ino);
    if (::faccessat(DirHandle, Leaf.c_str(), W_OK, AT_EACCESS) != 0) CannotCreate(FName, errno);
    SetMode(st.st_mode & 07777);
  }
  CreateTemporary(DirHandle, Leaf);
  if (exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
      ::fchown(FHandle, st.st_uid, st.st_gid) != 0) {
    // Only a privileged process may give a file away; the copy is then ours.
  }
}

void TReplaceFile::CreateTemporary(int DirHandle, const std::string& Leaf) {
  const std::string stem = "." + Leaf.substr(0, kMaxNameStem) + kTempMark;
  for (int attempt = 0; FHandle < 0; ++attempt) {
    FTemp = stem + UniqueTag();
    FHandle = ::openat(DirHandle, FTemp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW,
                       0600);
    if (FHandle >= 0) break;
    const int err = errno;
    if (err == EEXIST && attempt < 100) continue;
    FTemp.clear();
    if (FExisted && (err == EACCES || err == EPERM || err == EROFS))
      CannotCreate(FName, "the folder \"" + FFolder + "\" may not be written, so no new version can be put beside it (" +
                              std::strerror(err) + ")");
    CannotCreate(FName, err);
  }
  FCleanup = ClaimSlot(kUnlink, DirHandle, FTemp, 0);
}

TReplaceFile::~TReplaceFile() { Discard(); }

uint32_t TReplaceFile::Mode() const { return FModeSet ? FMode : 0666 & ~ProcessUmask(); }

void TReplaceFile::Fail(const std::string& What) {
  const int err = errno;
  Discard();
  throw EWriteError(What + " \"" + FName + "\": " + std::strerror(err));
}

void TReplaceFile::Write(const void* Data, size_t Count) {
  if (FHandle < 0) {
    errno = EBADF;
    Fail("Write error on");
  }
  if (!WriteAll(FHandle, Data, Count)) Fail("Write error on");
}

void TReplaceFile::Commit() {
  if (FHandle < 0) {
    errno = EBADF;
    Fail("Cannot replace file");
  }
  if (FTemp.empty()) {  // a device or FIFO written in place
    const int fd = FHandle;
    FHandle = -1;
    const int rc = ::close(fd);
    if (rc != 0) Fail("Write error on");
    Discard();
    return;
  }
  if (::fchmod(FHandle, Mode()) != 0) Fail("Cannot set the permissions of");
  if (FSync && ::fsync(FHandle) != 0) Fail("Write error on");
  const int fd = FHandle;
  FHandle = -1;
  if (::close(fd) != 0) Fail("Write error on");
  if (::renameat(FDir, FTemp.c_str(), FDir, FLeaf.c_str()) != 0) Fail("Cannot replace file");
  ReleaseSlot(FCleanup);
  FCleanup = -1;
  FTemp.clear();
  // Make the new name itself durable; a failure here loses nothing that the
  // rename has not already made visible.
  if (FSync && ::fsync(FDir) != 0) {
    // Some file systems cannot sync a folder; the data itself is synced.
  }
  Discard();
}

void TReplaceFile::Discard() noexcept {
  if (FHandle >= 0) ::close(FHandle);
  FHandle = -1;
  if (!FTemp.empty()) ::unlinkat(FDir, FTemp.c_str(), 0);
  FTemp.clear();
  ReleaseSlot(FCleanup);
  FCleanup = -1;
  if (FDir >= 0 && FOwnDir) ::close(FDir);
  FDir = -1;
}

// ------------------------------------------------------------ TAppendFile

TAppendFile::TAppendFile(const String& FileName) : FName(ResolvePath(FileName)) {
  if (FName.empty()) throw EFOpenError("Cannot open file \"" + StringToUtf8(FileName) + "\": " + std::strerror(ENOENT));
  for (int attempt = 1; FHandle < 0; ++attempt) {
    FHandle = ::open(FName.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (FHandle >= 0) break;
    const int err = errno;
    // Only a missing file is created: anything else that is there (a
    // directory, a dangling link, a file we may not write) is reported.
    struct stat st;
    if (err != ENOENT || ::lstat(FName.c_str(), &st) == 0 || errno != ENOENT)
      throw EFOpenError("Cannot open file \"" + FName + "\": " + std::strerror(err));
    FDir = ::open(Folder(FName).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (FDir < 0) CannotCreate(FName, errno);
    FLeaf = Leaf(FName);
    FHandle = ::openat(FDir, FLeaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0666);
    if (FHandle >= 0) {
      FCreated = true;
      break;
    }
    const int createErr = errno;
    ::close(FDir);
    FDir = -1;
    // Created by someone else meanwhile: open theirs.
    if (createErr != EEXIST || attempt >= kLookupAttempts) CannotCreate(FName, createErr);
  }
  struct stat st;
  if (::fstat(FHandle, &st) != 0) {
    const int err = errno;
    Discard();
    throw EFOpenError("Cannot open file \"" + FName + "\": " + std::strerror(err));
  }
  FRegular = S_ISREG(st.st_mode);
  if (!FRegular) return;  // a device or FIFO: written in place
  FOldLength = static_cast<int64_t>(st.st_size);
  ::lseek(FHandle, static_cast<off_t>(FOldLength), SEEK_SET);
  FCutSlot = ClaimSlot(kTruncate, FHandle, std::string(), FOldLength);
  if (FCreated) FRemoveSlot = ClaimSlot(kUnlink, FDir, FLeaf, 0);
}

TAppendFile::~TAppendFile() { Discard(); }

void TAppendFile::Fail(const std::string& What) {
  const int err = errno;
  Discard();
  throw EWriteError(What + " \"" + FName + "\": " + std::strerror(err));
}

void TAppendFile::Write(const void* Data, size_t Count) {
  if (FHandle < 0) {
    errno = EBADF;
    Fail("Write error on");
  }
  if (!WriteAll(FHandle, Data, Count)) Fail("Write error on");
}

void TAppendFile::Commit() {
  if (FHandle < 0) {
    errno = EBADF;
    Fail("Write error on");
  }
  if (FRegular) {
    // A file system that reports write errors only when a handle is closed
    // (a network file system) reports them for a duplicate too, while our
    // own handle can still cut the file back.
    const int dup = ::fcntl(FHandle, F_DUPFD_CLOEXEC, 0);
    if (dup < 0 || ::close(dup) != 0) Fail("Write error on");
  }
  Forget();
  const int fd = FHandle;
  FHandle = -1;
  if (::close(fd) != 0) {
    // Nothing is left to cut back with: the error is all we can give.
    const int err = errno;
    Discard();
    throw EWriteError("Write error on \"" + FName + "\": " + std::strerror(err));
  }
  Discard();
}

// Drops the signal clean-up and the folder: the append is kept.
void TAppendFile::Forget() noexcept {
  ReleaseSlot(FCutSlot);
  ReleaseSlot(FRemoveSlot);
  FCutSlot = FRemoveSlot = -1;
  FCreated = false;
  if (FDir >= 0) ::close(FDir);
  FDir = -1;
}

void TAppendFile::Discard() noexcept {
  if (FHandle >= 0 && FRegular) {
    if (FCreated) {
      // Removed only while the name still leads to the file we created.
      struct stat mine, named;
      if (::fstat(FHandle, &mine) == 0 && ::fstatat(FDir, FLeaf.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
          SameFile(mine, named))
        ::unlinkat(FDir, FLeaf.c_str(), 0);
    }
    if (::ftruncate(FHandle, static_cast<off_t>(FOldLength)) != 0) {
      // The file may have gone meanwhile; nothing more can be done.
    }
  }
  Forget();
  if (FHandle >= 0) ::close(FHandle);
  FHandle = -1;
}

void ReplaceFileContents(const String& FileName, std::string_view Bytes) {
  TReplaceFile f(FileName);
  f.Write(Bytes.data(), Bytes.size());
  f.Commit();
}

}  // namespace kyn
