// kyn textfile ...: looking into text files without loading them.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "cli.h"
#include "kyn/filesys/textfiles.h"

namespace {

using kyn::cli::Name16;
using kyn::cli::U16;
using kyn::cli::U8;

// A file argument: a name, or "-" for standard input, which is copied to a
// temporary file (the library reads files by name) removed afterwards.
class InputFile {
 public:
  // With "-" the name becomes a mkstemp file that holds a copy of standard input; any other
  // argument is kept as given and not checked here, so a missing file surfaces later as a library
  // failure.
  explicit InputFile(const std::string& arg) : name_(arg) {
    if (arg != "-") return;
    std::string tmpl = (std::filesystem::temp_directory_path() / "kyn-stdin-XXXXXX").string();
    // mkstemp replaces the six X's of tmpl in place, which is why the template is a writable
    // std::string whose data() is passed.
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) throw kyn::cli::Failure("cannot create a temporary file for standard input", 2);
    ::close(fd);
    // Only the name is needed, so the descriptor is closed at once and the copy opens the file by
    // name; temp_ is set before copying so the destructor knows what to delete.
    temp_ = name_ = tmpl;
    kyn::cli::CopyStandardInput(temp_);
  }
  // Only a file made for "-" is removed; named inputs are left alone.
  ~InputFile() {
    if (!temp_.empty()) ::unlink(temp_.c_str());
  }
  // Copying is deleted so that no two objects unlink the same temporary file.
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  kyn::String Name() const { return Name16(name_); }

 private:
  std::string name_;
  std::string temp_;
};

// One set of parsed options for every textfile subcommand: files is filled by type and lines, file
// by asc, detect and find.
struct Options {
  std::vector<std::string> files;
  std::string file;
  std::string text;
  bool ansi = false;
  bool ignoreCase = false;
  bool stream = false;
  // The largest int32_t, so detect does not give up early unless --limit is given.
  int32_t limit = std::numeric_limits<int32_t>::max();
  kyn::TTextEncoding Encoding() const { return ansi ? kyn::TTextEncoding::Windows1252 : kyn::TTextEncoding::Utf8; }
};

// Runs fn; I/O failures of the library end the run with status 2.
template <typename Fn>
void Guarded(Fn fn) {
  // Only kyn::Exception becomes a status-2 failure; other exceptions, such as the tool's own
  // Failure and ExitStatus, pass through unchanged.
  try {
    fn();
  } catch (const kyn::Exception& e) {
    throw kyn::cli::Failure(e.what(), 2);
  }
}

const char* TypeName(kyn::TTextfileType t) {
  static const char* const names[] = {"tftUnicode_le", "tftUnicode_be", "tftUnicode4_le", "tftUnicode4_be",
                                      "tftRTF",        "tftUTF8",       "tftUnknown"};
  // The enumerator's value indexes the array, so the names must keep the order of
  // kyn::TTextfileType.
  return names[t];
}

// Prints one line per file, prefixed with the file name when there are several.
template <typename Fn>
void PerFile(const Options& o, Fn line) {
  Guarded([&] {
    // Each file gets its own InputFile, so a temporary copy of standard input is deleted at the
    // end of its iteration; lines for earlier files are already printed when a later one fails.
    for (const std::string& f : o.files) {
      InputFile in(f);
      // With one file the bare answer is printed; with files a and b each line reads like "a: 12".
      if (o.files.size() > 1) std::cout << f << ": ";
      std::cout << line(in.Name()) << '\n';
    }
  });
}

void RunAsc(const Options& o) {
  kyn::String header;
  int32_t first = 0, second = 0;
  bool flags[4] = {false, false, false, false};
  int32_t result = 0;
  Guarded([&] {
    InputFile in(o.file);
    // The stream form takes no encoding, so --ansi has no effect together with --stream.
    if (o.stream) {
      kyn::TFileStream s(in.Name(), kyn::fmOpenRead);
      result = kyn::ReadHeaderOfASC(s, header, first, second, flags[0], flags[1], flags[2], flags[3]);
    } else {
      result = kyn::ReadHeaderOfASC(in.Name(), header, first, second, flags[0], flags[1], flags[2], flags[3],
                                    o.Encoding());
    }
  });
  // Reached only after a successful read, since Guarded throws on library errors; the report is
  // printed before the status-1 exit so a nonzero result is still shown.
  std::cout << "result: " << result << "\nheader: " << U8(header) << "\ncounts: " << first << ' ' << second
            << "\nflags:";
  for (bool f : flags) std::cout << (f ? " TRUE" : " FALSE");
  std::cout << '\n';
  if (result != 0) throw kyn::cli::ExitStatus{1};
}

// locale picks find, which also returns the matching line, over detect, which is bounded by
// --limit.
void RunSearch(const Options& o, bool locale) {
  int32_t pos = 0;
  kyn::String line;
  Guarded([&] {
    InputFile in(o.file);
    pos = locale ? kyn::FindFirstMatchInTextFile(in.Name(), U16(o.text), o.ignoreCase, line, o.Encoding())
                 : kyn::DetectStringInFile(in.Name(), U16(o.text), o.ignoreCase, o.limit, o.Encoding());
  });
  // A position of 0 means not found: nothing is printed and the exit status is 1. A match at 5 in
  // line "abc" prints "5:abc" for find and just "5" for detect.
  if (pos == 0) throw kyn::cli::ExitStatus{1};
  std::cout << pos;
  if (locale) std::cout << ':' << U8(line);
  std::cout << '\n';
}

