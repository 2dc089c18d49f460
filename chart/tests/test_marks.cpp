/*
 * Tests for the mark, frame, font and printing helpers. Most tests draw onto recording canvases
 * that keep both a text log of drawing calls and the resulting image. They then compare either the
 * logged calls or the inked pixels with expected values. A screen canvas draws mark patterns pixel
 * by pixel. A canvas that reports itself as a printer's draws some marks with lines only, and
 * RecordingPrinter makes the current printer's canvas a recorder too. Coordinates at the ends of
 * the 32-bit range check that drawing neither fails nor inks visible pixels.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "kyn/chart/marks.h"
#include "kyn/graphics/printer.h"
#include "kyn/graphics/recordingcanvas.h"
#include "kyn/kynbase/errors.h"

namespace kyn {
namespace {

// Failures of the drawing platform stay outside the library's error family.
static_assert(!std::is_base_of_v<EKYNError, EImageError>);

using Calls = std::vector<std::string>;
// Inked and Picture mask pixels to their low 24 bits, so only the colour channels are compared
// with this background.
constexpr TColor kWhite = 0xFFFFFF;
// The ink colour that Screen sets on the pen. It appears as "pen=800000" (and "brush=800000" for
// filled shapes) in the logged calls.
constexpr TColor kInk = 0x800000;

// The coordinates of every pixel that is not background. Tests use the set to count ink, to check
// where it lies, or to require that nothing was drawn.
std::set<std::pair<int, int>> Inked(const TImage32& img) {
  std::set<std::pair<int, int>> s;
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x)
      if ((img.Pixel(x, y) & 0xFFFFFF) != kWhite) s.insert({x, y});
  return s;
}

// A (2r+1)-square window centred on (cx, cy), one string per row from the top, with '#' for ink
// and '.' for background. For r = 3 around (20, 20), row 0 covers y = 17 and its characters x = 17
// to 23.
std::vector<std::string> Picture(const TImage32& img, int cx, int cy, int r) {
  std::vector<std::string> rows;
  for (int y = cy - r; y <= cy + r; ++y) {
    std::string s;
    for (int x = cx - r; x <= cx + r; ++x) s += (img.Pixel(x, y) & 0xFFFFFF) != kWhite ? '#' : '.';
    rows.push_back(s);
  }
  return rows;
}

// A recording canvas that is a printer's without being the current printer's.
struct PrinterCanvas : TRecordingCanvas {
  using TRecordingCanvas::TRecordingCanvas;
  // Reporting a printer device is enough to select the printer forms of the marks, even though
  // this canvas is not the current printer's.
  TDeviceKind DeviceKind() const override { return dkPrinter; }
};

// A printer whose canvas records, installed as the current printer while it
// lives: its canvas is recognised by identity.
struct RecordingPrinter : TPrinter {
  // Printer().Canvas() returns this canvas while the object lives, so tests read the calls from
  // rec.
  TRecordingCanvas rec{40, 40};
  TPrinter* old;
  // SetPrinter hands back the printer it replaces, and the destructor puts that one back. Any use
  // of Printer() must therefore happen within this object's lifetime.
  RecordingPrinter() { old = SetPrinter(this); }
  ~RecordingPrinter() override { SetPrinter(old); }
  TCanvas& Canvas() override { return rec; }
};

// The brush colour differs from the ink, so tests can tell a fill in the pen colour from the
// brush, and check that the brush colour is restored afterwards.
struct Screen {
  TRecordingCanvas c{40, 40};
  Screen() {
    c.Pen().SetColor(kInk);
    c.Brush().SetColor(0x00FF00);
  }
};

TEST(DrawMarkOnCanvas, DotChangesExactlyOnePixel) {
  Screen s;
  DrawMarkOnCanvas(s.c, 0, 20, 20);
  EXPECT_EQ(Inked(s.c.Image()), (std::set<std::pair<int, int>>{{20, 20}}));
  // The single pixel takes the pen colour rather than the brush colour.
  EXPECT_EQ(s.c.Pixels(20, 20), kInk);
}

// Each case compares a 7x7 window. The 9x9 window's top row must stay clear, so no mark reaches
// four rows above the centre.
TEST(DrawMarkOnCanvas, PixelPatternsOnScreen) {
  struct Case {
    uint8_t mark;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {1, {".......", ".......", "...#...", "..###..", "...#...", ".......", "......."}},
      {2, {".......", "...#...", "...#...", ".#####.", "...#...", "...#...", "......."}},
      {3, {"...#...", "...#...", "...#...", "#######", "...#...", "...#...", "...#..."}},
      {4, {".......", ".......", "..#.#..", "...#...", "..#.#..", ".......", "......."}},
      {6, {"#.....#", ".#...#.", "..#.#..", "...#...", "..#.#..", ".#...#.", "#.....#"}},
      {18, {"#.#.#.#", ".#.#.#.", "#.#.#.#", ".#.#.#.", "#.#.#.#", ".#.#.#.", "#.#.#.#"}},
  };
  for (const Case& k : cases) {
    Screen s;
    DrawMarkOnCanvas(s.c, k.mark, 20, 20);
    EXPECT_EQ(Picture(s.c.Image(), 20, 20, 3), k.want) << int(k.mark);
    EXPECT_EQ(Picture(s.c.Image(), 20, 20, 4)[0], ".........") << int(k.mark);
  }
  Screen s;
  DrawMarkOnCanvas(s.c, 2, 20, 20);
  // Mark 2's window has 1+1+5+1+1 = 9 inked pixels. An image-wide count of 9 shows that nothing is
  // drawn outside the window.
  EXPECT_EQ(Inked(s.c.Image()).size(), 9u);
}

// Each case clears the log and sets the pen before drawing. That way the log holds only this
// mark's calls, and every LineTo shows the ink colour.
TEST(DrawMarkOnCanvas, PrinterFormsUseLines) {
  RecordingPrinter p;
  struct Case {
    uint8_t mark;
    Calls want;
  };
  const std::string pen = " pen=800000";
  const std::vector<Case> cases = {
      {2, {"MoveTo(7,10)", "LineTo(13,10)" + pen, "MoveTo(10,7)", "LineTo(10,13)" + pen}},
      {4, {"MoveTo(8,8)", "LineTo(12,12)" + pen, "MoveTo(8,12)", "LineTo(12,8)" + pen}},
      {25, {"MoveTo(7,7)", "LineTo(13,13)" + pen, "MoveTo(7,8)", "LineTo(12,13)" + pen, "MoveTo(8,7)",
            "LineTo(13,12)" + pen, "MoveTo(7,13)", "LineTo(13,7)" + pen, "MoveTo(7,12)", "LineTo(12,7)" + pen,
            "MoveTo(8,13)", "LineTo(13,8)" + pen}},
  };
  for (const Case& k : cases) {
    p.rec.ClearCalls();
    p.rec.Pen().SetColor(kInk);
    DrawMarkOnCanvas(Printer().Canvas(), k.mark, 10, 10);
    EXPECT_EQ(p.rec.Calls(), k.want) << int(k.mark);
  }
  // The checkerboard becomes 25 one-point lines, which draw nothing.
  p.rec.ClearCalls();
  // Mark 18 yields 25 MoveTo/LineTo pairs, which makes 50 calls. The first pair starts and ends at
  // (7,7).
  DrawMarkOnCanvas(Printer().Canvas(), 18, 10, 10);
  EXPECT_EQ(p.rec.Calls().size(), 50u);
  EXPECT_EQ(p.rec.Calls()[0], "MoveTo(7,7)");
  EXPECT_EQ(p.rec.Calls()[1], "LineTo(7,7)" + pen);
}

// The canvas tells whether it is a printer's, also when it is not the current
// printer's.
TEST(DrawMarkOnCanvas, PrinterFormsOnEveryPrinterCanvas) {
  PrinterCanvas other(20, 20);
  other.Pen().SetColor(kInk);
  DrawMarkOnCanvas(other, 2, 10, 10);
  EXPECT_EQ(other.Calls(), (Calls{"MoveTo(7,10)", "LineTo(13,10) pen=800000", "MoveTo(10,7)",
                                  "LineTo(10,13) pen=800000"}));
}

// Mark by mark: the printer draws marks 1 to 6, 18 and 25 with lines only,
// where the screen has pixel patterns (or other lines, 25), and every other
// mark as on the screen, call for call.
TEST(DrawMarkOnCanvas, PrinterFormsOnlyWhereTheyAreListed) {
  // For marks 0 to 51, the same mark is drawn on a screen canvas and on a printer canvas. Marks
  // outside the list must log identical calls on both. Listed marks must differ: on paper they use
  // only MoveTo and LineTo. On screen they use only Pixel calls, except mark 25, which uses no
  // Pixel call at all.
  for (int m = 0; m <= 51; ++m) {
    TRecordingCanvas screen(20, 20);
    PrinterCanvas paper(20, 20);
    for (TRecordingCanvas* c : {&screen, static_cast<TRecordingCanvas*>(&paper)}) {
      c->Pen().SetColor(kInk);
      DrawMarkOnCanvas(*c, static_cast<uint8_t>(m), 10, 10);
    }
    const bool listed = (m >= 1 && m <= 6) || m == 18 || m == 25;
    if (!listed) {
      EXPECT_EQ(paper.Calls(), screen.Calls()) << m;
      continue;
    }
    EXPECT_NE(paper.Calls(), screen.Calls()) << m;
    for (const std::string& call : paper.Calls())
      EXPECT_TRUE(call.rfind("MoveTo(", 0) == 0 || call.rfind("LineTo(", 0) == 0) << m << ": " << call;
    const bool pattern = m != 25;
    for (const std::string& call : screen.Calls())
      EXPECT_EQ(call.rfind("Pixel(", 0) == 0, pattern) << m << ": " << call;
  }
}

// Calls are logged for a mark centred on (10,10). Rectangle and Ellipse take an exclusive right
// and bottom, so Rectangle(7,7,14,14) covers pixels 7 to 13, a 7x7 box. A filled shape logs its
// brush in the pen colour, and an outlined shape logs a clear brush.
TEST(DrawMarkOnCanvas, ShapesMakeTheListedCalls) {
  struct Case {
    uint8_t mark;
    Calls want;
  };
  const std::string pen = " pen=800000";
  const std::string filled = pen + " brush=800000", clear = pen + " brush=clear";
  const std::vector<Case> cases = {
      {9, {"Rectangle(7,7,14,14)" + filled}},
      {11, {"MoveTo(8,8)", "LineTo(8,12)" + pen, "LineTo(12,12)" + pen, "LineTo(12,8)" + pen, "LineTo(8,8)" + pen}},
      {13, {"MoveTo(7,10)", "LineTo(10,13)" + pen, "LineTo(13,10)" + pen, "LineTo(10,7)" + pen,
            "LineTo(7,10)" + pen, "Pixel(10,10,800000)"}},
      {15, {"Polygon(7,10 10,13 13,10 10,7)" + filled}},
      {17, {"Ellipse(7,7,14,14)" + clear}},
      {21, {"MoveTo(10,10)", "LineTo(6,14)" + pen, "MoveTo(10,10)", "LineTo(14,14)" + pen}},
      {22, {"MoveTo(10,10)", "LineTo(7,7)" + pen, "MoveTo(10,10)", "LineTo(13,7)" + pen}},
      {27, {"Ellipse(8,8,12,12)" + clear}},
      {30, {"Polygon(7,10 10,13 13,10)" + filled}},
      {33, {"Polygon(6,7 10,14 14,7)" + clear}},
      {37, {"MoveTo(7,10)", "LineTo(14,10)" + pen, "MoveTo(10,10)", "LineTo(10,2)" + pen}},
      {40, {"Polygon(13,8 8,10 13,12)" + clear}},
      {43, {"Polygon(14,7 7,10 14,13)" + filled}},
      {46, {"Polygon(6,7 13,10 6,13)" + clear}},
      {49, {"Rectangle(8,8,13,13)" + clear, "MoveTo(6,10)", "LineTo(15,10)" + pen, "MoveTo(10,6)",
            "LineTo(10,15)" + pen}},
      {51, {"MoveTo(6,10)", "LineTo(15,10)" + pen, "MoveTo(10,6)", "LineTo(10,15)" + pen, "MoveTo(9,7)",
            "LineTo(12,7)" + pen, "MoveTo(9,13)", "LineTo(12,13)" + pen, "MoveTo(7,9)", "LineTo(7,12)" + pen,
            "MoveTo(13,9)", "LineTo(13,12)" + pen}},
  };
  for (const Case& k : cases) {
    Screen s;
    DrawMarkOnCanvas(s.c, k.mark, 10, 10);
    EXPECT_EQ(s.c.Calls(), k.want) << int(k.mark);
  }
}

// Mark 9 at (20,20) fills x and y from 17 to 23. That matches the exclusive bounds seen in the
// listed calls: 20−3 to 20+4.
TEST(DrawMarkOnCanvas, BrushRulesOfFilledAndOutlinedShapes) {
  // Filled: the 7 x 7 box in the pen colour, the brush colour restored.
  Screen s;
  DrawMarkOnCanvas(s.c, 9, 20, 20);
  EXPECT_EQ(Picture(s.c.Image(), 20, 20, 4),
            (std::vector<std::string>{".........", ".#######.", ".#######.", ".#######.", ".#######.", ".#######.",
                                      ".#######.", ".#######.", "........."}));
  EXPECT_EQ(s.c.Pixels(20, 20), kInk);
  EXPECT_EQ(s.c.Brush().Color(), 0x00FF00u);

  // Outlined: the interior stays as it was and the style ends solid.
  for (uint8_t mark : {16, 17, 27, 31, 33, 35, 39, 40, 48}) {
    Screen o;
    o.c.Brush().SetStyle(bsClear);
    DrawMarkOnCanvas(o.c, mark, 20, 20);
    EXPECT_EQ(o.c.Brush().Style(), bsSolid) << int(mark);
    EXPECT_EQ(o.c.Brush().Color(), 0x00FF00u) << int(mark);
    for (auto [x, y] : Inked(o.c.Image())) EXPECT_EQ(o.c.Pixels(x, y), kInk) << int(mark);
  }
  // The stars set a solid brush first.
  Screen t;
  t.c.Brush().SetStyle(bsClear);
  DrawMarkOnCanvas(t.c, 50, 20, 20);
  EXPECT_EQ(t.c.Brush().Style(), bsSolid);
}

// Each character mark is a single TextOut, offset by half the text's width and height using
// integer division. A text 7 wide and 11 high at (20,20) goes to (17,15). The font takes the pen
// colour, and the brush is left clear in its original colour.
TEST(DrawMarkOnCanvas, CharacterMarksAreCentredText) {
  struct Case {
    uint8_t mark;
    std::u16string text;
  };
  // Codes from 128 on are those of the Windows-1252 code page: 128 to 159
  // are typographic characters there, not control characters.
  for (const Case& k : std::vector<Case>{{205, u"5"},
                                         {200, u"0"},
                                         {209, u"9"},
                                         {65, u"A"},
                                         {52, u"4"},
                                         {255, u"\u00FF"},
                                         {128, u"\u20AC"},
                                         {133, u"\u2026"},
                                         {142, u"\u017D"},
                                         {150, u"\u2013"},
                                         {153, u"\u2122"},
                                         {159, u"\u0178"},
                                         {160, u"\u00A0"},
                                         {199, u"\u00C7"}}) {
    Screen s;
    const int w = s.c.TextWidth(k.text), h = s.c.TextHeight(k.text);
    DrawMarkOnCanvas(s.c, k.mark, 20, 20);
    ASSERT_EQ(s.c.Calls().size(), 1u);
    EXPECT_EQ(s.c.Calls()[0], "TextOut(" + std::to_string(20 - w / 2) + "," + std::to_string(20 - h / 2) + "," +
                                  StringToUtf8(k.text) + ")");
    EXPECT_EQ(s.c.Font().Color(), kInk);
    EXPECT_EQ(s.c.Brush().Style(), bsClear);
    EXPECT_EQ(s.c.Brush().Color(), 0x00FF00u);
  }
}

// The five codes that Windows-1252 leaves undefined draw nothing, but set
// the font colour and the brush style as every character mark does.
TEST(DrawMarkOnCanvas, UndefinedCodePageCharactersDrawNothing) {
  // These codes produce no call and no ink. They still change the font colour and the brush style,
  // as a drawn character mark would.
  for (const uint8_t mark : {129, 141, 143, 144, 157}) {
    Screen s;
    DrawMarkOnCanvas(s.c, mark, 20, 20);
    EXPECT_EQ(s.c.Calls(), Calls{}) << int{mark};
    EXPECT_TRUE(Inked(s.c.Image()).empty()) << int{mark};
    EXPECT_EQ(s.c.Font().Color(), kInk);
    EXPECT_EQ(s.c.Brush().Style(), bsClear);
  }
}

// On a 41x41 canvas, every mark from 0 to 51 inks something within 4 pixels of the centre. Mark 37
// is allowed 7 rows vertically, because its upright line is the longest in its listed calls.
TEST(DrawMarkOnCanvas, EveryByteStaysNearTheCentreAndFarPointsAreSafe) {
  for (int m = 0; m <= 51; ++m) {
    TRecordingCanvas c(41, 41);
    c.Pen().SetColor(kInk);
    DrawMarkOnCanvas(c, static_cast<uint8_t>(m), 20, 20);
    const auto ink = Inked(c.Image());
    EXPECT_FALSE(ink.empty()) << m;
    for (auto [x, y] : ink) {
      EXPECT_LE(std::abs(x - 20), 4) << m;
      EXPECT_LE(std::abs(y - 20), m == 37 ? 7 : 4) << m;
    }
  }
  // Every byte is drawn at each of these points on a 12x12 bitmap, and none of them may fail. The
  // point (-3, 20) is only drawn. All the others must leave the bitmap without ink.
  const std::vector<std::pair<int32_t, int32_t>> points = {
      {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MAX}, {INT32_MAX, 0}, {-3, 20}};
  // Near the ends of the range nothing reaches the visible area.
  for (int m = 0; m <= 255; ++m)
    for (auto [x, y] : points) {
      TBitmap b(12, 12);
      TCanvas& c = b.Canvas();
      c.Pen().SetColor(kInk);
      DrawMarkOnCanvas(c, static_cast<uint8_t>(m), x, y);
      if (x != -3) {
        EXPECT_TRUE(Inked(b.Image()).empty()) << m << " at " << x << "," << y;
      }
    }
}

// The side follows 2 × size + 7, with size held to 0..255: 10 gives 27, 300 and 255 give 517, and
// -1 and 0 give 7. The centre is side / 2, for example 27 / 2 = 13. Both corners keep the
// background colour.
TEST(CreateMarkAsBitmap, SizeBackgroundAndCentre) {
  struct Case {
    int32_t size;
    int32_t side, centre;
  };
  for (const Case& k : std::vector<Case>{{300, 517, 258}, {255, 517, 258}, {-1, 7, 3}, {0, 7, 3}, {10, 27, 13}}) {
    auto b = CreateMarkAsBitmap(3, kInk, 0x00FFFF, k.size);
    ASSERT_EQ(b->Width(), k.side);
    ASSERT_EQ(b->Height(), k.side);
    const auto& img = b->Image();
    EXPECT_EQ(img.Pixel(0, 0) & 0xFFFFFF, 0x00FFFFu);
    EXPECT_EQ(img.Pixel(k.side - 1, k.side - 1) & 0xFFFFFF, 0x00FFFFu);
    // Mark 3 is the large plus: its arms end three pixels from the centre.
    for (int d = -3; d <= 3; ++d) {
      EXPECT_EQ(img.Pixel(k.centre + d, k.centre) & 0xFFFFFF, kInk);
      EXPECT_EQ(img.Pixel(k.centre, k.centre + d) & 0xFFFFFF, kInk);
    }
    EXPECT_EQ(img.Pixel(k.centre + 1, k.centre + 1) & 0xFFFFFF, 0x00FFFFu);
  }
}

// DrawFrame takes the style, then left, top, right and bottom (all inclusive), then five colours.
// Style fsSimple uses the fifth colour for its outline. The other shaded styles paint an outer
// ring and, one pixel inside it, an inner ring, each with a colour for its top and left edges and
// another for its bottom and right edges.
TEST(DrawFrame, StylesAndTheirPens) {
  constexpr TColor c1 = 0x000001, c2 = 0x000002, c3 = 0x000003, c4 = 0x000004, c5 = 0x000005;
  {
    Screen s;
    DrawFrame(s.c, fsNone, 0, 0, 10, 10, c1, c2, c3, c4, c5);
    EXPECT_TRUE(s.c.Calls().empty());
    EXPECT_TRUE(Inked(s.c.Image()).empty());
  }
  {
    Screen s;
    // Corners go to the bottom-right colour at the bottom left, (0,10), and to the top-left colour
    // at the top right, (10,0). Afterwards the pen is left in the last colour used.
    DrawFrame(s.c, fsRaised, 0, 0, 10, 10, c1, c2, c3, c4, c5);
    EXPECT_EQ(s.c.Pixels(0, 10), c4);
    EXPECT_EQ(s.c.Pixels(10, 0), c1);
    EXPECT_EQ(s.c.Pixels(10, 5), c4);
    EXPECT_EQ(s.c.Pixels(1, 5), c2);
    EXPECT_EQ(s.c.Pixels(9, 5), c3);
    EXPECT_EQ(s.c.Pen().Color(), c3);
  }
  struct Case {
    TFrameStyle style;
    TColor outerTopLeft, outerBottomRight, innerTopLeft, innerBottomRight;
  };
  for (const Case& k : std::vector<Case>{{fsLowered, c3, c1, c4, c2},
                                         {fsRaised, c1, c4, c2, c3},
                                         {fsEmbossed, c1, c3, c3, c1},
                                         {fsEngraved, c3, c1, c1, c3}}) {
    Screen s;
    DrawFrame(s.c, k.style, 2, 3, 20, 15, c1, c2, c3, c4, c5);
    EXPECT_EQ(s.c.Pixels(2, 8), k.outerTopLeft);
    EXPECT_EQ(s.c.Pixels(10, 3), k.outerTopLeft);
    EXPECT_EQ(s.c.Pixels(20, 8), k.outerBottomRight);
    EXPECT_EQ(s.c.Pixels(10, 15), k.outerBottomRight);
    EXPECT_EQ(s.c.Pixels(3, 8), k.innerTopLeft);
    EXPECT_EQ(s.c.Pixels(10, 4), k.innerTopLeft);
    EXPECT_EQ(s.c.Pixels(19, 8), k.innerBottomRight);
    EXPECT_EQ(s.c.Pixels(10, 14), k.innerBottomRight);
    // The interior, and the pixels just outside left and right, stay background, so each ring is
    // exactly one pixel wide.
    EXPECT_EQ(s.c.Pixels(10, 8), kWhite);
    EXPECT_EQ(s.c.Pixels(1, 8), kWhite);
    EXPECT_EQ(s.c.Pixels(21, 8), kWhite);
  }
  {
    Screen s;
    // The outline closes with no gap. Each LineTo's end pixel is covered by the next segment, so
    // all four corners of the 1..5 by 1..4 box are inked, and row 5 is clear.
    DrawFrame(s.c, fsSimple, 1, 1, 5, 4, c1, c2, c3, c4, c5);
    EXPECT_EQ(s.c.Calls(), (Calls{"MoveTo(1,1)", "LineTo(1,4) pen=000005", "LineTo(5,4) pen=000005",
                                  "LineTo(5,1) pen=000005", "LineTo(1,1) pen=000005"}));
    EXPECT_EQ(Picture(s.c.Image(), 3, 3, 2), (std::vector<std::string>{"#####", "#...#", "#...#", "#####", "....."}));
  }
  // Frames at the ends of the coordinate range do not fail.
  Screen far;
  // Every style, spanning the whole 32-bit range, must return without failing and leave the canvas
  // corners untouched.
  for (int st = fsNone; st <= fsEngraved; ++st)
    DrawFrame(far.c, static_cast<TFrameStyle>(st), INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, c1, c2, c3, c4, c5);
  EXPECT_EQ(far.c.Pixels(0, 0), kWhite);
  EXPECT_EQ(far.c.Pixels(39, 39), kWhite);
  Screen edge;
  // A frame of zero size at either end of the range inks nothing.
  DrawFrame(edge.c, fsRaised, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, c1, c2, c3, c4, c5);
  DrawFrame(edge.c, fsLowered, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, c1, c2, c3, c4, c5);
  EXPECT_TRUE(Inked(edge.c.Image()).empty());
}

// Size 12 gives a height of 16 in both calls. The font's own 300 pixels per inch therefore does
// not enter the height and is left as it was.
TEST(SetCanvasFontSizeScaled, GivesTheScreenPixelHeight) {
  TRecordingCanvas c(4, 4);
  SetCanvasFontSizeScaled(c, 12);
  EXPECT_EQ(c.Font().Height(), 16);
  c.Font().SetPixelsPerInch(300);
  SetCanvasFontSizeScaled(c, 12);
  EXPECT_EQ(c.Font().Height(), 16);
  EXPECT_EQ(c.Font().PixelsPerInch(), 300);
}

// Family names match without regard to case. An unknown or empty name throws EKYNError instead of
// returning false. The true results hold only where that family is installed.
TEST(FontIsTrueType, InstalledFontsOnly) {
  EXPECT_TRUE(FontIsTrueType(u"DejaVu Sans"));
  EXPECT_TRUE(FontIsTrueType(u"dejavu SANS mono"));
  EXPECT_THROW(FontIsTrueType(u"No Such Font Family"), EKYNError);
  EXPECT_THROW(FontIsTrueType(u""), EKYNError);
}

// Size 2 gives an 11-pixel square (2 × 2 + 7). It reaches the current printer's canvas as a single
// Draw call at (5,6), and every pixel matches the bitmap.
TEST(PrintBitmap, CopiesPixelForPixelOntoThePrinterCanvas) {
  RecordingPrinter p;
  auto b = CreateMarkAsBitmap(9, kInk, 0x00FFFF, 2);
  PrintBitmap(*b, 5, 6);
  EXPECT_EQ(p.rec.Calls(), (Calls{"Draw(5,6,11x11)"}));
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 11; ++x) EXPECT_EQ(p.rec.Pixels(5 + x, 6 + y), b->Canvas().Pixels(x, y));
}

}  // namespace
}  // namespace kyn
