#include "kyn/platform/path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace kyn {

namespace {

// ------------------------------------------------------------ drive map

struct DriveMap {
  std::mutex lock;
  bool loaded = false;
  std::array<std::string, 26> folders;
};

DriveMap& Drives() {
  static DriveMap map;
  return map;
}

int DriveIndex(char16_t Letter) {
  if (Letter >= u'a' && Letter <= u'z') return Letter - u'a';
  if (Letter >= u'A' && Letter <= u'Z') return Letter - u'A';
  return -1;
}

// Call with the lock held.
void LoadDrives(DriveMap& map) {
  if (map.loaded) return;
  map.loaded = true;
  map.folders[2] = "/";
  const char* env = std::getenv("KYN_DRIVES");
  if (!env) return;
  std::string_view rest(env);
  while (!rest.empty()) {
    const size_t end = rest.find(';');
    const std::string_view item = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (item.size() < 2 || item[1] != '=') continue;
    const int ix = DriveIndex(static_cast<unsigned char>(item[0]));
    if (ix >= 0) map.folders[static_cast<size_t>(ix)] = std::string(item.substr(2));
  }
}

std::string DriveFolderBytes(char16_t Letter) {
  const int ix = DriveIndex(Letter);
  if (ix < 0) return {};
  DriveMap& map = Drives();
  std::lock_guard<std::mutex> guard(map.lock);
  LoadDrives(map);
  return map.folders[static_cast<size_t>(ix)];
}

// ------------------------------------------------------------ lookup

bool AsciiSameBytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

std::string Join(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  std::string r = dir;
  if (r.back() != '/') r += '/';
  r += name;
  return r;
}

// The stored name in `dir` that equals `name` without regard to ASCII case;
// the first in byte order when several do; "" when none does.
std::string FindCaseless(const std::string& dir, std::string_view name) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string best;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view stored(e->d_name);
    if (AsciiSameBytes(stored, name) && (best.empty() || stored < best)) best = stored;
  }
  ::closedir(d);
  return best;
}

// A name taken apart, with "." and ".." resolved in its text.
struct Parsed {
  StringView root;  // drive prefix and leading separators as written; "" when relative
  struct Piece {
    StringView sep;  // the separators written before the component
    StringView comp;
  };
  std::vector<Piece> pieces;
  StringView trail;  // the separators written after the last component
};

Parsed Parse(StringView Name) {
  Parsed p;
  size_t pos = DrivePrefixLength(Name);
  while (pos < Name.size() && IsPathDelimiter(Name[pos])) ++pos;
  p.root = Name.substr(0, pos);
  while (pos < Name.size()) {
    const size_t sepAt = pos;
    while (pos < Name.size() && IsPathDelimiter(Name[pos])) ++pos;
    const StringView sep = Name.substr(sepAt, pos - sepAt);
    if (pos == Name.size()) {
      p.trail = sep;
      break;
    }
    size_t end = pos;
    while (end < Name.size() && !IsPathDelimiter(Name[end])) ++end;
    const StringView comp = Name.substr(pos, end - pos);
    pos = end;
    if (comp == u".") continue;
    if (comp == u"..") {
      // At a root ".." stays there; a relative name keeps the ".." that climb
      // above the working folder.
      if (!p.pieces.empty() && p.pieces.back().comp != u"..") p.pieces.pop_back();
      else if (p.root.empty()) p.pieces.push_back({sep, comp});
      continue;
    }
    p.pieces.push_back({sep, comp});
  }
  return p;
}

struct Walked {
  std::string posix;
  String stored;
};

