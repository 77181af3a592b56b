#pragma once
// A worker's scan of a segment's lines: the scan loop over its blocks with
// a scan state of the worker's own, whose sink writes records. Its memory
// is taken when it is made, on the main thread: the scan allocates none.

#include <memory>

#include "scanner/parallel/segment_plan.h"
#include "scanner/parallel/segment_ring.h"

namespace vornalix {

std::unique_ptr<SegmentJob> MakeWorkerScan(const PassShape& shape);

}  // namespace vornalix
