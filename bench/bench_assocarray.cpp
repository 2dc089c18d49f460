// TAssocArray: 100,000 Add then 100,000 Resolve, against std::unordered_map
// with the same keys and values; reading the XML form of n entries whose keys
// are all equal, against n distinct keys (the two should cost the same);
// reading 100,000 keys chosen to collide under a fixed hash secret, as a
// file made to slow the reader down would hold them, against 100,000 random
// distinct keys: the process's own secret makes the two cost the same.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "kyn/dstruct/assoc_hash.h"
#include "kyn/dstruct/assocarray.h"
#include "kyn/platform/streams.h"

namespace {

constexpr int kKeys = 100000;

const std::vector<kyn::String>& Keys() {
  static const std::vector<kyn::String> keys = [] {
    std::vector<kyn::String> k;
    k.reserve(kKeys);
    for (int i = 0; i < kKeys; ++i) k.push_back(kyn::Utf8ToString("key_" + std::to_string(i * 7919)));
    return k;
  }();
  return keys;
}

void AssocKyn(benchmark::State& st) {
  const auto& keys = Keys();
  for (auto _ : st) {
    kyn::TAssocArray a(nullptr);
    for (int i = 0; i < kKeys; ++i) a.Add(keys[static_cast<size_t>(i)], kyn::Variant(static_cast<int32_t>(i)));
    int64_t sum = 0;
    for (const auto& k : keys) sum += a.Resolve(k).SignedValue();
    benchmark::DoNotOptimize(sum);
  }
  st.SetItemsProcessed(st.iterations() * 2 * kKeys);
}

void AssocUnorderedMap(benchmark::State& st) {
  const auto& keys = Keys();
  for (auto _ : st) {
    std::unordered_map<std::u16string, kyn::Variant> m;
    for (int i = 0; i < kKeys; ++i) m[keys[static_cast<size_t>(i)]] = kyn::Variant(static_cast<int32_t>(i));
    int64_t sum = 0;
    for (const auto& k : keys) {
      const auto it = m.find(k);
      sum += it == m.end() ? 0 : it->second.SignedValue();
    }
    benchmark::DoNotOptimize(sum);
  }
  st.SetItemsProcessed(st.iterations() * 2 * kKeys);
}

// The XML text of n integer entries, keys all "dup" or all different.
std::string EntriesXml(int64_t n, bool Duplicates) {
  std::string t = "<assocarray sig=\"Quarnelix\" ignorecase=\"1\">\r\n";
  for (int64_t i = 0; i < n; ++i)
    t += "<entry key=\"" + (Duplicates ? std::string("dup") : "k" + std::to_string(i)) +
         "\" type=\"integer\" val=\"" + std::to_string(i) + "\" />\r\n";
  return t + "</assocarray>\r\n";
}

void ReadXml(benchmark::State& st, bool Duplicates) {
  const std::string text = EntriesXml(st.range(0), Duplicates);
  for (auto _ : st) {
    kyn::TStringStream s{std::string_view(text)};
    kyn::TAssocArray a(nullptr);
    benchmark::DoNotOptimize(a.ReadFromXMLStream(s, u""));
  }
  st.SetItemsProcessed(st.iterations() * st.range(0));
}

void ReadXmlDuplicateKeys(benchmark::State& st) { ReadXml(st, true); }
void ReadXmlDistinctKeys(benchmark::State& st) { ReadXml(st, false); }

// Keys whose hashes under a fixed secret all fall into the first 1024 of the
// 2^18 index slots that 100,000 keys get: without a secret of its own the
// reader would probe one cluster of 100,000 keys, quadratic time.
constexpr int kFloodKeys = 100000;
constexpr kyn::assoc_hash::TKey kFixedSecret{0x0123456789ABCDEFull, 0xFEDCBA9876543210ull};

std::vector<std::string> CollidingKeys() {
  std::vector<std::string> keys;
  const uint32_t mask = (1u << 18) - 1;
  for (uint64_t i = 0; keys.size() < kFloodKeys; ++i) {
    std::string k = "k";
    k += std::to_string(i);
    if ((kyn::assoc_hash::Hash(kyn::Utf8ToString(k), true, kFixedSecret) & mask) < 1024) keys.push_back(std::move(k));
  }
  return keys;
}

std::vector<std::string> RandomKeys() {
  std::mt19937_64 rng(42);
  std::vector<std::string> keys;
  for (int i = 0; i < kFloodKeys; ++i) {
    std::string k = "k";
    k += std::to_string(rng());
    keys.push_back(std::move(k));
  }
  return keys;
}

std::string KeysXml(const std::vector<std::string>& keys) {
  std::string t = "<assocarray sig=\"Quarnelix\" ignorecase=\"1\">\r\n";
  for (size_t i = 0; i < keys.size(); ++i)
    t += "<entry key=\"" + keys[i] + "\" type=\"integer\" val=\"" + std::to_string(i) + "\" />\r\n";
  return t + "</assocarray>\r\n";
}

void ReadKeys(benchmark::State& st, const std::string& text) {
  for (auto _ : st) {
    kyn::TStringStream s{std::string_view(text)};
    kyn::TAssocArray a(nullptr);
    benchmark::DoNotOptimize(a.ReadFromXMLStream(s, u""));
  }
  st.SetItemsProcessed(st.iterations() * kFloodKeys);
}

void ReadCollidingKeys(benchmark::State& st) {
  static const std::string text = KeysXml(CollidingKeys());
  ReadKeys(st, text);
}
void ReadRandomKeys(benchmark::State& st) {
  static const std::string text = KeysXml(RandomKeys());
  ReadKeys(st, text);
}

BENCHMARK(ReadCollidingKeys)->Name("assoc_flood/kyn")->Unit(benchmark::kMillisecond);
BENCHMARK(ReadRandomKeys)->Name("assoc_flood/random_keys")->Unit(benchmark::kMillisecond);

BENCHMARK(ReadXmlDuplicateKeys)->Name("assoc_xml_read/kyn")->Arg(10000)->Arg(160000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadXmlDistinctKeys)->Name("assoc_xml_read/distinct_keys")->Arg(10000)->Arg(160000)->Unit(benchmark::kMillisecond);

BENCHMARK(AssocKyn)->Name("assoc_add_resolve/kyn")->Unit(benchmark::kMillisecond);
BENCHMARK(AssocUnorderedMap)->Name("assoc_add_resolve/unordered_map")->Unit(benchmark::kMillisecond);

}  // namespace
