/* Shared by the preloaded test shims (writefault, callcount). */
#ifndef KYN_SHIM_H
#define KYN_SHIM_H

#include <dlfcn.h>
#include <stddef.h>
#include <stdlib.h>

/* The next definition of name after the shim: the C library's. */
static inline void* shim_next_symbol(const char* name) {
  void* sym = dlsym(RTLD_NEXT, name);
  if (!sym) abort(); /* no C library function to pass the call on to */
  return sym;
}

/* Declares real_NAME, the C library's NAME, found on first use. */
#define REAL(name)                      \
  static __typeof__(&name) real_##name; \
  if (!real_##name) real_##name = (__typeof__(&name))shim_next_symbol(#name)

/* True when the program's calls of every function named in `hooked` reach
 * the shim that holds `self` (any of its functions): the first definition
 * in the lookup order is the shim's, not a sanitizer's interceptor. */
static inline int shim_active(void* self, const char* const* hooked, size_t n) {
  Dl_info mine;
  if (!dladdr(self, &mine)) return 0;
  for (size_t i = 0; i < n; ++i) {
    Dl_info theirs;
    void* sym = dlsym(RTLD_DEFAULT, hooked[i]);
    if (!sym || !dladdr(sym, &theirs) || theirs.dli_fbase != mine.dli_fbase) return 0;
  }
  return 1;
}

#endif
