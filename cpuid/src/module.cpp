// Registers the module's start-up and shut-down with the platform (see
// kyn/platform/startup.h). Its feature-name table is constant
// data: nothing to start or release.
#include "kyn/platform/startup.h"

namespace kyn {
namespace {

KYN_MODULE_REGISTRATION const TModuleRegistration g_module(TModuleRank::Cpu, "CPU", nullptr,
                                                           nullptr);

}  // namespace
}  // namespace kyn
