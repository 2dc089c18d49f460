// kyn table: sort a CSV file by a column, or find a text in it, through the
// string array.
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli.h"
#include "kyn/dstruct.h"
#include "kyn/platform/streams.h"

namespace {

using kyn::cli::U16;
using kyn::cli::U8;

// The bytes of the file, or of standard input for "" and "-".
std::string ReadFileBytes(const std::string& name) {
  kyn::TFileStream f(kyn::cli::InputName(name), kyn::fmOpenRead);
  std::string bytes;
  // A regular file is read in one piece; standard input grows the buffer.
  try {
    bytes.reserve(static_cast<size_t>(std::max<int64_t>(f.Size(), 0)));
  } catch (const kyn::Exception&) {
  }
  char buf[1 << 16];
  for (int64_t n; (n = f.Read(buf, sizeof buf)) > 0;) bytes.append(buf, static_cast<size_t>(n));
  return bytes;
}

// Fields are separated by sep; a field that starts with a double quote runs
// to the closing quote, "" standing for one quote, and may hold separators
// and line breaks. Records end at LF, CR LF or CR; a line break at the end of
// the text does not start another record.
//
// Calls field(view, quoted) for every field, quoted telling whether it began
// with a quote, and record(stop) at the end of every record, stop being the
// offset of its line break (or the end of the text). With Unquote the text of
// a quoted field is written back into `text` in place (it only gets shorter),
// so each view points into `text`; without it the views of quoted fields are
// not meaningful (for counting).
template <bool Unquote, class OnField, class OnRecord>
void ScanCsv(std::string& text, char sep, OnField field, OnRecord record) {
  char* const t = text.data();
  const size_t n = text.size();
  size_t i = 0, begin = 0, records = 0;
  bool pending = false;  // a record has started
  bool quoted = false;   // the field being read so far came from quotes
  size_t w = 0;          // end of the unquoted text of a quoted field
  auto end = [&](size_t stop) {
    field(std::string_view(t + begin, (quoted ? w : stop) - begin), quoted);
    quoted = false;
  };
  while (i < n) {
    pending = true;
    if (t[i] == '"' && !quoted && i == begin) {
      ++i;
      begin = w = i;
      quoted = true;
      for (;;) {
        if (i >= n)
          throw kyn::cli::Failure("unterminated quoted field in record " + std::to_string(records + 1),
                                  kyn::cli::kExitNegative);
        if (t[i] == '"') {
          if (i + 1 < n && t[i + 1] == '"') {
            if constexpr (Unquote) t[w] = '"';
            ++w;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        if constexpr (Unquote) t[w] = t[i];
        ++w;
        ++i;
      }
      continue;
    }
    const char c = t[i++];
    if (c == sep) {
      end(i - 1);
      begin = i;
    } else if (c == '\n' || c == '\r') {
      end(i - 1);
      record(i - 1);
      if (c == '\r' && i < n && t[i] == '\n') ++i;
      begin = i;
      ++records;
      pending = false;
    } else if (quoted) {
      if constexpr (Unquote) t[w] = c;
      ++w;
    }
  }
  if (pending) {
    end(n);
    record(n);
  }
}

// Appends a field, quoted when it holds the separator, a quote or a line break.
void AppendCsvField(std::string& out, std::string_view f, char sep) {
  if (f.find_first_of(std::string_view{"\"\r\n"}) == std::string_view::npos &&
      f.find(sep) == std::string_view::npos) {
    out += f;
    return;
  }
  out += '"';
  for (char c : f) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// A record's text as it stands in the file, when writing its cells back as
// CSV gives exactly that text: every field unquoted, without a quote, ASCII
// and at most 255 characters long.
struct Verbatim {
  static constexpr uint32_t kNone = UINT32_MAX;
  uint64_t start = 0;
  uint32_t length = kNone;
};

struct Table {
  std::unique_ptr<kyn::TStringArray> array = std::make_unique<kyn::TStringArray>(nullptr);
  // Per stored row, so ragged rows come back as they were.
  std::vector<uint32_t> fieldCount;
  // Per stored row; the sorted output copies these spans of `bytes` instead
  // of rebuilding the same text from the cells.
  std::vector<Verbatim> verbatim;
  std::string bytes;
  int altered = 0;  // fields that had to be cut or lost characters
};

bool IsAscii(std::string_view s) {
  unsigned char any = 0;
  for (const char c : s) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

// Loads record r into stored row r of a string array, field f into column f
// (column 0 stays empty).
Table LoadTable(const std::string& file, char sep) {
  Table t;
  std::string& bytes = t.bytes;
  try {
    bytes = ReadFileBytes(file);
  } catch (const kyn::Exception& e) {
    throw kyn::cli::Failure(e.what(), kyn::cli::kExitError);
  }
  const std::string shown = file.empty() || file == "-" ? "standard input" : file;
  // First the shape, so that the array is sized once.
  size_t recs = 0, cols = 1, fields = 0;
  ScanCsv<false>(bytes, sep, [&](std::string_view, bool) { ++fields; },
                 [&](size_t) {
                   cols = std::max(cols, fields);
                   fields = 0;
                   ++recs;
                 });
  if (cols > 100000 || recs > 50000000)
    throw kyn::cli::Failure(shown + ": table too large", kyn::cli::kExitNegative);
  if (!t.array->Resize(static_cast<int32_t>(cols), static_cast<int32_t>(std::max<size_t>(recs, 1))))
    throw kyn::cli::Failure(shown + ": out of memory", kyn::cli::kExitError);
  t.fieldCount.reserve(recs);
  t.verbatim.reserve(recs);
  kyn::TStringArray& a = *t.array;
  int32_t row = 1, col = 1;
  Verbatim v;
  bool plain = true;  // the record's fields so far can be copied as they stand
  ScanCsv<true>(bytes, sep,
                [&](std::string_view f, bool quoted) {
                  if (col == 1) v.start = static_cast<uint64_t>(f.data() - bytes.data());
                  const bool ascii = IsAscii(f);
                  plain = plain && ascii && !quoted && f.size() <= 255 && f.find('"') == std::string_view::npos;
                  if (ascii) {
                    // ASCII is its own Windows-1252 text: only the length can alter it.
                    a.SetAnsiString(col, row, f);
                    if (f.size() > 255) ++t.altered;
                  } else {
                    const kyn::String text = U16(std::string(f));
                    a.SetString(col, row, text);
                    if (a.GetString(col, row) != text) ++t.altered;
                  }
                  ++col;
                },
                [&](size_t stop) {
                  t.fieldCount.push_back(static_cast<uint32_t>(col - 1));
                  v.length = plain ? static_cast<uint32_t>(stop - v.start) : Verbatim::kNone;
                  t.verbatim.push_back(v);
                  plain = true;
                  col = 1;
                  ++row;
                });
  if (t.altered > 0)
    std::cerr << "kyn: warning: " << t.altered
              << " field(s) longer than 255 characters or with characters outside Windows-1252 were altered\n";
  return t;
}

char SeparatorOf(const std::string& s) {
  if (s.size() != 1 || s[0] == '"' || s[0] == '\r' || s[0] == '\n')
    throw kyn::cli::UsageError("--sep must be one character other than a double quote or a line break");
  return s[0];
}

// A progress bar on stderr, redrawn when the percentage changes.
class ProgressBar {
 public:
  void Show(int32_t percent) {
    const int p = std::clamp(percent, 0, 100);
    if (p == last_) return;
    last_ = p;
    const int filled = p * 30 / 100;
    std::cerr << "\rsorting [" << std::string(static_cast<size_t>(filled), '#')
              << std::string(static_cast<size_t>(30 - filled), '.') << "] " << p << "%" << std::flush;
  }
  void Done() {
    if (last_ >= 0) std::cerr << '\n';
  }

 private:
  int last_ = -1;
};

struct SortOptions {
  std::string file, out, sep = ",";
  int col = 0, sec = 0;
  bool desc = false;
};

void RunSort(const SortOptions& o) {
  const char sep = SeparatorOf(o.sep);
  Table t = LoadTable(o.file, sep);
  kyn::TStringArray& a = *t.array;
  const int n = a.NrOfColumns();
  if (o.col < 1 || o.col > n)
    throw kyn::cli::UsageError("--col " + std::to_string(o.col) + " is outside the table's columns 1.." +
                               std::to_string(n));
  if (o.sec != 0 && (o.sec < 1 || o.sec > n))
    throw kyn::cli::UsageError("--sec " + std::to_string(o.sec) + " is outside the table's columns 1.." +
                               std::to_string(n));
  ProgressBar bar;
  if (isatty(2)) a.SetOnPercentDone([&bar](kyn::TObject*, int32_t p) { bar.Show(p); });
  a.Sort(o.col, o.sec, !o.desc);
  bar.Done();

  // The rows go out in blocks; a file named by --out is written in one piece.
  const bool toStdout = kyn::cli::IsStandardOutput(o.out);
  std::string text;
  for (size_t r = 1; r <= t.fieldCount.size(); ++r) {
    const int32_t row = static_cast<int32_t>(r);
    const size_t stored = static_cast<size_t>(a.GetSortOrder(row)) - 1;
    if (const Verbatim v = t.verbatim[stored]; v.length != Verbatim::kNone) {
      text.append(t.bytes, v.start, v.length);
    } else {
      for (size_t c = 1; c <= t.fieldCount[stored]; ++c) {
        if (c > 1) text += sep;
        std::string cell = a.GetAnsiString(static_cast<int32_t>(c), row);
        if (!IsAscii(cell)) cell = U8(kyn::AnsiToString(cell));
        AppendCsvField(text, cell, sep);
      }
    }
    text += '\n';
    if (toStdout && text.size() >= (1u << 20)) {
      std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
      text.clear();
    }
  }
  if (toStdout) std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
  else kyn::cli::WriteOutputFile(o.out, text);
}

struct FindOptions {
  std::string file, text, sep = ",";
  bool exact = false, matchCase = false;
};

void RunFind(FindOptions o, bool textGiven) {
  // With one argument it is the text, and the table comes from standard input.
  if (!textGiven) {
    if (o.file.empty()) throw kyn::cli::UsageError("table find needs the TEXT to look for");
    o.text = o.file;
    o.file.clear();
  }
  Table t = LoadTable(o.file, SeparatorOf(o.sep));
  if (t.fieldCount.empty()) throw kyn::cli::ExitStatus{1};
  const kyn::TStringArray& a = *t.array;
  int32_t col = 0, row = 0;
  const kyn::String what = U16(o.text);
  const bool hit = o.exact ? a.FindCellExact(what, o.matchCase, 1, a.NrOfColumns(), -1, -1, col, row)
                           : a.FindCell(what, o.matchCase, 1, a.NrOfColumns(), -1, -1, col, row);
  if (!hit) throw kyn::cli::ExitStatus{1};
  std::cout << col << ',' << row << '\n';
}

const bool registered = kyn::cli::RegisterFamily("table", [](CLI::App& app) {
  auto* table = app.add_subcommand("table", "Sort or search a CSV table with the string array");
  table->require_subcommand(1);
  const char* csvNote =
      "The CSV file is UTF-8; fields are cells of at most 255 Windows-1252 characters (longer fields are cut, "
      "other characters become '?', with a warning). Quoted fields may hold separators, quotes (\"\") and line "
      "breaks.";

  auto so = std::make_shared<SortOptions>();
  auto* sort = table->add_subcommand("sort", "Sort the rows of a CSV file by a column (case of A-Z ignored)");
  sort->footer(csvNote);
  sort->add_option("FILE", so->file, "CSV file (standard input when absent or -)");
  sort->add_option("--col", so->col, "Column to sort by, from 1")->required()->type_name("C");
  sort->add_option("--sec", so->sec, "Column that orders rows with equal --col cells")->type_name("S");
  sort->add_flag("--desc", so->desc, "Descending order");
  sort->add_option("--out", so->out, "Write the sorted CSV to FILE instead of standard output (\"-\": standard output)")->type_name("FILE");
  sort->add_option("--sep", so->sep, "Field separator (default ,)")->type_name("CHAR");
  sort->callback([so] { RunSort(*so); });

  auto fo = std::make_shared<FindOptions>();
  auto* find = table->add_subcommand(
      "find", "Print the first cell that contains TEXT as COLUMN,ROW (row by row); exit 1 when there is none");
  find->footer(csvNote);
  find->add_option("FILE", fo->file, "CSV file (standard input when absent or -)");
  auto* text = find->add_option("TEXT", fo->text, "Text to look for");
  find->add_flag("--exact", fo->exact, "The cell must equal TEXT");
  find->add_flag("--case", fo->matchCase, "Match the case of A-Z");
  find->add_option("--sep", fo->sep, "Field separator (default ,)")->type_name("CHAR");
  find->callback([fo, text] { RunFind(*fo, text->count() > 0); });
});

const bool demo = kyn::cli::RegisterDemo(65, "String array", [](kyn::cli::DemoContext& ctx) {
  std::ostream& out = ctx.out;
  kyn::TStringArray a(nullptr);
  const char* rows[][3] = {{"Mercury", "0.39", "rocky"}, {"venus", "0.72", "rocky"}, {"Jupiter", "5.20", "gas"},
                           {"Earth", "1.00", "rocky"},   {"saturn", "9.54", "gas"},  {"Mars", "1.52", "rocky"}};
  a.Resize(3, 6);
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 3; ++c) a.SetString(c, r, U16(rows[r - 1][c - 1]));
  auto show = [&](const std::string& title) {
    out << title << ":";
    for (int r = 1; r <= a.NrOfRows(); ++r) out << ' ' << U8(a.GetString(1, r));
    out << '\n';
  };
  show("Stored order");
  a.Sort(1, 0, true);
  show("Sorted by name (case ignored)");
  a.Sort(3, 2, false);
  show("By kind, then distance, descending");
  a.UnSort();
  int32_t col = 0, row = 0;
  if (a.FindCell(u"TUR", false, -1, -1, -1, -1, col, row))
    out << "First cell containing \"tur\": column " << col << ", row " << row << " ("
        << U8(a.GetString(col, row)) << ")\n";
  out << "Distance of row 5 as a number: " << a.GetAsNumber(2, 5) << " AU\n";
  out << "Text pools in use: " << a.NumBuffers() << " of 32768 bytes each\n";
  std::error_code ec;
  std::filesystem::create_directories(ctx.dir, ec);
  const std::filesystem::path file = ctx.dir / "planets.xml";
  try {
    a.SaveAsXMLFile(U16(file.string()), u"planets");
    kyn::TStringArray b(nullptr);
    out << "Saved as " << file.string() << " and read back: "
        << (b.LoadFromXMLFile(U16(file.string()), u"planets") && b.GetString(1, 3) == a.GetString(1, 3) ? "same"
                                                                                                        : "different")
        << '\n';
  } catch (const kyn::Exception& e) {
    out << "Could not write " << file.string() << ": " << e.what() << '\n';
  }
});

}  // namespace
