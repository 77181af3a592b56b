// Arguments on the command line over pipes: --help, -h and --version answer
// without a run; a name runs as if typed at the prompt; an unknown option
// or a second name is a usage error.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/expected_text.h"

namespace vornalix::e2e {
namespace {

constexpr std::string_view kUsageFirstLine = "Usage: vornalix [--] [NAME]";
// The pointer to the manual page closes the usage text.
constexpr std::string_view kUsageLastLine = "More in the manual page: man vornalix";
constexpr std::string_view kVersionLine = "vornalix " VORNALIX_VERSION;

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
  std::string_view lastLine;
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
  ASSERT_FALSE(run.out.empty());
  EXPECT_EQ(run.out.back(), '\n');
  // The whole answer: a text cut short at a line's end still ends so.
  std::size_t lastLineStart = run.out.rfind('\n', run.out.size() - 2) + 1;
  EXPECT_EQ(run.out.substr(lastLineStart), std::string(GetParam().lastLine) + "\n");
  EXPECT_EQ(run.out.find('\x1B'), std::string::npos)
      << "an escape sequence: " << Printable(run.out);
  EXPECT_EQ(run.out.find('\r'), std::string::npos) << "a carriage return: " << Printable(run.out);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"PROG.BAS"});
  EXPECT_TRUE(dir.IsAged("PROG.BAS"));
}

INSTANTIATE_TEST_SUITE_P(
    E2e, AnswerWithoutARun,
    ::testing::Values(
        AnswerCase{"Help", {"--help"}, kUsageFirstLine, kUsageLastLine},
        AnswerCase{"ShortHelp", {"-h"}, kUsageFirstLine, kUsageLastLine},
        AnswerCase{"Version", {"--version"}, kVersionLine, kVersionLine},
        AnswerCase{"HelpBeforeAnotherArgument", {"--help", "x"}, kUsageFirstLine, kUsageLastLine},
        AnswerCase{"VersionBeforeHelp", {"--version", "--help"}, kVersionLine, kVersionLine},
        AnswerCase{"ShortHelpBeforeVersion", {"-h", "--version"}, kUsageFirstLine, kUsageLastLine},
        AnswerCase{"HelpAfterAName", {"prog", "--help"}, kUsageFirstLine, kUsageLastLine}),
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

struct SizeLimitCase {
  const char* label;
  std::vector<std::string> arguments;
  unsigned long long fileSize;  // the limit on the files the run writes, in bytes
  bool errorToAFile;            // standard error a file under the limit too, else a pipe
  int status;
  std::string_view errorText;  // what standard error takes
  std::string_view written;    // what standard output's file holds, at its start
  std::size_t writtenSize;
};

void PrintTo(const SizeLimitCase& c, std::ostream* os) { *os << c.label; }

class UnderAFileSizeLimit : public ::testing::TestWithParam<SizeLimitCase> {};

constexpr std::string_view kTooLarge = "vornalix: cannot write the answer: File too large\n";

// Standard output is a file, and the file-size limit stops the answer at
// its start or part of the way: the write that meets the limit fails, and
// the run says so and ends with 1; a usage error still ends with 2. No
// file else is touched.
TEST_P(UnderAFileSizeLimit, EndsWithItsStatusAndItsLine) {
  TempDir dir;
  WriteExample(dir);
  dir.WriteFile("out.txt", "");
  dir.WriteFile("err.txt", "");
  ChildLimits limits;
  limits.fileSize = GetParam().fileSize;
  ChildStreams streams;
  streams.outputPath = "out.txt";
  if (GetParam().errorToAFile) streams.errorPath = "err.txt";

  StartedChild child(std::string(kBinary), dir.Path(), limits, GetParam().arguments, streams);
  ChildResult run = child.Finish();

  EXPECT_TRUE(
      EndedWith(run, GetParam().status, GetParam().errorToAFile ? "" : GetParam().errorText));
  EXPECT_EQ(dir.ReadFile("err.txt"), "");
  std::string written = dir.ReadFile("out.txt");
  EXPECT_EQ(written.size(), GetParam().writtenSize);
  EXPECT_EQ(written.substr(0, GetParam().written.size()), GetParam().written);
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"PROG.BAS", "err.txt", "out.txt"}));
}

const std::string kUsageStart = std::string(kUsageFirstLine) + "\n";
const std::string kUsageErrorLine =
    "vornalix: unknown option '-x'; usage: vornalix [--] [NAME], vornalix --help or vornalix "
    "--version\n";

