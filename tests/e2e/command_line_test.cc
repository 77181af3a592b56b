// Arguments on the command line over pipes: --help, -h and --version answer
// without a run; any other argument leaves the run as it is, with one line
// on standard error.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/expected_text.h"

namespace vornalix::e2e {
namespace {

constexpr std::string_view kUsageFirstLine = "Usage: vornalix [--help | --version]";
constexpr std::string_view kVersionLine = "vornalix " VORNALIX_VERSION;
constexpr std::string_view kNotice =
    "vornalix takes no arguments; it asks for the source name (see --help)\n";

ChildResult RunWith(const TempDir& dir, const std::vector<std::string>& arguments,
                    std::string_view typed) {
  return RunChildWithArguments(std::string(kBinary), arguments, dir.Path(), typed);
}

void WriteExample(const TempDir& dir) {
  dir.WriteFile("PROG.BAS", ReadWholeFile(std::string(kExamples) + "/PROG.BAS"));
  ASSERT_FALSE(dir.ReadFile("PROG.BAS").empty()) << "examples/PROG.BAS is missing";
  dir.AgeFile("PROG.BAS");
}

std::string Shown(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += " [" + argument + "]";
  return text;
}

struct AnswerCase {
  const char* label;
  std::vector<std::string> arguments;
  std::string_view firstLine;
};

void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.label; }

class AnswerWithoutARun : public ::testing::TestWithParam<AnswerCase> {};

// With a source there and its name waiting on standard input, nothing is
// read, opened or written: only standard output gets the answer.
TEST_P(AnswerWithoutARun, WritesPlainLinesAndTouchesNoFile) {
  TempDir dir;
  WriteExample(dir);

  ChildResult run = RunWith(dir, GetParam().arguments, "prog\r");

  EXPECT_TRUE(EndedWith(run, 0));
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), GetParam().firstLine);
  EXPECT_FALSE(run.out.empty());
  EXPECT_EQ(run.out.back(), '\n');
  EXPECT_EQ(run.out.find('\x1B'), std::string::npos)
      << "an escape sequence: " << Printable(run.out);
  EXPECT_EQ(run.out.find('\r'), std::string::npos) << "a carriage return: " << Printable(run.out);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"PROG.BAS"});
  EXPECT_TRUE(dir.IsAged("PROG.BAS"));
}

INSTANTIATE_TEST_SUITE_P(
    E2e, AnswerWithoutARun,
    ::testing::Values(AnswerCase{"Help", {"--help"}, kUsageFirstLine},
                      AnswerCase{"ShortHelp", {"-h"}, kUsageFirstLine},
                      AnswerCase{"Version", {"--version"}, kVersionLine},
                      AnswerCase{"HelpBeforeAnotherArgument", {"--help", "x"}, kUsageFirstLine},
                      AnswerCase{"VersionBeforeHelp", {"--version", "--help"}, kVersionLine},
                      AnswerCase{"ShortHelpBeforeVersion", {"-h", "--version"}, kUsageFirstLine}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(E2eCommandLine, VersionIsOneLineAndShortHelpIsHelp) {
  TempDir dir;
  EXPECT_EQ(RunWith(dir, {"--version"}, "").out, std::string(kVersionLine) + "\n");
  EXPECT_EQ(RunWith(dir, {"-h"}, "").out, RunWith(dir, {"--help"}, "").out);
}

struct UnwritableAnswerCase {
  const char* label;
  std::vector<std::string> arguments;
  ChildStreams streams;
  std::string_view errorText;
};

void PrintTo(const UnwritableAnswerCase& c, std::ostream* os) { *os << c.label; }

class UnwritableAnswer : public ::testing::TestWithParam<UnwritableAnswerCase> {};

// An answer that cannot be written is a failure: one line on standard
// error with the system's text, status 1, and still no file touched.
TEST_P(UnwritableAnswer, FailsWithOneLineOnStandardError) {
  TempDir dir;
  WriteExample(dir);

  ChildResult run = RunChildWithStreams(std::string(kBinary), GetParam().arguments, dir.Path(),
                                        GetParam().streams);

  EXPECT_TRUE(EndedWith(
      run, 1, "vornalix: cannot write the answer: " + std::string(GetParam().errorText) + "\n"));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"PROG.BAS"});
}

