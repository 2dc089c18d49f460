#include "kyn/dstruct/assoc_hash.h"

#include "kyn/platform/sysrandom.h"

namespace kyn::assoc_hash {

namespace {

TKey& CurrentKey() {
  static TKey key = [] {
    TKey k;
    SystemRandomBytes(&k, sizeof k);
    return k;
  }();
  return key;
}

constexpr uint64_t Rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

struct TSipState {
  uint64_t v0, v1, v2, v3;
  void Round() {
    v0 += v1; v1 = Rotl(v1, 13); v1 ^= v0; v0 = Rotl(v0, 32);
    v2 += v3; v3 = Rotl(v3, 16); v3 ^= v2;
    v0 += v3; v3 = Rotl(v3, 21); v3 ^= v0;
    v2 += v1; v1 = Rotl(v1, 17); v1 ^= v2; v2 = Rotl(v2, 32);
  }
  void Absorb(uint64_t m) {
    v3 ^= m;
    Round();
    v0 ^= m;
  }
};

}  // namespace

TKey ProcessKey() { return CurrentKey(); }

void SetProcessKey(const TKey& Key) { CurrentKey() = Key; }

uint32_t Hash(StringView Text, bool Fold, const TKey& Key) {
  TSipState s{Key.K0 ^ 0x736F6D6570736575ull, Key.K1 ^ 0x646F72616E646F6Dull, Key.K0 ^ 0x6C7967656E657261ull,
              Key.K1 ^ 0x7465646279746573ull};
  // Four code units make one 64-bit word; the last word carries the length.
  uint64_t word = 0;
  size_t n = 0;
  for (char16_t c : Text) {
    word |= static_cast<uint64_t>(Fold ? AsciiLower(c) : c) << (16 * (n & 3));
    if ((++n & 3) == 0) {
      s.Absorb(word);
      word = 0;
    }
  }
  // At most three code units remain in the low 48 bits; the length goes above them.
  s.Absorb(word | static_cast<uint64_t>(Text.size() & 0xFFFF) << 48);
  s.v2 ^= 0xFF;
  s.Round();
  s.Round();
  s.Round();
  const uint64_t h = s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
  return static_cast<uint32_t>(h ^ (h >> 32));
}

}  // namespace kyn::assoc_hash
