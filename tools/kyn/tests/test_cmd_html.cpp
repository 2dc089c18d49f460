// kyn html, url, words and xml.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kyn/htmlsupport.h"
#include "kyn_runner.h"

using kyntest::ReadFile;
using kyntest::RunKyn;
using kyntest::TempDir;

// Tag names match regardless of case, so "title" fills <#Title> and "BODY" fills <#body x=1>; a
// filled tag is replaced whole, attributes included, while <#other>, which gets no value, is left
// as written.
TEST(CmdHtml, ReplacesTheNamedTagsAndKeepsTheOthers) {
  TempDir d;
  const std::string t = d.Put("t.html", "<h1><#Title></h1>\n<p><#body x=1> <#other></p>");
  // --set splits only at the first '=', so BODY receives "a=b"; the literal is broken after the
  // escapes so the 'e' is not read as another hex digit.
  const auto r = RunKyn({"html", t, "--set", "title=Gr\xC3\xBC\xC3\x9F" "e", "--set", "BODY=a=b"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Each LF of the template is written as CR LF, and a CR LF is added after the last line even
  // though the template ends without one.
  EXPECT_EQ(r.out, "<h1>Gr\xC3\xBC\xC3\x9F" "e</h1>\r\n<p>a=b <#other></p>\r\n");
}

TEST(CmdHtml, WritesToAFileAndListsTags) {
  TempDir d;
  // The template holds a tag with extra spaces and an attribute, and a last tag "<#b" that is
  // never closed.
  const std::string t = d.Put("t.html", "<#a>-<#Date  format=long >-<#b");
  const std::string out = d.File("out.html");
  auto r = RunKyn({"html", t, "--set", "a=A", "--out", out});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.empty());
  // With --out the result goes only to the file; tags without a value, spacing included, and the
  // unclosed "<#b" are copied unchanged.
  EXPECT_EQ(ReadFile(out), "A-<#Date  format=long >-<#b\r\n");
  // The run uses d as its working directory, so a file literally named "-" would land in d; the
  // check after it proves none is made.
  r = RunKyn({"html", t, "--set", "a=A", "--out", "-"}, "", d.Path());  // "-" is standard output
  EXPECT_EQ(r.out, "A-<#Date  format=long >-<#b\r\n");
  EXPECT_FALSE(std::filesystem::exists(d.File("-")));
  // --list prints one line per tag: the name in lower case, a tab, then the attribute text with
  // its surrounding spaces trimmed, so "<#Date  format=long >" gives "date" and "format=long".
  r = RunKyn({"html", t, "--list"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "a\t\ndate\tformat=long\nb\r\t\n");  // the unterminated tag runs to the line's CR
}

TEST(CmdHtml, BadArgumentsAndMissingFiles) {
  TempDir d;
  const std::string t = d.Put("t.html", "x");
  // A --set without '=' is a usage error (status 2), and the message shows the expected NAME=TEXT
  // form.
  auto r = RunKyn({"html", t, "--set", "novalue"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("NAME=TEXT"), std::string::npos);
  // A template that cannot be read is also status 2, with the file's name in the message.
  r = RunKyn({"html", d.File("missing.html")});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("missing.html"), std::string::npos);
  r = RunKyn({"html", "--set", "a=b"}, "<#a>\n");  // the template from standard input
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "b\r\n");
  r = RunKyn({"html", "--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--set"), std::string::npos);
}

TEST(CmdUrl, EncodesAndDecodes) {
  // Space, '/', '?' and '=' are percent-encoded, while the non-ASCII bytes come out unchanged.
  auto r = RunKyn({"url", "encode", "a b/c?d=\xC3\xA4"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "a%20b%2Fc%3Fd%3D\xC3\xA4\n");
  // The '%' decoded from "%25" joins the "41" after it and yields 'A', and the final '%', which
  // has no hex digits after it, is kept as it is.
  r = RunKyn({"url", "decode", "%2541%20100%"});
  EXPECT_EQ(r.out, "A 100%\n");
  // Without --raw each decoded byte is taken as one character and written out as UTF-8, so the two
  // input bytes become four output bytes.
  r = RunKyn({"url", "decode", "%C3%A4"});
  EXPECT_EQ(r.out, "\xC3\x83\xC2\xA4\n");  // two Latin-1 characters
  r = RunKyn({"url", "decode", "--raw", "%C3%A4"});
  EXPECT_EQ(r.out, "\xC3\xA4\n");
  // An unknown subcommand and a missing one both exit with status 2.
  r = RunKyn({"url", "shuffle", "x"});
  EXPECT_EQ(r.status, 2);
  r = RunKyn({"url"});
  EXPECT_EQ(r.status, 2);
}

TEST(CmdWords, CountsFilesAndStandardInput) {
  TempDir d;
  const std::string a = d.Put("a.html", "<p title=\"not\n counted\">Hello world.</p>\n12 apples");
  const std::string b = d.Put("b.txt", "x<y two words");
  // With several files each count is printed with a tab and the file's path, followed by a "total"
  // line.
  auto r = RunKyn({"words", "--html", "--skip-numbers", a, b});
  EXPECT_EQ(r.status, 0) << r.err;
  // a: Hello, world, apples (12 skipped); b: "x<y two words" with --html: the
  // tag opened at "<" never closes, so nothing after it counts.
  EXPECT_EQ(r.out, "3\t" + a + "\n0\t" + b + "\n3\ttotal\n");
  // Without --html, '<' separates words instead of opening a tag, so the words after it count.
  r = RunKyn({"words", b});
  EXPECT_EQ(r.out, "2\t" + b + "\n");  // x and y are single characters
  // From standard input the count is printed without a name; with --skip-numbers "4x" is dropped
  // as well, so a word that starts with a digit is treated as a number.
  r = RunKyn({"words"}, "one two\nthree 4x\n");
  EXPECT_EQ(r.out, "4\n");
  r = RunKyn({"words", "--skip-numbers"}, "one two\nthree 4x\n");
  EXPECT_EQ(r.out, "3\n");
  r = RunKyn({"words", d.File("none.txt")});
  EXPECT_EQ(r.status, 2);
}

namespace {

// The count of kyn words by its definition: each line (CR LF, LF or a lone
// CR ends one) fed to CountWordsHTML with a LF after it.
int64_t WordsByLines(const std::string& utf8, bool html, bool skipNumbers) {
  int64_t total = 0;
  // The one flag is passed to every line's call instead of being reset for each line, so tag state
  // can span lines, as with "<i\nx>".
  bool inside = false;
  size_t i = 0;
  while (i < utf8.size()) {
    // The nearer of LF and CR ends the line; when neither follows, both finds give npos, and so
    // does their minimum, which makes the rest of the text the last line.
    const size_t end = std::min(utf8.find('\n', i), utf8.find('\r', i));
    std::string line = utf8.substr(i, end == std::string::npos ? std::string::npos : end - i);
    // CR LF is skipped as one pair so it does not make an empty line; "a\r\nb" has end 1, and i
    // moves to 3.
    i = end == std::string::npos ? utf8.size() : end + (utf8.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    // Blanking '<' and '>' keeps CountWordsHTML from seeing any tag in plain mode.
    if (!html)
      for (char& c : line)
        if (c == '<' || c == '>') c = ' ';
    // Each line gets an LF appended, including a last line that had no line end, before it is
    // converted and counted.
    total += kyn::CountWordsHTML(kyn::Utf8ToString(line + "\n"), skipNumbers, inside);
  }
  return total;
}

}  // namespace

TEST(CmdWords, CountsAsTheLinesFedOneByOne) {
  // Line ends of every kind, tags across lines, a last line without its
  // line end, and lines longer than a reading block.
  std::string longLine;
  // 20000 items: every seventh is a bold-tagged word with non-ASCII bytes, every other fifth is
  // "42x" (a number under --skip-numbers), and the rest are "ab".
  for (int i = 0; i < 20000; ++i) longLine += i % 7 == 0 ? "<b>w\xc3\xb6rd</b> " : i % 5 == 0 ? "42x " : "ab ";
  const std::string texts[] = {
      "one two\r\nthree\rfour<i\nx>five six\n",
      "ab<p title=\"a\r\nb c\">Hello world.</p>\r\n12 apples",
      "tail ab<x\ny> cd",
      longLine + "\n" + longLine + "\r" + longLine,
      "",
  };
  TempDir d;
  for (const std::string& text : texts) {
    // Each text overwrites the same file name, so the expected output always names the same path.
    const std::string file = d.Put("t.txt", text);
    for (const bool html : {false, true}) {
      for (const bool skip : {false, true}) {
        std::vector<std::string> args = {"words", file};
        if (html) args.push_back("--html");
        if (skip) args.push_back("--skip-numbers");
        const auto r = RunKyn(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::to_string(WordsByLines(text, html, skip)) + "\t" + file + "\n")
            << text.substr(0, 40) << " html " << html << " skip " << skip;
      }
    }
  }
}

TEST(CmdWords, ALineOfAnyLengthInBoundedMemory) {
  // 48 MB without a line end cost no more than a short file.
  TempDir d;
  const std::string small = d.Put("small.txt", "a few words\n");
  const std::string big = d.File("big.txt");
  {
    std::ofstream b(big, std::ios::binary);
    // A 1 MiB block of 'w' with a single space at offset 1000; 48 copies make one 48 MiB line
    // without any line end, made mostly of very long words.
    const std::string block = std::string(1 << 20, 'w').replace(1000, 1, " ");
    for (int i = 0; i < 48; ++i) b << block;
  }
  const long smallKb = kyntest::PeakMemoryKb({"words", small}), bigKb = kyntest::PeakMemoryKb({"words", big});
  // The big file may use at most 8 MiB (8 * 1024 KB) more than the short one, far less than its 48
  // MiB size.
  EXPECT_LT(bigKb, smallKb + 8 * 1024) << "peak memory in KB for a short file: " << smallKb;
}

TEST(CmdXml, WalksTheTags) {
  TempDir d;
  const std::string f = d.Put("f.xml",
                                "<?xml version=\"1\"?>\n<!-- c -->\n<font size=\"3\">Hello\n<b>x</b></FONT>\n<br/>\n<item a=\"1\" />\n"
                                "</x>\n<unknown>u</unknown>\n");
  // Each reported tag is a line: the tag's 0-based index in --names, its attribute text, and the
  // text it encloses, with CR and LF written as \r and \n.
  const auto r = RunKyn({"xml", "tags", f, "--names", "?xml,font,br,item,other"});
  EXPECT_EQ(r.status, 0) << r.err;
  // "<?xml ...?>" has no end tag, so it encloses the whole rest.
  EXPECT_EQ(r.out.substr(0, 2), "0\t");
  const auto r2 = RunKyn({"xml", "tags", f, "--names", "font,br,item,other"});
  EXPECT_EQ(r2.out,
            "3\tversion=\"1\"?\t\\n<!-- c -->\\n<font size=\"3\">Hello\\n<b>x</b></FONT>\\n<br/>\\n<item a=\"1\" />\\n</x>\\n"
            "<unknown>u</unknown>\\n\n");
  const std::string g = d.Put("g.xml", "<font size=\"3\">Hello\r\n<b>x</b></FONT>\n<br/>\n<item a=\"1\" />\n</x>\n");
  const auto r3 = RunKyn({"xml", "tags", g, "--names", "font,br,item,other"});
  EXPECT_EQ(r3.status, 0) << r3.err;
  // The end tag matches regardless of case (</FONT> closes font at index 0), self-closed br and
  // item enclose nothing, and the names follow the --names order: br 1, item 2.
  EXPECT_EQ(r3.out, "0\tsize=\"3\"\tHello\\r\\n<b>x</b>\n1\t\t\n2\ta=\"1\"\t\n3\t\t\n");
  // --names is required; without it the status is 2.
  EXPECT_EQ(RunKyn({"xml", "tags", g}).status, 2);
  EXPECT_EQ(RunKyn({"xml", "tags", d.File("none.xml"), "--names", "a"}).status, 2);
}

TEST(CmdHtml, DemoRendersAPage) {
  TempDir d;
  const auto r = RunKyn({"demo", "--dir", d.File("out")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("## Streams, XML and HTML"), std::string::npos);
  EXPECT_NE(r.out.find("<h1>Temperatures &lt;&deg;C&gt;</h1>"), std::string::npos);
  const std::string page = ReadFile(d.File("out/page.html"));
  // rfind from position 0 returning 0 means the page starts with the doctype.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("<p>Samples: 042 (digits=3)</p>"), std::string::npos);
}
