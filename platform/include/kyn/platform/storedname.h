// Queries behind the conversion of short paths to long ones: the working
// directory, and the name of a directory entry as the file system stores it.
#pragma once

#include "kyn/platform/string.h"

namespace kyn {

// The process's working directory as a POSIX path; "" when it cannot be
// determined (for example when it was removed).
String WorkingDirectory();

// Looks up the entry Path names (through ResolvePath, without following a
// final symbolic link). When it exists and, with SkipHidden, its name does not
// begin with a full stop, Name receives its last component as stored on disk
// and the result is true; otherwise Name is left alone and the result is false.
bool StoredEntryName(const String& Path, bool SkipHidden, String& Name);

}  // namespace kyn
