// File-name text of the path layer: stored names round-trip through UTF-16,
// the wildcard matcher agrees with a plain recursive model, a name on a drive
// never resolves outside the drive's folder, and a mask splits into a folder
// part and a last component without separators.
#include <algorithm>
#include <string>
#include <string_view>

#include "fuzz_helpers.h"
#include "kyn/platform/path.h"

namespace {

using kynfuzz::Check;

char16_t Fold(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// "*" any run, "?" one character, ASCII case ignored; "*.*" matches all.
bool Model(kyn::StringView name, kyn::StringView pat) {
  if (pat.empty()) return name.empty();
  if (pat[0] == u'*') return Model(name, pat.substr(1)) || (!name.empty() && Model(name.substr(1), pat));
  if (name.empty()) return false;
  return (pat[0] == u'?' || Fold(pat[0]) == Fold(name[0])) && Model(name.substr(1), pat.substr(1));
}

// Small alphabet so that matches happen.
kyn::String Small(const std::string& b) {
  static const char16_t chars[] = u"aAbB.*?xX\xE9\xC9";
  kyn::String s;
  for (unsigned char c : b) s += chars[c % 11];
  return s;
}

// A name of dots, separators, colons and letters, so that "." and ".."
// components are common.
kyn::String Dotty(const std::string& b) {
  static const char16_t chars[] = u"..\\/a:A";
  kyn::String s;
  for (unsigned char c : b) s += chars[c % 7];
  return s;
}

// Components of a POSIX path after its first `skip` characters.
bool HasDotComponent(const std::string& path, size_t skip) {
  size_t i = skip;
  while (i <= path.size()) {
    const size_t j = std::min(path.find('/', i), path.size());
    const std::string_view comp(path.data() + i, j - i);
    if (comp == "." || comp == "..") return true;
    i = j + 1;
  }
  return false;
}

// The folder of drive Z: it need not exist for names to resolve.
const std::string kDrive = "/nonexistent-kyn-fuzz-drive";
const bool kMapped = (kyn::MapDrive(u'Z', kyn::Utf8ToString(kDrive)), true);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kynfuzz::Input in(data, size);
  const uint8_t lens = in.take<uint8_t>();
  const kyn::String pattern = Small(in.bytes(lens & 7));
  const kyn::String name = Small(in.bytes(lens >> 3 & 15));
  if (pattern != u"*.*") Check(kyn::MatchesMask(name, pattern) == Model(name, pattern));
  else Check(kyn::MatchesMask(name, pattern));

  const std::string bytes = in.bytes(512);
  const kyn::String text = kyn::FileNameFromBytes(bytes);
  Check(kyn::FileNameToBytes(text) == bytes);
  Check(kyn::FileNameFromBytes(kyn::FileNameToBytes(text)) == text);

  // No name on a drive resolves outside the drive's folder, and neither the
  // path nor the stored name keeps a "." or ".." component.
  const kyn::String onDrive = u"Z:" + Dotty(bytes.substr(0, 64));
  const std::string posix = kyn::ResolvePath(onDrive);
  Check(kMapped && posix.compare(0, kDrive.size(), kDrive) == 0);
  Check(posix.size() == kDrive.size() || posix[kDrive.size()] == '/');
  Check(!HasDotComponent(posix, kDrive.size() + 1));
  const std::string stored = kyn::StringToUtf8(kyn::StoredCasePath(onDrive));
  std::string slashed = stored;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  Check(slashed.compare(0, 2, "Z:") == 0 && !HasDotComponent(slashed, 2));

  const kyn::String mask = in.rest16();
  const size_t folder = kyn::FolderPartLength(mask);
  Check(folder <= mask.size());
  for (size_t i = folder; i < mask.size(); ++i) Check(!kyn::IsPathDelimiter(mask[i]));
  const char16_t sep = kyn::PathDelimiterOf(mask);
  Check(sep == u'\\' || sep == u'/');
  const kyn::String dir = kyn::WithTrailingDelimiter(mask);
  Check(dir.empty() == mask.empty() && dir.compare(0, mask.size(), mask) == 0);
  if (!dir.empty()) Check(kyn::IsPathDelimiter(dir.back()));
  return 0;
}
