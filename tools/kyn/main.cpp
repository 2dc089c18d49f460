#include "cli.h"

int main(int argc, char** argv) { return kyn::cli::Run(argc, argv); }

// Built with the leak checker, the tool suppresses what the system libraries
// below the drawing layer and, in the save-dialog executable, GTK keep for the
// life of the process (fontconfig's configuration, GTK's caches); they are not
// the tool's leaks.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KYN_TOOL_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KYN_TOOL_LSAN 1
#endif
#ifdef KYN_TOOL_LSAN
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:libgio-2.0.so\nleak:libcairo.so\n"
         "leak:libX11.so\n"
#ifdef KYN_HAVE_GTK
         "leak:libgtk-3.so\nleak:libgdk-3.so\nleak:libpango\nleak:libharfbuzz.so\n"
#endif
      ;
}
// Quietly: the tool's standard error is for its own messages.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
