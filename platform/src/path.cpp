#include "kyn/platform/path.h"

#include <sys/stat.h>

namespace kyn {

std::string ResolvePath(const String& FileName) { return StringToUtf8(FileName); }

bool FileExists(const String& FileName) {
  struct stat st;
  return !FileName.empty() && ::stat(ResolvePath(FileName).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace kyn
