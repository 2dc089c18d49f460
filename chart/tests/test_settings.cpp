/*
 * Checks the start values, the setter behaviour and the copying of the crosshair, date/time label
 * and custom text label settings objects. A Counter's callback is installed through SetOnChange.
 * Each test then drives setters and compares the call count and the last sender against what that
 * setter should do: notify on every call, notify only on a change, or refuse the value and stay
 * silent. The last test checks Assign and AssignTo between objects of one class, and the
 * EConvertError thrown for another class or null.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "kyn/chart/crosshair.h"
#include "kyn/chart/textlabel.h"

namespace kyn {
namespace {

// Counts notifications and remembers the last sender.
struct Counter {
  int n = 0;
  TObject* sender = nullptr;
  // The lambda captures this, so the Counter must outlive every object it is installed on.
  TNotifyEvent Event() {
    return [this](TObject* s) {
      ++n;
      sender = s;
    };
  }
};

TEST(TCrossHair, StartsAtZeroAndNotifiesOnEverySetter) {
  TCrossHair c;
  EXPECT_EQ(c.PosX(), 0);
  EXPECT_EQ(c.Color(), 0u);
  EXPECT_EQ(c.Mode(), chOff);
  EXPECT_EQ(c.LineType(), psSolid);
  EXPECT_EQ(c.LineWid(), 0);
  EXPECT_EQ(c.Layer(), 0);  // below the range the setter enforces
  Counter k;
  c.SetOnChange(k.Event());
  // Each setter gets the value the object already holds, yet the count rises by one per call, so
  // these setters notify without comparing.
  const std::vector<std::function<void()>> setters = {
      [&] { c.SetCrossHPosX(0); },        [&] { c.SetCrossHPosY(0); },   [&] { c.SetCrossHColor(0); },
      [&] { c.SetCrossHMode(chOff); },    [&] { c.SetCrossHLineType(psSolid); },
      [&] { c.SetCrossHLineWid(0); },
  };
  for (size_t i = 0; i < setters.size(); ++i) {
    setters[i]();
    EXPECT_EQ(k.n, static_cast<int>(i + 1)) << "setter " << i << " with the current value";
  }
  EXPECT_EQ(k.sender, &c);
}

TEST(TCrossHair, LayerClampsAndSetPosNotifiesOnChangeOnly) {
  TCrossHair c;
  Counter k;
  c.SetOnChange(k.Event());
  struct Case {
    int32_t in, stored;
  };
  // Each pair is the input and the stored layer. The crosshair clamps into 1..2, so 0 and −100
  // become 1, and 7 and INT32_MAX become 2. Every call notifies.
  for (const Case& t : std::vector<Case>{{0, 1}, {7, 2}, {-100, 1}, {2, 2}, {1, 1}, {INT32_MAX, 2}}) {
    const int before = k.n;
    c.SetCrossHLayer(t.in);
    EXPECT_EQ(c.Layer(), t.stored) << t.in;
    EXPECT_EQ(k.n, before + 1) << t.in;
  }
  // SetPos notifies only when a coordinate differs. (0, 0) equals the start, so the count stays 0.
  // SetCrossHPosX still notifies with the 1.5 already stored.
  k.n = 0;
  c.SetPos(0, 0);
  EXPECT_EQ(k.n, 0);
  c.SetPos(1.5, 0);
  EXPECT_EQ(k.n, 1);
  c.SetPos(1.5, -2);
  EXPECT_EQ(k.n, 2);
  EXPECT_EQ(c.PosX(), 1.5);
  EXPECT_EQ(c.PosY(), -2);
  c.SetCrossHPosX(1.5);
  EXPECT_EQ(k.n, 3);
}

TEST(TDTLabel, NotifiesAlwaysOrOnlyOnAChangeBySetter) {
  TDTLabel d;
  EXPECT_EQ(d.TimeFormat(), tfHHMMSS);
  EXPECT_EQ(d.DateSeparator(), 0);
  EXPECT_EQ(d.YearLength(), ylNone);
  EXPECT_FALSE(d.MonthName());
  EXPECT_EQ(d.DateOrder(), doMMDDYY);
  EXPECT_EQ(d.DateForTime(), dtNone);
  Counter k;
  d.SetOnChange(k.Event());
  struct Case {
    const char* name;
    std::function<void()> same, other;
    bool notifiesOnSame;
  };
  // notifiesOnSame marks setters that fire even when given the current value. The calls run same,
  // other, same, which gives counts 1, 2, 3 for those setters and 0, 1, 1 for the ones that fire
  // only on a change.
  const std::vector<Case> cases = {
      {"TimeFormat", [&] { d.SetTimeFormat(d.TimeFormat()); }, [&] { d.SetTimeFormat(tfAMPM); }, true},
      {"DateOrder", [&] { d.SetDAteOrder(d.DateOrder()); }, [&] { d.SetDAteOrder(doYYMMDD); }, true},
      {"DateSeparator", [&] { d.SetDateSeparator(d.DateSeparator()); }, [&] { d.SetDateSeparator(u'.'); }, false},
      {"TimeSeparator", [&] { d.SetTimeSeparator(d.TimeSeparator()); }, [&] { d.SetTimeSeparator(u':'); }, false},
      {"YearLength", [&] { d.SetYearLength(d.YearLength()); }, [&] { d.SetYearLength(ylYYYY); }, false},
      {"MonthName", [&] { d.SetMonthName(d.MonthName()); }, [&] { d.SetMonthName(true); }, false},
      {"DateForTime", [&] { d.SetDateForTime(d.DateForTime()); }, [&] { d.SetDateForTime(dtAllTicks); }, false},
  };
  for (const Case& c : cases) {
    k.n = 0;
    c.same();
    EXPECT_EQ(k.n, c.notifiesOnSame ? 1 : 0) << c.name;
    c.other();
    EXPECT_EQ(k.n, c.notifiesOnSame ? 2 : 1) << c.name;
    c.same();
    EXPECT_EQ(k.n, c.notifiesOnSame ? 3 : 1) << c.name;
  }
  EXPECT_EQ(d.DateSeparator(), u'.');
  EXPECT_EQ(d.DateForTime(), dtAllTicks);
}

TEST(TCustomTextLabel, StartValuesAndSetterRules) {
  TCustomTextLabel l;
  EXPECT_EQ(l.PosX(), 100.0);
  EXPECT_EQ(l.PosY(), 10.0);
  EXPECT_EQ(l.Layer(), 1);
  EXPECT_EQ(l.Alignment(), taCenter);
  EXPECT_EQ(l.VertAlignment(), vaBottom);
  EXPECT_EQ(l.ColorBkg(), 0xC0C0C0u);
  EXPECT_EQ(l.ColorBrd(), 0u);
  EXPECT_EQ(l.ColorShadow(), 0x808080u);
  EXPECT_TRUE(l.Visible());
  EXPECT_FALSE(l.Transparent());
  EXPECT_EQ(l.Mode(), tlsimple);
  EXPECT_EQ(l.AttachDat(), tlamNone);
  EXPECT_TRUE(l.Caption().empty());

  Counter k;
  l.SetOnChange(k.Event());
  // Each of these lies outside the accepted 1..16, so the setter refuses it: the layer stays 1 and
  // nothing is notified.
  for (int32_t bad : {17, 0, -1, INT32_MIN}) l.SetTxtLblLayer(bad);
  EXPECT_EQ(l.Layer(), 1);
  EXPECT_EQ(k.n, 0);
  l.SetTxtLblLayer(16);
  EXPECT_EQ(l.Layer(), 16);
  EXPECT_EQ(k.n, 1);
  l.SetTxtLblVisible(true);  // the same value notifies too
  l.SetTxtLblPosX(100.0);
  EXPECT_EQ(k.n, 3);

  // A position that is no finite number is refused like a layer out of range.
  for (double bad : {NAN, -NAN, INFINITY, -INFINITY}) {
    l.SetTxtLblPosX(bad);
    l.SetTxtLblPosY(bad);
  }
  EXPECT_EQ(l.PosX(), 100.0);
  EXPECT_EQ(l.PosY(), 10.0);
  EXPECT_EQ(k.n, 3);

  // Tab and carriage return become a blank, and so do \x01 and \x1F, while the line feed is kept.
  // That turns "d\x01\x1Fe" into "d  e" with two blanks.
  l.SetTxtLblCaption(u"a\tb\rc\nd\x01\x1F" u"e ~");
  EXPECT_EQ(l.Caption(), u"a b c\nd  e ~");
  EXPECT_EQ(k.n, 4);
  EXPECT_EQ(k.sender, &l);
}

TEST(TCustomTextLabel, KeepsItsOwnFont) {
  TCustomTextLabel l;
  // The label copies the given font's values into its own TFont object. Its address therefore
  // stays the same, and a later change to f does not reach it.
  const TFont* own = &l.Font();
  TFont f;
  f.SetName(u"DejaVu Serif");
  f.SetSize(14);
  f.SetColor(0x0000FF);
  f.SetStyle(FontStyleBit(fsItalic));
  Counter k;
  l.SetOnChange(k.Event());
  l.SetTxtLblFont(f);
  EXPECT_EQ(&l.Font(), own);
  EXPECT_TRUE(l.Font() == f);
  f.SetSize(30);  // later changes of the caller's font stay out
  EXPECT_EQ(l.Font().Size(), 14);
  EXPECT_EQ(k.n, 1);
}

TEST(Assign, CopiesEverythingWithoutNotifyingAndRefusesOtherClasses) {
  Counter k, other;
  TCrossHair a, b;
  a.SetPos(3, 4);
  a.SetCrossHColor(0x123456);
  a.SetCrossHMode(chBox);
  a.SetCrossHLineType(psDot);
  a.SetCrossHLineWid(2);
  a.SetCrossHLayer(2);
  a.SetOnChange(k.Event());
  b.SetOnChange(other.Event());
  // b takes over a's values and a's handler, and neither handler runs during the copy.
  b.Assign(&a);
  EXPECT_EQ(other.n, 0);
  EXPECT_EQ(k.n, 0);
  EXPECT_EQ(b.PosY(), 4);
  EXPECT_EQ(b.Mode(), chBox);
  EXPECT_EQ(b.LineType(), psDot);
  EXPECT_EQ(b.Layer(), 2);
  b.SetCrossHLineWid(1);  // b now raises a's callback
  EXPECT_EQ(k.n, 1);
  EXPECT_EQ(k.sender, &b);

  TDTLabel d, e;
  d.SetDateSeparator(u'/');
  d.SetMonthName(true);
  d.SetOnChange(k.Event());
  // AssignTo copies from d into e, the reverse direction of Assign, and the handler comes along
  // too.
  d.AssignTo(&e);
  EXPECT_EQ(e.DateSeparator(), u'/');
  EXPECT_TRUE(e.MonthName());
  EXPECT_TRUE(static_cast<bool>(e.OnChange()));

  TCustomTextLabel l, m;
  l.SetTxtLblCaption(u"x\ny");
  l.SetTxtLblScreenPos(tlamBoth);
  l.SetTxtLblMode(tlShadow);
  l.SetTxtLblShadowDx(-3);
  TFont f;
  f.SetName(u"DejaVu Sans Mono");
  l.SetTxtLblFont(f);
  k.n = 0;
  m.Assign(&l);
  EXPECT_EQ(k.n, 0);
  EXPECT_EQ(m.Caption(), u"x\ny");
  EXPECT_EQ(m.AttachDat(), tlamBoth);
  EXPECT_EQ(m.Mode(), tlShadow);
  EXPECT_EQ(m.ShadowDx(), -3);
  EXPECT_EQ(m.Font().Name(), u"DejaVu Sans Mono");
  // The copy gets a font object of its own with equal values, not the source's object.
  EXPECT_NE(&m.Font(), &l.Font());

  // Both directions accept only the same class. A different class, or null, throws EConvertError.
  EXPECT_THROW(a.Assign(&d), EConvertError);
  EXPECT_THROW(d.Assign(&l), EConvertError);
  EXPECT_THROW(l.Assign(&a), EConvertError);
  EXPECT_THROW(a.AssignTo(&d), EConvertError);
  EXPECT_THROW(l.Assign(nullptr), EConvertError);
}

}  // namespace
}  // namespace kyn
