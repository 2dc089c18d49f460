// Processor count and the thread-priority guard, checked against the system's
// own answers.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <thread>

#include "kyn/platform/system.h"

using namespace kyn;

namespace {

int CurrentNice() { return getpriority(PRIO_PROCESS, 0); }

TEST(System, ProcessorCountIsTheOnlineCount) {
  const int32_t n = ProcessorCount();
  EXPECT_GE(n, 1);
  const unsigned hw = std::thread::hardware_concurrency();
  if (hw != 0) {
    EXPECT_EQ(static_cast<unsigned>(n), hw);
  }
}

TEST(System, PriorityGuardRaisesAndRestores) {
  const int before = CurrentNice();
  {
    TThreadPriorityRaise raise;
    const int during = CurrentNice();
    if (raise.Raised()) {
      EXPECT_LT(during, before);
    } else {
      EXPECT_EQ(during, before);  // not allowed: left alone
    }
    {
      TThreadPriorityRaise again;  // already as high as allowed
      EXPECT_FALSE(again.Raised());
    }
    EXPECT_EQ(CurrentNice(), during);
  }
  EXPECT_EQ(CurrentNice(), before);
}

TEST(System, PriorityGuardOnANiceThreadRaisesItBack) {
  // From a lowered priority, the guard always gains something back when the
  // process may raise; without that right it changes nothing.
  std::thread t([] {
    const int start = CurrentNice();
    if (start >= 19 || setpriority(PRIO_PROCESS, 0, start + 1) != 0) GTEST_SKIP();
    const int lowered = CurrentNice();
    {
      TThreadPriorityRaise raise;
      if (raise.Raised()) {
        EXPECT_LT(CurrentNice(), lowered);
      } else {
        EXPECT_EQ(CurrentNice(), lowered);
      }
    }
    EXPECT_EQ(CurrentNice(), lowered);
  });
  t.join();
}

}  // namespace
