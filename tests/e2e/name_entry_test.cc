// The typed answer over a pipe: editing, taking the value out, retries,
// empty answers and input that ends before Enter.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e/expected_text.h"

namespace vornalix::e2e {
namespace {

constexpr std::string_view kOldReport = "old report\r\n";
constexpr std::string_view kOldBatch = "old batch\r\n";

// A directory with a source and the files of an earlier run, aged so that
// any write to them would change their time.
void FillWithEarlierRun(const TempDir& dir) {
  dir.WriteFile("PROG.BAS", "input a$\r\n");
  dir.WriteFile("VORNALIX.RPT", kOldReport);
  dir.WriteFile("STUB.BAT", kOldBatch);
  for (const char* name : {"PROG.BAS", "VORNALIX.RPT", "STUB.BAT"}) dir.AgeFile(name);
}

void ExpectEarlierRunUntouched(const TempDir& dir) {
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"PROG.BAS", "STUB.BAT", "VORNALIX.RPT"}));
  EXPECT_EQ(dir.ReadFile("VORNALIX.RPT"), kOldReport);
  EXPECT_EQ(dir.ReadFile("STUB.BAT"), kOldBatch);
  EXPECT_TRUE(dir.IsAged("VORNALIX.RPT")) << "VORNALIX.RPT was written";
  EXPECT_TRUE(dir.IsAged("STUB.BAT")) << "STUB.BAT was written";
}

// An answer after which no file is opened, and how the run ends: with the
// rule line for an empty answer, or with 62 for input that ends first.
struct UntouchingAnswerCase {
  const char* label;
  std::string typed;
  int status;
  std::string out;     // standard output
  std::string reason;  // on standard error, when the run failed
};

void PrintTo(const UntouchingAnswerCase& c, std::ostream* os) { *os << c.label; }

class UntouchingAnswer : public ::testing::TestWithParam<UntouchingAnswerCase> {};

TEST_P(UntouchingAnswer, EndsTouchingNoFile) {
  const UntouchingAnswerCase& c = GetParam();
  TempDir dir;
  FillWithEarlierRun(dir);

  ChildResult run = RunVornalix(dir, c.typed);

  // The earlier run's STUB.BAT stays, and a failure's reason says so.
  EXPECT_TRUE(EndedWith(run, c.status,
                        c.reason.empty() ? "" : Reason(c.reason + std::string(kEarlierBatch))));
  EXPECT_TRUE(SameBytes(run.out, c.out, "standard output"));
  ExpectEarlierRunUntouched(dir);
}

// An empty answer ends after the rule line below it (the entry line is
// written after Enter).
UntouchingAnswerCase EmptyAnswer(const char* label, std::string typed, std::string entry) {
  return {label, std::move(typed), 0, Banner() + Answer(entry) + Line(RuleLine()), ""};
}

INSTANTIATE_TEST_SUITE_P(
    E2eEmpty, UntouchingAnswer,
    ::testing::Values(EmptyAnswer("Enter", "\r", ""), EmptyAnswer("Blanks", "    \r", "    "),
                      EmptyAnswer("TwoQuotes", "\"\"\r", "\"\""),
                      EmptyAnswer("QuotesBetweenBlanks", "  \"\"  \r", "  \"\"  "),
                      EmptyAnswer("ErasedWithBackspace", "ab\b\b\b\r", ""),
                      EmptyAnswer("IgnoredBytesOnly", "\t\x1B\n\x03\xC4\xFF\r", "")),
    [](const auto& info) { return std::string(info.param.label); });

struct EditedAnswerCase {
  const char* label;
  std::string typed;
  std::string entry;
};

void PrintTo(const EditedAnswerCase& c, std::ostream* os) { *os << c.label; }

class EditedAnswer : public ::testing::TestWithParam<EditedAnswerCase> {};

TEST_P(EditedAnswer, OpensProgBas) {
  TempDir dir;
  dir.WriteFile("PROG.BAS", "x = 1\r\n");

  ChildResult run = RunVornalix(dir, GetParam().typed);

  EXPECT_TRUE(EndedWith(run, 0));
  EXPECT_TRUE(SameBytes(run.out, Accepted(GetParam().entry) + NormalEnd(1, 1, kAllUsable, "PROG"),
                        "standard output"));
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "PROG.BAS", run),
                        ReportHead("PROG.BAS"), "VORNALIX.RPT"));
  EXPECT_TRUE(SameBytes(dir.ReadFile("STUB.BAT"), StubBat("PROG", kAllUsable), "STUB.BAT"));
}

