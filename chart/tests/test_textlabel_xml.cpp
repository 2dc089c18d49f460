#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "kyn/chart/textlabel.h"
#include "kyn/univconst.h"
#include "kyntest/tempdir.h"

namespace kyn {
namespace {

// A scratch file in a folder of its own, removed at the end.
struct TempFile {
  const kyntest::TempDir dir{"textlabel"};
  const std::string path;
  explicit TempFile(const std::string& name) : path(dir.File(name)) {}
  String Name() const { return Utf8ToString(path); }
  void Put(const std::string& bytes) const { kyntest::WriteFile(path, bytes); }
  std::string Get() const { return kyntest::ReadFile(path); }
};

std::string Written(const TCustomTextLabel& l, bool header, const String& id, int32_t indent) {
  TempFile f("write.xml");
  TTextFile t;
  t.Rewrite(f.Name());
  const_cast<TCustomTextLabel&>(l).WriteToOpenXMLFile(t, header, id, indent);
  t.Close();
  return f.Get();
}

struct Reader {
  TempFile file{"read.xml"};
  TTextFile t;
  int notified = 0;
  explicit Reader(const std::string& content) {
    file.Put(content);
    t.Reset(file.Name());
  }
  bool Read(TCustomTextLabel& l, const String& id) {
    l.SetOnChange([this](TObject*) { ++notified; });
    return l.ReadFromOpenXMLFile(t, id);
  }
};

std::string Element(const std::string& body, const std::string& id = "lbl1") {
  return "<custtextlbl sig=\"Quarnelix\" vers=\"1.0\" id=\"" + id + "\">\r\n" + body + "</custtextlbl>\r\n";
}

TEST(TextLabelXml, WritesANewLabelLineByLine) {
  TCustomTextLabel l;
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
  for (const Case& k : std::vector<Case>{{0, 1}, {-7, 1}, {1, 1}, {255, 255}, {300, 255}}) {
    const std::string text = Written(l, true, u"a", k.indent);
    const std::string pad(k.blanks, ' ');
    EXPECT_EQ(text.substr(0, k.blanks + 23), pad + "<?xml version=\"1.0\"?>\r\n") << k.indent;
    EXPECT_EQ(text.substr(k.blanks + 23, 2), "\r\n") << "the second line is empty";
    EXPECT_NE(text.find("\r\n" + pad + "</custtextlbl>\r\n"), std::string::npos) << k.indent;
    EXPECT_EQ(text.find("\r\n" + pad + " <"), std::string::npos) << "outer lines have exactly the indent";
  }
  l.SetTxtLblPosX(-0.25);
  l.SetTxtLblPosY(123456.0);
  l.SetTxtLblColorBkg(0xFF00000F);  // a system colour keeps only its low bytes
  l.SetTxtLblShadowDx(-12);
  l.SetTxtLblTranspar(true);
  TFont f;
  f.SetStyle(FontStyleBit(fsStrikeOut) | FontStyleBit(fsBold) | FontStyleBit(fsUnderline));
  l.SetTxtLblFont(f);
  const std::string text = Written(l, false, u"x", 1);
  EXPECT_NE(text.find("<posxy x=-2.500E-0001 y= 1.235E+0005 />"), std::string::npos);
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
  const std::string file = Written(one, true, u"lbl1", 1) + Written(two, false, u"  Second ", 1);
  struct Case {
    String id;
    std::u16string caption;
  };
  for (const Case& k : std::vector<Case>{{u"LBL1", u"one"}, {u"second", u"two"}, {u"", u"one"}}) {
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
  EXPECT_FALSE(r.Read(l, u""));
  EXPECT_EQ(r.notified, 2);
}

TEST(TextLabelXml, StartLinesThatDoNotCount) {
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
    EXPECT_TRUE(l.Caption().empty());
    EXPECT_EQ(r.notified, 0);
  }
}

TEST(TextLabelXml, ElementRules) {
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
  EXPECT_EQ(l.Layer(), 99);               // stored without the setter's range check
  EXPECT_EQ(l.Caption(), u"a");
  // The rest of that caption's end tag is read as an element of its own, whose
  // content runs to the next ">": the element after it is lost.
  EXPECT_FALSE(l.Visible());
  EXPECT_TRUE(l.Transparent());
  EXPECT_EQ(l.ShadowDx(), 0);
  EXPECT_EQ(l.ShadowDy(), 3);
  EXPECT_EQ(l.AttachDat(), tlamNone);     // names are matched exactly
}

TEST(TextLabelXml, BadInputEndsReadingSafely) {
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
    EXPECT_EQ(l.PosX(), static_cast<double>(uc_MaxDouble));
    EXPECT_EQ(l.PosY(), -static_cast<double>(uc_MaxDouble));
    EXPECT_EQ(l.Layer(), static_cast<int32_t>(99999999999LL));
    EXPECT_EQ(l.ColorBrd(), 0x23456789u);
  }
  {
    // A 10 MB caption, and a tag that never closes.
    const std::string big(10 << 20, 'x');
    Reader r(Element("<caption>" + big + "</caption>\r\n"));
    TCustomTextLabel l;
    EXPECT_TRUE(r.Read(l, u"lbl1"));
    EXPECT_EQ(l.Caption().size(), big.size());
    Reader s(Element("") .substr(0, 50) + "\r\n<caption" + big);
    EXPECT_FALSE(s.Read(l, u"lbl1"));
  }
}

}  // namespace
}  // namespace kyn
