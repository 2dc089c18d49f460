// Registers the module's start-up and shut-down with the platform (see
// kyn/platform/startup.h). Shut-down releases the name of the last tree-copy
// target; there is nothing to start.
#include "kyn/platform/startup.h"

namespace kyn {
namespace detail {
void ReleaseTreeCopyState();  // fileops.cpp
}  // namespace detail

namespace {

KYN_MODULE_REGISTRATION const TModuleRegistration g_module(TModuleRank::FileSystem, "file system", nullptr,
                                                           detail::ReleaseTreeCopyState);

}  // namespace
}  // namespace kyn
