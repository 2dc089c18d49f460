// TStringArray: comb sort over the sort index (vectorised where the CPU
// allows), the index operations and the searches.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define KYN_STRARRAY_AVX2 1
#else
#define KYN_STRARRAY_AVX2 0
#endif

#include "kyn/dstruct/strarray.h"
#include "strarray_impl.h"
#include "kyn/dstruct/strarray_rank.h"

namespace kyn {

namespace {

int64_t NextGap(int64_t g) {
  const int64_t n = (10 * g) / 13;
  return n == 0 ? 1 : n;
}

// Compares two cells (nullptr = empty) by byte rank from position `from` on;
// a proper prefix sorts first.
int CompareRanked(const uint8_t* a, const uint8_t* b, uint32_t from, const std::array<uint8_t, 256>& rank) {
  const uint32_t la = a ? a[0] : 0, lb = b ? b[0] : 0;
  const uint32_t n = std::min(la, lb);
  for (uint32_t i = from; i < n; ++i) {
    const uint8_t ra = rank[a[1 + i]], rb = rank[b[1 + i]];
    if (ra != rb) return ra < rb ? -1 : 1;
  }
  return la == lb ? 0 : (la < lb ? -1 : 1);
}

// The first 8 ranks of a cell packed big-endian, 0 behind its end.
uint64_t RankPrefix(const uint8_t* p, const std::array<uint8_t, 256>& rank) {
  uint64_t k = 0;
  const uint32_t len = p ? std::min<uint32_t>(p[0], 8) : 0;
  for (uint32_t i = 0; i < 8; ++i) k = (k << 8) | (i < len ? rank[p[1 + i]] : 0u);
  return k;
}

// Order of two entries with equal rank prefixes, given the prefix and both
// stored rows; a reference to the sort's own comparison.
class TieFn {
 public:
  template <class F>
  explicit TieFn(const F& f)
      : obj_(&f),
        fn_([](const void* o, uint64_t k, int32_t x, int32_t y) { return (*static_cast<const F*>(o))(k, x, y); }) {}
  int operator()(uint64_t key, int32_t x, int32_t y) const { return fn_(obj_, key, x, y); }

 private:
  const void* obj_;
  int (*fn_)(const void*, uint64_t, int32_t, int32_t);
};

// One comb-sort step for i in [lo, hi), in order: entries i and i+g are
// exchanged when they are out of order. True when any pair was exchanged.
template <bool Asc>
bool CombRange(uint64_t* k, int32_t* r, int64_t lo, int64_t hi, int64_t g, const TieFn& tie) {
  bool swapped = false;
  for (int64_t i = lo; i < hi; ++i) {
    const uint64_t x = k[i], y = k[i + g];
    const int32_t rx = r[i], ry = r[i + g];
    bool sw;
    if (x != y) {
      sw = Asc ? x > y : x < y;
    } else {
      const int c = tie(x, rx, ry);
      sw = Asc ? c > 0 : c < 0;
    }
    k[i] = sw ? y : x;
    k[i + g] = sw ? x : y;
    r[i] = sw ? ry : rx;
    r[i + g] = sw ? rx : ry;
    swapped |= sw;
  }
  return swapped;
}

// One full pass with gap g over n entries.
using CombPassFn = bool (*)(uint64_t* k, int32_t* r, int64_t n, int64_t g, bool ascending, const TieFn& tie);

bool CombPassPlain(uint64_t* k, int32_t* r, int64_t n, int64_t g, bool ascending, const TieFn& tie) {
  return ascending ? CombRange<true>(k, r, 0, n - g, g, tie) : CombRange<false>(k, r, 0, n - g, g, tie);
}

#if KYN_STRARRAY_AVX2
// The pass in runs of g consecutive i: within a run the pairs (i, i+g) share
// no entry, so their order does not matter and four are compared at once
// (any gap from 4 on). Equal prefixes are left to the scalar tie-break after
// the run. Every group of four is written back, exchanged or not: whether a
// group holds an exchange is close to a coin toss in the early passes, and a
// branch on it costs more than the stores.
template <bool Asc>
__attribute__((target("avx2"))) bool CombPassAvx2(uint64_t* k, int32_t* r, int64_t n, int64_t g,
                                                  const TieFn& tie) {
  const int64_t end = n - g;
  if (g < 4) return CombRange<Asc>(k, r, 0, end, g, tie);
  const __m256i sign = _mm256_set1_epi64x(std::numeric_limits<int64_t>::min());
  const __m256i low32 = _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6);
  bool swapped = false;
  __m256i any = _mm256_setzero_si256();
  for (int64_t lo = 0; lo < end; lo += g) {
    const int64_t hi = std::min(lo + g, end);
    __m256i eq = _mm256_setzero_si256();
    int64_t i = lo;
    for (; i + 4 <= hi; i += 4) {
      auto* px = reinterpret_cast<__m256i*>(k + i);
      auto* py = reinterpret_cast<__m256i*>(k + i + g);
      const __m256i x = _mm256_loadu_si256(px), y = _mm256_loadu_si256(py);
      const __m256i xs = _mm256_xor_si256(x, sign), ys = _mm256_xor_si256(y, sign);
      const __m256i sw = Asc ? _mm256_cmpgt_epi64(xs, ys) : _mm256_cmpgt_epi64(ys, xs);
      eq = _mm256_or_si256(eq, _mm256_cmpeq_epi64(x, y));
      any = _mm256_or_si256(any, sw);
      _mm256_storeu_si256(px, _mm256_blendv_epi8(x, y, sw));
      _mm256_storeu_si256(py, _mm256_blendv_epi8(y, x, sw));
      const __m128i m = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(sw, low32));
      auto* qx = reinterpret_cast<__m128i*>(r + i);
      auto* qy = reinterpret_cast<__m128i*>(r + i + g);
      const __m128i rx = _mm_loadu_si128(qx), ry = _mm_loadu_si128(qy);
      _mm_storeu_si128(qx, _mm_blendv_epi8(rx, ry, m));
      _mm_storeu_si128(qy, _mm_blendv_epi8(ry, rx, m));
    }
    if (i < hi) swapped |= CombRange<Asc>(k, r, i, hi, g, tie);
    if (!_mm256_testz_si256(eq, eq))
      for (int64_t j = lo; j < i; ++j)
        if (k[j] == k[j + g]) swapped |= CombRange<Asc>(k, r, j, j + 1, g, tie);
  }
  return swapped || !_mm256_testz_si256(any, any);
}

