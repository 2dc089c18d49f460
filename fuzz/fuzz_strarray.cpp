// String array: random operation sequences replayed against a plain model
// (rows of strings in stored order plus the view order); every cell, the
// attributes and the sort index are compared after every eighth step and at
// the end, and a cell that a step sets is checked at once (comparing
// everything after each step would make the check quadratic: up to 300 steps
// over up to 400 rows of 8 cells).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_helpers.h"
#include "kyn/dstruct.h"

namespace {

// One stored row: cells holds column 0 plus the n data columns (n + 1 strings), and attr is what
// GetRowAttrib must return for it.
struct Row {
  std::vector<std::string> cells;  // columns 0..n, 8-bit text
  uint8_t attr = 0;
};

// Starts as one column and one row of two empty cells, so the first Compare expects a fresh
// TStringArray to have exactly that shape. View row r (1-based) shows stored[view[r - 1]], and
// GetSortOrder(r) must equal view[r - 1] + 1.
struct Model {
  int n = 1;
  std::vector<Row> stored = {Row{{"", ""}, 0}};
  std::vector<int> view = {0};  // view row -> stored row (0-based)
  std::vector<uint8_t> colAttr = {0};

  int N() const { return static_cast<int>(stored.size()); }
  // Takes a 1-based view row; callers check 1 <= r <= N() first.
  Row& At(int r) { return stored[static_cast<size_t>(view[static_cast<size_t>(r - 1)])]; }
  void Identity() {
    view.resize(stored.size());
    for (size_t i = 0; i < view.size(); ++i) view[i] = static_cast<int>(i);
  }
  // New rows are created with the old width and then widened together with the old ones, so every
  // row ends with nc + 1 cells; column attributes of surviving columns are kept. The view goes
  // back to identity, so a resize drops any sort. Example: n = 1, one row, Resize(3, 2) gives two
  // rows of 4 cells and 3 column attributes.
  bool Resize(int nc, int nr) {
    if (nc == n && nr == N()) return true;
    if (nc <= 0 || nr <= 0) return false;
    stored.resize(static_cast<size_t>(nr), Row{std::vector<std::string>(static_cast<size_t>(n) + 1), 0});
    for (Row& row : stored) row.cells.resize(static_cast<size_t>(nc) + 1);
    colAttr.resize(static_cast<size_t>(nc), 0);
    n = nc;
    Identity();
    return true;
  }
};

// Folds only A-Z; bytes 0x80 and above stay as they are.
std::string Lower(const std::string& s) {
  std::string t = s;
  for (char& c : t)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return t;
}

// The comparison key: widened through Windows-1252, A-Z lower-cased.
kyn::String Key(const std::string& s) { return kyn::AnsiToString(Lower(s)); }

// A plain comb sort of the view, comparing widened keys.
void ModelSort(Model& m, int col, int sec, bool asc) {
  // The gap shrinks to 10/13 of itself each pass (never below 1), and sorting stops only after a
  // pass at gap 1 swaps nothing. Example N = 5: gaps 3, 2, 1, 1. Compare checks GetSortOrder
  // against this view, so ties must end where this exact sequence of swaps leaves them.
  const int N = m.N();
  if (N <= 1) return;
  auto cell = [&](int view, int c) -> kyn::String {
    // A column outside 0..n compares as empty, so sorting by column -1 leaves every key equal and
    // the view unchanged.
    if (c < 0 || c > m.n) return {};
    return Key(m.stored[static_cast<size_t>(m.view[static_cast<size_t>(view)])].cells[static_cast<size_t>(c)]);
  };
  int g = N;
  bool swapped;
  do {
    g = std::max(1, g * 10 / 13);
    swapped = false;
    for (int i = 0; i + g < N; ++i) {
      int cmp = cell(i, col).compare(cell(i + g, col));
      // The secondary column counts only when sec > 0; -1 and 0 never break a tie.
      if (cmp == 0 && sec > 0) cmp = cell(i, sec).compare(cell(i + g, sec));
      if (asc ? cmp > 0 : cmp < 0) {
        std::swap(m.view[static_cast<size_t>(i)], m.view[static_cast<size_t>(i + g)]);
        swapped = true;
      }
    }
  } while (g != 1 || swapped);
}

// Trapping ends the process, so the fuzzer records the input as a crash.
void Check(bool ok) {
  if (!ok) __builtin_trap();
}

void Compare(const Model& m, const kyn::TStringArray& a) {
  Check(a.NrOfColumns() == m.n && a.NrOfRows() == m.N());
  Check(a.NumBuffers() >= 1);
  for (int r = 1; r <= m.N(); ++r) {
    const Row& row = m.stored[static_cast<size_t>(m.view[static_cast<size_t>(r - 1)])];
    Check(a.GetSortOrder(r) == m.view[static_cast<size_t>(r - 1)] + 1);
    Check(a.GetRowAttrib(r) == row.attr);
    for (int c = 0; c <= m.n; ++c) Check(a.GetAnsiString(c, r) == row.cells[static_cast<size_t>(c)]);
  }
  for (int c = 1; c <= m.n; ++c) Check(a.GetColAttrib(c) == m.colAttr[static_cast<size_t>(c - 1)]);
  // Reads one column past the last and one row past the last must both give an empty string.
  Check(a.GetString(m.n + 1, 1).empty() && a.GetString(0, m.N() + 1).empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kynfuzz::Input in(data, size);
  kyn::TStringArray a(nullptr);
  Model m;
  for (int step = 0; step < 300 && !in.empty(); ++step) {
    const uint8_t op = in.take<uint8_t>() % 16;
    // Reaches the invalid column -1 and columns up to 7, beyond the largest width of 6 that case 5
    // can set.
    const int c = in.take<uint8_t>() % 9 - 1;            // -1..7
    // Gives 0..63 for RemoveRow and -1..62 otherwise, so row 0, row -1 and rows past the end all
    // occur.
    const int r = in.take<uint8_t>() % 64 + (op == 4 ? 0 : -1);  // mostly in range, some outside
    switch (op) {
      case 0:
      case 1: {  // set a cell from bytes; a long text is cut to 255
        const uint8_t len = in.take<uint8_t>();
        std::string text = in.bytes(len % 24);
        if (len >= 250) text = std::string(300, text.empty() ? 'L' : text[0]);
        a.SetAnsiString(c, r, text);
        if (c >= 0 && c <= m.n && r >= 1 && r <= m.N()) {
          // The model keeps at most 255 characters. A length byte of 250 or more makes a
          // 300-character text, which exercises the cut. A write outside the array changes nothing
          // in the model, and the next Compare checks that.
          m.At(r).cells[static_cast<size_t>(c)] = text.substr(0, 255);
          Check(a.GetAnsiString(c, r) == m.At(r).cells[static_cast<size_t>(c)]);
        }
        break;
      }
      case 2: {  // set a cell through the UTF-16 interface
        const std::string bytes = in.bytes(in.take<uint8_t>() % 12);
        kyn::String text;
        std::string expect;
        for (unsigned char b : bytes) {
          // Byte 0xFF becomes a character that has no Windows-1252 byte and is expected back as
          // '?'.
          if (b == 0xFF) {
            text += u'\u0416';  // no Windows-1252 byte
            expect += '?';
          } else {
            text += kyn::AnsiCharToWide(b);
            expect += static_cast<char>(b);
          }
        }
        a.SetString(c, r, text);
        if (c >= 0 && c <= m.n && r >= 1 && r <= m.N()) {
          m.At(r).cells[static_cast<size_t>(c)] = expect;
          Check(a.GetAnsiString(c, r) == expect);
        }
        break;
      }
      case 3:
        a.InsertRow(r);
        if (r >= 1 && r <= m.N()) {
          // The new empty row goes into storage at the stored index p of the current view row r.
          // Indices at or above p move up, and p is placed at view position r - 1. Example: view
          // {1, 0}, r = 1 gives p = 1, then {2, 0}, then {1, 2, 0}.
          const int p = m.view[static_cast<size_t>(r - 1)];
          m.stored.insert(m.stored.begin() + p, Row{std::vector<std::string>(static_cast<size_t>(m.n) + 1), 0});
          for (int& v : m.view)
            if (v >= p) ++v;
          m.view.insert(m.view.begin() + (r - 1), p);
        }
        break;
      case 4:
        a.RemoveRow(r);
        if (r >= 1 && r <= m.N()) {
          // Removing the only row leaves one empty row with attribute 0, never zero rows.
          if (m.N() == 1) {
            m.stored[0] = Row{std::vector<std::string>(static_cast<size_t>(m.n) + 1), 0};
          } else {
            const int p = m.view[static_cast<size_t>(r - 1)];
            m.stored.erase(m.stored.begin() + p);
            m.view.erase(m.view.begin() + (r - 1));
            for (int& v : m.view)
              if (v > p) --v;
          }
        }
        break;
      case 5: {
        // c = -1 gives zero columns and nr can be 0, so both refusals are tried; both sides must
        // return the same result.
        const int nc = c < 0 ? 0 : c % 6 + 1;
        const int nr = in.take<uint8_t>() % 80;  // 0 is refused
        Check(a.Resize(nc, nr) == m.Resize(nc, nr));
        break;
      }
      case 6: {
        const uint8_t s = in.take<uint8_t>();
        const int sec = s % 9 - 1;
        // The sort direction comes from the parity of r.
        const bool asc = r % 2 == 0;
        // An identity handler takes the comparison-text path of the sort.
        if (s & 0x80) a.SetOnBeforeSortExchange([](kyn::TObject*, const kyn::String&, kyn::String&) {});
        else a.SetOnBeforeSortExchange(nullptr);
        a.Sort(c, sec, asc);
        ModelSort(m, c, sec, asc);
        break;
      }
      case 7: {
        a.CommitSorting();
        std::vector<Row> s;
        // Stored order becomes the current view order, and the view then becomes identity.
        for (int v : m.view) s.push_back(m.stored[static_cast<size_t>(v)]);
        m.stored = std::move(s);
        m.Identity();
        break;
      }
      case 8:
        a.UnSort();
        m.Identity();
        break;
      case 9:
        a.GarbageCollection();
        break;
      case 10:
        a.Clear();
        // Clear keeps the size but empties every cell, resets row and column attributes and
        // unsorts.
        Check(a.NumBuffers() == 1);
        for (Row& row : m.stored) row = Row{std::vector<std::string>(static_cast<size_t>(m.n) + 1), 0};
        std::fill(m.colAttr.begin(), m.colAttr.end(), 0);
        m.Identity();
        break;
      case 11: {
        const uint8_t b = in.take<uint8_t>();
        a.SetRowAttrib(r, b);
        if (r >= 1 && r <= m.N()) m.At(r).attr = b;
        a.SetColAttrib(c, b);
        if (c >= 1 && c <= m.n) m.colAttr[static_cast<size_t>(c - 1)] = b;
        break;
      }
      case 12: {
        const int target = in.take<uint8_t>() % 64;
        a.CopyRow(r, target);
        // A copy of the source row, attribute included, replaces the target only when both rows
        // are in range; r == target is allowed.
        if (r >= 1 && r <= m.N() && target >= 1 && target <= m.N()) m.At(target) = Row(m.At(r));
        break;
      }
      case 13:
        // Keeps the model under 400 rows. AddRow must return the new last row number and, like
        // Resize, reset the view to identity.
        if (m.N() < 400) {
          Check(a.AddRow() == m.N() + 1);
          m.Resize(m.n, m.N() + 1);
        }
        break;
      case 14: {
        const std::string text = in.bytes(static_cast<size_t>(r & 3));
        a.Fill(kyn::AnsiToString(text));
        // The text is 0..3 bytes long. An empty fill acts like Clear; a non-empty fill sets every
        // cell, column 0 included, and keeps the attributes and the view.
        if (text.empty()) {
          for (Row& row : m.stored) row = Row{std::vector<std::string>(static_cast<size_t>(m.n) + 1), 0};
          std::fill(m.colAttr.begin(), m.colAttr.end(), 0);
          m.Identity();
        } else {
          for (Row& row : m.stored) std::fill(row.cells.begin(), row.cells.end(), text);
        }
        break;
      }
      case 15:
        // c is -1..7, so the allocation step runs from -5 to 19, including zero and negative
        // values.
        a.SetAllocRowsBy(c * 3 - 2);  // -5..19
        break;
    }
    // A full comparison every eighth step keeps the run linear.
    if (step % 8 == 7) Compare(m, a);
  }
  Compare(m, a);
  // Packing keeps everything, and committing makes the stored order the view.
  a.GarbageCollection();
  Compare(m, a);
  return 0;
}
