// File-system services of the platform layer: directory enumeration with
// Windows attributes and filters, open folders whose entries are reached
// relative to them (for walks of any depth), block file access for copies,
// and the single-entry operations (erase, rename, create and remove
// directories, the trash). Every name goes through ResolvePath (path.h).
//
// Attributes of an entry on a POSIX file system:
//   faDirectory  a directory (also a symbolic link to one, with faSymLink);
//   faReadOnly   the owner has no write permission;
//   faHidden     the name begins with "." ;
//   faArchive    a regular file (also a link to one);
//   faSysFile    a device, pipe or socket, or a link that points nowhere;
//   faSymLink    a symbolic link (the other bits describe its target);
//   faVolumeID   never set.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kyn/platform/replacefile.h"
#include "kyn/platform/string.h"

namespace kyn {

constexpr uint32_t faReadOnly = 0x01;
constexpr uint32_t faHidden = 0x02;
constexpr uint32_t faSysFile = 0x04;
constexpr uint32_t faVolumeID = 0x08;
constexpr uint32_t faDirectory = 0x10;
constexpr uint32_t faArchive = 0x20;
constexpr uint32_t faSymLink = 0x400;

// The three filters of a directory search:
//   ffAny          every entry;
//   ffDirectories  files and directories that are neither hidden nor system;
//   ffArchive      regular files that are neither hidden nor system.
enum class TFindFilter { ffAny, ffDirectories, ffArchive };

struct TSearchRec {
  String Name;        // as stored on disk
  uint32_t Attr = 0;  // fa* bits
  // Bytes; for a link those of the entry it names, and -1 for a link that
  // names nothing (it has no size of its own to report).
  int64_t Size = 0;
};

// The process's file-creation mask (umask), read without changing it.
uint32_t ProcessUmask();

// One name of a folder listing: the bytes stored on disk, the same as a
// library string, and the kind the listing reports (a dirent DT_* value,
// DT_UNKNOWN where the file system does not tell).
struct TFolderEntry {
  std::string Bytes;
  String Name;
  unsigned char Kind = 0;
};

// An open folder. Its entries are reached by their names in it, relative to
// the handle, so the length of the path above never matters, and a folder
// renamed meanwhile, or replaced by a link, never redirects what is done
// below it. Only Open follows links; everything else leaves a link in the
// folder as it is. Move-only; the handle is closed on destruction.
class TFolder {
 public:
  TFolder() = default;
  TFolder(TFolder&& Other) noexcept;
  TFolder& operator=(TFolder&& Other) noexcept;
  TFolder(const TFolder&) = delete;
  TFolder& operator=(const TFolder&) = delete;
  ~TFolder();

  // Opens the folder a library name resolves to (ResolvePath); links on the
  // way, a final one included, are followed: the caller named it. An empty
  // name is the current folder. False, with errno set, when it is no folder
  // that can be opened.
  bool Open(const String& DirName);
  // Opens the subfolder Leaf of Parent. A symbolic link there is refused
  // (ELOOP), never followed. A folder that may be written and searched but
  // not read opens for work inside it all the same; it cannot be listed.
  bool OpenSub(const TFolder& Parent, std::string_view Leaf);
  bool IsOpen() const { return FHandle >= 0; }
  int Handle() const { return FHandle; }
  // The permission bits (07777) of the folder, as they were when first asked
  // for (0 when they cannot be learnt).
  uint32_t Mode() const;
  // Sets the permission bits of the folder.
  bool SetMode(uint32_t Mode) const;
  // Makes the folder's entries durable (fsync); false when the system
  // cannot (a folder opened for work inside it only).
  bool Sync() const;

  // Closes the handle but remembers which folder it was; Reopen brings it
  // back through ".." of Child, a subfolder opened from it. Reopen fails
  // (ESTALE) when Child's parent is no longer this folder, because a folder
  // was moved meanwhile. For walks deeper than the handles a process may
  // hold. Reopen of a folder that is open does nothing.
  void Park();
  bool Reopen(const TFolder& Child);

