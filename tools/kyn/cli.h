// The registry of the kyn tool. Each cmd_*.cpp file registers a family of
// subcommands and, optionally, a section of `kyn demo`:
//
//   static const bool registered = kyn::cli::RegisterFamily("format", [](CLI::App& app) {
//     auto* sub = app.add_subcommand("format", "Format a number");
//     ...
//     sub->callback([=] { ... std::cout << text << '\n'; });
//   });
//   static const bool demo = kyn::cli::RegisterDemo(20, "Number formatting",
//       [](kyn::cli::DemoContext& ctx) { ctx.out << ...; });
//
// A callback reports a bad argument by throwing UsageError (exit status 2) and
// other failures by throwing Failure (with its own status); the message goes
// to stderr. Any other exception, such as the library's I/O errors, ends the
// run with status 2. Standard output is flushed and checked at the end: a
// failed write there is an I/O failure too.
//
// Exit status: kExitOk, kExitNegative (no match, or data found invalid),
// kExitError (usage error or I/O failure). Input file arguments name standard
// input as "-" (see InputName).
#pragma once

#include <CLI/CLI.hpp>

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

#include "kyn/platform/path.h"
#include "kyn/platform/string.h"

namespace kyn::cli {

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Failure : std::runtime_error {
  Failure(const std::string& msg, int status) : std::runtime_error(msg), status(status) {}
  int status;
};

// Ends the run with the given status and no message (for example grep's
// "nothing matched").
struct ExitStatus {
  int status;
};

struct DemoContext {
  std::ostream& out;
  std::filesystem::path dir;  // a folder the demo may write files to
};

bool RegisterFamily(const std::string& name, std::function<void(CLI::App&)> setup);
bool RegisterDemo(int order, const std::string& title, std::function<void(DemoContext&)> run);

constexpr int kExitOk = 0;
constexpr int kExitNegative = 1;
constexpr int kExitError = 2;

// The exit-status rule as the help and the README state it.
extern const char* const kExitStatusRule;

// Runs the tool; used by main().
int Run(int argc, char** argv);

// The file name the library opens for an input file argument: standard input
// for "-" and for an empty argument (no file given).
kyn::String InputName(const std::string& arg);
// True for an output file argument that names standard output: "-", or none.
inline bool IsStandardOutput(const std::string& arg) { return arg.empty() || arg == "-"; }

// Throws Failure with kExitError when reading standard input failed (a read
// error ends std::cin like its end; the C stream underneath still knows).
void RequireStandardInputRead(const std::string& cmd);

// Copies all of standard input into the file at path (for library functions
// that must read a file by name more than once); a failure throws Failure
// with kExitError. Empty input gives an empty file.
void CopyStandardInput(const std::string& path);

// Writes bytes to the output file argument. The file is replaced only once
// all of it was written; any failure throws Failure with kExitError and the
// old file stays as it was.
void WriteOutputFile(const std::string& arg, std::string_view bytes);

// Text helpers for subcommands.
inline std::string U8(const kyn::String& s) { return kyn::StringToUtf8(s); }
inline kyn::String U16(const std::string& s) { return kyn::Utf8ToString(s); }
// File names: bytes of a name that are not UTF-8 survive the way in and out,
// so the name still names the same file.
inline kyn::String Name16(const std::string& s) { return kyn::FileNameFromBytes(s); }
inline std::string Name8(const kyn::String& s) { return kyn::FileNameToBytes(s); }

}  // namespace kyn::cli
