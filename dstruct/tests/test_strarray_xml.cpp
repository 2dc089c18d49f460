// TStringArray: the XML element written to and read from text files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "kyn/dstruct.h"
#include "kyntest/tempdir.h"

using kyn::Utf8ToString;
using kyn::String;
using kyn::TStringArray;

namespace {

struct XmlFile : ::testing::Test {
  const kyntest::TempDir tmp{"strarray"};
  const std::string path = tmp.File("table.xml");
  String Name() const { return Utf8ToString(path); }
  std::string Bytes() const { return kyntest::ReadFile(path); }
  void WriteBytes(const std::string& b) const { kyntest::WriteFile(path, b); }
};

void ExpectSame(const TStringArray& x, const TStringArray& y) {
  ASSERT_EQ(x.NrOfColumns(), y.NrOfColumns());
  ASSERT_EQ(x.NrOfRows(), y.NrOfRows());
  for (int r = 1; r <= x.NrOfRows(); ++r) {
    EXPECT_EQ(x.GetRowAttrib(r), y.GetRowAttrib(r)) << r;
    for (int c = 0; c <= x.NrOfColumns(); ++c) EXPECT_EQ(x.GetAnsiString(c, r), y.GetAnsiString(c, r)) << c << "," << r;
  }
  for (int c = 1; c <= x.NrOfColumns(); ++c) EXPECT_EQ(x.GetColAttrib(c), y.GetColAttrib(c)) << c;
}

TEST_F(XmlFile, AwkwardCellsRoundTrip) {
  TStringArray a(nullptr);
  ASSERT_TRUE(a.Resize(4, 12));
  const std::string awkward[] = {
      "a & b", "<tag>", "</cell>", "say \"hi\"", "it's", "&amp; stays literal", "line\r\nbreak", "\ttab\x1a\x01",
      "  padded  ", " ", "caf\xE9 \x80 \x81\x8D\x8F\x90\x9D \xFF", std::string(255, '&'), "&#38;", "]]>", "x=\"1\" />",
  };
  int i = 0;
  for (int r = 1; r <= 12; ++r)
    for (int c = 0; c <= 4; ++c)
      if ((r + c) % 3 != 0) a.SetAnsiString(c, r, awkward[i++ % std::size(awkward)]);
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  a.SetAnsiString(2, 12, all);
  a.SetRowAttrib(3, 255);
  a.SetRowAttrib(12, 1);
  a.SetColAttrib(4, 77);
  a.Sort(1, 0, true);  // the file holds the view

  a.SaveAsXMLFile(Name(), u"Cells & <more>");
  TStringArray b(nullptr);
  int changes = 0;
  b.SetOnChange([&](kyn::TObject*) { ++changes; });
  ASSERT_TRUE(b.LoadFromXMLFile(Name(), u"cells & <MORE>"));
  EXPECT_EQ(changes, 1);
  ExpectSame(a, b);
  EXPECT_EQ(b.GetSortOrder(1), 1);

  // Every line is one element; text characters stand for themselves, C1
  // controls (the bytes Windows-1252 leaves undefined) are references.
  const std::string bytes = Bytes();
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\"?>\r\n\r\n<!-- TStringArray / Kyn Component Suite -->\r\n"
                        "<strarray sig=\"Quarnelix\" vers=\"1.0\" id=\"Cells &amp; &lt;more&gt;\">\r\n"
                        "  <size cols=\"4\" rows=\"12\" />\r\n  <colattr c=\"4\" val=\"77\" />\r\n",
                        0),
            0u)
      << bytes.substr(0, 300);
  EXPECT_NE(bytes.find("&lt;/cell&gt;</cell>"), std::string::npos);
  EXPECT_NE(bytes.find("line&#13;&#10;break"), std::string::npos);
  EXPECT_NE(bytes.find("caf\xE9 \x80 &#129;&#141;&#143;&#144;&#157; \xFF"), std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 13), "</strarray>\r\n");
}

