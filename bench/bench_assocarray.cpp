// TAssocArray: 100,000 Add then 100,000 Resolve, against std::unordered_map
// with the same keys and values; reading the XML form of n entries whose keys
// are all equal, against n distinct keys (the two should cost the same).
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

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

BENCHMARK(ReadXmlDuplicateKeys)->Name("assoc_xml_read/kyn")->Arg(10000)->Arg(160000)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadXmlDistinctKeys)->Name("assoc_xml_read/distinct_keys")->Arg(10000)->Arg(160000)->Unit(benchmark::kMillisecond);

BENCHMARK(AssocKyn)->Name("assoc_add_resolve/kyn")->Unit(benchmark::kMillisecond);
BENCHMARK(AssocUnorderedMap)->Name("assoc_add_resolve/unordered_map")->Unit(benchmark::kMillisecond);

}  // namespace
