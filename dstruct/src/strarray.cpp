// TStringArray: storage, cells, rows, attributes and numbers.
#include "kyn/dstruct/strarray.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "strarray_impl.h"
#include "kyn/platform/numconv.h"
#include "kyn/stringl/strings.h"
#include "kyn/dstruct/strarray_rank.h"

namespace kyn {

namespace {

constexpr int32_t kPoolSize = 0x8000;
constexpr int32_t kMaxPools = 0xFFFF;
// Upper bound of cells (all columns x allocated rows) a resize accepts.
constexpr int64_t kMaxCells = int64_t{1} << 30;

[[noreturn]] void RaiseNoPool() {
  throw EKYNDStructError(u"Class TStringArray: out of memory (no room for another string pool)");
}

String Dec(int64_t v) { return Utf8ToString(std::to_string(v)); }

}  // namespace

namespace detail {

uint32_t EncodeCellText(StringView s, uint8_t (&out)[255]) {
  uint32_t n = 0;
  for (size_t i = 0; i < s.size() && n < 255; ++i) {
    const char16_t c = s[i];
    if (c < 0x80) {
      out[n++] = static_cast<uint8_t>(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) ++i;
    const int b = WideCharToAnsi(c);
    out[n++] = b < 0 ? '?' : static_cast<uint8_t>(b);
  }
  return n;
}

AnsiString EncodeCellText(StringView s) {
  uint8_t buf[255];
  // The text is truncated to the 255 bytes of the buffer, the most a cell can hold because its
  // length is stored in one byte.
  return AnsiString(reinterpret_cast<const char*>(buf), EncodeCellText(s, buf));
}

const std::array<uint8_t, 256>& StrArrayByteRank() {
  // Each byte is ranked by its wide character after A to Z are folded to lower case, so "A" and
  // "a" rank the same, as do any two bytes that widen to the same character. A rank is the 1-based
  // position among the distinct folded values in sorted order. The table is built once, on first
  // call.
  static const std::array<uint8_t, 256> ranks = [] {
    std::array<char16_t, 256> folded{};
    for (int b = 0; b < 256; ++b) {
      char16_t w = AnsiCharToWide(static_cast<unsigned char>(b));
      if (w >= u'A' && w <= u'Z') w = static_cast<char16_t>(w + 32);
      folded[b] = w;
    }
    std::array<char16_t, 256> sorted = folded;
    std::sort(sorted.begin(), sorted.end());
    const auto end = std::unique(sorted.begin(), sorted.end());
    std::array<uint8_t, 256> r{};
    for (int b = 0; b < 256; ++b)
      r[b] = static_cast<uint8_t>(std::lower_bound(sorted.begin(), end, folded[b]) - sorted.begin() + 1);
    return r;
  }();
  return ranks;
}

}  // namespace detail

// ---------------------------------------------------------------------------
// Construction

TStringArray::TStringArray(TComponent* AOwner) : TComponent(AOwner) {
  try {
    FRAllocated = 10;
    // Cell addresses for columns 0 and 1, with 10 allocated rows each. Address 0 means an empty
    // cell.
    FPoiArray.assign(2, std::vector<uint32_t>(10, 0));
    FSortIx.resize(10);
    for (int32_t i = 0; i < 10; ++i) FSortIx[i] = i + 1;
    FRowAttrib.assign(10, 0);
    FColAttrib.assign(1, 0);
    FStgPool.push_back(std::make_unique<TStringPool>());
    // Next free byte of pool 0, as a 1-based offset. FFirstFree and FStgPool always grow together,
    // one entry per pool.
    FFirstFree.assign(1, 1);
    FNumPoolAddr = 1;
  } catch (const std::bad_alloc&) {
    throw EKYNDStructError(u"Class TStringArray: failed to initialize (out of memory)");
  }
}

TStringArray::~TStringArray() = default;

void TStringArray::Changed() {
  // FEdits counts every edit, including those made without a notification, so a sort can tell
  // whether its handler touched the array.
  ++FEdits;
  if (FOnChange) FOnChange(this);
}

// ---------------------------------------------------------------------------
// Cells

int32_t TStringArray::StoredRow(int32_t r) const {
  // Maps a view row to the stored row that FSortIx gives it. The result is 0 for a view row
  // outside 1..FNRow or for an index entry outside that range, and every row accessor treats 0 as
  // "no row".
  if (r < 1 || r > FNRow) return 0;
  const int32_t s = FSortIx[r - 1];
  return s >= 1 && s <= FNRow ? s : 0;
}

const uint8_t* TStringArray::CellPtr(int32_t c, int32_t s) const {
  // An address holds the 1-based pool number in its high 16 bits and the 1-based offset in its low
  // 16 bits. The result points at the length byte, with the text following it. The caller must
  // pass a column and stored row that are in range.
  const uint32_t a = FPoiArray[c][s - 1];
  if (a == 0) return nullptr;
  return FStgPool[(a >> 16) - 1]->data() + (a & 0xFFFF) - 1;
}

void TStringArray::StoreText(int32_t c, int32_t s, const uint8_t* text, uint32_t len) {
  uint32_t& a = FPoiArray[c][s - 1];
  if (a != 0) {
    uint8_t* p = FStgPool[(a >> 16) - 1]->data() + (a & 0xFFFF) - 1;
    // The text is rewritten in place when the old slot is at least as long. The length byte then
    // shrinks, so the tail of the slot stays unused until packing. For example, a 10-byte cell set
    // to 4 bytes leaves 6 bytes idle, and a later 8-byte text no longer fits there.
    if (p[0] >= len) {
      p[0] = static_cast<uint8_t>(len);
      std::memmove(p + 1, text, len);
      return;
    }
  }
  const int32_t L = static_cast<int32_t>(len);
  const int32_t* ff = FFirstFree.data();
  // Pools only fill up between packings, so a pool that once had no room for
  // L bytes never gets it back: the search for L resumes where it last ended.
  int32_t& from = FFitFrom[len];
  for (int32_t p = from; p < FNumPoolAddr; ++p) {
    from = p;
    // The slot needs L+1 bytes (length byte plus text) starting at the 1-based offset ff[p]. The
    // test asks for strictly more than L bytes past it: with ff = 32700 and L = 67, 68 > 67
    // passes.
    if (kPoolSize - ff[p] > L) {
      const int32_t F = ff[p];
      uint8_t* dst = FStgPool[p]->data() + F - 1;
      dst[0] = static_cast<uint8_t>(len);
      std::memcpy(dst + 1, text, len);
      a = (static_cast<uint32_t>(p + 1) << 16) | static_cast<uint32_t>(F);
      // Text at offsets F..F+L, so the next free offset is F+L+1.
      FFirstFree[p] = F + L + 1;
      return;
    }
  }
  if (FNumPoolAddr >= kMaxPools) RaiseNoPool();
  Pool np;
  try {
    np = std::make_unique<TStringPool>();
    // Room is reserved before anything is appended, so the push_backs below cannot throw and leave
    // FStgPool and FFirstFree out of step.
    FStgPool.reserve(static_cast<size_t>(FNumPoolAddr) + 1);
    FFirstFree.reserve(static_cast<size_t>(FNumPoolAddr) + 1);
  } catch (const std::bad_alloc&) {
    RaiseNoPool();
  }
  (*np)[0] = static_cast<uint8_t>(len);
  std::memcpy(np->data() + 1, text, len);
  FStgPool.push_back(std::move(np));
  // The new pool holds the length byte and text at offsets 1..L+1.
  FFirstFree.push_back(L + 2);
  from = FNumPoolAddr;
  ++FNumPoolAddr;
  // FNumPoolAddr, already incremented, is the 1-based number of the new pool; the text sits at
  // offset 1.
  a = (static_cast<uint32_t>(FNumPoolAddr) << 16) | 1u;
}

String TStringArray::CellText(int32_t c, int32_t s) const {
  const uint8_t* p = CellPtr(c, s);
  if (!p) return {};
  // Each stored byte widens to one UTF-16 unit.
  String out(p[0], u'\0');
  for (uint32_t i = 0; i < p[0]; ++i) out[i] = AnsiCharToWide(p[1 + i]);
  return out;
}

String TStringArray::GetString(int32_t c, int32_t r) const {
  const int32_t s = StoredRow(r);
  // Columns run 0..FNCol while rows are 1-based view rows. Out-of-range access reads as empty and
  // never throws.
  if (s == 0 || c < 0 || c > FNCol) return {};
  return CellText(c, s);
}

AnsiString TStringArray::GetAnsiString(int32_t c, int32_t r) const {
  const int32_t s = StoredRow(r);
  if (s == 0 || c < 0 || c > FNCol) return {};
  const uint8_t* p = CellPtr(c, s);
  return p ? AnsiString(reinterpret_cast<const char*>(p + 1), p[0]) : AnsiString();
}

void TStringArray::SetAnsiString(int32_t c, int32_t r, std::string_view text) {
  const int32_t s = StoredRow(r);
  if (s == 0 || c < 0 || c > FNCol) return;
  StoreText(c, s, reinterpret_cast<const uint8_t*>(text.data()),
            static_cast<uint32_t>(std::min<size_t>(text.size(), 255)));
  Changed();
}

void TStringArray::SetString(int32_t c, int32_t r, StringView text) {
  const int32_t s = StoredRow(r);
  if (s == 0 || c < 0 || c > FNCol) return;
  uint8_t buf[255];
  StoreText(c, s, buf, detail::EncodeCellText(text, buf));
  Changed();
}

double TStringArray::GetAsNumber(int32_t c, int32_t r) const {
  const String raw = GetString(c, r);
  // Surrounding blanks are stripped and a decimal comma becomes a point, so " 3,5 " parses as 3.5.
  // A blank cell gives 0 rather than an error.
  const String t = ReplaceCharInString(StripLTBlanks(raw), u',', u'.');
  if (t.empty()) return 0;
  double v = 0;
  if (!ParseDecimalNumber(t, v))
    throw EKYNDStructError(u"Class TStringArray: invalid numeric string: [" + Dec(c) + u"," + Dec(r) + u"]: " + raw);
  return v;
}

int32_t TStringArray::GetAsInteger(int32_t c, int32_t r) const {
  const double v = GetAsNumber(c, r);
  // The value is clamped to ±2147483647 and then rounded by nearbyint in the current rounding
  // mode, which is ties to even by default, so 2.5 gives 2.
  if (v < -2147483647.0) return -2147483647;
  if (v > 2147483647.0) return 2147483647;
  return static_cast<int32_t>(std::nearbyint(v));
}

// ---------------------------------------------------------------------------
// Shape

void TStringArray::ResetIndex() {
  ++FEdits;
  // Every allocated entry is reset, not just the first FNRow, so rows added later within the
  // allocation start in identity order.
  for (size_t i = 0; i < FSortIx.size(); ++i) FSortIx[i] = static_cast<int32_t>(i + 1);
}

bool TStringArray::Reallocate(int32_t Nc, int32_t Nr, bool ResetIx) {
  const int64_t step = std::max(FAllocRowsBy, 1);
  // Rows are rounded up to a multiple of FAllocRowsBy. With a step of 10, Nr = 23 gives
  // (22/10+1)*10 = 30.
  const int64_t R = step * ((int64_t{Nr} - 1) / step + 1);
  // The column count includes column 0, hence Nc+1.
  if (R > std::numeric_limits<int32_t>::max() || (int64_t{Nc} + 1) * R > kMaxCells) return false;
  const int32_t keepRows = std::min(FNRow, Nr);
  const int32_t keepCols = std::min(FNCol, Nc);
  try {
    // All new arrays are built before any is swapped in, so a failed allocation returns false and
    // leaves the array unchanged.
    std::vector<std::vector<uint32_t>> cells(static_cast<size_t>(Nc) + 1);
    for (int32_t c = 0; c <= Nc; ++c) {
      cells[c].assign(static_cast<size_t>(R), 0);
      // Only the overlap of old and new shapes is kept, in stored order. Addresses still point
      // into the same pools, which this method leaves alone.
      if (c <= keepCols) std::copy_n(FPoiArray[c].begin(), keepRows, cells[c].begin());
    }
    std::vector<uint8_t> rowAttr(static_cast<size_t>(R), 0);
    std::copy_n(FRowAttrib.begin(), keepRows, rowAttr.begin());
    // Column attributes cover columns 1..Nc only; column 0 has none.
    std::vector<uint8_t> colAttr(static_cast<size_t>(Nc), 0);
    std::copy_n(FColAttrib.begin(), keepCols, colAttr.begin());
    std::vector<int32_t> ix(static_cast<size_t>(R));
    for (int64_t i = 0; i < R; ++i) ix[i] = static_cast<int32_t>(i + 1);
    if (!ResetIx) std::copy_n(FSortIx.begin(), keepRows, ix.begin());
    FPoiArray.swap(cells);
    FRowAttrib.swap(rowAttr);
    FColAttrib.swap(colAttr);
    FSortIx.swap(ix);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  FNCol = Nc;
  FNRow = Nr;
  FRAllocated = static_cast<int32_t>(R);
  return true;
}

// Empties stored rows Nr+1..N (cells and attributes) and sets N := Nr, or
// empties stored rows N+1..Nr when growing within the allocation.
void TStringArray::ShrinkRowsTo(int32_t Nr) {
  const int32_t lo = std::min(FNRow, Nr), hi = std::max(FNRow, Nr);
  // The texts of cleared cells stay in their pools until the next packing.
  for (auto& col : FPoiArray) std::fill(col.begin() + lo, col.begin() + hi, 0u);
  std::fill(FRowAttrib.begin() + lo, FRowAttrib.begin() + hi, uint8_t{0});
  FNRow = Nr;
}

bool TStringArray::Resize(int32_t Nc, int32_t Nr) {
  if (Nc == FNCol && Nr == FNRow) return true;
  if (Nc <= 0 || Nr <= 0) return false;
  // A change in column count, or growth past the allocation, needs new arrays. Otherwise the rows
  // change in place.
  if (Nc != FNCol || Nr > FRAllocated) {
    if (!Reallocate(Nc, Nr, true)) {
      Changed();
      return false;
    }
  } else {
    ShrinkRowsTo(Nr);
  }
  // On success the index always returns to identity order, so any sorted view is lost.
  ResetIndex();
  Changed();
  return true;
}

int32_t TStringArray::AddRow() {
  if (FNRow < std::numeric_limits<int32_t>::max()) SetNrOfRows(FNRow + 1);
  return FNRow;
}

void TStringArray::InsertRow(int32_t r) {
  // The new empty row goes before view row r; an r outside 1..FNRow does nothing.
  if (r < 1 || r > FNRow || FNRow == std::numeric_limits<int32_t>::max()) return;
  const int32_t p = FSortIx[r - 1];
  if (p < 1 || p > FNRow) return;
  const int32_t N = FNRow;
  if (N + 1 > FRAllocated) {
    if (!Reallocate(FNCol, N + 1, false)) return;
  } else {
    ShrinkRowsTo(N + 1);
  }
  FSortIx[N] = N + 1;
  Changed();
  // Stored rows p..N move down by one; stored row p becomes the empty row.
  for (auto& col : FPoiArray) {
    std::copy_backward(col.begin() + (p - 1), col.begin() + N, col.begin() + N + 1);
    col[p - 1] = 0;
  }
  std::copy_backward(FRowAttrib.begin() + (p - 1), FRowAttrib.begin() + N, FRowAttrib.begin() + N + 1);
  FRowAttrib[p - 1] = 0;
  // Worked case: N=3, FSortIx {3,1,2}, r=2 gives p=1. After the shift, this renumbering gives
  // {4,2,3,4}. The loop below gives {4,2,2,3}, and setting entry r gives {4,1,2,3}. View rows 1, 3
  // and 4 keep their old texts, and view row 2 is the empty row.
  for (int32_t i = 0; i < N; ++i)
    if (FSortIx[i] >= p) ++FSortIx[i];
  for (int32_t i = N; i >= r; --i) FSortIx[i] = FSortIx[i - 1];
  FSortIx[r - 1] = p;
  // One notification per cell and one for the attribute of the new row.
  for (int32_t c = 0; c <= FNCol + 1; ++c) Changed();
}

void TStringArray::RemoveRow(int32_t r) {
  const int32_t p = StoredRow(r);
  if (p == 0) return;
  const int32_t N = FNRow;
  // With a single row the row is emptied, not removed, so the count never drops below 1.
  if (N == 1) {
    for (auto& col : FPoiArray) col[p - 1] = 0;
    FRowAttrib[p - 1] = 0;
    Changed();
    return;
  }
  for (auto& col : FPoiArray) std::copy(col.begin() + p, col.begin() + N, col.begin() + (p - 1));
  std::copy(FRowAttrib.begin() + p, FRowAttrib.begin() + N, FRowAttrib.begin() + (p - 1));
  std::copy(FSortIx.begin() + r, FSortIx.begin() + N, FSortIx.begin() + (r - 1));
  // The freed index slot beyond the new count gets the identity value, as ResetIndex would give
  // it.
  FSortIx[N - 1] = N;
  for (int32_t i = 0; i < N - 1; ++i)
    if (FSortIx[i] > p) --FSortIx[i];
  for (auto& col : FPoiArray) col[N - 1] = 0;
  FRowAttrib[N - 1] = 0;
  FNRow = N - 1;
  Changed();
}

void TStringArray::CopyRow(int32_t Source, int32_t Target) {
  if (StoredRow(Source) == 0 || StoredRow(Target) == 0) return;
  // The copy is byte for byte, so no text is re-encoded. Each cell and the attribute send their
  // own notification.
  for (int32_t c = 0; c <= FNCol; ++c) SetAnsiString(c, Target, GetAnsiString(c, Source));
  SetRowAttrib(Target, GetRowAttrib(Source));
}

void TStringArray::Clear() {
  for (auto& col : FPoiArray) std::fill(col.begin(), col.begin() + FNRow, 0u);
  ResetIndex();
  std::fill(FRowAttrib.begin(), FRowAttrib.begin() + FNRow, uint8_t{0});
  std::fill(FColAttrib.begin(), FColAttrib.end(), uint8_t{0});
  // All pools but the first are released, and the first is rewound to offset 1. The shape stays
  // the same and no notification is sent.
  FStgPool.resize(1);
  FFirstFree.resize(1);
  FNumPoolAddr = 1;
  FFirstFree[0] = 1;
  FFitFrom.fill(0);
}

void TStringArray::Fill(StringView s) {
  if (s.empty()) {
    Clear();
    return;
  }
  // The text is encoded once and then written to every cell, columns 0..FNCol, with one
  // notification per cell.
  const AnsiString a = detail::EncodeCellText(s);
  for (int32_t c = 0; c <= FNCol; ++c)
    for (int32_t r = 1; r <= FNRow; ++r) SetAnsiString(c, r, a);
}

namespace {
bool Blank(const uint8_t* p) {
  // An empty cell, or one holding only spaces, counts as blank.
  if (!p) return true;
  for (uint32_t i = 1; i <= p[0]; ++i)
    if (p[i] != ' ') return false;
  return true;
}
}  // namespace

bool TStringArray::ColumnEmpty(int32_t ACol) const {
  // A column outside 0..FNCol counts as empty.
  if (ACol < 0 || ACol > FNCol) return true;
  for (int32_t r = 1; r <= FNRow; ++r) {
    const int32_t s = StoredRow(r);
    if (s != 0 && !Blank(CellPtr(ACol, s))) return false;
  }
  return true;
}

bool TStringArray::RowEmpty(int32_t ARow) const {
  const int32_t s = StoredRow(ARow);
  if (s == 0) return true;
  // Column 0 is not checked here, unlike in ColumnEmpty.
  for (int32_t c = 1; c <= FNCol; ++c)
    if (!Blank(CellPtr(c, s))) return false;
  return true;
}

uint8_t TStringArray::GetRowAttrib(int32_t r) const {
  const int32_t s = StoredRow(r);
  return s == 0 ? 0 : FRowAttrib[s - 1];
}

void TStringArray::SetRowAttrib(int32_t r, uint8_t b) {
  const int32_t s = StoredRow(r);
  if (s == 0) return;
  FRowAttrib[s - 1] = b;
  Changed();
}

// Attributes are stored at index c-1 for columns 1..FNCol; any other column reads 0.
uint8_t TStringArray::GetColAttrib(int32_t c) const { return c >= 1 && c <= FNCol ? FColAttrib[c - 1] : 0; }

void TStringArray::SetColAttrib(int32_t c, uint8_t b) {
  if (c < 1 || c > FNCol) return;
  FColAttrib[c - 1] = b;
  Changed();
}

// ---------------------------------------------------------------------------
// Garbage collection

// Packs pool by pool with one pass over all cells per pool; used when the
// bucket lists of the faster path cannot be allocated.
void TStringArray::GarbageCollectionByScan(TStringPool& scratch) {
  // The cost is pools × cells. Each pool is packed into scratch and then copied back, so scratch
  // is free again for the next pool.
  for (int32_t p = 1; p <= FNumPoolAddr; ++p) {
    TStringPool& pool = *FStgPool[p - 1];
    int32_t off = 1;
    for (auto& col : FPoiArray)
      for (int32_t s = 0; s < FNRow; ++s) {
        uint32_t& a = col[s];
        if (a == 0 || static_cast<int32_t>(a >> 16) != p) continue;
        const uint8_t* src = pool.data() + (a & 0xFFFF) - 1;
        const int32_t len = src[0];
        std::memcpy(scratch.data() + off - 1, src, static_cast<size_t>(len) + 1);
        a = (static_cast<uint32_t>(p) << 16) | static_cast<uint32_t>(off);
        off += len + 1;
      }
    std::memcpy(pool.data(), scratch.data(), static_cast<size_t>(off - 1));
    FFirstFree[p - 1] = off;
  }
  // The pools have room again, so every length search restarts at pool 0.
  FFitFrom.fill(0);
}

void TStringArray::GarbageCollection() {
  Pool scratch;
  try {
    scratch = std::make_unique<TStringPool>();
  } catch (const std::bad_alloc&) {
    return;  // nothing to pack into; the pools stay as they are
  }
  // Bucket the cells by pool, keeping the order column 0..n, stored row 1..N
  // within each pool, then pack each pool in that order: the same layout as
  // one scan over all cells per pool, in one scan overall.
  std::vector<uint32_t> start;
  std::vector<uint32_t*> order;
  try {
    start.assign(static_cast<size_t>(FNumPoolAddr) + 2, 0);
    size_t total = 0;
    for (auto& col : FPoiArray)
      for (int32_t s = 0; s < FNRow; ++s)
        if (col[s] != 0) {
          // Counts go in at pool number + 1, so the running sum below makes start[p] the first
          // slot of 1-based pool p. With pool 1 holding 3 cells and pool 2 holding 2, the counts
          // [0,0,3,2] become [0,0,3,5].
          ++start[(col[s] >> 16) + 1];
          ++total;
        }
    order.resize(total);
  } catch (const std::bad_alloc&) {
    GarbageCollectionByScan(*scratch);
    return;
  }
  for (size_t p = 1; p < start.size(); ++p) start[p] += start[p - 1];
  std::vector<uint32_t> next;
  try {
    // next holds the fill position of each pool; filling it in scan order keeps column 0..n,
    // stored row 1..N within a pool.
    next.assign(start.begin(), start.end() - 1);
  } catch (const std::bad_alloc&) {
    GarbageCollectionByScan(*scratch);
    return;
  }
  for (auto& col : FPoiArray)
    for (int32_t s = 0; s < FNRow; ++s)
      if (col[s] != 0) order[next[col[s] >> 16]++] = &col[s];
  for (int32_t p = 1; p <= FNumPoolAddr; ++p) {
    const TStringPool& pool = *FStgPool[p - 1];
    int32_t off = 1;
    for (uint32_t i = start[p]; i < start[p + 1]; ++i) {
      uint32_t& a = *order[i];
      const uint8_t* src = pool.data() + (a & 0xFFFF) - 1;
      const int32_t len = src[0];
      if (off + len > kPoolSize) {  // cannot happen while no two cells share an address
        a = 0;
        continue;
      }
      std::memcpy(scratch->data() + off - 1, src, static_cast<size_t>(len) + 1);
      a = (static_cast<uint32_t>(p) << 16) | static_cast<uint32_t>(off);
      off += len + 1;
    }
    // The packed scratch becomes the pool, and the old pool becomes scratch for the next pool, so
    // nothing is copied back.
    std::swap(FStgPool[p - 1], scratch);
    FFirstFree[p - 1] = off;
  }
  FFitFrom.fill(0);
}

}  // namespace kyn
