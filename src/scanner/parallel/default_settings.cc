// In a file of its own, so that a program can be linked with settings of
// its own in its place.

#include "platform/processors.h"
#include "scanner/parallel/parallel_pass.h"

namespace vornalix {

ParallelSettings DefaultParallelSettings() { return ParallelSettingsFor(AllowedProcessors()); }

}  // namespace vornalix
