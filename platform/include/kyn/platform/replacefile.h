// Replacing a whole file so that a failed save never destroys the old one.
//
// TReplaceFile writes the new content of a file into a temporary file of the
// same folder and puts it in place with one rename when Commit is called.
// Until Commit succeeds, and whenever writing, syncing or renaming fails, the
// target keeps its old content byte for byte; other readers see either the
// old or the complete new file, never a part.
//
// - The new file keeps the permission bits (and, where the process may set
//   them, the owner and group) of the file it replaces. A new file gets the
//   bits open() would give it (0666 less the umask).
// - A target the process may not write is refused as open() would refuse it,
//   even though the folder would allow the rename.
// - A symbolic link is followed to the file it names, through chains of
//   links; that file is replaced and the link stays. A dangling link creates
//   the file it names.
// - A target that exists but is no regular file (a device such as /dev/null
//   or /dev/full, a FIFO, a terminal) cannot be replaced by renaming; it is
//   opened and written in place, and its failures are reported all the same.
//   So is a link that leads to no file path (/dev/stdout on a pipe, or
//   /proc/self/fd/N of a deleted file); such a regular file is truncated.
// - Other hard links of the target keep the old content: the rename replaces
//   the one name given.
// - Destroyed without a successful Commit, the temporary file is removed. A
//   process killed while writing leaves it beside the target, named "." plus
//   the target's name plus a dot and ten letters and digits.
//
// Creating the temporary file raises EFCreateError; writing, syncing and
// renaming raise EWriteError. The file name goes through ResolvePath.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kyn/platform/string.h"

namespace kyn {

class TReplaceFile {
 public:
  // With ExactName the last component of the name is used as written, never
  // matched to an entry that differs only in letter case.
  explicit TReplaceFile(const String& FileName, bool ExactName = false);
  ~TReplaceFile();
  TReplaceFile(const TReplaceFile&) = delete;
  TReplaceFile& operator=(const TReplaceFile&) = delete;

  // The open handle of the new content (read and write), -1 once closed.
  int Handle() const { return FHandle; }
  // The path of the file that Commit replaces (links followed).
  const std::string& TargetPath() const { return FTarget; }
  bool IsOpen() const { return FHandle >= 0; }

  // Appends Count bytes at the handle's current offset, all or EWriteError.
  void Write(const void* Data, size_t Count);
  // Syncs the new content and renames it over the target, then closes.
  // On failure the temporary file is removed, the target keeps its old
  // content and EWriteError is raised.
  void Commit();
  // Closes and removes the new content; the target is left as it was.
  void Discard() noexcept;

 private:
  [[noreturn]] void Fail(const std::string& What);
  std::string FTarget;  // the file to replace
  std::string FTemp;    // the temporary file, empty when writing in place
  int FHandle = -1;
};

// Replaces the named file by Bytes through TReplaceFile.
void ReplaceFileContents(const String& FileName, std::string_view Bytes);

}  // namespace kyn
