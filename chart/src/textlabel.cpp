#include "kyn/chart/textlabel.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "kyn/kynbase/numscan.h"
#include "kyn/kynbase/xmlnames.h"
#include "kyn/platform/numconv.h"
#include "kyn/streams/xmlescape.h"
#include "kyn/streams/xmltags.h"
#include "kyn/stringl/numformat.h"
#include "kyn/stringl/strings.h"

namespace kyn {

const TStrArray TextLabelTagNames = {u"posxy",     u"colors", u"shadowofs", u"layer", u"transparent",
                                     u"visible",   u"alignment", u"attachmode", u"font", u"style",
                                     u"caption",   u"/custtextlbl", u"dummy"};

namespace {

enum TTagIx : int32_t {
  tixPosXY, tixColors, tixShadowOfs, tixLayer, tixTransparent, tixVisible, tixAlignment,
  tixAttachMode, tixFont, tixStyle, tixCaption, tixEnd, tixOther
};

constexpr StringView kSignature = u"quarnelix";
// Follows the identifier on the start line when the writer escaped the texts.
constexpr StringView kEscapedMark = u" escaped=\"1\"";

String IntStr(int64_t v) {
  const std::string s = std::to_string(v);
  return String(s.begin(), s.end());
}

String HexColor(TColor c) { return IntToHexStr(c & 0xFFFFFF, 6); }

String Flag(bool b) { return b ? u"1" : u"0"; }

String Position(double v) { return strff(v, 12, -1); }

// The value a reader takes from the 12-wide form of v.
double PositionReadBack(double v) {
  int32_t pos = 1;
  return ScanFPNum(Position(v), true, 3, pos);
}

// True when the 12-wide form gives v back, sign of zero included.
bool PositionIsExact(double v) {
  const double r = PositionReadBack(v);
  return r == v && std::signbit(r) == std::signbit(v);
}

// The shortest decimal text that reads back as exactly v.
String ExactNumber(double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return String(buf, r.ptr);
}

// The attributes of the position element: x and y in the 12-wide form, then,
// for each that this form does not give back, its exact value as xfull or
// yfull.
String PositionAttrs(double x, double y) {
  String r = u"x=" + Position(x) + u" y=" + Position(y);
  if (!PositionIsExact(x)) r += u" xfull=" + ExactNumber(x);
  if (!PositionIsExact(y)) r += u" yfull=" + ExactNumber(y);
  return r;
}

// Whether s[i] (with the low half of a surrogate pair, whose length goes to
// n) can be written as it stands: not a character of the element's syntax,
// held by the file's encoding, and, for a one-line text, no line end.
bool StandsForItself(StringView s, size_t i, TTextEncoding enc, bool oneLine, size_t& n) {
  const char16_t c = s[i];
  n = 1;
  if (c == u'&' || c == u'<' || c == u'>' || c == u'"') return false;
  if (oneLine && (c == u'\r' || c == u'\n')) return false;
  const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF;
  if (pair) n = 2;
  if (enc == TTextEncoding::Utf8) return pair || c < 0xD800 || c > 0xDFFF;
  return n == 1 && WideCharToAnsi(c) >= 0;
}

// s as the writer stores it: what cannot stand for itself becomes a
// character reference. Escaped is set when anything was replaced.
String Escaped(StringView s, TTextEncoding enc, bool oneLine, bool& escaped) {
  String out;
  out.reserve(s.size());
  size_t n = 1;
  for (size_t i = 0; i < s.size(); i += n) {
    if (StandsForItself(s, i, enc, oneLine, n)) {
      out.append(s.substr(i, n));
    } else {
      AppendXMLEscaped(out, s.substr(i, n));
      escaped = true;
    }
  }
  return out;
}

template <size_t N>
String XmlNameOf(const std::array<XmlName, N>& Table, size_t Value) {
  return Value < N ? String(Table[Value]) : String();
}

String FontStyleText(TFontStyles s) {
  String r;
  for (size_t i = 0; i < xmlFontStyle.size(); ++i)
    if (s & (1u << i)) {
      if (!r.empty()) r += u' ';
      r += xmlFontStyle[i];
    }
  return r;
}

TFontStyles FontStyleFromText(StringView text) {
  TFontStyles s = 0;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == u' ') ++i;
    size_t j = i;
    while (j < text.size() && text[j] != u' ') ++j;
    const int ix = XmlNameIndex(xmlFontStyle, text.substr(i, j - i));
    if (ix >= 0) s |= static_cast<TFontStyles>(1u << ix);
    i = j;
  }
  return s;
}

struct THeader {
  bool Found = false;
  bool Escaped = false;  // the texts of the element are escaped
};

