// File and directory operations: copies with progress and a global abort
// switch, tree deletion, deleting and recycling groups of files, renaming to
// one letter case, and walks that list, count or find files.
//
// Names are Windows-style or POSIX paths as the path layer accepts them
// (kyn/platform/path.h): "\" and "/" separate, drive letters map to folders,
// "." and ".." are resolved in the name and never climb above the root of a
// drive (or "/"), and each component matches without regard to case when no
// entry of the exact name exists. Names the functions return have "." and
// ".." resolved, spell every existing component as it is stored on disk and
// keep the caller's separators.
//
// Symbolic links are never followed by a walk: a link to a directory is
// neither descended into (scans, counts, searches, case renaming) nor
// emptied (DelDirTree removes the link itself); CopyFileTree recreates a link
// as a link with the same target text. Devices, pipes and sockets carry the
// system attribute: walks and tree copies skip them. FileCopyFeedBk reads
// whatever its source name opens, a pipe included (so standard input can be
// copied); a device that never ends is copied until the copy is aborted.
//
// Sizes are 64-bit throughout, so files of 2 GiB and more report correctly.
#pragma once

#include <cstdint>
#include <functional>

#include "kyn/platform/string.h"
#include "kyn/platform/stringlist.h"

namespace kyn {

class TObject;

using TFileCopyFeedBack = std::function<void(int64_t BytesCopied, int64_t SizeOfFile)>;
using TTreeCopyFeedBack = std::function<void(int64_t BytesCopied, int64_t SizeOfCurrentFile,
                                             const String& NameOfCurrentFile,
                                             int32_t NrOfFilesCopiedSoFar)>;
using TScanFilesFeedback = std::function<void(const String& CurrentDir, int32_t Count)>;
// For callers; no operation here calls them.
using TNumericFeedback = std::function<void(TObject* Sender, double num)>;
using TStringFeedback = std::function<void(TObject* Sender, const String& msg)>;

// Asks the running copy to stop after its current block (and a tree copy
// before its next entry); see FileCopyFeedBk for when a copy of a regular
// file looks. Safe to call from a callback, a signal handler or another
// thread.
void AbortAnyFileCopying();
// True while an abort asked for has not been cleared by the next copy.
bool FileCopyingAborted();

// How a copy writes its files (FileCopyFeedBk and CopyFileTree with options;
// the forms without take the defaults).
struct TCopyOptions {
  // Off (the default), a copied file is in place under its name as soon as
  // it is complete, without waiting for the disk, as cp does: a process that
  // is killed, or a copy that fails, still leaves each destination old or
  // new, but a crash of the machine soon after may leave a destination with
  // its old content, empty or missing. On, each file is synced before it
  // takes its name and its folder after (and a tree copy syncs the folders
  // it creates), so that what the copy reports done survives a crash; this
  // costs a wait for the disk per file. A caller that wants one whole copy
  // durable at once can sync the file system after it instead.
  bool Sync = false;
};

// Copies Source to Dest. When Dest is an existing directory the copy goes
// into it under the source's name. The callback (if any) sees (0, size)
// before the copy, (bytes copied before the block, size) for every block of
// 8192 bytes, and (total, size) at the end. Status: 0 success (also after an
// abort, which the caller asked for: FileCopyingAborted and AbortedCopyTarget
// tell it apart), -1 the source could not be opened for reading, -2 the
// destination could not be created, -3 a write failed, -4 a read failed;
// LastCopyError says why.
//
// A regular file is copied in large steps inside the system where it can
// (copy_file_range, which shares the data on file systems that can, else
// through a buffer), and the holes of a sparse file stay holes; the callback
// is still called once per 8192-byte block, with the same values, after
// each step for the blocks it moved. A pipe or device is read 8192 bytes at
// a time. The abort switch is looked at after every block, as the callback
// is; set by another thread or a signal handler, it is seen at the end of the
// step under way, which moves at most 8 MiB.
//
// The last component of Dest is taken as written unless an entry of that
// exact name exists: its folder is not searched for an entry whose name
// differs only in case (that would read the whole folder for every copy), so
// a name in another case makes a new file, as cp makes one. The folders
// above it match without regard to case, and so does a Dest written with a
// trailing separator, which names a folder that must exist.
//
// Nothing is ever partly written under the destination's name: the new
// content is written beside it and replaces the old file only once it is
// complete (the platform's replace-file service). A copy that fails or is
// aborted leaves an existing destination byte for byte as it was and creates
// none; an abort that comes after the last block was read lets the copy
// complete. A destination that is the source file itself is refused with -2,
// and so is a symbolic link that leads to no file (the copy does not create a
// file wherever it points); a link to an existing file is followed and that
// file replaced.
//
// Permissions never widen: a new destination gets the source's permission
// bits masked by the umask (as cp gives them), an existing one keeps its own
// bits narrowed to the source's where they are wider, and the new content is
// private to its owner until it is put in place. With CopyAttr the
// destination gets the source's bits with the owner's write permission
// added. The destination gets the source's time stamps as they were when
// the copy opened it. A source that cannot be opened at all raises
// EInOutError before anything else happens.
int32_t FileCopyFeedBk(const String& Source, const String& Dest, bool CopyAttr,
                       const TFileCopyFeedBack& FeedBack = nullptr);
int32_t FileCopyFeedBk(const String& Source, const String& Dest, bool CopyAttr, const TFileCopyFeedBack& FeedBack,
                       const TCopyOptions& Options);
// The message of the last file copy that failed (FileCopyFeedBk or a file of
// a tree copy), naming the file; "" when the last one succeeded.
String LastCopyError();
// The destination of the file an abort cut short, whose new content was
// discarded, in the last FileCopyFeedBk or CopyFileTree; "" when the abort
// came between two files or there was none.
String AbortedCopyTarget();

// What CopyFileTree reports of an entry it could not copy or reach: its name
// (the source's when reading failed: a folder that cannot be read, a file
// that vanished or could not be read; else the destination's) and a message
// that names it and says why.
using TTreeCopyFailure = std::function<void(const String& Name, const String& Message)>;

// Copies the directory tree Source (an empty name is the current folder)
// into Dest, which is created with its parents also when Source has nothing
// in it or is missing; depth first, in the byte order of the stored names.
// The walk holds its folders open and reaches every entry relative to them:
// the depth of the tree and the length of its paths are no limit.
//
// Everything that is not copied counts in TreeCopyFailures and is reported to
// OnFailure (if given): a file that fails to copy (it is skipped), a folder
// that cannot be opened, listed or created (its contents are skipped), an
// entry that vanished during the copy, a link that cannot be recreated, an
// entry whose destination is a symbolic link (nothing is written through a
// link, out of the destination tree), and a folder moved away while the copy
// was below it (the walk cannot go back up and ends there). A file that
// exists but cannot be opened raises EInOutError, which ends the tree copy
// and propagates; a missing Source copies nothing and is no failure. A file
// whose destination is an existing folder goes into that folder under its
// own name, as with FileCopyFeedBk.
//
// Files are copied as FileCopyFeedBk copies them, holes and Options
// included. An abort is seen after the current block (as FileCopyFeedBk sees
// it) and before the next entry, also between two files: the files finished
// stay, the one in progress is not written (AbortedCopyTarget names it). The
// callback sees every block callback of every file with the file's
// destination name and the number of files started so far, then once more
// the file's totals. Devices, pipes and sockets are skipped; symbolic links
// are recreated as links with the same target text and never followed. A
// destination folder is listed at most once, when a name is missing in it,
// never once per file.
//
// Files get their permission bits as FileCopyFeedBk gives them. A folder the
// copy creates (Dest included) gets the source folder's bits masked by the
// umask (with CopyAttr: not masked), plus the owner's read, write and search
// permission so that the owner can fill and later delete it; it is private
// to its owner while it is created. Existing folders keep their bits.
//
// A destination entry spelled in another case than the source's is the same
// entry and replaced, but two source entries whose names differ only in case
// ("A.txt" and "a.txt", or two such folders) never land on one destination
// entry: a source name that exists exactly in the destination takes that
// entry, and the others are created under their exact names. Nothing is
// copied when Source and Dest name the same folder (ASCII case aside) or
// when Dest is Source or lies inside it (which would copy itself forever).
// Only one tree copy may run at a time in a process.
void CopyFileTree(const String& Source, const String& Dest, bool CopyAttr,
                  const TTreeCopyFeedBack& FeedBack = nullptr, const TTreeCopyFailure& OnFailure = nullptr);
void CopyFileTree(const String& Source, const String& Dest, bool CopyAttr, const TTreeCopyFeedBack& FeedBack,
                  const TTreeCopyFailure& OnFailure, const TCopyOptions& Options);
// Destination name of the file the running (or last) tree copy started.
String CurrentTreeCopyTarget();
// The number of entries the running (or last) tree copy could not copy or
// reach (see CopyFileTree), so that a caller can tell a complete copy from
// one that missed something.
int32_t TreeCopyFailures();
// The number of files the running (or last) tree copy copied completely.
int32_t TreeCopyFilesDone();

// Why DelDirTree refuses a folder:
//   dtrNone           it does not;
//   dtrDotName        the last element of the name is "." or ".." (with or
//                     without separators after it, on any drive: ".",
//                     "..\", "a/..", "D:..");
//   dtrSystemRoot     the name is the root directory of the system (also
//                     through a drive or a link);
//   dtrWorkingFolder  the folder is the working folder of the process or holds
//                     it (real paths compared, links followed). A name that is
//                     itself a symbolic link is not refused for this reason:
//                     DelDirTree removes only the link.
enum class TDelTreeRefusal { dtrNone, dtrDotName, dtrSystemRoot, dtrWorkingFolder };
TDelTreeRefusal DelDirTreeRefusal(const String& Dir);

// Deletes a directory tree. Returns "" on success, else the first file or
// directory that could not be deleted (deletion stops there; what was
// deleted stays deleted). A file without owner write permission cannot be
// deleted. An empty name deletes nothing and returns "". A folder that
// DelDirTreeRefusal refuses (a name ending in "." or "..", the root of the
// system, a folder holding the working folder) is left alone: nothing is
// deleted and the result is Dir itself. A Dir that is a symbolic link is
// removed as a link; its target stays. The walk below Dir reaches every
// entry relative to its open folder: depth is no limit, and a link in the
// tree is removed, never followed.
String DelDirTree(const String& Dir);

// Deletes the files (not directories, not names beginning with ".") that
// match Mask; returns how many were deleted.
int32_t DeleteFiles(const String& Mask);

// Told of an entry the trash did not take, with the reason: GIO's message
// (such as a file on a file system whose trash cannot be used) or the
// library's own.
using TRecycleFailure = std::function<void(const String& Name, const String& Reason)>;
// Moves the matching files (as DeleteFiles chooses them: never directories)
// to the freedesktop trash of the user (GIO); returns how many moved. No
// length limit applies. Each file that could not be moved is passed to
// OnFailure (when given) as folder part of Mask + stored name; a file that
// is gone by the time its turn comes is skipped without a report.
int32_t MoveToRecycleBin(const String& Mask, const TRecycleFailure& OnFailure = nullptr);
// Moves the folder Dir itself, with everything in it, to the trash (a
// symbolic link to a folder is moved as the link). Refuses what DelDirTree
// refuses (DelDirTreeRefusal) and a name that is not a folder. True when the
// folder was moved; otherwise OnFailure (when given) is told Dir and why.
bool MoveFolderToRecycleBin(const String& Dir, const TRecycleFailure& OnFailure = nullptr);

// Renames every entry matching Mask, and the matching subdirectories'
// contents recursively, to upper (Upper) or lower case of A-Z. Each entry
// keeps its folder: only its own name changes (folding the folder part too
// could name another folder where names differ only in case). A failed
// rename raises EInOutError; one that would replace a different existing
// entry (both "a" and "A" exist) fails instead of overwriting it. Links are
// renamed, never descended into; a subfolder that cannot be opened is left
// as it is.
void SetAllFilenameCase(const String& Mask, bool Upper);

// Appends the files matching Mask (folder part + stored name) to List; with
// SubDirs, the walk continues into every subdirectory that is not hidden,
// with the same pattern, files before subdirectories. The callback gets each
// folder part with the running count. A null List does nothing. The folder
// part of the names is the mask's with every existing component spelled as
// stored, followed by the stored names of the subdirectories. A folder that
// cannot be listed adds nothing. The walks of these functions and FileDetect
// reach every entry relative to its open folder, so depth is no limit.
void ScanFilesToStrList(const String& Mask, bool SubDirs, TStringList* List,
                        const TScanFilesFeedback& FeedBack = nullptr);
int32_t CountFiles(const String& Mask, bool SubDirs, const TScanFilesFeedback& FeedBack = nullptr);
// The first regular file matching FileName (a path ending in a name or a
// pattern), searching the folder and then its plain subdirectories depth
// first; "" when none.
String FileDetect(const String& FileName);
// Size of the first entry matching FileName (wildcards allowed), -1 if none.
// A symbolic link has the size of the entry it names; a link that names
// nothing has no size and is passed over (alone, the result is -1).
int64_t GetFileSize(const String& FileName);
// True when the name is an existing directory (or a link to one).
bool DirExists(const String& Dir);

}  // namespace kyn