INSTANTIATE_TEST_SUITE_P(
    E2e, UnderAFileSizeLimit,
    ::testing::Values(
        SizeLimitCase{"HelpWithNoRoom", {"--help"}, 0, false, 1, kTooLarge, "", 0},
        SizeLimitCase{"VersionWithNoRoom", {"--version"}, 0, false, 1, kTooLarge, "", 0},
        SizeLimitCase{"HelpCutShort", {"--help"}, 1000, false, 1, kTooLarge, kUsageStart, 1000},
        SizeLimitCase{"VersionCutShort", {"--version"}, 4, false, 1, kTooLarge, "vorn", 4},
        SizeLimitCase{"HelpWithErrorToAFileToo", {"--help"}, 0, true, 1, "", "", 0},
        SizeLimitCase{"UsageErrorOnAPipe", {"-x"}, 0, false, 2, kUsageErrorLine, "", 0},
        SizeLimitCase{"UsageErrorToAFile", {"-x"}, 0, true, 2, "", "", 0}),
    [](const auto& info) { return std::string(info.param.label); });

// Standard error with each directory's path put back as "{dir}", so that
// two runs in directories of their own can be compared.
std::string WithDirectoryMarked(std::string text, const TempDir& dir) {
  char* real = realpath(dir.Path().c_str(), nullptr);
  std::string path = real != nullptr ? real : dir.Path();
  std::free(real);
  for (std::size_t at = text.find(path); at != std::string::npos; at = text.find(path, at)) {
    text.replace(at, path.size(), "{dir}");
  }
  return text;
}

struct GivenNameCase {
  const char* label;
  std::vector<std::string> arguments;
  std::string typed;  // the same answer at the prompt, and what else is typed
  int status;
  std::string sourceName = "PROG.BAS";  // as the report's title shows it
};

void PrintTo(const GivenNameCase& c, std::ostream* os) { *os << c.label; }

class GivenName : public ::testing::TestWithParam<GivenNameCase> {};