// The header test: the line starts a label element with the signature (both
// without regard to case) and, for a non-empty identifier, carries that
// identifier. The identifier on the line is the text between the first
// id=" and the next double quote, decoded when the line bears the mark, and
// is compared with Id trimmed of blanks and folded to lower case.
THeader ParseHeader(const String& line, const String& Id) {
  THeader h;
  const String lower = AsciiLowerCase(line);
  if (lower.find(u"<custtextlbl") == String::npos || lower.find(kSignature) == String::npos) return h;
  const size_t p = lower.find(u"id=\"");
  const size_t q = p == String::npos ? String::npos : lower.find(u'"', p + 4);
  h.Escaped = lower.find(kEscapedMark, q == String::npos ? 0 : q) != String::npos;
  if (Id.empty()) {
    h.Found = true;
  } else if (q != String::npos) {
    const StringView text = StringView(line).substr(p + 4, q - p - 4);
    const String id = h.Escaped ? XMLUnescape(text) : String(text);
    h.Found = StripLTBlanks(AsciiLowerCase(id)) == StripLTBlanks(AsciiLowerCase(Id));
  }
  return h;
}

struct TElement {
  int32_t Index = tixOther;
  String Attributes;
  String Content;
};

// Reads the next element by the label format's own rules: the tag text runs
// from after the next "<" up to and including the next ">"; an element whose
// tag holds "/>" is empty, any other one has as content everything up to the
// next ">" cut at its first "</" (or without its last character when it holds
// none). The end element's content is not read. A tag cut short by the end of
// the file counts as no element.
TElement ReadElement(TTextFile& f) {
  TElement e;
  bool open = false;
  while (!f.Eof())
    if (f.ReadChar() == u'<') {
      open = true;
      break;
    }
  if (!open) return e;
  String tag;
  bool closed = false;
  while (!f.Eof()) {
    const char16_t c = f.ReadChar();
    tag += c;
    if (c == u'>') {
      closed = true;
      break;
    }
  }
  if (!closed) return e;
  String name;
  const size_t blank = tag.find(u' ');
  const bool empty = tag.find(u"/>") != String::npos;
  if (empty) {
    if (blank == String::npos) return e;  // the whole tag text as name matches nothing
    name = tag.substr(0, blank);
    const size_t end = tag.size() >= 2 && tag.compare(tag.size() - 2, 2, u"/>") == 0 ? tag.size() - 2 : tag.size() - 1;
    e.Attributes = end > blank ? StripLTBlanks(StringView(tag).substr(blank + 1, end - blank - 1)) : String();
  } else if (blank != String::npos) {
    name = tag.substr(0, blank);
    e.Attributes = StripLTBlanks(StringView(tag).substr(blank + 1, tag.size() - 1 - (blank + 1)));
  } else {
    name = tag.substr(0, tag.size() - 1);
  }
  e.Index = StringIx(AsciiLowerCase(name), true, TextLabelTagNames) - 1;
  if (e.Index < 0) e.Index = tixOther;
  if (e.Index == tixEnd || empty) return e;
  String content;
  while (!f.Eof()) {
    const char16_t c = f.ReadChar();
    content += c;
    if (c == u'>') break;
  }
  const size_t cut = content.find(u"</");
  if (cut != String::npos)
    content.resize(cut);
  else if (!content.empty())
    content.pop_back();
  e.Content = std::move(content);
  return e;
}

// A position: its exact value (the attribute Name + "full") when that is a
// finite number that agrees with the 12-wide one, so that a hand edit of the
// 12-wide value wins; otherwise the 12-wide value.
double AttrPosition(const String& attrs, StringView name) {
  int32_t pos = 1;
  const double value = ScanFPNum(ScanForXMLAttrib(attrs, name), true, 3, pos);
  double exact = 0;
  if (ParseDecimalNumber(ScanForXMLAttrib(attrs, String(name) + u"full"), exact) && std::isfinite(exact) &&
      PositionReadBack(exact) == value)
    return exact;
  return value;
}

// The number ScanDecimal reads from the attribute (blanks, a sign, digits),
// but saturated at a magnitude far beyond 32 bits instead of wrapped, so that
// a caller can tell a value out of its range.
int64_t AttrInt(const String& attrs, StringView name) {
  const String text = ScanForXMLAttrib(attrs, name);
  constexpr int64_t kLimit = int64_t{1} << 40;
  size_t i = 0;
  while (i + 1 < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t v = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) v = std::min(v * 10 + (text[i] - u'0'), kLimit);
  return negative ? -v : v;
}

int32_t ClampToInt32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The value of the first attribute named Name, into Value; false when there
// is none (or a malformed pair comes before it), as ScanForXMLAttrib decides.
bool FindAttr(StringView attrs, StringView name, String& value) {
  int32_t pos = 1;
  String n;
  while (ScanXMLAttribPair(attrs, pos, n, value) == xacOk)
    if (AsciiLowerCase(n) == AsciiLowerCase(name)) return true;
  return false;
}

