// Start-up and shut-down of the constants and base modules, registered with
// the platform (kyn/platform/startup.h). The progress globals live here, next
// to the step that clears them.
#include "kyn/kynbase/progress.h"
#include "kyn/platform/startup.h"

namespace kyn {

double ProcStat = 0;
double LastProcStat = 0;
bool AbortMathProc = false;
FeedBackProcType MathFeedBackProc = nullptr;

namespace {

void StartupBase() { ProcStat = 0; }

// The constants module has nothing to start; the base module's XML name tables
// are constant data with nothing to release.
KYN_MODULE_REGISTRATION const TModuleRegistration g_constants(TModuleRank::Constants, "constants",
                                                              nullptr, nullptr);
KYN_MODULE_REGISTRATION const TModuleRegistration g_base(TModuleRank::Base, "base", StartupBase,
                                                         nullptr);

}  // namespace
}  // namespace kyn
