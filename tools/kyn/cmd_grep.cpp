// kyn grep / kyn regex: searching text with the TGrep component.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "cli.h"
#include "kyn/platform/path.h"
#include "kyn/stringl.h"

namespace {

using kyn::cli::Name16;
using kyn::cli::U16;
using kyn::cli::U8;

struct GrepOptions {
  bool ignoreCase = false;
  int32_t start = 1;
  std::string pattern;
  std::vector<std::string> files;
};

// A grep set up for the pattern; a bad pattern is a usage error carrying the
// library's error text.
std::unique_ptr<kyn::TGrep> Compile(const std::string& pattern, bool ignoreCase) {
  auto g = std::make_unique<kyn::TGrep>(nullptr);
  g->SetStopOnError(false);
  g->SetIgnoreCase(ignoreCase);
  g->SetRegExp(U16(pattern));
  return g;
}

void RequireNoError(const kyn::TGrep& g) {
  if (g.LastError() != 0)
    throw kyn::cli::UsageError("error in regular expression - " + U8(kyn::TGrep::ErrorText(g.LastError())));
}

// Reads one source line by line, as grep, sed and editors count lines: LF
// ends a line, a CR right before it is dropped, a lone CR stays inside the
// line. Only the current line is held in memory.
bool NextLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!in.eof() && !line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

// Writes one matching line and flushes it, so that a reader at the other end
// of a pipe sees each match as soon as it is found; a failed write is an I/O
// failure.
void PrintMatch(const std::string& prefix, uint64_t lineNo, const kyn::TGrep& g, const std::string& line) {
  std::cout << prefix << lineNo << ':' << g.MatchStartPos() << ':' << g.MatchEndPos() << ':' << line << '\n';
  std::cout.flush();
  if (!std::cout) {
    const int err = errno;
    throw kyn::cli::Failure(std::string("cannot write to standard output: ") + std::strerror(err), 2);
  }
}

// Prints the matching lines of one source; true when one matched.
bool GrepStream(kyn::TGrep& g, std::istream& in, const std::string& name, const std::string& prefix) {
  bool any = false;
  std::string line;
  uint64_t lineNo = 0;
  while (NextLine(in, line)) {
    ++lineNo;
    int32_t pos = 0;
    if (!g.MatchString(U16(line), pos)) continue;
    any = true;
    PrintMatch(prefix, lineNo, g, line);
  }
  // A read error on standard input ends the stream like its end; the C
  // stream underneath still knows.
  if (in.bad() || (&in == &std::cin && std::ferror(stdin)))
    throw kyn::cli::Failure("cannot read \"" + name + "\"", 2);
  return any;
}

bool GrepFile(kyn::TGrep& g, const std::string& name, const std::string& prefix) {
  if (name == "-") return GrepStream(g, std::cin, name, prefix);
  const std::string path = kyn::ResolvePath(Name16(name));
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) throw kyn::cli::Failure("\"" + name + "\" is a folder", 2);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    const int err = errno;
    throw kyn::cli::Failure("cannot open file \"" + name + "\": " + std::strerror(err), 2);
  }
  return GrepStream(g, in, name, prefix);
}

void RunGrep(const GrepOptions& o) {
  auto g = Compile(o.pattern, o.ignoreCase);
  RequireNoError(*g);
  g->SetSearchStartPos(o.start);
  const std::vector<std::string> files = o.files.empty() ? std::vector<std::string>{"-"} : o.files;
  bool any = false;
  int failed = 0;
  // A file that cannot be read is reported and the others are still
  // searched; the run then ends with status 2.
  for (const std::string& name : files) {
    const std::string prefix = files.size() > 1 ? name + ":" : "";
    try {
      any = GrepFile(*g, name, prefix) || any;
    } catch (const kyn::cli::Failure& e) {
      std::cout.flush();
      std::cerr << "kyn: " << e.what() << '\n';
      ++failed;
    }
  }
  if (failed) throw kyn::cli::ExitStatus{kyn::cli::kExitError};
  if (!any) throw kyn::cli::ExitStatus{1};
}