TColor AttrHex(const String& attrs, StringView name) {
  int32_t pos = 1;
  return ScanHexNum(ScanForXMLAttrib(attrs, name), pos);
}

// Sets Field to the table position of the attribute's value; a name not in
// the table leaves it unchanged.
template <typename T, size_t N>
void AttrEnum(const String& attrs, StringView name, const std::array<XmlName, N>& table, T& field) {
  const int ix = XmlNameIndex(table, ScanForXMLAttrib(attrs, name));
  if (ix >= 0) field = static_cast<T>(ix);
}

}  // namespace

// ---------------------------------------------------------------- object

TCustomTextLabel::TCustomTextLabel() : FFont(std::make_unique<TFont>()) {}

TCustomTextLabel::~TCustomTextLabel() = default;

void TCustomTextLabel::Changed() {
  if (FOnChange) FOnChange(this);
}

void TCustomTextLabel::SetTxtLblPosX(double v) {
  if (!std::isfinite(v)) return;
  FPosX = v;
  Changed();
}

void TCustomTextLabel::SetTxtLblPosY(double v) {
  if (!std::isfinite(v)) return;
  FPosY = v;
  Changed();
}

void TCustomTextLabel::SetTxtLblShadowDx(int32_t v) { FXShadow = v; Changed(); }
void TCustomTextLabel::SetTxtLblShadowDy(int32_t v) { FYShadow = v; Changed(); }
void TCustomTextLabel::SetTxtLblColorShadow(TColor v) { FColorShadow = v; Changed(); }
void TCustomTextLabel::SetTxtLblAlignment(TAlignment v) { FAlignment = v; Changed(); }
void TCustomTextLabel::SetTxtLblVertAlignment(TVerticalAlignment v) { FVertAlign = v; Changed(); }
void TCustomTextLabel::SetTxtLblScreenPos(TTxtLblAttachMode v) { FAttachDat = v; Changed(); }
void TCustomTextLabel::SetTxtLblColorBkg(TColor v) { FColorBkg = v; Changed(); }
void TCustomTextLabel::SetTxtLblColorBrd(TColor v) { FColorBrd = v; Changed(); }
void TCustomTextLabel::SetTxtLblTranspar(bool v) { FTransPar = v; Changed(); }
void TCustomTextLabel::SetTxtLblMode(TTxtLblMode v) { FMode = v; Changed(); }
void TCustomTextLabel::SetTxtLblVisible(bool v) { FVisible = v; Changed(); }

void TCustomTextLabel::SetTxtLblLayer(int32_t v) {
  if (v < 1 || v > 16) return;
  FLayer = v;
  Changed();
}

void TCustomTextLabel::SetTxtLblFont(const TFont& v) {
  FFont->Assign(&v);
  Changed();
}

void TCustomTextLabel::SetTxtLblCaption(const String& v) {
  FCaption = v;
  for (char16_t& c : FCaption)
    if (c < 32 && c != 10) c = u' ';
  Changed();
}

void TCustomTextLabel::Assign(const TPersistent* Source) {
  const auto* s = dynamic_cast<const TCustomTextLabel*>(Source);
  if (!s) return TPersistent::Assign(Source);
  FPosX = s->FPosX;
  FPosY = s->FPosY;
  FLayer = s->FLayer;
  FXShadow = s->FXShadow;
  FYShadow = s->FYShadow;
  FColorShadow = s->FColorShadow;
  FAlignment = s->FAlignment;
  FVertAlign = s->FVertAlign;
  FAttachDat = s->FAttachDat;
  FColorBkg = s->FColorBkg;
  FColorBrd = s->FColorBrd;
  FTransPar = s->FTransPar;
  FFont->Assign(s->FFont.get());
  FCaption = s->FCaption;
  FMode = s->FMode;
  FVisible = s->FVisible;
  FOnChange = s->FOnChange;
}

void TCustomTextLabel::AssignTo(TPersistent* Dest) const {
  if (auto* d = dynamic_cast<TCustomTextLabel*>(Dest)) return d->Assign(this);
  TPersistent::AssignTo(Dest);
}

// ---------------------------------------------------------------- XML

