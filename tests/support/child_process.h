#pragma once
// Runs a program as a child process with piped standard streams: the given
// bytes go to its standard input, its standard output and standard error are
// collected, and it is killed when it outlives the timeout.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace vornalix {

struct ChildResult {
  std::string out;
  std::string err;
  int exitStatus = -1;  // the exit code, or -1 when the child did not exit normally
  int signal = 0;       // the signal that ended the child, if any
  bool timedOut = false;
  bool started = false;  // false when fork or exec failed
  // Wall-clock readings taken right before the child starts and right after it ends.
  std::chrono::system_clock::time_point startedAt;
  std::chrono::system_clock::time_point endedAt;
};

// Runs `program` without arguments in `directory`, with the current
// environment. No shell is involved.
ChildResult RunChild(const std::string& program, const std::string& directory, std::string_view input,
                     std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Limits set in the child between the fork and the exec.
struct ChildLimits {
  // The soft open-file limit (RLIMIT_NOFILE); 0 leaves it as it is. With a
  // limit, every inherited descriptor above the standard streams is closed
  // at the exec, so the program starts with exactly fds 0 to 2 open.
  unsigned long openFiles = 0;
};

ChildResult RunChild(const std::string& program, const std::string& directory, std::string_view input,
                     const ChildLimits& limits, std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Runs `program` with these arguments after its name, otherwise as above.
ChildResult RunChildWithArguments(const std::string& program, const std::vector<std::string>& arguments,
                                  const std::string& directory, std::string_view input,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(30));

// A one-line account of how the child ended, for failure messages.
std::string DescribeEnd(const ChildResult& result);

}  // namespace vornalix
