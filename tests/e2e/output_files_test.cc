// Which files a run reads and writes: names matched ignoring case, sources
// in other directories, the object base name, output files replaced whole
// and found by their whole name only, and output files that are links.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e/expected_text.h"

namespace vornalix::e2e {
namespace {

using Names = std::vector<std::string>;

constexpr Usable kInputUsed{false, false, true, true};

TEST(E2eOutputFiles, SourceNamedStubBatIsClosedAndThenReplaced) {
  TempDir dir;
  dir.WriteFile("STUB.BAT", "input a$\r\nx = 1\r\n");

  ChildResult run = RunVornalix(dir, "stub.bat\r");

  EXPECT_TRUE(EndedWith(run, 0, StringInputNote(1)));
  EXPECT_TRUE(SameBytes(run.out, Accepted("stub.bat") + NormalEnd(2, 2, kInputUsed, "STUB"),
                        "standard output"));
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "STUB.BAT", run),
                        ReportHead("STUB.BAT") + ConflictLine(1, Stub::kNoFltin, "INPUT A$") +
                            ConflictLine(1, Stub::kNoEdit, "INPUT A$"),
                        "VORNALIX.RPT"));
  EXPECT_TRUE(SameBytes(dir.ReadFile("STUB.BAT"), StubBat("STUB", kInputUsed), "STUB.BAT"));
  EXPECT_EQ(dir.Entries(), (Names{"STUB.BAT", "VORNALIX.RPT"}));
}

TEST(E2eOutputFiles, LongerFilesOfAnEarlierRunAreReplacedWhole) {
  TempDir dir;
  dir.WriteFile("PROG.BAS", "x = 1\r\n");
  dir.WriteFile("VORNALIX.RPT", std::string(10000, 'R') + "\r\n");
  dir.WriteFile("STUB.BAT", std::string(5000, 'S') + "\r\n");

  ChildResult run = RunVornalix(dir, "prog\r");

  EXPECT_TRUE(EndedWith(run, 0));
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "PROG.BAS", run),
                        ReportHead("PROG.BAS"), "VORNALIX.RPT"));
  EXPECT_TRUE(SameBytes(dir.ReadFile("STUB.BAT"), StubBat("PROG", kAllUsable), "STUB.BAT"));
}

// Existing output files in another case are the ones replaced; no second
// file is created beside them.
TEST(E2eOutputFiles, ExistingLowerCaseOutputFilesAreReplaced) {
  TempDir dir;
  dir.WriteFile("prog.bas", "x = 1\r\n");
  dir.WriteFile("vornalix.rpt", std::string(3000, 'r'));
  dir.WriteFile("Stub.Bat", std::string(3000, 's'));

  ChildResult run = RunVornalix(dir, "Prog\r");

  EXPECT_TRUE(EndedWith(run, 0));
  EXPECT_EQ(dir.Entries(), (Names{"Stub.Bat", "prog.bas", "vornalix.rpt"}));
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("vornalix.rpt"), "PROG.BAS", run),
                        ReportHead("PROG.BAS"), "vornalix.rpt"));
  EXPECT_TRUE(SameBytes(dir.ReadFile("Stub.Bat"), StubBat("PROG", kAllUsable), "Stub.Bat"));
}

// Files whose DOS form is VORNALIX.RPT or STUB.BAT are no output files:
// they stay as they are, and the output files are created beside them.
TEST(E2eOutputFiles, FilesThatOnlyLookLikeOutputFilesAreLeftAlone) {
  const Names aliases = {"STUB.BATCH", "VORNALIX.RPT1", "stub.bat~", "vornalix.rpt~"};
  TempDir dir;
  dir.WriteFile("PROG.BAS", "input a$\r\n");
  for (const std::string& alias : aliases) {
    dir.WriteFile(alias, "keep " + alias + "\r\n");
    dir.AgeFile(alias);
  }

  ChildResult run = RunVornalix(dir, "prog\r");

  EXPECT_TRUE(EndedWith(run, 0, StringInputNote(1)));
  EXPECT_TRUE(SameBytes(run.out, Accepted("prog") + NormalEnd(1, 1, kInputUsed, "PROG"),
                        "standard output"));
  for (const std::string& alias : aliases) {
    EXPECT_EQ(dir.ReadFile(alias), "keep " + alias + "\r\n");
    EXPECT_TRUE(dir.IsAged(alias)) << alias << " was written";
  }
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "PROG.BAS", run),
                        ReportHead("PROG.BAS") + ConflictLine(1, Stub::kNoFltin, "INPUT A$") +
                            ConflictLine(1, Stub::kNoEdit, "INPUT A$"),
                        "VORNALIX.RPT"));
  EXPECT_TRUE(SameBytes(dir.ReadFile("STUB.BAT"), StubBat("PROG", kInputUsed), "STUB.BAT"));
  EXPECT_EQ(dir.Entries().size(), aliases.size() + 3);
}

