// The associative array's key hash: SipHash-1-3 over the key's UTF-16 code
// units (A-Z folded when case is ignored), keyed per process so that nobody
// can choose keys that collide without knowing the key. The key is drawn once
// per process from the system's random source; each array copies it when it
// is made, so replacing it (tests and benchmarks do) never disturbs an index
// that already exists. Nothing the arrays show depends on the key: entries
// stay in insertion order, and lookups find the lowest equal entry.
#pragma once

#include <cstdint>

#include "kyn/platform/string.h"

namespace kyn::assoc_hash {

struct TKey {
  uint64_t K0 = 0;
  uint64_t K1 = 0;
};

// The key arrays made from now on hash with.
TKey ProcessKey();
// Replaces that key, for tests and benchmarks that need a known one. Not for
// use while another thread makes arrays.
void SetProcessKey(const TKey& Key);

uint32_t Hash(StringView Text, bool Fold, const TKey& Key);

}  // namespace kyn::assoc_hash