bool CombPassVec(uint64_t* k, int32_t* r, int64_t n, int64_t g, bool ascending, const TieFn& tie) {
  return ascending ? CombPassAvx2<true>(k, r, n, g, tie) : CombPassAvx2<false>(k, r, n, g, tie);
}
#endif

CombPassFn PickCombPass() {
#if KYN_STRARRAY_AVX2
  static const CombPassFn pass = __builtin_cpu_supports("avx2") ? CombPassVec : CombPassPlain;
  return pass;
#else
  return CombPassPlain;
#endif
}

}  // namespace

void TStringArray::ReportPercent(int64_t done, int64_t T) {
  if (!FOnPercentDone) return;
  const long double q = static_cast<long double>(done) / static_cast<long double>(T) * 100.0L;
  FOnPercentDone(this, static_cast<int32_t>(std::nearbyint(static_cast<double>(q))));
}

String TStringArray::BeforeSortExchange(const String& CellText) {
  String result = CellText;
  if (FOnBefSortExc) FOnBefSortExc(this, CellText, result);
  return result;
}

void TStringArray::Sort(int32_t Col, int32_t ColSec, bool Ascending) {
  if (FOnPercentDone) FOnPercentDone(this, 0);
  const int64_t N = FNRow;
  int64_t T = 0;
  for (int64_t g = N;;) {
    g = NextGap(g);
    T += N - g;
    if (g == 1) break;
  }
  T += N;
  if (N > 1) {
    if (FOnBefSortExc || !SortFast(Col, ColSec, Ascending, T)) SortWithCallback(Col, ColSec, Ascending, T, N, 0);
    Changed();
  }
  if (FOnPercentDone) FOnPercentDone(this, 100);
}

