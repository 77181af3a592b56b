// In a file of its own, so that a program can be linked with a batch size
// of its own in its place.

#include "driver/write_batch.h"

#include "textio/text_channel.h"

namespace vornalix {

std::size_t WriteBatchSize() { return kWriteBatchSize; }

}  // namespace vornalix
