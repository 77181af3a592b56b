#pragma once
// Runs a program as a child process with piped standard streams: the given
// bytes go to its standard input, its standard output and standard error are
// collected, and it is killed when it outlives the timeout.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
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
ChildResult RunChild(const std::string& program, const std::string& directory,
                     std::string_view input,
                     std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Limits set in the child between the fork and the exec.
struct ChildLimits {
  // The soft open-file limit (RLIMIT_NOFILE); 0 leaves it as it is. With a
  // limit, every inherited descriptor above the standard streams is closed
  // at the exec, so the program starts with exactly fds 0 to 2 open.
  unsigned long openFiles = 0;
  // The soft file-size limit (RLIMIT_FSIZE) in bytes.
  std::optional<unsigned long long> fileSize;
  // The soft address-space limit (RLIMIT_AS) in bytes.
  std::optional<unsigned long long> addressSpace;
  // The soft stack limit (RLIMIT_STACK) in bytes, which is also the stack
  // that each thread of the program is given.
  std::optional<unsigned long long> stackSize;
  // Runs the child on one processor alone: the first one the test may use.
  bool oneProcessor = false;
  // Runs the child so that it can start no thread (support/no_threads.h).
  bool refuseThreads = false;
};

ChildResult RunChild(const std::string& program, const std::string& directory,
                     std::string_view input, const ChildLimits& limits,
                     std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Standard streams of the child other than the test's pipes, set between
// the fork and the exec (paths relative to the child's directory).
struct ChildStreams {
  std::string inputPath;   // opened for reading as standard input
  std::string outputPath;  // opened for writing as standard output
  // Standard output a pipe whose reading end is already closed.
  bool outputReaderGone = false;
  std::string errorPath = "";  // opened for writing as standard error
};

// A child that is started at once and then fed and ended when the test
// decides, for runs that must overlap: several can be started, and all of
// them are running (waiting for input, say) before any is fed.
class StartedChild {
 public:
  StartedChild(const std::string& program, const std::string& directory,
               const ChildLimits& limits = {}, const std::vector<std::string>& arguments = {},
               const ChildStreams& streams = {});
  ~StartedChild();
  StartedChild(const StartedChild&) = delete;
  StartedChild& operator=(const StartedChild&) = delete;

  // Writes the bytes to the child's standard input, waiting while the pipe
  // is full; nothing happens once the child has stopped reading.
  void Write(std::string_view bytes);
  // Whether the child has ended by itself; collects its output meanwhile.
  bool Ended();
  // Writes the rest of the input and closes it, collects the output to its
  // end and reaps the child, killing it when it outlives the timeout.
  ChildResult Finish(std::string_view input = "",
                     std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // The child's process id, -1 when it could not be started.
  pid_t Pid() const { return pid_; }

 private:
  ChildResult result_;
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  bool reaped_ = false;
  int status_ = 0;
};

// Runs job in a forked child process of the test itself; the child's exit
// status, or -1 when it did not exit normally.
int RunInChild(const std::function<int()>& job);
// Runs `program` with these arguments after its name, otherwise as above.
ChildResult RunChildWithArguments(const std::string& program,
                                  const std::vector<std::string>& arguments,
                                  const std::string& directory, std::string_view input,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Runs `program` with these arguments and standard streams; standard
// output and standard error are collected when they stay pipes.
ChildResult RunChildWithStreams(const std::string& program,
                                const std::vector<std::string>& arguments,
                                const std::string& directory, const ChildStreams& streams,
                                std::chrono::milliseconds timeout = std::chrono::seconds(30));

// A one-line account of how the child ended, for failure messages.
std::string DescribeEnd(const ChildResult& result);

}  // namespace vornalix
