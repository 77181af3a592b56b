// Times a scan of one million source lines with the screen on a
// pseudo-terminal and with standard output redirected to a pipe. Prints
// both times and their ratio; not a test.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "pty/pty_session.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace vornalix {
namespace {

constexpr int kSourceLines = 1000000;
constexpr int kRounds = 5;

using Seconds = std::chrono::duration<double>;

// Both runs take the answer from a file and are timed from the start of
// the program to its end, so that they differ only in the output.
double TimeOnPty(const TempDir& dir) {
  PtyOptions options;
  options.inputFile = "answer.txt";
  auto start = std::chrono::steady_clock::now();
  PtySession session(VORNALIX_BINARY, dir.Path(), options);
  PtyEnd end = session.WaitForEnd(600000);
  auto stop = std::chrono::steady_clock::now();
  if (!end.exited || end.exitStatus != 0) return -1;
  return Seconds(stop - start).count();
}

double TimeRedirected(const TempDir& dir) {
  ChildResult run = RunChild(VORNALIX_BINARY, dir.Path(), "prog\r", std::chrono::seconds(600));
  if (run.exitStatus != 0) return -1;
  return Seconds(run.endedAt - run.startedAt).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int Main() {
  TempDir dir;
  std::string source;
  for (int line = 1; line <= kSourceLines; ++line) source += "X = " + std::to_string(line % 1000) + "\r\n";
  dir.WriteFile("PROG.BAS", source);
  dir.WriteFile("answer.txt", "prog\r");
  std::vector<double> pty;
  std::vector<double> redirected;
  for (int round = 0; round < kRounds; ++round) {
    pty.push_back(TimeOnPty(dir));
    redirected.push_back(TimeRedirected(dir));
    std::printf("round %d: pty %.3f s, redirected %.3f s\n", round + 1, pty.back(), redirected.back());
  }
  double ptyTime = Median(pty);
  double redirectedTime = Median(redirected);
  std::printf("median of %d: pty %.3f s, redirected %.3f s, ratio %.2f\n", kRounds, ptyTime, redirectedTime,
              ptyTime / redirectedTime);
  return ptyTime > 0 && redirectedTime > 0 ? 0 : 1;
}

}  // namespace
}  // namespace vornalix

int main() { return vornalix::Main(); }