// Comparison texts through OnBeforeSortExchange, on the index itself.
void TStringArray::SortWithCallback(int32_t Col, int32_t ColSec, bool Ascending, int64_t T, int64_t g,
                                    int64_t done) {
  const int64_t N = FNRow;
  auto key = [&](int32_t c, int32_t view) {
    const int32_t s = StoredRow(view);
    const bool valid = c >= 0 && c <= FNCol && s != 0;
    return AsciiLowerCase(BeforeSortExchange(valid ? CellText(c, s) : String()));
  };
  bool swapped;
  do {
    g = NextGap(g);
    swapped = false;
    for (int64_t i = 1; i + g <= N; ++i) {
      const int32_t a = static_cast<int32_t>(i), b = static_cast<int32_t>(i + g);
      const String ka = key(Col, a), kb = key(Col, b);
      int cmp = ka.compare(kb);
      if (cmp == 0 && ColSec > 0) {
        const String sa = key(ColSec, a), sb = key(ColSec, b);
        cmp = sa.compare(sb);
      }
      // A handler that resized the array ends the sort.
      if (FNRow != N) return;
      if (Ascending ? cmp > 0 : cmp < 0) {
        std::swap(FSortIx[a - 1], FSortIx[b - 1]);
        swapped = true;
      }
      ++done;
    }
    ReportPercent(done, T);
    if (FNRow != N) return;
  } while (g != 1 || swapped);
}

// The same comb sort on (rank prefix, stored row) pairs kept in two arrays:
// comparisons read the 8-bit cells through the byte ranks and allocate
// nothing. The index is written back after the last pass, and after every
// pass when a progress handler is set; when that handler changes the array,
// the passes left run in SortWithCallback. False when the pairs cannot be
// allocated.
bool TStringArray::SortFast(int32_t Col, int32_t ColSec, bool Ascending, int64_t T) {
  const int64_t N = FNRow;
  std::vector<uint64_t> keys;
  std::vector<int32_t> rows;
  try {
    keys.resize(static_cast<size_t>(N));
    rows.resize(static_cast<size_t>(N));
  } catch (const std::bad_alloc&) {
    return false;
  }
  const auto& rank = detail::StrArrayByteRank();
  const bool colOk = Col >= 0 && Col <= FNCol;
  const bool secOk = ColSec > 0 && ColSec <= FNCol;
  for (int64_t i = 0; i < N; ++i) {
    const int32_t s = StoredRow(static_cast<int32_t>(i + 1));
    rows[i] = s;
    keys[i] = colOk && s != 0 ? RankPrefix(CellPtr(Col, s), rank) : 0;
  }
  auto cell = [&](bool ok, int32_t c, int32_t s) -> const uint8_t* { return ok && s != 0 ? CellPtr(c, s) : nullptr; };
  // Order of two entries whose rank prefixes are equal.
  auto tie = [&](uint64_t key, int32_t rx, int32_t ry) {
    int cmp = 0;
    // Equal prefixes: only texts longer than 8 can still differ.
    if ((key & 0xFF) != 0) cmp = CompareRanked(cell(colOk, Col, rx), cell(colOk, Col, ry), 8, rank);
    if (cmp == 0 && secOk) cmp = CompareRanked(cell(true, ColSec, rx), cell(true, ColSec, ry), 0, rank);
    return cmp;
  };
  const TieFn tieFn(tie);
  const CombPassFn pass = PickCombPass();
  int64_t g = N, done = 0;
  bool swapped;
  do {
    g = NextGap(g);
    swapped = pass(keys.data(), rows.data(), N, g, Ascending, tieFn);
    done += N - g;
    if (FOnPercentDone) {
      // The handler sees the order of the pass just finished.
      std::copy_n(rows.begin(), N, FSortIx.begin());
      const uint64_t edits = FEdits;
      ReportPercent(done, T);
      if (FNRow != N) return true;  // the handler resized the array
      if (FEdits != edits) {
        // The handler changed cells or the index: the keys taken at the start
        // no longer hold. The passes left compare the cells as they are now.
        if (g != 1 || swapped) SortWithCallback(Col, ColSec, Ascending, T, g, done);
        return true;
      }
    }
  } while (g != 1 || swapped);
  std::copy_n(rows.begin(), N, FSortIx.begin());
  return true;
}

void TStringArray::UnSort() {
  ResetIndex();
  Changed();
}

void TStringArray::CommitSorting() {
  const int32_t N = FNRow;
  std::vector<uint32_t> tmp;
  std::vector<uint8_t> seen;
  try {
    tmp.resize(static_cast<size_t>(N));
    seen.assign(static_cast<size_t>(N), 0);
  } catch (const std::bad_alloc&) {
    return;
  }
  for (int32_t i = 0; i < N; ++i) {
    const int32_t s = FSortIx[i];
    if (s < 1 || s > N || seen[s - 1]) return;  // not a permutation: nothing to commit
    seen[s - 1] = 1;
  }
  for (auto& col : FPoiArray) {
    std::copy_n(col.begin(), N, tmp.begin());
    for (int32_t i = 0; i < N; ++i) col[i] = tmp[FSortIx[i] - 1];
  }
  std::copy_n(FRowAttrib.begin(), N, seen.begin());
  for (int32_t i = 0; i < N; ++i) FRowAttrib[i] = seen[FSortIx[i] - 1];
  ResetIndex();
}