  // The names in the folder, "." and ".." left out, in byte order; with a
  // Pattern only those it matches (MatchesMask). False, with errno set, when
  // the folder cannot be listed.
  bool ReadNames(std::vector<TFolderEntry>& Names, StringView Pattern = {}) const;
  // The entry a plain name (no wildcards) designates, as ResolvePath finds
  // it: the exact name, else the first in byte order that differs from it
  // only in the case of A-Z. The second form searches a listing that
  // ReadNames made. False / null when there is none.
  bool FindName(StringView Name, TFolderEntry& Entry) const;
  static const TFolderEntry* FindName(const std::vector<TFolderEntry>& Sorted, StringView Name);
  // The attributes of an entry as TFileSearch reports them; false when it is
  // gone. With Details off, the kind the listing reported is taken where it
  // tells (Size is then 0 and faReadOnly not reported); links are always
  // looked at.
  bool Describe(const TFolderEntry& Entry, TSearchRec& Rec, bool Details = true) const;
  // The same for a stored name alone.
  bool Describe(std::string_view Leaf, TSearchRec& Rec) const;
  // The attributes alone, as Describe gives them.
  bool Attributes(const TFolderEntry& Entry, uint32_t& Attr, bool Details = true) const;

  // Creates the subfolder Leaf with the permission bits Mode (less the
  // umask). True when a folder, not a link to one, is there after; Created
  // tells whether this call made it.
  bool MakeDir(std::string_view Leaf, uint32_t Mode, bool* Created = nullptr) const;
  // Removes the empty subfolder Leaf.
  bool RemoveDir(std::string_view Leaf) const;
  // Erases the file or link Leaf; like EraseFile it refuses folders and
  // files whose owner has no write permission.
  bool Erase(std::string_view Leaf) const;
  // Renames Leaf to NewLeaf in this folder, refusing to replace another
  // existing entry; raises EInOutError naming OldName and NewName.
  void Rename(std::string_view Leaf, std::string_view NewLeaf, const String& OldName, const String& NewName) const;
  // Recreates the symbolic link SourceLeaf of Source as Leaf here, with the
  // same target text. A file or link named Leaf is replaced, a folder never;
  // a failure keeps what was there.
  bool CopyLink(const TFolder& Source, std::string_view SourceLeaf, std::string_view Leaf) const;

 private:
  void Close() noexcept;
  bool OpenAt(int DirHandle, const char* Path, int Flags);
  bool Know() const;
  int FHandle = -1;
  // Which folder it is, learnt on demand (Know).
  mutable bool FKnown = false;
  mutable uint64_t FDevice = 0, FInode = 0;
  mutable uint32_t FMode = 0;
  bool FListable = true;        // false for a folder that may be searched, not read
  mutable bool FListed = false;  // ReadNames moved the handle's position
};

// Find-first/find-next over a mask: a path whose last component is a name or
// a wildcard pattern (see MatchesMask). A pattern is matched against every
// entry of the folder, in byte order of the stored names; a plain name names
// at most one entry, found as ResolvePath finds it. "." and ".." are never
// delivered. An entry removed while the search runs is skipped.
class TFileSearch {
 public:
  TFileSearch() = default;
  TFileSearch(const TFileSearch&) = delete;
  TFileSearch& operator=(const TFileSearch&) = delete;
  // False when nothing matches (or the folder cannot be read). With
  // Details off, a pattern search takes the kind of each entry from the
  // folder listing where it can, without asking for the entry itself: Size is
  // then 0, faReadOnly is not reported and an entry removed meanwhile may
  // still be delivered. Links are always looked at.
  bool FindFirst(const String& Mask, TFindFilter Filter, TSearchRec& Rec, bool Details = true);
  bool FindNext(TSearchRec& Rec);

 private:
  TFolder FFolder;
  TFindFilter FFilter = TFindFilter::ffAny;
  std::vector<TFolderEntry> FNames;
  bool FDetails = true;
  size_t FNext = 0;
};

// Attributes of the entry a name resolves to; false when there is none.
// With ExactName the last component is taken as written (ResolveParentPath):
// an entry that differs from it only in case is not looked for, so that a
// missing name costs no search of its folder.
bool GetFileAttr(const String& FileName, uint32_t& Attr, bool ExactName = false);

// A file opened for block reads, or created for block writes. A created file
// is new content written through TReplaceFile: the file it replaces keeps its
// old content until Close puts the new one in place, and for good when the
// writer calls Discard (or is destroyed without closing). A failed call
// leaves ErrorText, a complete message naming the file, and ErrorCode, the
// errno value (0 when there is none).
class TBlockFile {
 public:
  TBlockFile();
  TBlockFile(const TBlockFile&) = delete;
  TBlockFile& operator=(const TBlockFile&) = delete;
  ~TBlockFile();

