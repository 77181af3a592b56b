// The memory reserve in child processes whose address space is lowered to
// what they map already and a little more, so that allocations really fail.

#include "platform/memory_reserve.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <new>
#include <string>

#include "support/address_space.h"
#include "support/child_process.h"
#include "support/sanitizers.h"

namespace vornalix {
namespace {

constexpr int kCannotLimit = 10;
constexpr std::size_t kRoom = 1 << 20;
constexpr std::size_t kBlockSize = 16 * 1024;
// Far more blocks than the room holds.
constexpr std::size_t kMostBlocks = 4 * kRoom / kBlockSize;

// Allocates blocks until one fails or ran-out is seen; the number of blocks
// taken, which are kept.
std::size_t AllocateUntilItFails(std::array<char*, kMostBlocks>& blocks) {
  std::size_t count = 0;
  while (count < blocks.size() && !MemoryRanOut()) blocks[count++] = new char[kBlockSize];
  return count;
}

class MemoryReserveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kSanitized)
      GTEST_SKIP() << "the sanitizer runtime cannot run under a lowered address-space limit";
  }
};

// During the run: the failure is thrown, and the reserve that came back
// leaves room for reporting it.
TEST_F(MemoryReserveTest, ThrowsAFailedAllocationAndGivesTheReserveBack) {
  int status = RunInChild([] {
    static std::array<char*, kMostBlocks> blocks{};
    if (!TakeMemoryReserve()) return 2;
    ThrowFailedAllocations(true);
    if (!LeaveAddressSpace(kRoom)) return kCannotLimit;
    try {
      AllocateUntilItFails(blocks);
      return 3;  // the room never ran out
    } catch (const std::bad_alloc&) {
    }
    if (!MemoryRanOut()) return 4;
    std::string message(4000, 'm');
    return message.size() == 4000 ? 0 : 5;
  });
  if (status == kCannotLimit)
    GTEST_SKIP() << "this machine does not let the address-space limit be lowered";
  EXPECT_EQ(status, 0);
}

// Before the run: the allocation that fails first is served from the
// reserve that came back, and says nothing; the next one without a reserve
// is thrown.
TEST_F(MemoryReserveTest, BeforeTheRunTheFirstFailureIsServedAndRecorded) {
  int status = RunInChild([] {
    static std::array<char*, kMostBlocks> blocks{};
    if (!TakeMemoryReserve()) return 2;
    if (!LeaveAddressSpace(kRoom)) return kCannotLimit;
    // A throw here would end the child with std::terminate.
    std::size_t count = AllocateUntilItFails(blocks);
    if (!MemoryRanOut() || count == 0 || blocks[count - 1] == nullptr) return 3;
    try {
      for (std::size_t more = 0; more < kMostBlocks; ++more) blocks[more] = new char[kBlockSize];
    } catch (const std::bad_alloc&) {
      return 0;
    }
    return 4;
  });
  if (status == kCannotLimit)
    GTEST_SKIP() << "this machine does not let the address-space limit be lowered";
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace vornalix
