#include "kyn/chart/textlabel.h"

#include "kyn/kynbase/numscan.h"
#include "kyn/kynbase/xmlnames.h"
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

String IntStr(int64_t v) {
  const std::string s = std::to_string(v);
  return String(s.begin(), s.end());
}

String HexColor(TColor c) { return IntToHexStr(c & 0xFFFFFF, 6); }

String Flag(bool b) { return b ? u"1" : u"0"; }

String Position(double v) { return strff(v, 12, -1); }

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

// The header test: the lower-cased line starts a label element with the
// signature and, for a non-empty identifier, carries that identifier.
bool IsHeader(const String& line, const String& id) {
  if (line.find(u"<custtextlbl") == String::npos || line.find(kSignature) == String::npos) return false;
  if (id.empty()) return true;
  const size_t p = line.find(u"id=\"");
  if (p == String::npos) return false;
  const size_t q = line.find(u'"', p + 4);
  if (q == String::npos) return false;
  return StripLTBlanks(StringView(line).substr(p + 4, q - p - 4)) == id;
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

double AttrFP(const String& attrs, StringView name) {
  int32_t pos = 1;
  return ScanFPNum(ScanForXMLAttrib(attrs, name), true, 3, pos);
}

int32_t AttrInt(const String& attrs, StringView name) {
  int32_t pos = 1;
  return ScanDecimal(ScanForXMLAttrib(attrs, name), pos);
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

void TCustomTextLabel::SetTxtLblPosX(double v) { FPosX = v; Changed(); }
void TCustomTextLabel::SetTxtLblPosY(double v) { FPosY = v; Changed(); }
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
  if (CreateHeader) OutFile.WriteLn(I + u"<?xml version=\"1.0\"?>");
  OutFile.WriteLn();
  OutFile.WriteLn(I + u"<!-- TCustomTextLabel / Kyn Component Suite -->");
  OutFile.WriteLn(I + u"<custtextlbl sig=\"Quarnelix\" vers=\"1.0\" id=\"" + DataID + u"\">");
  OutFile.WriteLn(J + u"<posxy x=" + Position(FPosX) + u" y=" + Position(FPosY) + u" />");
  OutFile.WriteLn(J + u"<caption>" + FCaption + u"</caption>");
  OutFile.WriteLn(J + u"<colors brd=$" + HexColor(FColorBrd) + u" bg=$" + HexColor(FColorBkg) + u" shdw=$" +
                  HexColor(FColorShadow) + u" />");
  OutFile.WriteLn(J + u"<shadowofs dx=" + IntStr(FXShadow) + u" dy=" + IntStr(FYShadow) + u" />");
  OutFile.WriteLn(J + u"<layer val=" + IntStr(FLayer) + u" />");
  OutFile.WriteLn(J + u"<transparent val=" + Flag(FTransPar) + u" />");
  OutFile.WriteLn(J + u"<visible val=" + Flag(FVisible) + u" />");
  OutFile.WriteLn(J + u"<alignment horiz=" + XmlNameOf(xmlAlignment, FAlignment) + u" vert=" +
                  XmlNameOf(xmlVerticalAlignment, FVertAlign) + u" />");
  OutFile.WriteLn(J + u"<attachmode val=" + XmlNameOf(xmlTxtLblAttachMode, FAttachDat) + u" />");
  OutFile.WriteLn(J + u"<font name=\"" + FFont->Name() + u"\" size=" + IntStr(FFont->Size()) + u" color=$" +
                  HexColor(FFont->Color()) + u" style=\"" + FontStyleText(FFont->Style()) + u"\" />");
  OutFile.WriteLn(J + u"<style val=" + XmlNameOf(xmlTxtLblMode, FMode) + u" />");
  OutFile.WriteLn(I + u"</custtextlbl>");
}

bool TCustomTextLabel::ReadFromOpenXMLFile(TTextFile& InFile, const String& DataID) {
  const String id = AsciiLowerCase(DataID);
  bool found = false;
  do found = IsHeader(AsciiLowerCase(InFile.ReadLn()), id);
  while (!found && !InFile.Eof());
  if (!found) return false;

  for (;;) {
    if (InFile.Eof()) return false;
    const TElement e = ReadElement(InFile);
    const String& a = e.Attributes;
    switch (e.Index) {
      case tixPosXY:
        FPosX = AttrFP(a, u"x");
        FPosY = AttrFP(a, u"y");
        break;
      case tixColors:
        FColorBrd = AttrHex(a, u"brd");
        FColorBkg = AttrHex(a, u"bg");
        FColorShadow = AttrHex(a, u"shdw");
        break;
      case tixShadowOfs:
        FXShadow = AttrInt(a, u"dx");
        FYShadow = AttrInt(a, u"dy");
        break;
      case tixLayer: FLayer = AttrInt(a, u"val"); break;
      case tixTransparent: FTransPar = AttrInt(a, u"val") == 1; break;
      case tixVisible: FVisible = AttrInt(a, u"val") == 1; break;
      case tixAlignment:
        AttrEnum(a, u"horiz", xmlAlignment, FAlignment);
        AttrEnum(a, u"vert", xmlVerticalAlignment, FVertAlign);
        break;
      case tixAttachMode: AttrEnum(a, u"val", xmlTxtLblAttachMode, FAttachDat); break;
      case tixStyle: AttrEnum(a, u"val", xmlTxtLblMode, FMode); break;
      case tixFont: {
        // Each setting present in the element replaces the font's own.
        const String name = ScanForXMLAttrib(a, u"name");
        if (!name.empty()) FFont->SetName(name);
        if (!ScanForXMLAttrib(a, u"size").empty()) FFont->SetSize(AttrInt(a, u"size"));
        if (!ScanForXMLAttrib(a, u"color").empty()) FFont->SetColor(AttrHex(a, u"color"));
        FFont->SetStyle(FontStyleFromText(ScanForXMLAttrib(a, u"style")));
        break;
      }
      case tixCaption: FCaption = e.Content; break;
      case tixEnd: Changed(); return true;
      default: break;
    }
  }
}

}  // namespace kyn
