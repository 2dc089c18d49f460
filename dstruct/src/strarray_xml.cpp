// TStringArray: the XML element "strarray" (layout in strarray.h).
#include <cstring>
#include <string>
#include <vector>

#include "kyn/dstruct/strarray.h"
#include "kyn/platform/numconv.h"
#include "kyn/streams/xmlescape.h"
#include "kyn/streams/xmltags.h"
#include "kyn/stringl/strings.h"
#include "strarray_impl.h"

namespace kyn {

namespace {

// The value written into the sig attribute of every element this file produces; IsStartTag accepts
// a start tag only when its sig, stripped of blanks, matches this ignoring ASCII case, so an
// element with another signature is skipped while scanning.
constexpr char16_t kSignature[] = u"Quarnelix";

// Every number the writer emits goes through std::to_string, so attributes hold plain decimal
// digits with a leading minus only for negatives, which Count on the reading side accepts back.
String Dec(int64_t v) { return Utf8ToString(std::to_string(v)); }

// A non-negative decimal attribute (blanks around it allowed), -1 when
// absent or malformed.
int64_t Count(const TXMLTag& Tag, StringView Name) {
  const String* v = Tag.Attribute(Name);
  if (!v) return -1;
  const String t = StripLTBlanks(*v);
  int64_t x = 0;
  // Rejecting a leading sign before ParseInteger means a successful result is never negative, so
  // -1 stays an unambiguous failure marker: "-1", "+1", "" and a missing attribute all yield -1.
  if (t.empty() || t[0] < u'0' || t[0] > u'9' || !ParseInteger(t, x)) return -1;
  return x;
}

// Matches a start or self-closing tag named exactly "strarray", with the name compared
// case-sensitively. The id comparison lowers and strips only the tag's side, so callers must pass
// id already stripped and lowered, as ReadFromOpenXMLFile does. An empty id accepts any id and
// also an element without one.
bool IsStartTag(const TXMLTag& Tag, const String& id) {
  if (Tag.EndTag || Tag.Name != u"strarray") return false;
  const String* sig = Tag.Attribute(u"sig");
  if (!sig || AsciiLowerCase(StripLTBlanks(*sig)) != AsciiLowerCase(kSignature)) return false;
  if (id.empty()) return true;
  const String* v = Tag.Attribute(u"id");
  return v && AsciiLowerCase(StripLTBlanks(*v)) == id;
}

}  // namespace

// Writes the optional header, a blank line, a comment, then size, nonzero column and row
// attributes, and nonempty cells. Zero attributes and empty cells are omitted, and the reader then
// leaves those places as the fresh array has them. The reader collects everything before applying
// it, so the order of these child elements does not matter to it.
void TStringArray::WriteToOpenXMLFile(TTextFile& f, bool CreateHeader, const String& DataID) const {
  if (CreateHeader) f.WriteLn(u"<?xml version=\"1.0\"?>");
  f.WriteLn();
  f.WriteLn(u"<!-- TStringArray / Kyn Component Suite -->");
  f.WriteLn(u"<strarray sig=\"" + String(kSignature) + u"\" vers=\"1.0\" id=\"" + XMLEscape(DataID) + u"\">");
  f.WriteLn(u"  <size cols=\"" + Dec(FNCol) + u"\" rows=\"" + Dec(FNRow) + u"\" />");
  for (int32_t c = 1; c <= FNCol; ++c)
    if (GetColAttrib(c) != 0)
      f.WriteLn(u"  <colattr c=\"" + Dec(c) + u"\" val=\"" + Dec(GetColAttrib(c)) + u"\" />");
  for (int32_t r = 1; r <= FNRow; ++r)
    if (GetRowAttrib(r) != 0)
      f.WriteLn(u"  <rowattr r=\"" + Dec(r) + u"\" val=\"" + Dec(GetRowAttrib(r)) + u"\" />");
  // Rows start at 1 but columns start at 0, so column 0 is saved too; this matches the reader's
  // test of cellC >= 0 and cellR >= 1. For example, a 2x1 array with text only at (0,1) and (2,1)
  // gives exactly two cell lines.
  for (int32_t r = 1; r <= FNRow; ++r)
    for (int32_t c = 0; c <= FNCol; ++c) {
      const String t = GetString(c, r);
      if (!t.empty())
        f.WriteLn(u"  <cell c=\"" + Dec(c) + u"\" r=\"" + Dec(r) + u"\">" + XMLEscape(t) + u"</cell>");
    }
  f.WriteLn(u"</strarray>");
}

// Scans tags until a matching start tag and returns false if input ends first. All children are
// gathered into local vectors, and the object is touched only after the whole element and its size
// have passed every check, so any false return leaves the current contents as they were.
bool TStringArray::ReadFromOpenXMLFile(TTextFile& f, const String& DataID) {
  const String id = AsciiLowerCase(StripLTBlanks(DataID));
  TXMLTag tag;
  do
    if (!ReadXMLTag(f, tag)) return false;
  while (!IsStartTag(tag, id));
  // A self-closing strarray element cannot contain a size element, so it is refused here rather
  // than scanned further.
  if (tag.SelfClosing) return false;

  struct Cell {
    int32_t c, r;
    AnsiString text;
  };
  // -1 means no valid size seen yet; a later size element replaces an earlier one, and a malformed
  // attribute turns its value back into -1.
  int64_t cols = -1, rows = -1;
  std::vector<Cell> cells;
  std::vector<std::pair<int32_t, uint8_t>> rowAttr, colAttr;
  bool inCell = false;  // after the start tag of a valid cell element
  int64_t cellC = 0, cellR = 0;
  bool ended = false;
  while (!ended) {
    if (!ReadXMLTag(f, tag)) return false;
    // This must be computed before inCell is cleared: cell text counts only when the tag right
    // after a valid cell start tag is its end tag. Any tag in between drops that cell, and its
    // text is taken from the end tag's Text.
    const bool cellText = inCell && tag.EndTag && tag.Name == u"cell";
    inCell = false;
    if (tag.EndTag) {
      // End tags of other names, and start tags of unknown names, are ignored, so extra elements
      // inside strarray do no harm.
      if (tag.Name == u"strarray") ended = true;
      else if (cellText)
        cells.push_back({static_cast<int32_t>(cellC), static_cast<int32_t>(cellR), detail::EncodeCellText(tag.Text)});
    } else if (tag.Name == u"size") {
      cols = Count(tag, u"cols");
      rows = Count(tag, u"rows");
    } else if (tag.Name == u"cell") {
      cellC = Count(tag, u"c");
      cellR = Count(tag, u"r");
      // Only the int32 range is checked here; the check against the array's size has to wait,
      // because the size element may come after the cells.
      inCell = !tag.SelfClosing && cellC >= 0 && cellR >= 1 && cellC <= INT32_MAX && cellR <= INT32_MAX;
    } else if (tag.Name == u"rowattr" || tag.Name == u"colattr") {
      const int64_t k = Count(tag, tag.Name == u"rowattr" ? u"r" : u"c"), v = Count(tag, u"val");
      // Indexes must be 1..INT32_MAX and values must fit a byte, 0..255; a pair outside these
      // ranges is dropped without failing the read.
      if (k >= 1 && k <= INT32_MAX && v >= 0 && v <= 255)
        (tag.Name == u"rowattr" ? rowAttr : colAttr).emplace_back(static_cast<int32_t>(k), static_cast<uint8_t>(v));
    }
  }
  // The end tag's line end belongs to it.
  if (!f.Eof() && f.Eoln()) f.ReadLn();
  // (cols + 1) * rows counts column 0 as well. With both values at most INT32_MAX, the product
  // stays below 2^62 and cannot overflow int64. For example, cols=3 and rows=2 gives 8 cells,
  // which is compared with FXMLMaxCells.
  if (cols < 1 || rows < 1 || cols > INT32_MAX || rows > INT32_MAX || (cols + 1) * rows > FXMLMaxCells) return false;

  // Build the new contents aside, then take them over whole.
  TStringArray tmp(nullptr);
  // The replacement keeps this array's growth step, because tmp's own members become this object's
  // members in the swaps below.
  tmp.SetAllocRowsBy(FAllocRowsBy);
  if (!tmp.Resize(static_cast<int32_t>(cols), static_cast<int32_t>(rows))) return false;
  // Cells beyond the declared size are dropped, not treated as errors.
  for (const Cell& c : cells)
    if (c.c <= tmp.FNCol && c.r <= tmp.FNRow)
      tmp.StoreText(c.c, c.r, reinterpret_cast<const uint8_t*>(c.text.data()), static_cast<uint32_t>(c.text.size()));
  // The attribute vectors are zero-based while file indexes start at 1, hence r - 1 and c - 1.
  for (const auto& [r, v] : rowAttr)
    if (r <= tmp.FNRow) tmp.FRowAttrib[r - 1] = v;
  for (const auto& [c, v] : colAttr)
    if (c <= tmp.FNCol) tmp.FColAttrib[c - 1] = v;
  // Every member is exchanged rather than copied, so tmp is destroyed at return holding the old
  // contents. Changed is called only on success, after the new contents are in place.
  std::swap(FNCol, tmp.FNCol);
  std::swap(FNRow, tmp.FNRow);
  std::swap(FRAllocated, tmp.FRAllocated);
  std::swap(FNumPoolAddr, tmp.FNumPoolAddr);
  FFirstFree.swap(tmp.FFirstFree);
  FPoiArray.swap(tmp.FPoiArray);
  FSortIx.swap(tmp.FSortIx);
  FStgPool.swap(tmp.FStgPool);
  FRowAttrib.swap(tmp.FRowAttrib);
  FColAttrib.swap(tmp.FColAttrib);
  FFitFrom = tmp.FFitFrom;
  Changed();
  return true;
}

void TStringArray::SaveAsXMLFile(const String& FName, const String& DataID) const {
  TTextFile f;
  f.Rewrite(FName);
  WriteToOpenXMLFile(f, true, DataID);
  f.Close();
}

// The file is closed whether or not the read found a valid element; the result alone tells the
// caller.
bool TStringArray::LoadFromXMLFile(const String& FName, const String& DataID) {
  TTextFile f;
  f.Reset(FName);
  const bool ok = ReadFromOpenXMLFile(f, DataID);
  f.Close();
  return ok;
}

}  // namespace kyn
