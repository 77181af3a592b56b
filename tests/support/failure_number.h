#pragma once
// The run-time error number an operation fails with, or 0 when it succeeds.

#include <functional>

#include "textio/run_time_error.h"

namespace vornalix {

inline int FailureNumber(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const RunTimeError& failure) {
    return failure.number;
  }
  return 0;
}

}  // namespace vornalix
