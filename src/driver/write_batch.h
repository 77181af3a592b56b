#pragma once
// The bytes of the report's batches of disk writes for this program.

#include <cstddef>

namespace vornalix {

std::size_t WriteBatchSize();

}  // namespace vornalix
