// A free text label of a chart: caption, position (in data or screen
// coordinates by attach mode), box, border, shadow, font and drawing mode. It
// stores itself as a small XML element (custtextlbl) in an open text file and
// reads itself back.
//
// Setters store and notify through Changed every time, except
// SetTxtLblLayer, which accepts only 1..16 and otherwise does nothing.
// SetTxtLblCaption turns every control character but the line feed into a
// blank. The label owns its font; SetTxtLblFont copies the settings of the
// given font into it.
//
// Reading (ReadFromOpenXMLFile):
//  - finds the start line of the element by plain text search from the file's
//    position (signature and, unless DataID is empty, the identifier, both
//    without regard to case), then reads element by element;
//  - stores the values directly in the fields, without range checks or
//    notification, and calls Changed once at the end;
//  - also reads back attach mode, font (name, size, colour, style) and mode,
//    which the writer stores, so a label survives a round trip whole; a name
//    not in its table leaves the field unchanged, as for the alignments; in
//    the font element an empty or missing name, size or colour keeps the
//    font's own, while the style is always taken (a label without style
//    flags is written as style="", which must read back as no flags);
//  - stops right after the end element "</custtextlbl>" and consumes nothing
//    after it, so the caller can read on;
//  - at the end of the file before the end element it stops and returns
//    false; the fields read so far stay applied and nothing is notified;
//  - nothing is escaped: a caption holding ">" or "</" is cut there, as the
//    element reader's rules give.
#pragma once

#include <cstdint>
#include <memory>

#include "kyn/kynbase/types.h"
#include "kyn/platform/graphics/canvas.h"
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
