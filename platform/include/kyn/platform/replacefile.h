// Replacing a whole file so that a failed save never destroys the old one.
//
// TReplaceFile writes the new content of a file into a temporary file of the
// same folder and puts it in place with one rename when Commit is called.
// Until Commit succeeds, and whenever writing, syncing or renaming fails, the
// target keeps its old content byte for byte; other readers see either the
// old or the complete new file, never a part. Two processes saving one file
// at the same time each put a complete version in place; the later rename
// wins.
//
// - A regular file is never written in place. Only a name that leads to a
//   device, a FIFO or a socket (/dev/null, /dev/full, a terminal, /dev/stdout
//   on a pipe) is opened and written in place, and only after the opened
//   handle itself shows that it is one; its failures are reported all the
//   same.
// - The temporary file is readable and writable by its owner alone while it
//   is written. At Commit it gets the permission bits of the file it
//   replaces (and, where the process may set them, the owner and group); a
//   new file gets the bits open() would give it (0666 less the umask).
//   SetMode chooses other bits.
// - A target the process may not write is refused as open() would refuse it,
//   even though the folder would allow the rename. A writable file in a folder
//   that may not be written cannot be replaced either: the error names the
//   folder.
// - A symbolic link is followed to the file it names, through chains of
//   links; that file is replaced and the link stays. A dangling link creates
//   the file it names. A loop of links is refused. A name whose links lead to
//   a regular file that has no name to rename over (/proc/self/fd/N of a
//   deleted file) is refused.
// - Other hard links of the target keep the old content: the rename replaces
//   the one name given.
// - Destroyed without a successful Commit, the temporary file is removed.
//   After CleanUpWritesOnSignals, a process ended by SIGINT, SIGTERM, SIGHUP
//   or SIGQUIT removes its unfinished temporary files too. A process killed
//   outright (SIGKILL, a crash) leaves the temporary beside the target, named
//   "." + the target's name + ".kyn-partial-" + eight letters and digits.
//
// Creating the temporary file raises EFCreateError; writing, syncing and
// renaming raise EWriteError. The file name goes through ResolvePath.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kyn/platform/string.h"

namespace kyn {

class TReplaceFile {
 public:
  // With ExactName the last component of the name is used as written, never
  // matched to an entry that differs only in letter case.
  explicit TReplaceFile(const String& FileName, bool ExactName = false);
  // Replaces the entry Leaf (one name, as stored bytes) of the folder open as
  // DirHandle, which the caller keeps open until Commit or Discard (or the
  // destruction) is over; for walks that hold their folders open, so that
  // the length of the path above does not matter. A symbolic link there is
  // refused, never followed. DisplayName names the target in error messages.
  TReplaceFile(int DirHandle, std::string_view Leaf, const String& DisplayName);
  ~TReplaceFile();
  TReplaceFile(const TReplaceFile&) = delete;
  TReplaceFile& operator=(const TReplaceFile&) = delete;

  // The open handle of the new content (read and write), -1 once closed.
  int Handle() const { return FHandle; }
  bool IsOpen() const { return FHandle >= 0; }
  // True when the target is a device or FIFO written in place.
  bool InPlace() const { return FTemp.empty() && FHandle >= 0; }
  // True when a file was there to be replaced.
  bool ReplacesExisting() const { return FExisted; }
  // True when the file to be replaced is the file Device and Inode name
  // (st_dev, st_ino).
  bool Replaces(uint64_t Device, uint64_t Inode) const {
    return FExisted && FDevice == Device && FInode == Inode;
  }
  // The permission bits (07777) the file gets at Commit. No effect on a
  // target written in place.
  uint32_t Mode() const;
  void SetMode(uint32_t Mode) {
    FMode = Mode & 07777;
    FModeSet = true;
  }

  // Appends Count bytes at the handle's current offset, all or EWriteError.
  void Write(const void* Data, size_t Count);
  // Whether Commit makes the new content durable: on (the default) it syncs
  // the file before the rename and the folder after it, so that a crash of
  // the machine leaves the old or the new content under the name. Off, the
  // replacement is just as atomic for other processes and a process that is
  // killed, but a crash of the machine soon after may leave the name with
  // its old content, with none or missing (for callers that choose
  // durability for a whole batch, such as copies).
  void SetSync(bool Sync) { FSync = Sync; }
  bool Sync() const { return FSync; }

  // Syncs the new content (see SetSync) and renames it over the target, then
  // closes. On failure the temporary file is removed, the target keeps its
  // old content and EWriteError is raised.
  void Commit();
  // Closes and removes the new content; the target is left as it was.
  void Discard() noexcept;

