// The path string functions against models of their rules and against each
// other. Input: a selector byte (bit 0: UTF-16 text, else bytes as
// characters), a limit byte, a length byte and the text to insert, then the
// path.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_helpers.h"
#include "kyn/filesys/pathutil.h"

namespace {

using kyn::String;

bool IsSep(char16_t c) { return c == u'\\' || c == u'/'; }
bool IsLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Where the file-name part begins: after the last separator, or after a
// drive prefix "X:" when there is no separator.
size_t NameStart(const String& p) {
  for (size_t i = p.size(); i > 0; --i)
    if (IsSep(p[i - 1])) return i;
  return p.size() >= 2 && p[1] == u':' && IsLetter(p[0]) ? 2 : 0;
}

bool Dos83(const String& p) {
  for (char16_t c : p) {
    const bool ok = IsLetter(c) || (c >= u'0' && c <= u'9') || String(u"!#$%&'()-.:@\\/^_{}~`").find(c) != String::npos;
    if (!ok) return false;
  }
  // Pieces: directory names with their separator, then the dotted pieces of
  // the last name with their full stops.
  std::vector<size_t> lengths;
  size_t start = 0;
  for (size_t i = 0; i < p.size(); ++i)
    if (IsSep(p[i])) {
      lengths.push_back(i + 1 - start);
      start = i + 1;
    }
  for (size_t i = start; i < p.size(); ++i)
    if (p[i] == u'.') {
      lengths.push_back(i + 1 - start);
      start = i + 1;
    }
  lengths.push_back(p.size() - start);
  for (size_t n : lengths)
    if (n > 9) return false;
  return true;
}

// The components of p split at s.
std::vector<String> Split(const String& p, char16_t s) {
  std::vector<String> parts(1);
  for (char16_t c : p) {
    if (c == s) parts.emplace_back();
    else parts.back() += c;
  }
  return parts;
}

void CheckAbridge(const String& path, int32_t limit) {
  const String r = kyn::AbridgeFilePath(path, limit);
  const char16_t s = path.find(u'\\') != String::npos ? u'\\' : u'/';
  const std::vector<String> a = Split(path, s), b = Split(r, s);
  KYN_FUZZ_FAIL_IF(a.size() != b.size());
  KYN_FUZZ_FAIL_IF(a.front() != b.front() || a.back() != b.back());
  // Names 1 .. k, k the last one changed, all became "..".
  size_t k = 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) k = i;
  for (size_t i = 1; i <= k; ++i) KYN_FUZZ_FAIL_IF(b[i] != u"..");
  // Name k was replaced only because the path was still at least the limit.
  if (k > 0) KYN_FUZZ_FAIL_IF(static_cast<int64_t>(r.size() - 2 + a[k].size()) < limit);
  const bool noSep = path.find(s) == String::npos;
  if (noSep || static_cast<int64_t>(path.size()) < limit) {
    KYN_FUZZ_FAIL_IF(r != path);
  } else if (static_cast<int64_t>(r.size()) >= limit) {
    // It stopped for want of a separator: every middle name is "..".
    for (size_t i = 1; i + 1 < b.size(); ++i) KYN_FUZZ_FAIL_IF(b[i] != u"..");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kynfuzz::Input in(data, size);
  const uint8_t sel = in.take<uint8_t>();
  const int32_t limit = static_cast<int32_t>(in.take<uint8_t>()) - 8;
  const String ins = kynfuzz::Text(in.bytes(in.take<uint8_t>() % 8), false);
  const String path = (sel & 1) ? in.rest16() : kynfuzz::Text(in.rest(), false);

  const size_t ns = NameStart(path);
  const String name = path.substr(ns);
  const size_t stop = name.find(u'.');

  KYN_FUZZ_FAIL_IF(kyn::StripPath(path) != name);
  KYN_FUZZ_FAIL_IF(kyn::StripExtension(path) != path.substr(0, ns) + name.substr(0, stop));
  const String inserted = kyn::InsertBeforeFileExt(ins, path);
  KYN_FUZZ_FAIL_IF(inserted != path.substr(0, ns) + name.substr(0, stop) + ins +
                                   (stop == String::npos ? String() : name.substr(stop)));

  const String ext = kyn::EnsureDefaultFileExt(path, ins);
  if (ins.empty() || name.find(u'.') != String::npos) KYN_FUZZ_FAIL_IF(ext != path);
  else KYN_FUZZ_FAIL_IF(ext != path + (ins[0] == u'.' ? String() : String(u".")) + ins);

  const String parent = kyn::ParentDir(path);
  KYN_FUZZ_FAIL_IF(path.compare(0, parent.size(), parent) != 0);
  KYN_FUZZ_FAIL_IF(!parent.empty() && (!IsSep(parent.back()) || parent.size() >= path.size()));
  // Nothing but the last name and one trailing separator lies beyond it.
  String rest = path.substr(parent.size());
  if (!rest.empty() && IsSep(rest.back())) rest.pop_back();
  for (char16_t c : rest) KYN_FUZZ_FAIL_IF(IsSep(c));

  const int32_t drive = kyn::ExtractDrive(path);
  KYN_FUZZ_FAIL_IF(drive < -1 || drive > 25);
  KYN_FUZZ_FAIL_IF((drive >= 0) != (path.size() >= 2 && path[1] == u':'));

  KYN_FUZZ_FAIL_IF(kyn::IsDOS83Path(path) != Dos83(path));
  CheckAbridge(path, limit);

  // A root names no file: "X:\" with blanks around, or "/".
  if (kyn::IsRootDir(path)) {
    const size_t b = path.find_first_not_of(u' ');
    const size_t e = path.find_last_not_of(u' ');
    const String core = path.substr(b, e - b + 1);
    KYN_FUZZ_FAIL_IF(!(core == u"/" || (core.size() == 3 && core[1] == u':' && IsSep(core[2]))));
  }

  const String pw = kyn::InventPassword(limit, sel & 2, sel & 4);
  KYN_FUZZ_FAIL_IF(static_cast<int32_t>(pw.size()) != (limit < 4 ? 4 : limit > 14 ? 14 : limit));
  return 0;
}
