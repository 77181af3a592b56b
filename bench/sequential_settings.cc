// The settings of the benchmark's sequential program: no workers, so that
// every source is scanned sequentially. Linked ahead of the scanner's
// library, this DefaultParallelSettings stands in for the one there.

#include "scanner/parallel/parallel_pass.h"

namespace vornalix {

ParallelSettings DefaultParallelSettings() { return ParallelSettings{}; }

}  // namespace vornalix
