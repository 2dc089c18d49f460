/*
 * Implements the kyn tool's registry and its entry point. During static initialisation, cmd_*.cpp
 * files add subcommand families and demo sections through RegisterFamily and RegisterDemo. Run
 * sorts a copy of the families by name, lets each one add its subcommands, adds `demo`, then
 * parses the command line and maps each kind of exception to an exit status. Standard output is
 * flushed and checked before each status is returned. The helpers turn input and output failures
 * into Failure with kExitError.
 */
#include "cli.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <vector>

#include "kyn/platform/exceptions.h"
#include "kyn/platform/replacefile.h"

namespace kyn::cli {

namespace {

// setup adds the family's subcommands to the app; name only decides the order in which families
// are set up.
struct Family {
  std::string name;
  std::function<void(CLI::App&)> setup;
};

// order sorts the demo sections; sections with equal order keep their registration order.
struct Demo {
  int order;
  std::string title;
  std::function<void(DemoContext&)> run;
};

// Function-local statics: registration happens during static initialisation
// of the cmd_*.cpp files, in no fixed order.
std::vector<Family>& Families() {
  static std::vector<Family> f;
  return f;
}

std::vector<Demo>& Demos() {
  static std::vector<Demo> d;
  return d;
}

void AddDemoCommand(CLI::App& app) {
  auto* sub = app.add_subcommand("demo", "A short tour through the library, printing what it does");
  // The option is bound to a shared string so that its storage outlives this function; the
  // callback holds it and reads the parsed value when the demo runs.
  auto dir = std::make_shared<std::string>("kyn-demo");
  sub->add_option("--dir", *dir,
                  "Folder for the files the demo writes (files of the same names are replaced; the file-system "
                  "tour works in a new folder files-XXXXXX and removes it)")
      ->capture_default_str();
  sub->callback([dir] {
    // Sorts a copy; stable_sort leaves sections with the same order in registration order, which
    // follows static initialisation and is not fixed.
    std::vector<Demo> demos = Demos();
    std::stable_sort(demos.begin(), demos.end(), [](const Demo& a, const Demo& b) { return a.order < b.order; });
    DemoContext ctx{std::cout, std::filesystem::path(*dir)};
    std::cout << "kynbasepack demo\n================\n";
    for (const Demo& d : demos) {
      std::cout << "\n## " << d.title << "\n";
      d.run(ctx);
    }
  });
}

}  // namespace

bool RegisterFamily(const std::string& name, std::function<void(CLI::App&)> setup) {
  Families().push_back({name, std::move(setup)});
  // Returns true so that the call can initialise a static bool in the registering file.
  return true;
}

bool RegisterDemo(int order, const std::string& title, std::function<void(DemoContext&)> run) {
  Demos().push_back({order, title, std::move(run)});
  return true;
}

const char* const kExitStatusRule =
    "Exit status: 0 success; 1 a negative answer (no match, or data found invalid); 2 a usage error or an "
    "I/O failure (missing or unreadable input, failed write).\nFile arguments take - for standard input; "
    "a subcommand that reads one file reads standard input without one.\n";

kyn::String InputName(const std::string& arg) {
  // "" or "-" gives /dev/stdin; "a.txt" goes through Name16, so non-UTF-8 bytes still name the
  // same file.
  return arg.empty() || arg == "-" ? kyn::String(u"/dev/stdin") : Name16(arg);
}

void RequireStandardInputRead(const std::string& cmd) {
  if (std::cin.bad() || std::ferror(stdin)) throw Failure(cmd + ": cannot read standard input", kExitError);
}

void CopyStandardInput(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  // Inserting an empty buffer sets failbit, so only a non-empty input is
  // copied that way.
  if (std::cin.peek() != std::char_traits<char>::eof()) out << std::cin.rdbuf();
  // A read error ends std::cin just as end of input does, so the C stream is checked only after
  // copying.
  RequireStandardInputRead("kyn");
  // The flush exposes a failed write, such as a full disk, before the stream is closed.
  if (!out.flush()) throw Failure("cannot copy standard input to " + path, kExitError);
}

void WriteOutputFile(const std::string& arg, std::string_view bytes) {
  try {
    kyn::ReplaceFileContents(Name16(arg), bytes);
  } catch (const kyn::Exception& e) {
    throw Failure(e.what(), kExitError);
  }
}

namespace {

// Flushes standard output; a failed write there turns any status into an
// I/O failure, so that nothing lost is reported as done.
int CheckedExit(int status) {
  // errno is cleared so that a stale value is not reported as the cause; when it stays 0, no
  // reason is printed.
  errno = 0;
  std::cout.flush();
  if (std::cout) return status;
  const int err = errno;
  std::cerr << "kyn: cannot write standard output" << (err ? std::string(": ") + std::strerror(err) : "") << "\n";
  return kExitError;
}

}  // namespace

int Run(int argc, char** argv) {
  // Past a file-size limit a write must fail and be reported, not end the
  // process halfway.
  std::signal(SIGXFSZ, SIG_IGN);
  // Ended by Ctrl-C or a termination signal, the tool leaves no half-written
  // temporary file behind.
  kyn::CleanUpWritesOnSignals();
  CLI::App app{"kyn: the functions of kynbasepack from the shell"};
  app.require_subcommand(1);
  app.set_help_all_flag("--help-all", "Show the help of every subcommand");
  app.set_version_flag("--version", std::string("kyn ") + KYN_VERSION);
  app.footer(kExitStatusRule);
  std::vector<Family> families = Families();
  std::sort(families.begin(), families.end(), [](const Family& a, const Family& b) { return a.name < b.name; });
  for (const Family& f : families) f.setup(app);
  AddDemoCommand(app);
  bool known = true;
  // Only a first argument that does not start with '-' is looked up; an unknown name gets its own
  // message instead of CLI11's parse error.
  if (argc > 1 && argv[1][0] != '-') {
    try {
      app.get_subcommand(argv[1]);
    } catch (const CLI::OptionNotFound&) {
      known = false;
    }
  }
  if (!known) {
    std::cerr << "kyn: unknown subcommand '" << argv[1] << "'\n";
    std::cerr << "Run with --help for the list of subcommands.\n";
    return kExitError;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    // app.exit prints the help or version text and returns its status; that output is flushed and
    // checked too.
    return CheckedExit(app.exit(e));
  } catch (const CLI::CallForAllHelp& e) {
    return CheckedExit(app.exit(e));
  } catch (const CLI::CallForVersion& e) {
    return CheckedExit(app.exit(e));
  } catch (const CLI::ParseError& e) {
    std::cerr << "kyn: " << e.what() << "\n";
    std::cerr << "Run with --help for more information.\n";
    return CheckedExit(kExitError);
  } catch (const UsageError& e) {
    std::cerr << "kyn: " << e.what() << "\n";
    return CheckedExit(kExitError);
  } catch (const Failure& e) {
    // Standard output is flushed before the message goes to stderr, so earlier output comes first.
    const int status = CheckedExit(e.status);
    std::cerr << "kyn: " << e.what() << "\n";
    return status;
  } catch (const ExitStatus& e) {
    return CheckedExit(e.status);
  } catch (const std::exception& e) {
    // Any other exception, such as the library's I/O errors, gives status 2 whatever the flush
    // reports.
    CheckedExit(kExitError);
    std::cerr << "kyn: " << e.what() << "\n";
    return kExitError;
  }
  return CheckedExit(kExitOk);
}

}  // namespace kyn::cli
