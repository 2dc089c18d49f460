// kyn marks, kyn frames, kyn label.
#include <gtest/gtest.h>

#include <string>

#include "../gallery.h"
#include "kyn_runner.h"

using kyntest::ReadFile;
using kyntest::RunKyn;
using kyntest::TempDir;

namespace {

// The gallery is regenerated and compared with the picture in the docs, pixel
// for pixel, except where text may stand (its rendering depends on the
// FreeType version).
TEST(KynMarks, GalleryMatchesTheReferencePicture) {
  // TempDir gives each test a folder of its own, so the PNG written here cannot clash with files
  // from other tests.
  TempDir dir;
  const std::string out = dir.File("marks.png");
  // With --zoom 4, each gallery unit becomes 4 by 4 pixels, which is why the width is checked
  // against gallery::Width() * 4 below.
  const auto r = RunKyn({"marks", "--png", out, "--zoom", "4"});
  ASSERT_EQ(r.status, 0) << r.err;
  kyn::TBitmap now, ref;
  now.LoadFromFile(kyn::Utf8ToString(out));
  ref.LoadFromFile(kyn::Utf8ToString(std::string(KYN_DOCS_DIR) + "/marks.png"));
  ASSERT_EQ(now.Width(), ref.Width());
  ASSERT_EQ(now.Height(), ref.Height());
  ASSERT_EQ(now.Width(), kyn::cli::gallery::Width() * 4);
  int compared = 0, differing = 0;
  for (int y = 0; y < now.Height(); ++y)
    for (int x = 0; x < now.Width(); ++x) {
      // Dividing by the zoom maps an image pixel back to gallery units; for example, pixel (13, 9)
      // falls in unit (3, 2), and the text test is made there.
      if (kyn::cli::gallery::MayHoldText(x / 4, y / 4)) continue;
      ++compared;
      if (now.Canvas().Pixels(x, y) != ref.Canvas().Pixels(x, y)) {
        // Only the first five differing pixels are reported, to keep the log short, but every
        // difference is still counted for the final check.
        if (++differing <= 5) ADD_FAILURE() << "pixel " << x << "," << y << " differs";
      }
    }
  EXPECT_EQ(differing, 0);
  // This keeps MayHoldText from hiding too much: at least half of all pixels must really have been
  // compared.
  EXPECT_GT(compared, now.Width() * now.Height() / 2);
}

TEST(KynMarks, PdfAndArgumentErrors) {
  TempDir dir;
  const auto pdf = RunKyn({"marks", "--pdf", dir.File("m.pdf")});
  ASSERT_EQ(pdf.status, 0) << pdf.err;
  // Every PDF file begins with the bytes "%PDF-".
  EXPECT_EQ(ReadFile(dir.File("m.pdf")).substr(0, 5), "%PDF-");
  EXPECT_LE(ReadFile(dir.File("m.pdf")).size(), 100u * 1024u);  // the printer draws strokes, not pixels
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // Each case must exit with status 2 and a message: no output option, a zoom of 0 or 17 (both
  // refused), or an output in a folder that does not exist.
  for (const Case& k : std::vector<Case>{{{"marks"}, 2},
                                         {{"marks", "--png", dir.File("a.png"), "--zoom", "0"}, 2},
                                         {{"marks", "--png", dir.File("a.png"), "--zoom", "17"}, 2},
                                         {{"marks", "--png", dir.File("no/such/dir/a.png")}, 2},
                                         {{"frames"}, 2},
                                         {{"frames", "--png", dir.File("no/such/dir/f.png")}, 2}}) {
    const auto r = RunKyn(k.args);
    // The argument count is printed to tell the failing case apart.
    EXPECT_EQ(r.status, k.status) << k.args.size();
    EXPECT_FALSE(r.err.empty());
  }
  const auto help = RunKyn({"marks", "--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--zoom"), std::string::npos);
}

TEST(KynFrames, WritesAPicture) {
  TempDir dir;
  const auto r = RunKyn({"frames", "--png", dir.File("f.png"), "--zoom", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  kyn::TBitmap b;
  b.LoadFromFile(kyn::Utf8ToString(dir.File("f.png")));
  EXPECT_GT(b.Width(), 400);
}

TEST(KynLabel, WriteThenReadBack) {
  const auto w = RunKyn({"label", "write", "--id", "Peak", "--caption", "top\tvalue", "--x", "-2.5", "--layer", "3",
                         "--attach", "tlamBoth", "--font", "DejaVu Serif", "--font-size", "11", "--font-style",
                         "fsBold fsStrikeOut", "--mode", "tlBox", "--bg", "FFFF00"});
  ASSERT_EQ(w.status, 0) << w.err;
  // The identifier is written as given, "Peak", and the tag line ends in CR LF.
  EXPECT_NE(w.out.find(" <custtextlbl sig=\"Quarnelix\" vers=\"1.0\" id=\"Peak\">\r\n"), std::string::npos);
  // "-" reads the label from standard input, here the text just written; "PEAK" still finds
  // "Peak", so the identifier is matched without regard to case.
  const auto r = RunKyn({"label", "read", "-", "--id", "PEAK"}, w.out);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("x           -2.5\n"), std::string::npos) << r.out;
  // The tab written into the caption is read back as a space.
  EXPECT_NE(r.out.find("caption     top value\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("layer       3\n"), std::string::npos);
  EXPECT_NE(r.out.find("background $FFFF00"), std::string::npos);
  EXPECT_NE(r.out.find("attachmode  tlamBoth\n"), std::string::npos);
  // No colour was given, so the font colour comes back as $000000.
  EXPECT_NE(r.out.find("font        \"DejaVu Serif\" 11 $000000 fsBold fsStrikeOut\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("mode        tlBox\n"), std::string::npos);

  // Two labels in one file, picked by identifier; one that is not there.
  TempDir dir;
  const std::string file = dir.File("labels.xml");
  ASSERT_EQ(RunKyn({"label", "write", "--out", file, "--id", "a", "--caption", "first"}).status, 0);
  // --append adds label "b" to the same file, which already holds label "a".
  ASSERT_EQ(RunKyn({"label", "write", "--out", file, "--append", "--id", "b", "--caption", "second"}).status, 0);
  EXPECT_NE(RunKyn({"label", "read", file, "--id", "B"}).out.find("caption     second"), std::string::npos);
  // With no --id, the first label in the file is read.
  EXPECT_NE(RunKyn({"label", "read", file}).out.find("caption     first"), std::string::npos);
  const auto none = RunKyn({"label", "read", file, "--id", "c"});
  // An identifier that is not in the file gives status 1 and prints nothing; a file that does not
  // exist gives status 2.
  EXPECT_EQ(none.status, 1);
  EXPECT_TRUE(none.out.empty());
  EXPECT_EQ(RunKyn({"label", "read", dir.File("missing.xml")}).status, 2);
  // Each of these is refused with status 2: an unknown option, a colour that is not hex, layer 17,
  // and a missing subcommand.
  EXPECT_EQ(RunKyn({"label", "write", "--horiz", "center"}).status, 2);
  EXPECT_EQ(RunKyn({"label", "write", "--bg", "xyz"}).status, 2);
  EXPECT_EQ(RunKyn({"label", "write", "--layer", "17"}).status, 2);
  EXPECT_EQ(RunKyn({"label"}).status, 2);
}

// Characters of the XML syntax in caption and identifier, and a position the
// 12-wide form cannot hold, come through write and read unchanged; positions
// that are no finite number are refused.
TEST(KynLabel, RoundTripLosesNothing) {
  const auto w = RunKyn({"label", "write", "--caption", "a<b>&\"c", "--id", "a\"b", "--x", "123456.789012",
                         "--y", "-1e-300", "--font", "Sans & \"Serif\""});
  ASSERT_EQ(w.status, 0) << w.err;
  // The x and y attributes keep only four significant digits (123456.789012 is written as
  // 1.235E+0005), yet the read below returns the full value, so the written text must carry it in
  // another form as well.
  EXPECT_NE(w.out.find(" x= 1.235E+0005 y=-1.000E-0300 "), std::string::npos) << w.out;
  // "A\"B" finds "a\"b": quotes in the identifier survive, and case is again ignored.
  const auto r = RunKyn({"label", "read", "-", "--id", "A\"B"}, w.out);
  ASSERT_EQ(r.status, 0) << r.err << w.out;
  EXPECT_NE(r.out.find("x           123456.789012\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("y           -1e-300\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("caption     a<b>&\"c\n"), std::string::npos) << r.out;
  // The font name is printed inside quotes without escaping, and the size defaults to 8.
  EXPECT_NE(r.out.find("font        \"Sans & \"Serif\"\" 8 "), std::string::npos) << r.out;
  // "1e999" overflows a double to infinity, so it is refused just like "inf".
  for (const char* bad : {"nan", "inf", "-inf", "1e999"}) {
    const auto n = RunKyn({"label", "write", "--x", bad});
    EXPECT_EQ(n.status, 2) << bad << ": " << n.out;
    // A refused position prints nothing to standard output.
    EXPECT_TRUE(n.out.empty()) << bad;
    EXPECT_EQ(RunKyn({"label", "write", "--y", bad}).status, 2) << bad;
  }
}

}  // namespace
