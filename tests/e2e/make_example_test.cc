// The example Makefile of examples/make, run by make four jobs at a time:
// each program's directory gets the STUB.BAT, VORNALIX.RPT and screen text
// that a run of its own writes, and a source whose run does not exit with
// 0 (one with Linux line ends) leaves no STUB.BAT behind make, which fails
// and runs it again the next time.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/expected_text.h"

namespace vornalix::e2e {
namespace {

constexpr int kRounds = 5;
constexpr std::string_view kStub = "STUB.BAT";
constexpr std::string_view kReport = "VORNALIX.RPT";
constexpr std::string_view kScreen = "SCREEN.TXT";
constexpr int kMakeFailed = 2;

// What a run of vornalix alone over one program's source leaves.
struct SingleRun {
  std::string source;  // the file name in the program's directory
  int status = -1;
  std::string screen;
  std::string report;  // its clock masked
  bool wroteStub = false;
  std::string stub;
};

std::string ExampleDirectory() { return std::string(kExamples) + "/make"; }

// make's path on PATH, empty when it is not installed.
std::string FindMake() {
  const char* path = std::getenv("PATH");
  std::string directories = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t from = 0;
  while (from <= directories.size()) {
    std::size_t to = directories.find(':', from);
    if (to == std::string::npos) to = directories.size();
    std::string candidate = directories.substr(from, to - from) + "/make";
    if (to > from && access(candidate.c_str(), X_OK) == 0) return candidate;
    from = to + 1;
  }
  return "";
}

// The title names the source as typed, upper-cased.
std::string Completed(std::string source) {
  for (char& c : source) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return source;
}

// Each program's directory in the example, with its one source.
std::map<std::string, std::string> ExamplePrograms() {
  std::map<std::string, std::string> programs;
  for (const auto& entry : std::filesystem::directory_iterator(ExampleDirectory())) {
    if (!entry.is_directory()) continue;
    for (const auto& file : std::filesystem::directory_iterator(entry.path())) {
      if (file.path().extension() == ".bas")
        programs[entry.path().filename()] = file.path().filename();
    }
  }
  return programs;
}

SingleRun RunAlone(const std::string& program, const std::string& source) {
  TempDir dir;
  dir.WriteFile(source, ReadWholeFile(ExampleDirectory() + "/" + program + "/" + source));
  ChildResult run = RunChildWithArguments(std::string(kBinary), {source}, dir.Path(), "");
  SingleRun single;
  single.source = source;
  single.status = run.exitStatus;
  single.screen = run.out;
  single.report = MaskReportClock(dir.ReadFile(kReport), Completed(source), run);
  single.wroteStub = dir.Exists(kStub);
  single.stub = dir.ReadFile(kStub);
  return single;
}

class E2eMakeExample : public ::testing::Test {
 protected:
  void SetUp() override {
    make_ = FindMake();
    if (make_.empty())
      GTEST_SKIP() << "make is not installed (Debian: make); the example Makefile is not run";
    // A make that runs these tests hands its jobserver down; the example's
    // make is to have four jobs of its own.
    unsetenv("MAKEFLAGS");
    unsetenv("MFLAGS");
    unsetenv("MAKELEVEL");
    for (const auto& [program, source] : ExamplePrograms())
      singles_[program] = RunAlone(program, source);
    int clean = 0;
    int notDosText = 0;
    for (const auto& [program, single] : singles_) {
      clean += single.status == 0;
      notDosText += single.status == 3 && single.wroteStub;
    }
    ASSERT_GE(clean, 2) << "the example wants several programs that screen cleanly";
    ASSERT_GE(notDosText, 1) << "the example wants a source whose run writes STUB.BAT and exits 3";
  }

  void CopyExample(const TempDir& dir) const {
    std::filesystem::copy(ExampleDirectory(), dir.Path(), std::filesystem::copy_options::recursive);
  }

  ChildResult RunMake(const TempDir& dir) const {
    return RunChildWithArguments(make_, {"-k", "-j4", "VORNALIX=" + std::string(kBinary)},
                                 dir.Path(), "", std::chrono::seconds(60));
  }

