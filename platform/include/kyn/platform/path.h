// The one place where a file name given to the library becomes a path of the
// operating system. Every file the library opens by name goes through it.
//
// Accepted names are Windows-style and POSIX paths alike:
//
// - "\" and "/" both separate components; empty components are ignored.
// - A drive prefix is a letter followed by a colon at the very start ("C:").
//   A colon anywhere else is an ordinary character of a file name. A drive
//   letter stands for a folder: C: is "/" by default; MapDrive adds or
//   changes letters, and the environment variable KYN_DRIVES, read on first
//   use, does the same in the form "D=/mnt/data;E=/media/cd". A name on a
//   drive is always taken from the drive's folder ("C:x" is "C:\x"). A name
//   on an unmapped drive resolves to the empty path, which names nothing; so
//   does a name holding the character code 0.
// - "." and ".." are resolved in the name as written, before its drive is
//   mapped and before anything is looked up: "." is dropped, and ".." drops
//   the component before it. At a root ".." stays at the root, as on
//   Windows: at the root of a drive ("C:\..\x" is "C:\x", so a name on a
//   drive never leaves the drive's folder) and at "/" for a POSIX absolute
//   name ("/a/../../b" is "/b"). A relative name has no root to stop at: the
//   ".." left at its start name the parents of the working folder
//   ("a/../../b" is "../b"), and a relative name that comes back to where it
//   started ("a/..") is "." (the working folder).
//   The resolution is lexical, as on Windows, not the system's: when a
//   component is a symbolic link, "link/.." is the folder that holds the
//   link, not the parent of the link's target.
// - Each component is used as written when an entry of that exact name
//   exists. Otherwise the folder is searched for an entry whose name differs
//   only in the case of the letters A-Z; when several do, the one whose
//   stored name comes first in byte order wins. A component that matches
//   nothing is kept as written (so that files can be created).
// - Names are UTF-16. A byte of a name on disk that is not part of valid
//   UTF-8 becomes the lone surrogate U+DC80 + (byte - 0x80) and turns back
//   into the same byte, so every stored name round-trips.
#pragma once

#include <string>
#include <string_view>

#include "kyn/platform/string.h"

namespace kyn {

// Maps a library file name to a POSIX path (bytes as stored on disk).
std::string ResolvePath(const String& FileName);
// As ResolvePath, but the last component is taken exactly as written (for
// the new name of a rename, where a case-insensitive match would name the
// old entry).
std::string ResolveParentPath(const String& FileName);
// ResolvePath as a string: the POSIX path of any accepted name.
String NativePath(const String& FileName);
// The name with "." and ".." resolved (see above) and every component that
// exists spelled as stored on disk; the separators, the drive prefix (letter
// in upper case) and components that match nothing stay as written.
String StoredCasePath(const String& FileName);

// Drive letters (A-Z, either case). Folder "" removes the letter. The folder
// is a POSIX path.
void MapDrive(char16_t Letter, const String& Folder);
// The folder of a letter, "" when unmapped.
String DriveFolder(char16_t Letter);
// Bit n set when letter 'A' + n is mapped.
uint32_t MappedDrives();

// File-name bytes <-> UTF-16 (see above for bytes that are not UTF-8).
String FileNameFromBytes(std::string_view Bytes);
std::string FileNameToBytes(StringView Name);

inline bool IsPathDelimiter(char16_t c) { return c == u'\\' || c == u'/'; }
// Length of the drive prefix ("C:") at the start of Name: 2 or 0.
inline size_t DrivePrefixLength(StringView Name) {
  return Name.size() >= 2 && Name[1] == u':' &&
                 ((Name[0] >= u'A' && Name[0] <= u'Z') || (Name[0] >= u'a' && Name[0] <= u'z'))
             ? 2
             : 0;
}
// The separator the caller uses in Name: the last one written, else "\" after
// a drive prefix, else "/".
char16_t PathDelimiterOf(StringView Name);

// Length of the folder part of Name: up to and including its last separator,
// else its drive prefix.
size_t FolderPartLength(StringView Name);
// Name with a separator in the caller's style at its end when it has none
// (an empty name stays empty).
String WithTrailingDelimiter(const String& Name);

// Windows wildcard match of a file name, without regard to the case of A-Z:
// "*" any run of characters, "?" exactly one, and "*.*" every name.
bool MatchesMask(StringView Name, StringView Pattern);
bool HasWildcards(StringView Pattern);

// True when FileName names an existing entry that is not a directory.
bool FileExists(const String& FileName);

}  // namespace kyn
