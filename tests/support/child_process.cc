#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace vornalix {
namespace {

struct Pipe {
  int read = -1;
  int write = -1;
};

bool OpenPipe(Pipe& pipe) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return false;
  pipe.read = fds[0];
  pipe.write = fds[1];
  return true;
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

void ClosePipe(Pipe& pipe) {
  CloseFd(pipe.read);
  CloseFd(pipe.write);
}

// In the child: wire the pipes to the standard streams and exec. Only
// async-signal-safe calls are made here. On failure the errno goes back
// through `report` and the child ends with status 127.
// Marks every descriptor from 3 below `end` to close at the exec, then
// lowers the soft open-file limit; 0 on success, else errno.
int ApplyLimits(const ChildLimits& limits, rlim_t end) {
  if (limits.openFiles == 0) return 0;
  for (rlim_t fd = STDERR_FILENO + 1; fd < end; ++fd) {
    int flags = fcntl(static_cast<int>(fd), F_GETFD);
    if (flags >= 0) fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC);
  }
  struct rlimit files {};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0) return errno;
  files.rlim_cur = static_cast<rlim_t>(limits.openFiles);
  if (setrlimit(RLIMIT_NOFILE, &files) != 0) return errno;
  return 0;
}

// The end of the descriptor numbers the parent may hold, read before the
// fork; a bound for ApplyLimits.
rlim_t DescriptorEnd() {
  constexpr rlim_t kFallback = 65536;
  struct rlimit files {};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return kFallback;
  return std::min(files.rlim_cur, kFallback);
}

[[noreturn]] void ExecChild(const std::string& program, char* const argv[], const std::string& directory,
                            const Pipe& in, const Pipe& out, const Pipe& err, int report, const ChildLimits& limits,
                            rlim_t descriptorEnd) {
  signal(SIGPIPE, SIG_DFL);  // an ignored SIGPIPE would survive the exec
  if (dup2(in.read, STDIN_FILENO) < 0 || dup2(out.write, STDOUT_FILENO) < 0 || dup2(err.write, STDERR_FILENO) < 0 ||
      chdir(directory.c_str()) != 0) {
    int error = errno;
    (void)!write(report, &error, sizeof error);
    _exit(127);
  }
  if (int error = ApplyLimits(limits, descriptorEnd)) {
    (void)!write(report, &error, sizeof error);
    _exit(127);
  }
  execv(program.c_str(), argv);
  int error = errno;
  (void)!write(report, &error, sizeof error);
  _exit(127);
}

// Returns false once the descriptor has reached its end (or failed).
bool Drain(int fd, std::string& into) {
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
bool Exchange(Pipe& in, Pipe& out, Pipe& err, std::string_view input, ChildResult& result,
              std::chrono::steady_clock::time_point deadline) {
  std::size_t written = 0;
  if (input.empty()) CloseFd(in.write);
  while (out.read >= 0 || err.read >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    std::vector<pollfd> fds;
    if (in.write >= 0) fds.push_back({in.write, POLLOUT, 0});
    if (out.read >= 0) fds.push_back({out.read, POLLIN, 0});
    if (err.read >= 0) fds.push_back({err.read, POLLIN, 0});
    int ready = poll(fds.data(), fds.size(), static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) return false;
    if (ready <= 0) continue;
    for (const pollfd& entry : fds) {
      if (entry.revents == 0) continue;
      if (entry.fd == in.write) {
        if (!Feed(in.write, input, written)) CloseFd(in.write);
      } else if (entry.fd == out.read) {
        if (!Drain(out.read, result.out)) CloseFd(out.read);
      } else if (entry.fd == err.read) {
        if (!Drain(err.read, result.err)) CloseFd(err.read);
      }
    }
  }
  return true;
}

// Waits for the child until the deadline; kills it when the time is up.
void Reap(pid_t pid, ChildResult& result, std::chrono::steady_clock::time_point deadline) {
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return;
    if (std::chrono::steady_clock::now() >= deadline) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    usleep(1000);
  }
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

// The one way to run a child: `arguments` follow the program name.
ChildResult Run(const std::string& program, const std::vector<std::string>& arguments, const std::string& directory,
                std::string_view input, const ChildLimits& limits, std::chrono::milliseconds timeout) {
  // Built before the fork: the child may not allocate.
  std::string name = "vornalix";
  std::vector<char*> argv = {name.data()};
  std::vector<std::string> copies = arguments;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);

  ChildResult result;
  rlim_t descriptorEnd = DescriptorEnd();
  signal(SIGPIPE, SIG_IGN);  // a child that stops reading must not end the test
  Pipe in, out, err, report;
  if (!OpenPipe(in) || !OpenPipe(out) || !OpenPipe(err) || !OpenPipe(report)) {
    ClosePipe(in), ClosePipe(out), ClosePipe(err), ClosePipe(report);
    result.err = "cannot create pipes";
    return result;
  }
  auto deadline = std::chrono::steady_clock::now() + timeout;
  result.startedAt = std::chrono::system_clock::now();
  pid_t pid = fork();
  if (pid == 0) ExecChild(program, argv.data(), directory, in, out, err, report.write, limits, descriptorEnd);
  CloseFd(in.read), CloseFd(out.write), CloseFd(err.write), CloseFd(report.write);
  if (pid < 0) {
    ClosePipe(in), ClosePipe(out), ClosePipe(err), ClosePipe(report);
    result.err = "fork failed";
    return result;
  }
  int execError = 0;
  result.started = read(report.read, &execError, sizeof execError) != sizeof execError;
  CloseFd(report.read);
  if (!result.started) result.err = std::string("cannot start ") + program + ": " + std::strerror(execError);

  SetNonBlocking(in.write), SetNonBlocking(out.read), SetNonBlocking(err.read);
  if (!Exchange(in, out, err, input, result, deadline)) {
    result.timedOut = true;
    kill(pid, SIGKILL);
  }
  ClosePipe(in), ClosePipe(out), ClosePipe(err);
  Reap(pid, result, deadline);
  result.endedAt = std::chrono::system_clock::now();
  return result;
}

}  // namespace

ChildResult RunChild(const std::string& program, const std::string& directory, std::string_view input,
                     std::chrono::milliseconds timeout) {
  return Run(program, {}, directory, input, ChildLimits{}, timeout);
}

ChildResult RunChild(const std::string& program, const std::string& directory, std::string_view input,
                     const ChildLimits& limits, std::chrono::milliseconds timeout) {
  return Run(program, {}, directory, input, limits, timeout);
}

ChildResult RunChildWithArguments(const std::string& program, const std::vector<std::string>& arguments,
                                  const std::string& directory, std::string_view input,
                                  std::chrono::milliseconds timeout) {
  return Run(program, arguments, directory, input, ChildLimits{}, timeout);
}

std::string DescribeEnd(const ChildResult& result) {
  if (!result.started) return "did not start: " + result.err;
  if (result.timedOut) return "timed out and was killed";
  if (result.signal != 0) return std::string("ended by signal ") + strsignal(result.signal);
  return "exited with status " + std::to_string(result.exitStatus);
}

}  // namespace vornalix