  // Every program's directory holds what its run alone wrote; none holds
  // a STUB.BAT of a run that did not exit with 0.
  void ExpectSingleRunFiles(const TempDir& dir, const ChildResult& make, int round) const {
    for (const auto& [program, single] : singles_) {
      SCOPED_TRACE(program + ", round " + std::to_string(round));
      std::string at = program + "/";
      EXPECT_TRUE(
          SameBytes(dir.ReadFile(at + std::string(kScreen)), single.screen, "the screen text"));
      EXPECT_TRUE(SameBytes(
          MaskReportClock(dir.ReadFile(at + std::string(kReport)), Completed(single.source), make),
          single.report, "VORNALIX.RPT"));
      if (single.status == 0) {
        ASSERT_TRUE(dir.Exists(at + std::string(kStub)));
        EXPECT_TRUE(SameBytes(dir.ReadFile(at + std::string(kStub)), single.stub, "STUB.BAT"));
      } else {
        EXPECT_FALSE(dir.Exists(at + std::string(kStub)))
            << "a STUB.BAT of a run that exited with " << single.status;
        EXPECT_NE(make.err.find(at + std::string(kStub)), std::string::npos)
            << "make does not name the failed target: " << make.err;
      }
    }
  }

  std::string make_;
  std::map<std::string, SingleRun> singles_;
};

TEST_F(E2eMakeExample, FourJobsAtATimeWriteWhatSingleRunsWrite) {
  for (int round = 1; round <= kRounds; ++round) {
    TempDir dir;
    CopyExample(dir);
    ChildResult make = RunMake(dir);
    EXPECT_EQ(make.exitStatus, kMakeFailed) << "make " << DescribeEnd(make) << "\n" << make.err;
    ExpectSingleRunFiles(dir, make, round);
  }
}

// The failed program is not up to date for the next make, which runs it
// alone again and fails again; the others are.
TEST_F(E2eMakeExample, RunsAFailedProgramAgainAndOnlyThat) {
  TempDir dir;
  CopyExample(dir);
  ChildResult first = RunMake(dir);
  ChildResult again = RunMake(dir);
  EXPECT_EQ(again.exitStatus, kMakeFailed) << "make " << DescribeEnd(again) << "\n" << again.err;
  // The reports of the programs that did not run again are the first's.
  ChildResult both = again;
  both.startedAt = first.startedAt;
  ExpectSingleRunFiles(dir, both, 2);
  for (const auto& [program, single] : singles_) {
    bool ranAgain = again.out.find("cd " + program + " ") != std::string::npos;
    EXPECT_EQ(ranAgain, single.status != 0) << program << ": " << again.out;
  }
}

// A program that screened cleanly once and then fails (a line too long
// after an edit) keeps no STUB.BAT of the earlier run.
TEST_F(E2eMakeExample, LeavesNoOlderStubAfterAFailedRun) {
  TempDir dir;
  CopyExample(dir);
  RunMake(dir);
  std::string program;
  for (const auto& [name, single] : singles_) {
    if (single.status == 0) program = name;
  }
  ASSERT_TRUE(dir.Exists(program + "/" + std::string(kStub)));
  std::string edited = program + "/" + singles_[program].source;
  dir.WriteFile(edited, "10 PRINT \"" + std::string(40000, 'X') + "\"\r\n");
  // The kernel stamps files from a clock of coarse ticks: an edit in the
  // tick of the run would look no newer than STUB.BAT to make.
  std::filesystem::last_write_time(
      dir.Path() + "/" + edited,
      std::filesystem::last_write_time(dir.Path() + "/" + program + "/" + std::string(kStub)) +
          std::chrono::seconds(1));

  ChildResult again = RunMake(dir);

  EXPECT_EQ(again.exitStatus, kMakeFailed) << "make " << DescribeEnd(again) << "\n" << again.err;
  EXPECT_NE(again.err.find("vornalix: error 5: "), std::string::npos) << again.err;
  EXPECT_FALSE(dir.Exists(program + "/" + std::string(kStub)));
}

}  // namespace
}  // namespace vornalix::e2e
