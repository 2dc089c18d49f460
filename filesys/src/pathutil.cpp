/*
 * Pure string helpers for paths, file names and made-up passwords; only DOSToWinPath reaches the
 * file system, through the working directory and stored entry names. File-name parts are found by
 * skipping FolderPartLength, so full stops in folder names are ignored. The password functions
 * draw from the system random source, and the three-argument overload reworks the output of the
 * one-argument one.
 */
#include "kyn/filesys/pathutil.h"

#include <algorithm>
#include <vector>

#include "kyn/platform/path.h"
#include "kyn/platform/storedname.h"
#include "kyn/platform/sysrandom.h"
#include "kyn/stringl/strings.h"

namespace kyn {

namespace {

constexpr bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Index of the first full stop of the file-name part, or npos.
size_t FirstStopOfName(StringView Name) { return Name.find(u'.', FolderPartLength(Name)); }

constexpr char16_t kVowels[] = u"aeiouy";
constexpr char16_t kConsonants[] = u"bcdfghjklmnpqrstvwxz";
constexpr char16_t kSpecials[] = u"_!$%#=";

template <size_t N>
char16_t Pick(const char16_t (&table)[N]) {
  // The array's last element is the terminating null, so N - 1 is the letter count passed.
  return table[SystemRandomInt(static_cast<int32_t>(N - 1))];
}

}  // namespace

String StripExtension(StringView FileName) {
  const size_t stop = FirstStopOfName(FileName);
  return String(FileName.substr(0, stop));
}

String StripPath(StringView FileName) { return String(FileName.substr(FolderPartLength(FileName))); }

String ParentDir(StringView Path) {
  size_t n = Path.size();
  // Drop one trailing delimiter, then keep up to the previous one: "a/b/c/" gives "a/b/", and
  // "file" gives "".
  if (n > 0 && IsPathDelimiter(Path[n - 1])) --n;
  while (n > 0 && !IsPathDelimiter(Path[n - 1])) --n;
  return String(Path.substr(0, n));
}

bool IsRootDir(StringView Path) {
  const String s = StripLTBlanks(AsciiLowerCase(Path));
  if (s == u"/") return true;
  return s.size() == 3 && s[1] == u':' && IsPathDelimiter(s[2]);
}

int32_t ExtractDrive(StringView Path) {
  if (Path.size() < 2 || Path[1] != u':') return -1;
  const char16_t c = AsciiUpper(Path[0]);
  // "c:\x" yields 2; any other character before the colon yields 0, the same as A.
  return c >= u'A' && c <= u'Z' ? c - u'A' : 0;
}

String AbridgeFilePath(StringView Path, int32_t MaxLength) {
  String r(Path);
  const char16_t s = r.find(u'\\') != String::npos ? u'\\' : u'/';
  size_t p = r.find(s);  // index of the separator before the next name
  if (p == String::npos) return r;
  // Replaces names left to right with ".." until shorter than MaxLength, never the last name:
  // "/usr/local/bin/x" with MaxLength 10 becomes "/../../../x".
  while (static_cast<int64_t>(r.size()) >= MaxLength) {
    const size_t j = r.find(s, p + 1);
    if (j == String::npos) break;
    r.replace(p + 1, j - p - 1, u"..");
    // Moves p onto the separator just after the inserted "..".
    p += 3;
  }
  return r;
}

String DOSToWinPath(StringView Path) {
  if (Path.empty()) return String();
  const char16_t sep = Path.find(u'\\') != StringView::npos ? u'\\' : u'/';
  String full(Path);
  String result;
  size_t i = 0;
  if (DrivePrefixLength(full)) {
    result = full.substr(0, 2);
    i = 2;
    result += sep;
  } else if (!IsPathDelimiter(full[0])) {
    // Relative: make it absolute against the working directory.
    String cwd = WorkingDirectory();
    if (cwd.empty()) return full;
    if (sep == u'\\')
      for (char16_t& c : cwd) c = c == u'/' ? u'\\' : c;
    full = cwd + sep + full;
  }
  // Leading separators form the root.
  while (i < full.size() && IsPathDelimiter(full[i])) {
    // With a drive prefix the separator was already added, so repeated delimiters collapse into
    // it.
    if (DrivePrefixLength(full) == 0) result += sep;
    ++i;
  }
  // The components, with ".", ".." and empty ones resolved in the text.
  std::vector<String> parts;
  // The <= also reads the empty text after a trailing delimiter, which is skipped.
  while (i <= full.size()) {
    size_t j = i;
    while (j < full.size() && !IsPathDelimiter(full[j])) ++j;
    String comp = full.substr(i, j - i);
    if (comp == u"..") {
      // A ".." at the root is dropped rather than climbing above it.
      if (!parts.empty()) parts.pop_back();
    } else if (!comp.empty() && comp != u".") {
      parts.push_back(std::move(comp));
    }
    i = j + 1;
  }
  bool found = true;
  for (const String& comp : parts) {
    if (!result.empty() && !IsPathDelimiter(result.back())) result += sep;
    String name = comp;
    // Once one component's stored name is not found, the later components are kept as written.
    if (found) found = StoredEntryName(result + comp, true, name);
    result += name;
  }
  return result;
}

bool IsDOS83Path(StringView Path) {
  for (const char16_t c : Path) {
    const bool ok = IsAsciiLetter(c) || (c >= u'0' && c <= u'9') ||
                    StringView(u"!#$%&'()-.:@\\/^_{}~`").find(c) != StringView::npos;
    if (!ok) return false;
  }
  size_t i = 0;
  while (i < Path.size()) {
    // A segment ends at the next delimiter, or, when none is left, at the next full stop; counting
    // that end character, "ABCDEFGH.TXT" splits into 9 and 3.
    size_t j = Path.find_first_of(u"\\/", i);
    if (j == StringView::npos) j = Path.find(u'.', i);
    const size_t end = j == StringView::npos ? Path.size() : j + 1;
    if (end - i > 9) return false;
    i = end;
  }
  return true;
}

String InsertBeforeFileExt(StringView Text, StringView FileName) {
  String r(FileName);
  const size_t stop = FirstStopOfName(FileName);
  // "a/b.tar.gz" with "_x" gives "a/b_x.tar.gz"; without a full stop, Text is appended.
  r.insert(stop == StringView::npos ? r.size() : stop, Text);
  return r;
}

String EnsureDefaultFileExt(StringView FileName, StringView DefaultExt) {
  String r(FileName);
  if (DefaultExt.empty() || FileName.find(u'.', FolderPartLength(FileName)) != StringView::npos)
    return r;
  // "readme" with "txt" gives "readme.txt".
  if (DefaultExt[0] != u'.') r += u'.';
  r += DefaultExt;
  return r;
}

String InventPassword(int32_t Length) {
  const int32_t len = Length < 4 ? 4 : Length > 14 ? 14 : Length;
  String pw;
  // An odd length starts with a vowel, so letters plus two digits come to len: 7 gives vowel, two
  // pairs, then digits at index 5.
  if (len % 2 == 1) pw += Pick(kVowels);
  for (int32_t k = 0; k < len / 2 - 1; ++k) {
    pw += Pick(kConsonants);
    pw += Pick(kVowels);
  }
  const int32_t num = SystemRandomInt(100);
  const char16_t digits[] = {static_cast<char16_t>(u'0' + num / 10), static_cast<char16_t>(u'0' + num % 10)};
  pw.insert(pw.size() < 6 ? pw.size() : 6, digits, 2);
  return pw;
}

String InventPassword(int32_t Length, bool MixedCase, bool SpecialChars) {
  String pw = InventPassword(Length);
  // Only the first Length characters are changed, so a Length below 4 leaves the rest of the
  // minimum four as generated.
  const size_t n = Length < 0 ? 0 : std::min(static_cast<size_t>(Length), pw.size());
  for (size_t i = 0; i < n; ++i) {
    if (MixedCase && SystemRandomFloat() > 0.5) pw[i] = AsciiUpper(pw[i]);
    if (SpecialChars && SystemRandomFloat() > 0.8) {
      const int32_t b = SystemRandomInt(16) + 1;
      // Values 1 to 6 select a special character, higher ones a digit, e.g. 9 gives '2'.
      pw[i] = b <= 6 ? kSpecials[b - 1] : static_cast<char16_t>(u'0' + (b - 7));
    }
  }
  return pw;
}

}  // namespace kyn