int32_t TStringArray::GetSortOrder(int32_t ix) const { return ix >= 1 && ix <= FNRow ? FSortIx[ix - 1] : -1; }

void TStringArray::SetSortOrder(int32_t ix, int32_t position) {
  if (ix >= 1 && ix <= FNRow && position >= 1 && position <= FNRow) {
    FSortIx[ix - 1] = position;
    ++FEdits;
  }
}

// ---------------------------------------------------------------------------
// Searches

bool TStringArray::FindCell(StringView FindStr, bool MatchCase, int32_t ColLow, int32_t ColHigh, int32_t RowLow,
                            int32_t RowHigh, int32_t& Col, int32_t& row) const {
  return FindCellIntern(FindStr, MatchCase, ColLow, ColHigh, RowLow, RowHigh, Col, row, false);
}

bool TStringArray::FindCellExact(StringView FindStr, bool MatchCase, int32_t ColLow, int32_t ColHigh,
                                 int32_t RowLow, int32_t RowHigh, int32_t& Col, int32_t& row) const {
  return FindCellIntern(FindStr, MatchCase, ColLow, ColHigh, RowLow, RowHigh, Col, row, true);
}

bool TStringArray::FindCellIntern(StringView FindStr, bool MatchCase, int32_t ColLow, int32_t ColHigh,
                                  int32_t RowLow, int32_t RowHigh, int32_t& Col, int32_t& row, bool Exact) const {
  const String f = MatchCase ? String(FindStr) : AsciiLowerCase(FindStr);
  if (ColLow == -1 || ColHigh == -1) {
    ColLow = 0;
    ColHigh = FNCol;
  }
  if (RowLow == -1 && RowHigh == -1) {
    RowLow = 1;
    RowHigh = FNRow;
  }
  ColLow = std::clamp(ColLow, 0, FNCol);
  ColHigh = std::clamp(ColHigh, 0, FNCol);
  RowLow = std::clamp(RowLow, 1, FNRow);
  RowHigh = std::clamp(RowHigh, 1, FNRow);
  if (ColLow > ColHigh) std::swap(ColLow, ColHigh);
  if (RowLow > RowHigh) std::swap(RowLow, RowHigh);
  for (int32_t r = RowLow; r <= RowHigh; ++r)
    for (int32_t c = ColLow; c <= ColHigh; ++c) {
      const String t = MatchCase ? GetString(c, r) : AsciiLowerCase(GetString(c, r));
      const bool hit = Exact ? t == f : !f.empty() && t.find(f) != String::npos;
      if (hit) {
        Col = c;
        row = r;
        return true;
      }
    }
  return false;
}

bool TStringArray::FindCellInSortedColumn(StringView FindStr, bool MatchCase, int32_t ColIx, int32_t RowLow,
                                          int32_t RowHigh, bool ColIsAscending, int32_t& row) const {
  const String f = MatchCase ? String(FindStr) : AsciiLowerCase(FindStr);
  auto cell = [&](int32_t r) { return MatchCase ? GetString(ColIx, r) : AsciiLowerCase(GetString(ColIx, r)); };
  if (RowLow == -1 && RowHigh == -1) {
    RowLow = 1;
    RowHigh = FNRow;
  }
  ColIx = std::clamp(ColIx, 0, FNCol);
  RowLow = std::clamp(RowLow, 1, FNRow);
  RowHigh = std::clamp(RowHigh, 1, FNRow);
  if (RowLow > RowHigh) std::swap(RowLow, RowHigh);
  int32_t lo = RowLow, hi = RowHigh;
  bool found = false;
  row = static_cast<int32_t>((int64_t{lo} + hi) / 2);
  while (!found && lo != hi) {
    const int32_t m = static_cast<int32_t>((int64_t{lo} + hi) / 2);
    row = m;
    const String t = cell(m);
    if (t == f) {
      found = true;
    } else if ((f < t) == ColIsAscending) {
      hi = m;
    } else {
      lo = m + 1;
    }
  }
  if (!found) {
    row = lo;
    found = cell(lo) == f;
  }
  if (found)
    while (row > 1 && cell(row - 1) == f) --row;
  return found;
}

}  // namespace kyn
