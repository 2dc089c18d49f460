// A text label built from the input through its setters, written (behind
// another label when it has an identifier) and read back by its identifier
// into a new label: every field the label's header promises comes back, the
// reader notifies once and stops right after the end element, x= and y= keep
// their 12-wide form right after the element's name, and a label whose texts
// are plain ASCII without "&", "<", ">" and the double quote is written
// unescaped. Setters refuse a position that is no finite number and a layer
// outside 1..16, without notifying.
//
// Input: one byte of switches (bit 0 a UTF-8 file, bit 1 the XML
// declaration, bit 2 transparent, bit 3 invisible, bit 4 texts of two bytes
// per code unit instead of one byte per character 0..255); the positions x
// and y (8 bytes each, any bit pattern); layer, shadow dx and dy, indent and
// font size (4 bytes each); the colours shadow, background, border and font
// (4 bytes each); one byte each for the font style, the horizontal and the
// vertical alignment, the attach mode and the mode; the lengths of caption
// and identifier (one byte each, in characters); then caption, identifier
// and font name, the name taking the rest.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_helpers.h"
#include "kyn/chart/textlabel.h"
#include "kyn/kynbase/xmlnames.h"
#include "kyn/platform/textfile.h"
#include "kyn/stringl/numformat.h"
#include "kyn/stringl/strings.h"