// The name on the command line and the same answer typed at the prompt,
// each in a directory of its own with the example, write the same bytes to
// both standard streams and both files (but for the report's date and
// time) and end with the same status. Standard input is not read for the
// given name: what stands there is read only after a refused answer.
TEST_P(GivenName, RunsAsIfTypedAtThePrompt) {
  TempDir typedDir;
  TempDir givenDir;
  WriteExample(typedDir);
  WriteExample(givenDir);
  std::string afterTheName = GetParam().typed.substr(GetParam().typed.find('\r') + 1);

  ChildResult typed = RunVornalix(typedDir, GetParam().typed);
  ChildResult given = RunWith(givenDir, GetParam().arguments, afterTheName);

  ASSERT_TRUE(EndedWith(typed, GetParam().status, typed.err));
  EXPECT_TRUE(EndedWith(given, GetParam().status, given.err))
      << "arguments" << Shown(GetParam().arguments);
  EXPECT_EQ(WithDirectoryMarked(given.err, givenDir), WithDirectoryMarked(typed.err, typedDir));
  EXPECT_TRUE(SameBytes(given.out, typed.out, "standard output"));
  EXPECT_EQ(givenDir.Entries(), typedDir.Entries());
  const std::string& name = GetParam().sourceName;
  if (typedDir.Exists("VORNALIX.RPT")) {
    EXPECT_TRUE(SameBytes(MaskReportClock(givenDir.ReadFile("VORNALIX.RPT"), name, given),
                          MaskReportClock(typedDir.ReadFile("VORNALIX.RPT"), name, typed),
                          "VORNALIX.RPT"));
  }
  if (typedDir.Exists("STUB.BAT")) {
    EXPECT_TRUE(
        SameBytes(givenDir.ReadFile("STUB.BAT"), typedDir.ReadFile("STUB.BAT"), "STUB.BAT"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    E2e, GivenName,
    ::testing::Values(GivenNameCase{"Name", {"prog"}, "prog\r", 0},
                      GivenNameCase{"NameWithItsExtension", {"PROG.BAS"}, "PROG.BAS\r", 0},
                      GivenNameCase{"AfterTheEndOfTheOptions", {"--", "prog"}, "prog\r", 0},
                      GivenNameCase{"BlanksAroundIt", {"  prog  "}, "  prog  \r", 0},
                      GivenNameCase{"InQuotes", {"\"prog\""}, "\"prog\"\r", 0},
                      GivenNameCase{"Empty", {""}, "\r", 0},
                      GivenNameCase{"Blanks", {"   "}, "   \r", 0},
                      GivenNameCase{"NoSuchFile", {"other"}, "other\r", 1},
                      GivenNameCase{"LineEndInside", {"pr\nog"}, "pr\nog\r", 0},
                      GivenNameCase{"BackspaceInside", {"prx\bog"}, "prx\bog\r", 0},
                      GivenNameCase{"RefusedThenTyped", {"a,b"}, "a,b\rprog\r", 0},
                      GivenNameCase{"KeyboardReadsTheWholeInput",
                                    {"kybd:"},
                                    "kybd:\rinput a$\r\nlprint x\r\n",
                                    0,
                                    "KYBD:.BAS"}),
    [](const auto& info) { return std::string(info.param.label); });

// A refused name asks again, from standard input as usual; input that
// ends then is 62, and the reason says which answer was refused.
TEST(E2eCommandLine, ARefusedNameAsksAgainFromStandardInput) {
  TempDir dir;
  WriteExample(dir);

  ChildResult run = RunWith(dir, {"a,b"}, "pro");

  EXPECT_TRUE(EndedWith(
      run, 1,
      Reason("62: the name 'a,b' given on the command line was refused (Redo from start: a comma "
             "outside double quotes), and then standard input, a pipe, ended after 'pro' before a "
             "carriage return ended the answer; end a piped answer with a carriage return, as in "
             "printf 'pro\\r' | vornalix, or give the name on the command line: vornalix pro")));
  EXPECT_TRUE(SameBytes(run.out,
                        Banner() + Rejected("a,b") + std::string(kPrompt) + "Untrapped error  62 " +
                            Line("") + Line(kSorry),
                        "standard output"));
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"PROG.BAS"});
}

// "--" ends the options: what follows is a name, even one that looks like
// an option.
TEST(E2eCommandLine, AfterTheEndOfTheOptionsAnOptionIsAName) {
  TempDir dir;

  ChildResult run = RunWith(dir, {"--", "-odd"}, "");

  EXPECT_TRUE(EndedWith(run, 1,
                        Reason("53: -ODD.BAS: there is no file {dir}/-ODD.BAS, under any case of "
                               "its letters or as a DOS 8.3 name; check the name and the directory",
                               dir)));
  EXPECT_TRUE(SameBytes(run.out, Accepted("-odd") + Line("-ODD.BAS" + std::string(kNotFound)),
                        "standard output"));
  EXPECT_TRUE(dir.Entries().empty());
}

struct UsageErrorCase {
  const char* label;
  std::vector<std::string> arguments;
  std::string line;
};

void PrintTo(const UsageErrorCase& c, std::ostream* os) { *os << c.label; }

class UsageError : public ::testing::TestWithParam<UsageErrorCase> {};

constexpr std::string_view kUsageTail =
    "; usage: vornalix [--] [NAME], vornalix --help or vornalix --version\n";

// One line on standard error and status 2; the screen, standard output and
// every file are left alone.
TEST_P(UsageError, IsOneLineOnStandardErrorAndTouchesNothing) {
  TempDir dir;
  WriteExample(dir);

  ChildResult run = RunWith(dir, GetParam().arguments, "prog\r");

  EXPECT_TRUE(EndedWith(run, 2, GetParam().line + std::string(kUsageTail)));
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"PROG.BAS"});
  EXPECT_TRUE(dir.IsAged("PROG.BAS"));
}

INSTANTIATE_TEST_SUITE_P(
    E2e, UsageError,
    ::testing::Values(
        UsageErrorCase{"UnknownOption", {"-v"}, "vornalix: unknown option '-v'"},
        UsageErrorCase{"UpperCaseHelp", {"--HELP"}, "vornalix: unknown option '--HELP'"},
        UsageErrorCase{"HelpWithValue", {"--help=x"}, "vornalix: unknown option '--help=x'"},
        UsageErrorCase{"OptionAfterTheName", {"prog", "-x"}, "vornalix: unknown option '-x'"},
        UsageErrorCase{"SecondName",
                       {"prog", "other"},
                       "vornalix: a second name, 'other', while one source is screened at a time"},
        UsageErrorCase{"SecondNameAfterTheEndOfTheOptions",
                       {"prog", "--", "-x"},
                       "vornalix: a second name, '-x', while one source is screened at a time"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vornalix::e2e