// ---- Output files that are links.

bool IsLink(const TempDir& dir, const std::string& name) {
  struct stat info {};
  return lstat(dir.PathOf(name).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The source is closed before the batch file is written, so a STUB.BAT that
// is the source under another name replaces it, as a source named STUB.BAT.
TEST(E2eOutputLinks, BatchFileLinkedToTheSourceReplacesTheSource) {
  for (bool symbolic : {true, false}) {
    SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
    TempDir dir;
    dir.WriteFile("PROG.BAS", "input a$\r\n" + std::string(500, ' ') + "\r\n");
    int linked = symbolic ? symlink("PROG.BAS", dir.PathOf("STUB.BAT").c_str())
                          : link(dir.PathOf("PROG.BAS").c_str(), dir.PathOf("STUB.BAT").c_str());
    ASSERT_EQ(linked, 0);

    ChildResult run = RunVornalix(dir, "prog\r");

    EXPECT_TRUE(EndedWith(run, 0, StringInputNote(1)));
    EXPECT_TRUE(SameBytes(run.out, Accepted("prog") + NormalEnd(1, 2, kInputUsed, "PROG"),
                          "standard output"));
    EXPECT_TRUE(SameBytes(dir.ReadFile("PROG.BAS"), StubBat("PROG", kInputUsed), "PROG.BAS"));
    EXPECT_EQ(IsLink(dir, "STUB.BAT"), symbolic);
    EXPECT_EQ(dir.ReadFile("STUB.BAT"), dir.ReadFile("PROG.BAS"));
  }
}

// A link to a regular file is followed: the file it leads to is replaced,
// and the link stays.
TEST(E2eOutputLinks, LinksToRegularFilesAreFollowed) {
  TempDir dir;
  dir.MakeDirectory("kept");
  dir.WriteFile("PROG.BAS", "x = 1\r\n");
  dir.WriteFile("kept/last.rpt", std::string(3000, 'r'));
  dir.WriteFile("kept/last.bat", std::string(3000, 's'));
  ASSERT_EQ(symlink("kept/last.rpt", dir.PathOf("VORNALIX.RPT").c_str()), 0);
  ASSERT_EQ(symlink("kept/last.bat", dir.PathOf("STUB.BAT").c_str()), 0);

  ChildResult run = RunVornalix(dir, "prog\r");

  EXPECT_TRUE(EndedWith(run, 0));
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("kept/last.rpt"), "PROG.BAS", run),
                        ReportHead("PROG.BAS"), "kept/last.rpt"));
  EXPECT_TRUE(
      SameBytes(dir.ReadFile("kept/last.bat"), StubBat("PROG", kAllUsable), "kept/last.bat"));
  EXPECT_TRUE(IsLink(dir, "VORNALIX.RPT"));
  EXPECT_TRUE(IsLink(dir, "STUB.BAT"));
}

