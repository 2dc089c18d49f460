// File-system services of the platform layer: directory enumeration with
// Windows attributes and filters, block file access for copies, and the
// single-entry operations (erase, rename, create and remove directories,
// links, the trash). Every name goes through ResolvePath (path.h).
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
  int64_t Size = 0;   // bytes (of the target for a link)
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
  ~TFileSearch();
  // False when nothing matches (or the folder cannot be read). With
  // Details off, a pattern search takes the kind of each entry from the
  // folder listing where it can, without asking for the entry itself: Size is
  // then 0, faReadOnly is not reported and an entry removed meanwhile may
  // still be delivered. Links are always looked at.
  bool FindFirst(const String& Mask, TFindFilter Filter, TSearchRec& Rec, bool Details = true);
  bool FindNext(TSearchRec& Rec);

 private:
  void CloseDir();
  std::string FDir;
  int FDirHandle = -1;  // the folder, for looking entries up by name alone
  String FPattern;
  TFindFilter FFilter = TFindFilter::ffAny;
  struct Entry {
    std::string bytes;
    String text;
    unsigned char type;  // dirent d_type
    bool operator<(const Entry& o) const { return bytes < o.bytes; }
  };
  std::vector<Entry> FNames;
  bool FDetails = true;
  size_t FNext = 0;
};

// Attributes of the entry a name resolves to; false when there is none.
bool GetFileAttr(const String& FileName, uint32_t& Attr);

// A file opened for block reads, or created for block writes. A created file
// is new content written through TReplaceFile: the file it replaces keeps its
// old content until Close puts the new one in place, and for good when the
// writer calls Discard (or is destroyed without closing).
class TBlockFile {
 public:
  TBlockFile();
  TBlockFile(const TBlockFile&) = delete;
  TBlockFile& operator=(const TBlockFile&) = delete;
  ~TBlockFile();

  bool OpenRead(const String& FileName);
  // Starts the new content of FileName; refuses (false, file untouched) when
  // the name is the file `Source` has open, or when the file cannot be
  // created. With ExactName the last component is used as written, never
  // matched to an entry that differs only in letter case.
  bool Create(const String& FileName, const TBlockFile* Source = nullptr, bool ExactName = false);
  // Byte count moved, -1 on error.
  int64_t Read(void* Buffer, int64_t Count);
  int64_t Write(const void* Buffer, int64_t Count);
  int64_t Size() const;
  // Gives this file the time stamps of Source; with `mode`, also Source's
  // permission bits with the owner's write permission added.
  bool CopyStampFrom(const TBlockFile& Source, bool mode);
  // Closes; a created file then replaces the old one. False when closing or
  // replacing fails (the old file is then kept).
  bool Close();
  // Closes a created file without putting it in place: the old file stays.
  void Discard() noexcept;
  bool IsOpen() const { return FHandle >= 0; }

 private:
  int FHandle = -1;
  std::unique_ptr<TReplaceFile> FNew;  // the new content of a created file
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
// Creates one directory in an existing folder, its name used as written
// (never matched to an entry that differs only in letter case); true when it
// exists after.
bool CreateDirExact(const String& DirName);
// Renames an entry; the new name's last component is used as written. Refuses
// to replace another existing entry. Raises EInOutError on failure.
void RenameEntry(const String& OldName, const String& NewName);
// Recreates the symbolic link Source as Dest (same target text).
bool CopySymLink(const String& Source, const String& Dest);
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
