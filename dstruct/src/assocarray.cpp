#include "kyn/dstruct/assocarray.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "kyn/dstruct/assoc_hash.h"
#include "kyn/kynbase/numscan.h"

namespace kyn {

TAssocArray::TAssocArray(TComponent* AOwner) : TComponent(AOwner) {
  const assoc_hash::TKey k = assoc_hash::ProcessKey();
  FHashKey[0] = k.K0;
  FHashKey[1] = k.K1;
  SetArrayLength(1024);
}

// Hash of a key as the current comparison sees it: folded (A-Z) when case is
// ignored, exact otherwise, so keys that only differ in case do not share a
// hash when they are different keys.
uint32_t TAssocArray::KeyHash(StringView Key) const {
  return assoc_hash::Hash(Key, FIgnoreCase, assoc_hash::TKey{FHashKey[0], FHashKey[1]});
}

void TAssocArray::SetArrayLength(size_t n) {
  FKeyArray.resize(n);
  FDataArray.resize(n);
}

void TAssocArray::SetIgnoreCase(bool v) {
  if (v == FIgnoreCase) return;
  FIgnoreCase = v;
  IndexRebuild(FIndex.size());  // the grouping of keys changes with it
}

// ------------------------------------------------------------- the index

bool TAssocArray::KeyEquals(StringView Stored, StringView Key) const {
  if (Stored.size() != Key.size()) return false;
  if (!FIgnoreCase) return Stored == Key;
  for (size_t i = 0; i < Stored.size(); ++i)
    if (AsciiLower(Stored[i]) != AsciiLower(Key[i])) return false;
  return true;
}

size_t TAssocArray::IndexSlotOf(StringView Key, uint32_t Hash) const {
  const size_t mask = FIndex.size() - 1;
  size_t i = Hash & mask;
  for (; FIndex[i].Entry >= 0; i = (i + 1) & mask) {
    const TIndexSlot& s = FIndex[i];
    if (s.Hash == Hash && KeyEquals(FKeyArray[static_cast<size_t>(s.Entry)], Key)) return i;
  }
  return i;  // the free slot that ends the run
}

int32_t TAssocArray::Lookup(StringView Key) const {
  if (FIndex.empty()) return -1;
  return FIndex[IndexSlotOf(Key, KeyHash(Key))].Entry;
}

void TAssocArray::IndexRebuild(size_t Slots) {
  size_t n = 16;
  while (n < Slots || n < 2 * static_cast<size_t>(FNEntries)) n *= 2;
  FIndex.assign(n, TIndexSlot{0, -1, 0});
  for (int32_t e = 0; e < FNEntries; ++e) IndexInsert(e);
}

void TAssocArray::IndexInsert(int32_t Entry) {
  // One slot per distinct key; keep the load at most one half.
  if (FIndex.size() < 2 * static_cast<size_t>(FNEntries) || FIndex.size() < 16) {
    IndexRebuild(FIndex.size());  // inserts every entry, Entry included
    return;
  }
  const String& key = FKeyArray[static_cast<size_t>(Entry)];
  const uint32_t h = KeyHash(key);
  TIndexSlot& s = FIndex[IndexSlotOf(key, h)];
  if (s.Entry < 0) {
    s = TIndexSlot{h, Entry, 1};
  } else {
    ++s.Count;
    s.Entry = std::min(s.Entry, Entry);
  }
}

void TAssocArray::IndexErase(int32_t Entry) {
  const String& key = FKeyArray[static_cast<size_t>(Entry)];
  size_t i = IndexSlotOf(key, KeyHash(key));
  TIndexSlot& s = FIndex[i];
  if (--s.Count > 0) {
    // Duplicates remain: if Entry was the lowest of them, find the next one.
    // Only keys entered through SetKeys or read from a file can have
    // duplicates, so this scan is the exception.
    if (s.Entry == Entry) {
      int32_t next = -1;
      for (int32_t e = 0; e < FNEntries && next < 0; ++e)
        if (e != Entry && KeyEquals(FKeyArray[static_cast<size_t>(e)], key)) next = e;
      s.Entry = next;
    }
    return;
  }
  const size_t mask = FIndex.size() - 1;
  s.Entry = -1;
  // Backward shift: pull later slots of the run into the hole unless their
  // home slot lies cyclically after the hole.
  for (size_t j = (i + 1) & mask; FIndex[j].Entry >= 0; j = (j + 1) & mask) {
    const size_t home = FIndex[j].Hash & mask;
    const bool stays = (i <= j) ? (i < home && home <= j) : (i < home || home <= j);
    if (stays) continue;
    FIndex[i] = FIndex[j];
    FIndex[j].Entry = -1;
    i = j;
  }
}

void TAssocArray::IndexRenumber(int32_t From, int32_t To) {
  // To < From: the entry moves down, so it may become the lowest of its key.
  const String& key = FKeyArray[static_cast<size_t>(From)];
  TIndexSlot& s = FIndex[IndexSlotOf(key, KeyHash(key))];
  s.Entry = std::min(s.Entry == From ? To : s.Entry, To);
}

// ------------------------------------------------------------ operations

String TAssocArray::GetKeys(int32_t ix) const {
  if (ix < 1 || ix > FNEntries) return String();
  return FKeyArray[static_cast<size_t>(ix - 1)];
}

void TAssocArray::SetKeys(int32_t ix, const String& v) {
  if (ix < 1 || ix > FNEntries) return;
  IndexErase(ix - 1);
  FKeyArray[static_cast<size_t>(ix - 1)] = v;
  IndexInsert(ix - 1);
}

Variant TAssocArray::GetValues(int32_t ix) const {
  if (ix < 1 || ix > FNEntries) return Variant(String());
  return FDataArray[static_cast<size_t>(ix - 1)];
}

void TAssocArray::SetValues(int32_t ix, const Variant& v) {
  if (ix < 1 || ix > FNEntries) return;
  FDataArray[static_cast<size_t>(ix - 1)] = v;
}

void TAssocArray::Add(const String& Key, const Variant& Value) {
  const int32_t hit = Lookup(Key);
  if (hit >= 0) {
    FDataArray[static_cast<size_t>(hit)] = Value;
    return;
  }
  ++FNEntries;
  if (FKeyArray.size() < static_cast<size_t>(FNEntries))
    SetArrayLength(static_cast<size_t>(FNEntries) + static_cast<size_t>(std::max(FGranularity, 0)));
  const size_t e = static_cast<size_t>(FNEntries - 1);
  FKeyArray[e] = FIgnoreCase ? AsciiLowerCase(Key) : Key;
  FDataArray[e] = Value;
  IndexInsert(FNEntries - 1);
}

bool TAssocArray::Remove(const String& Key) {
  const int32_t hit = Lookup(Key);
  if (hit < 0) return false;
  const int32_t last = FNEntries - 1;
  IndexErase(hit);
  if (hit != last) {
    IndexRenumber(last, hit);
    FKeyArray[static_cast<size_t>(hit)] = std::move(FKeyArray[static_cast<size_t>(last)]);
    FDataArray[static_cast<size_t>(hit)] = std::move(FDataArray[static_cast<size_t>(last)]);
  }
  FKeyArray[static_cast<size_t>(last)] = String();
  FDataArray[static_cast<size_t>(last)] = Variant();
  --FNEntries;
  return true;
}

void TAssocArray::Clear() {
  FNEntries = 0;
  FKeyArray.clear();
  FDataArray.clear();
  SetArrayLength(static_cast<size_t>(std::max(FGranularity, 0)));
  FIndex.clear();
}

int32_t TAssocArray::IndexOf(const String& Key) const { return Lookup(Key) + 1; }

Variant TAssocArray::Resolve(const String& Key) const {
  const int32_t hit = Lookup(Key);
  return hit < 0 ? Variant::Null() : FDataArray[static_cast<size_t>(hit)];
}

double TAssocArray::ResolveAsNumber(const String& Key) const {
  const int32_t hit = Lookup(Key);
  if (hit < 0) return 0;
  const Variant& v = FDataArray[static_cast<size_t>(hit)];
  switch (v.VarType()) {
    case TVarType::ShortInt: case TVarType::SmallInt: case TVarType::Integer: case TVarType::Int64:
    case TVarType::Byte: case TVarType::Word: case TVarType::LongWord:
    case TVarType::Single: case TVarType::Double: case TVarType::Currency:
      return v.ToDouble();
    case TVarType::String: {
      int32_t pos = 1;
      return ScanFPNum(v.StringValue(), true, 3, pos);
    }
    default:
      return 0;
  }
}

String TAssocArray::ResolveAsString(const String& Key) const {
  const int32_t hit = Lookup(Key);
  if (hit < 0) return String();
  const Variant& v = FDataArray[static_cast<size_t>(hit)];
  return v.IsNull() ? String() : v.ToString();
}

}  // namespace kyn