 private:
  void Open(int DirHandle, const std::string& Leaf, bool FollowLastLink);
  bool TryInPlace(int DirHandle, const std::string& Leaf);
  void CreateTemporary(int DirHandle, const std::string& Leaf);
  [[noreturn]] void Fail(const std::string& What);
  std::string FName;      // the target as the caller named it, for messages
  int FDir = -1;          // the folder of target and temporary
  bool FOwnDir = true;    // FDir is our own handle, closed by Discard
  std::string FFolder;    // that folder, for messages
  std::string FLeaf;      // the target's name in that folder
  std::string FTemp;      // the temporary's name in that folder, empty in place
  int FHandle = -1;
  int FCleanup = -1;      // slot in the signal clean-up table
  uint32_t FMode = 0;
  bool FModeSet = false;  // else a new file's bits, read from the umask when needed
  bool FExisted = false;
  uint64_t FDevice = 0, FInode = 0;  // of the file replaced
  bool FSync = true;
};

// Appending to a file in place so that a failed append leaves nothing behind.
//
// TAppendFile opens a file for writing at its end and remembers its length.
// Until Commit succeeds, and whenever writing or closing fails, the append
// can be undone: Discard, destruction without Commit, and a failed Write or
// Commit cut the file back to that length, so that a failed append never
// leaves a torn last line; a file the append created is removed again. While
// it is open the append is registered with the signal clean-up (see
// RegisterAppendCleanup): after CleanUpWritesOnSignals a process ended by
// SIGINT, SIGTERM, SIGHUP or SIGQUIT undoes it too. A process killed outright
// (SIGKILL, a crash) leaves what it had written.
//
// - The file is created when it is missing, and only then: an entry that
//   exists but cannot be opened for writing (no permission, a directory, a
//   dangling symbolic link) raises EFOpenError and stays as it was; a missing
//   file that cannot be created raises EFCreateError.
// - Appended bytes are visible to readers before Commit. One appender at a
//   time: bytes another writer puts past the remembered length are cut off
//   with ours when the append is undone.
// - A device, FIFO or socket is written in place; it cannot be cut back.
// - Commit closes the file; a write error that the file system reports only
//   then (a network file system) still cuts the file back. No sync to disk:
//   a crash of the machine may lose a committed append.
//
// Writing and committing raise EWriteError. The file name goes through
// ResolvePath.
class TAppendFile {
 public:
  explicit TAppendFile(const String& FileName);
  ~TAppendFile();
  TAppendFile(const TAppendFile&) = delete;
  TAppendFile& operator=(const TAppendFile&) = delete;

  // The open handle (write only, positioned at the end), -1 once closed.
  int Handle() const { return FHandle; }
  bool IsOpen() const { return FHandle >= 0; }
  // The length of the file before the append: where the new bytes start.
  int64_t OldLength() const { return FOldLength; }
  // True when the append created the file.
  bool Created() const { return FCreated; }

  // Appends Count bytes, all or EWriteError (which undoes the append).
  void Write(const void* Data, size_t Count);
  // Keeps what was appended and closes. On failure the append is undone and
  // EWriteError raised.
  void Commit();
  // Undoes the append and closes.
  void Discard() noexcept;

 private:
  [[noreturn]] void Fail(const std::string& What);
  void Forget() noexcept;
  std::string FName;       // the file as resolved, for messages
  int FHandle = -1;
  int FDir = -1;           // the folder, held while a created file may be removed
  std::string FLeaf;       // the created file's name in that folder
  int64_t FOldLength = 0;
  bool FRegular = false;   // a regular file, which can be cut back
  bool FCreated = false;
  int FCutSlot = -1;       // slots in the signal clean-up table
  int FRemoveSlot = -1;
};

// Replaces the named file by Bytes through TReplaceFile.
void ReplaceFileContents(const String& FileName, std::string_view Bytes);

// Installs handlers for SIGINT, SIGTERM, SIGHUP and SIGQUIT (those not
// ignored) that remove the temporary files of unfinished replacements and cut
// unfinished appends back to their old length (see RegisterAppendCleanup),
// then end the process by the same signal. For programs; call once at start.
void CleanUpWritesOnSignals();

// An append in progress on the open handle Handle, whose file was Length
// bytes long before it: a signal handled by CleanUpWritesOnSignals cuts the
// file back to that length. Returns a slot for ForgetAppendCleanup, or -1
// when the table is full (the append then goes unguarded).
int RegisterAppendCleanup(int Handle, int64_t Length);
void ForgetAppendCleanup(int Slot);

}  // namespace kyn
