#include "kyn/platform/filesystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kyn/platform/exceptions.h"
#include "kyn/platform/path.h"

namespace kyn {

namespace {

std::string ErrnoText() { return std::strerror(errno); }

std::string Quoted(const String& name) { return "\"" + StringToUtf8(name) + "\""; }

std::string JoinBytes(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// A resolved path without its trailing "/", so that calls that must not
// follow a final link (lstat, unlink, rmdir, rename) see the link itself.
std::string NoTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Fills Rec for the entry `path` (relative to the folder `dirfd`, or to the
// current folder with AT_FDCWD) whose stored name is `name`; false when it
// is gone.
bool MakeRec(int dirfd, const std::string& path, String name, TSearchRec& Rec) {
  struct stat st;
  if (::fstatat(dirfd, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  uint32_t attr = 0;
  if (S_ISLNK(st.st_mode)) {
    attr |= faSymLink;
    struct stat target;
    if (::fstatat(dirfd, path.c_str(), &target, 0) == 0) st = target;
    else attr |= faSysFile;  // a link that points nowhere
  }
  if (S_ISDIR(st.st_mode)) attr |= faDirectory;
  else if (S_ISREG(st.st_mode)) attr |= faArchive;
  else if (!S_ISLNK(st.st_mode)) attr |= faSysFile;
  if (!(st.st_mode & S_IWUSR)) attr |= faReadOnly;
  if (!name.empty() && name[0] == u'.') attr |= faHidden;
  Rec.Name = std::move(name);
  Rec.Attr = attr;
  Rec.Size = static_cast<int64_t>(st.st_size);
  return true;
}

// The same for a resolved path, named by its last component.
bool MakeRec(const std::string& path, TSearchRec& Rec) {
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return MakeRec(AT_FDCWD, path, FileNameFromBytes(name), Rec);
}

bool Passes(TFindFilter Filter, uint32_t Attr) {
  switch (Filter) {
    case TFindFilter::ffAny:
      return true;
    case TFindFilter::ffDirectories:
      return !(Attr & (faHidden | faSysFile));
    case TFindFilter::ffArchive:
      return (Attr & faArchive) && !(Attr & (faHidden | faSysFile | faDirectory));
  }
  return false;
}

// Absolute, lexically normal form of a resolved path (for containment tests).
std::string AbsoluteReal(const std::string& path) {
  std::string abs = path;
  if (abs.empty() || abs[0] != '/') {
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return {};
    abs = JoinBytes(cwd, abs);
  }
  // Follow links for the longest prefix that exists; keep the rest lexical.
  std::vector<std::string> tail;
  std::string head = NoTrailingSlash(abs);
  std::string real;
  for (;;) {
    char buf[PATH_MAX];
    if (::realpath(head.c_str(), buf)) {
      real = buf;
      break;
    }
    const size_t slash = head.find_last_of('/');
    if (slash == std::string::npos || head == "/") return {};
    tail.push_back(head.substr(slash + 1));
    head = slash == 0 ? "/" : head.substr(0, slash);
  }
  for (auto it = tail.rbegin(); it != tail.rend(); ++it) {
    if (*it == "." || it->empty()) continue;
    if (*it == "..") {
      const size_t slash = real.find_last_of('/');
      real = slash == 0 ? "/" : real.substr(0, slash);
      continue;
    }
    real = JoinBytes(real, *it);
  }
  return real;
}

}  // namespace

// ------------------------------------------------------------ search

TFileSearch::~TFileSearch() { CloseDir(); }

void TFileSearch::CloseDir() {
  if (FDirHandle >= 0) ::close(FDirHandle);
  FDirHandle = -1;
}

bool TFileSearch::FindFirst(const String& Mask, TFindFilter Filter, TSearchRec& Rec, bool Details) {
  CloseDir();
  FDetails = Details;
  FNames.clear();
  FNext = 0;
  FFilter = Filter;
  const size_t folderLen = FolderPartLength(Mask);
  FPattern = Mask.substr(folderLen);
  if (FPattern.empty() || FPattern == u"." || FPattern == u"..") return false;
  const String folder = Mask.substr(0, folderLen);
  if (DrivePrefixLength(folder) && DriveFolder(folder[0]).empty()) return false;
  FDir = folder.empty() ? std::string() : ResolvePath(folder);
  if (!HasWildcards(FPattern))
    return MakeRec(NoTrailingSlash(ResolvePath(Mask)), Rec) && Passes(Filter, Rec.Attr);
  FDirHandle = ::open(FDir.empty() ? "." : FDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (FDirHandle < 0) return false;
  // fdopendir takes over the handle it is given: hand it a copy.
  const int listHandle = ::dup(FDirHandle);
  DIR* d = listHandle >= 0 ? ::fdopendir(listHandle) : nullptr;
  if (!d) {
    if (listHandle >= 0) ::close(listHandle);
    CloseDir();
    return false;
  }
  while (const dirent* e = ::readdir(d)) {
    std::string name(e->d_name);
    if (name == "." || name == "..") continue;
    String text = FileNameFromBytes(name);
    if (MatchesMask(text, FPattern)) FNames.push_back({std::move(name), std::move(text), e->d_type});
  }
  ::closedir(d);
  std::sort(FNames.begin(), FNames.end());
  return FindNext(Rec);
}

bool TFileSearch::FindNext(TSearchRec& Rec) {
  while (FNext < FNames.size()) {
    Entry& e = FNames[FNext++];
    if (!FDetails && (e.type == DT_DIR || e.type == DT_REG || e.type == DT_FIFO || e.type == DT_SOCK ||
                      e.type == DT_CHR || e.type == DT_BLK)) {
      Rec.Attr = e.type == DT_DIR ? faDirectory : e.type == DT_REG ? faArchive : faSysFile;
      if (e.text[0] == u'.') Rec.Attr |= faHidden;
      Rec.Name = std::move(e.text);
      Rec.Size = 0;
      if (Passes(FFilter, Rec.Attr)) return true;
      continue;
    }
    if (MakeRec(FDirHandle, e.bytes, std::move(e.text), Rec) && Passes(FFilter, Rec.Attr)) return true;
  }
  CloseDir();
  return false;
}

bool GetFileAttr(const String& FileName, uint32_t& Attr) {
  const std::string path = NoTrailingSlash(ResolvePath(FileName));
  TSearchRec rec;
  if (path.empty() || !MakeRec(path, rec)) return false;
  Attr = rec.Attr;
  return true;
}

// ------------------------------------------------------------ block files

TBlockFile::TBlockFile() = default;

TBlockFile::~TBlockFile() {
  Discard();
  Close();
}

bool TBlockFile::OpenRead(const String& FileName) {
  Close();
  FHandle = ::open(ResolvePath(FileName).c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (FHandle >= 0 && (::fstat(FHandle, &st) != 0 || S_ISDIR(st.st_mode))) Close();
  return FHandle >= 0;
}

bool TBlockFile::Create(const String& FileName, const TBlockFile* Source, bool ExactName) {
  Discard();
  Close();
  const std::string path = ExactName ? ResolveParentPath(FileName) : ResolvePath(FileName);
  struct stat dst, src;
  if (Source && Source->IsOpen() && ::stat(path.c_str(), &dst) == 0 &&
      ::fstat(Source->FHandle, &src) == 0 && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino)
    return false;  // the copy would replace its own source
  try {
    FNew = std::make_unique<TReplaceFile>(FileName, ExactName);
  } catch (const Exception&) {
    return false;
  }
  FHandle = FNew->Handle();
  return true;
}

int64_t TBlockFile::Read(void* Buffer, int64_t Count) {
  if (FHandle < 0) return -1;
  int64_t done = 0;
  while (done < Count) {
    const ssize_t n = ::read(FHandle, static_cast<char*>(Buffer) + done, static_cast<size_t>(Count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

int64_t TBlockFile::Write(const void* Buffer, int64_t Count) {
  if (FHandle < 0) return -1;
  int64_t done = 0;
  while (done < Count) {
    const ssize_t n =
        ::write(FHandle, static_cast<const char*>(Buffer) + done, static_cast<size_t>(Count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    done += n;
  }
  return done;
}

int64_t TBlockFile::Size() const {
  struct stat st;
  return FHandle >= 0 && ::fstat(FHandle, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool TBlockFile::CopyStampFrom(const TBlockFile& Source, bool mode) {
  struct stat st;
  if (FHandle < 0 || ::fstat(Source.FHandle, &st) != 0) return false;
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  bool ok = ::futimens(FHandle, times) == 0;
  if (mode) ok = ::fchmod(FHandle, (st.st_mode & 0777) | S_IWUSR) == 0 && ok;
  return ok;
}

bool TBlockFile::Close() {
  if (FNew) {
    FHandle = -1;
    const std::unique_ptr<TReplaceFile> created = std::move(FNew);
    try {
      created->Commit();
    } catch (const Exception&) {
      return false;
    }
    return true;
  }
  if (FHandle < 0) return true;
  const bool ok = ::close(FHandle) == 0;
  FHandle = -1;
  return ok;
}

void TBlockFile::Discard() noexcept {
  if (!FNew) return;
  FNew->Discard();
  FNew.reset();
  FHandle = -1;
}

int64_t FileSizeByOpening(const String& FileName) {
  const int fd = ::open(ResolvePath(FileName).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EInOutError("Cannot open file " + Quoted(FileName) + ": " + ErrnoText());
  struct stat st;
  const int rc = ::fstat(fd, &st);
  const int err = errno;
  ::close(fd);
  if (rc != 0) throw EInOutError("Cannot open file " + Quoted(FileName) + ": " + std::strerror(err));
  if (S_ISDIR(st.st_mode)) throw EInOutError("Cannot open file " + Quoted(FileName) + ": Is a directory");
  return static_cast<int64_t>(st.st_size);
}

// ------------------------------------------------------------ entries

bool EraseFile(const String& FileName) {
  const std::string path = NoTrailingSlash(ResolvePath(FileName));
  struct stat st;
  if (path.empty() || ::lstat(path.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)) {
    errno = EACCES;  // read-only attribute
    return false;
  }
  return ::unlink(path.c_str()) == 0;
}

bool RemoveDir(const String& DirName) {
  const std::string path = NoTrailingSlash(ResolvePath(DirName));
  return !path.empty() && ::rmdir(path.c_str()) == 0;
}

bool ForceDirectories(const String& DirName) {
  const std::string path = NoTrailingSlash(ResolvePath(DirName));
  if (path.empty()) return false;
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const std::string prefix = path.substr(0, i);
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirExact(const String& DirName) {
  const std::string path = NoTrailingSlash(ResolveParentPath(DirName));
  if (path.empty()) return false;
  struct stat st;
  return (::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST) && ::stat(path.c_str(), &st) == 0 &&
         S_ISDIR(st.st_mode);
}

void RenameEntry(const String& OldName, const String& NewName) {
  const std::string from = NoTrailingSlash(ResolvePath(OldName));
  const std::string to = NoTrailingSlash(ResolveParentPath(NewName));
  const std::string what = "Cannot rename " + Quoted(OldName) + " to " + Quoted(NewName) + ": ";
  struct stat a, b;
  if (::lstat(from.c_str(), &a) != 0) throw EInOutError(what + ErrnoText());
  if (::lstat(to.c_str(), &b) == 0 && (a.st_dev != b.st_dev || a.st_ino != b.st_ino))
    throw EInOutError(what + std::strerror(EEXIST));
  if (::rename(from.c_str(), to.c_str()) != 0) throw EInOutError(what + ErrnoText());
}

bool CopySymLink(const String& Source, const String& Dest) {
  const std::string from = NoTrailingSlash(ResolvePath(Source));
  const std::string to = NoTrailingSlash(ResolveParentPath(Dest));
  std::vector<char> buf(PATH_MAX + 1);
  const ssize_t n = ::readlink(from.c_str(), buf.data(), buf.size() - 1);
  if (n < 0) return false;
  const std::string target(buf.data(), static_cast<size_t>(n));
  struct stat st;
  if (::lstat(to.c_str(), &st) != 0) return ::symlink(target.c_str(), to.c_str()) == 0;
  if (S_ISDIR(st.st_mode)) return false;
  // An entry is there: the new link is made beside it and renamed over it,
  // so that a failure keeps the old entry.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const size_t slash = to.rfind('/');
    const std::string temp = (slash == std::string::npos ? std::string() : to.substr(0, slash + 1)) +
                             ".kyn-link." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
    if (::symlink(target.c_str(), temp.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    if (::rename(temp.c_str(), to.c_str()) == 0) return true;
    ::unlink(temp.c_str());
    return false;
  }
  return false;
}

bool IsSymLink(const String& FileName) {
  const std::string path = NoTrailingSlash(ResolvePath(FileName));
  struct stat st;
  return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool IsSystemRoot(const String& DirName) {
  const std::string path = ResolvePath(DirName);
  char buf[PATH_MAX];
  return !path.empty() && ::realpath(path.c_str(), buf) && std::strcmp(buf, "/") == 0;
}

bool PathIsInside(const String& Inner, const String& Outer) {
  const std::string outerPath = ResolvePath(Outer);
  const std::string innerPath = ResolvePath(Inner);
  if (outerPath.empty() || innerPath.empty()) return false;
  char buf[PATH_MAX];
  if (!::realpath(outerPath.c_str(), buf)) return false;
  const std::string outer = buf;
  const std::string inner = AbsoluteReal(innerPath);
  if (inner.empty()) return false;
  if (outer == "/") return true;
  return inner == outer || (inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
                            inner[outer.size()] == '/');
}

bool ProbeWithNewFile(const String& Folder, const String& Name) {
  const String prefix = WithTrailingDelimiter(Folder);
  const size_t dot = Name.rfind(u'.');
  const String stem = dot == String::npos ? Name : Name.substr(0, dot);
  const String ext = dot == String::npos ? String() : Name.substr(dot);
  constexpr int kCandidates = 100;
  for (int attempt = 0; attempt < kCandidates; ++attempt) {
    const String leaf = attempt == 0 ? Name
                                     : stem + u"-" + Utf8ToString(std::to_string(::getpid())) + u"-" +
                                           Utf8ToString(std::to_string(attempt)) + ext;
    // The name exactly as written: a case-insensitive match would name a
    // file that is already there.
    const String probe = prefix + leaf;
    const std::string path = ResolveParentPath(probe);
    if (path.empty()) return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;  // someone's file: never touched
      return false;
    }
    struct stat mine {};
    const bool known = ::fstat(fd, &mine) == 0;
    const bool closed = ::close(fd) == 0;
    const int closeErr = errno;
    // Erased only while the name still leads to the file created here.
    struct stat named;
    if (known && ::lstat(path.c_str(), &named) == 0 && named.st_dev == mine.st_dev && named.st_ino == mine.st_ino &&
        ::unlink(path.c_str()) != 0)
      throw EInOutError("Cannot erase file " + Quoted(probe) + ": " + ErrnoText());
    if (!closed) throw EInOutError("Cannot close file " + Quoted(probe) + ": " + std::strerror(closeErr));
    return true;
  }
  return false;
}

}  // namespace kyn