  // Opens a file by name for reading (a pipe or device too).
  bool OpenRead(const String& FileName);
  // Opens the regular file Leaf of Folder for reading; a link, folder, pipe
  // or device there is refused (ELOOP, EISDIR, EINVAL) without blocking on
  // it. DisplayName names it in ErrorText.
  bool OpenRead(const TFolder& Folder, std::string_view Leaf, const String& DisplayName);
  // Starts the new content of FileName; refuses (false, file untouched) when
  // the name is the file `Source` has open, when it is a symbolic link that
  // leads to no file (a copy does not create a file wherever a dangling link
  // points), or when the file cannot be created. A link to an existing file
  // is followed and that file replaced (TReplaceFile). With ExactName the
  // last component is taken as written (TReplaceFile), so that the folder is
  // not searched for an entry that differs from it only in case.
  bool Create(const String& FileName, const TBlockFile* Source = nullptr, bool ExactName = false);
  // Starts the new content of the entry Leaf of Folder; a link there is
  // refused, never followed. DisplayName names it in ErrorText. Folder must
  // stay open until Close or Discard: the new content is put in place
  // through it.
  bool Create(const TFolder& Folder, std::string_view Leaf, const String& DisplayName,
              const TBlockFile* Source = nullptr);
  // With a Source, Create gives the new content permission bits never wider
  // than Source's: a new file gets Source's bits (07777 less the set-user,
  // set-group and sticky bits) masked by the umask; a file that is replaced
  // keeps its own bits, narrowed to Source's where they are wider. The new
  // content stays private to its owner until Close. The umask is the one
  // SetUmask gave, else the process's at the time of Create.
  void SetUmask(uint32_t Umask) { FUmask = static_cast<int32_t>(Umask & 0777); }
  // Whether Close makes a created file durable (TReplaceFile::SetSync); on
  // unless switched off before Create.
  void SetSync(bool Sync) { FSync = Sync; }

  // Byte count moved, -1 on error.
  int64_t Read(void* Buffer, int64_t Count);
  int64_t Write(const void* Buffer, int64_t Count);
  // The current size of the file; -1 when it is not open.
  int64_t Size() const;
  // The size of a file opened for reading as it was when it was opened.
  int64_t SizeWhenOpened() const { return FOpenSize; }
  // True for a regular file opened for reading, and for the new content of
  // a created file (not a device or pipe written in place): files that
  // CopyRange can work on.
  bool IsRegular() const { return FRegular; }

  // Copies bytes of the regular file Source, from Offset on and at most
  // Count of them, to the same offset of this created regular file; for
  // copies that move large blocks. Ranges that Source holds no data for (the
  // holes of a sparse file, SEEK_DATA and SEEK_HOLE) stay holes here, and
  // reaching the end of Source gives this file Source's length. The data
  // moves inside the system (copy_file_range, which shares the blocks on
  // file systems that can), else through a buffer (pread and pwrite). The
  // reads and writes are positioned: neither file's position is used or
  // moved. Returns the bytes done (> 0; a hole counts), 0 when Source has no
  // byte at Offset (its end), kReadFailed when reading Source failed (its
  // ErrorText says why) or kWriteFailed when writing failed (this file's
  // ErrorText). A Source that grows meanwhile is copied to where it ends
  // when it is reached.
  static constexpr int64_t kReadFailed = -1;
  static constexpr int64_t kWriteFailed = -2;
  int64_t CopyRange(TBlockFile& Source, int64_t Offset, int64_t Count);

  // Gives this file the time stamps of Source as they were when Source was
  // opened; with `mode`, also Source's permission bits with the owner's
  // write permission added (set when Close puts the file in place). A device
  // or pipe written in place is left as it is.
  bool CopyStampFrom(const TBlockFile& Source, bool mode);
  // Closes; a created file then replaces the old one. False when closing or
  // replacing fails (the old file is then kept).
  bool Close();
  // Closes a created file without putting it in place: the old file stays.
  void Discard() noexcept;
  bool IsOpen() const { return FHandle >= 0; }
  const std::string& ErrorText() const { return FError; }
  int ErrorCode() const { return FErrorCode; }