void RunRegexPrint(const std::string& pattern, bool ignoreCase) {
  auto g = Compile(pattern, ignoreCase);
  for (const kyn::String& line : g->RegExpListing()) std::cout << U8(line) << '\n';
  RequireNoError(*g);
}

const bool registered = kyn::cli::RegisterFamily("grep", [](CLI::App& app) {
  auto o = std::make_shared<GrepOptions>();
  auto* grep = app.add_subcommand(
      "grep",
      "Print the lines that match a regular expression as LINE:START:END:text (positions count UTF-16 "
      "code units from 1; with several files each line starts with FILE:). Lines end at LF (a CR "
      "before it is dropped); each match is written at once. Exit status 0 when a line matched, 1 "
      "when none did, 2 on a bad pattern or an I/O failure");
  grep->add_flag("-i,--ignore-case", o->ignoreCase, "Fold A-Z to lower case in pattern and text");
  grep->add_option("--start", o->start, "Position in each line where the search starts")->capture_default_str();
  grep->add_option("PATTERN", o->pattern, "The regular expression")->required();
  grep->add_option("FILE", o->files, "UTF-8 text files, - for standard input (the default)");
  grep->callback([o] { RunGrep(*o); });

  auto pattern = std::make_shared<std::string>();
  auto ignoreCase = std::make_shared<bool>(false);
  auto* regex = app.add_subcommand("regex", "Show how a regular expression compiles");
  auto print = std::make_shared<bool>(false);
  regex->add_flag("--print", *print, "Write the token listing (one line per token, then the error text)")
      ->required();
  regex->add_flag("-i,--ignore-case", *ignoreCase, "Fold A-Z to lower case");
  regex->add_option("PATTERN", *pattern, "The regular expression")->required();
  // The callback owns the option targets, CLI11 writes them while parsing.
  regex->callback([pattern, ignoreCase, print] { RunRegexPrint(*pattern, *ignoreCase); });
});

void Demo(kyn::cli::DemoContext& ctx) {
  struct Example {
    const char* pattern;
    const char* text;
  } examples[] = {
      {"abc", "xxabcxx"},         {"a.*b", "a1b2b"},   {"ab*", "abbbc"},  {"x[0-9]+", "x123y"},
      {"(ab)+", "ababx"},         {"b*$", "a"},        {"^key=.*", "key=value"},
      {"[^a-z ]+", "find 42 here"},
  };
  kyn::TGrep g(nullptr);
  g.SetStopOnError(false);
  ctx.out << "pattern      text           match\n";
  for (const Example& e : examples) {
    g.SetRegExp(U16(e.pattern));
    int32_t pos = 0;
    const kyn::String text = U16(e.text);
    std::string result = "none";
    if (g.MatchString(text, pos)) {
      const int32_t len = g.MatchEndPos() - pos + 1;
      result = std::to_string(pos) + ".." + std::to_string(g.MatchEndPos()) + " \"" +
               U8(text.substr(static_cast<size_t>(pos - 1), static_cast<size_t>(len))) + "\"";
    }
    std::string p = e.pattern, t = e.text;
    p.resize(12, ' ');
    t.resize(14, ' ');
    ctx.out << p << ' ' << t << ' ' << result << '\n';
  }
  g.SetRegExp(u"ab*[0-9]");
  ctx.out << "tokens of ab*[0-9]:\n";
  for (const kyn::String& line : g.RegExpListing()) ctx.out << "  " << U8(line) << '\n';
  g.SetRegExp(u"[]");
  ctx.out << "[] gives error " << g.LastError() << ": " << U8(kyn::TGrep::ErrorText(g.LastError())) << '\n';
}

const bool demo = kyn::cli::RegisterDemo(35, "Regular expressions", Demo);

}  // namespace
