// File-name text of the path layer: stored names round-trip through UTF-16,
// the wildcard matcher agrees with a plain recursive model, and a mask splits
// into a folder part and a last component without separators.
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
