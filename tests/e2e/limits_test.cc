// Runs under the limits that a Linux system sets on a process: a file-size
// limit (ulimit -f), an address-space limit (ulimit -v) low enough for
// allocations to fail, and a working directory far deeper than any DOS
// current directory, also one past the system's longest path.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "e2e/expected_text.h"
#include "support/sanitizers.h"

namespace vornalix::e2e {
namespace {

constexpr Usable kInputUsed{false, false, true, true};

std::string UntrappedLine(int number) {
  return Line(std::string(kUntrapped) + " " + std::to_string(number) + " " + std::string(kSorry));
}

// ---- The file-size limit.

// The report's header alone (no conflicts) stays in its buffer until the
// end, when it is longer than the limit, while STUB.BAT fits: the write
// stops at the limit and fails as a full disk, 61, at the final close.
TEST(E2eFileSizeLimit, WriteBeyondItIsADiskFullAtTheFinalClose) {
  constexpr unsigned long long kLimit = 150;
  TempDir dir;
  dir.WriteFile("PROG.BAS", "x = 1\r\n");
  ChildLimits limits;
  limits.fileSize = kLimit;

  ChildResult run = RunChild(std::string(kBinary), dir.Path(), "prog\r", limits);

  // The write stopped at the limit without a word why; the file's size
  // against the limit tells it.
  ASSERT_TRUE(EndedWith(run, 1,
                        Reason("61: VORNALIX.RPT: the file-size limit (ulimit -f) of 150 bytes "
                               "was reached while it was written; the file keeps the 150 bytes "
                               "that reached the disk; raise the limit (ulimit -f unlimited)")))
      << "SIGXFSZ must not end the run";
  EXPECT_TRUE(SameBytes(run.out,
                        Accepted("prog") + NormalEnd(1, 1, kAllUsable, "PROG") + UntrappedLine(61),
                        "standard output"));
  std::string batch = StubBat("PROG", kAllUsable);
  ASSERT_LT(batch.size(), kLimit);
  EXPECT_TRUE(SameBytes(dir.ReadFile("STUB.BAT"), batch, "STUB.BAT"));
  std::string report = dir.ReadFile("VORNALIX.RPT");
  ASSERT_EQ(report.size(), kLimit) << "the report keeps what fitted below the limit";
  EXPECT_TRUE(SameBytes(MaskReportClock(report, "PROG.BAS", run),
                        ReportHead("PROG.BAS").substr(0, kLimit), "VORNALIX.RPT"));
}

// With no room at all STUB.BAT fails, and then the report's last text as
// the handler closes it: the last-resort report.
TEST(E2eFileSizeLimit, OfNothingEndsInTheLastResortReport) {
  TempDir dir;
  dir.WriteFile("PROG.BAS", "input a$\r\n");
  ChildLimits limits;
  limits.fileSize = 0;

  ChildResult run = RunChild(std::string(kBinary), dir.Path(), "prog\r", limits);

  ASSERT_TRUE(EndedWith(
      run, 255,
      Reason("61: STUB.BAT: the file-size limit (ulimit -f) of 0 bytes was reached while it was "
             "written (File too large); the file is left empty; raise the limit (ulimit -f "
             "unlimited); then, while that failure was handled, error 61: VORNALIX.RPT: the "
             "file-size limit (ulimit -f) of 0 bytes was reached while it was written (File too "
             "large); the file is left empty; raise the limit (ulimit -f unlimited)")))
      << "SIGXFSZ must not end the run";
  EXPECT_TRUE(
      SameBytes(run.out,
                Accepted("prog") + Spinner(1) + Summary(1, kInputUsed) + UntrappedLine(61) +
                    std::string(kLineEnd) +
                    Line("Error 61 occurred in line 301 of module VORNALIX at address 012D:003D"),
                "standard output"));
  EXPECT_EQ(dir.ReadFile("STUB.BAT"), "");
  EXPECT_EQ(dir.ReadFile("VORNALIX.RPT"), "");
}

// ---- An address-space limit.

// How one run under a limit ended.
enum class Outcome { kNoStart, kNormal, kOutOfMemory, kHiddenFailure, kOther };

// A run that did not get as far as the program: the system could not load
// it (the loader writes its own message and exits with 127) or exec it.
bool LoaderFailed(const ChildResult& run) {
  return !run.started || (run.exitStatus == 127 && run.out.empty() && !run.err.empty());
}

// A failure's reason on standard error: one line for number 7 (of each
// failure, in the last-resort report's), with the limit the run had, or
// the fixed line of a program that could not even start.
bool SaysOutOfMemory(const std::string& errorOutput, unsigned long long addressSpace) {
  constexpr std::string_view kStart = "vornalix: error 7: ";
  constexpr std::string_view kCannotStart = "vornalix: error 7: out of memory before the start";
  std::string limit =
      "; the address-space limit (ulimit -v) is " + std::to_string(addressSpace / 1024) + " KiB";
  bool oneLine = errorOutput.find('\n') == errorOutput.size() - 1;
  return oneLine && errorOutput.compare(0, kStart.size(), kStart) == 0 &&
         (errorOutput.find(limit) != std::string::npos ||
          errorOutput.compare(0, kCannotStart.size(), kCannotStart) == 0);
}

Outcome Classify(const ChildResult& run, const std::string& normalOutput,
                 unsigned long long addressSpace) {
  if (LoaderFailed(run)) return Outcome::kNoStart;
  if (run.timedOut || run.signal != 0) return Outcome::kOther;
  if (run.exitStatus == 0) {
    return run.out == normalOutput && run.err.empty() ? Outcome::kNormal : Outcome::kOther;
  }
  if (!SaysOutOfMemory(run.err, addressSpace)) return Outcome::kOther;
  std::string untrapped7 = UntrappedLine(7);
  auto endsWith = [&](const std::string& tail) {
    return run.out.size() >= tail.size() &&
           run.out.compare(run.out.size() - tail.size(), tail.size(), tail) == 0;
  };
  if (run.exitStatus == 1 && endsWith(untrapped7)) return Outcome::kOutOfMemory;
  // Memory that runs out while the files are opened shows the message of
  // that region, which does not show the number.
  if (run.exitStatus == 1 &&
      (endsWith(Line("PROG.BAS" + std::string(kNotFound))) || endsWith(Line(kReportError)))) {
    return Outcome::kHiddenFailure;
  }
  if (run.exitStatus == 255 && run.out.find("Error 07 occurred") != std::string::npos)
    return Outcome::kOutOfMemory;
  return Outcome::kOther;
}

constexpr unsigned long long kKiB = 1024;
constexpr unsigned long long kStep = 4 * kKiB;

ChildResult RunWithin(const TempDir& dir, unsigned long long addressSpace) {
  ChildLimits limits;
  limits.addressSpace = addressSpace;
  return RunChild(std::string(kBinary), dir.Path(), "prog\r", limits, std::chrono::seconds(10));
}

// The limits from just below where the program can be loaded at all to
// above where it runs: at every one the run ends normally, with the message
// of number 7, or before the program starts; never with an abort or a
// signal. Somewhere in between memory runs out inside the program.
TEST(E2eAddressSpaceLimit, EveryLimitEndsNormallyOrWithNumber7) {
  if (kSanitized)
    GTEST_SKIP() << "the sanitizer runtime cannot run under a lowered address-space limit";
  TempDir dir;
  // An INPUT of a number: a normal run writes nothing on standard error.
  dir.WriteFile("PROG.BAS", "input a\r\n");
  std::string normal = Accepted("prog") + NormalEnd(1, 1, kInputUsed, "PROG");
  // The lowest limit found at which a run ends normally.
  unsigned long long low = 256 * kKiB;
  unsigned long long high = 1024 * 1024 * kKiB;
  if (Classify(RunWithin(dir, high), normal, high) != Outcome::kNormal) {
    GTEST_SKIP() << "this machine does not let the address-space limit be lowered";
  }
  while (high - low > kStep) {
    unsigned long long middle = (low + high) / 2 / kStep * kStep;
    (Classify(RunWithin(dir, middle), normal, middle) == Outcome::kNormal ? high : low) = middle;
  }

  std::map<Outcome, int> counts;
  for (unsigned long long limit = high - 1024 * kKiB; limit <= high + 512 * kKiB; limit += kStep) {
    ChildResult run = RunWithin(dir, limit);
    Outcome outcome = Classify(run, normal, limit);
    ++counts[outcome];
    EXPECT_NE(outcome, Outcome::kOther)
        << "limit " << limit / kKiB << " KiB: the program " << DescribeEnd(run)
        << "\n  standard output: " << Printable(run.out)
        << "\n  standard error: " << Printable(run.err);
  }
  std::cout << "from " << (high - 1024 * kKiB) / kKiB << " KiB: " << counts[Outcome::kNoStart]
            << " not loaded, " << counts[Outcome::kOutOfMemory] << " number 7, "
            << counts[Outcome::kHiddenFailure] << " a failure while opening, "
            << counts[Outcome::kNormal] << " normal\n";
  EXPECT_GT(counts[Outcome::kOutOfMemory], 0) << "no limit made memory run out inside the program";
  EXPECT_GT(counts[Outcome::kNoStart], 0) << "the sweep did not reach below the loader's needs";
}

// ---- A deep working directory.

// Under DOS the current directory has at most 64 characters after C:\, so
// it counts as at most that in the 129 characters of a full path; here its
// DOS path is about 200 characters long.
class E2eDeepWorkingDirectory : public ::testing::Test {
 protected:
  E2eDeepWorkingDirectory() {
    while (deep.size() < 200) deep += (deep.empty() ? "" : "/") + std::string("DEEPPATH");
    dir.MakeDirectory(deep);
  }
  TempDir dir;
  std::string deep;
};

TEST_F(E2eDeepWorkingDirectory, RunsAsInAShallowOne) {
  dir.WriteFile(deep + "/PROG.BAS", "input a$\r\n");

  ChildResult run = RunVornalix(dir, "prog\r", deep);

  EXPECT_TRUE(EndedWith(run, 0, StringInputNote(1)));
  EXPECT_TRUE(SameBytes(run.out, Accepted("prog") + NormalEnd(1, 1, kInputUsed, "PROG"),
                        "standard output"));
  EXPECT_TRUE(SameBytes(dir.ReadFile(deep + "/STUB.BAT"), StubBat("PROG", kInputUsed), "STUB.BAT"));
  EXPECT_TRUE(dir.Exists(deep + "/VORNALIX.RPT"));
}

// 3 + 64 + 1 + 61 = 129: a relative name of 61 characters opens, one of 62
// is a bad name (64, hidden by the message of region 100, whose second
// part no longer fits on the row of the name, and shown by the reason).
TEST_F(E2eDeepWorkingDirectory, LeavesSixtyOneCharactersForARelativeName) {
  const std::string directories = "DIR00001/DIR00002/DIR00003/DIR00004/DIR00005/DIRX";
  dir.MakeDirectory(deep + "/" + directories);
  for (const char* name : {"ABCDEFG.BAS", "ABCDEFGH.BAS"})
    dir.WriteFile(deep + "/" + directories + "/" + name, "x = 1\r\n");
  std::string fits = "dir00001\\dir00002\\dir00003\\dir00004\\dir00005\\dirx\\abcdefg.bas";
  std::string tooLong = "dir00001\\dir00002\\dir00003\\dir00004\\dir00005\\dirx\\abcdefgh.bas";
  ASSERT_EQ(fits.size(), 61u);

  ChildResult opened = RunVornalix(dir, fits + "\r", deep);
  // The first run's STUB.BAT is not the second one's.
  ChildResult refused = RunVornalix(dir, tooLong + "\r", deep);

  EXPECT_TRUE(EndedWith(opened, 0));
  EXPECT_TRUE(SameBytes(opened.out, Accepted(fits) + NormalEnd(1, 1, kAllUsable, "ABCDEFG"),
                        "standard output"));
  std::string completed = tooLong;
  for (char& byte : completed)
    byte = (byte >= 'a' && byte <= 'z') ? static_cast<char>(byte - 32) : byte;
  EXPECT_TRUE(EndedWith(refused, 1,
                        Reason("64: " + completed +
                               ": its full DOS path would be 130 characters long (C:\\, the "
                               "working directory up to 64 of them, and the name), and DOS allows "
                               "129 at most; use a shorter name, or change into the file's "
                               "directory first" +
                               std::string(kEarlierBatch))));
  EXPECT_TRUE(SameBytes(refused.out, Accepted(tooLong) + Line(completed) + Line(kNotFound),
                        "standard output"));
}

// A chain of directories made and entered through their handles only, since
// its path is longer than the system takes.
class DirectoryChain {
 public:
  DirectoryChain(const std::string& root, std::size_t depth)
      : fds_{open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)} {
    const std::string name(255, 'd');
    for (std::size_t level = 0; level < depth && fds_.back() >= 0; ++level) {
      if (mkdirat(fds_.back(), name.c_str(), 0755) != 0) break;
      fds_.push_back(openat(fds_.back(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    complete_ = fds_.size() == depth + 1 && fds_.back() >= 0;
  }
  ~DirectoryChain() {
    const std::string name(255, 'd');
    for (std::size_t level = fds_.size(); level-- > 0;) {
      if (fds_[level] < 0) continue;
      RemoveFiles(fds_[level]);
      if (level > 0) unlinkat(fds_[level - 1], name.c_str(), AT_REMOVEDIR);
      close(fds_[level]);
    }
  }
  DirectoryChain(const DirectoryChain&) = delete;
  DirectoryChain& operator=(const DirectoryChain&) = delete;

  bool Complete() const { return complete_; }
  // A path that leads into the deepest directory through its handle, for
  // the child to change into before its exec.
  std::string Entry() const { return "/proc/self/fd/" + std::to_string(fds_.back()); }
  void WriteFile(const char* name, std::string_view bytes) const {
    int fd = openat(fds_.back(), name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
      (void)!write(fd, bytes.data(), bytes.size());
      close(fd);
    }
  }
  std::string ReadFile(const char* name) const {
    std::string bytes;
    int fd = openat(fds_.back(), name, O_RDONLY | O_CLOEXEC);
    char buffer[4096];
    for (ssize_t got; fd >= 0 && (got = read(fd, buffer, sizeof buffer)) > 0;)
      bytes.append(buffer, got);
    if (fd >= 0) close(fd);
    return bytes;
  }

 private:
  static void RemoveFiles(int directoryFd) {
    int copy = dup(directoryFd);
    DIR* listing = copy < 0 ? nullptr : fdopendir(copy);
    if (listing == nullptr) return;
    std::vector<std::string> names;
    while (struct dirent* entry = readdir(listing)) {
      if (entry->d_type == DT_REG) names.push_back(entry->d_name);
    }
    closedir(listing);
    for (const std::string& name : names) unlinkat(directoryFd, name.c_str(), 0);
  }

  std::vector<int> fds_;
  bool complete_ = false;
};

TEST(E2eWorkingDirectoryPastTheLongestPath, RunsAsInAShallowOne) {
  constexpr std::size_t kDepth = 17;  // 17 parts of 256 characters: past 4096
  TempDir dir;
  DirectoryChain chain(dir.Path(), kDepth);
  if (!chain.Complete())
    GTEST_SKIP() << "cannot make a chain of directories this deep here: " << std::strerror(errno);
  chain.WriteFile("PROG.BAS", "input a$\r\n");

  ChildResult run = RunChild(std::string(kBinary), chain.Entry(), "prog\r");

  EXPECT_TRUE(EndedWith(run, 0, StringInputNote(1)));
  EXPECT_TRUE(SameBytes(run.out, Accepted("prog") + NormalEnd(1, 1, kInputUsed, "PROG"),
                        "standard output"));
  EXPECT_TRUE(SameBytes(chain.ReadFile("STUB.BAT"), StubBat("PROG", kInputUsed), "STUB.BAT"));
  EXPECT_TRUE(SameBytes(MaskReportClock(chain.ReadFile("VORNALIX.RPT"), "PROG.BAS", run),
                        ReportHead("PROG.BAS") + ConflictLine(1, Stub::kNoFltin, "INPUT A$") +
                            ConflictLine(1, Stub::kNoEdit, "INPUT A$"),
                        "VORNALIX.RPT"));
}

}  // namespace
}  // namespace vornalix::e2e
