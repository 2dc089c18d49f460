// The XML form of the associative array. Inputs starting with "<" are read
// as a stream: a read that fails leaves the array as it was; one that
// succeeds finds every key at the first entry that holds it and writes and
// reads back to the same entries. Other inputs build entries (keys from a
// small alphabet, so that most of them are duplicates, values of every
// kind), write them, re-wrap the text as an editor might, and must read back
// the same.
//
// For speed: at most 32 entries are built (each costs a line of about 60
// characters that the reader walks through twice; many more reach no new
// branch, and bench_assocarray measures that reading duplicates stays
// linear), and the arrays are made once and emptied for each input, with a
// granularity of 16: a new array holds 1024 empty entries, and under the
// address sanitizer's quarantine every such block is fresh memory.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fuzz_helpers.h"
#include "kyn/dstruct/assocarray.h"
#include "kyn/platform/streams.h"
#include "xml_rewrap.h"

namespace {

using kyn::String;
using kyn::Variant;
using kynfuzz::Check;

// Array number Slot as a new one, but for the granularity.
kyn::TAssocArray& Fresh(int Slot) {
  static kyn::TAssocArray* arrays[3] = {new kyn::TAssocArray(nullptr), new kyn::TAssocArray(nullptr),
                                         new kyn::TAssocArray(nullptr)};
  kyn::TAssocArray& a = *arrays[Slot];
  a.SetIgnoreCase(true);
  a.SetDataID(String());
  a.SetGranularity(16);
  a.Clear();
  return a;
}

// Every key is found at the first entry holding it, as a scan in index
// order finds it (the model: the first index of each key as compared).
void LookupsMatchAScan(const kyn::TAssocArray& a) {
  std::map<String, int32_t> first;
  for (int32_t ix = 1; ix <= a.NumEntries(); ++ix) {
    const String key = a.GetKeys(ix);
    const auto it = first.emplace(a.IgnoreCase() ? kyn::AsciiLowerCase(key) : key, ix).first;
    Check(a.IndexOf(key) == it->second);
  }
}

bool SameValue(const Variant& x, const Variant& y) {
  // NaN is the one value not equal to itself.
  const bool floats = x.VarType() == kyn::TVarType::Single || x.VarType() == kyn::TVarType::Double ||
                      x.VarType() == kyn::TVarType::Date;
  return x == y ||
         (floats && x.VarType() == y.VarType() && x.FloatValue() != x.FloatValue() && y.FloatValue() != y.FloatValue());
}

void SameEntries(const kyn::TAssocArray& a, const kyn::TAssocArray& b) {
  Check(a.NumEntries() == b.NumEntries() && a.IgnoreCase() == b.IgnoreCase());
  for (int32_t ix = 1; ix <= a.NumEntries(); ++ix) {
    Check(a.GetKeys(ix) == b.GetKeys(ix));
    Check(SameValue(a.GetValues(ix), b.GetValues(ix)));
  }
}

void WriteAndReadBack(const kyn::TAssocArray& a, kynfuzz::Input* reWrap) {
  kyn::TStringStream w;
  a.WriteToXMLStream(w, reWrap != nullptr, u"again");
  std::string text = w.DataString();
  if (reWrap) text = kynfuzz::ReWrapXml(text, *reWrap);
  kyn::TStringStream r{std::string_view(text)};
  kyn::TAssocArray& b = Fresh(1);
  b.SetIgnoreCase(!a.IgnoreCase());
  Check(b.ReadFromXMLStream(r, u"AGAIN"));
  SameEntries(a, b);
  LookupsMatchAScan(b);
}

void ReadRaw(const uint8_t* data, size_t size) {
  kyn::TStringStream s{std::string_view(reinterpret_cast<const char*>(data), size)};
  kyn::TAssocArray& a = Fresh(0);
  a.Add(u"before", Variant(1.0));
  if (!a.ReadFromXMLStream(s, String())) {
    Check(a.NumEntries() == 1 && a.GetKeys(1) == u"before");
    return;
  }
  LookupsMatchAScan(a);
  WriteAndReadBack(a, nullptr);
  kyn::TAssocArray& c = Fresh(2);
  c.AddXMLAttributes(kyn::AnsiToString(std::string_view(reinterpret_cast<const char*>(data), size)));
}

Variant TakeValue(kynfuzz::Input& in) {
  const uint8_t kind = in.take<uint8_t>();
  switch (kind % 8) {
    case 0: return Variant(static_cast<int32_t>(in.take<uint32_t>()));
    case 1: return Variant(in.take<double>());
    case 2: return Variant(kynfuzz::Text(in.bytes(kind >> 3), true));
    case 3: return Variant(in.take<uint8_t>() % 2 == 0);
    case 4: return Variant::Null();
    case 5: return Variant(in.take<uint64_t>());
    case 6: return Variant::FromCurrencyUnits(in.take<int64_t>());
    default: return Variant(in.take<float>());
  }
}

void BuildWriteReWrapRead(kynfuzz::Input& in) {
  static const char16_t alphabet[] = {u'k', u'K', u'&', u'"', u'\'', u'\u00e9', 0xD800, u'<'};
  kyn::TAssocArray& a = Fresh(0);
  a.SetIgnoreCase(in.take<uint8_t>() % 2 == 0);
  while (in.left() > 16 && a.NumEntries() < 32) {
    const uint8_t b = in.take<uint8_t>();
    String key;
    for (int i = 0; i < (b & 3); ++i) key += alphabet[(b >> (2 + i)) & 7];
    const Variant v = TakeValue(in);
    // Through SetKeys a key can repeat; Add would replace the value.
    a.Add(u"slot" + kyn::Utf8ToString(std::to_string(a.NumEntries())), v);
    a.SetKeys(a.NumEntries(), key);
  }
  WriteAndReadBack(a, &in);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0 && data[0] == '<') {
    ReadRaw(data, size);
    return 0;
  }
  kynfuzz::Input in(data, size);
  BuildWriteReWrapRead(in);
  return 0;
}
