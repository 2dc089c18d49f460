// kyn table: sorting and searching CSV files.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "kyn/dstruct.h"
#include "kyn_runner.h"

using kyntest::RunKyn;

namespace {

struct KynTable : ::testing::Test {
  // Every test gets its own temporary folder; Write returns the full path of the file it creates.
  const kyntest::TempDir tmp{"table"};
  const std::filesystem::path dir = tmp.Path();
  std::string Write(const std::string& name, const std::string& text) const { return tmp.Put(name, text); }
  std::string Read(const std::string& name) const { return tmp.Read(name); }
};

// Lower-case and capitalised names, one CR LF line end, a quoted field holding a comma, doubled
// quotes, and a last row with only two fields.
const char* kPlanets =
    "venus,0.72,rocky\n"
    "Mercury,0.39,rocky\r\n"
    "\"Jupiter, the giant\",5.20,gas\n"
    "earth,1.00,rocky\n"
    "\"say \"\"hi\"\"\",9.54,gas\n"
    "Mars,1.52\n";

TEST_F(KynTable, SortByColumnsBothWays) {
  const std::string f = Write("p.csv", kPlanets);
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  };
  const Case cases[] = {
      {{"--col", "1"},
       "earth,1.00,rocky\n\"Jupiter, the giant\",5.20,gas\nMars,1.52\nMercury,0.39,rocky\n"
       "\"say \"\"hi\"\"\",9.54,gas\nvenus,0.72,rocky\n"},
      {{"--col", "2", "--desc"},
       "\"say \"\"hi\"\"\",9.54,gas\n\"Jupiter, the giant\",5.20,gas\nMars,1.52\nearth,1.00,rocky\n"
       "venus,0.72,rocky\nMercury,0.39,rocky\n"},
      {{"--col", "3", "--sec", "2"},
       "Mars,1.52\n\"Jupiter, the giant\",5.20,gas\n\"say \"\"hi\"\"\",9.54,gas\nMercury,0.39,rocky\n"
       "venus,0.72,rocky\nearth,1.00,rocky\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"table", "sort", f};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = RunKyn(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.expected) << c.args[1];
    EXPECT_EQ(r.err, "");  // stderr is no terminal: no progress bar
  }
}

TEST_F(KynTable, SeparatorOutputFileAndLineBreaksInFields) {
  // The quoted fields hold a line break and the separator ';', so neither may split a record.
  const std::string f = Write("s.csv", "b;\"two\nlines\";x\na;\"semi;colon\";y\n");
  auto r = RunKyn({"table", "sort", f, "--col", "1", "--sep", ";", "--out", (dir / "o.csv").string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // Fields that contain the separator or a line break are written quoted again.
  EXPECT_EQ(Read("o.csv"), "a;\"semi;colon\";y\nb;\"two\nlines\";x\n");
  r = RunKyn({"table", "sort", f, "--col", "1", "--sep", ";", "--out", "-"}, "", dir.string());
  EXPECT_EQ(r.out, Read("o.csv"));  // "-" is standard output
  EXPECT_FALSE(std::filesystem::exists(dir / "-"));
  // Fields the cells cannot hold are altered, with a warning.
  const std::string g = Write("u.csv", "\xE2\x82\xAC\xD0\x96," + std::string(300, 'z') + "\nA,b\n");
  r = RunKyn({"table", "sort", g, "--col", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The character a cell cannot store becomes '?', and the long field is cut to 255 characters;
  // the warning counts both changed fields.
  EXPECT_EQ(r.out, "A,b\n\xE2\x82\xAC?," + std::string(255, 'z') + "\n");
  EXPECT_NE(r.err.find("2 field(s)"), std::string::npos) << r.err;
}

// Generated tables sorted by the tool give what the string array itself
// gives for the same fields: each field set as a string, the comb sort run on
// the widened texts (a handler on OnBeforeSortExchange keeps it off the byte
// path), the cells written back as UTF-8 and quoted where needed. The fields
// bring ties, case differences, characters beyond ASCII and beyond
// Windows-1252, empty fields, fields longer than a cell, quoted fields
// (separators, quotes, line breaks, text after the closing quote), quotes
// inside unquoted fields, ragged
// rows and all three line ends.
TEST_F(KynTable, SortAgreesWithTheStringArrayOnGeneratedTables) {
  const std::vector<std::string> pieces = {"apple", "Apple", "APPLE", "b", "", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89",
                                           "\xE2\x82\xAC" "5", "\xCE\xA9mega", "\xF0\x9F\x98\x80", "a,b", "say \"x\"",
                                           "two\nlines", "x\r\ny", std::string(260, 'w'), "zeta", "Zeta ", "10", "9"};
  std::mt19937 rng(77);
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  for (const char* sep : {",", ";"}) {
    const int rows = 400;
    std::string csv;
    std::vector<std::vector<std::string>> recs;
    const char* ends[] = {"\n", "\r\n", "\r"};
    for (int r = 0; r < rows; ++r) {
      std::vector<std::string> rec;
      // Rows have 1 to 4 fields, which makes the table ragged.
      const size_t fields = 1 + pick(4);
      for (size_t f = 0; f < fields; ++f) {
        std::string v = pieces[pick(pieces.size())];
        // In one field out of three a second piece is appended.
        if (pick(3) == 0) v += pieces[pick(pieces.size())];
        // A quote inside an unquoted field is an ordinary character.
        const bool special = v.find_first_of(std::string(sep) + "\r\n") != std::string::npos ||
                             (!v.empty() && v[0] == '"');
        if (f > 0) csv += sep;
        // A record of one empty field is quoted, or its line end would join
        // a CR before it.
        if (special || pick(5) == 0 || (fields == 1 && v.empty())) {
          std::string q = "\"";
          for (char c : v) q += c == '"' ? std::string("\"\"") : std::string(1, c);
          q += "\"";
          // Text after the closing quote belongs to the field.
          if (!special && pick(2) == 0) {
            q += "tail";
            v += "tail";
          }
          csv += q;
        } else {
          csv += v;
        }
        rec.push_back(v);
      }
      // Only the last row may have no line end, half of the time.
      csv += r + 1 == rows && pick(2) ? "" : ends[pick(3)];
      recs.push_back(rec);
    }
    const std::string file = Write("gen.csv", csv);
    for (int col = 1; col <= 4; ++col) {
      // sec 0 means no secondary column; otherwise it is the next column, wrapping round: col 1
      // gives 2, and col 4 gives 1.
      for (int sec : {0, 1 + col % 4}) {
        for (bool desc : {false, true}) {
          kyn::TStringArray a(nullptr);
          // Four columns, the most any generated row has, and one row per record; indices are
          // 1-based.
          ASSERT_TRUE(a.Resize(4, rows));
          int altered = 0;
          for (int r = 0; r < rows; ++r)
            for (size_t c = 0; c < recs[r].size(); ++c) {
              const kyn::String t = kyn::Utf8ToString(recs[r][c]);
              a.SetString(static_cast<int>(c + 1), r + 1, t);
              // Counts the fields the cells changed, such as cut or replaced text; the tool must
              // report this same number.
              if (a.GetString(static_cast<int>(c + 1), r + 1) != t) ++altered;
            }
          a.SetOnBeforeSortExchange([](kyn::TObject*, const kyn::String&, kyn::String&) {});
          // The third argument selects ascending order.
          a.Sort(col, sec, !desc);
          std::string expected;
          for (int r = 1; r <= rows; ++r) {
            // GetSortOrder gives the original 1-based row of the r-th sorted row, and that
            // record's field count limits the fields written, so ragged rows keep their length.
            const auto& rec = recs[static_cast<size_t>(a.GetSortOrder(r) - 1)];
            for (size_t c = 0; c < rec.size(); ++c) {
              // Read back from the cells rather than from recs, so that changed fields appear as
              // the tool writes them.
              const std::string v = kyn::StringToUtf8(a.GetString(static_cast<int>(c + 1), r));
              if (c > 0) expected += sep;
              // A field containing the separator, a quote, CR or LF is written quoted with its
              // quotes doubled.
              if (v.find_first_of(std::string(sep) + "\"\r\n") == std::string::npos) {
                expected += v;
              } else {
                expected += "\"";
                for (char ch : v) expected += ch == '"' ? std::string("\"\"") : std::string(1, ch);
                expected += "\"";
              }
            }
            expected += "\n";
          }
          std::vector<std::string> args = {"table", "sort", file, "--col", std::to_string(col), "--sep", sep};
          if (sec) args.insert(args.end(), {"--sec", std::to_string(sec)});
          if (desc) args.push_back("--desc");
          const auto res = RunKyn(args);
          ASSERT_EQ(res.status, 0) << res.err;
          ASSERT_EQ(res.out, expected) << sep << " col " << col << " sec " << sec << " desc " << desc;
          // The warning is expected even when nothing changed, as "0 field(s)".
          EXPECT_NE(res.err.find(std::to_string(altered) + " field(s)"), std::string::npos) << res.err;
        }
      }
    }
  }
}

TEST_F(KynTable, Find) {
  const std::string f = Write("p.csv", kPlanets);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  const Case cases[] = {
      {{"rock"}, 0, "3,1\n"},
      {{"MARS"}, 0, "1,6\n"},
      {{"MARS", "--case"}, 1, ""},
      {{"giant"}, 0, "1,3\n"},
      {{"giant", "--exact"}, 1, ""},
      {{"jupiter, the giant", "--exact"}, 0, "1,3\n"},
      {{"say \"hi\"", "--exact", "--case"}, 0, "1,5\n"},
      {{"6"}, 1, ""},  // the record numbers of column 0 are not searched
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"table", "find", f};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = RunKyn(args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << r.err;
    EXPECT_EQ(r.out, c.out) << c.args[0];
  }
}

TEST_F(KynTable, Errors) {
  const std::string f = Write("p.csv", kPlanets);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{"table", "sort", f, "--col", "4"}, 2, "--col 4 is outside the table's columns 1..3"},
      {{"table", "sort", f, "--col", "0"}, 2, "--col 0"},
      {{"table", "sort", f, "--col", "1", "--sec", "9"}, 2, "--sec 9"},
      {{"table", "sort", f}, 2, "--col"},
      {{"table", "sort", f, "--col", "1", "--sep", "ab"}, 2, "--sep"},
      {{"table", "find"}, 2, "TEXT"},
      {{"table"}, 2, ""},
      {{"table", "sort", (dir / "missing.csv").string(), "--col", "1"}, 2, "missing.csv"},
      {{"table", "sort", Write("q.csv", "a,\"open\n"), "--col", "1"}, 1, "unterminated quoted field in record 1"},
  };
  for (const Case& c : cases) {
    const auto r = RunKyn(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    // Every failure leaves standard output empty.
    EXPECT_EQ(r.out, "");
  }
  const auto help = RunKyn({"table", "sort", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--desc"), std::string::npos);
}

TEST_F(KynTable, EmptyFileAndDemo) {
  const std::string f = Write("e.csv", "");
  // An empty file sorts to empty output with status 0, while find on it has nothing to match and
  // returns 1.
  auto r = RunKyn({"table", "sort", f, "--col", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  r = RunKyn({"table", "find", f, "x"});
  EXPECT_EQ(r.status, 1);
  r = RunKyn({"demo", "--dir", dir.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("## String array"), std::string::npos);
  EXPECT_NE(r.out.find("Sorted by name (case ignored): Earth Jupiter Mars Mercury saturn venus"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("read back: same"), std::string::npos);
}

}  // namespace
