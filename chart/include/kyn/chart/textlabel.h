// A free text label of a chart: caption, position (in data or screen
// coordinates by attach mode), box, border, shadow, font and drawing mode. It
// stores itself as a small XML element (custtextlbl) in an open text file and
// reads itself back.
//
// Setters store and notify through Changed every time, except
// SetTxtLblLayer, which accepts only 1..16 and otherwise does nothing, and
// the position setters, which likewise do nothing for a NaN or an infinity:
// a position is always a finite number. SetTxtLblCaption turns every control
// character but the line feed into a blank. The label owns its font;
// SetTxtLblFont copies the settings of the given font into it.
//
// Writing (WriteToOpenXMLFile):
//  - x= and y= of the position element hold the 12-wide scientific form
//    ("-2.500E-0001"), right after the element's name; for a coordinate that
//    this form does not give back exactly (123456, -1234.5, -0 among them) an
//    attribute xfull= or yfull= follows them with the shortest decimal text
//    that does ("123456");
//  - the identifier, the caption and the font name are escaped: "&", "<",
//    ">" and the double quote become &amp; &lt; &gt; &quot;, a character the
//    file's encoding cannot hold (beyond Windows-1252 in such a file, a lone
//    surrogate in a UTF-8 file) a numeric reference such as &#20013;, and so
//    does a CR or LF in the identifier, which must stay on the start line;
//    every other character stands for itself, line ends in the caption and
//    the font name included. When anything was escaped the start line bears
//    the mark escaped="1" after the identifier; a label whose texts need
//    none of this is written without it, byte for byte as before escaping
//    existed.
//
// Reading (ReadFromOpenXMLFile):
//  - finds the start line of the element by plain text search from the file's
//    position: "<custtextlbl" and the signature, both without regard to case,
//    and, unless DataID is empty, the identifier, which is the text between
//    the first id=" and the next double quote, decoded when the line bears
//    the mark, and equals DataID when both, trimmed of blanks at both ends,
//    are equal without regard to the case of A-Z; then reads element by
//    element;
//  - decodes caption and font name only when the start line bears the mark,
//    so files written before escaping existed read as they always did: a
//    caption written by hand as "a>b" is cut to "a", "&amp;" stays "&amp;";
//  - takes a position from xfull= or yfull= when that is a finite decimal
//    number whose 12-wide form reads as the x= or y= value beside it (so a
//    hand edit of x= wins over a stale xfull=), otherwise from x= or y=;
//  - stores the values directly in the fields, without notification, and
//    calls Changed once at the end; numbers never wrap around: a layer
//    outside 1..16 (also one beyond 32 bits, or none) leaves the layer as it
//    was, as the setter would; shadow offsets and the font size beyond 32
//    bits are clamped to the 32-bit range; a flag is true only for the value
//    1 (not for 4294967297); a colour, a bit pattern, keeps the bits of its
//    last eight hexadecimal digits;
//  - also reads back attach mode, font (name, size, colour, style) and mode,
//    which the writer stores; a name not in its table leaves the field
//    unchanged, as for the alignments; in the font element a missing name
//    and an empty or missing size or colour keep the font's own, while an
//    empty name is taken, and the style is always taken (a label without
//    style flags is written as style="", which must read back as no flags);
//  - stops right after the end element "</custtextlbl>" and consumes nothing
//    after it, so the caller can read on;
//  - at the end of the file before the end element it stops and returns
//    false; the fields read so far stay applied and nothing is notified.
//
// What a round trip keeps: a label written and read back by its identifier
// into another label has the same position (every finite double, bit for
// bit, the sign of zero included), layer, shadow offsets, transparency,
// visibility, alignments, attach mode and mode (values inside their XML name
// tables; any other is written as an empty name and not read back), caption
// and font name (every UTF-16 code unit), font colour and style (the four
// style flags), and the font size in points as Size reports it, when the
// reading label's font has a resolution of at least 72 pixels per inch and
// the pixel height that size gives there fits 32 bits. Not kept: the top
// byte of every colour (a system colour reads back as the RGB colour of its
// low 24 bits), the font's pixel height and PixelsPerInch (the height
// follows from the size at the reading font's resolution), and OnChange.
// The identifier finds the label again as described above, so two labels
// whose identifiers differ only in the case of A-Z or in blanks at the ends
// cannot be told apart.
#pragma once