TEST_F(XmlFile, OneArrayAmongSeveral) {
  TStringArray first(nullptr), second(nullptr), third(nullptr);
  first.SetString(1, 1, u"first");
  ASSERT_TRUE(second.Resize(2, 3));
  second.SetString(2, 3, u"second");
  second.SetString(0, 1, u"zero");
  ASSERT_TRUE(third.Resize(1, 2));
  third.SetString(1, 2, u"third");
  {
    kyn::TTextFile f;
    f.Rewrite(Name());
    f.WriteLn(u"<?xml version=\"1.0\"?>");
    f.WriteLn(u"<project>");
    first.WriteToOpenXMLFile(f, false, u"one");
    second.WriteToOpenXMLFile(f, false, u"Two");
    third.WriteToOpenXMLFile(f, false, u"three");
    f.WriteLn(u"</project>");
    f.Close();
  }
  TStringArray r(nullptr);
  ASSERT_TRUE(r.LoadFromXMLFile(Name(), u" TWO "));
  ExpectSame(r, second);
  ASSERT_TRUE(r.LoadFromXMLFile(Name(), u""));  // the first one
  ExpectSame(r, first);
  // Reading on from where the last read stopped.
  kyn::TTextFile f;
  f.Reset(Name());
  ASSERT_TRUE(r.ReadFromOpenXMLFile(f, u"two"));
  ASSERT_TRUE(r.ReadFromOpenXMLFile(f, u""));
  ExpectSame(r, third);
  EXPECT_FALSE(r.ReadFromOpenXMLFile(f, u"one"));  // already passed
  f.Close();

  // An unknown identifier changes nothing and notifies nobody.
  int changes = 0;
  r.SetOnChange([&](kyn::TObject*) { ++changes; });
  EXPECT_FALSE(r.LoadFromXMLFile(Name(), u"four"));
  EXPECT_EQ(changes, 0);
  ExpectSame(r, third);
}

// The file as an editor or an XML pretty-printer may leave it: elements
// re-indented, several on one line or spread over several, attributes
// reordered, on lines of their own, with single quotes and white space around
// "=", a comment inside, a header naming the encoding.
TEST_F(XmlFile, ReWrappedFileLoadsTheSame) {
  TStringArray a(nullptr);
  ASSERT_TRUE(a.Resize(2, 3));
  a.SetString(0, 1, u"zero");
  a.SetString(1, 1, u"a <b> & \"c\"");
  a.SetString(2, 3, u"  two  ");
  a.SetRowAttrib(2, 7);
  a.SetColAttrib(2, 9);
  a.SaveAsXMLFile(Name(), u"Data");
  TStringArray original(nullptr);
  ASSERT_TRUE(original.LoadFromXMLFile(Name(), u"data"));
  ExpectSame(original, a);

  WriteBytes(
      "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
      "<strarray\n    id='Data'\n    vers=\"1.0\"\n    sig = \"Quarnelix\"\n>\n"
      "\t<!-- a comment with <cell c=\"1\" r=\"1\">not a cell</cell> inside -->\n"
      "\t<size\n\t\trows=\"3\"\n\t\tcols=\"2\"/><colattr c='2' val='9'/>\n"
      "\t<rowattr\tr=\"2\"\tval=\"7\"\n\t/>\n"
      "\t<cell c=\"0\" r=\"1\">zero</cell><cell\n\t\tr=\"1\"\n\t\tc=\"1\">a &lt;b&gt; &amp; &quot;c&quot;</cell>\n"
      "\t<cell r='3' c='2'>  two  </cell>\n"
      "</strarray\n>");
  TStringArray b(nullptr);
  ASSERT_TRUE(b.LoadFromXMLFile(Name(), u"DATA"));
  ExpectSame(b, a);
}

// A file's size element must not make the reader allocate in proportion to
// the size it claims: the cells it may demand are bounded by XMLMaxCells.
TEST_F(XmlFile, ClaimedSizeIsBoundedByXmlMaxCells) {
  TStringArray a(nullptr);
  a.SetString(1, 1, u"kept");
  const std::string hostile =
      "<strarray sig=\"Quarnelix\" id=\"x\">\r\n  <size cols=\"1\" rows=\"100000000\"/>\r\n</strarray>\r\n";
  WriteBytes(hostile);
  EXPECT_FALSE(a.LoadFromXMLFile(Name(), u"x"));
  EXPECT_EQ(a.NrOfRows(), 1);
  EXPECT_EQ(a.GetString(1, 1), u"kept");
  EXPECT_EQ(a.XMLMaxCells(), TStringArray::XMLDefaultMaxCells);

  // (cols + 1) x rows against the limit, column 0 included.
  struct Case {
    int64_t limit;
    const char* size;
    bool ok;
  };
  const Case cases[] = {
      {10, "cols=\"1\" rows=\"5\"", true},  {10, "cols=\"1\" rows=\"6\"", false},
      {10, "cols=\"4\" rows=\"2\"", true},  {10, "cols=\"5\" rows=\"2\"", false},
      {1, "cols=\"1\" rows=\"1\"", false},  {INT64_MAX, "cols=\"2147483647\" rows=\"2147483647\"", false},
  };
  for (const Case& c : cases) {
    WriteBytes(std::string("<strarray sig=\"Quarnelix\"><size ") + c.size +
               "/><cell c=\"1\" r=\"1\">v</cell></strarray>");
    TStringArray r(nullptr);
    r.SetXMLMaxCells(c.limit);
    EXPECT_EQ(r.LoadFromXMLFile(Name(), u""), c.ok) << c.size << " limit " << c.limit;
    EXPECT_EQ(r.GetString(1, 1), c.ok ? u"v" : u"") << c.size;
  }
}