namespace {

// The scratch file, in memory (tmpfs) where there is one, removed at exit.
struct Scratch {
  std::string file = kynfuzz::ScratchPath("fuzz_textlabel_roundtrip", ".xml");
  ~Scratch() { std::remove(file.c_str()); }
};

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

kyn::String TakeText(kynfuzz::Input& in, size_t count, bool wide) {
  return kynfuzz::Text(in.bytes(wide ? 2 * count : count), wide);
}

bool SameBits(double a, double b) { return a == b && std::signbit(a) == std::signbit(b); }

// Printable ASCII without the characters the element's syntax uses (and, in
// a caption, line feeds): texts the writer stores as they stand.
bool Plain(const kyn::String& s, bool lineFeeds) {
  for (char16_t c : s)
    if ((c < 0x20 && !(lineFeeds && c == u'\n')) || c > 0x7E || c == u'&' || c == u'<' || c == u'>' || c == u'"')
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kynfuzz::Input in(data, size);
  const auto switches = in.take<uint8_t>();
  const bool utf8 = switches & 1, header = switches & 2, wide = switches & 16;
  const auto x = in.take<double>(), y = in.take<double>();
  const auto layer = in.take<int32_t>(), dx = in.take<int32_t>(), dy = in.take<int32_t>();
  const auto indent = in.take<int32_t>(), fontSize = in.take<int32_t>();
  const auto shadow = in.take<uint32_t>(), bkg = in.take<uint32_t>(), brd = in.take<uint32_t>();
  const auto fontColor = in.take<uint32_t>();
  const auto style = in.take<uint8_t>(), horiz = in.take<uint8_t>(), vert = in.take<uint8_t>();
  const auto attach = in.take<uint8_t>(), mode = in.take<uint8_t>();
  const size_t captionLength = in.take<uint8_t>(), idLength = in.take<uint8_t>();
  const kyn::String caption = TakeText(in, captionLength, wide);
  const kyn::String id = TakeText(in, idLength, wide);
  const kyn::String fontName = TakeText(in, in.left(), wide);

  kyn::TCustomTextLabel a;
  int notified = 0;
  a.SetOnChange([&](kyn::TObject*) { ++notified; });
  a.SetTxtLblPosX(x);
  a.SetTxtLblPosY(y);
  KYN_FUZZ_FAIL_IF(notified != std::isfinite(x) + std::isfinite(y));
  KYN_FUZZ_FAIL_IF(!SameBits(a.PosX(), std::isfinite(x) ? x : 100.0));
  KYN_FUZZ_FAIL_IF(!SameBits(a.PosY(), std::isfinite(y) ? y : 10.0));
  notified = 0;
  a.SetTxtLblLayer(layer);
  const bool layerOk = layer >= 1 && layer <= 16;
  KYN_FUZZ_FAIL_IF(notified != layerOk || a.Layer() != (layerOk ? layer : 1));
  a.SetTxtLblShadowDx(dx);
  a.SetTxtLblShadowDy(dy);
  a.SetTxtLblColorShadow(shadow);
  a.SetTxtLblColorBkg(bkg);
  a.SetTxtLblColorBrd(brd);
  a.SetTxtLblAlignment(static_cast<kyn::TAlignment>(horiz % kyn::xmlAlignment.size()));
  a.SetTxtLblVertAlignment(static_cast<kyn::TVerticalAlignment>(vert % kyn::xmlVerticalAlignment.size()));
  a.SetTxtLblScreenPos(static_cast<kyn::TTxtLblAttachMode>(attach % kyn::xmlTxtLblAttachMode.size()));
  a.SetTxtLblMode(static_cast<kyn::TTxtLblMode>(mode % kyn::xmlTxtLblMode.size()));
  a.SetTxtLblTranspar(switches & 4);
  a.SetTxtLblVisible(!(switches & 8));
  a.SetTxtLblCaption(caption);
  kyn::TFont f;
  f.SetName(fontName);
  f.SetSize(fontSize);
  f.SetColor(fontColor);
  f.SetStyle(style);
  a.SetTxtLblFont(f);

  // The label, behind a decoy when it has an identifier (an empty one picks
  // the first label of the file), and a line for the caller after it.
  static const Scratch scratch;
  const kyn::TTextEncoding enc = utf8 ? kyn::TTextEncoding::Utf8 : kyn::TTextEncoding::Windows1252;
  const bool decoy = !id.empty();
  {
    kyn::TTextFile t;
    t.SetEncoding(enc);
    t.Rewrite(kyn::Utf8ToString(scratch.file));
    if (decoy) {
      kyn::TCustomTextLabel other;
      other.SetTxtLblCaption(u"decoy");
      const bool clash = kyn::StripLTBlanks(kyn::AsciiLowerCase(id)) == u"decoy";
      other.WriteToOpenXMLFile(t, true, clash ? u"other" : u"decoy", 1);
    }
    a.WriteToOpenXMLFile(t, header, id, indent);
    t.WriteLn(u"after");
    t.Close();
  }

  kyn::TCustomTextLabel b;
  int backNotified = 0;
  b.SetOnChange([&](kyn::TObject*) { ++backNotified; });
  {
    kyn::TTextFile t;
    t.SetEncoding(enc);
    t.Reset(kyn::Utf8ToString(scratch.file));
    KYN_FUZZ_FAIL_IF(!b.ReadFromOpenXMLFile(t, id));
    KYN_FUZZ_FAIL_IF(t.ReadLn() != u"");
    KYN_FUZZ_FAIL_IF(t.ReadLn() != u"after");
  }
  KYN_FUZZ_FAIL_IF(backNotified != 1);
  KYN_FUZZ_FAIL_IF(!SameBits(b.PosX(), a.PosX()) || !SameBits(b.PosY(), a.PosY()));
  KYN_FUZZ_FAIL_IF(b.Layer() != a.Layer());
  KYN_FUZZ_FAIL_IF(b.ShadowDx() != a.ShadowDx() || b.ShadowDy() != a.ShadowDy());
  KYN_FUZZ_FAIL_IF(b.ColorShadow() != (a.ColorShadow() & 0xFFFFFF));
  KYN_FUZZ_FAIL_IF(b.ColorBkg() != (a.ColorBkg() & 0xFFFFFF));
  KYN_FUZZ_FAIL_IF(b.ColorBrd() != (a.ColorBrd() & 0xFFFFFF));
  KYN_FUZZ_FAIL_IF(b.Alignment() != a.Alignment() || b.VertAlignment() != a.VertAlignment());
  KYN_FUZZ_FAIL_IF(b.AttachDat() != a.AttachDat() || b.Mode() != a.Mode());
  KYN_FUZZ_FAIL_IF(b.Transparent() != a.Transparent() || b.Visible() != a.Visible());
  KYN_FUZZ_FAIL_IF(b.Caption() != a.Caption());
  KYN_FUZZ_FAIL_IF(b.Font().Name() != a.Font().Name());
  KYN_FUZZ_FAIL_IF(b.Font().Size() != a.Font().Size());
  KYN_FUZZ_FAIL_IF(b.Font().Color() != (a.Font().Color() & 0xFFFFFF));
  KYN_FUZZ_FAIL_IF(b.Font().Style() != (a.Font().Style() & 0x0F));

  // The form old readers rely on.
  const std::string text = ReadBytes(scratch.file);
  const size_t label = decoy ? text.find("</custtextlbl>") : 0;
  const size_t start = text.find("<posxy x=", label);
  KYN_FUZZ_FAIL_IF(start == std::string::npos);
  const std::string xy = "<posxy x=" + kyn::StringToAnsi(kyn::strff(a.PosX(), 12, -1)) +
                         " y=" + kyn::StringToAnsi(kyn::strff(a.PosY(), 12, -1));
  KYN_FUZZ_FAIL_IF(text.compare(start, xy.size(), xy) != 0);
  if (Plain(a.Caption(), true) && Plain(id, false) && Plain(a.Font().Name(), false)) {
    KYN_FUZZ_FAIL_IF(text.find("id=\"" + kyn::StringToAnsi(id) + "\">\r\n", label) == std::string::npos);
    KYN_FUZZ_FAIL_IF(text.find("<caption>" + kyn::StringToAnsi(a.Caption()) + "</caption>", start) ==
                     std::string::npos);
  }
  return 0;
}
