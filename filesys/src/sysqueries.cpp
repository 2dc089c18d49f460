/*
 * Answers questions about drives, free space, folders, the environment and file associations
 * through the kyn platform layer. Drives are numbered 0 to 25, and DriveLetter turns them into the
 * letters 'A' to 'Z'. Numbers outside that range give fixed answers: read-only true, drive type 0,
 * free space -1. Read-only checks try to create a probe file named kProbeName.
 */
#include "kyn/filesys/sysqueries.h"


#include "kyn/platform/filesystem.h"
#include "kyn/platform/locale.h"
#include "kyn/platform/path.h"

namespace kyn {

namespace {

const char16_t kProbeName[] = u"$%$LO%$.$$$";

char16_t DriveLetter(uint8_t Drive) { return static_cast<char16_t>(u'A' + Drive); }

}  // namespace

bool DirEmpty(const String& Dir) {
  TFileSearch search;
  TSearchRec rec;
  // The folder counts as empty when a search for "*.*" finds no entry at all.
  return !search.FindFirst(WithTrailingDelimiter(Dir) + u"*.*", TFindFilter::ffAny, rec);
}

bool DirIsReadOnly(const String& Dir) { return !ProbeWithNewFile(Dir, kProbeName); }

bool DiskIsReadOnly(uint8_t Drive) {
  // An unmapped letter counts as read-only, and so does any exception thrown while probing.
  if (Drive > 25 || DriveFolder(DriveLetter(Drive)).empty()) return true;
  try {
    return !ProbeWithNewFile(String(1, DriveLetter(Drive)) + u":\\", kProbeName);
  } catch (const std::exception&) {
    return true;
  }
}

int32_t GetDiskDriveType(uint8_t Drive) {
  if (Drive > 25) return 0;
  const String folder = DriveFolder(DriveLetter(Drive));
  // An unmapped drive gives 1, which is distinct from the 0 returned for an out-of-range number.
  return folder.empty() ? 1 : DriveTypeOfFolder(folder);
}

void BuildDriveList(TStringList* List) {
  if (!List) return;
  List->Clear();
  const uint32_t mask = MappedDrives();
  // Bit i of the mask stands for drive i, so a mask of 0b101 adds "A:" and "C:".
  for (uint8_t i = 0; i < 26; ++i)
    if (mask & (1u << i)) List->Add(String(1, DriveLetter(i)) + u":");
}

int64_t DiskFreeExtended(uint8_t Drive) {
  if (Drive > 25) return -1;
  const String folder = DriveFolder(DriveLetter(Drive));
  return folder.empty() ? -1 : FreeBytesOfFolder(folder);
}

String GetSystemDir() { return u"/usr/lib"; }
String GetWindowsDir() { return u"/usr"; }

String GetTempDir() {
  String dir = EnvironmentValue(u"TMPDIR");
  if (dir.empty()) dir = u"/tmp";
  // The result always ends in '/'.
  if (dir.back() != u'/') dir += u'/';
  return dir;
}

String GetEnviroVar(const String& Name) {
  if (Name.empty()) return {};
  String result;
  for (const String& entry : EnvironmentEntries()) {
    // The name is compared by locale without regard to case, and a later matching entry overwrites
    // an earlier one: for "path", the entry "PATH=/bin" gives "/bin".
    if (entry.size() > Name.size() && entry[Name.size()] == u'=' &&
        LocaleSameText(StringView(entry).substr(0, Name.size()), Name))
      result = entry.substr(Name.size() + 1);
  }
  return result;
}

String GetProgAssoc(const String& Ext) { return DefaultAppForExtension(Ext); }

}  // namespace kyn
