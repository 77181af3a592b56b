/*
 * Starts a program with pipes on its standard streams, feeds it, collects what it writes and reaps
 * it. The StartedChild constructor forks, and ExecChild wires up the child and execs. A fourth
 * pipe carries an errno back when that fails, and its end without data means that the exec
 * succeeded. Finish then runs Exchange, which polls the three pipes until both outputs end, and
 * Reap, under one shared deadline. Output gathers in result_ across Ended and Finish, and reaped_
 * keeps a process from being waited for or killed twice. A descriptor of -1 is closed.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "support/no_threads.h"

namespace vornalix {
namespace {

// There is no destructor: whoever opens a pipe closes it. The -1 lets ClosePipe run on a pipe that
// was never opened.
struct Pipe {
  int read = -1;
  int write = -1;
};

// Close-on-exec matters for all the pipes. Without it the program would hold the writing end of
// its own standard input and never see it end. The copies that dup2 puts on 0 to 2 don't inherit
// the flag, so they survive the exec.
bool OpenPipe(Pipe& pipe) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  pipe.read = fds[0];
  pipe.write = fds[1];
  return true;
}

// Takes the descriptor by reference and resets it, so a second call does nothing and loops that
// test for >= 0 see it closed.
void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

void ClosePipe(Pipe& pipe) {
  CloseFd(pipe.read);
  CloseFd(pipe.write);
}

// Sets one soft limit; 0 on success, else errno.
int LowerLimit(int resource, rlim_t value) {
  struct rlimit limit {};
  if (getrlimit(resource, &limit) != 0) return errno;
  // The hard limit stays as read; a value above it makes setrlimit fail.
  limit.rlim_cur = value;
  if (setrlimit(resource, &limit) != 0) return errno;
  return 0;
}

// With an open-file limit, marks every descriptor from 3 below `end` to
// close at the exec. Then lowers the soft limits asked for; 0 on success,
// else errno.
int ApplyLimits(const ChildLimits& limits, rlim_t end) {
  if (limits.openFiles != 0) {
    // Marking instead of closing keeps the report pipe usable until the exec, so a later failure
    // here or in execv can still be told to the parent.
    for (rlim_t fd = STDERR_FILENO + 1; fd < end; ++fd) {
      int flags = fcntl(static_cast<int>(fd), F_GETFD);
      if (flags >= 0) fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC);
    }
    if (int error = LowerLimit(RLIMIT_NOFILE, static_cast<rlim_t>(limits.openFiles))) return error;
  }
  if (limits.fileSize) {
    if (int error = LowerLimit(RLIMIT_FSIZE, static_cast<rlim_t>(*limits.fileSize))) return error;
  }
  if (limits.addressSpace) {
    if (int error = LowerLimit(RLIMIT_AS, static_cast<rlim_t>(*limits.addressSpace))) return error;
  }
  if (limits.stackSize) {
    if (int error = LowerLimit(RLIMIT_STACK, static_cast<rlim_t>(*limits.stackSize))) return error;
  }
  if (limits.oneProcessor) {
    // Searches the processors already allowed: with 2 and 3 allowed, `first` stops at 2. Asking
    // for 0 regardless could fail where the test is confined to others.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return errno;
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &allowed)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) return errno;
  }
  if (limits.refuseThreads) {
    if (int error = RefuseThreads()) return error;
  }
  return 0;
}

// The end of the descriptor numbers the parent may hold, read before the
// fork; a bound for ApplyLimits.
rlim_t DescriptorEnd() {
  // Bounds the loop in ApplyLimits: a limit of 1024 gives 1024, while 1048576 or no limit gives
  // 65536.
  constexpr rlim_t kFallback = 65536;
  struct rlimit files {};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return kFallback;
  return std::min(files.rlim_cur, kFallback);
}

// Puts the file at path in the place of targetFd; false on failure.
bool OpenInPlaceOf(const std::string& path, int flags, int targetFd) {
  int fd = open(path.c_str(), flags);
  if (fd < 0) return false;
  // dup2 closes the pipe end that stood at targetFd. For an output, the parent's reading end then
  // reaches its end after the exec with nothing collected.
  bool done = dup2(fd, targetFd) == targetFd;
  close(fd);
  return done;
}

// A pipe on standard output whose reading end is gone: every write fails.
bool OutputToGonePipe() {
  int fds[2];
  if (pipe(fds) != 0) return false;
  // Once the two originals are closed, the copy on standard output is all that is left of the
  // pipe, and it has no reader.
  bool done = dup2(fds[1], STDOUT_FILENO) == STDOUT_FILENO;
  close(fds[0]);
  close(fds[1]);
  return done;
}

// After chdir: the streams that replace the pipes; false on failure.
bool ReplaceStreams(const ChildStreams& streams) {
  // An empty path keeps the pipe. The gone reader comes after outputPath and so wins when both are
  // set.
  if (!streams.inputPath.empty() && !OpenInPlaceOf(streams.inputPath, O_RDONLY, STDIN_FILENO))
    return false;
  if (!streams.outputPath.empty() && !OpenInPlaceOf(streams.outputPath, O_WRONLY, STDOUT_FILENO))
    return false;
  if (!streams.errorPath.empty() && !OpenInPlaceOf(streams.errorPath, O_WRONLY, STDERR_FILENO))
    return false;
  if (streams.outputReaderGone && !OutputToGonePipe()) return false;
  return true;
}

// In the child: wire the pipes to the standard streams and exec. Only
// async-signal-safe calls are made here. On failure the errno goes back
// through `report` and the child ends with status 127.
[[noreturn]] void ExecChild(const std::string& program, char* const argv[],
                            const std::string& directory, const Pipe& in, const Pipe& out,
                            const Pipe& err, int report, const ChildLimits& limits,
                            const ChildStreams& streams, rlim_t descriptorEnd) {
  // Ignored signals would survive the exec and hide what the program does.
  signal(SIGPIPE, SIG_DFL);
  // A write past the file-size limit that ApplyLimits may set raises this signal; ignored, it
  // would only make the write fail.
  signal(SIGXFSZ, SIG_DFL);
  // The order counts: the pipes go in first, chdir makes relative paths resolve in the child's
  // directory, and ReplaceStreams then overrides single pipes.
  if (dup2(in.read, STDIN_FILENO) < 0 || dup2(out.write, STDOUT_FILENO) < 0 ||
      dup2(err.write, STDERR_FILENO) < 0 || chdir(directory.c_str()) != 0 ||
      !ReplaceStreams(streams)) {
    // Saved at once, because the write below may change errno.
    int error = errno;
    (void)!write(report, &error, sizeof error);
    // _exit skips the exit handlers and the stdio buffers copied from the parent, which would
    // otherwise be flushed a second time.
    _exit(127);
  }
  // The limits come after the streams are open: with openFiles at 3, for example, a further open
  // would find no free descriptor.
  if (int error = ApplyLimits(limits, descriptorEnd)) {
    (void)!write(report, &error, sizeof error);
    _exit(127);
  }
  // Returns only on failure. On success the exec closes the writing end of the report pipe, which
  // releases the parent's read.
  execv(program.c_str(), argv);
  int error = errno;
  (void)!write(report, &error, sizeof error);
  _exit(127);
}

// Returns false once the descriptor has reached its end (or failed).
bool Drain(int fd, std::string& into) {
  // Needs a non-blocking descriptor; on a blocking one the loop would wait for the end of the
  // stream instead of returning at EAGAIN.
  char buffer[65536];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      into.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && errno == EAGAIN) return true;
    return false;
  }
}

// Writes what the pipe takes now; returns false once all is written or the
// reader has gone.
bool Feed(int fd, std::string_view input, std::size_t& written) {
  // `written` carries over between calls: if the pipe takes 65536 of 100000 bytes, the next call
  // goes on from 65536. The false at the end makes Exchange close the pipe, which gives the child
  // its end of input.
  while (written < input.size()) {
    ssize_t put = write(fd, input.data() + written, input.size() - written);
    if (put > 0) {
      written += static_cast<std::size_t>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno == EAGAIN) return true;
    return false;  // EPIPE: the child stopped reading
  }
  return false;
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Moves bytes between the pipes until both output pipes are at their end or
// the deadline passes. Returns false on timeout.
bool Exchange(int& in, int& out, int& err, std::string_view input, ChildResult& result,
              std::chrono::steady_clock::time_point deadline) {
  std::size_t written = 0;
  if (input.empty()) CloseFd(in);
  // Only the outputs keep the loop going. When the child has closed both, input it has not taken
  // is dropped.
  while (out >= 0 || err >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Less than a millisecond left counts as 0 and ends the wait; a negative timeout would make
    // poll wait without limit.
    if (left.count() <= 0) return false;
    std::vector<pollfd> fds;
    if (in >= 0) fds.push_back({in, POLLOUT, 0});
    if (out >= 0) fds.push_back({out, POLLIN, 0});
    if (err >= 0) fds.push_back({err, POLLIN, 0});
    int ready = poll(fds.data(), fds.size(), static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    for (const pollfd& entry : fds) {
      // A hang-up or an error also shows in revents, unasked; the read or write that follows then
      // finds the end.
      if (entry.revents == 0) continue;
      if (entry.fd == in) {
        if (!Feed(in, input, written)) CloseFd(in);
      } else if (entry.fd == out) {
        if (!Drain(out, result.out)) CloseFd(out);
      } else if (entry.fd == err) {
        if (!Drain(err, result.err)) CloseFd(err);
      }
    }
  }
  return true;
}

// Waits for the child until the deadline; kills it when the time is up.
int Reap(pid_t pid, ChildResult& result, std::chrono::steady_clock::time_point deadline) {
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return 0;
    // Tested after waitpid, so a child that has already ended isn't marked as timed out here.
    if (std::chrono::steady_clock::now() >= deadline) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      // This wait may block, since SIGKILL can't be caught and the child must end.
      waitpid(pid, &status, 0);
      break;
    }
    usleep(1000);
  }
  return status;
}

}  // namespace

// Returns once the exec has succeeded or failed. After a failed exec pid_ is still set, because
// the child that exits with 127 must be reaped.
StartedChild::StartedChild(const std::string& program, const std::string& directory,
                           const ChildLimits& limits, const std::vector<std::string>& arguments,
                           const ChildStreams& streams) {
  // Built before the fork: the child may not allocate.
  std::string name = "vornalix";
  std::vector<char*> argv = {name.data()};
  std::vector<std::string> copies = arguments;
  // By reference, so that argv points into `copies`, which lives until after the fork.
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  rlim_t descriptorEnd = DescriptorEnd();
  signal(SIGPIPE, SIG_IGN);  // a child that stops reading must not end the test
  Pipe in, out, err, report;
  if (!OpenPipe(in) || !OpenPipe(out) || !OpenPipe(err) || !OpenPipe(report)) {
    ClosePipe(in), ClosePipe(out), ClosePipe(err), ClosePipe(report);
    result_.err = "cannot create pipes";
    return;
  }
  result_.startedAt = std::chrono::system_clock::now();
  pid_ = fork();
  if (pid_ == 0)
    ExecChild(program, argv.data(), directory, in, out, err, report.write, limits, streams,
              descriptorEnd);
  // The parent must drop its copies of the child's ends. Holding out.write would keep the output
  // from ending, and holding report.write would block the read below for good.
  CloseFd(in.read), CloseFd(out.write), CloseFd(err.write), CloseFd(report.write);
  if (pid_ < 0) {
    ClosePipe(in), ClosePipe(out), ClosePipe(err), ClosePipe(report);
    result_.err = "fork failed";
    return;
  }
  int execError = 0;
  // A successful exec gives 0 bytes here, a failure a whole int.
  result_.started = read(report.read, &execError, sizeof execError) != sizeof execError;
  CloseFd(report.read);
  if (!result_.started)
    result_.err = std::string("cannot start ") + program + ": " + std::strerror(execError);
  in_ = in.write;
  out_ = out.read;
  err_ = err.read;
  // The input stays blocking so that Write can wait for room; Finish switches it.
  SetNonBlocking(out_), SetNonBlocking(err_);
}

StartedChild::~StartedChild() {
  CloseFd(in_), CloseFd(out_), CloseFd(err_);
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void StartedChild::Write(std::string_view bytes) {
  while (in_ >= 0 && !bytes.empty()) {
    ssize_t put = write(in_, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

// Draining first lets a child that is stuck on a full output pipe go on. The status is kept for
// Finish, as a process can be waited for only once.
bool StartedChild::Ended() {
  if (out_ >= 0 && !Drain(out_, result_.out)) CloseFd(out_);
  if (err_ >= 0 && !Drain(err_, result_.err)) CloseFd(err_);
  if (pid_ <= 0 || reaped_) return true;
  reaped_ = waitpid(pid_, &status_, WNOHANG) == pid_;
  return reaped_;
}

ChildResult StartedChild::Finish(std::string_view input, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  if (pid_ > 0) {
    if (in_ >= 0) SetNonBlocking(in_);
    // On a timeout the child is killed here, and Reap below collects it.
    if (!Exchange(in_, out_, err_, input, result_, deadline)) {
      result_.timedOut = true;
      if (!reaped_) kill(pid_, SIGKILL);
    }
    CloseFd(in_), CloseFd(out_), CloseFd(err_);
    if (!reaped_) status_ = Reap(pid_, result_, deadline);
    reaped_ = true;
    // At most one of the two holds, so the other field keeps its default.
    if (WIFEXITED(status_)) result_.exitStatus = WEXITSTATUS(status_);
    if (WIFSIGNALED(status_)) result_.signal = WTERMSIG(status_);
  }
  result_.endedAt = std::chrono::system_clock::now();
  return result_;
}

ChildResult RunChild(const std::string& program, const std::string& directory,
                     std::string_view input, std::chrono::milliseconds timeout) {
  return RunChild(program, directory, input, ChildLimits{}, timeout);
}

ChildResult RunChild(const std::string& program, const std::string& directory,
                     std::string_view input, const ChildLimits& limits,
                     std::chrono::milliseconds timeout) {
  StartedChild child(program, directory, limits);
  return child.Finish(input, timeout);
}

ChildResult RunChildWithArguments(const std::string& program,
                                  const std::vector<std::string>& arguments,
                                  const std::string& directory, std::string_view input,
                                  std::chrono::milliseconds timeout) {
  StartedChild child(program, directory, ChildLimits{}, arguments);
  return child.Finish(input, timeout);
}

ChildResult RunChildWithStreams(const std::string& program,
                                const std::vector<std::string>& arguments,
                                const std::string& directory, const ChildStreams& streams,
                                std::chrono::milliseconds timeout) {
  StartedChild child(program, directory, ChildLimits{}, arguments, streams);
  return child.Finish("", timeout);
}

int RunInChild(const std::function<int()>& job) {
  pid_t child = fork();
  // _exit keeps the forked copy from running on into the rest of the test. Only the low 8 bits of
  // the job's result arrive: 256 comes back as 0.
  if (child == 0) _exit(job());
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The order matters: a child that failed to exec also has status 127, and a killed one also has a
// signal.
std::string DescribeEnd(const ChildResult& result) {
  if (!result.started) return "did not start: " + result.err;
  if (result.timedOut) return "timed out and was killed";
  if (result.signal != 0) return std::string("ended by signal ") + strsignal(result.signal);
  return "exited with status " + std::to_string(result.exitStatus);
}

}  // namespace vornalix