void TCustomTextLabel::WriteToOpenXMLFile(TTextFile& OutFile, bool CreateHeader, const String& DataID,
                                          int32_t Indent) {
  const String I(static_cast<size_t>(std::clamp(Indent, 1, 255)), u' ');
  const String J = I + u"  ";
  const TTextEncoding enc = OutFile.Encoding();
  bool escaped = false;
  const String id = Escaped(DataID, enc, true, escaped);
  const String caption = Escaped(FCaption, enc, false, escaped);
  const String fontName = Escaped(FFont->Name(), enc, false, escaped);
  if (CreateHeader) OutFile.WriteLn(I + u"<?xml version=\"1.0\"?>");
  OutFile.WriteLn();
  OutFile.WriteLn(I + u"<!-- TCustomTextLabel / Kyn Component Suite -->");
  OutFile.WriteLn(I + u"<custtextlbl sig=\"Quarnelix\" vers=\"1.0\" id=\"" + id + u"\"" +
                  (escaped ? String(kEscapedMark) : String()) + u">");
  OutFile.WriteLn(J + u"<posxy " + PositionAttrs(FPosX, FPosY) + u" />");
  OutFile.WriteLn(J + u"<caption>" + caption + u"</caption>");
  OutFile.WriteLn(J + u"<colors brd=$" + HexColor(FColorBrd) + u" bg=$" + HexColor(FColorBkg) + u" shdw=$" +
                  HexColor(FColorShadow) + u" />");
  OutFile.WriteLn(J + u"<shadowofs dx=" + IntStr(FXShadow) + u" dy=" + IntStr(FYShadow) + u" />");
  OutFile.WriteLn(J + u"<layer val=" + IntStr(FLayer) + u" />");
  OutFile.WriteLn(J + u"<transparent val=" + Flag(FTransPar) + u" />");
  OutFile.WriteLn(J + u"<visible val=" + Flag(FVisible) + u" />");
  OutFile.WriteLn(J + u"<alignment horiz=" + XmlNameOf(xmlAlignment, FAlignment) + u" vert=" +
                  XmlNameOf(xmlVerticalAlignment, FVertAlign) + u" />");
  OutFile.WriteLn(J + u"<attachmode val=" + XmlNameOf(xmlTxtLblAttachMode, FAttachDat) + u" />");
  OutFile.WriteLn(J + u"<font name=\"" + fontName + u"\" size=" + IntStr(FFont->Size()) + u" color=$" +
                  HexColor(FFont->Color()) + u" style=\"" + FontStyleText(FFont->Style()) + u"\" />");
  OutFile.WriteLn(J + u"<style val=" + XmlNameOf(xmlTxtLblMode, FMode) + u" />");
  OutFile.WriteLn(I + u"</custtextlbl>");
}

bool TCustomTextLabel::ReadFromOpenXMLFile(TTextFile& InFile, const String& DataID) {
  THeader header;
  do header = ParseHeader(InFile.ReadLn(), DataID);
  while (!header.Found && !InFile.Eof());
  if (!header.Found) return false;
  const auto text = [&header](const String& t) { return header.Escaped ? XMLUnescape(t) : t; };

  for (;;) {
    if (InFile.Eof()) return false;
    const TElement e = ReadElement(InFile);
    const String& a = e.Attributes;
    switch (e.Index) {
      case tixPosXY:
        FPosX = AttrPosition(a, u"x");
        FPosY = AttrPosition(a, u"y");
        break;
      case tixColors:
        FColorBrd = AttrHex(a, u"brd");
        FColorBkg = AttrHex(a, u"bg");
        FColorShadow = AttrHex(a, u"shdw");
        break;
      case tixShadowOfs:
        FXShadow = ClampToInt32(AttrInt(a, u"dx"));
        FYShadow = ClampToInt32(AttrInt(a, u"dy"));
        break;
      case tixLayer: {
        const int64_t layer = AttrInt(a, u"val");
        if (layer >= 1 && layer <= 16) FLayer = static_cast<int32_t>(layer);
        break;
      }
      case tixTransparent: FTransPar = AttrInt(a, u"val") == 1; break;
      case tixVisible: FVisible = AttrInt(a, u"val") == 1; break;
      case tixAlignment:
        AttrEnum(a, u"horiz", xmlAlignment, FAlignment);
        AttrEnum(a, u"vert", xmlVerticalAlignment, FVertAlign);
        break;
      case tixAttachMode: AttrEnum(a, u"val", xmlTxtLblAttachMode, FAttachDat); break;
      case tixStyle: AttrEnum(a, u"val", xmlTxtLblMode, FMode); break;
      case tixFont: {
        // Each setting present in the element replaces the font's own; an
        // empty size or colour counts as absent, an empty name does not.
        String name;
        if (FindAttr(a, u"name", name)) FFont->SetName(text(name));
        if (!ScanForXMLAttrib(a, u"size").empty()) FFont->SetSize(ClampToInt32(AttrInt(a, u"size")));
        if (!ScanForXMLAttrib(a, u"color").empty()) FFont->SetColor(AttrHex(a, u"color"));
        FFont->SetStyle(FontStyleFromText(ScanForXMLAttrib(a, u"style")));
        break;
      }
      case tixCaption: FCaption = text(e.Content); break;
      case tixEnd: Changed(); return true;
      default: break;
    }
  }
}

}  // namespace kyn
