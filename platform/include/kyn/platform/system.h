// Processor count and scheduling priority of the calling thread.
#pragma once

#include <cstdint>

namespace kyn {

// Number of processors currently online; at least 1.
int32_t ProcessorCount();

// Raises the calling thread's scheduling priority as far as the process is
// allowed to, for the lifetime of the object, and restores the previous
// priority when destroyed. On Linux the nice value belongs to the thread, so
// it stands for both the process priority class and the thread priority of
// systems that keep them apart. A real-time scheduling class is not used: a
// busy wait under it could starve the machine. Without the right to raise it,
// the priority stays as it is.
class TThreadPriorityRaise {
 public:
  TThreadPriorityRaise();
  ~TThreadPriorityRaise();
  TThreadPriorityRaise(const TThreadPriorityRaise&) = delete;
  TThreadPriorityRaise& operator=(const TThreadPriorityRaise&) = delete;

  // True when the priority was raised (and will be restored).
  bool Raised() const { return FRaised; }

 private:
  int FOld = 0;
  bool FRaised = false;
};

}  // namespace kyn
