// TAssocArray against a plain model that stores the entries in two arrays
// and finds keys by scanning them in index order: every operation must give
// the same results and leave the same keys and values at the same indexes.
// At the end the XML form must bring the same entries back (the XML reader
// on arbitrary input is fuzz_assocarray_xml).
#include <cstdint>
#include <vector>

#include "fuzz_helpers.h"
#include "kyn/dstruct/assocarray.h"

namespace {

using kyn::String;
using kyn::Variant;

// Only ASCII A to Z are lowered, by adding 32, so U+00E9 and U+00C9 stay different keys even when
// case is ignored.
char16_t Fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

// Entry i of keys and values is the array's entry i+1, since the array counts from 1. The model's
// case flag is copied from the array at every toggle.
struct Model {
  std::vector<String> keys;
  std::vector<Variant> values;
  bool ignoreCase = true;

  bool Equal(const String& a, const String& b) const {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if ((ignoreCase ? Fold(a[i]) : a[i]) != (ignoreCase ? Fold(b[i]) : b[i])) return false;
    return true;
  }
  // Returns the 0-based index of the first match in index order, or -1. The callers add 1 to
  // compare it with the array's indexes.
  int Find(const String& k) const {
    for (size_t i = 0; i < keys.size(); ++i)
      if (Equal(keys[i], k)) return static_cast<int>(i);
    return -1;
  }
  // An existing key keeps its stored spelling and only gets the new value. A new key is stored
  // folded when case is ignored, so "Ab" is kept as "ab".
  void Add(const String& k, const Variant& v) {
    const int i = Find(k);
    if (i >= 0) {
      values[static_cast<size_t>(i)] = v;
      return;
    }
    String stored = k;
    if (ignoreCase)
      for (char16_t& c : stored) c = Fold(c);
    keys.push_back(stored);
    values.push_back(v);
  }
  // The last entry moves into the freed slot. With keys a, b, c, removing a leaves c, b, and the
  // array must reorder the same way.
  bool Remove(const String& k) {
    const int i = Find(k);
    if (i < 0) return false;
    keys[static_cast<size_t>(i)] = keys.back();
    values[static_cast<size_t>(i)] = values.back();
    keys.pop_back();
    values.pop_back();
    return true;
  }
};

// Short keys over a small alphabet, so that keys collide, differ only in
// case, or fold to the same text.
String TakeKey(kynfuzz::Input& in) {
  static const char16_t alphabet[] = {u'a', u'A', u'b', u'B', u'z', u'Z', u'\u00e9', u'\u00c9'};
  const uint8_t b = in.take<uint8_t>();
  String k;
  // The low two bits give a length of 0 to 3. Each character takes three bits from bit 2 upward,
  // so b = 0x05 gives "A".
  for (int i = 0; i < (b & 3); ++i) k += alphabet[(b >> (2 + i)) & 7];
  // The byte 0xFF gives a lone surrogate instead.
  if (b == 0xFF) k = String(u"\xd800", 1);
  return k;
}

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void CompareAll(const kyn::TAssocArray& a, const Model& m) {
  Check(a.NumEntries() == static_cast<int32_t>(m.keys.size()));
  for (int32_t ix = 1; ix <= a.NumEntries(); ++ix) {
    Check(a.GetKeys(ix) == m.keys[static_cast<size_t>(ix - 1)]);
    Check(a.GetValues(ix) == m.values[static_cast<size_t>(ix - 1)]);
    // IndexOf must land on the first match, even where SetKeys has made a key repeat at a later
    // index.
    Check(a.IndexOf(m.keys[static_cast<size_t>(ix - 1)]) == m.Find(m.keys[static_cast<size_t>(ix - 1)]) + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kynfuzz::Input in(data, size);
  kyn::TAssocArray a(nullptr);
  Model m;
  int ops = 0;
  while (!in.empty() && ops++ < 2000) {
    const uint8_t op = in.take<uint8_t>();
    const String k = TakeKey(in);
    // Cases 0 to 2 add, which weights the stream toward growth. Case 8 changes nothing, but the
    // lookup checks below still run.
    switch (op % 9) {
      case 0: case 1: case 2: {
        const Variant v(static_cast<int32_t>(in.take<uint8_t>()));
        a.Add(k, v);
        m.Add(k, v);
        break;
      }
      case 3:
        Check(a.Remove(k) == m.Remove(k));
        break;
      case 4: {
        // Indexes 0 and size+1 are out of range; neither side may change for them.
        const int32_t ix = static_cast<int32_t>(in.take<uint8_t>() % (m.keys.size() + 2));
        a.SetKeys(ix, k);
        // Unlike Add, SetKeys stores the key unfolded and may duplicate an existing one.
        if (ix >= 1 && ix <= static_cast<int32_t>(m.keys.size())) m.keys[static_cast<size_t>(ix - 1)] = k;
        break;
      }
      case 5: {
        const int32_t ix = static_cast<int32_t>(in.take<uint8_t>() % (m.keys.size() + 2));
        const Variant v(k);
        a.SetValues(ix, v);
        if (ix >= 1 && ix <= static_cast<int32_t>(m.keys.size())) m.values[static_cast<size_t>(ix - 1)] = v;
        break;
      }
      case 6:
        a.SetIgnoreCase(!a.IgnoreCase());
        m.ignoreCase = a.IgnoreCase();
        break;
      case 7:
        // Only op 7 has op >> 4 equal to 0 and clears. Other ops give granularities from -2 to 12,
        // e.g. op 16 gives -2.
        if ((op >> 4) == 0) {
          a.Clear();
          m.keys.clear();
          m.values.clear();
        } else {
          a.SetGranularity(static_cast<int32_t>(op >> 4) - 3);
        }
        break;
      default:
        break;
    }
    // After every operation, the touched key must resolve to the model's first match, or to Null
    // when absent.
    const int found = m.Find(k);
    const Variant got = a.Resolve(k);
    Check(found < 0 ? got.IsNull() : got == m.values[static_cast<size_t>(found)]);
    Check(a.NumEntries() == static_cast<int32_t>(m.keys.size()));
    Check(a.Capacity() >= a.NumEntries());
    // The full comparison runs on every 16th operation and once more after the loop.
    if (ops % 16 == 0) CompareAll(a, m);
  }
  CompareAll(a, m);

  kyn::TStringStream s;
  a.WriteToXMLStream(s, true, u"fuzz");
  s.SetPosition(0);
  kyn::TAssocArray b(nullptr);
  // The reader starts with the opposite case flag and is asked for the tag in upper case, so it
  // must restore both the flag and the entries.
  b.SetIgnoreCase(!a.IgnoreCase());
  Check(b.ReadFromXMLStream(s, u"FUZZ"));
  Check(b.IgnoreCase() == a.IgnoreCase());
  CompareAll(b, m);
  return 0;
}
