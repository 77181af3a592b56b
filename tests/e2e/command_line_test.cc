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

constexpr std::string_view kUsageFirstLine = "Usage: vornalix [--plain] [--] [NAME]";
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
    "vornalix: unknown option '-x'; usage: vornalix [--plain] [--] [NAME], vornalix --help or "
    "vornalix --version\n";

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
                      GivenNameCase{"NoSuchFile", {"other"}, "other\r", 1},
                      // Lines to a file or a pipe are plain already.
                      GivenNameCase{
                          "PlainChangesNothingRedirected", {"--plain", "prog"}, "prog\r", 0},
                      GivenNameCase{"DeleteInside", {"prog\x7F"}, "prog\x7F\r", 1},
                      GivenNameCase{"CommaInQuotes", {"\"a,b\""}, "\"a,b\"\r", 1},
                      GivenNameCase{"KeyboardReadsTheWholeInput",
                                    {"kybd:"},
                                    "kybd:\rinput a$\r\nlprint x\r\n",
                                    0,
                                    "KYBD:.BAS"}),
    [](const auto& info) { return std::string(info.param.label); });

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
    "; usage: vornalix [--plain] [--] [NAME], vornalix --help or vornalix --version\n";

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

struct RefusedNameCase {
  const char* label;
  std::string name;
  std::vector<std::string> files;  // in the directory beside the example
  std::string line;
};

void PrintTo(const RefusedNameCase& c, std::ostream* os) { *os << c.label; }

class RefusedName : public ::testing::TestWithParam<RefusedNameCase> {};

// A name from which the prompt would drop a byte, or which it would cut or
// refuse, is refused before anything is touched: one line on standard
// error and status 2, as for a usage error, and standard input is not read.
TEST_P(RefusedName, IsOneLineOnStandardErrorAndTouchesNothing) {
  const RefusedNameCase& c = GetParam();
  TempDir dir;
  WriteExample(dir);
  for (const std::string& file : c.files) dir.WriteFile(file, "input a$\r\n");

  ChildResult run = RunWith(dir, {c.name}, "prog\r");

  EXPECT_TRUE(EndedWith(run, 2, "vornalix: " + c.line + "\n"));
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(dir.IsAged("PROG.BAS"));
  EXPECT_FALSE(dir.Exists("VORNALIX.RPT"));
  EXPECT_FALSE(dir.Exists("STUB.BAT"));
}

constexpr std::string_view kDropped = ", which the prompt drops: it takes bytes 32 to 127 only; ";
constexpr std::string_view kNameIt =
    "; name the source to screen, as in vornalix prog, or run vornalix alone to be asked for it";

