// The XML form of TAssocArray.
#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "kyn/dstruct/assocarray.h"
#include "kyn/platform/numconv.h"
#include "kyn/streams/xmlescape.h"
#include "kyn/streams/xmltags.h"

namespace kyn {

namespace {

// Kind names in the order of TVarType.
constexpr const char* kTypeNames[] = {"empty",  "null",     "boolean", "shortint", "smallint", "integer",
                                      "int64",  "byte",     "word",    "longword", "uint64",   "single",
                                      "double", "currency", "date",    "string"};
constexpr int kTypeCount = sizeof kTypeNames / sizeof kTypeNames[0];
// The name table must reach exactly to String, because WriteToXMLStream indexes it by the value's
// VarType and ReadFromXMLStream turns a matched position back into a TVarType.
static_assert(kTypeCount == static_cast<int>(TVarType::String) + 1);

// Written as the sig attribute; the reader compares it case-insensitively and skips any assocarray
// element whose sig differs.
constexpr const char* kSignature = "Quarnelix";

std::string Ascii(StringView s) {
  std::string r;
  r.reserve(s.size());
  for (char16_t c : s) {
    // Any code unit above 127 replaces the whole result with one control byte, which both
    // from_chars and ParseCurrency reject, so non-ASCII text fails instead of being cut short.
    if (c > 127) return std::string("\x01");  // never a valid number
    r += static_cast<char>(c);
  }
  return r;
}

void AppendEscaped(std::string& out, StringView s) { out += StringToAnsi(XMLEscape(s)); }

// --------------------------------------------------------------- values

// A whole-text decimal integer of type T: digits with an optional "-" for
// signed types, checked against T's range.
template <typename T>
bool ParseInt(const String& Text, T& v) {
  // Unsigned kinds read into uint64_t and then check T's maximum: "300" for uint8_t parses but
  // fails because 300 > 255.
  if constexpr (std::is_unsigned_v<T>) {
    uint64_t x = 0;
    if (!ParseInteger(Text, x) || x > std::numeric_limits<T>::max()) return false;
    v = static_cast<T>(x);
  } else {
    // Empty text and a leading "+" are rejected here, and the range check stops "-129" for int8_t
    // because -129 is below -128.
    int64_t x = 0;
    if (Text.empty() || Text[0] == u'+' || !ParseInteger(Text, x) || x < std::numeric_limits<T>::min() ||
        x > std::numeric_limits<T>::max())
      return false;
    v = static_cast<T>(x);
  }
  return true;
}

template <typename T>
bool ParseFloat(const String& Text, T& v) {
  const std::string a = Ascii(Text);
  const auto r = std::from_chars(a.data(), a.data() + a.size(), v);
  // Success needs non-empty text, no error and every character consumed, so "1.5x" fails.
  return !a.empty() && r.ec == std::errc() && r.ptr == a.data() + a.size();
}

// "[-]digits[.d[d[d[d]]]]" to a count of 1/10000.
bool ParseCurrency(const String& Text, int64_t& Units) {
  const std::string a = Ascii(Text);
  size_t i = 0;
  const bool neg = !a.empty() && a[0] == '-';
  if (neg) ++i;
  uint64_t whole = 0, frac = 0;
  size_t digits = 0;
  for (; i < a.size() && a[i] >= '0' && a[i] <= '9'; ++i, ++digits) {
    if (whole > 922337203685477ull) return false;
    whole = whole * 10 + static_cast<uint64_t>(a[i] - '0');
  }
  if (digits == 0) return false;
  int fdigits = 0;
  if (i < a.size() && a[i] == '.') {
    for (++i; i < a.size() && a[i] >= '0' && a[i] <= '9'; ++i) {
      if (++fdigits > 4) return false;
      frac = frac * 10 + static_cast<uint64_t>(a[i] - '0');
    }
    if (fdigits == 0) return false;
  }
  if (i != a.size()) return false;
  // Scales the fraction to four digits: "12.5" gives whole 12 and frac 5, then 5000, so mag is
  // 12*10000 + 5000 = 125000 units.
  for (int k = fdigits; k < 4; ++k) frac *= 10;
  const uint64_t mag = whole * 10000 + frac;
  // A negative amount may be one unit larger, because the lowest int64_t has no positive
  // counterpart.
  if (mag > (neg ? 9223372036854775808ull : 9223372036854775807ull)) return false;
  Units = neg ? static_cast<int64_t>(0 - mag) : static_cast<int64_t>(mag);
  return true;
}

template <typename T>
bool IntVariant(const String& Text, Variant& v) {
  T x;
  if (!ParseInt(Text, x)) return false;
  v = Variant(x);
  return true;
}

bool ParseValue(TVarType Type, const String& Text, Variant& v) {
  switch (Type) {
    // Empty and Null ignore Text; the reader passes an empty string when val is absent, and
    // ValueText writes no val for these kinds.
    case TVarType::Empty: v = Variant(); return true;
    case TVarType::Null: v = Variant::Null(); return true;
    case TVarType::Boolean:
      // Only "1" and "0" are accepted, the two forms ValueText writes.
      if (Text == u"1") v = Variant(true);
      else if (Text == u"0") v = Variant(false);
      else return false;
      return true;
    case TVarType::ShortInt: return IntVariant<int8_t>(Text, v);
    case TVarType::SmallInt: return IntVariant<int16_t>(Text, v);
    case TVarType::Integer: return IntVariant<int32_t>(Text, v);
    case TVarType::Int64: return IntVariant<int64_t>(Text, v);
    case TVarType::Byte: return IntVariant<uint8_t>(Text, v);
    case TVarType::Word: return IntVariant<uint16_t>(Text, v);
    case TVarType::LongWord: return IntVariant<uint32_t>(Text, v);
    case TVarType::UInt64: return IntVariant<uint64_t>(Text, v);
    case TVarType::Single: {
      float f;
      if (!ParseFloat(Text, f)) return false;
      v = Variant(f);
      return true;
    }
    case TVarType::Double: case TVarType::Date: {
      double d;
      if (!ParseFloat(Text, d)) return false;
      // A date is read as a double and then wrapped as a date value.
      v = Type == TVarType::Date ? Variant::Date(d) : Variant(d);
      return true;
    }
    case TVarType::Currency: {
      int64_t units;
      if (!ParseCurrency(Text, units)) return false;
      v = Variant::FromCurrencyUnits(units);
      return true;
    }
    case TVarType::String: v = Variant(Text); return true;
  }
  // Reached only by a TVarType outside the listed kinds.
  return false;
}

std::string FloatText(double d, bool single) {
  char buf[64];
  // to_chars with no format gives the shortest text that reads back to the same value, so
  // ParseFloat restores it. A single is narrowed first, so 0.1f prints as "0.1" rather than the
  // longer text of its double value.
  const auto r = single ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(d))
                        : std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

// The val text of a value; false for the kinds that have none.
bool ValueText(const Variant& v, std::string& out) {
  switch (v.VarType()) {
    case TVarType::Empty: case TVarType::Null: return false;
    case TVarType::Boolean: out.assign(1, v.ToBool() ? '1' : '0'); return true;
    case TVarType::ShortInt: case TVarType::SmallInt: case TVarType::Integer: case TVarType::Int64:
      out = std::to_string(v.SignedValue());
      return true;
    case TVarType::Byte: case TVarType::Word: case TVarType::LongWord: case TVarType::UInt64:
      out = std::to_string(v.UnsignedValue());
      return true;
    case TVarType::Single: out = FloatText(v.FloatValue(), true); return true;
    case TVarType::Double: case TVarType::Date: out = FloatText(v.FloatValue(), false); return true;
    case TVarType::Currency: out = StringToAnsi(v.ToString()); return true;
    // Only strings need escaping; the numeric forms above contain no XML special characters.
    case TVarType::String: out.clear(); AppendEscaped(out, v.StringValue()); return true;
  }
  return false;
}

}  // namespace

int32_t TAssocArray::AddXMLAttributes(const String& Attributes) {
  std::vector<std::pair<String, String>> attrs;
  ParseXMLAttributes(Attributes, attrs);
  // Each pair goes through Add, so a repeated name overwrites the earlier value and every value is
  // stored as a string; the count returned includes such repeats.
  for (const auto& [name, value] : attrs) Add(name, Variant(value));
  return static_cast<int32_t>(attrs.size());
}

void TAssocArray::WriteToXMLStream(TStream& OutStream, bool CreateHeader, const String& DataID) const {
  // The whole document is built in memory and written with one WriteBuffer call; entries appear in
  // their stored order.
  std::string out;
  if (CreateHeader) out += "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n";
  out += "<!-- TAssocArray / Kyn Component Suite -->\r\n";
  out += "<assocarray sig=\"";
  out += kSignature;
  out += "\" vers=\"1.0\" id=\"";
  AppendEscaped(out, DataID);
  out += FIgnoreCase ? "\" ignorecase=\"1\">\r\n" : "\" ignorecase=\"0\">\r\n";
  std::string val;
  for (int32_t e = 0; e < FNEntries; ++e) {
    const Variant& v = FDataArray[static_cast<size_t>(e)];
    out += "  <entry key=\"";
    AppendEscaped(out, FKeyArray[static_cast<size_t>(e)]);
    out += "\" type=\"";
    // The kind name comes from the table by the value's VarType; the static_assert keeps the two
    // in step.
    out += kTypeNames[static_cast<int>(v.VarType())];
    out += '"';
    if (ValueText(v, val)) {
      out += " val=\"";
      out += val;
      out += '"';
    }
    out += " />\r\n";
  }
  out += "</assocarray>\r\n";
  OutStream.WriteBuffer(out.data(), static_cast<int64_t>(out.size()));
}

bool TAssocArray::ReadFromXMLStream(TStream& InStream, const String& DataID) {
  const String wantId = AsciiLowerCase(DataID);
  TXMLTag tag;
  // The start element.
  for (;;) {
    if (!ReadXMLTag(InStream, tag)) return false;
    // Skips tags until an assocarray start element with valid attributes, the signature and, when
    // DataID is non-empty, a case-insensitively equal id. The read fails if the stream ends first.
    if (tag.EndTag || tag.Name != u"assocarray" || !tag.AttributesValid) continue;
    const String* sig = tag.Attribute(u"sig");
    if (!sig || AsciiLowerCase(*sig) != u"quarnelix") continue;
    const String* id = tag.Attribute(u"id");
    if (!wantId.empty() && (!id || AsciiLowerCase(*id) != wantId)) continue;
    break;
  }
  bool ignoreCase = FIgnoreCase;
  // Any ignorecase value other than "0" turns case folding on; when the attribute is absent, the
  // current setting stays.
  if (const String* ic = tag.Attribute(u"ignorecase")) ignoreCase = *ic != u"0";

  std::vector<String> keys;
  std::vector<Variant> values;
  // A self-closing start element has no entries, so the array becomes empty.
  if (!tag.SelfClosing) {
    for (;;) {
      if (!ReadXMLTag(InStream, tag)) return false;
      if (tag.EndTag && tag.Name == u"assocarray") break;
      if (tag.EndTag || tag.Name != u"entry") continue;
      // Inside the element, other tags are skipped, but a malformed entry fails the whole read.
      // The array is only changed after the end tag, so a failure leaves it as it was.
      if (!tag.AttributesValid) return false;
      const String* key = tag.Attribute(u"key");
      const String* type = tag.Attribute(u"type");
      if (!key || !type) return false;
      int t = 0;
      const String typeName = AsciiLowerCase(*type);
      while (t < kTypeCount && typeName != Utf8ToString(kTypeNames[t])) ++t;
      if (t == kTypeCount) return false;
      const String* val = tag.Attribute(u"val");
      Variant v;
      if (!ParseValue(static_cast<TVarType>(t), val ? *val : String(), v)) return false;
      // Keys are kept exactly as read, not lower-cased as Add does, and duplicates are allowed;
      // KeyEquals folds case when it compares.
      keys.push_back(*key);
      values.push_back(std::move(v));
    }
  }

  FNEntries = static_cast<int32_t>(keys.size());
  FKeyArray = std::move(keys);
  FDataArray = std::move(values);
  // Adds granularity room beyond the entries read, as Add does when it grows the arrays.
  SetArrayLength(static_cast<size_t>(FNEntries) + static_cast<size_t>(std::max(FGranularity, 0)));
  // Assigned directly; the rebuild below groups the keys under the new comparison once.
  FIgnoreCase = ignoreCase;
  // The smallest power of two that is at least 16 and at least twice the entry count: 20 entries
  // give 16, then 32, then 64 slots.
  size_t slots = 16;
  while (slots < 2 * static_cast<size_t>(FNEntries)) slots *= 2;
  IndexRebuild(slots);
  return true;
}

}  // namespace kyn
