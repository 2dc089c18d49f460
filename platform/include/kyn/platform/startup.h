// Module start-up and shut-down.
//
// The modules start once per process in dependency order: constants, base,
// colours, strings, streams, HTML, data structures, CPU, file system. The
// platform does not know the modules: each one registers its start-up and
// shut-down steps with a rank (TModuleRank) from a static TModuleRegistration
// object, and the platform runs the steps in rank order. Shut-down runs in
// reverse start-up order at process exit.
//
// Start-up runs when the library is loaded (through a static initialiser that
// runs after every registration of the same program or library) and, in any
// case, before the first use of state that depends on it (the random generator
// and the scramble tables call EnsureModulesStarted). A module registered after
// start-up has run, because it sits in a shared library loaded later, starts at
// once; the libraries it depends on were loaded, and have started, before it.
//
// A module registers from the source file that holds the state its steps
// prepare, so that a static link that includes the state also includes its
// registration. A module without such state registers from its module.cpp.
// Start-up and shut-down run on the thread that loads the library or first
// uses the state; they are not meant to race with other threads.
#pragma once

#include <string>
#include <vector>

namespace kyn {

// Start-up ranks, in the order the modules start. The gaps leave room for
// modules between them.
enum class TModuleRank : int {
  Constants = 100,
  Base = 200,
  Colors = 300,
  Strings = 400,
  Streams = 500,
  Html = 600,
  DataStructures = 700,
  Cpu = 800,
  FileSystem = 900,
};

using TModuleStep = void (*)();

// An ordered set of module start-up and shut-down steps. The process has one
// (used by the functions below); others serve tests.
class TModuleRegistry {
 public:
  // Adds a module; either step may be null. While the registry is started, the
  // module starts at once.
  void Register(TModuleRank Rank, const char* Name, TModuleStep Startup, TModuleStep Shutdown);
  // Starts every registered module in rank order (equal ranks in registration
  // order) unless this ran already. Returns true when this call ran it, false
  // otherwise (also when called again from inside a start-up step).
  bool Startup();
  // Shuts the started modules down in reverse start-up order, once; later
  // calls do nothing.
  void Shutdown();
  // True once start-up has completed, also after shut-down.
  bool Started() const { return FState >= sStarted; }
  // Names of the modules that have started, in start-up order.
  std::vector<std::string> StartedModules() const;

 private:
  struct TEntry {
    TModuleRank Rank;
    const char* Name;
    TModuleStep Startup;
    TModuleStep Shutdown;
  };
  enum TState { sNew, sStarting, sStarted, sShutDown };
  std::vector<TEntry> FPending;  // registered, not started; sorted by rank
  std::vector<TEntry> FStarted;  // in start-up order
  TState FState = sNew;
};

// Registers a module with the process's registry when constructed. Define it
// at namespace scope with KYN_MODULE_REGISTRATION, which makes it run before
// the library's load-time start-up:
//   KYN_MODULE_REGISTRATION const TModuleRegistration g_module(
//       TModuleRank::Strings, "strings", Startup, nullptr);
class TModuleRegistration {
 public:
  TModuleRegistration(TModuleRank Rank, const char* Name, TModuleStep Startup,
                      TModuleStep Shutdown);
};
#define KYN_MODULE_REGISTRATION [[gnu::init_priority(200)]]

// Runs the start-up of every registered module unless it ran already. Returns
// true when this call ran it, false when it had run before (a second start-up
// has no effect).
bool StartupModules();
inline void EnsureModulesStarted() { StartupModules(); }
// Runs the shut-down of every started module once; later calls do nothing.
void ShutdownModules();
bool ModulesStarted();
// Names of the modules of this process that have started, in start-up order.
std::vector<std::string> StartedModules();

}  // namespace kyn
