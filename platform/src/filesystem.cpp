/*
 * Gives the library's file operations on Linux through POSIX calls on byte paths. TFolder holds an
 * open folder descriptor and does each entry operation relative to it by leaf name; Park and
 * Reopen let a walker give up the descriptor and later come back to a parent through "..",
 * checking that it is the same folder. TFileSearch lists one folder once, sorted by bytes, and
 * hands out the matching entries through FindNext. TBlockFile either reads an existing file or
 * writes a new one through a TReplaceFile, copies ranges from another TBlockFile while keeping its
 * holes, and commits the new file only in Close. The remaining free functions resolve a whole name
 * with ResolvePath or ResolveParentPath and act on the result directly.
 */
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

// Joins with exactly one added slash, and an empty dir gives the name alone: ("/a/", "b") and
// ("/a", "b") both give "/a/b", and ("", "b") gives "b".
std::string JoinBytes(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// A resolved path without its trailing "/", so that calls that must not
// follow a final link (lstat, unlink, rmdir, rename) see the link itself.
std::string NoTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // A lone "/" is kept: "/a//" gives "/a", while "/" stays "/".
  return path;
}

// Fills Rec for the entry `path` (relative to the folder `dirfd`, or to the
// current folder with AT_FDCWD) whose stored name is `name`; false when it
// is gone.
bool MakeRec(int dirfd, const std::string& path, String name, TSearchRec& Rec) {
  struct stat st;
  // AT_SYMLINK_NOFOLLOW looks at the entry itself, so a link is seen as a link before its target
  // is looked at.
  if (::fstatat(dirfd, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  uint32_t attr = 0;
  bool dangling = false;
  if (S_ISLNK(st.st_mode)) {
    attr |= faSymLink;
    struct stat target;
    // A link is described by its target when the target can be reached; otherwise it counts as
    // dangling.
    if (::fstatat(dirfd, path.c_str(), &target, 0) == 0) st = target;
    else dangling = true;
  }
  if (S_ISDIR(st.st_mode)) attr |= faDirectory;
  else if (S_ISREG(st.st_mode)) attr |= faArchive;
  else attr |= faSysFile;  // a device, pipe or socket, or a link that points nowhere
  // Read-only comes only from the owner's write bit, and a dangling link's own bits are not
  // judged.
  if (!dangling && !(st.st_mode & S_IWUSR)) attr |= faReadOnly;
  if (!name.empty() && name[0] == u'.') attr |= faHidden;
  Rec.Name = std::move(name);
  Rec.Attr = attr;
  // A dangling link reports size -1; a link that can be followed reports its target's size.
  Rec.Size = dangling ? -1 : static_cast<int64_t>(st.st_size);
  return true;
}

// The same for a resolved path, named by its last component.
bool MakeRec(const std::string& path, TSearchRec& Rec) {
  // The name is the part after the last slash, or the whole path when there is none; with a
  // trailing slash it would be empty, so callers cut it first.
  const size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return MakeRec(AT_FDCWD, path, FileNameFromBytes(name), Rec);
}

// Maps a stat mode to the d_type a listing would report, so an entry found by fstatat looks to
// KindAttributes like one read by getdents64.
unsigned char KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return DT_DIR;
  if (S_ISREG(mode)) return DT_REG;
  if (S_ISLNK(mode)) return DT_LNK;
  if (S_ISFIFO(mode)) return DT_FIFO;
  if (S_ISSOCK(mode)) return DT_SOCK;
  if (S_ISCHR(mode)) return DT_CHR;
  if (S_ISBLK(mode)) return DT_BLK;
  return DT_UNKNOWN;
}

// Erases a file or link (never a folder), refusing a file whose owner may not
// write it, as the read-only attribute does.
bool EraseAt(int dirfd, const char* path) {
  struct stat st;
  // Checked without following, so a link is removed itself, and a folder is refused with EISDIR
  // before unlinkat is tried.
  if (::fstatat(dirfd, path, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)) {
    errno = EACCES;  // read-only attribute
    return false;
  }
  return ::unlinkat(dirfd, path, 0) == 0;
}

// An existing, different entry at the destination is refused with EEXIST; a destination that is
// another name of the same file (same device and inode) is let through to renameat.
void RenameAt(int fromDir, const char* from, int toDir, const char* to, const String& OldName,
              const String& NewName) {
  // The message prefix is built before any call, so nothing allocates between a failing call and
  // the reading of errno.
  const std::string what = "Cannot rename " + Quoted(OldName) + " to " + Quoted(NewName) + ": ";
  struct stat a, b;
  if (::fstatat(fromDir, from, &a, AT_SYMLINK_NOFOLLOW) != 0) throw EInOutError(what + ErrnoText());
  if (::fstatat(toDir, to, &b, AT_SYMLINK_NOFOLLOW) == 0 && (a.st_dev != b.st_dev || a.st_ino != b.st_ino))
    throw EInOutError(what + std::strerror(EEXIST));
  if (::renameat(fromDir, from, toDir, to) != 0) throw EInOutError(what + ErrnoText());
}

// True for a name an entry of a folder can have: not empty, not "." or
// "..", without a "/" or a code 0.
bool IsEntryName(std::string_view Leaf) {
  return !Leaf.empty() && Leaf != "." && Leaf != ".." && Leaf.find('/') == std::string_view::npos &&
         Leaf.find('\0') == std::string_view::npos;
}

// ffDirectories passes each entry that is neither hidden nor a system file, files as well as
// folders; ffArchive passes only visible regular files, a link to one included; any other value
// passes nothing.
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
  // A relative path is made absolute against the current folder; a failing getcwd gives the empty
  // result, which callers treat as failure.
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
    // Not even the root resolves: the result is empty.
    if (slash == std::string::npos || head == "/") return {};
    tail.push_back(head.substr(slash + 1));
    // The last component is set aside and the head shortened: for "/a/b/c" where only "/a" exists,
    // tail becomes {"c", "b"} and head "/a".
    head = slash == 0 ? "/" : head.substr(0, slash);
  }
  // The set-aside components are replayed outermost first; "." and empty parts are skipped and
  // ".." drops one component lexically.
  for (auto it = tail.rbegin(); it != tail.rend(); ++it) {
    if (*it == "." || it->empty()) continue;
    if (*it == "..") {
      const size_t slash = real.find_last_of('/');
      // slash == 0 turns "/x" into "/", and ".." applied at "/" stays at "/".
      real = slash == 0 ? "/" : real.substr(0, slash);
      continue;
    }
    real = JoinBytes(real, *it);
  }
  return real;
}

}  // namespace

