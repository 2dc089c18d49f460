// kyn marks, kyn frames, kyn label: the chart primitives as pictures, PDF and
// XML.
//
//   kyn marks --png FILE [--zoom N] [--pdf FILE]   the mark gallery
//   kyn frames --png FILE [--zoom N]               every frame style
//   kyn label write [options] [--out FILE]         a text label's XML element
//   kyn label read FILE [--id ID]                  a label's fields (positions exactly)
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "cli.h"
#include "gallery.h"
#include "kyn/chart.h"
#include "kyn/graphics/printer.h"
#include "kyn/kynbase/numscan.h"
#include "kyn/kynbase/xmlnames.h"

namespace {

using kyn::cli::Failure;
using kyn::cli::Name16;
using kyn::cli::U16;
using kyn::cli::U8;
using kyn::cli::UsageError;
namespace gallery = kyn::cli::gallery;

// Upper bound for --zoom, shared by the marks and frames commands and by their help texts.
constexpr int kMaxZoom = 16;

// Called before any rendering, so a factor outside 1..kMaxZoom never reaches Enlarge and no file
// is written for a bad --zoom.
void CheckZoom(int zoom) {
  if (zoom < 1 || zoom > kMaxZoom) throw UsageError("--zoom must be 1.." + std::to_string(kMaxZoom));
}

// A library exception from the save becomes a Failure with exit status 2, which keeps write errors
// apart from usage errors.
void SavePng(const kyn::TBitmap& b, const std::string& file) {
  try {
    b.SaveToFile(Name16(file));
  } catch (const kyn::Exception& e) {
    throw Failure(e.what(), 2);
  }
}

// The gallery through the printer: marks drawn on the printer's canvas, where
// some take their line form, each with its number.
void WritePdf(const std::string& file) {
  // The printer is a shared object taken from kyn::Printer(). The file name is set before
  // BeginDoc, and all drawing happens between BeginDoc and EndDoc on the printer's canvas.
  kyn::TPrinter& p = kyn::Printer();
  p.SetFileName(Name16(file));
  p.BeginDoc();
  kyn::TCanvas& c = p.Canvas();
  // Layout is in printer units: 120-unit cells in a grid whose top-left corner is at (150, 300),
  // with the heading at y 150 above it.
  constexpr int kCell = 120, kLeft = 150, kTop = 300;
  c.Font().SetName(u"DejaVu Sans");
  c.Font().SetSize(14);
  c.Font().SetColor(0);
  // Clear brush, so the heading is drawn without a filled box behind it.
  c.Brush().SetStyle(kyn::bsClear);
  c.TextOut(kLeft, 150, u"Marks on the printer (300 dpi): marks 1-6, 18 and 25 in their line form");
  const auto marks = gallery::Marks();
  for (size_t i = 0; i < marks.size(); ++i) {
    // Row-major placement: cell i sits in column i % kCols and row i / kCols, so the first cell is
    // at (150, 300) and each new row starts again at kLeft, 120 units lower.
    const int x0 = kLeft + static_cast<int>(i % gallery::kCols) * kCell;
    const int y0 = kTop + static_cast<int>(i / gallery::kCols) * kCell;
    // The cell outline is drawn in kFrame first. The brush style is set back to solid on every
    // pass because the number text at the end of the previous pass left it clear.
    c.Pen().SetColor(gallery::kFrame);
    kyn::DrawRectangle(c, x0, y0, x0 + kCell - 1, y0 + kCell - 1);
    c.Pen().SetColor(gallery::kInk);
    c.Brush().SetColor(gallery::kPaper);
    c.Brush().SetStyle(kyn::bsSolid);
    kyn::SetCanvasFontSizeScaled(c, 8);
    // The mark is centred across the cell and placed 15 units above its middle, which leaves room
    // for the number below it.
    kyn::DrawMarkOnCanvas(c, marks[i], x0 + kCell / 2, y0 + kCell / 2 - 15);
    c.Font().SetColor(0);
    c.Font().SetSize(6);
    c.Brush().SetStyle(kyn::bsClear);
    const kyn::String label = U16(std::to_string(marks[i]));
    // The number is centred by its measured width: a label 30 units wide starts at x0 + (120 - 30)
    // / 2 = x0 + 45, at y0 + 85.
    c.TextOut(x0 + (kCell - c.TextWidth(label)) / 2, y0 + kCell - 35, label);
  }
  // The screen gallery beside it, copied pixel for pixel.
  const int below = kTop + gallery::Rows() * kCell + 100;
  c.Font().SetSize(14);
  c.TextOut(kLeft, below, u"The screen gallery, printed pixel for pixel (PrintBitmap):");
  // The same bitmap that the PNG path renders, enlarged twice, is placed 80 units below its
  // heading.
  kyn::PrintBitmap(*gallery::Enlarge(*gallery::Render(), 2), kLeft, below + 80);
  // Only EndDoc's library exceptions are mapped to Failure with status 2 here; exceptions from the
  // drawing calls above pass through unchanged.
  try {
    p.EndDoc();
  } catch (const kyn::Exception& e) {
    throw Failure(e.what(), 2);
  }
}

// Six frames in a 3 x 2 grid of 130 x 60 boxes with 16-pixel gaps around and between them, giving
// a bitmap of 3 * 146 + 16 = 454 by 2 * 76 + 16 = 168 pixels.
std::unique_ptr<kyn::TBitmap> RenderFrames() {
  struct Style {
    kyn::TFrameStyle style;
    const char16_t* name;
  };
  // Read row by row: the first three entries form the top row and the last three the bottom row.
  static const Style styles[] = {{kyn::fsNone, u"fsNone"},       {kyn::fsSimple, u"fsSimple"},
                                 {kyn::fsLowered, u"fsLowered"}, {kyn::fsRaised, u"fsRaised"},
                                 {kyn::fsEmbossed, u"fsEmbossed"}, {kyn::fsEngraved, u"fsEngraved"}};
  constexpr int kW = 130, kH = 60, kGap = 16;
  constexpr kyn::TColor kFace = 0xF0F0F0;
  auto b = std::make_unique<kyn::TBitmap>(3 * (kW + kGap) + kGap, 2 * (kH + kGap) + kGap);
  kyn::TCanvas& c = b->Canvas();
  // Pen and brush share the face colour, so the Rectangle fills the whole bitmap without a visible
  // outline.
  c.Pen().SetColor(kFace);
  c.Brush().SetColor(kFace);
  c.Rectangle(0, 0, b->Width(), b->Height());
  for (size_t i = 0; i < std::size(styles); ++i) {
    // Same row-major scheme as the mark grid: entry 4 is column 1, row 1, so x = 16 + 146 = 162
    // and y = 16 + 76 = 92.
    const int x = kGap + static_cast<int>(i % 3) * (kW + kGap), y = kGap + static_cast<int>(i / 3) * (kH + kGap);
    // Highlight, light face, shadow, dark shadow, line colour.
    kyn::DrawFrame(c, styles[i].style, x, y, x + kW - 1, y + kH - 1, 0xFFFFFF, 0xE3E3E3, 0xA0A0A0, 0x696969, 0x000000);
    c.Font().SetColor(0x000000);
    c.Font().SetSize(9);
    // Clear brush, so the style name is drawn over the frame's face without a box of its own.
    c.Brush().SetStyle(kyn::bsClear);
    const kyn::String text = styles[i].name;
    // The name is centred both ways inside its frame box, using the measured text width and
    // height.
    c.TextOut(x + (kW - c.TextWidth(text)) / 2, y + (kH - c.TextHeight(text)) / 2, text);
  }
  return b;
}

// ---------------------------------------------------------------- label

// A temporary file, removed at the end.
struct Scratch {
  // Set only after mkstemp succeeds, so it names a file that exists.
  std::string path;
  Scratch() {
    // mkstemp replaces the trailing XXXXXX in place, so it needs the writable buffer of a local
    // copy; the template is placed in the system temporary directory.
    std::string tmpl = (std::filesystem::temp_directory_path() / "kyn-label-XXXXXX").string();
    const int fd = mkstemp(tmpl.data());
    // A throwing constructor means no destructor runs, and nothing is left to remove.
    if (fd < 0) throw Failure("cannot create a temporary file", 2);
    // Only the name is used afterwards. The descriptor is closed at once, and the empty file stays
    // in place for later opens by name.
    close(fd);
    path = tmpl;
  }
  // The return value of std::remove is not checked, so a failed removal goes unreported, also
  // during unwinding.
  ~Scratch() { std::remove(path.c_str()); }
};

// Returns the option text's index in the name table, or throws a usage error that lists every
// known name. Callers cast the index straight to an enum, so table order is taken as enum order.
template <size_t N>
int EnumOption(const std::string& text, const std::array<kyn::XmlName, N>& table, const char* what) {
  const int ix = kyn::XmlNameIndex(table, U16(text));
  if (ix < 0) {
    std::string names;
    for (auto n : table) names += (names.empty() ? "" : ", ") + U8(kyn::String(n));
    throw UsageError(std::string("unknown ") + what + " \"" + text + "\"; known: " + names);
  }
  return ix;
}

// Text must be hexadecimal and fit in 32 bits. Because stoul follows strtoul, leading blanks and a
// 0x prefix are consumed too and so pass the whole-text check.
kyn::TColor ColorOption(const std::string& text) {
  size_t used = 0;
  unsigned long v = 0;
  try {
    // stoul throws invalid_argument when there are no digits and out_of_range on overflow. Both
    // set used to 0, which the check below rejects.
    v = std::stoul(text, &used, 16);
  } catch (const std::exception&) {
    used = 0;
  }
  // The explicit 32-bit bound matters where unsigned long is wider: "1FFFFFFFF" parses there but
  // is rejected here.
  if (used != text.size() || text.empty() || v > 0xFFFFFFFFul)
    throw UsageError("not a hexadecimal colour value (00BBGGRR): \"" + text + "\"");
  return static_cast<kyn::TColor>(v);
}

// The defaults double as the defaults shown in the help, because the options below use
// capture_default_str. Colours and enum names stay text and are checked only in LabelWrite.
struct LabelOptions {
  std::string out, id = "label1", caption, attach = "tlamNone", mode = "tlsimple", horiz = "taCenter",
              vert = "vaBottom", bg = "C0C0C0", border = "000000", shadow = "808080", font = "DejaVu Sans",
              fontColor = "000000", fontStyle;
  double x = 100, y = 10;
  int layer = 1, dx = 0, dy = 0, fontSize = 8, indent = 1;
  bool header = false, append = false, transparent = false, hidden = false;
};

// Each option is checked just before its setter runs, so the first bad option is the one reported.
// No output is opened until every option has passed.
void LabelWrite(const LabelOptions& o) {
  kyn::TCustomTextLabel l;
  // Rejects infinities and NaN before they reach the label.
  if (!std::isfinite(o.x) || !std::isfinite(o.y)) throw UsageError("--x and --y must be finite numbers");
  l.SetTxtLblPosX(o.x);
  l.SetTxtLblPosY(o.y);
  if (o.layer < 1 || o.layer > 16) throw UsageError("--layer must be 1..16");
  l.SetTxtLblLayer(o.layer);
  l.SetTxtLblShadowDx(o.dx);
  l.SetTxtLblShadowDy(o.dy);
  l.SetTxtLblColorShadow(ColorOption(o.shadow));
  l.SetTxtLblColorBkg(ColorOption(o.bg));
  l.SetTxtLblColorBrd(ColorOption(o.border));
  l.SetTxtLblAlignment(static_cast<kyn::TAlignment>(EnumOption(o.horiz, kyn::xmlAlignment, "alignment")));
  l.SetTxtLblVertAlignment(
      static_cast<kyn::TVerticalAlignment>(EnumOption(o.vert, kyn::xmlVerticalAlignment, "vertical alignment")));
  l.SetTxtLblScreenPos(static_cast<kyn::TTxtLblAttachMode>(EnumOption(o.attach, kyn::xmlTxtLblAttachMode, "attach mode")));
  l.SetTxtLblMode(static_cast<kyn::TTxtLblMode>(EnumOption(o.mode, kyn::xmlTxtLblMode, "mode")));
  l.SetTxtLblTranspar(o.transparent);
  l.SetTxtLblVisible(!o.hidden);
  l.SetTxtLblCaption(U16(o.caption));
  kyn::TFont f;
  f.SetName(U16(o.font));
  f.SetSize(o.fontSize);
  f.SetColor(ColorOption(o.fontColor));
  // Each font style name's table index is its bit number, so a name at index 2 sets bit value 4.
  // Repeated names set the same bit again, and an empty --font-style leaves no style.
  kyn::TFontStyles st = 0;
  std::istringstream words(o.fontStyle);
  for (std::string w; words >> w;) st |= static_cast<kyn::TFontStyles>(1u << EnumOption(w, kyn::xmlFontStyle, "font style"));
  f.SetStyle(st);
  l.SetTxtLblFont(f);

  // For standard output the XML is written to the scratch file first, because TTextFile opens its
  // target by name, and the bytes are copied to std::cout afterwards.
  const bool toStdout = kyn::cli::IsStandardOutput(o.out);
  // Created in every case, even for a named --out, and removed when the function returns or
  // throws.
  Scratch scratch;
  const std::string target = toStdout ? scratch.path : o.out;
  try {
    kyn::TTextFile t;
    t.SetEncoding(kyn::TTextEncoding::Utf8);
    // --append has no effect for standard output, where the scratch file is always rewritten.
    if (o.append && !toStdout)
      t.Append(Name16(target));
    else
      t.Rewrite(Name16(target));
    l.WriteToOpenXMLFile(t, o.header, U16(o.id), o.indent);
    t.Close();
  } catch (const kyn::Exception& e) {
    throw Failure(e.what(), 2);
  }
  if (toStdout) {
    // Binary mode, so the file's bytes, line ends included, reach standard output unchanged.
    std::ifstream in(scratch.path, std::ios::binary);
    std::cout << in.rdbuf();
  }
}

std::string Hex6(kyn::TColor c) { return U8(kyn::IntToHexStr(c, 6)); }

// The shortest decimal text that reads back as exactly v.
std::string Exact(double v) {
  char buf[32];
  // No precision argument means the shortest round-trip form. 32 bytes is more than any double
  // needs, and to_chars writes no terminator, so the string ends at r.ptr.
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Values outside the table print as "?" instead of indexing past its end.
template <size_t N>
std::string NameOf(const std::array<kyn::XmlName, N>& table, size_t v) {
  return v < N ? U8(kyn::String(table[v])) : "?";
}

// Returns 1 when the file holds no complete label matching id and 0 after printing the fields.
// Library exceptions during reading become Failure with status 2.
int LabelRead(const std::string& file, const std::string& id) {
  Scratch scratch;
  std::string path = file;
  // Standard input is copied to the scratch file because the reader opens its source by name
  // through Reset.
  if (file == "-") {
    kyn::cli::CopyStandardInput(scratch.path);
    path = scratch.path;
  }
  kyn::TCustomTextLabel l;
  bool ok = false;
  try {
    kyn::TTextFile t;
    t.SetEncoding(kyn::TTextEncoding::Utf8);
    t.Reset(Name16(path));
    ok = l.ReadFromOpenXMLFile(t, U16(id));
  } catch (const kyn::Exception& e) {
    throw Failure(e.what(), 2);
  }
  if (!ok) {
    // The id appears in the message only when one was given.
    std::cerr << "kyn label read: no complete label" << (id.empty() ? "" : " with id \"" + id + "\"") << " in "
              << file << '\n';
    return 1;
  }
  std::string style;
  // Decodes style bits with the same bit-per-index rule LabelWrite uses, so names print in table
  // order, not in the order they were written.
  for (size_t i = 0; i < kyn::xmlFontStyle.size(); ++i)
    if (l.Font().Style() & (1u << i)) style += (style.empty() ? "" : " ") + U8(kyn::String(kyn::xmlFontStyle[i]));
  // Positions print through Exact, so a value given to label write is printed digit for digit as
  // it came back. Colours are six hex digits after a "$".
  std::cout << "x           " << Exact(l.PosX()) << '\n'
            << "y           " << Exact(l.PosY()) << '\n'
            << "caption     " << U8(l.Caption()) << '\n'
            << "layer       " << l.Layer() << '\n'
            << "shadow      " << l.ShadowDx() << ' ' << l.ShadowDy() << " $" << Hex6(l.ColorShadow()) << '\n'
            << "colors      border $" << Hex6(l.ColorBrd()) << " background $" << Hex6(l.ColorBkg()) << '\n'
            << "transparent " << (l.Transparent() ? 1 : 0) << '\n'
            << "visible     " << (l.Visible() ? 1 : 0) << '\n'
            << "alignment   " << NameOf(kyn::xmlAlignment, l.Alignment()) << ' '
            << NameOf(kyn::xmlVerticalAlignment, l.VertAlignment()) << '\n'
            << "attachmode  " << NameOf(kyn::xmlTxtLblAttachMode, l.AttachDat()) << '\n'
            << "font        \"" << U8(l.Font().Name()) << "\" " << l.Font().Size() << " $" << Hex6(l.Font().Color())
            << (style.empty() ? "" : " " + style) << '\n'
            << "mode        " << NameOf(kyn::xmlTxtLblMode, l.Mode()) << '\n';
  return 0;
}

// The options live in a shared_ptr captured by the write callback, so the fields CLI fills during
// parsing still exist when the callback runs after this function has returned.
void AddLabel(CLI::App& app) {
  auto* label = app.add_subcommand("label", "Write or read a text label's XML element");
  // Exactly one of write or read must follow "label".
  label->require_subcommand(1);
  auto o = std::make_shared<LabelOptions>();
  auto* w = label->add_subcommand("write", "Write a text label's XML element (to standard output without --out)");
  w->add_option("--out", o->out, "File to write (\"-\": standard output)");
  w->add_flag("--append", o->append, "Append to the file instead of replacing it");
  w->add_flag("--header", o->header, "Begin with the XML declaration");
  w->add_option("--id", o->id, "Identifier of the label")->capture_default_str();
  w->add_option("--indent", o->indent, "Blanks before each line (1..255)")->capture_default_str();
  w->add_option("--caption", o->caption, "Caption (control characters but line feeds become blanks)");
  w->add_option("--x", o->x, "x position (a finite number, kept exactly)")->capture_default_str();
  w->add_option("--y", o->y, "y position (a finite number, kept exactly)")->capture_default_str();
  w->add_option("--layer", o->layer, "Layer 1..16")->capture_default_str();
  w->add_option("--shadow-dx", o->dx, "Shadow offset in x")->capture_default_str();
  w->add_option("--shadow-dy", o->dy, "Shadow offset in y")->capture_default_str();
  w->add_option("--shadow", o->shadow, "Shadow colour (hexadecimal 00BBGGRR)")->capture_default_str();
  w->add_option("--bg", o->bg, "Background colour")->capture_default_str();
  w->add_option("--border", o->border, "Border colour")->capture_default_str();
  w->add_option("--horiz", o->horiz, "taLeftJustify, taRightJustify or taCenter")->capture_default_str();
  w->add_option("--vert", o->vert, "vaTop, vaCenter or vaBottom")->capture_default_str();
  w->add_option("--attach", o->attach, "tlamNone, tlamXOnly, tlamYOnly or tlamBoth")->capture_default_str();
  w->add_option("--mode", o->mode, "tlOff, tlsimple, tlBox, tlUnderline or tlShadow")->capture_default_str();
  w->add_flag("--transparent", o->transparent, "Transparent label");
  w->add_flag("--hidden", o->hidden, "Invisible label");
  w->add_option("--font", o->font, "Font name")->capture_default_str();
  w->add_option("--font-size", o->fontSize, "Font size in points")->capture_default_str();
  w->add_option("--font-color", o->fontColor, "Font colour")->capture_default_str();
  w->add_option("--font-style", o->fontStyle, "Font styles: fsBold fsItalic fsUnderline fsStrikeOut, blank-separated");
  w->callback([o] { LabelWrite(*o); });

  // Kept in shared_ptrs for the same reason as the write options: the read callback uses them
  // after AddLabel returns.
  auto file = std::make_shared<std::string>();
  auto id = std::make_shared<std::string>();
  auto* r = label->add_subcommand("read", "Read a label from FILE (\"-\": standard input) and print its fields; "
                                          "exit status 1 when there is none");
  r->add_option("FILE", *file, "XML file")->required();
  r->add_option("--id", *id, "Identifier of the label (any letter case; without it the first label)");
  r->callback([file, id] {
    const int status = LabelRead(*file, *id);
    // The callback returns nothing, so a non-zero status leaves it as an ExitStatus exception.
    if (status != 0) throw kyn::cli::ExitStatus{status};
  });
}

// The bool exists only so that the registration runs during static initialisation.
const bool registered = kyn::cli::RegisterFamily("chart", [](CLI::App& app) {
  {
    auto png = std::make_shared<std::string>();
    auto pdf = std::make_shared<std::string>();
    // Marks default to four-fold enlargement, frames to one.
    auto zoom = std::make_shared<int>(4);
    auto* m = app.add_subcommand("marks", "Picture of all 52 marks and a few character marks, each numbered");
    m->add_option("--png", *png, "PNG file of the gallery drawn on the raster canvas");
    m->add_option("--zoom", *zoom, "Enlargement of the PNG without smoothing (1.." + std::to_string(kMaxZoom) + ")")
        ->capture_default_str();
    m->add_option("--pdf", *pdf, "PDF file of the gallery drawn through the printer");
    m->callback([png, pdf, zoom] {
      // At least one output is required. Both may be given, and then the PNG is written first.
      if (png->empty() && pdf->empty()) throw UsageError("give --png FILE and/or --pdf FILE");
      // The zoom is checked even when only --pdf is given, although WritePdf does not use it.
      CheckZoom(*zoom);
      if (!png->empty()) {
        SavePng(*gallery::Enlarge(*gallery::Render(), *zoom), *png);
        std::cout << "wrote " << *png << '\n';
      }
      if (!pdf->empty()) {
        WritePdf(*pdf);
        std::cout << "wrote " << *pdf << '\n';
      }
    });
  }
  {
    auto png = std::make_shared<std::string>();
    auto zoom = std::make_shared<int>(1);
    auto* f = app.add_subcommand("frames", "Picture of every frame style with its name");
    f->add_option("--png", *png, "PNG file to write")->required();
    f->add_option("--zoom", *zoom, "Enlargement without smoothing (1.." + std::to_string(kMaxZoom) + ")")
        ->capture_default_str();
    f->callback([png, zoom] {
      CheckZoom(*zoom);
      SavePng(*gallery::Enlarge(*RenderFrames(), *zoom), *png);
      std::cout << "wrote " << *png << '\n';
    });
  }
  AddLabel(app);
});

// Writes both galleries into the demo directory, then shows a mark bitmap's size and a label
// written as XML.
const bool demo = kyn::cli::RegisterDemo(15, "Chart primitives", [](kyn::cli::DemoContext& ctx) {
  std::filesystem::create_directories(ctx.dir);
  const std::string marks = (ctx.dir / "marks.png").string(), frames = (ctx.dir / "frames.png").string();
  SavePng(*gallery::Enlarge(*gallery::Render(), 4), marks);
  SavePng(*gallery::Enlarge(*RenderFrames(), 2), frames);
  ctx.out << "Mark gallery (52 shapes and 4 character marks): " << marks << '\n'
          << "Frame styles: " << frames << '\n';
  // 0x0000FF is red in the 00BBGGRR layout used throughout.
  auto bmp = kyn::CreateMarkAsBitmap(17, 0x0000FF, 0xFFFFFF, 300);
  ctx.out << "CreateMarkAsBitmap(17, red, white, 300) is " << bmp->Width() << " x " << bmp->Height() << " pixels\n";
  kyn::TCustomTextLabel l;
  // The caption holds a line feed, and tlamBoth is set so both attach settings show in the XML.
  l.SetTxtLblCaption(u"Peak\nat 512 nm");
  l.SetTxtLblScreenPos(kyn::tlamBoth);
  Scratch scratch;
  kyn::TTextFile t;
  t.Rewrite(U16(scratch.path));
  l.WriteToOpenXMLFile(t, false, u"peak", 2);
  t.Close();
  std::ifstream in(scratch.path, std::ios::binary);
  // Reads the whole scratch file into one string through stream iterators.
  std::string xml((std::istreambuf_iterator<char>(in)), {});
  // Carriage returns are dropped so the demo text has plain line feeds whatever line ends the
  // writer used.
  std::erase(xml, '\r');
  ctx.out << "A text label as XML:" << xml;
});

}  // namespace