 private:
  // What the file was when it was opened (fstat), kept for the copy.
  struct OpenState {
    uint64_t device = 0, inode = 0;
    uint32_t mode = 0;  // st_mode
    int64_t atimeSec = 0, atimeNsec = 0, mtimeSec = 0, mtimeNsec = 0;
  };
  bool Fail(const std::string& What, int Code);
  bool Refuse(const std::string& Why, int Code);
  bool Opened(int Handle);
  bool IsFile(uint64_t Device, uint64_t Inode) const {
    return FState.device == Device && FState.inode == Inode;
  }
  bool StartNew(std::unique_ptr<TReplaceFile> New, const TBlockFile* Source);
  int64_t EndOfCopy(int64_t Offset);
  int64_t BufferedRange(TBlockFile& Source, int64_t Offset, int64_t Count);
  int FHandle = -1;
  std::unique_ptr<TReplaceFile> FNew;  // the new content of a created file
  std::string FName;                   // for messages
  std::string FError;
  int FErrorCode = 0;
  OpenState FState;
  int64_t FOpenSize = -1;
  bool FRegular = false;
  bool FSparse = false;     // a read file with fewer blocks than bytes: it may have holes
  bool FSync = true;
  bool FNoKernelCopy = false;  // copy_file_range failed: CopyRange uses the buffer
  int32_t FUmask = -1;         // -1: the process's, read at Create
  int64_t FWrittenEnd = 0;     // where CopyRange's last write ended
  std::vector<char> FBuffer;   // for copies through a buffer
};

// Size of a file learnt by opening it read-only; raises EInOutError when it
// cannot be opened.
int64_t FileSizeByOpening(const String& FileName);

// Erases a file or link. Like the Windows call it refuses directories and
// files whose owner has no write permission.
bool EraseFile(const String& FileName);
// Removes an empty directory; a link to a directory is not followed.
bool RemoveDir(const String& DirName);
// Creates a directory with all missing parents; true when it exists after.
bool ForceDirectories(const String& DirName);
// Renames an entry; the new name's last component is used as written. Refuses
// to replace another existing entry. Raises EInOutError on failure.
void RenameEntry(const String& OldName, const String& NewName);
// True for a symbolic link (not followed).
bool IsSymLink(const String& FileName);
// True when the name resolves to the root directory of the system.
bool IsSystemRoot(const String& DirName);
// True when Inner, once resolved (links followed as far as it exists), is
// Outer or lies inside it.
bool PathIsInside(const String& Inner, const String& Outer);
// Moves a file, or a folder with everything in it, to the freedesktop trash
// (GIO); a symbolic link is moved itself, not its target. False on failure,
// with GIO's explanation in Reason when one is given (for example a file on
// another file system whose trash cannot be used).
bool MoveToTrash(const String& FileName, String* Reason = nullptr);

// Write probe of a folder: creates a new empty file in it, closes it and
// erases it; true when that worked. The file is named Name or, when an entry
// of that name exists, a variant of it ("NAME-PID-N.EXT" for Name
// "NAME.EXT"). It is created exclusively (O_CREAT | O_EXCL), so a file that
// is already there is never opened, and only the file the probe created is
// erased. False when no file could be created; EInOutError when closing or
// erasing the probe fails (the probe is erased also when closing failed).
bool ProbeWithNewFile(const String& Folder, const String& Name);

// ---- system queries

// Drive type of the file system holding a POSIX folder, from the mount
// table: 6 tmpfs/ramfs, 4 network, 5 iso9660/udf, 2 removable device,
// 3 anything else; 1 when the folder does not exist.
int DriveTypeOfFolder(const String& Folder);
// Bytes free to unprivileged users on the file system of Folder; -1 on
// failure.
int64_t FreeBytesOfFolder(const String& Folder);
// The process environment, entries "NAME=value".
std::vector<String> EnvironmentEntries();
// The value of the environment variable Name (exact name), "" when unset.
String EnvironmentValue(StringView Name);
// The command line of the default application for files with extension Ext;
// without one, the description of the content type; "" for an unknown type.
String DefaultAppForExtension(const String& Ext);

}  // namespace kyn