// A link that leads nowhere is not created through: the report's is the
// report error, STUB.BAT's the untrapped error 67; nothing is made.
TEST(E2eOutputLinks, DanglingLinksAreRefused) {
  TempDir dir;
  dir.WriteFile("PROG.BAS", "x = 1\r\n");
  ASSERT_EQ(symlink("nowhere.rpt", dir.PathOf("VORNALIX.RPT").c_str()), 0);

  ChildResult report = RunVornalix(dir, "prog\r");

  EXPECT_TRUE(EndedWith(report, 1,
                        Reason("67: VORNALIX.RPT: {dir}/VORNALIX.RPT is a symbolic link to "
                               "nowhere.rpt, which does not exist; remove the link, or create "
                               "what it leads to",
                               dir)));
  EXPECT_TRUE(SameBytes(report.out, Accepted("prog") + Line(kReportError), "standard output"));
  EXPECT_EQ(dir.Entries(), (Names{"PROG.BAS", "VORNALIX.RPT"}));

  ASSERT_EQ(unlink(dir.PathOf("VORNALIX.RPT").c_str()), 0);
  ASSERT_EQ(symlink("nowhere.bat", dir.PathOf("STUB.BAT").c_str()), 0);

  ChildResult batch = RunVornalix(dir, "prog\r");

  EXPECT_TRUE(EndedWith(batch, 1,
                        Reason("67: STUB.BAT: {dir}/STUB.BAT is a symbolic link to nowhere.bat, "
                               "which does not exist; remove the link, or create what it leads to",
                               dir)));
  EXPECT_TRUE(SameBytes(batch.out,
                        Accepted("prog") + Spinner(1) + Summary(1, kAllUsable) +
                            Line(std::string(kUntrapped) + " 67 " + std::string(kSorry)),
                        "standard output"));
  EXPECT_EQ(dir.Entries(), (Names{"PROG.BAS", "STUB.BAT", "VORNALIX.RPT"}));
  EXPECT_TRUE(IsLink(dir, "STUB.BAT"));
}

// Which of several files that differ only in case is opened as the source.
struct CaseMatchCase {
  const char* label;
  Names files;       // each holds a different source
  std::string read;  // the one that must be read
};

void PrintTo(const CaseMatchCase& c, std::ostream* os) { *os << c.label; }

class SourceCaseMatch : public ::testing::TestWithParam<CaseMatchCase> {};

TEST_P(SourceCaseMatch, OpensTheChosenFile) {
  TempDir dir;
  for (const std::string& name : GetParam().files)
    dir.WriteFile(name, name == GetParam().read ? "lprint\r\n" : "input a$\r\n");

  ChildResult run = RunVornalix(dir, "prog\r");

  EXPECT_TRUE(EndedWith(run, 0));
  Usable usable{true, true, true, false};
  EXPECT_TRUE(
      SameBytes(run.out, Accepted("prog") + NormalEnd(1, 1, usable, "PROG"), "standard output"));
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "PROG.BAS", run),
                        ReportHead("PROG.BAS") + ConflictLine(1, Stub::kNoLpt, "LPRINT"),
                        "VORNALIX.RPT"));
}

INSTANTIATE_TEST_SUITE_P(
    E2e, SourceCaseMatch,
    ::testing::Values(
        CaseMatchCase{"OnlyLowerCase", {"prog.bas"}, "prog.bas"},
        CaseMatchCase{"MixedCase", {"Prog.Bas"}, "Prog.Bas"},
        CaseMatchCase{"ExactCaseWins", {"PROG.BAS", "Prog.bas", "prog.bas"}, "PROG.BAS"},
        CaseMatchCase{"FirstInByteOrder", {"pROG.BAS", "prog.bas", "Prog.bas"}, "Prog.bas"}),
    [](const auto& info) { return std::string(info.param.label); });

// A source outside the current directory: the outputs still go to the
// current directory, the title shows the name as completed, and the object
// base name is what follows the last \, / or : up to the first dot.
struct ElsewhereCase {
  const char* label;
  std::string sourceFile;  // path of the source, relative to the temporary directory
  std::string workIn;      // the current directory of the run, relative to it
  std::string typed;       // "@" stands for the temporary directory, in lower case
  std::string completed;   // "@" stands for it in capitals
};

void PrintTo(const ElsewhereCase& c, std::ostream* os) { *os << c.label; }

std::string Substitute(std::string text, const std::string& root) {
  std::size_t at = text.find('@');
  if (at != std::string::npos) text.replace(at, 1, root);
  return text;
}