INSTANTIATE_TEST_SUITE_P(
    E2e, RefusedName,
    ::testing::Values(
        RefusedNameCase{"UmlautBesideAShorterName",
                        "MEN\xC3\x9C.BAS",
                        {"MEN.BAS", "MEN\xC3\x9C.BAS"},
                        "the name 'MEN\xC3\x9C.BAS' holds the byte 0xC3 at byte 4 and 1 more such "
                        "byte" +
                            std::string(kDropped) +
                            "give the file a short link: ln -s 'MEN\xC3\x9C.BAS' MENU.BAS, then "
                            "run vornalix MENU.BAS"},
        RefusedNameCase{"UmlautWithoutTheExtension",
                        "HJ\xC3\x84RTA",
                        {"HJ\xC3\x84RTA.BAS"},
                        "the name 'HJ\xC3\x84RTA' holds the byte 0xC3 at byte 3 and 1 more such "
                        "byte" +
                            std::string(kDropped) +
                            "give the file a short link: ln -s 'HJ\xC3\x84RTA.BAS' HJARTA.BAS, "
                            "then run vornalix HJARTA.BAS"},
        RefusedNameCase{
            "NoFileOfThatName",
            "caf\xC3\xA9",
            {},
            "the name 'caf\xC3\xA9' holds the byte 0xC3 at byte 4 and 1 more such byte" +
                std::string(kDropped) + "give the name in bytes 32 to 127"},
        RefusedNameCase{"LineFeedInAFilesName",
                        "a\nb.bas",
                        {"a\nb.bas", "AB.BAS"},
                        "the name 'a?b.bas' holds the byte 0x0A at byte 2" + std::string(kDropped) +
                            "the file's own name holds a control byte, which a command cannot "
                            "give safely: rename the file to a name of bytes 32 to 127"},
        RefusedNameCase{"Backspace",
                        "prx\bog",
                        {},
                        "the name 'prx?og' holds the byte 0x08 at byte 4" + std::string(kDropped) +
                            "give the name in bytes 32 to 127"},
        RefusedNameCase{"TooLong",
                        std::string(5000, 'a'),
                        {},
                        "the name given is 5000 characters long, and the prompt takes 255 at most; "
                        "give the file a shorter name, or a short link (ln -s), and name that"},
        RefusedNameCase{"Comma",
                        "a,b.bas",
                        {},
                        "the name 'a,b.bas' holds a comma outside double quotes, where the prompt "
                        "ends the answer and refuses it (Redo from start); no DOS name holds a "
                        "comma, so such a file needs a short link (ln -s)"},
        RefusedNameCase{"CommaOfAFile",
                        "a,b.bas",
                        {"a,b.bas"},
                        "the name 'a,b.bas' holds a comma outside double quotes, where the prompt "
                        "ends the answer and refuses it (Redo from start); no DOS name holds a "
                        "comma: give the file a short link, ln -s 'a,b.bas' AB.BAS, then run "
                        "vornalix AB.BAS"},
        RefusedNameCase{"TextAfterTheQuote",
                        "\"prog\" x",
                        {},
                        "the name '\"prog\" x' has text after its closing double quote, which the "
                        "prompt refuses (Redo from start); put all of the name inside the double "
                        "quotes"},
        RefusedNameCase{"Empty", "", {}, "the name given is empty" + std::string(kNameIt)},
        RefusedNameCase{
            "EmptyQuotes", "\"\"", {}, "the name given is empty" + std::string(kNameIt)},
        RefusedNameCase{
            "Blanks", "   ", {}, "the name given holds only blanks" + std::string(kNameIt)}),
    [](const auto& info) { return std::string(info.param.label); });

struct AdvisedLinkCase {
  const char* label;
  std::string file;  // the file's long name, and its content
  std::string name;  // the name given first
  std::string link;  // the short link advised
};

void PrintTo(const AdvisedLinkCase& c, std::ostream* os) { *os << c.label; }

class AdvisedLink : public ::testing::TestWithParam<AdvisedLinkCase> {};

// The short link a refusal advises, made as the line gives it: the next run
// of vornalix on its name succeeds and the file itself is unchanged.
TEST_P(AdvisedLink, ThenScreensTheFileUnchanged) {
  const AdvisedLinkCase& c = GetParam();
  TempDir dir;
  const std::string program = ReadWholeFile(std::string(kExamples) + "/PROG.BAS");
  dir.WriteFile(c.file, program);

  ChildResult refused = RunWith(dir, {c.name}, "");
  ASSERT_EQ(refused.exitStatus, 2) << refused.err;
  std::string advice = "ln -s '" + c.file + "' " + c.link + ", then run vornalix " + c.link;
  ASSERT_NE(refused.err.find(advice), std::string::npos) << refused.err;

  ChildResult link = RunChildWithArguments("/bin/ln", {"-s", c.file, c.link}, dir.Path(), "");
  ASSERT_EQ(link.exitStatus, 0) << link.err;
  ChildResult run = RunWith(dir, {c.link}, "");
  EXPECT_TRUE(EndedWith(run, 0));
  EXPECT_TRUE(dir.Exists("STUB.BAT"));
  EXPECT_EQ(dir.ReadFile(c.file), program);
}

INSTANTIATE_TEST_SUITE_P(
    E2e, AdvisedLink,
    ::testing::Values(AdvisedLinkCase{"Umlaut", "MEN\xC3\x9C.BAS", "MEN\xC3\x9C.BAS", "MENU.BAS"},
                      AdvisedLinkCase{"Comma", "a,b.bas", "a,b.bas", "AB.BAS"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace vornalix::e2e
