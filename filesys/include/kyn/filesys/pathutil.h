// Path and file-name utilities: taking paths apart, shortening them for
// display, changing or ensuring extensions, testing them, turning short 8.3
// paths into long ones, and inventing pronounceable passwords.
//
// Paths may be written Windows-style or POSIX-style: the backslash and the
// slash are both separators, and a colon ends a drive prefix only as the
// second character after a letter ("C:"); anywhere else it is an ordinary
// character of a file name. Unless a function says otherwise:
//   - the path part of a name is everything up to and including its last
//     separator or drive colon;
//   - the file-name part is everything after it;
//   - "the first full stop" is the first full stop of the file-name part, so
//     data.old.csv has the extension .old.csv.
//
// Only DOSToWinPath touches the file system; the others work on the text
// alone and never raise.
#pragma once

#include <cstdint>

#include "kyn/platform/string.h"

namespace kyn {

// The path part followed by the file-name part cut before its first full stop:
// c:\a.b\file.tar.gz gives c:\a.b\file, c:\home\.profile gives c:\home\.
String StripExtension(StringView FileName);

// The file-name part.
String StripPath(StringView FileName);

// The parent directory with its trailing separator, or "" when there is none:
// c:\a\b and c:\a\b\ give c:\a\, c:\ gives "".
String ParentDir(StringView Path);

// True for the root of a drive: after folding to lower case and removing
// leading and trailing blanks, at most 3 characters with ":\" (or ":/") at
// position 2, as in c:\ and " D:\ ". The POSIX root "/" is a root too;
// c:, c:\x and \\ are not.
bool IsRootDir(StringView Path);

// The drive number (0 = A) when the second character is a colon: the first
// character folded to upper case minus 'A', or 0 when it is not a letter A-Z.
// -1 otherwise, and for paths shorter than two characters.
int32_t ExtractDrive(StringView Path);

// Shortens a path for display by replacing leading directory names with "..",
// one at a time from the left, while the result is at least MaxLength long and
// a further separator follows. The separator used is the backslash when the
// path contains one, else the slash. The file name is never replaced, so the
// result may stay longer than the limit; a directory name shorter than two
// characters makes the result longer by its replacement.
String AbridgeFilePath(StringView Path, int32_t MaxLength);

// The path with each component replaced by its name as stored on disk, in its
// long form and letter case. A relative path is first made absolute against
// the working directory; "." and ".." components and empty ones are resolved
// in the text, ".." at the root staying there (as the path layer resolves
// names). Components are looked up like a directory listing that skips
// hidden entries (names beginning with a full stop): such components are not
// found. When a component is not found the conversion stops there and the
// result is the converted part followed by the remaining components as given,
// so the result still names the same place wherever the lookup worked.
// Separators in the result are backslashes when the path contains one, else
// slashes.
String DOSToWinPath(StringView Path);

// True when the path is in 8.3 form: only the letters A-Z and a-z, the digits,
// and ! # $ % & ' ( ) - . : @ \ ^ _ { } ~ ` (and "/" as a separator), and
// every piece at most 9 characters counting its delimiter, where a piece ends
// at the next separator, or, when none is left, at the next full stop.
bool IsDOS83Path(StringView Path);

// The file name with Text inserted before the first full stop of its
// file-name part, or appended when there is none: "_old" into c:\x\data.tar.gz
// gives c:\x\data_old.tar.gz.
String InsertBeforeFileExt(StringView Text, StringView FileName);

// The file name, with DefaultExt appended (after a full stop, unless it
// begins with one) when DefaultExt is not empty and the name has no extension.
// The extension is the file-name part from its last full stop on.
String EnsureDefaultFileExt(StringView FileName, StringView DefaultExt);

// A pronounceable password: Length (clamped to 4..14) characters, a vowel
// first when the length is odd, then consonant-vowel pairs, with two random
// digits after the sixth letter (or at the end when the password is shorter).
// Letters are drawn from "aeiouy" and "bcdfghjklmnpqrstvwxz". Randomness comes
// from the operating system's cryptographic source, never from the
// process-wide generator, so passwords cannot be predicted from its seed; a
// failure of that source raises std::system_error.
String InventPassword(int32_t Length);

// InventPassword(Length), then for each of the first Length positions: with
// MixedCase, a letter turns to upper case with probability 1/2; then, with
// SpecialChars, with probability 1/5 the character is replaced by one of
// "_!$%#=" (6 chances in 16) or a digit (10 chances in 16).
String InventPassword(int32_t Length, bool MixedCase, bool SpecialChars);

}  // namespace kyn
