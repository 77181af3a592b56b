#pragma once
// Stops a fuzz run when a property that must hold for every input breaks,
// so that libFuzzer keeps the input as a finding.

#include <cstdio>
#include <cstdlib>

namespace vornalix {

inline void Require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

}  // namespace vornalix
