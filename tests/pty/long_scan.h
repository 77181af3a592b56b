#pragma once
// The large source that keeps the scan busy for seconds.

#include <string>

namespace vornalix {

// A source of 1 GiB that the scan takes seconds over, on several threads,
// turning the spinner all along: a short line after every 512 KiB of NUL
// bytes, which the line reader drops. The NUL bytes are a hole in the
// file, so it takes no room on the disk. False when it cannot be written.
bool WriteLongScanSource(const std::string& path);

// Whether the scan may run on worker threads: more than one processor.
bool ScansInParallel();

}  // namespace vornalix