const ChildStreams kFullDisk{"", "/dev/full", false};
const ChildStreams kGonePipe{"", "", true};

INSTANTIATE_TEST_SUITE_P(
    E2e, UnwritableAnswer,
    ::testing::Values(
        UnwritableAnswerCase{"HelpOnAFullDevice", {"--help"}, kFullDisk, std::strerror(ENOSPC)},
        UnwritableAnswerCase{"ShortHelpOnAFullDevice", {"-h"}, kFullDisk, std::strerror(ENOSPC)},
        UnwritableAnswerCase{
            "VersionOnAFullDevice", {"--version"}, kFullDisk, std::strerror(ENOSPC)},
        UnwritableAnswerCase{"HelpIntoAClosedPipe", {"--help"}, kGonePipe, std::strerror(EPIPE)},
        UnwritableAnswerCase{
            "VersionIntoAClosedPipe", {"--version"}, kGonePipe, std::strerror(EPIPE)}),
    [](const auto& info) { return std::string(info.param.label); });

struct IgnoredCase {
  const char* label;
  std::vector<std::string> arguments;
};

void PrintTo(const IgnoredCase& c, std::ostream* os) { *os << c.label; }

class IgnoredArguments : public ::testing::TestWithParam<IgnoredCase> {};

// The run with the arguments and the run without them, each in a directory
// of its own, write the same bytes but for the report's date and time.
TEST_P(IgnoredArguments, LeaveTheRunAsItIsWithOneLineOnStandardError) {
  TempDir plain;
  TempDir argued;
  WriteExample(plain);
  WriteExample(argued);

  ChildResult without = RunVornalix(plain, "prog\r");
  ChildResult with = RunWith(argued, GetParam().arguments, "prog\r");

  ASSERT_TRUE(EndedWith(without, 0));
  EXPECT_EQ(with.exitStatus, 0) << DescribeEnd(with);
  EXPECT_EQ(with.err, kNotice) << "arguments" << Shown(GetParam().arguments);
  EXPECT_TRUE(SameBytes(with.out, without.out, "standard output"));
  EXPECT_TRUE(SameBytes(MaskReportClock(argued.ReadFile("VORNALIX.RPT"), "PROG.BAS", with),
                        MaskReportClock(plain.ReadFile("VORNALIX.RPT"), "PROG.BAS", without),
                        "VORNALIX.RPT"));
  EXPECT_TRUE(SameBytes(argued.ReadFile("STUB.BAT"), plain.ReadFile("STUB.BAT"), "STUB.BAT"));
  EXPECT_EQ(argued.Entries(), plain.Entries());
}

INSTANTIATE_TEST_SUITE_P(E2e, IgnoredArguments,
                         ::testing::Values(IgnoredCase{"SourceName", {"prog.bas"}},
                                           IgnoredCase{"TwoWords", {"x", "--help"}},
                                           IgnoredCase{"UpperCaseHelp", {"--HELP"}},
                                           IgnoredCase{"HelpWithValue", {"--help=x"}},
                                           IgnoredCase{"ShortVersion", {"-v"}},
                                           IgnoredCase{"DoubleDash", {"--"}},
                                           IgnoredCase{"Dash", {"-"}},
                                           IgnoredCase{"EmptyArgument", {""}},
                                           IgnoredCase{"LineEndInside", {"a\nb"}}),
                         [](const auto& info) { return std::string(info.param.label); });

// A run that fails keeps its message and its status; the notice still
// comes on standard error alone.
TEST(E2eCommandLine, IgnoredArgumentOnAFailingRun) {
  TempDir plain;
  TempDir argued;

  ChildResult without = RunVornalix(plain, "prog\r");
  ChildResult with = RunWith(argued, {"prog.bas"}, "prog\r");

  ASSERT_TRUE(EndedWith(without, 1));
  EXPECT_EQ(with.exitStatus, 1) << DescribeEnd(with);
  EXPECT_EQ(with.err, kNotice);
  EXPECT_TRUE(SameBytes(with.out, without.out, "standard output"));
  EXPECT_TRUE(argued.Entries().empty());
}

}  // namespace
}  // namespace vornalix::e2e