// Resolves every component of Name; `literalLast` leaves the last one as
// written. `stored` receives the name with the components spelled as found.
Walked Walk(StringView Name, bool literalLast) {
  // The system would end the name at a code 0 and so name another file.
  if (Name.find(u'\0') != StringView::npos) return {std::string(), String(Name)};
  if (Name.empty()) return {};
  const Parsed p = Parse(Name);
  Walked w;
  if (DrivePrefixLength(p.root)) {
    w.posix = DriveFolderBytes(p.root[0]);
    if (w.posix.empty()) return {std::string(), String(Name)};
    w.stored = String(1, AsciiUpper(p.root[0])) + String(p.root.substr(1));
  } else if (!p.root.empty()) {
    w.posix = "/";
    w.stored = String(p.root);
  }
  bool missing = false;  // a component matched nothing: the rest is literal
  for (size_t i = 0; i < p.pieces.size(); ++i) {
    const StringView comp = p.pieces[i].comp;
    const std::string bytes = FileNameToBytes(comp);
    std::string next = Join(w.posix, bytes);
    String spelled(comp);
    struct stat st;
    const bool last = i + 1 == p.pieces.size();
    if (!missing && !(last && literalLast) && comp != u".." && ::lstat(next.c_str(), &st) != 0) {
      if (errno == ENOENT) {
        const std::string found = FindCaseless(w.posix, bytes);
        if (found.empty()) {
          missing = true;
        } else {
          next = Join(w.posix, found);
          spelled = FileNameFromBytes(found);
        }
      } else {
        missing = true;
      }
    }
    w.posix = std::move(next);
    if (i > 0) w.stored += p.pieces[i].sep;
    w.stored += spelled;
  }
  if (p.root.empty() && p.pieces.empty()) {
    // A relative name that comes back to where it started: the working folder.
    w.posix = ".";
    w.stored = u".";
  }
  // A trailing separator asks for a directory; keep it.
  if (IsPathDelimiter(Name.back())) {
    if (w.posix.back() != '/') w.posix += '/';
    if (!IsPathDelimiter(w.stored.back())) w.stored += p.trail;
  }
  return w;
}

}  // namespace

std::string ResolvePath(const String& FileName) { return Walk(FileName, false).posix; }
std::string ResolveParentPath(const String& FileName) { return Walk(FileName, true).posix; }
String NativePath(const String& FileName) { return FileNameFromBytes(ResolvePath(FileName)); }
String StoredCasePath(const String& FileName) { return Walk(FileName, false).stored; }

void MapDrive(char16_t Letter, const String& Folder) {
  const int ix = DriveIndex(Letter);
  if (ix < 0) return;
  DriveMap& map = Drives();
  std::lock_guard<std::mutex> guard(map.lock);
  LoadDrives(map);
  map.folders[static_cast<size_t>(ix)] = FileNameToBytes(Folder);
}

String DriveFolder(char16_t Letter) { return FileNameFromBytes(DriveFolderBytes(Letter)); }

uint32_t MappedDrives() {
  DriveMap& map = Drives();
  std::lock_guard<std::mutex> guard(map.lock);
  LoadDrives(map);
  uint32_t mask = 0;
  for (size_t i = 0; i < 26; ++i)
    if (!map.folders[i].empty()) mask |= 1u << i;
  return mask;
}

char16_t PathDelimiterOf(StringView Name) {
  for (size_t i = Name.size(); i-- > 0;)
    if (IsPathDelimiter(Name[i])) return Name[i];
  return DrivePrefixLength(Name) ? u'\\' : u'/';
}

size_t FolderPartLength(StringView Name) {
  for (size_t i = Name.size(); i-- > 0;)
    if (IsPathDelimiter(Name[i])) return i + 1;
  return DrivePrefixLength(Name);
}

String WithTrailingDelimiter(const String& Name) {
  if (Name.empty() || IsPathDelimiter(Name.back())) return Name;
  return Name + PathDelimiterOf(Name);
}

bool HasWildcards(StringView Pattern) {
  return Pattern.find_first_of(u"*?") != StringView::npos;
}

bool MatchesMask(StringView Name, StringView Pattern) {
  if (Pattern == u"*.*" || Pattern == u"*") return true;
  // Iterative glob with one backtrack point for the last "*".
  size_t n = 0, p = 0, starP = StringView::npos, starN = 0;
  while (n < Name.size()) {
    if (p < Pattern.size() && Pattern[p] == u'*') {
      starP = p++;
      starN = n;
    } else if (p < Pattern.size() &&
               (Pattern[p] == u'?' || AsciiLower(Pattern[p]) == AsciiLower(Name[n]))) {
      ++p;
      ++n;
    } else if (starP != StringView::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < Pattern.size() && Pattern[p] == u'*') ++p;
  return p == Pattern.size();
}

bool FileExists(const String& FileName) {
  struct stat st;
  return !FileName.empty() && ::stat(ResolvePath(FileName).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace kyn
