/*
 * Checks that AllowedProcessors counts the processors in the calling thread's affinity mask, once
 * on a thread pinned to one processor and once on the test's own, unpinned thread.
 */
#include "platform/processors.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

namespace vornalix {
namespace {

// The count follows the affinity mask of the thread that asks.
TEST(AllowedProcessorsTest, FollowsTheAffinityMask) {
  int count = 0;
  int alone = 0;
  bool pinned = false;
  // A separate thread does the pinning, so the mask of the test's thread stays whole for the later
  // comparison with count.
  std::thread([&] {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    if (sched_getaffinity(0, sizeof mask, &mask) != 0) return;
    count = CPU_COUNT(&mask);
    int first = 0;
    while (!CPU_ISSET(first, &mask)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) return;
    pinned = true;
    alone = AllowedProcessors();
  }).join();
  if (!pinned) GTEST_SKIP() << "the affinity mask cannot be read or set here";
  EXPECT_EQ(AllowedProcessors(), count);
  EXPECT_EQ(alone, 1);
}

}  // namespace
}  // namespace vornalix
