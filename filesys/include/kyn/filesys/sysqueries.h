// Directory, drive and system queries.
//
// Drives are numbered from 0 (A) to 25 (Z); a drive is the folder its letter
// maps to in the path layer (kyn/platform/path.h: C: is "/" unless mapped
// otherwise, MapDrive and KYN_DRIVES add letters).
#pragma once

#include <cstdint>

#include "kyn/platform/string.h"
#include "kyn/platform/stringlist.h"

namespace kyn {

// True unless the directory holds an entry; a missing or unreadable
// directory counts as empty.
bool DirEmpty(const String& Dir);
// Write probe: creates and erases a new file "$%$LO%$.$$$" in Dir. True when
// the creation fails; errors in closing or erasing the probe raise
// EInOutError. The probe never opens a file that is already there: it is
// created exclusively, and when an entry of that name exists a variant
// "$%$LO%$-PID-N.$$$" is created instead, so that a user's file of that name
// is neither truncated nor erased (see ProbeWithNewFile). The answer is what
// the process can do: as root, permission bits do not stop the probe, a
// read-only mount does. An empty Dir probes the current folder.
bool DirIsReadOnly(const String& Dir);
// The same probe in the root folder of a drive; every failure (also an
// unmapped letter) gives true.
bool DiskIsReadOnly(uint8_t Drive);
// 0 for a number above 25; 1 for an unmapped letter or a folder that does
// not exist; else from the mount table of the drive's folder: 6 tmpfs or
// ramfs, 4 a network file system, 5 iso9660 or udf, 2 a removable device,
// 3 anything else.
int32_t GetDiskDriveType(uint8_t Drive);
// Clears List and adds "A:" ... "Z:" for every mapped letter, in order.
void BuildDriveList(TStringList* List);
// Bytes free to unprivileged users on the drive's file system; -1 for an
// unmapped letter or on failure.
int64_t DiskFreeExtended(uint8_t Drive);
// The nearest Linux facilities of the Windows folders: the system folder is
// "/usr/lib" (the system's shared libraries), the Windows folder "/usr" (the
// installed operating system). Both without a trailing separator.
String GetSystemDir();
String GetWindowsDir();
// TMPDIR when set and not empty, else "/tmp", with a trailing "/".
String GetTempDir();
// The value of the last environment entry whose name equals Name without
// regard to case (locale-aware); "" when none or Name is empty.
String GetEnviroVar(const String& Name);
// The command line of the desktop's default application for files with the
// extension Ext (no dot); without one the description of the file type; ""
// for an unknown type.
String GetProgAssoc(const String& Ext);

}  // namespace kyn