// Identifiers are full UTF-16 text; what Windows-1252 cannot hold is written
// as references and comes back, lone surrogates and NUL included.
TEST_F(XmlFile, IdentifierRoundTripsAnyCodeUnits) {
  TStringArray a(nullptr);
  a.SetString(1, 1, u"x");
  const String id = String(u"\u4e2d\U0001F600 &\u0081", 6) + String(1, char16_t(0xD800)) + String(1, char16_t(0));
  a.SaveAsXMLFile(Name(), id);
  EXPECT_NE(Bytes().find("id=\"&#20013;&#128512; &amp;&#129;&#55296;&#0;\""), std::string::npos) << Bytes();
  TStringArray b(nullptr);
  EXPECT_TRUE(b.LoadFromXMLFile(Name(), id));
  EXPECT_EQ(b.GetString(1, 1), u"x");
  EXPECT_FALSE(b.LoadFromXMLFile(Name(), String(u"\u4e2d\U0001F600 &\u0081", 6)));
}

TEST_F(XmlFile, DamagedFilesLeaveTheArrayUnchanged) {
  TStringArray keep(nullptr);
  ASSERT_TRUE(keep.Resize(2, 2));
  keep.SetString(1, 1, u"kept");
  const std::string head = "<strarray sig=\"Quarnelix\" vers=\"1.0\" id=\"x\">\r\n";
  const std::string cases[] = {
      head + "  <size cols=\"2\" rows=\"2\" />\r\n  <cell c=\"1\" r=\"1\">cut</cell>\r\n",  // no end line
      head + "  <cell c=\"1\" r=\"1\">no size</cell>\r\n</strarray>\r\n",
      head + "  <size cols=\"0\" rows=\"2\" />\r\n</strarray>\r\n",
      head + "  <size cols=\"2\" rows=\"x\" />\r\n</strarray>\r\n",
      "<strarray sig=\"Other\" id=\"x\">\r\n  <size cols=\"1\" rows=\"1\" />\r\n</strarray>\r\n",
      "",
  };
  for (const std::string& text : cases) {
    WriteBytes(text);
    EXPECT_FALSE(keep.LoadFromXMLFile(Name(), u"x")) << text;
    EXPECT_EQ(keep.NrOfRows(), 2);
    EXPECT_EQ(keep.GetString(1, 1), u"kept");
  }
  // Unknown lines, cells outside the size and stray text are skipped;
  // unquoted values and other attribute orders are accepted.
  WriteBytes(head +
             "  <size rows=3 cols=1 />\r\n  <comment>hello</comment>\r\n  <cell r=\"2\" c=\"1\">in</cell>\r\n"
             "  <cell c=\"2\" r=\"1\">outside</cell>\r\n  <cell c=\"1\" r=\"9\">outside</cell>\r\n"
             "  <rowattr r=\"3\" val=\"300\" />\r\n  <rowattr r=\"3\" val=\"5\" />\r\n  stray\r\n"
             "  <cell c=\"0\" r=\"3\">&#x41;&#66;&unknown;&</cell>\r\n</strarray>\r\n");
  ASSERT_TRUE(keep.LoadFromXMLFile(Name(), u"x"));
  EXPECT_EQ(keep.NrOfColumns(), 1);
  EXPECT_EQ(keep.NrOfRows(), 3);
  EXPECT_EQ(keep.GetString(1, 2), u"in");
  EXPECT_EQ(keep.GetString(1, 1), u"");
  EXPECT_EQ(keep.GetRowAttrib(3), 5);
  EXPECT_EQ(keep.GetString(0, 3), u"AB&unknown;&");
  // A missing file is the file layer's error.
  EXPECT_THROW(keep.LoadFromXMLFile(u"/nonexistent/dir/none.xml", u"x"), kyn::Exception);
}

}  // namespace