// ------------------------------------------------------------ folders

uint32_t ProcessUmask() {
  // Reads the mask from /proc/self/status so that the process mask is left alone; only one read of
  // up to 4095 bytes is made, and a missing "Umask:" line leads to the fallback below.
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n > 0) {
      buf[n] = '\0';
      // Skips the 7 characters of "\nUmask:"; the value is octal, so "0022" gives 18.
      if (const char* line = std::strstr(buf, "\nUmask:"))
        return static_cast<uint32_t>(std::strtoul(line + 7, nullptr, 8));
    }
  }
  // umask() can only be read by setting it: 022 is set just long enough to learn the old mask,
  // which is put back at once.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

TFolder::TFolder(TFolder&& Other) noexcept { *this = std::move(Other); }

// Only the handle is taken from Other, which is left at -1; the cached identity and flags are
// copied, so Other still reports them but its destructor closes nothing.
TFolder& TFolder::operator=(TFolder&& Other) noexcept {
  if (this != &Other) {
    Close();
    FHandle = Other.FHandle;
    FKnown = Other.FKnown;
    FDevice = Other.FDevice;
    FInode = Other.FInode;
    FMode = Other.FMode;
    FListable = Other.FListable;
    FListed = Other.FListed;
    Other.FHandle = -1;
  }
  return *this;
}

TFolder::~TFolder() { Close(); }

// Leaves the cached identity (FKnown, device, inode, mode) in place, which Park and Reopen rely
// on; a second call does nothing.
void TFolder::Close() noexcept {
  if (FHandle >= 0) ::close(FHandle);
  FHandle = -1;
}

// Learns which folder the handle is, and its bits, once.
bool TFolder::Know() const {
  // Once FKnown is set, device, inode and mode stay as first learnt, even after Close.
  if (FKnown) return true;
  struct stat st;
  if (FHandle < 0 || ::fstat(FHandle, &st) != 0) return false;
  FDevice = static_cast<uint64_t>(st.st_dev);
  FInode = static_cast<uint64_t>(st.st_ino);
  // The permission bits and the setuid, setgid and sticky bits only, without the file type.
  FMode = st.st_mode & 07777;
  FKnown = true;
  return true;
}

