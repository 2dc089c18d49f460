// kyn html, kyn url, kyn words and kyn xml: the HTML template producer, URL
// percent-coding, HTML word counting and the XML tag reader; plus the
// "Streams, XML and HTML" section of the demo.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli.h"
#include "kyn/htmlsupport.h"
#include "kyn/streams.h"
#include "kyn/stringl.h"

namespace {

using kyn::String;
using kyn::cli::Failure;
using kyn::cli::Name16;
using kyn::cli::U16;
using kyn::cli::U8;
using kyn::cli::UsageError;

// Maps the --ansi flag to the text encoding used for every template, result and input file in this
// family: Windows-1252 when set, UTF-8 otherwise.
kyn::TTextEncoding Encoding(bool ansi) {
  return ansi ? kyn::TTextEncoding::Windows1252 : kyn::TTextEncoding::Utf8;
}

// Text on one line: backslash, TAB, CR and LF as \\ \t \r \n.
std::string Escaped(const String& s) {
  // Works on the UTF-8 bytes, so each escaped character is one ASCII byte and every other byte,
  // including those of multi-byte characters, is copied unchanged; for example, a TAB between "a"
  // and "b" gives the five characters a\tb.
  std::string r;
  for (const char c : U8(s)) {
    switch (c) {
      case '\\': r += "\\\\"; break;
      case '\t': r += "\\t"; break;
      case '\r': r += "\\r"; break;
      case '\n': r += "\\n"; break;
      default: r += c;
    }
  }
  return r;
}

// ------------------------------------------------------------------ html

struct HtmlOptions {
  // templ and out go through InputName and IsStandardOutput, so "-" means standard input or
  // standard output.
  std::string templ, out;
  std::vector<std::string> sets;
  bool list = false, ansi = false;
};

void RunHtml(const HtmlOptions& o) {
  // Each --set is split at its first '=' only, so "a=b=c" gives the name "a" and the text "b=c";
  // the name is stored in ASCII lower case, and a later --set of the same name replaces an earlier
  // one.
  std::map<String, String> values;
  for (const std::string& s : o.sets) {
    const size_t eq = s.find('=');
    // An entry without '=' or with an empty name, such as "=x", is rejected before the template is
    // read.
    if (eq == std::string::npos || eq == 0) throw UsageError("--set wants NAME=TEXT, got \"" + s + "\"");
    values[kyn::AsciiLowerCase(U16(s.substr(0, eq)))] = U16(s.substr(eq + 1));
  }
  kyn::THtmlProducer producer(nullptr);
  producer.ReadTemplateFromFile(kyn::cli::InputName(o.templ), Encoding(o.ansi));
  // In list mode the callback only prints each tag and leaves the replacement untouched, and the
  // converted HTML is never written, so --out is ignored.
  if (o.list) {
    producer.SetOnHTMLTag([](kyn::TObject*, const String& Name, const String& Params, String&) {
      std::cout << U8(Name) << '\t' << U8(Params) << '\n';
    });
    producer.Convert();
    return;
  }
  // The callback keeps values by reference, which holds because Convert runs before this function
  // returns; the lookup uses the tag name as the producer passes it, against the lower-case keys,
  // and a name without an entry leaves Replacement untouched.
  producer.SetOnHTMLTag([&values](kyn::TObject*, const String& Name, const String&, String& Replacement) {
    const auto it = values.find(Name);
    if (it != values.end()) Replacement = it->second;
  });
  producer.Convert();
  if (kyn::cli::IsStandardOutput(o.out)) {
    const String& html = producer.ConvertedHTML();
    // With --ansi, standard output gets the Windows-1252 bytes, matching what --out would write.
    std::cout << (o.ansi ? kyn::StringToAnsi(html) : U8(html));
    return;
  }
  // Only write failures are turned into a Failure with the error exit status here; errors from
  // reading the template propagate as they are.
  try {
    producer.WriteConvertedHTMLToFile(Name16(o.out), Encoding(o.ansi));
  } catch (const kyn::Exception& e) {
    throw Failure(e.what(), kyn::cli::kExitError);
  }
}

void SetupHtml(CLI::App& app) {
  auto* sub = app.add_subcommand("html", "Fill an HTML template: each <#name params> tag named with --set is replaced");
  auto o = std::make_shared<HtmlOptions>();
  sub->add_option("TEMPLATE", o->templ, "Template file (UTF-8 unless --ansi); standard input when absent or -");
  sub->add_option("--set", o->sets, "NAME=TEXT: replace the tags named NAME (any case) by TEXT; may be repeated");
  sub->add_option("--out", o->out, "Write the result to this file instead of standard output (\"-\": standard output)");
  sub->add_flag("--list", o->list, "Print each tag's name and parameters (TAB between them) instead");
  sub->add_flag("--ansi", o->ansi, "Template and result in Windows-1252 instead of UTF-8");
  sub->footer(
      "The template is read line by line; every line of the result ends with CR LF.\n"
      "Tags whose names were not given stay as they are.");
  // The callback owns the options, so the fields CLI11 writes while parsing stay alive until it
  // runs.
  sub->callback([o] { RunHtml(*o); });
}

// ------------------------------------------------------------------ url

void SetupUrl(CLI::App& app) {
  auto* url = app.add_subcommand("url", "URL percent-coding");
  // url on its own is a usage error; exactly one of encode or decode must follow.
  url->require_subcommand(1);
  // One string serves both subcommands, since only one of them runs in a call.
  auto text = std::make_shared<std::string>();
  auto* enc = url->add_subcommand("encode", "Escape ! * ( ) ; : @ & = + $ , / ? % # [ ] and blank as %XX");
  enc->add_option("TEXT", *text, "Text to encode")->required();
  enc->callback([text] { std::cout << U8(kyn::URLEncode(U16(*text))) << '\n'; });
  auto raw = std::make_shared<bool>(false);
  auto* dec = url->add_subcommand("decode", "Resolve %XX escapes, in two passes");
  dec->add_option("TEXT", *text, "Text to decode")->required();
  dec->add_flag("--raw", *raw, "Print each decoded character as one byte (so %C3%A4 gives the UTF-8 bytes of an a-umlaut)");
  dec->footer("Each escape becomes the character of that code (0..255); without --raw the result is printed as UTF-8.");
  dec->callback([text, raw] {
    const String s = kyn::URLDecode(U16(*text));
    if (*raw) {
      std::string bytes;
      // Keeps the low byte of each UTF-16 unit, so a decoded sequence such as %C3%A4 comes out as
      // the two raw bytes it names; a character above 255 would lose its high byte.
      for (const char16_t c : s) bytes += static_cast<char>(c & 0xFF);
      std::cout << bytes << '\n';
    } else {
      std::cout << U8(s) << '\n';
    }
  });
}

// ------------------------------------------------------------------ words

struct WordsOptions {
  std::vector<std::string> files;
  bool html = false, skipNumbers = false, ansi = false;
};

// Counts one file as if each of its lines were fed to CountWordsHTML with a
// LF after it. The text is read in blocks and never held as a whole. A line
// end is a separator, so outside tags counting the stream as one text gives
// the same; with markup, a line end also drops a run left open before a tag
// that the line end falls in.
int64_t CountWords(const WordsOptions& o, kyn::TTextFile& f) {
  // One counter runs across every block of the file, so a word or a tag cut by a block boundary is
  // continued by the next Feed.
  kyn::THTMLWordCounter counter(o.skipNumbers);
  std::vector<char16_t> buf(1 << 16);
  // ReadChars returns 0 at the end of the file, which ends the loop.
  for (size_t n; (n = f.ReadChars(buf.data(), buf.size())) > 0;) {
    char16_t* p = buf.data();
    char16_t* const end = p + n;
    if (!o.html) {
      // "<" and ">" are word separators anyway; as blanks they open no tag.
      std::replace_if(p, end, [](char16_t c) { return c == u'<' || c == u'>'; }, u' ');
      counter.Feed(std::u16string_view(p, n));
      continue;
    }
    while (p != end) {
      // Each piece ends just after a CR or an LF, so CR LF gives two pieces and EndText runs after
      // each; a piece cut by the block end gets no EndText and the next block continues it.
      char16_t* lineEnd = std::find_if(p, end, [](char16_t c) { return c == u'\n' || c == u'\r'; });
      if (lineEnd != end) ++lineEnd;
      counter.Feed(std::u16string_view(p, static_cast<size_t>(lineEnd - p)));
      // lineEnd[-1] is in the buffer because p != end makes every piece at least one character
      // long.
      if (lineEnd[-1] == u'\n' || lineEnd[-1] == u'\r') counter.EndText();
      p = lineEnd;
    }
  }
  counter.Feed(u"\n");  // the line end of a last line without one
  return counter.Count();
}

// Without files: the count of standard input alone; with files: one line per
// file ("-" for standard input) and a total for more than one.
void RunWords(const WordsOptions& o) {
  // No FILE arguments means standard input alone, written as "-".
  const std::vector<std::string> files = o.files.empty() ? std::vector<std::string>{"-"} : o.files;
  int64_t total = 0;
  for (const std::string& name : files) {
    kyn::TTextFile f;
    f.SetEncoding(Encoding(o.ansi));
    f.Reset(kyn::cli::InputName(name));
    const int64_t n = CountWords(o, f);
    total += n;
    // Per-file lines appear only when files were named; with none, only the bare count of standard
    // input is printed below.
    if (!o.files.empty()) std::cout << n << '\t' << name << '\n';
  }
  // A total line follows only for two or more files, so a single file prints one line.
  if (o.files.empty()) std::cout << total << '\n';
  else if (o.files.size() > 1) std::cout << total << "\ttotal\n";
}

void SetupWords(CLI::App& app) {
  auto* sub = app.add_subcommand("words", "Count words as the library does: runs of two or more non-separator characters");
  auto o = std::make_shared<WordsOptions>();
  sub->add_option("FILE", o->files, "Files to count (standard input when none, or for -)");
  sub->add_flag("--html", o->html, "Skip markup: text between < and > is not counted");
  sub->add_flag("--skip-numbers", o->skipNumbers, "Do not count words that start with a digit");
  sub->add_flag("--ansi", o->ansi, "Files in Windows-1252 instead of UTF-8");
  sub->footer("Input is fed line by line, each line with its line end, so tags may span lines.");
  sub->callback([o] { RunWords(*o); });
}

// ------------------------------------------------------------------ xml

struct XmlOptions {
  std::string file, names;
  bool ansi = false;
};

void RunXmlTags(const XmlOptions& o) {
  kyn::TStrArray names;
  std::string rest = o.names;
  // Splits --names at each comma: "a,,b" gives "a", "" and "b", and a trailing comma adds an empty
  // last entry.
  for (size_t comma; (comma = rest.find(',')) != std::string::npos; rest.erase(0, comma + 1))
    names.push_back(U16(rest.substr(0, comma)));
  names.push_back(U16(rest));
  // Two entries of our own behind the caller's: "" matches only an empty tag
  // text (the end of the input), the other one is the fallback for the rest.
  kyn::TStrArray list = names;
  list.push_back(String());
  list.push_back(u"<no tag>");
  // For --names font,b the list is font 0, b 1, "" 2, "<no tag>" 3; empty is 2 and fallback is 1,
  // so indexes 2 and 3 are printed as 1, the last index of the caller's list.
  const int32_t empty = static_cast<int32_t>(names.size());
  const int32_t fallback = empty - 1;  // what the caller's list alone gives
  kyn::TTextFile f;
  f.SetEncoding(Encoding(o.ansi));
  f.Reset(kyn::cli::InputName(o.file));
  while (!f.Eof()) {
    String attrs, enclosed;
    int32_t index = kyn::ReadNextTagInTextFile(f, list, attrs, enclosed);
    // The "" entry matching at the end of the input means no tag was left, so no line is printed
    // for it.
    if (index == empty && f.Eof()) break;  // only white space or text was left
    if (index > fallback) index = fallback;
    std::cout << index << '\t' << Escaped(attrs) << '\t' << Escaped(enclosed) << '\n';
  }
}

void SetupXml(CLI::App& app) {
  auto* xml = app.add_subcommand("xml", "Read XML-like files as the library does");
  xml->require_subcommand(1);
  auto o = std::make_shared<XmlOptions>();
  auto* tags = xml->add_subcommand("tags", "Walk FILE tag by tag: print index, attribute text and enclosed text");
  tags->add_option("FILE", o->file, "File to read (UTF-8 unless --ansi); standard input when absent or -");
  tags->add_option("--names", o->names, "Tag names a,b,c in lower case; a tag's index is its place in this list")
      ->required();
  tags->add_flag("--ansi", o->ansi, "File in Windows-1252 instead of UTF-8");
  tags->footer(
      "One line per tag: index, TAB, attribute text, TAB, enclosed text, with \\ TAB CR LF written as\n"
      "\\\\ \\t \\r \\n. Tags not in the list, closing tags and empty tags give the last index.\n"
      "An element's enclosed text runs to its first </name>; the walk goes on after it.");
  tags->callback([o] { RunXmlTags(*o); });
}

// ------------------------------------------------------------------ demo

const bool registeredHtml = kyn::cli::RegisterFamily("html", SetupHtml);
// Each family registers itself during static initialization; the bool exists only to run the call.
const bool registeredUrl = kyn::cli::RegisterFamily("url", SetupUrl);
const bool registeredWords = kyn::cli::RegisterFamily("words", SetupWords);
const bool registeredXml = kyn::cli::RegisterFamily("xml", SetupXml);

// 50 is the order key passed to RegisterDemo.
const bool demo = kyn::cli::RegisterDemo(50, "Streams, XML and HTML", [](kyn::cli::DemoContext& ctx) {
  kyn::THtmlProducer producer(nullptr);
  producer.SetTemplate(kyn::DefaultHTMLHead(u"Measurement report", u"", u"", u"", true) +
                       u"<h1><#title></h1>\r\n<p>Samples: <#count digits=3></p>\r\n<#table rows=3>\r\n" +
                       kyn::DefaultHTMLFoot(true));
  producer.SetOnHTMLTag([](kyn::TObject*, const String& Name, const String& Params, String& Repl) {
    // The title goes through MakeStringHTMLCompatible, and count echoes its parameter text, so the
    // output shows what the callback receives in Params.
    if (Name == u"title") Repl = kyn::MakeStringHTMLCompatible(u"Temperatures <\u00B0C>");
    else if (Name == u"count") Repl = u"042 (" + Params + u")";
    else if (Name == u"table") Repl = u"<table><tr><td>1</td><td>20.5</td></tr></table>";
  });
  producer.Convert();
  ctx.out << "Template tags <#title>, <#count digits=3> and <#table rows=3> filled by a callback:\n";
  const String body = kyn::ExtractHTMLBody(producer.ConvertedHTML());
  // The CRs of the template's CR LF line ends become blanks, so the body prints as plain LF lines.
  ctx.out << U8(kyn::StripLTBlanks(kyn::ReplaceCharInString(body, u'\r', u' '))) << '\n';
  std::error_code ec;
  // The error_code keeps an existing folder or a failure from throwing here; a real failure then
  // shows up when the page is written.
  std::filesystem::create_directories(ctx.dir, ec);
  const std::filesystem::path page = ctx.dir / "page.html";
  producer.WriteConvertedHTMLToFile(U16(page.string()), kyn::TTextEncoding::Utf8);
  ctx.out << "wrote " << page.string() << '\n';
  ctx.out << "as text: " << U8(kyn::ConvertHTMLBodyToText(producer.ConvertedHTML(), u'/')) << '\n';
  bool inside = false;
  ctx.out << "words: " << kyn::CountWordsHTML(producer.ConvertedHTML(), true, inside) << '\n';
  ctx.out << "URLEncode(\"a b/c?\") = " << U8(kyn::URLEncode(u"a b/c?")) << '\n';
  // Shows the two decoding passes the help text mentions: the first turns %25 into a percent sign,
  // leaving %41 for the second.
  ctx.out << "URLDecode(\"%2541\") = " << U8(kyn::URLDecode(u"%2541")) << '\n';

  kyn::TStringStream xml(std::string("<!-- sample --><font size=\"3\" name=\"Arial\">Hello <b>x</b></font>"));
  String attrs, enclosed;
  // The comment before the font tag is skipped, and font is found at index 0 of the two-name list.
  const int32_t index = kyn::ReadNextTagInStream(xml, {u"font", u"other"}, attrs, enclosed);
  ctx.out << "ReadNextTagInStream: index " << index << ", attributes " << U8(attrs) << ", enclosed \""
          << U8(enclosed) << "\", name=" << U8(kyn::ScanForXMLAttrib(attrs, u"NAME")) << '\n';
});

}  // namespace
