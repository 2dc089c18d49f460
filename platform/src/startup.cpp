#include "kyn/platform/startup.h"

#include <algorithm>
#include <cstdlib>

namespace kyn {

void TModuleRegistry::Register(TModuleRank Rank, const char* Name, TModuleStep Startup,
                               TModuleStep Shutdown) {
  const TEntry e{Rank, Name, Startup, Shutdown};
  if (FState == sStarted) {
    FStarted.push_back(e);
    if (Startup) Startup();
    return;
  }
  const auto at = std::upper_bound(FPending.begin(), FPending.end(), Rank,
                                   [](TModuleRank r, const TEntry& x) { return r < x.Rank; });
  FPending.insert(at, e);
}

bool TModuleRegistry::Startup() {
  if (FState != sNew) return false;
  FState = sStarting;
  // A step may register further modules; they join the queue in rank order.
  while (!FPending.empty()) {
    const TEntry e = FPending.front();
    FPending.erase(FPending.begin());
    FStarted.push_back(e);
    if (e.Startup) e.Startup();
  }
  FState = sStarted;
  return true;
}

void TModuleRegistry::Shutdown() {
  if (FState != sStarted) return;
  FState = sShutDown;
  for (auto it = FStarted.rbegin(); it != FStarted.rend(); ++it)
    if (it->Shutdown) it->Shutdown();
}

std::vector<std::string> TModuleRegistry::StartedModules() const {
  std::vector<std::string> names;
  for (const TEntry& e : FStarted) names.emplace_back(e.Name);
  return names;
}

namespace {
// Constructed by the first registration or start-up, so destroyed after the
// shut-down that start-up schedules with atexit.
TModuleRegistry& ProcessModules() {
  static TModuleRegistry registry;
  return registry;
}

void AtExit() { ShutdownModules(); }
}  // namespace

TModuleRegistration::TModuleRegistration(TModuleRank Rank, const char* Name,
                                         TModuleStep Startup, TModuleStep Shutdown) {
  ProcessModules().Register(Rank, Name, Startup, Shutdown);
}

bool StartupModules() {
  if (!ProcessModules().Startup()) return false;
  std::atexit(AtExit);
  return true;
}

bool ModulesStarted() { return ProcessModules().Started(); }
void ShutdownModules() { ProcessModules().Shutdown(); }
std::vector<std::string> StartedModules() { return ProcessModules().StartedModules(); }

namespace {
// Start at load time, as a loaded library's modules would. This initialiser
// has the default priority, so the registrations of the same program or
// library (KYN_MODULE_REGISTRATION) have run before it.
const bool g_started_at_load = StartupModules();
}  // namespace

}  // namespace kyn
