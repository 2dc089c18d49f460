/*
 * Reports the working directory and the last part of a path as file-name strings. The raw bytes
 * pass through FileNameFromBytes.
 */
#include "kyn/platform/storedname.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "kyn/platform/path.h"

namespace kyn {

String WorkingDirectory() {
  std::string buf(256, '\0');
  for (;;) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) {
      buf.resize(buf.find('\0'));
      return FileNameFromBytes(buf);
    }
    // Only ERANGE means the buffer is too short. The buffer doubles from 256 bytes, and the search
    // gives up with an empty string once a buffer larger than 1 MiB has failed.
    if (errno != ERANGE || buf.size() > (1u << 20)) return String();
    buf.resize(buf.size() * 2);
  }
}

bool StoredEntryName(const String& Path, bool SkipHidden, String& Name) {
  std::string posix = ResolvePath(Path);
  while (posix.size() > 1 && posix.back() == '/') posix.pop_back();
  struct stat st;
  // lstat does not follow a final symbolic link, so a dangling link still counts as an entry.
  if (posix.empty() || ::lstat(posix.c_str(), &st) != 0) return false;
  const size_t slash = posix.rfind('/');
  const std::string last = slash == std::string::npos ? posix : posix.substr(slash + 1);
  if (last.empty() || last == "." || last == "..") return false;
  if (SkipHidden && last[0] == '.') return false;
  Name = FileNameFromBytes(last);
  return true;
}

}  // namespace kyn
