// The ASC header read from a stream, against a model that parses the bytes
// directly: header line, two counts (the rest of a count's line skipped unless
// a line feed ended the number), the flag line, and where the stream is left.
// Input: the stream's bytes.
#include <cstdint>
#include <string>

#include "fuzz_helpers.h"
#include "kyn/filesys/textfiles.h"
#include "latin1.h"

namespace {

struct Model {
  const std::string& b;
  size_t p = 0;

  // A line up to LF (consumed), without control bytes other than TAB.
  std::string Line() {
    std::string s;
    while (p < b.size()) {
      const unsigned char c = static_cast<unsigned char>(b[p++]);
      if (c == '\n') break;
      if (c >= 32 || c == '\t') s += static_cast<char>(c);
    }
    return s;
  }

  int32_t Count() {
    bool ended = p >= b.size();
    auto next = [&](unsigned char& c) {
      if (p >= b.size()) return false;
      c = static_cast<unsigned char>(b[p++]);
      return true;
    };
    unsigned char c = ' ';
    bool ok = true;
    while (ok && (c == ' ' || c == '\n' || c == '\r')) ok = next(c);
    uint32_t sign = 1;
    if (ok && (c == '-' || c == '+')) {
      if (c == '-') sign = 0xFFFFFFFFu;
      ok = next(c);
    }
    uint32_t v = 0;
    while (ok && c >= '0' && c <= '9') {
      v = v * 10u + (c - '0');
      ok = next(c);
    }
    ended = ended || !ok;
    // The byte that ended the number was consumed; only an LF ends its line.
    if (!(ok && c == '\n') && !ended) Line();
    return static_cast<int32_t>(v * sign);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  kyn::TStringStream s{std::string_view(bytes)};
  kyn::String header = u"x";
  int32_t first = 11, second = 12;
  bool f[4] = {true, true, true, true};
  const int32_t r = kyn::ReadHeaderOfASC(s, header, first, second, f[0], f[1], f[2], f[3]);

  Model m{bytes};
  const std::string mHeader = m.Line();
  const int32_t mFirst = m.Count();
  const int32_t mSecond = m.Count();
  std::string line = m.Line();
  for (char& c : line)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  const size_t b = line.find_first_not_of(' ');
  line = b == std::string::npos ? std::string() : line.substr(b, line.find_last_not_of(' ') - b + 1);
  bool mf[4] = {false, false, false, false};
  int32_t mr = 0;
  for (int k = 0; k < 3 && mr == 0; ++k) {
    const bool t = line.rfind("TRUE", 0) == 0;
    const bool fl = line.rfind("FALSE", 0) == 0;
    if (!t && !fl) {
      mr = -3;
      break;
    }
    mf[k] = t;
    line.erase(0, t ? 4 : 5);
    const size_t nb = line.find_first_not_of(' ');
    line = nb == std::string::npos ? std::string() : line.substr(nb, line.find_last_not_of(' ') - nb + 1);
  }
  if (mr == 0) mf[3] = line.rfind("TRUE", 0) == 0;

  KYN_FUZZ_FAIL_IF(r != mr);
  KYN_FUZZ_FAIL_IF(header != kynfuzz::Latin1(mHeader));
  KYN_FUZZ_FAIL_IF(first != mFirst || second != mSecond);
  for (int k = 0; k < 4; ++k) KYN_FUZZ_FAIL_IF(f[k] != mf[k]);
  KYN_FUZZ_FAIL_IF(s.Position() != static_cast<int64_t>(m.p));
  return 0;
}
