// kyn path ... / kyn password: the path and file-name utilities.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "cli.h"
#include "kyn/filesys/pathutil.h"

namespace {

using kyn::cli::Name16;
using kyn::cli::Name8;
using kyn::cli::U16;
using kyn::cli::U8;

// The arguments, where "-" stands for the lines of standard input.
std::vector<kyn::String> Arguments(const std::vector<std::string>& args) {
  // Each "-" is expanded in place, so argument order is kept: for "a - b" with input lines x and y
  // the result is a, x, y, b. A second "-" adds nothing, because std::cin is already at its end.
  std::vector<kyn::String> out;
  for (const std::string& a : args) {
    if (a != "-") {
      out.push_back(Name16(a));
      continue;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
      // Drops the CR that CR LF line ends leave behind, so a path list with Windows line ends
      // yields the same names.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      out.push_back(Name16(line));
    }
    // Runs once per "-" argument, after standard input has been read to its end.
    kyn::cli::RequireStandardInputRead("path");
  }
  return out;
}

// A subcommand printing one result line per path.
void AddMapping(CLI::App& path, const std::string& name, const std::string& help,
                std::function<kyn::String(const kyn::String&)> fn) {
  // The option storage sits in a shared_ptr because CLI11 writes the parsed paths into *args after
  // this function has returned; the callback holds its own copy of the pointer and reads them when
  // the subcommand runs.
  auto args = std::make_shared<std::vector<std::string>>();
  auto* sub = path.add_subcommand(name, help + " (one line per PATH; \"-\" reads paths from standard input)");
  sub->add_option("PATH", *args, "Paths")->required();
  sub->callback([args, fn] {
    // Runs after parsing, and every path gives exactly one output line, so an empty result prints
    // an empty line and the output stays aligned with the input paths.
    for (const kyn::String& p : Arguments(*args)) std::cout << Name8(fn(p)) << '\n';
  });
}

// A subcommand answering a question per path: exit status 1 when any answer
// is negative.
void AddQuestion(CLI::App& path, const std::string& name, const std::string& help,
                 std::function<std::string(const kyn::String&, bool&)> fn) {
  auto args = std::make_shared<std::vector<std::string>>();
  auto* sub = path.add_subcommand(
      name, help + " (one line per PATH; \"-\" reads paths from standard input). Exit status 1 when any "
                   "answer is negative");
  sub->add_option("PATH", *args, "Paths")->required();
  sub->callback([args, fn] {
    // all starts true and can only turn false, so every path still gets its line printed while any
    // single negative answer decides the exit status.
    bool all = true;
    for (const kyn::String& p : Arguments(*args)) {
      bool yes = true;
      std::cout << fn(p, yes) << '\n';
      all = all && yes;
    }
    // Thrown only after the loop, so all answers are on standard output before the process exits
    // with status 1.
    if (!all) throw kyn::cli::ExitStatus{1};
  });
}

// A subcommand taking one value before the paths.
template <typename T>
void AddWithValue(CLI::App& path, const std::string& name, const std::string& help, const std::string& valueName,
                  const std::string& valueHelp, std::function<kyn::String(const T&, const kyn::String&)> fn) {
  // LIMIT or TEXT is declared before PATH, so the first positional argument fills value and every
  // remaining one goes to the paths, e.g. "abridge 25 a b" gives value 25 and paths a, b.
  auto value = std::make_shared<T>();
  auto args = std::make_shared<std::vector<std::string>>();
  auto* sub = path.add_subcommand(name, help + " (one line per PATH; \"-\" reads paths from standard input)");
  sub->add_option(valueName, *value, valueHelp)->required();
  sub->add_option("PATH", *args, "Paths")->required();
  sub->callback([value, args, fn] {
    for (const kyn::String& p : Arguments(*args)) std::cout << Name8(fn(*value, p)) << '\n';
  });
}

// Stores the answer through yes and returns its text, so each question lambda can produce both in
// one expression.
std::string YesNo(bool b, bool& yes) {
  yes = b;
  return b ? "true" : "false";
}

// The initializer of this namespace-scope constant runs during static initialisation, which is
// what makes the registration happen without an explicit call.
const bool registered = kyn::cli::RegisterFamily("path", [](CLI::App& app) {
  auto* path = app.add_subcommand(
      "path", "Path and file-name utilities; \"\\\" and \"/\" both separate, \"C:\" is a drive prefix");
  // With require_subcommand(1), exactly one of the utilities below must follow "path", and "kyn
  // path" alone is a usage error.
  path->require_subcommand(1);
  AddMapping(*path, "strip-ext", "The name without the extension from the first full stop of its file name",
             [](const kyn::String& p) { return kyn::StripExtension(p); });
  AddMapping(*path, "strip-path", "The file-name part", [](const kyn::String& p) { return kyn::StripPath(p); });
  AddMapping(*path, "parent", "The parent directory with its trailing separator (an empty line when none)",
             [](const kyn::String& p) { return kyn::ParentDir(p); });
  AddMapping(*path, "long", "The path with every component as stored on disk (stops at the first one not found)",
             [](const kyn::String& p) { return kyn::DOSToWinPath(p); });
  AddQuestion(*path, "is-root", "\"true\" for the root of a drive (C:\\) or /, else \"false\"",
              [](const kyn::String& p, bool& yes) { return YesNo(kyn::IsRootDir(p), yes); });
  AddQuestion(*path, "83", "\"true\" when the path is in 8.3 form, else \"false\"",
              [](const kyn::String& p, bool& yes) { return YesNo(kyn::IsDOS83Path(p), yes); });
  // A result of -1 counts as a negative answer, so a path without a drive prefix makes the command
  // exit with status 1 after printing -1.
  AddQuestion(*path, "drive", "The drive number (0 = A) of a \"X:\" prefix, or -1",
              [](const kyn::String& p, bool& yes) {
                const int32_t d = kyn::ExtractDrive(p);
                yes = d >= 0;
                return std::to_string(d);
              });
  // LIMIT comes first on the command line but is passed second to AbridgeFilePath.
  AddWithValue<int32_t>(*path, "abridge", "The path shortened for display with \"..\" for leading directories",
                        "LIMIT", "Shorten while the path is at least this long",
                        [](const int32_t& limit, const kyn::String& p) { return kyn::AbridgeFilePath(p, limit); });
  // The inserted text is passed first here, whereas default-ext below passes the path first and
  // the extension second.
  AddWithValue<std::string>(*path, "insert-ext", "The name with TEXT inserted before its first full stop", "TEXT",
                            "Text to insert", [](const std::string& text, const kyn::String& p) {
                              return kyn::InsertBeforeFileExt(U16(text), p);
                            });
  AddWithValue<std::string>(*path, "default-ext", "The name with EXT added when it has no extension", "EXT",
                            "Default extension, with or without its full stop",
                            [](const std::string& ext, const kyn::String& p) {
                              return kyn::EnsureDefaultFileExt(p, U16(ext));
                            });
});

const bool registeredPassword = kyn::cli::RegisterFamily("password", [](CLI::App& app) {
  // len starts at 8 and capture_default_str puts that value in the help text; LEN is optional, so
  // "kyn password" alone leads to the call InventPassword(8, false, false).
  auto len = std::make_shared<int32_t>(8);
  auto mixed = std::make_shared<bool>(false);
  auto special = std::make_shared<bool>(false);
  auto* sub = app.add_subcommand(
      "password",
      "A pronounceable password of LEN characters (clamped to 4..14): consonant-vowel pairs with two digits "
      "after the sixth letter, from the system's cryptographic random source");
  sub->add_option("LEN", *len, "Length")->capture_default_str();
  sub->add_flag("--mixed", *mixed, "Turn letters to upper case at random");
  sub->add_flag("--special", *special, "Replace characters by one of _!$%#= or a digit at random");
  sub->callback([len, mixed, special] { std::cout << U8(kyn::InventPassword(*len, *mixed, *special)) << '\n'; });
});

// The sample name has a dotted directory and a two-part extension, so the rows show how each
// function treats a full stop inside a directory name and a name with more than one dot.
void Demo(kyn::cli::DemoContext& ctx) {
  const char* name = "C:\\Data\\Project.2024\\results.tar.gz";
  ctx.out << "name                    " << name << '\n';
  ctx.out << "strip-ext               " << U8(kyn::StripExtension(U16(name))) << '\n';
  ctx.out << "strip-path              " << U8(kyn::StripPath(U16(name))) << '\n';
  ctx.out << "parent                  " << U8(kyn::ParentDir(U16(name))) << '\n';
  ctx.out << "drive                   " << kyn::ExtractDrive(U16(name)) << '\n';
  ctx.out << "insert-ext _old         " << U8(kyn::InsertBeforeFileExt(u"_old", U16(name))) << '\n';
  ctx.out << "abridge 25              " << U8(kyn::AbridgeFilePath(U16(name), 25)) << '\n';
  ctx.out << "default-ext txt (notes) " << U8(kyn::EnsureDefaultFileExt(u"notes", u"txt")) << '\n';
  ctx.out << "8.3 C:\\DOS\\COMMAND.COM  " << (kyn::IsDOS83Path(u"C:\\DOS\\COMMAND.COM") ? "yes" : "no") << '\n';
  // Each call draws new random characters, so these two rows differ from one demo run to the next.
  ctx.out << "password 9              " << U8(kyn::InventPassword(9)) << '\n';
  ctx.out << "password 12 mix+special " << U8(kyn::InventPassword(12, true, true)) << '\n';
}

const bool demo = kyn::cli::RegisterDemo(90, "Paths and passwords", Demo);

}  // namespace