#include <cstdint>
#include <memory>

#include "kyn/kynbase/types.h"
#include "kyn/graphics/canvas.h"
#include "kyn/platform/textfile.h"

namespace kyn {

class TCustomTextLabel : public TPersistent {
 public:
  TCustomTextLabel();
  ~TCustomTextLabel() override;
  TCustomTextLabel(const TCustomTextLabel&) = delete;
  TCustomTextLabel& operator=(const TCustomTextLabel&) = delete;
  String ClassName() const override { return u"TCustomTextLabel"; }
  void AssignTo(TPersistent* Dest) const override;
  void Assign(const TPersistent* Source) override;

  double PosX() const { return FPosX; }
  double PosY() const { return FPosY; }
  int32_t Layer() const { return FLayer; }
  int32_t ShadowDx() const { return FXShadow; }
  int32_t ShadowDy() const { return FYShadow; }
  TColor ColorShadow() const { return FColorShadow; }
  TAlignment Alignment() const { return FAlignment; }
  TVerticalAlignment VertAlignment() const { return FVertAlign; }
  TTxtLblAttachMode AttachDat() const { return FAttachDat; }
  TColor ColorBkg() const { return FColorBkg; }
  TColor ColorBrd() const { return FColorBrd; }
  bool Transparent() const { return FTransPar; }
  const TFont& Font() const { return *FFont; }
  const String& Caption() const { return FCaption; }
  TTxtLblMode Mode() const { return FMode; }
  bool Visible() const { return FVisible; }
  const TNotifyEvent& OnChange() const { return FOnChange; }

  void SetTxtLblPosX(double v);
  void SetTxtLblPosY(double v);
  void SetTxtLblLayer(int32_t v);
  void SetTxtLblShadowDx(int32_t v);
  void SetTxtLblShadowDy(int32_t v);
  void SetTxtLblColorShadow(TColor v);
  void SetTxtLblAlignment(TAlignment v);
  void SetTxtLblVertAlignment(TVerticalAlignment v);
  void SetTxtLblScreenPos(TTxtLblAttachMode v);
  void SetTxtLblColorBkg(TColor v);
  void SetTxtLblColorBrd(TColor v);
  void SetTxtLblTranspar(bool v);
  void SetTxtLblFont(const TFont& v);
  void SetTxtLblCaption(const String& v);
  void SetTxtLblMode(TTxtLblMode v);
  void SetTxtLblVisible(bool v);
  void SetOnChange(TNotifyEvent v) { FOnChange = std::move(v); }
  void Changed();

  // Writes the element at the end of the file open for writing. Indent is
  // clamped to 1..255 blanks.
  void WriteToOpenXMLFile(TTextFile& OutFile, bool CreateHeader, const String& DataID, int32_t Indent);
  // Reads the label with identifier DataID (any, when empty) from the file's
  // position on; true when its end element was reached.
  bool ReadFromOpenXMLFile(TTextFile& InFile, const String& DataID);

 private:
  double FPosX = 100.0;
  double FPosY = 10.0;
  int32_t FLayer = 1;
  int32_t FXShadow = 0;
  int32_t FYShadow = 0;
  TColor FColorShadow = 0x808080;
  TAlignment FAlignment = taCenter;
  TVerticalAlignment FVertAlign = vaBottom;
  TTxtLblAttachMode FAttachDat = tlamNone;
  TColor FColorBkg = 0xC0C0C0;
  TColor FColorBrd = 0x000000;
  bool FTransPar = false;
  std::unique_ptr<TFont> FFont;
  String FCaption;
  TTxtLblMode FMode = tlsimple;
  TNotifyEvent FOnChange;
  bool FVisible = true;
};

// The element names the reader recognises, in index order; the last one also
// stands for every name not in the list.
extern const TStrArray TextLabelTagNames;

}  // namespace kyn