INSTANTIATE_TEST_SUITE_P(
    E2e, EditedAnswer,
    ::testing::Values(EditedAnswerCase{"Plain", "prog\r", "prog"},
                      EditedAnswerCase{"Capitals", "PROG\r", "PROG"},
                      EditedAnswerCase{"WithExtension", "prog.bas\r", "prog.bas"},
                      EditedAnswerCase{"BetweenBlanks", "  prog  \r", "  prog  "},
                      EditedAnswerCase{"Quoted", "  \"prog\"  \r", "  \"prog\"  "},
                      EditedAnswerCase{"QuotedUnclosed", "\"prog\r", "\"prog"},
                      EditedAnswerCase{"Backspaced", "\bprox\bg\r", "prog"},
                      EditedAnswerCase{"IgnoredBytesBetween", "p\tr\x1Bo\ng\x80\xFF\x01\r", "prog"},
                      EditedAnswerCase{"CharactersAfterEnterAreNotRead", "prog\rother\r", "prog"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(E2eRejectedAnswer, EachRejectionAsksAgainUntilAGoodAnswer) {
  TempDir dir;
  dir.WriteFile("PROG.BAS", "x = 1\r\n");

  ChildResult run = RunVornalix(dir, "prog,1\rprog,\ra, b\r\"prog\" x\rprog\r");

  EXPECT_TRUE(EndedWith(run, 0));
  EXPECT_TRUE(SameBytes(run.out,
                        Banner() + Rejected("prog,1") + Rejected("prog,") + Rejected("a, b") +
                            Rejected("\"prog\" x") + Answer("prog") + Line(RuleLine()) +
                            NormalEnd(1, 1, kAllUsable, "PROG"),
                        "standard output"));
  EXPECT_TRUE(SameBytes(dir.ReadFile("STUB.BAT"), StubBat("PROG", kAllUsable), "STUB.BAT"));
}

TEST(E2eRejectedAnswer, EmptyAnswerAfterARejectionEndsTheRun) {
  TempDir dir;

  ChildResult run = RunVornalix(dir, "prog,1\r\r");

  EXPECT_TRUE(EndedWith(run, 0));
  EXPECT_TRUE(SameBytes(run.out, Banner() + Rejected("prog,1") + Answer("") + Line(RuleLine()),
                        "standard output"));
  EXPECT_TRUE(dir.Entries().empty());
}

// A comma inside quotes belongs to the name, which no file can bear.
TEST(E2eQuotedAnswer, CommaInsideQuotesReachesTheOpen) {
  TempDir dir;
  FillWithEarlierRun(dir);

  ChildResult run = RunVornalix(dir, "\"my,prog\"\r");

  EXPECT_TRUE(EndedWith(run, 1,
                        Reason("64: MY,PROG.BAS is not a valid DOS name: it holds ',', which DOS "
                               "names cannot hold" +
                               std::string(kEarlierBatch))));
  EXPECT_TRUE(SameBytes(run.out,
                        Accepted("\"my,prog\"") + Line("MY,PROG.BAS" + std::string(kNotFound)),
                        "standard output"));
  ExpectEarlierRunUntouched(dir);
}

TEST(E2eEntryLimit, CharactersBeyond255RingTheBellAndBackspaceMakesRoom) {
  TempDir dir;
  dir.WriteFile("PROG.BAS", "x = 1\r\n");
  std::string entry = std::string(251, ' ') + "prog";

  // Three bells for x, y and z; Backspace drops the g, which is typed again; q rings.
  ChildResult run = RunVornalix(dir, std::string(251, ' ') + "progxyz\bgq\r");

  EXPECT_TRUE(EndedWith(run, 0));
  EXPECT_TRUE(SameBytes(
      run.out, Banner() + Answer(entry, 4) + Line(RuleLine()) + NormalEnd(1, 1, kAllUsable, "PROG"),
      "standard output"));
  EXPECT_TRUE(SameBytes(dir.ReadFile("STUB.BAT"), StubBat("PROG", kAllUsable), "STUB.BAT"));
}

// The completed name is 259 characters: it fills more than a line, so the
// rest of the message does not fit behind it and starts a new line.
TEST(E2eEntryLimit, LongestNameFailsToOpenAndTheMessageWraps) {
  TempDir dir;
  std::string entry(255, 'a');

  ChildResult run = RunVornalix(dir, entry + "b\r");

  std::string completed = std::string(255, 'A') + ".BAS";
  EXPECT_TRUE(EndedWith(run, 1,
                        Reason("64: " + completed +
                               " is not a valid DOS name: it has more than 8 characters before "
                               "its dot, so DOS cuts it to AAAAAAAA." +
                               completed.substr(8) + ", which has two dots")));
  EXPECT_TRUE(SameBytes(run.out,
                        Banner() + Answer(entry, 1) + Line(RuleLine()) +
                            Line(std::string(255, 'A') + ".BAS") + Line(kNotFound),
                        "standard output"));
  EXPECT_TRUE(dir.Entries().empty());
}

// Input that ends before a carriage return fails with 62 outside every
// region. Behind the 37-character prompt the first two pieces of the message
// fit (16 and 4 characters); the last 25 do not fit in the 23 columns left.
UntouchingAnswerCase UnendedInput(const char* label, std::string typed,
                                  const std::string& beforeMessage, std::string reason) {
  return {label, std::move(typed), 1,
          Banner() + beforeMessage + "Untrapped error  62 " + Line("") + Line(kSorry),
          std::move(reason)};
}

std::string LineFeedLines(int count) {
  std::string text;
  for (int line = 0; line < count; ++line) text += "prog\n";
  return text;
}

// The reason for an answer cut off after what was stored of it, with the
// advice for a pipe whose last byte was or was not a line feed.
std::string CutOffAfter(const std::string& stored, bool lineFeedLast) {
  return "62: standard input, a pipe, ended after '" + stored +
         "' before a carriage return ended the answer; " +
         (lineFeedLast ? "a piped answer ends" : "end a piped answer") +
         " with a carriage return, as in printf '" + stored +
         "\\r' | vornalix, or give the name on the command line: vornalix " + stored;
}

std::string StoredOf1000Lines() {
  std::string stored;
  while (stored.size() < 255) stored += "prog";
  return stored.substr(0, 255);
}

INSTANTIATE_TEST_SUITE_P(
    E2eUnended, UntouchingAnswer,
    ::testing::Values(
        UnendedInput("Nothing", "", std::string(kPrompt),
                     "62: standard input, a pipe, ended before an answer came; end a piped "
                     "answer with a carriage return, as in printf 'prog\\r' | vornalix, or "
                     "give the name on the command line: vornalix prog"),
        UnendedInput("NameWithoutEnter", "prog", std::string(kPrompt), CutOffAfter("prog", false)),
        UnendedInput("LineFeedOnly", "prog\n", std::string(kPrompt), CutOffAfter("prog", true)),
        // 4,000 characters all read: 255 stored, a bell for each of the 3,745 others.
        UnendedInput("ManyLineFeedLines", LineFeedLines(1000),
                     std::string(kPrompt) + std::string(3745, kBell),
                     CutOffAfter(StoredOf1000Lines(), true)),
        UnendedInput("AfterARejectedAnswer", "a,b\rprog", Rejected("a,b") + std::string(kPrompt),
                     "62: the answer 'a,b' was refused (Redo from start: a comma outside "
                     "double quotes), and then " +
                         CutOffAfter("prog", false).substr(4))),
    [](const auto& info) { return std::string(info.param.label); });

// Standard input that cannot be read at all is no end of the input: a
// directory refuses the read (EISDIR), which is numbered as a refused read.
TEST(E2eUnreadableInput, ADirectoryAsStandardInputFailsAsARefusedRead) {
  TempDir dir;
  FillWithEarlierRun(dir);

  ChildResult run =
      RunChildWithStreams(std::string(kBinary), {}, dir.Path(), ChildStreams{".", "", false});

  EXPECT_TRUE(EndedWith(run, 1,
                        Reason("75: standard input, the directory {dir}, could not be read (Is a "
                               "directory); give the answer another way: type it, pipe it in, or "
                               "give the name on the command line" +
                                   std::string(kEarlierBatch),
                               dir)));
  EXPECT_TRUE(SameBytes(
      run.out, Banner() + std::string(kPrompt) + "Untrapped error  75 " + Line("") + Line(kSorry),
      "standard output"));
  ExpectEarlierRunUntouched(dir);
}

}  // namespace
}  // namespace vornalix::e2e
