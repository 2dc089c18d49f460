// Compiled into every test program (through kyn::testsupport). Fontconfig,
// and Cairo's font selection on top of it, keep configuration and cache data
// for the life of the process that no leak checker sees referenced; they are
// not leaks of the library. A program built with the leak checker asks for
// these suppressions itself: the library leaves that choice to each program.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KYN_TEST_LSAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KYN_TEST_LSAN 1
#endif
#ifdef KYN_TEST_LSAN
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// Quietly: the report of what was suppressed would mix with the tests' output.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
