// Start-up and shut-down of the module; see kyn/platform/startup.h.
#include "kyn/platform/startup.h"

namespace kyn::detail {

void ReleaseTreeCopyState();  // fileops.cpp

void Startup_filesys() {}
void Shutdown_filesys() { ReleaseTreeCopyState(); }

}  // namespace kyn::detail