// Opens `path` relative to `dirfd` as a folder; one that may be searched but
// not read is opened for work inside it (O_PATH), not for listing. What the
// folder is (device, inode, bits) is learnt when first needed.
bool TFolder::OpenAt(int dirfd, const char* path, int flags) {
  Close();
  FListable = true;
  FListed = false;
  FKnown = false;
  int fd = ::openat(dirfd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
  // EACCES here means there is no read permission; O_PATH needs no read right, so the folder still
  // serves as a base for the *at calls, though not for getdents64.
  if (fd < 0 && errno == EACCES) {
    fd = ::openat(dirfd, path, O_PATH | O_DIRECTORY | O_CLOEXEC | flags);
    FListable = false;
  }
  if (fd < 0) return false;
  FHandle = fd;
  return true;
}

bool TFolder::Open(const String& DirName) {
  // An empty name means the current folder; a name for which ResolvePath returns nothing fails as
  // ENOENT.
  const std::string path = DirName.empty() ? std::string(".") : ResolvePath(DirName);
  if (path.empty()) {
    Close();
    errno = ENOENT;
    return false;
  }
  return OpenAt(AT_FDCWD, path.c_str(), 0);
}

bool TFolder::OpenSub(const TFolder& Parent, std::string_view Leaf) {
  if (!IsEntryName(Leaf)) {
    Close();
    errno = ENOENT;
    return false;
  }
  // With O_NOFOLLOW a link standing where the subfolder should be is not entered, and the open
  // fails.
  return OpenAt(Parent.FHandle, std::string(Leaf).c_str(), O_NOFOLLOW);
}

uint32_t TFolder::Mode() const { return Know() ? FMode : 0; }

// FMode is updated only after fchmod succeeds; FKnown is not set by it, so a later Know still
// reads everything from fstat.
bool TFolder::SetMode(uint32_t Mode) const {
  if (::fchmod(FHandle, static_cast<mode_t>(Mode & 07777)) != 0) return false;
  FMode = Mode & 07777;
  return true;
}

bool TFolder::Sync() const { return ::fsync(FHandle) == 0; }

// The identity is learnt before the handle is closed, so that Reopen can check that the folder it
// reaches later is this one while no descriptor is held in between.
void TFolder::Park() {
  Know();
  Close();
}

// Reopens a parked folder as the ".." of Child, which must be open; a handle that is still held is
// kept as it is. If the folder found there has a different device or inode, it is closed again and
// ESTALE is returned.
bool TFolder::Reopen(const TFolder& Child) {
  if (FHandle >= 0) return true;
  const uint64_t device = FDevice, inode = FInode;
  const uint32_t mode = FMode;
  if (!OpenAt(Child.FHandle, "..", 0)) return false;
  if (Know() && FDevice == device && FInode == inode) return true;
  Close();
  // The old identity is restored, so a later Reopen compares against the original folder and not
  // the one wrongly found.
  FKnown = true;
  FDevice = device;
  FInode = inode;
  FMode = mode;
  errno = ESTALE;
  return false;
}

bool TFolder::ReadNames(std::vector<TFolderEntry>& Names, StringView Pattern) const {
  Names.clear();
  if (FHandle < 0 || !FListable) {
    errno = FHandle < 0 ? EBADF : EACCES;
    return false;
  }
  // The entries come straight from the handle, from the top.
  if (FListed && ::lseek(FHandle, 0, SEEK_SET) != 0) return false;
  FListed = true;
  // 32 KiB of raw records per getdents64 call; each record's d_reclen gives the step to the next.
  alignas(struct dirent64) char buffer[32768];
  for (;;) {
    const ssize_t n = ::getdents64(FHandle, buffer, sizeof buffer);
    if (n < 0) {
      // An interrupted call is retried; any other error empties Names and keeps errno for the
      // caller.
      if (errno == EINTR) continue;
      const int err = errno;
      Names.clear();
      errno = err;
      return false;
    }
    if (n == 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const struct dirent64*>(buffer + at);
      at += e->d_reclen;
      const std::string_view name(e->d_name);
      if (name == "." || name == "..") continue;
      String text = FileNameFromBytes(name);
      // The pattern is matched against the decoded text, while Bytes keeps the raw name for the
      // *at calls; d_type may be DT_UNKNOWN, and Describe and Attributes then fall back to stat.
      if (Pattern.empty() || MatchesMask(text, Pattern)) Names.push_back({std::string(name), std::move(text), e->d_type});
    }
  }
  // In byte order: the positions are sorted, then each entry moved once.
  std::vector<uint32_t> order(Names.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // Byte order is what lets FindName search with lower_bound; for example "B" (0x42) sorts before
  // "a" (0x61).
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return Names[a].Bytes < Names[b].Bytes; });
  std::vector<TFolderEntry> sorted;
  sorted.reserve(Names.size());
  for (const uint32_t i : order) sorted.push_back(std::move(Names[i]));
  Names = std::move(sorted);
  return true;
}

// An exact byte match is found by binary search. Failing that, a name without wildcards takes the
// first entry in byte order that MatchesMask accepts, while a name with wildcards gets nothing.
const TFolderEntry* TFolder::FindName(const std::vector<TFolderEntry>& Sorted, StringView Name) {
  const std::string bytes = FileNameToBytes(Name);
  const auto exact = std::lower_bound(Sorted.begin(), Sorted.end(), bytes,
                                      [](const TFolderEntry& e, const std::string& b) { return e.Bytes < b; });
  if (exact != Sorted.end() && exact->Bytes == bytes) return &*exact;
  if (HasWildcards(Name)) return nullptr;
  for (const TFolderEntry& e : Sorted)
    if (MatchesMask(e.Name, Name)) return &e;
  return nullptr;
}

