/*
 * Tests how a custom text label is written to and read back from an XML-like text file. The file
 * holds a start tag carrying a signature, a version and an identifier, one line per field, and an
 * end tag, all with CRLF line ends. Written saves one label into a scratch file and returns its
 * bytes. Reader opens given bytes and calls ReadFromOpenXMLFile with a counting callback, keeping
 * the file open so that several labels can be read in turn. The cases cover exact layout and
 * indent, lookup by identifier, escaping by encoding, exact positions, out-of-range numbers, and
 * truncated or oversized input.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

#include "kyn/chart/textlabel.h"
#include "kyn/stringl/numformat.h"
#include "kyn/univconst.h"
#include "kyntest/tempdir.h"

namespace kyn {
namespace {

// A scratch file in a folder of its own, removed at the end.
struct TempFile {
  // dir is declared before path, so it is constructed first and path can be built from it.
  const kyntest::TempDir dir{"textlabel"};
  const std::string path;
  explicit TempFile(const std::string& name) : path(dir.File(name)) {}
  String Name() const { return Utf8ToString(path); }
  void Put(const std::string& bytes) const { kyntest::WriteFile(path, bytes); }
  std::string Get() const { return kyntest::ReadFile(path); }
};

// WriteToOpenXMLFile is not const, hence the cast. The file is closed before its bytes are read
// back, so nothing still buffered is missed.
std::string Written(const TCustomTextLabel& l, bool header, const String& id, int32_t indent,
                    TTextEncoding enc = TTextEncoding::Windows1252) {
  TempFile f("write.xml");
  TTextFile t;
  t.SetEncoding(enc);
  t.Rewrite(f.Name());
  const_cast<TCustomTextLabel&>(l).WriteToOpenXMLFile(t, header, id, indent);
  t.Close();
  return f.Get();
}

struct Reader {
  TempFile file{"read.xml"};
  TTextFile t;
  int notified = 0;
  explicit Reader(const std::string& content, TTextEncoding enc = TTextEncoding::Windows1252) {
    file.Put(content);
    t.SetEncoding(enc);
    t.Reset(file.Name());
  }
  // The handler is set again on every call, replacing any earlier one on the label, so notified
  // counts only notifications raised during this Reader's reads.
  bool Read(TCustomTextLabel& l, const String& id) {
    l.SetOnChange([this](TObject*) { ++notified; });
    return l.ReadFromOpenXMLFile(t, id);
  }
};

// Wraps a hand-written body in a start line carrying the expected signature and version, and in
// the end tag.
std::string Element(const std::string& body, const std::string& id = "lbl1") {
  return "<custtextlbl sig=\"Quarnelix\" vers=\"1.0\" id=\"" + id + "\">\r\n" + body + "</custtextlbl>\r\n";
}

TEST(TextLabelXml, WritesANewLabelLineByLine) {
  TCustomTextLabel l;
  // Without a header, the output opens with an empty line, then the comment line and the start tag
  // at indent 2, with each field two blanks deeper. A new label writes its default values in this
  // fixed order.
  EXPECT_EQ(Written(l, false, u"lbl1", 2),
            "\r\n"
            "  <!-- TCustomTextLabel / Kyn Component Suite -->\r\n"
            "  <custtextlbl sig=\"Quarnelix\" vers=\"1.0\" id=\"lbl1\">\r\n"
            "    <posxy x= 1.000E+0002 y= 1.000E+0001 />\r\n"
            "    <caption></caption>\r\n"
            "    <colors brd=$000000 bg=$C0C0C0 shdw=$808080 />\r\n"
            "    <shadowofs dx=0 dy=0 />\r\n"
            "    <layer val=1 />\r\n"
            "    <transparent val=0 />\r\n"
            "    <visible val=1 />\r\n"
            "    <alignment horiz=taCenter vert=vaBottom />\r\n"
            "    <attachmode val=tlamNone />\r\n"
            "    <font name=\"DejaVu Sans\" size=8 color=$000000 style=\"\" />\r\n"
            "    <style val=tlsimple />\r\n"
            "  </custtextlbl>\r\n");
}

TEST(TextLabelXml, IndentHeaderAndValueFormats) {
  TCustomTextLabel l;
  struct Case {
    int32_t indent;
    size_t blanks;
  };
  // The indent is clamped: zero and negative values give one blank, and values above 255 give 255.
  // The XML declaration plus CRLF is 23 bytes, which is where the empty second line is looked for.
  for (const Case& k : std::vector<Case>{{0, 1}, {-7, 1}, {1, 1}, {255, 255}, {300, 255}}) {
    const std::string text = Written(l, true, u"a", k.indent);
    const std::string pad(k.blanks, ' ');
    EXPECT_EQ(text.substr(0, k.blanks + 23), pad + "<?xml version=\"1.0\"?>\r\n") << k.indent;
    EXPECT_EQ(text.substr(k.blanks + 23, 2), "\r\n") << "the second line is empty";
    EXPECT_NE(text.find("\r\n" + pad + "</custtextlbl>\r\n"), std::string::npos) << k.indent;
    EXPECT_EQ(text.find("\r\n" + pad + " <"), std::string::npos) << "outer lines have exactly the indent";
  }
  // Values that leave the default form: a negative position, one too long for four significant
  // digits, a system colour, a negative offset, transparency and a mixed font style.
  l.SetTxtLblPosX(-0.25);
  l.SetTxtLblPosY(123456.0);
  l.SetTxtLblColorBkg(0xFF00000F);  // a system colour keeps only its low bytes
  l.SetTxtLblShadowDx(-12);
  l.SetTxtLblTranspar(true);
  TFont f;
  f.SetStyle(FontStyleBit(fsStrikeOut) | FontStyleBit(fsBold) | FontStyleBit(fsUnderline));
  l.SetTxtLblFont(f);
  const std::string text = Written(l, false, u"x", 1);
  // 1.235E+0005 does not give 123456 back, so yfull carries the exact value. The style names come
  // out in the order bold, underline, strike-out.
  EXPECT_NE(text.find("<posxy x=-2.500E-0001 y= 1.235E+0005 yfull=123456 />"), std::string::npos);
  EXPECT_NE(text.find("bg=$00000F "), std::string::npos);
  EXPECT_NE(text.find("<shadowofs dx=-12 dy=0 />"), std::string::npos);
  EXPECT_NE(text.find("<transparent val=1 />"), std::string::npos);
  EXPECT_NE(text.find("style=\"fsBold fsUnderline fsStrikeOut\""), std::string::npos);
  Reader r(text);
  TCustomTextLabel back;
  ASSERT_TRUE(r.Read(back, u"x"));
  EXPECT_EQ(back.ColorBkg(), 0x00000Fu);  // now an RGB colour
}

TEST(TextLabelXml, RoundTripKeepsTheWholeLabel) {
  TCustomTextLabel a;
  a.SetTxtLblPosX(-1.5e-7);
  a.SetTxtLblPosY(42);
  a.SetTxtLblLayer(7);
  a.SetTxtLblShadowDx(3);
  a.SetTxtLblShadowDy(-4);
  a.SetTxtLblColorShadow(0x010203);
  a.SetTxtLblAlignment(taRightJustify);
  a.SetTxtLblVertAlignment(vaTop);
  a.SetTxtLblScreenPos(tlamYOnly);
  a.SetTxtLblColorBkg(0xFEDCBA);
  a.SetTxtLblColorBrd(0x00FF00);
  a.SetTxtLblTranspar(true);
  a.SetTxtLblVisible(false);
  a.SetTxtLblMode(tlUnderline);
  a.SetTxtLblCaption(u"two\nlines");
  TFont f;
  f.SetName(u"DejaVu Serif");
  f.SetSize(15);
  f.SetColor(0x0000FF);
  f.SetStyle(FontStyleBit(fsItalic) | FontStyleBit(fsUnderline));
  a.SetTxtLblFont(f);

  Reader r(Written(a, true, u"Main", 4) + "after");
  TCustomTextLabel b;
  ASSERT_TRUE(r.Read(b, u"main"));
  // A successful read fires the callback once for the whole label, not once per field.
  EXPECT_EQ(r.notified, 1);
  EXPECT_DOUBLE_EQ(b.PosX(), -1.5e-7);
  EXPECT_EQ(b.PosY(), 42);
  EXPECT_EQ(b.Layer(), 7);
  EXPECT_EQ(b.ShadowDx(), 3);
  EXPECT_EQ(b.ShadowDy(), -4);
  EXPECT_EQ(b.ColorShadow(), 0x010203u);
  EXPECT_EQ(b.Alignment(), taRightJustify);
  EXPECT_EQ(b.VertAlignment(), vaTop);
  EXPECT_EQ(b.AttachDat(), tlamYOnly);
  EXPECT_EQ(b.ColorBkg(), 0xFEDCBAu);
  EXPECT_EQ(b.ColorBrd(), 0x00FF00u);
  EXPECT_TRUE(b.Transparent());
  EXPECT_FALSE(b.Visible());
  EXPECT_EQ(b.Mode(), tlUnderline);
  EXPECT_EQ(b.Caption(), u"two\nlines");
  EXPECT_EQ(b.Font().Name(), u"DejaVu Serif");
  EXPECT_EQ(b.Font().Size(), 15);
  EXPECT_EQ(b.Font().Color(), 0x0000FFu);
  EXPECT_EQ(b.Font().Style(), FontStyleBit(fsItalic) | FontStyleBit(fsUnderline));
  // The reader stops right after the end element: what follows is the
  // caller's to read.
  EXPECT_EQ(r.t.ReadLn(), u"");
  EXPECT_EQ(r.t.ReadLn(), u"after");
}

TEST(TextLabelXml, PicksALabelByIdentifierWithoutRegardToCase) {
  TCustomTextLabel one, two;
  one.SetTxtLblCaption(u"one");
  two.SetTxtLblCaption(u"two");
  // The second identifier has blanks at both ends and mixed case. An empty identifier matches
  // whichever label comes next in the file.
  const std::string file = Written(one, true, u"lbl1", 1) + Written(two, false, u"  Second ", 1);
  struct Case {
    String id;
    std::u16string caption;
  };
  // Blanks at the ends count on neither side.
  for (const Case& k :
       std::vector<Case>{{u"LBL1", u"one"}, {u"second", u"two"}, {u"", u"one"}, {u"  Second ", u"two"}}) {
    Reader r(file);
    TCustomTextLabel l;
    EXPECT_TRUE(r.Read(l, k.id));
    EXPECT_EQ(l.Caption(), k.caption);
  }
  // One label after the other from the same open file.
  Reader r(file);
  TCustomTextLabel l;
  ASSERT_TRUE(r.Read(l, u""));
  EXPECT_EQ(l.Caption(), u"one");
  ASSERT_TRUE(r.Read(l, u""));
  EXPECT_EQ(l.Caption(), u"two");
  // Nothing follows the second label, so the third read returns false and notifies nothing, which
  // leaves 2 in all.
  EXPECT_FALSE(r.Read(l, u""));
  EXPECT_EQ(r.notified, 2);
}

TEST(TextLabelXml, StartLinesThatDoNotCount) {
  // Each file lacks something the start line needs: the right signature, the whole tag on one
  // line, an id, a closed id value, or the wanted id. The empty file has no start line at all.
  const std::vector<std::string> files = {
      "<custtextlbl sig=\"Other\" id=\"lbl1\">\r\n<caption>x</caption>\r\n</custtextlbl>\r\n",
      "<custtextlbl\r\n sig=\"Quarnelix\" id=\"lbl1\">\r\n<caption>x</caption>\r\n</custtextlbl>\r\n",
      "<custtextlbl sig=\"Quarnelix\">\r\n<caption>x</caption>\r\n</custtextlbl>\r\n",
      "<custtextlbl sig=\"Quarnelix\" id=\"lbl1\r\n<caption>x</caption>\r\n</custtextlbl>\r\n",
      Element("<caption>x</caption>\r\n", "lbl2"),
      "",
  };
  for (const std::string& content : files) {
    Reader r(content);
    TCustomTextLabel l;
    EXPECT_FALSE(r.Read(l, u"lbl1")) << content;
    // A start line that does not count leaves the label untouched and silent.
    EXPECT_TRUE(l.Caption().empty());
    EXPECT_EQ(r.notified, 0);
  }
}

TEST(TextLabelXml, ElementRules) {
  // Several elements may share a line, and the element name Caption is matched without regard to
  // case. The fields that are left out show the defaults the reader uses.
  Reader r(Element(
      "<posxy x=5 />\r\n"
      "<colors brd=$0000FF bg=$00FF00 />\r\n"
      "<alignment horiz=tacenter vert=vaCenter />\r\n"
      "<LAYER VAL=99 />"
      "<Caption>a>b</caption>\r\n"
      "<visible val=0 />\r\n"
      "<visible val=2 /><unknown z=1 /><transparent val=1 />\r\n"
      "<shadowofs dy=3 dx=x7 />\r\n"
      "<attachmode val=tlamboth />\r\n"));
  TCustomTextLabel l;
  l.SetTxtLblAlignment(taLeftJustify);
  ASSERT_TRUE(r.Read(l, u"lbl1"));
  EXPECT_EQ(l.PosX(), 5);
  EXPECT_EQ(l.PosY(), 0);                 // absent attribute: 0
  EXPECT_EQ(l.ColorShadow(), 0u);         // no shdw: black
  EXPECT_EQ(l.ColorBrd(), 0x0000FFu);
  EXPECT_EQ(l.Alignment(), taLeftJustify);  // wrong case: unchanged
  EXPECT_EQ(l.VertAlignment(), vaCenter);
  EXPECT_EQ(l.Layer(), 1);                // outside 1..16, as the setter: unchanged
  EXPECT_EQ(l.Caption(), u"a");
  // The rest of that caption's end tag is read as an element of its own, whose
  // content runs to the next ">": the element after it is lost.
  EXPECT_FALSE(l.Visible());
  EXPECT_TRUE(l.Transparent());
  // dx=x7 is no number and reads as 0. dy is found even though it comes before dx.
  EXPECT_EQ(l.ShadowDx(), 0);
  EXPECT_EQ(l.ShadowDy(), 3);
  EXPECT_EQ(l.AttachDat(), tlamNone);     // names are matched exactly
}

// The label written into a file behind another one and read back by its
// identifier into a new label.
struct RoundTrip {
  // The decoy comes first, so a lookup by id must pass over a complete other element. Both labels
  // are written, and then read, in one encoding.
  TCustomTextLabel back;
  std::string text;  // the file
  bool ok = false;
  RoundTrip(const TCustomTextLabel& l, const String& id, TTextEncoding enc = TTextEncoding::Windows1252) {
    TCustomTextLabel decoy;
    decoy.SetTxtLblCaption(u"decoy");
    text = Written(decoy, true, u"decoy", 1, enc) + Written(l, false, id, 1, enc);
    Reader r(text, enc);
    ok = r.Read(back, id);
  }
};

TEST(TextLabelXml, TextsComeBackWhole) {
  constexpr TTextEncoding ansi = TTextEncoding::Windows1252, utf8 = TTextEncoding::Utf8;
  struct Case {
    std::u16string caption, id, font;
    TTextEncoding enc;
  };
  // Captions, identifiers and font names hold characters that could end a tag, a value or the
  // caption, reference-like text, line ends, characters missing from Windows-1252, and lone
  // surrogates. Each must come back unchanged.
  const std::vector<Case> cases = {
      {u"a<b>&\"c", u"a\"b", u"F<o>&\"nt", ansi},
      {u"x</caption>y>", u"<custtextlbl sig=\"quarnelix\" id=\"", u"a\" size=99 x=\"/>", ansi},
      {u"AT&amp;T &#65; &lt; &", u"&quot;", u"&", utf8},
      {u"two\nlines", u"id\r\nwith line ends\r", u"", ansi},
      {u"\u0100 \u20AC \u0081 \U0001F600", u"\u0394", u"\u00E9\u4E2D", ansi},
      {u"\U0001F600 \xD800 \xDC00", u"\xDBFF x", u"\u4E2D", utf8},
  };
  for (const Case& k : cases) {
    TCustomTextLabel l;
    l.SetTxtLblCaption(k.caption);
    TFont f;
    f.SetName(k.font);
    l.SetTxtLblFont(f);
    const RoundTrip t(l, k.id, k.enc);
    ASSERT_TRUE(t.ok) << t.text;
    EXPECT_EQ(t.back.Caption(), k.caption) << t.text;
    EXPECT_EQ(t.back.Font().Name(), k.font) << t.text;
  }
}

TEST(TextLabelXml, EscapesOnlyWhereNeeded) {
  TCustomTextLabel l;
  l.SetTxtLblCaption(u"a<b>&\"c");
  TFont f;
  f.SetName(u"x\"y");
  l.SetTxtLblFont(f);
  std::string text = Written(l, false, u"a\"b", 1);
  // Text that needs it gets &lt; &gt; &amp; &quot;, and the start tag gains escaped="1", which
  // makes the reader decode references.
  EXPECT_NE(text.find(" <custtextlbl sig=\"Quarnelix\" vers=\"1.0\" id=\"a&quot;b\" escaped=\"1\">\r\n"),
            std::string::npos) << text;
  EXPECT_NE(text.find("<caption>a&lt;b&gt;&amp;&quot;c</caption>"), std::string::npos) << text;
  EXPECT_NE(text.find("<font name=\"x&quot;y\" "), std::string::npos) << text;
  // Texts without those characters, and characters the file can hold, are
  // written as they stand, without the mark.
  l.SetTxtLblCaption(u"it's\n\u00E9\u4E2D");
  f.SetName(u"D\u00E9j\u00E0");
  l.SetTxtLblFont(f);
  text = Written(l, false, u"Peak 1", 1, TTextEncoding::Utf8);
  EXPECT_NE(text.find(" <custtextlbl sig=\"Quarnelix\" vers=\"1.0\" id=\"Peak 1\">\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("<caption>it's\n\xC3\xA9\xE4\xB8\xAD</caption>"), std::string::npos) << text;
  EXPECT_NE(text.find("<font name=\"D\xC3\xA9j\xC3\xA0\" "), std::string::npos) << text;
  // In a Windows-1252 file the character it lacks becomes a reference.
  text = Written(l, false, u"Peak 1", 1);
  // é fits in Windows-1252 as byte E9, but U+4E2D does not, so it is written as &#20013; and the
  // mark is set.
  EXPECT_NE(text.find("<caption>it's\n\xE9&#20013;</caption>"), std::string::npos) << text;
  EXPECT_NE(text.find("id=\"Peak 1\" escaped=\"1\">"), std::string::npos) << text;
}

TEST(TextLabelXml, FilesWithoutTheMarkReadAsBefore) {
  const std::string body = "<caption>AT&amp;T</caption>\r\n<font name=\"a&lt;b\" />\r\n";
  {
    // References stand for themselves, also in the identifier.
    Reader r(Element(body, "x&quot;Y"));
    TCustomTextLabel l;
    ASSERT_TRUE(r.Read(l, u"X&QUOT;y"));
    EXPECT_EQ(l.Caption(), u"AT&amp;T");
    EXPECT_EQ(l.Font().Name(), u"a&lt;b");
    Reader s(Element(body, "x&quot;Y"));
    EXPECT_FALSE(s.Read(l, u"x\"y"));
  }
  {
    // With the mark they are decoded; the identifier is matched decoded,
    // without regard to case.
    Reader r(Element(body, "x&quot;Y\" escaped=\"1"));
    TCustomTextLabel l;
    ASSERT_TRUE(r.Read(l, u"X\"y"));
    EXPECT_EQ(l.Caption(), u"AT&T");
    EXPECT_EQ(l.Font().Name(), u"a<b");
  }
}

TEST(TextLabelXml, PositionsComeBackExactly) {
  struct Case {
    double v;
    bool fullX, fullY;  // the 12-wide form alone does not give x = v, y = -v back
  };
  // 100, 0.1 and 1e300 come back from the 12-wide form alone. 123456 shows as 1.235E+0005, so it
  // needs the full attribute. Negative zero needs it as well: it is written as yfull when 0 is the
  // x case, and as xfull when −0.0 is.
  const std::vector<Case> cases = {
      {100, false, false},    {-0.25, false, false},   {0.1, false, false},       {5e-324, false, false},
      {1e300, false, false},  {0, false, true},        {-0.0, true, false},       {123456, true, true},
      {-1234.5, true, true},  {DBL_MAX, true, true},   {-DBL_MAX, true, true},    {DBL_MIN, true, true},
      {1.0000000000000002, true, true},
  };
  for (const Case& k : cases) {
    TCustomTextLabel l;
    l.SetTxtLblPosX(k.v);
    l.SetTxtLblPosY(-k.v);
    const RoundTrip t(l, u"p");
    ASSERT_TRUE(t.ok);
    // The search starts at id="p", so the decoy's posxy line is skipped.
    const size_t line = t.text.find("<posxy x=", t.text.find("id=\"p\""));
    ASSERT_NE(line, std::string::npos);
    const std::string posxy = t.text.substr(line, t.text.find('\r', line) - line);
    // x= and y= keep their 12-wide form right after the element's name.
    EXPECT_EQ(posxy.substr(0, 36),
              "<posxy x=" + StringToAnsi(strff(k.v, 12, -1)) + " y=" + StringToAnsi(strff(-k.v, 12, -1)));
    EXPECT_EQ(posxy.find(" xfull=") != std::string::npos, k.fullX) << posxy;
    EXPECT_EQ(posxy.find(" yfull=") != std::string::npos, k.fullY) << posxy;
    EXPECT_EQ(t.back.PosX(), k.v) << posxy;
    EXPECT_EQ(t.back.PosY(), -k.v) << posxy;
    EXPECT_EQ(std::signbit(t.back.PosX()), std::signbit(k.v)) << posxy;
    EXPECT_EQ(std::signbit(t.back.PosY()), !std::signbit(k.v)) << posxy;
  }
  // The exact value counts only when it agrees with the 12-wide one, so a
  // hand edit of x= wins; a malformed or infinite one is ignored.
  struct Edit {
    std::string posxy;
    double x;
  };
  // In the first edit, 2.000E+0000 and 123456 disagree, so x stays 2. 1.235E5 and 1.235e+5 agree
  // with 123456 whatever the form or attribute order. 1.5E308 stays when xfull overflows.
  for (const Edit& k : std::vector<Edit>{{"x= 2.000E+0000 y=1 xfull=123456", 2},
                                         {"x=1.235E5 xfull=123456", 123456},
                                         {"xfull=123456 x=1.235e+5", 123456},
                                         {"x=0 xfull=-0", -0.0},
                                         {"x=1.5E308 xfull=inf", 1.5e308},
                                         {"x=1.5E308 xfull=1e999", 1.5e308},
                                         {"x=0 xfull=inf", 0},
                                         {"x=0 xfull=-1e999", 0},
                                         {"x=5 xfull=nan", 5},
                                         {"x=5 xfull=5.0000000001x", 5},
                                         {"x=5 xfull=", 5}}) {
    Reader r(Element("<posxy " + k.posxy + " />\r\n"));
    TCustomTextLabel l;
    ASSERT_TRUE(r.Read(l, u"lbl1"));
    EXPECT_EQ(l.PosX(), k.x) << k.posxy;
    EXPECT_EQ(std::signbit(l.PosX()), std::signbit(k.x)) << k.posxy;
  }
}

TEST(TextLabelXml, NumbersOutOfRangeDoNotWrap) {
  struct Case {
    std::string element;
    int64_t (*field)(const TCustomTextLabel&);
    int64_t expected;
  };
  const auto layer = [](const TCustomTextLabel& l) -> int64_t { return l.Layer(); };
  const auto dx = [](const TCustomTextLabel& l) -> int64_t { return l.ShadowDx(); };
  const auto dy = [](const TCustomTextLabel& l) -> int64_t { return l.ShadowDy(); };
  const auto transparent = [](const TCustomTextLabel& l) -> int64_t { return l.Transparent(); };
  const auto visible = [](const TCustomTextLabel& l) -> int64_t { return l.Visible(); };
  const auto size = [](const TCustomTextLabel& l) -> int64_t { return l.Font().Size(); };
  // Each case pairs an element with a getter for the one field it touches, widened to int64_t so
  // that one table serves fields of different types.
  const std::vector<Case> cases = {
      // The layer, as its setter, takes only 1..16 and otherwise stays.
      {"<layer val=99999999999999999999 />", layer, 5},
      {"<layer val=4294967298 />", layer, 5},
      {"<layer val=17 />", layer, 5},
      {"<layer val=0 />", layer, 5},
      {"<layer val=x />", layer, 5},
      {"<layer val=-2 />", layer, 5},
      {"<layer val=16 />", layer, 16},
      {"<layer val= 3x />", layer, 3},
      // Shadow offsets are clamped to 32 bits.
      {"<shadowofs dx=0 dy=2147483648 />", dy, INT32_MAX},
      {"<shadowofs dx=-99999999999999999999 dy=0 />", dx, INT32_MIN},
      {"<shadowofs dx=-2147483649 dy=0 />", dx, INT32_MIN},
      {"<shadowofs dx=-2147483648 dy=0 />", dx, INT32_MIN},
      {"<shadowofs dx=0 dy=2147483647 />", dy, INT32_MAX},
      {"<shadowofs dx=0 dy=+000000000000000000000012 />", dy, 12},
      // A flag is set by 1 only, not by a number that wraps to 1.
      {"<transparent val=4294967297 />", transparent, 0},
      {"<visible val=4294967297 />", visible, 0},
      {"<transparent val=1 />", transparent, 1},
      // The font size is clamped too; the font then keeps the largest height.
      {"<font size=4294967306 />", size, 1610612735},
      {"<font size=-99999999999 />", size, -1610612736},
  };
  for (const Case& k : cases) {
    Reader r(Element(k.element + "\r\n"));
    TCustomTextLabel l;
    // The start values 5, 7 and 8 show which refused inputs leave a field as it was. " 3x" still
    // gives 3: the leading blank and the trailing text are ignored.
    l.SetTxtLblLayer(5);
    l.SetTxtLblShadowDx(7);
    l.SetTxtLblShadowDy(8);
    ASSERT_TRUE(r.Read(l, u"lbl1"));
    EXPECT_EQ(k.field(l), k.expected) << k.element;
    // What was read is written back as read.
    const RoundTrip t(l, u"again");
    ASSERT_TRUE(t.ok);
    EXPECT_EQ(k.field(t.back), k.expected) << k.element;
  }
}

TEST(TextLabelXml, BadInputEndsReadingSafely) {
  // A default label at indent 1, cut every seven bytes, from nothing up to one byte short of the
  // whole.
  const std::string full = Written(TCustomTextLabel(), false, u"lbl1", 1);
  // Every truncation: no hang, false until the end element is complete, and
  // no notification then.
  for (size_t n = 0; n < full.size(); n += 7) {
    Reader r(full.substr(0, n));
    TCustomTextLabel l;
    const bool ok = r.Read(l, u"lbl1");
    const bool complete = full.substr(0, n).find("</custtextlbl>") != std::string::npos;
    EXPECT_EQ(ok, complete) << n;
    EXPECT_EQ(r.notified, complete ? 1 : 0) << n;
  }
  {
    // No end element: the fields read are applied, without notification.
    Reader r(Element("<layer val=9 />\r\n<caption>open").substr(0, 80));
    TCustomTextLabel l;
    EXPECT_FALSE(r.Read(l, u"lbl1"));
    EXPECT_EQ(l.Layer(), 9);
    EXPECT_EQ(r.notified, 0);
  }
  {
    // Numbers out of range.
    Reader r(Element("<posxy x=1E99999 y=-1e400 /><layer val=99999999999 /><colors brd=$123456789 />"
                     "<font size=2147483647 /><shadowofs dx=-99999999999999999999 />"));
    TCustomTextLabel l;
    EXPECT_TRUE(r.Read(l, u"lbl1"));
    // Overflowing positions clamp to ±uc_MaxDouble rather than becoming infinite. The layer
    // 99999999999 is refused and stays 1, and dx clamps to INT32_MIN.
    EXPECT_EQ(l.PosX(), static_cast<double>(uc_MaxDouble));
    EXPECT_EQ(l.PosY(), -static_cast<double>(uc_MaxDouble));
    EXPECT_EQ(l.Layer(), 1);
    EXPECT_EQ(l.ShadowDx(), INT32_MIN);
    EXPECT_EQ(l.ColorBrd(), 0x23456789u);  // a colour keeps the last eight digits' bits
  }
  {
    // A 10 MB caption, and a tag that never closes.
    const std::string big(10 << 20, 'x');
    Reader r(Element("<caption>" + big + "</caption>\r\n"));
    TCustomTextLabel l;
    EXPECT_TRUE(r.Read(l, u"lbl1"));
    EXPECT_EQ(l.Caption().size(), big.size());
    // The cut at 50 bytes drops the start tag's closing '>' and its line end. The caption tag
    // after it never closes, so the read must end with false after 10 MB of text.
    Reader s(Element("") .substr(0, 50) + "\r\n<caption" + big);
    EXPECT_FALSE(s.Read(l, u"lbl1"));
  }
}

}  // namespace
}  // namespace kyn