CLI::App* AddSub(CLI::App& parent, const std::string& name, const std::string& help, Options& o,
                 bool manyFiles) {
  auto* sub = parent.add_subcommand(name, help);
  // Only one of the two fields is bound, so type and lines take several files while the other
  // subcommands take one.
  if (manyFiles) sub->add_option("FILE", o.files, "Files (\"-\" for standard input)")->required();
  else sub->add_option("FILE", o.file, "File (\"-\" for standard input)")->required();
  sub->add_flag("--ansi", o.ansi, "Read the text as Windows-1252 instead of UTF-8");
  return sub;
}

// Registration runs during static initialisation; the constant only gives the call a place to
// happen.
const bool registered = kyn::cli::RegisterFamily("textfile", [](CLI::App& app) {
  // Only one subcommand runs per invocation, so one Options object serves all five; the shared_ptr
  // keeps it alive in each callback after this lambda returns.
  auto o = std::make_shared<Options>();
  auto* tf = app.add_subcommand("textfile", "Look into text files without loading them");
  // A bare "kyn textfile" with no subcommand is a usage error.
  tf->require_subcommand(1);

  AddSub(*tf, "type", "The encoding told by the first bytes: tftUTF8, tftUnicode_le, tftUnicode_be, "
                      "tftUnicode4_le, tftUnicode4_be, tftRTF or tftUnknown", *o, true)
      ->callback([o] { PerFile(*o, [](const kyn::String& n) { return TypeName(kyn::CheckTextFileType(n)); }); });

  AddSub(*tf, "lines", "The number of lines (CR LF, LF or CR end a line; a last line without one counts)", *o,
         true)
      ->callback([o] {
        PerFile(*o, [o](const kyn::String& n) { return std::to_string(kyn::CountLinesInTextFile(n, o->Encoding())); });
      });

  auto* asc = AddSub(*tf, "asc",
                     "Read the four-line ASC header: result code, header text, the two counts and four flags. "
                     "Exit status 1 when the result is not 0",
                     *o, false);
  asc->add_flag("--stream", o->stream, "Read it as a byte stream (TABs do not separate the flags there)");
  asc->callback([o] { RunAsc(*o); });

  auto* detect = AddSub(*tf, "detect",
                        "The offset of the first occurrence of TEXT: characters of the lines before it plus its "
                        "position in its line. Exit status 1 when not found",
                        *o, false);
  detect->add_option("TEXT", o->text, "Text sought")->required();
  detect->add_flag("-i,--ignore-case", o->ignoreCase, "Fold the letters A-Z");
  detect->add_option("--limit", o->limit, "Give up beyond this offset");
  detect->callback([o] { RunSearch(*o, false); });

  auto* find = AddSub(*tf, "find",
                      "POSITION:LINE of the first line holding TEXT. Exit status 1 when no line does", *o, false);
  find->add_option("TEXT", o->text, "Text sought")->required();
  find->add_flag("-i,--ignore-case", o->ignoreCase, "Ignore case by the locale's full rules");
  find->callback([o] { RunSearch(*o, true); });
});

void Demo(kyn::cli::DemoContext& ctx) {
  const std::string file = (ctx.dir / "demo.asc").string();
  std::filesystem::create_directories(ctx.dir);
  // Lines end in CR LF; the four header lines are followed by one data line.
  kyn::cli::WriteOutputFile(file, "Spectrum of sample 7\r\n3\r\n120\r\nTRUE FALSE FALSE TRUE\r\n"
                                  "400.0 0.12 0.33\r\n");
  kyn::String header;
  int32_t cols = 0, rows = 0;
  bool f1, f2, f3, f4;
  const int32_t r = kyn::ReadHeaderOfASC(U16(file), header, cols, rows, f1, f2, f3, f4);
  ctx.out << "ASC header: \"" << U8(header) << "\", counts " << cols << " and " << rows << ", flags " << f1 << f2
          << f3 << f4 << ", result " << r << '\n';
  ctx.out << "lines: " << kyn::CountLinesInTextFile(U16(file)) << ", type: "
          << TypeName(kyn::CheckTextFileType(U16(file))) << '\n';
  // The search gives up beyond offset 1000, far past the end of this short file.
  ctx.out << "\"0.33\" at offset " << kyn::DetectStringInFile(U16(file), u"0.33", false, 1000) << '\n';
  kyn::String line;
  // Case is ignored, so the lowercase "sample" of the first line is what matches.
  const int32_t pos = kyn::FindFirstMatchInTextFile(U16(file), u"SAMPLE", true, line);
  ctx.out << "\"SAMPLE\" ignoring case: position " << pos << " of \"" << U8(line) << "\"\n";
}

const bool demo = kyn::cli::RegisterDemo(95, "Text files and ASC headers", Demo);

}  // namespace