// Tries the name as written with one fstatat; only when it does not exist is the folder listed and
// matched as above. Any other fstatat error is returned unchanged.
bool TFolder::FindName(StringView Name, TFolderEntry& Entry) const {
  const std::string bytes = FileNameToBytes(Name);
  if (!IsEntryName(bytes) || HasWildcards(Name)) {
    errno = ENOENT;
    return false;
  }
  struct stat st;
  if (::fstatat(FHandle, bytes.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    // The kind comes from the unfollowed stat, so it is DT_LNK for a link, and Name keeps the
    // spelling the caller gave.
    Entry = {bytes, String(Name), KindOf(st.st_mode)};
    return true;
  }
  if (errno != ENOENT) return false;
  std::vector<TFolderEntry> names;
  const TFolderEntry* found = ReadNames(names) ? FindName(names, Name) : nullptr;
  if (!found) return false;
  Entry = *found;
  return true;
}

// The attributes of an entry from the kind its listing reported, where that
// tells enough; false when it does not (a link, or a kind not reported).
bool KindAttributes(const TFolderEntry& Entry, uint32_t& Attr) {
  const unsigned char k = Entry.Kind;
  // DT_LNK and DT_UNKNOWN fall through to false, so the caller must stat.
  if (k != DT_DIR && k != DT_REG && k != DT_FIFO && k != DT_SOCK && k != DT_CHR && k != DT_BLK) return false;
  // There is no read-only bit here, since the listing tells nothing of permissions.
  Attr = k == DT_DIR ? faDirectory : k == DT_REG ? faArchive : faSysFile;
  if (!Entry.Name.empty() && Entry.Name[0] == u'.') Attr |= faHidden;
  return true;
}

// Without Details, an entry whose listed kind is enough gets its name and attributes but size 0
// and no read-only bit; otherwise one fstatat (two for a link) fills everything.
bool TFolder::Describe(const TFolderEntry& Entry, TSearchRec& Rec, bool Details) const {
  if (!Details && KindAttributes(Entry, Rec.Attr)) {
    Rec.Name = Entry.Name;
    Rec.Size = 0;
    return true;
  }
  return MakeRec(FHandle, Entry.Bytes, Entry.Name, Rec);
}

// Costs rise in steps: the listed kind alone, then one fstatat of a listed link's target, then a
// full MakeRec; in the last step the hidden bit comes from the entry's name, since MakeRec is
// given an empty one.
bool TFolder::Attributes(const TFolderEntry& Entry, uint32_t& Attr, bool Details) const {
  if (!Details && KindAttributes(Entry, Attr)) return true;
  if (!Details && Entry.Kind == DT_LNK) {
    // A link, as listed: only what it leads to is looked at.
    struct stat st;
    Attr = faSymLink;
    if (::fstatat(FHandle, Entry.Bytes.c_str(), &st, 0) != 0) Attr |= faSysFile;  // it leads nowhere
    else Attr |= S_ISDIR(st.st_mode) ? faDirectory : S_ISREG(st.st_mode) ? faArchive : faSysFile;
    if (!Entry.Name.empty() && Entry.Name[0] == u'.') Attr |= faHidden;
    return true;
  }
  TSearchRec rec;
  if (!MakeRec(FHandle, Entry.Bytes, String(), rec)) return false;
  Attr = rec.Attr;
  if (!Entry.Name.empty() && Entry.Name[0] == u'.') Attr |= faHidden;
  return true;
}

bool TFolder::Describe(std::string_view Leaf, TSearchRec& Rec) const {
  if (!IsEntryName(Leaf)) return false;
  return MakeRec(FHandle, std::string(Leaf), FileNameFromBytes(Leaf), Rec);
}

// An existing folder counts as success with *Created left false, so callers can tell whether they
// made it; an existing link fails with ELOOP even when it leads to a folder, and anything else
// fails with ENOTDIR.
bool TFolder::MakeDir(std::string_view Leaf, uint32_t Mode, bool* Created) const {
  if (Created) *Created = false;
  if (!IsEntryName(Leaf)) {
    errno = EINVAL;
    return false;
  }
  const std::string leaf(Leaf);
  // The process umask still narrows Mode, as mkdirat does.
  if (::mkdirat(FHandle, leaf.c_str(), static_cast<mode_t>(Mode & 07777)) == 0) {
    if (Created) *Created = true;
    return true;
  }
  if (errno != EEXIST) return false;
  struct stat st;
  if (::fstatat(FHandle, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (S_ISDIR(st.st_mode)) return true;
  errno = S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR;
  return false;
}

bool TFolder::RemoveDir(std::string_view Leaf) const {
  if (!IsEntryName(Leaf)) {
    errno = EINVAL;
    return false;
  }
  // AT_REMOVEDIR removes only an empty folder; a file or a link fails with ENOTDIR.
  return ::unlinkat(FHandle, std::string(Leaf).c_str(), AT_REMOVEDIR) == 0;
}

bool TFolder::Erase(std::string_view Leaf) const {
  if (!IsEntryName(Leaf)) {
    errno = EINVAL;
    return false;
  }
  return EraseAt(FHandle, std::string(Leaf).c_str());
}

void TFolder::Rename(std::string_view Leaf, std::string_view NewLeaf, const String& OldName,
                     const String& NewName) const {
  if (!IsEntryName(Leaf) || !IsEntryName(NewLeaf)) {
    errno = EINVAL;
    // errno is set first so that the message reads as an invalid argument.
    throw EInOutError("Cannot rename " + Quoted(OldName) + " to " + Quoted(NewName) + ": " + ErrnoText());
  }
  RenameAt(FHandle, std::string(Leaf).c_str(), FHandle, std::string(NewLeaf).c_str(), OldName, NewName);
}

// Makes in this folder a link whose target text is the same as that of Source's entry; the target
// is copied as text and not resolved.
bool TFolder::CopyLink(const TFolder& Source, std::string_view SourceLeaf, std::string_view Leaf) const {
  if (!IsEntryName(SourceLeaf) || !IsEntryName(Leaf)) {
    errno = EINVAL;
    return false;
  }
  const std::string from(SourceLeaf), to(Leaf);
  struct stat st;
  if (::fstatat(Source.FHandle, from.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  // A link's st_size is the length of its target, and when that is 0 the first buffer holds 256
  // bytes; the extra byte lets a full buffer show that the target was cut.
  std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
  for (;;) {
    const ssize_t n = ::readlinkat(Source.FHandle, from.c_str(), target.data(), target.size());
    if (n < 0) return false;
    // readlinkat adds no terminator; a result as long as the buffer may be cut short, so the
    // buffer doubles and the link is read again.
    if (static_cast<size_t>(n) < target.size()) {
      target.resize(static_cast<size_t>(n));
      break;
    }
    target.resize(target.size() * 2);  // the link grew meanwhile
  }
  // Nothing is at the name, so the link is made there directly; any other stat error fails.
  if (::fstatat(FHandle, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT && ::symlinkat(target.c_str(), FHandle, to.c_str()) == 0;
  if (S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return false;
  }
  // An entry is there: the new link is made beside it and renamed over it,
  // so that a failure keeps the old entry.
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Temporary names come from the pid and a process-wide counter; a name already taken moves on
    // to the next number, up to 100 tries.
    const std::string temp =
        ".kyn-link." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
    if (::symlinkat(target.c_str(), FHandle, temp.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    // On a failed rename the temporary link is unlinked and the rename's errno is put back for the
    // caller.
    if (::renameat(FHandle, temp.c_str(), FHandle, to.c_str()) == 0) return true;
    const int err = errno;
    ::unlinkat(FHandle, temp.c_str(), 0);
    errno = err;
    return false;
  }
  // All 100 names were taken: the result is false with errno still EEXIST.
  return false;
}

// ------------------------------------------------------------ search

bool TFileSearch::FindFirst(const String& Mask, TFindFilter Filter, TSearchRec& Rec, bool Details) {
  // Resets any earlier search: assigning a default TFolder closes the old handle through the move
  // assignment.
  FFolder = TFolder();
  FDetails = Details;
  FNames.clear();
  FNext = 0;
  FFilter = Filter;
  // The mask splits into a folder part (its first folderLen characters) and the pattern after it.
  const size_t folderLen = FolderPartLength(Mask);
  const String pattern = Mask.substr(folderLen);
  // An empty pattern, "." or ".." finds nothing.
  if (pattern.empty() || pattern == u"." || pattern == u"..") return false;
  if (!FFolder.Open(Mask.substr(0, folderLen))) return false;
  // A wildcard pattern lists the whole folder, filtered and sorted; a plain name is looked up on
  // its own and is then always described with a full stat.
  if (HasWildcards(pattern)) {
    if (!FFolder.ReadNames(FNames, pattern)) return false;
  } else {
    TFolderEntry entry;
    if (!FFolder.FindName(pattern, entry)) return false;
    FNames.push_back(std::move(entry));
    FDetails = true;
  }
  return FindNext(Rec);
}

bool TFileSearch::FindNext(TSearchRec& Rec) {
  // Entries gone since the listing (Describe false) and entries that fail the filter are skipped.
  while (FNext < FNames.size()) {
    const TFolderEntry& e = FNames[FNext++];
    if (FFolder.Describe(e, Rec, FDetails) && Passes(FFilter, Rec.Attr)) return true;
  }
  // At the end the folder is closed and the list freed, so a finished search holds no descriptor.
  FFolder = TFolder();
  FNames.clear();
  FNext = 0;
  return false;
}

bool GetFileAttr(const String& FileName, uint32_t& Attr, bool ExactName) {
  // The trailing slash is cut so that a final link is looked at as a link, with its target's kind
  // added by MakeRec; false when the name resolves to nothing or the entry is gone.
  const std::string path = NoTrailingSlash(ExactName ? ResolveParentPath(FileName) : ResolvePath(FileName));
  TSearchRec rec;
  if (path.empty() || !MakeRec(path, rec)) return false;
  Attr = rec.Attr;
  return true;
}

// ------------------------------------------------------------ block files

namespace {

// Largest block a copy through a buffer moves at once.
constexpr int64_t kCopyBuffer = 128 * 1024;

}  // namespace

TBlockFile::TBlockFile() = default;

// Discard runs first because Close would commit a pending new file; an object destroyed without
// Close drops that file and only closes a read handle.
TBlockFile::~TBlockFile() {
  Discard();
  Close();
}

// Fail and Refuse both return false so callers can return their result directly; FErrorCode keeps
// the errno value and FError the message with the file name.
bool TBlockFile::Fail(const std::string& What, int Code) {
  FErrorCode = Code;
  FError = What + " \"" + FName + "\": " + std::strerror(Code);
  return false;
}

bool TBlockFile::Refuse(const std::string& Why, int Code) {
  FErrorCode = Code;
  FError = "Cannot create file \"" + FName + "\": " + Why;
  return false;
}

// Takes Handle, a file opened for reading, and what it is.
bool TBlockFile::Opened(int Handle) {
  // On every failure the handle is closed here, so the caller never closes it.
  struct stat st;
  if (::fstat(Handle, &st) != 0) {
    const int err = errno;
    ::close(Handle);
    return Fail("Cannot open file", err);
  }
  if (S_ISDIR(st.st_mode)) {
    ::close(Handle);
    return Fail("Cannot open file", EISDIR);
  }
  FHandle = Handle;
  // Identity, mode and access and modification times are kept for CopyStampFrom and for StartNew's
  // same-file and mode checks.
  FState = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint32_t>(st.st_mode),
            static_cast<int64_t>(st.st_atim.tv_sec), static_cast<int64_t>(st.st_atim.tv_nsec),
            static_cast<int64_t>(st.st_mtim.tv_sec), static_cast<int64_t>(st.st_mtim.tv_nsec)};
  FRegular = S_ISREG(st.st_mode);
  // FOpenSize is the length at opening, which CopyRange uses to decide about the kernel copy; by
  // the test below, a 1 MiB file using 8 blocks (4 KiB) counts as sparse.
  FOpenSize = static_cast<int64_t>(st.st_size);
  // Fewer blocks than the bytes need: there may be holes to keep.
  FSparse = FRegular && static_cast<int64_t>(st.st_blocks) * 512 < FOpenSize;
  return true;
}

bool TBlockFile::OpenRead(const String& FileName) {
  Close();
  FName = FileNameToBytes(FileName);
  // O_NOCTTY stops a terminal opened here from becoming the controlling terminal.
  const int fd = ::open(ResolvePath(FileName).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Fail("Cannot open file", errno);
  return Opened(fd);
}

bool TBlockFile::OpenRead(const TFolder& Folder, std::string_view Leaf, const String& DisplayName) {
  Close();
  FName = FileNameToBytes(DisplayName);
  if (!IsEntryName(Leaf)) return Fail("Cannot open file", ENOENT);
  // Not blocking: a pipe put in the file's place meanwhile is refused, not
  // waited on. O_NONBLOCK means nothing to the reads of a regular file.
  const int fd =
      ::openat(Folder.Handle(), std::string(Leaf).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return Fail("Cannot open file", errno);
  if (!Opened(fd)) return false;
  // Only regular files are accepted through a folder; anything else opened here is closed again.
  if (!FRegular) {
    Close();
    FErrorCode = EINVAL;
    FError = "Cannot open file \"" + FName + "\": it is no longer a regular file";
    return false;
  }
  return true;
}

// Takes ownership of New and writes through its handle; an in-place target leaves FRegular false,
// so CopyRange refuses it and only Write applies.
bool TBlockFile::StartNew(std::unique_ptr<TReplaceFile> New, const TBlockFile* Source) {
  FNew = std::move(New);
  FNew->SetSync(FSync);
  FHandle = FNew->Handle();
  FRegular = !FNew->InPlace();
  // FWrittenEnd is the furthest byte written so far, which EndOfCopy compares against.
  FWrittenEnd = 0;
  FNoKernelCopy = false;
  if (Source && Source->IsOpen() && !FNew->InPlace()) {
    // The file named is the source itself (another link to it): the copy
    // would replace its own source. Its new content is not yet written.
    if (FNew->Replaces(Source->FState.device, Source->FState.inode)) {
      // The pending new file is dropped before the refusal, so nothing is committed.
      Discard();
      return Refuse("it is the source file itself", EINVAL);
    }
    // Never wider than the source: a new file takes the source's bits less
    // the umask, as open() would give them; a file replaced keeps its own,
    // narrowed to the source's.
    const uint32_t source = Source->FState.mode & 0777;
    // A negative FUmask means none was given, and the process umask is read instead. With source
    // 0664 and umask 022 a new file gets 0644; a replaced file at 0600 gets 0600 & 0664 = 0600.
    const uint32_t umask = FUmask >= 0 ? static_cast<uint32_t>(FUmask) : ProcessUmask();
    FNew->SetMode(FNew->ReplacesExisting() ? (FNew->Mode() & source) : (source & ~umask));
  }
  return true;
}

bool TBlockFile::Create(const String& FileName, const TBlockFile* Source, bool ExactName) {
  Discard();
  Close();
  FName = FileNameToBytes(FileName);
  const std::string path = NoTrailingSlash(ExactName ? ResolveParentPath(FileName) : ResolvePath(FileName));
  struct stat dst, target;
  // stat follows links, so the check also covers a name that reaches the source through a link.
  if (Source && Source->IsOpen() && ::stat(path.c_str(), &dst) == 0 && Source->IsFile(dst.st_dev, dst.st_ino))
    return Refuse("it is the source file itself", EINVAL);  // the copy would replace its own source
  if (::lstat(path.c_str(), &dst) == 0 && S_ISLNK(dst.st_mode) && ::stat(path.c_str(), &target) != 0 &&
      errno == ENOENT)
    return Refuse("it is a symbolic link to a file that does not exist, which is not written through", ENOENT);
  // TReplaceFile reports failure by throwing; its message is kept with FErrorCode 0, since there
  // is no errno to give.
  try {
    return StartNew(std::make_unique<TReplaceFile>(FileName, ExactName), Source);
  } catch (const Exception& e) {
    FErrorCode = 0;
    FError = e.what();
    return false;
  }
}

// The same as Create above but relative to an open folder; here only StartNew's Replaces test
// compares the target with Source.
bool TBlockFile::Create(const TFolder& Folder, std::string_view Leaf, const String& DisplayName,
                        const TBlockFile* Source) {
  Discard();
  Close();
  FName = FileNameToBytes(DisplayName);
  try {
    return StartNew(std::make_unique<TReplaceFile>(Folder.Handle(), Leaf, DisplayName), Source);
  } catch (const Exception& e) {
    FErrorCode = 0;
    FError = e.what();
    return false;
  }
}

// Retries after EINTR and loops until Count bytes or end of file, so a short count means read
// returned 0; -1 with FError set on error or when nothing is open.
int64_t TBlockFile::Read(void* Buffer, int64_t Count) {
  if (FHandle < 0) return -1;
  int64_t done = 0;
  while (done < Count) {
    const ssize_t n = ::read(FHandle, static_cast<char*>(Buffer) + done, static_cast<size_t>(Count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Read error on", errno);
      return -1;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

// Retries after EINTR and after partial writes until all Count bytes are written or an error sets
// FError.
int64_t TBlockFile::Write(const void* Buffer, int64_t Count) {
  if (FHandle < 0) return -1;
  int64_t done = 0;
  while (done < Count) {
    const ssize_t n =
        ::write(FHandle, static_cast<const char*>(Buffer) + done, static_cast<size_t>(Count - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Write error on", errno);
      return -1;
    }
    done += n;
  }
  return done;
}

// The current length, not FOpenSize; -1 when nothing is open or fstat fails.
int64_t TBlockFile::Size() const {
  struct stat st;
  return FHandle >= 0 && ::fstat(FHandle, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

// Source has no byte at Offset: this file gets its length (a hole at its
// end is made by setting the length).
int64_t TBlockFile::EndOfCopy(int64_t Offset) {
  // Only lengthens, and leaves a file already written past Offset as it is; it returns 0, which
  // tells the caller the copy is complete.
  if (Offset > FWrittenEnd) {
    if (::ftruncate(FHandle, static_cast<off_t>(Offset)) != 0) {
      Fail("Write error on", errno);
      return kWriteFailed;
    }
    FWrittenEnd = Offset;
  }
  return 0;
}

// Copies at most 128 KiB at Offset with pread and pwrite, which leave both file positions alone.
// It returns the bytes copied, 0 at the source's end after the length is set, or kReadFailed or
// kWriteFailed with the error kept on the file that failed.
int64_t TBlockFile::BufferedRange(TBlockFile& Source, int64_t Offset, int64_t Count) {
  // Allocated on first use and kept for later calls.
  if (FBuffer.empty()) FBuffer.resize(static_cast<size_t>(kCopyBuffer));
  const size_t want = static_cast<size_t>(std::min(Count, kCopyBuffer));
  ssize_t got;
  while ((got = ::pread(Source.FHandle, FBuffer.data(), want, static_cast<off_t>(Offset))) < 0 && errno == EINTR) {
  }
  if (got < 0) {
    Source.Fail("Read error on", errno);
    return kReadFailed;
  }
  if (got == 0) return EndOfCopy(Offset);
  for (ssize_t done = 0; done < got;) {
    const ssize_t n = ::pwrite(FHandle, FBuffer.data() + done, static_cast<size_t>(got - done),
                               static_cast<off_t>(Offset + done));
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes becomes EIO, so the loop cannot go round without progress.
    if (n <= 0) {
      Fail("Write error on", n == 0 ? EIO : errno);
      return kWriteFailed;
    }
    done += n;
  }
  FWrittenEnd = std::max(FWrittenEnd, Offset + got);
  return got;
}

// Copies one piece at Offset and returns its length; the caller adds it to Offset and calls again
// until 0 (done) or a negative failure. A hole in a sparse source is returned as its length with
// nothing written, which leaves it a hole in the copy.
int64_t TBlockFile::CopyRange(TBlockFile& Source, int64_t Offset, int64_t Count) {
  if (!FRegular || !Source.FRegular || FHandle < 0 || Source.FHandle < 0 || Offset < 0 || Count <= 0) {
    Fail("Write error on", EBADF);
    return kWriteFailed;
  }
  if (Source.FSparse) {
    // SEEK_DATA finds the next data at or after Offset, and ENXIO means only a hole remains up to
    // the end.
    const off_t data = ::lseek(Source.FHandle, static_cast<off_t>(Offset), SEEK_DATA);
    if (data < 0 && errno != ENXIO) {
      Source.Fail("Read error on", errno);
      return kReadFailed;
    }
    if (data != static_cast<off_t>(Offset)) {
      // A hole from Offset to the next data, or to the end (ENXIO).
      off_t holeEnd = data;
      if (data < 0) {
        struct stat st;
        if (::fstat(Source.FHandle, &st) != 0) {
          Source.Fail("Read error on", errno);
          return kReadFailed;
        }
        holeEnd = st.st_size;
      }
      // A 12288-byte source whose last 4096 bytes are a hole: at 8192 the hole's 4096 is returned,
      // then at 12288 EndOfCopy sets the length without writing zeros.
      if (holeEnd <= static_cast<off_t>(Offset)) return EndOfCopy(Offset);
      return std::min(Count, static_cast<int64_t>(holeEnd) - Offset);
    }
    // Offset is inside data, so the piece stops at the next hole, which the next call then skips.
    const off_t hole = ::lseek(Source.FHandle, static_cast<off_t>(Offset), SEEK_HOLE);
    if (hole < 0) {
      Source.Fail("Read error on", errno);
      return kReadFailed;
    }
    if (hole > static_cast<off_t>(Offset)) Count = std::min(Count, static_cast<int64_t>(hole) - Offset);
  }
  // A file that says it is empty may not be (those the system generates):
  // only reading tells.
  if (!FNoKernelCopy && Source.FOpenSize > 0) {
    // copy_file_range advances its own in and out offsets and leaves the file positions alone; it
    // may move fewer than Count bytes.
    loff_t in = Offset, out = Offset;
    ssize_t n;
    while ((n = ::copy_file_range(Source.FHandle, &in, FHandle, &out, static_cast<size_t>(Count), 0)) < 0 &&
           errno == EINTR) {
    }
    if (n > 0) {
      FWrittenEnd = std::max(FWrittenEnd, Offset + n);
      return n;
    }
    // Nothing moved before the length the file had: a file system that
    // copies nothing this way (some report 0 for files they generate); the
    // buffer decides. An error, too, is left to the buffer, which tells a
    // failed read from a failed write, and copies where the system cannot.
    if (n < 0 || Offset < Source.FOpenSize) FNoKernelCopy = true;
    else return EndOfCopy(Offset);
  }
  return BufferedRange(Source, Offset, Count);
}

// Gives this file the source's access and modification times as they were at opening; with mode
// set, a pending new file also gets the source's permission bits. The result reflects the times
// only.
bool TBlockFile::CopyStampFrom(const TBlockFile& Source, bool mode) {
  if (FHandle < 0 || Source.FHandle < 0) return false;
  if (FNew && FNew->InPlace()) return true;  // a device or pipe keeps its own
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(Source.FState.atimeSec);
  times[0].tv_nsec = static_cast<long>(Source.FState.atimeNsec);
  times[1].tv_sec = static_cast<time_t>(Source.FState.mtimeSec);
  times[1].tv_nsec = static_cast<long>(Source.FState.mtimeNsec);
  const bool ok = ::futimens(FHandle, times) == 0;
  // S_IWUSR is always added: source 0444 gives 0644.
  if (mode && FNew) FNew->SetMode((Source.FState.mode & 0777) | S_IWUSR);
  return ok;
}

// With a pending new file the handle belongs to TReplaceFile: it is not closed here, and the file
// goes to Commit, whose exception is kept as the error.
bool TBlockFile::Close() {
  FRegular = false;
  if (FNew) {
    FHandle = -1;
    // FNew is moved out first, so a Commit that throws leaves nothing pending for a later Close or
    // Discard.
    const std::unique_ptr<TReplaceFile> created = std::move(FNew);
    try {
      created->Commit();
    } catch (const Exception& e) {
      FErrorCode = 0;
      FError = e.what();
      return false;
    }
    return true;
  }
  if (FHandle < 0) return true;
  const bool ok = ::close(FHandle) == 0;
  if (!ok) Fail("Cannot close file", errno);
  FHandle = -1;
  return ok;
}

// Drops a pending new file without committing it; a file opened for reading is not touched.
void TBlockFile::Discard() noexcept {
  if (!FNew) return;
  FNew->Discard();
  FNew.reset();
  FHandle = -1;
  FRegular = false;
}

// The file is opened to learn its length, so a name that cannot be opened for reading fails even
// where stat would succeed; errno is saved before close can change it.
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
  // With the trailing slash cut, a link is erased itself; EraseAt refuses folders and files
  // without owner write.
  const std::string path = NoTrailingSlash(ResolvePath(FileName));
  return !path.empty() && EraseAt(AT_FDCWD, path.c_str());
}

bool RemoveDir(const String& DirName) {
  const std::string path = NoTrailingSlash(ResolvePath(DirName));
  return !path.empty() && ::rmdir(path.c_str()) == 0;
}

// Makes each prefix that ends before a slash, then the whole path, with 0777 less the umask,
// passing over those that exist: "/a/b" tries "/a" and then "/a/b", and starting at 1 skips "/"
// itself.
bool ForceDirectories(const String& DirName) {
  const std::string path = NoTrailingSlash(ResolvePath(DirName));
  if (path.empty()) return false;
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const std::string prefix = path.substr(0, i);
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  // A file in the way also gives EEXIST, so the final stat checks that the path is a folder.
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The source is resolved in full and the destination through ResolveParentPath; both lose a
// trailing slash so that links are renamed themselves. Failures, an occupied destination among
// them, throw EInOutError.
void RenameEntry(const String& OldName, const String& NewName) {
  const std::string from = NoTrailingSlash(ResolvePath(OldName));
  const std::string to = NoTrailingSlash(ResolveParentPath(NewName));
  RenameAt(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), OldName, NewName);
}

bool IsSymLink(const String& FileName) {
  const std::string path = NoTrailingSlash(ResolvePath(FileName));
  struct stat st;
  return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// True when the name, with all links followed, is "/"; false too when it cannot be resolved.
bool IsSystemRoot(const String& DirName) {
  const std::string path = ResolvePath(DirName);
  char buf[PATH_MAX];
  return !path.empty() && ::realpath(path.c_str(), buf) && std::strcmp(buf, "/") == 0;
}

// Outer must exist and is fully resolved; Inner may not exist yet and is resolved through its
// longest existing prefix. Inside means equal or below at a slash: "/a/b" contains "/a/b/c" but
// not "/a/bc".
bool PathIsInside(const String& Inner, const String& Outer) {
  const std::string outerPath = ResolvePath(Outer);
  const std::string innerPath = ResolvePath(Inner);
  if (outerPath.empty() || innerPath.empty()) return false;
  char buf[PATH_MAX];
  if (!::realpath(outerPath.c_str(), buf)) return false;
  const std::string outer = buf;
  const std::string inner = AbsoluteReal(innerPath);
  if (inner.empty()) return false;
  // Every path lies inside the root.
  if (outer == "/") return true;
  return inner == outer || (inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0 &&
                            inner[outer.size()] == '/');
}

// Tests whether a new file can be made in Folder by creating one and erasing it again: true on
// success, false when creating fails for any reason other than a taken name, and an exception when
// the file cannot be closed or erased.
bool ProbeWithNewFile(const String& Folder, const String& Name) {
  const String prefix = WithTrailingDelimiter(Folder);
  const size_t dot = Name.rfind(u'.');
  const String stem = dot == String::npos ? Name : Name.substr(0, dot);
  const String ext = dot == String::npos ? String() : Name.substr(dot);
  constexpr int kCandidates = 100;
  for (int attempt = 0; attempt < kCandidates; ++attempt) {
    // The first try is Name itself; later tries put the pid and the try number before the
    // extension, so "log.txt" becomes "log-<pid>-1.txt".
    const String leaf = attempt == 0 ? Name
                                     : stem + u"-" + Utf8ToString(std::to_string(::getpid())) + u"-" +
                                           Utf8ToString(std::to_string(attempt)) + ext;
    // The name exactly as written: a case-insensitive match would name a
    // file that is already there.
    const String probe = prefix + leaf;
    const std::string path = ResolveParentPath(probe);
    if (path.empty()) return false;
    // O_CREAT with O_EXCL fails on any existing name, links included, so only a file made here is
    // ever opened.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;  // someone's file: never touched
      return false;
    }
    struct stat mine {};
    const bool known = ::fstat(fd, &mine) == 0;
    const bool closed = ::close(fd) == 0;
    // Saved at once, because lstat and unlink below may change errno.
    const int closeErr = errno;
    // Erased only while the name still leads to the file created here.
    struct stat named;
    if (known && ::lstat(path.c_str(), &named) == 0 && named.st_dev == mine.st_dev && named.st_ino == mine.st_ino &&
        ::unlink(path.c_str()) != 0)
      throw EInOutError("Cannot erase file " + Quoted(probe) + ": " + ErrnoText());
    if (!closed) throw EInOutError("Cannot close file " + Quoted(probe) + ": " + std::strerror(closeErr));
    return true;
  }
  // All 100 names were taken.
  return false;
}

}  // namespace kyn
