/*
 * Reports the online processor count. TThreadPriorityRaise raises the caller's scheduling priority
 * for its lifetime and restores it in the destructor.
 */
#include "kyn/platform/system.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace kyn {

int32_t ProcessorCount() {
  const long n = sysconf(_SC_NPROCESSORS_ONLN);
  if (n < 1) return 1;
  return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

TThreadPriorityRaise::TThreadPriorityRaise() {
  errno = 0;
  const int current = getpriority(PRIO_PROCESS, 0);
  // getpriority can return -1 as a real value, so only a set errno signals failure.
  if (current == -1 && errno != 0) return;
  FOld = current;
  // Lower nice values mean higher priority; take the lowest one allowed.
  for (int nice = -20; nice < current; ++nice) {
    if (setpriority(PRIO_PROCESS, 0, nice) == 0) {
      FRaised = true;
      break;
    }
  }
}

TThreadPriorityRaise::~TThreadPriorityRaise() {
  if (FRaised) setpriority(PRIO_PROCESS, 0, FOld);
}

}  // namespace kyn
