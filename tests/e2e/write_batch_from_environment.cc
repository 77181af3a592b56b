// The batch size of vornalix_switches, the tests' second build of the
// program: VORNALIX_WRITE_BATCH in the environment sets it (512 makes
// every disk write a call of its own), so that a run can be compared with
// the same run made of single writes. Linked ahead of the driver's
// library, this WriteBatchSize stands in for the one there.

#include <cstdlib>

#include "driver/write_batch.h"
#include "textio/text_channel.h"

namespace vornalix {

std::size_t WriteBatchSize() {
  if (const char* size = std::getenv("VORNALIX_WRITE_BATCH"))
    return static_cast<std::size_t>(std::strtoul(size, nullptr, 10));
  return kWriteBatchSize;
}

}  // namespace vornalix
