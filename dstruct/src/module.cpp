// Registers the module's start-up and shut-down with the platform (see
// kyn/platform/startup.h). It has nothing to start or release.
#include "kyn/platform/startup.h"

namespace kyn {
namespace {

KYN_MODULE_REGISTRATION const TModuleRegistration g_module(TModuleRank::DataStructures, "data structures", nullptr,
                                                           nullptr);

}  // namespace
}  // namespace kyn