std::string Capitals(std::string text) {
  for (char& byte : text) byte = (byte >= 'a' && byte <= 'z') ? static_cast<char>(byte - 32) : byte;
  return text;
}

class SourceElsewhere : public ::testing::TestWithParam<ElsewhereCase> {};

TEST_P(SourceElsewhere, OutputsGoToTheCurrentDirectoryWithTheBaseName) {
  const ElsewhereCase& c = GetParam();
  TempDir dir;
  if (!c.workIn.empty()) dir.MakeDirectory(c.workIn);
  std::string sourceDirectory = c.sourceFile.substr(0, c.sourceFile.rfind('/'));
  dir.MakeDirectory(sourceDirectory);
  dir.WriteFile(c.sourceFile, "  input a$\r\n");
  std::string root = dir.Path().substr(1);  // without the leading slash
  std::string typed = Substitute(c.typed, root);
  std::string completed = Substitute(c.completed, Capitals(root));

  ChildResult run = RunVornalix(dir, typed + "\r", c.workIn);

  EXPECT_TRUE(EndedWith(run, 0, StringInputNote(1)));
  EXPECT_TRUE(
      SameBytes(run.out, Accepted(typed) + NormalEnd(1, 1, kInputUsed, "PROG"), "standard output"));
  std::string work = c.workIn.empty() ? "" : c.workIn + "/";
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile(work + "VORNALIX.RPT"), completed, run),
                        ReportHead(completed) + ConflictLine(1, Stub::kNoFltin, "INPUT A$") +
                            ConflictLine(1, Stub::kNoEdit, "INPUT A$"),
                        "VORNALIX.RPT"));
  EXPECT_TRUE(SameBytes(dir.ReadFile(work + "STUB.BAT"), StubBat("PROG", kInputUsed), "STUB.BAT"));
  EXPECT_EQ(dir.Entries(sourceDirectory).size(), 1u) << "a file was written beside the source";
}

INSTANTIATE_TEST_SUITE_P(
    E2e, SourceElsewhere,
    ::testing::Values(
        ElsewhereCase{"Backslash", "src/prog.bas", "", "src\\prog", "SRC\\PROG.BAS"},
        ElsewhereCase{"Slash", "src/prog.bas", "", "src/prog.bas", "SRC/PROG.BAS"},
        ElsewhereCase{"DotInDirectory", "my.dir/prog", "", "my.dir\\prog", "MY.DIR\\PROG"},
        ElsewhereCase{"ParentDirectory", "src/prog", "work", "..\\src\\prog", "..\\SRC\\PROG"},
        ElsewhereCase{"DriveAndSlashes", "src/prog.bas", "", "c:/@/src/prog.bas",
                      "C:/@/SRC/PROG.BAS"},
        ElsewhereCase{"DriveAndDotInDirectory", "my.dir/prog", "work", "c:\\@\\my.dir\\prog",
                      "C:\\@\\MY.DIR\\PROG"},
        ElsewhereCase{"RootedWithoutDrive", "src/prog.bas", "work", "\\@\\src\\prog",
                      "\\@\\SRC\\PROG.BAS"}),
    [](const auto& info) { return std::string(info.param.label); });

// The drive letter C: before a bare name is the current directory.
TEST(E2eSourceElsewhere, DriveBeforeABareName) {
  TempDir dir;
  dir.WriteFile("PROG.BAS", "x = 1\r\n");

  ChildResult run = RunVornalix(dir, "c:prog\r");

  EXPECT_TRUE(EndedWith(run, 0));
  EXPECT_TRUE(SameBytes(run.out, Accepted("c:prog") + NormalEnd(1, 1, kAllUsable, "PROG"),
                        "standard output"));
  EXPECT_TRUE(SameBytes(MaskReportClock(dir.ReadFile("VORNALIX.RPT"), "C:PROG.BAS", run),
                        ReportHead("C:PROG.BAS"), "VORNALIX.RPT"));
  EXPECT_TRUE(SameBytes(dir.ReadFile("STUB.BAT"), StubBat("PROG", kAllUsable), "STUB.BAT"));
}

}  // namespace
}  // namespace vornalix::e2e
