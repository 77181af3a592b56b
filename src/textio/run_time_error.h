#pragma once
// The one exception type of the program: a failed operation stops and
// carries its run-time error number to the failure handler.

#include <exception>

namespace vornalix {

struct RunTimeError : std::exception {
  explicit RunTimeError(int errorNumber) : number(errorNumber) {}
  const char* what() const noexcept override { return "run-time error"; }
  int number;
};

[[noreturn]] inline void Fail(int errorNumber) { throw RunTimeError(errorNumber); }

}  // namespace vornalix
